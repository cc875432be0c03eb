#include "engine/particles/ParticleSystem.h"

#include "engine/EngineLogging.h"
#include "engine/display/DisplayBatcher.h"
#include "engine/particles/SineCosine.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <cstring>

// The per-particle loops are also built for AVX2 (without FMA, so every result is the same
// as with SSE), taken when the processor has it: eight particles a step instead of four.
// GCC builds only: Clang (the fuzzing build) keeps the SSE loops alone.
#if defined(__x86_64__) && !defined(__clang__)
#define PELORIN_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define PELORIN_WIDE_VECTORS
#endif

namespace {
constexpr float degrees = float(M_PI / 180.0);

float clamp01(float value) {
    return std::min(std::max(value, 0.0f), 1.0f);
}

BlendMode blendOf(const ParticleConfig &config) {
    // Pages are premultiplied. Only the pair (ONE, ONE_MINUS_SRC_ALPHA) premultiplies the
    // particle's tint; every other pair tints the premultiplied texel with the straight colour.
    const bool premultipliedTint = config.blendSource == BlendMode::Factor::One &&
                                   config.blendDestination == BlendMode::Factor::OneMinusSrcAlpha;
    return {config.blendSource, config.blendDestination, premultipliedTint};
}
} // namespace

ParticleSystem::ParticleSystem(const ParticleConfig &config, std::shared_ptr<const Texture> texture,
                               QObject *parent)
    : DisplayObject(parent)
    , m_config(config)
    , m_texture(std::move(texture))
    , m_generator(QRandomGenerator::global()->generate64()) {
    m_capacity = std::clamp(m_config.maxParticles, 0, ParticleConfig::maximumCapacity);
    m_config.lifespan = std::max(m_config.lifespan, 0.01f);
    m_emissionRate = m_capacity > 0 ? double(m_config.maxParticles) / m_config.lifespan : 0.0;
    m_fields.resize(size_t(FieldCount) * size_t(m_capacity));
    const ParticleConfig &c = m_config;
    m_accelerates = c.radialAcceleration != 0 || c.radialAccelerationVariance != 0 ||
                    c.tangentialAcceleration != 0 || c.tangentialAccelerationVariance != 0;
    m_spins = c.rotationStart != 0 || c.rotationStartVariance != 0 || c.rotationEnd != 0 ||
              c.rotationEndVariance != 0;
    setTouchable(false);
    setBlendMode(blendOf(m_config));
}

ParticleSystem *ParticleSystem::fromPex(const QByteArray &pex,
                                        std::shared_ptr<const Texture> texture, QObject *parent) {
    QString error;
    const std::optional<ParticleConfig> config = ParticleConfig::parse(pex, &error);
    if (!config) {
        qCWarning(lcEngineParticles) << "particle configuration refused:" << error;
        return nullptr;
    }
    if (!texture) {
        qCWarning(lcEngineParticles) << "particle system without a texture";
        return nullptr;
    }
    return new ParticleSystem(*config, std::move(texture), parent);
}

void ParticleSystem::setRandomSource(RandomSource source) {
    m_random = std::move(source);
}

void ParticleSystem::setEmitterXVariance(qreal variance) {
    m_config.sourceVarianceX = float(variance);
}

void ParticleSystem::setEmitterYVariance(qreal variance) {
    m_config.sourceVarianceY = float(variance);
}

void ParticleSystem::start(double duration) {
    m_emissionTime = m_emissionRate > 0 && duration > 0 ? duration : 0.0;
    m_active = true;
}

void ParticleSystem::stop(bool clear) {
    m_emissionTime = 0;
    if (clear)
        m_count = 0;
}

float ParticleSystem::variance(float amount) {
    const float uniform = m_random ? float(m_random()) : m_generator.next();
    return amount * (uniform * 2.0f - 1.0f);
}

bool ParticleSystem::initParticle(int index) {
    const ParticleConfig &c = m_config;
    const auto set = [this, index](Field which, float value) { field(which)[index] = value; };
    const float lifespan = c.lifespan + variance(c.lifespanVariance);
    if (!(lifespan > 0))
        return false;
    set(Age, 0);
    set(Lifespan, lifespan);

    set(X, m_emitterX + variance(c.sourceVarianceX));
    set(Y, m_emitterY + variance(c.sourceVarianceY));
    set(StartX, m_emitterX);
    set(StartY, m_emitterY);

    const float angle = (c.angle + variance(c.angleVariance)) * degrees;
    const float speed = c.speed + variance(c.speedVariance);
    float sine, cosine;
    sineCosine(angle, sine, cosine);
    set(VelocityX, speed * cosine);
    set(VelocityY, speed * sine);

    const float startRadius = c.maxRadius + variance(c.maxRadiusVariance);
    const float endRadius = c.minRadius + variance(c.minRadiusVariance);
    set(EmitRadius, startRadius);
    set(EmitRadiusDelta, (endRadius - startRadius) / lifespan);
    set(EmitRotation, (c.angle + variance(c.angleVariance)) * degrees);
    set(EmitRotationDelta, (c.rotatePerSecond + variance(c.rotatePerSecondVariance)) * degrees);

    set(RadialAcceleration, c.radialAcceleration + variance(c.radialAccelerationVariance));
    set(TangentialAcceleration,
        c.tangentialAcceleration + variance(c.tangentialAccelerationVariance));

    const float textureWidth = m_texture && m_texture->width() > 0 ? float(m_texture->width()) : 1;
    const float startSize = std::max(0.1f, c.startSize + variance(c.startSizeVariance));
    const float endSize = std::max(0.1f, c.finishSize + variance(c.finishSizeVariance));
    set(Scale, startSize / textureWidth);
    set(ScaleDelta, (endSize - startSize) / lifespan / textureWidth);

    const float start[4] = {c.startColour.red + variance(c.startColourVariance.red),
                            c.startColour.green + variance(c.startColourVariance.green),
                            c.startColour.blue + variance(c.startColourVariance.blue),
                            c.startColour.alpha + variance(c.startColourVariance.alpha)};
    const float end[4] = {c.finishColour.red + variance(c.finishColourVariance.red),
                          c.finishColour.green + variance(c.finishColourVariance.green),
                          c.finishColour.blue + variance(c.finishColourVariance.blue),
                          c.finishColour.alpha + variance(c.finishColourVariance.alpha)};
    for (int i = 0; i < 4; ++i) {
        set(Field(Red + i), start[i]);
        set(Field(RedDelta + i), (end[i] - start[i]) / lifespan);
    }

    const float startRotation = (c.rotationStart + variance(c.rotationStartVariance)) * degrees;
    const float endRotation = (c.rotationEnd + variance(c.rotationEndVariance)) * degrees;
    set(Rotation, startRotation);
    set(RotationDelta, (endRotation - startRotation) / lifespan);
    return true;
}

template <ParticleConfig::EmitterType Type, bool Accelerates>
PELORIN_WIDE_VECTORS void ParticleSystem::advanceParticlesOf(int first, int count, float seconds) {
    const float emitterX = m_emitterX;
    const float emitterY = m_emitterY;
    const float gravityX = m_config.gravityX;
    const float gravityY = m_config.gravityY;
    const auto at = [this, first](Field which) { return field(which) + first; };
    float *__restrict x = at(X), *__restrict y = at(Y);
    const float *__restrict startX = at(StartX), *__restrict startY = at(StartY);
    float *__restrict velocityX = at(VelocityX), *__restrict velocityY = at(VelocityY);
    const float *__restrict radial = at(RadialAcceleration);
    const float *__restrict tangential = at(TangentialAcceleration);
    float *__restrict radius = at(EmitRadius), *__restrict orbit = at(EmitRotation);
    const float *__restrict radiusDelta = at(EmitRadiusDelta);
    const float *__restrict orbitDelta = at(EmitRotationDelta);
    float *__restrict scale = at(Scale), *__restrict rotation = at(Rotation);
    const float *__restrict scaleDelta = at(ScaleDelta);
    const float *__restrict rotationDelta = at(RotationDelta);
    float *__restrict red = at(Red), *__restrict green = at(Green), *__restrict blue = at(Blue),
                      *__restrict alpha = at(Alpha);
    const float *__restrict redDelta = at(RedDelta), *__restrict greenDelta = at(GreenDelta),
                            *__restrict blueDelta = at(BlueDelta),
                            *__restrict alphaDelta = at(AlphaDelta);
    float *__restrict age = at(Age);
    const float *__restrict lifespan = at(Lifespan);

#pragma omp simd
    for (int i = 0; i < count; ++i) {
        const float step = std::min(seconds, lifespan[i] - age[i]);
        age[i] += step;

        if constexpr (Type == ParticleConfig::EmitterType::Radial) {
            orbit[i] += orbitDelta[i] * step;
            radius[i] += radiusDelta[i] * step;
            // Radial particles orbit the current emitter position, so they follow a moving
            // emitter.
            float sine, cosine;
            sineCosine(orbit[i], sine, cosine);
            x[i] = emitterX - cosine * radius[i];
            y[i] = emitterY - sine * radius[i];
        } else {
            float accelerationX = gravityX;
            float accelerationY = gravityY;
            if constexpr (Accelerates) {
                const float dx = x[i] - startX[i];
                const float dy = y[i] - startY[i];
                const float inverse = 1.0f / std::max(std::sqrt(dx * dx + dy * dy), 0.01f);
                const float ux = dx * inverse;
                const float uy = dy * inverse;
                accelerationX += ux * radial[i] - uy * tangential[i];
                accelerationY += uy * radial[i] + ux * tangential[i];
            }
            // Velocity first, then position (semi-implicit Euler).
            velocityX[i] += step * accelerationX;
            velocityY[i] += step * accelerationY;
            x[i] += velocityX[i] * step;
            y[i] += velocityY[i] * step;
        }

        scale[i] += scaleDelta[i] * step;
        rotation[i] += rotationDelta[i] * step;
        red[i] += redDelta[i] * step;
        green[i] += greenDelta[i] * step;
        blue[i] += blueDelta[i] * step;
        alpha[i] += alphaDelta[i] * step;
    }
}

void ParticleSystem::advanceParticles(int first, int count, float seconds) {
    using Type = ParticleConfig::EmitterType;
    if (m_config.emitterType == Type::Radial)
        advanceParticlesOf<Type::Radial, false>(first, count, seconds);
    else if (m_accelerates)
        advanceParticlesOf<Type::Gravity, true>(first, count, seconds);
    else
        advanceParticlesOf<Type::Gravity, false>(first, count, seconds);
}

void ParticleSystem::removeFinished() {
    // The last live particle takes a finished one's place, and is looked at there in turn.
    const float *age = field(Age);
    const float *lifespan = field(Lifespan);
    int index = 0;
    while (index < m_count) {
        if (age[index] < lifespan[index]) {
            ++index;
            continue;
        }
        --m_count;
        for (int which = 0; which < FieldCount; ++which)
            field(Field(which))[index] = field(Field(which))[m_count];
    }
}

void ParticleSystem::advanceTime(double seconds) {
    if (isDisposed() || !(seconds >= 0))
        return;

    removeFinished();
    advanceParticles(0, m_count, float(seconds));

    if (m_emissionTime > 0) {
        const double interval = 1.0 / m_emissionRate;
        m_frameTime += seconds;
        while (m_frameTime > 0) {
            if (m_count >= m_capacity) {
                // Full: the remaining births of this step are dropped, not queued.
                m_frameTime -= std::ceil(m_frameTime / interval) * interval;
                break;
            }
            if (initParticle(m_count)) {
                advanceParticles(m_count, 1, float(m_frameTime));
                ++m_count;
            }
            m_frameTime -= interval;
        }
        if (std::isfinite(m_emissionTime))
            m_emissionTime = std::max(0.0, m_emissionTime - seconds);
    }

    if (m_active && m_emissionTime <= 0 && m_count == 0) {
        m_active = false;
        Q_EMIT completed();
    }
}

DisplayObject *ParticleSystem::hitTest(const QPointF &) {
    return nullptr;
}

template <bool Spins>
PELORIN_WIDE_VECTORS void ParticleSystem::computeCorners(const RenderState &state, int first,
                                                         int count, float *corners) const {
    const auto halfWidth = float(m_texture->width() / 2);
    const auto halfHeight = float(m_texture->height() / 2);
    const Affine2D &m = state.matrix;
    const float m11 = m.a, m12 = m.b, m21 = m.c, m22 = m.d, dx = m.tx, dy = m.ty;
    const ColorTransform &outer = state.colour;
    const float redMultiplier = outer.redMultiplier, greenMultiplier = outer.greenMultiplier,
                blueMultiplier = outer.blueMultiplier, alphaMultiplier = outer.alphaMultiplier;

    const float *__restrict x = field(X) + first, *__restrict y = field(Y) + first;
    const float *__restrict scale = field(Scale) + first, *__restrict rotation =
                                                              field(Rotation) + first;
    const float *__restrict red = field(Red) + first, *__restrict green = field(Green) + first,
                            *__restrict blue = field(Blue) + first,
                            *__restrict alpha = field(Alpha) + first;
    float *__restrict out = corners;
    const auto corner = [out](Corner which) { return out + size_t(which) * CornerBlock; };
    float *__restrict x0 = corner(X0), *__restrict x1 = corner(X1), *__restrict x2 = corner(X2),
                      *__restrict x3 = corner(X3);
    float *__restrict y0 = corner(Y0), *__restrict y1 = corner(Y1), *__restrict y2 = corner(Y2),
                      *__restrict y3 = corner(Y3);
    float *__restrict r = corner(CornerRed), *__restrict g = corner(CornerGreen),
                      *__restrict b = corner(CornerBlue), *__restrict a = corner(CornerAlpha);

#pragma omp simd
    for (int i = 0; i < count; ++i) {
        const float w = halfWidth * scale[i];
        const float h = halfHeight * scale[i];
        // The quad's half-axes, spun clockwise in y-down space: (ax, ay) along its width and
        // (bx, by) along its height; then the centre and both axes into stage units.
        float ax = w, ay = 0, bx = 0, by = h;
        if constexpr (Spins) {
            float sine, cosine;
            sineCosine(rotation[i], sine, cosine);
            ax = w * cosine;
            ay = w * sine;
            bx = -h * sine;
            by = h * cosine;
        }
        const float cx = m11 * x[i] + m21 * y[i] + dx;
        const float cy = m12 * x[i] + m22 * y[i] + dy;
        const float sax = m11 * ax + m21 * ay, say = m12 * ax + m22 * ay;
        const float sbx = m11 * bx + m21 * by, sby = m12 * bx + m22 * by;
        // Top-left, top-right, bottom-right, bottom-left.
        x0[i] = cx - sax - sbx;
        x1[i] = cx + sax - sbx;
        x2[i] = cx + sax + sbx;
        x3[i] = cx - sax + sbx;
        y0[i] = cy - say - sby;
        y1[i] = cy + say - sby;
        y2[i] = cy + say + sby;
        y3[i] = cy - say + sby;
        r[i] = clamp01(red[i]) * redMultiplier;
        g[i] = clamp01(green[i]) * greenMultiplier;
        b[i] = clamp01(blue[i]) * blueMultiplier;
        a[i] = clamp01(alpha[i]) * alphaMultiplier;
    }
}

namespace {

using Lanes = float __attribute__((vector_size(16)));

Lanes loadLanes(const float *from) {
    Lanes lanes;
    std::memcpy(&lanes, from, sizeof lanes);
    return lanes;
}

// The vertices of particles i to i + 3 of a corner block: their columns turned into rows four
// lanes at a time, each vertex written as three 16-byte stores.
DisplayVertex *interleaveFour(const float *const (&xs)[4], const float *const (&ys)[4],
                              const float *reds, const float *greens, const float *blues,
                              const float *alphas, int i, const Lanes (&uv)[4],
                              const Lanes &offsets, DisplayVertex *out) {
    static_assert(sizeof(DisplayVertex) == 3 * sizeof(Lanes));
    const Lanes r = loadLanes(reds + i), g = loadLanes(greens + i), b = loadLanes(blues + i),
                a = loadLanes(alphas + i);
    const Lanes rg0 = __builtin_shufflevector(r, g, 0, 4, 1, 5);
    const Lanes rg1 = __builtin_shufflevector(r, g, 2, 6, 3, 7);
    const Lanes ba0 = __builtin_shufflevector(b, a, 0, 4, 1, 5);
    const Lanes ba1 = __builtin_shufflevector(b, a, 2, 6, 3, 7);
    const Lanes colours[4] = {__builtin_shufflevector(rg0, ba0, 0, 1, 4, 5),
                              __builtin_shufflevector(rg0, ba0, 2, 3, 6, 7),
                              __builtin_shufflevector(rg1, ba1, 0, 1, 4, 5),
                              __builtin_shufflevector(rg1, ba1, 2, 3, 6, 7)};
    Lanes positions[4][4];
    for (int k = 0; k < 4; ++k) {
        const Lanes x = loadLanes(xs[k] + i), y = loadLanes(ys[k] + i);
        const Lanes xy0 = __builtin_shufflevector(x, y, 0, 4, 1, 5);
        const Lanes xy1 = __builtin_shufflevector(x, y, 2, 6, 3, 7);
        positions[0][k] = __builtin_shufflevector(xy0, uv[k], 0, 1, 4, 5);
        positions[1][k] = __builtin_shufflevector(xy0, uv[k], 2, 3, 4, 5);
        positions[2][k] = __builtin_shufflevector(xy1, uv[k], 0, 1, 4, 5);
        positions[3][k] = __builtin_shufflevector(xy1, uv[k], 2, 3, 4, 5);
    }
    for (int particle = 0; particle < 4; ++particle) {
        for (int k = 0; k < 4; ++k) {
            auto *bytes = reinterpret_cast<char *>(out++);
            std::memcpy(bytes, &positions[particle][k], sizeof(Lanes));
            std::memcpy(bytes + sizeof(Lanes), &colours[particle], sizeof(Lanes));
            std::memcpy(bytes + 2 * sizeof(Lanes), &offsets, sizeof(Lanes));
        }
    }
    return out;
}

} // namespace

void ParticleSystem::render(DisplayBatcher &batcher, const RenderState &state) const {
    if (!m_texture || m_count == 0)
        return;
    const Texture &texture = *m_texture;
    const QPointF uvs[4] = {texture.pageCoordinate(0, 0), texture.pageCoordinate(1, 0),
                            texture.pageCoordinate(1, 1), texture.pageCoordinate(0, 1)};
    float u[4], v[4];
    for (int k = 0; k < 4; ++k) {
        u[k] = float(uvs[k].x());
        v[k] = float(uvs[k].y());
    }
    const ColorTransform &outer = state.colour;

    // The corners are computed for a block of particles at once; here they only interleave.
    alignas(64) float corners[CornerCount * CornerBlock];
    const float *xs[4] = {corners + X0 * CornerBlock, corners + X1 * CornerBlock,
                          corners + X2 * CornerBlock, corners + X3 * CornerBlock};
    const float *ys[4] = {corners + Y0 * CornerBlock, corners + Y1 * CornerBlock,
                          corners + Y2 * CornerBlock, corners + Y3 * CornerBlock};
    const float *reds = corners + CornerRed * CornerBlock,
                *greens = corners + CornerGreen * CornerBlock,
                *blues = corners + CornerBlue * CornerBlock,
                *alphas = corners + CornerAlpha * CornerBlock;
    const Lanes uv[4] = {{u[0], v[0], u[0], v[0]},
                         {u[1], v[1], u[1], v[1]},
                         {u[2], v[2], u[2], v[2]},
                         {u[3], v[3], u[3], v[3]}};
    const Lanes offsets = {outer.redOffset, outer.greenOffset, outer.blueOffset, outer.alphaOffset};
    DisplayVertex *out = batcher.appendQuads(texture.page(), state.blend, m_count);
    for (int first = 0; first < m_count; first += CornerBlock) {
        const int count = std::min(CornerBlock, m_count - first);
        if (m_spins)
            computeCorners<true>(state, first, count, corners);
        else
            computeCorners<false>(state, first, count, corners);
        const int vectored = count & ~3;
        for (int i = 0; i < vectored; i += 4)
            out = interleaveFour(xs, ys, reds, greens, blues, alphas, i, uv, offsets, out);
        for (int i = vectored; i < count; ++i) {
            for (int k = 0; k < 4; ++k) {
                *out++ = {xs[k][i],
                          ys[k][i],
                          u[k],
                          v[k],
                          reds[i],
                          greens[i],
                          blues[i],
                          alphas[i],
                          outer.redOffset,
                          outer.greenOffset,
                          outer.blueOffset,
                          outer.alphaOffset};
            }
        }
    }
}
