#pragma once

#include "engine/display/Animatable.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Texture.h"
#include "engine/particles/ParticleConfig.h"
#include "engine/particles/ParticleRandom.h"

#include <functional>
#include <limits>
#include <memory>
#include <vector>

struct DisplayVertex;

// A Particle Designer emitter as a display object. Particles live in the system's local space,
// so they move with it and its parents. It is never hit and its bounds are empty at its origin.
// Advance it with advanceTime() (for instance by adding it to a Juggler).
class ParticleSystem : public DisplayObject, public Animatable {
    Q_OBJECT

public:
    // Uniform random numbers in [0, 1), replacing the system's own generator.
    using RandomSource = std::function<double()>;

    ParticleSystem(const ParticleConfig &config, std::shared_ptr<const Texture> texture,
                   QObject *parent = nullptr);
    // nullptr (with a warning) when the configuration cannot be read or there is no texture.
    static ParticleSystem *fromPex(const QByteArray &pex, std::shared_ptr<const Texture> texture,
                                   QObject *parent = nullptr);

    const ParticleConfig &config() const { return m_config; }
    const std::shared_ptr<const Texture> &texture() const { return m_texture; }
    void setRandomSource(RandomSource source);

    // Emits for `duration` seconds (endless by default). A duration ≤ 0 emits nothing, and the
    // system then completes on the next advance, so whoever removes finished effects removes it.
    void start(double duration = std::numeric_limits<double>::infinity());
    // Ends emission; the live particles die out unless `clear` drops them at once. Either way the
    // system completes once no particle is left.
    void stop(bool clear = false);
    bool isEmitting() const { return m_emissionTime > 0; }

    qreal emitterX() const { return m_emitterX; }
    void setEmitterX(qreal x) { m_emitterX = float(x); }
    qreal emitterY() const { return m_emitterY; }
    void setEmitterY(qreal y) { m_emitterY = float(y); }
    qreal emitterXVariance() const { return m_config.sourceVarianceX; }
    void setEmitterXVariance(qreal variance);
    qreal emitterYVariance() const { return m_config.sourceVarianceY; }
    void setEmitterYVariance(qreal variance);

    int numParticles() const { return m_count; }
    int capacity() const { return m_capacity; }
    // Particles per second: maxParticles / lifespan.
    double emissionRate() const { return m_emissionRate; }

    void advanceTime(double seconds) override;

    DisplayObject *hitTest(const QPointF &localPoint) override;

Q_SIGNALS:
    // Emission has ended and the last particle has died.
    void completed();

protected:
    void render(DisplayBatcher &batcher, const RenderState &state) const override;

private:
    // Each quantity of the particles is one array (of m_capacity floats), so that the per-frame
    // loops run over whole vectors of particles.
    enum Field {
        X,
        Y,
        StartX,
        StartY,
        VelocityX,
        VelocityY,
        RadialAcceleration,
        TangentialAcceleration,
        EmitRadius,
        EmitRadiusDelta,
        EmitRotation,
        EmitRotationDelta,
        Scale,
        ScaleDelta,
        Rotation,
        RotationDelta,
        Red,
        Green,
        Blue,
        Alpha,
        RedDelta,
        GreenDelta,
        BlueDelta,
        AlphaDelta,
        Age,
        Lifespan,
        FieldCount
    };
    // What the vertex fill computes per particle before it writes the four corners, a block of
    // particles at a time: the block stays in the first-level cache between the two passes.
    static constexpr int CornerBlock = 64;
    enum Corner {
        X0,
        X1,
        X2,
        X3,
        Y0,
        Y1,
        Y2,
        Y3,
        CornerRed,
        CornerGreen,
        CornerBlue,
        CornerAlpha,
        CornerCount
    };

    float *field(Field which) { return m_fields.data() + size_t(which) * size_t(m_capacity); }
    const float *field(Field which) const {
        return m_fields.data() + size_t(which) * size_t(m_capacity);
    }
    float variance(float amount);
    // Gives the particle at `index` its birth values; false when it is dead at birth.
    bool initParticle(int index);
    void removeFinished();
    void advanceParticles(int first, int count, float seconds);
    template <ParticleConfig::EmitterType Type, bool Accelerates>
    void advanceParticlesOf(int first, int count, float seconds);
    // The corners and colours of the particles from `first` on, `count` of them at most
    // CornerBlock, into `corners` (CornerCount columns of CornerBlock floats).
    template <bool Spins>
    void computeCorners(const RenderState &state, int first, int count, float *corners) const;

    ParticleConfig m_config;
    std::shared_ptr<const Texture> m_texture;
    ParticleRandom m_generator;
    RandomSource m_random;
    // Settings that decide which per-particle work can be left out, fixed at construction.
    bool m_accelerates = false;
    bool m_spins = false;
    std::vector<float> m_fields;
    int m_count = 0;
    int m_capacity = 0;
    double m_emissionRate = 0;
    double m_emissionTime = 0;
    double m_frameTime = 0;
    float m_emitterX = 0, m_emitterY = 0;
    // Started and not yet reported complete.
    bool m_active = false;
};
