#pragma once

#include "engine/display/Animatable.h"
#include "engine/display/DisplayObject.h"
#include "engine/display/Texture.h"
#include "engine/particles/ParticleConfig.h"

#include <QRandomGenerator>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

// A Particle Designer emitter as a display object. Particles live in the system's local space,
// so they move with it and its parents. It is never hit and its bounds are empty at its origin.
// Advance it with advanceTime() (for instance by adding it to a Juggler).
class ParticleSystem : public DisplayObject, public Animatable {
    Q_OBJECT

public:
    // Uniform random numbers in [0, 1).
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
    void setEmitterX(qreal x) { m_emitterX = x; }
    qreal emitterY() const { return m_emitterY; }
    void setEmitterY(qreal y) { m_emitterY = y; }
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
    struct Particle {
        float x, y;
        float startX, startY;
        float velocityX, velocityY;
        float radialAcceleration, tangentialAcceleration;
        float emitRadius, emitRadiusDelta;
        float emitRotation, emitRotationDelta;
        float scale, scaleDelta;
        float rotation, rotationDelta;
        float colour[4], colourDelta[4];
        float age, lifespan;
    };

    float variance(float amount);
    bool initParticle(Particle &particle);
    void advanceParticle(Particle &particle, float seconds);

    ParticleConfig m_config;
    std::shared_ptr<const Texture> m_texture;
    // Its own generator: the global one locks on every draw.
    QRandomGenerator m_generator;
    RandomSource m_random;
    std::vector<Particle> m_particles;
    int m_count = 0;
    int m_capacity = 0;
    double m_emissionRate = 0;
    double m_emissionTime = 0;
    double m_frameTime = 0;
    qreal m_emitterX = 0, m_emitterY = 0;
    // Started and not yet reported complete.
    bool m_active = false;
};
