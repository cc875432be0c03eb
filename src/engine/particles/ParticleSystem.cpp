#include "engine/particles/ParticleSystem.h"

#include "engine/EngineLogging.h"
#include "engine/display/DisplayBatcher.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {
constexpr float degrees = float(M_PI / 180.0);

float clamp01(float value) {
    return std::clamp(value, 0.0f, 1.0f);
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
    , m_generator(QRandomGenerator::global()->generate())
    , m_random([this] { return m_generator.generateDouble(); }) {
    m_capacity = std::clamp(m_config.maxParticles, 0, ParticleConfig::maximumCapacity);
    m_config.lifespan = std::max(m_config.lifespan, 0.01f);
    m_emissionRate = m_capacity > 0 ? double(m_config.maxParticles) / m_config.lifespan : 0.0;
    m_particles.resize(size_t(m_capacity));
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
    if (source)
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
    return amount * float(m_random() * 2.0 - 1.0);
}

bool ParticleSystem::initParticle(Particle &particle) {
    const ParticleConfig &c = m_config;
    const float lifespan = c.lifespan + variance(c.lifespanVariance);
    if (!(lifespan > 0))
        return false;
    particle.age = 0;
    particle.lifespan = lifespan;

    particle.x = float(m_emitterX) + variance(c.sourceVarianceX);
    particle.y = float(m_emitterY) + variance(c.sourceVarianceY);
    particle.startX = float(m_emitterX);
    particle.startY = float(m_emitterY);

    const float angle = (c.angle + variance(c.angleVariance)) * degrees;
    const float speed = c.speed + variance(c.speedVariance);
    particle.velocityX = speed * std::cos(angle);
    particle.velocityY = speed * std::sin(angle);

    const float startRadius = c.maxRadius + variance(c.maxRadiusVariance);
    const float endRadius = c.minRadius + variance(c.minRadiusVariance);
    particle.emitRadius = startRadius;
    particle.emitRadiusDelta = (endRadius - startRadius) / lifespan;
    particle.emitRotation = (c.angle + variance(c.angleVariance)) * degrees;
    particle.emitRotationDelta =
        (c.rotatePerSecond + variance(c.rotatePerSecondVariance)) * degrees;

    particle.radialAcceleration = c.radialAcceleration + variance(c.radialAccelerationVariance);
    particle.tangentialAcceleration =
        c.tangentialAcceleration + variance(c.tangentialAccelerationVariance);

    const float textureWidth = m_texture && m_texture->width() > 0 ? float(m_texture->width()) : 1;
    const float startSize = std::max(0.1f, c.startSize + variance(c.startSizeVariance));
    const float endSize = std::max(0.1f, c.finishSize + variance(c.finishSizeVariance));
    particle.scale = startSize / textureWidth;
    particle.scaleDelta = (endSize - startSize) / lifespan / textureWidth;

    const float start[4] = {c.startColour.red + variance(c.startColourVariance.red),
                            c.startColour.green + variance(c.startColourVariance.green),
                            c.startColour.blue + variance(c.startColourVariance.blue),
                            c.startColour.alpha + variance(c.startColourVariance.alpha)};
    const float end[4] = {c.finishColour.red + variance(c.finishColourVariance.red),
                          c.finishColour.green + variance(c.finishColourVariance.green),
                          c.finishColour.blue + variance(c.finishColourVariance.blue),
                          c.finishColour.alpha + variance(c.finishColourVariance.alpha)};
    for (int i = 0; i < 4; ++i) {
        particle.colour[i] = start[i];
        particle.colourDelta[i] = (end[i] - start[i]) / lifespan;
    }

    const float startRotation = (c.rotationStart + variance(c.rotationStartVariance)) * degrees;
    const float endRotation = (c.rotationEnd + variance(c.rotationEndVariance)) * degrees;
    particle.rotation = startRotation;
    particle.rotationDelta = (endRotation - startRotation) / lifespan;
    return true;
}

void ParticleSystem::advanceParticle(Particle &particle, float seconds) {
    const float step = std::min(seconds, particle.lifespan - particle.age);
    particle.age += step;

    if (m_config.emitterType == ParticleConfig::EmitterType::Radial) {
        particle.emitRotation += particle.emitRotationDelta * step;
        particle.emitRadius += particle.emitRadiusDelta * step;
        // Radial particles orbit the current emitter position, so they follow a moving emitter.
        particle.x = float(m_emitterX) - std::cos(particle.emitRotation) * particle.emitRadius;
        particle.y = float(m_emitterY) - std::sin(particle.emitRotation) * particle.emitRadius;
    } else {
        float accelerationX = m_config.gravityX;
        float accelerationY = m_config.gravityY;
        if (particle.radialAcceleration != 0 || particle.tangentialAcceleration != 0) {
            const float dx = particle.x - particle.startX;
            const float dy = particle.y - particle.startY;
            const float distance = std::max(std::sqrt(dx * dx + dy * dy), 0.01f);
            const float ux = dx / distance;
            const float uy = dy / distance;
            accelerationX +=
                ux * particle.radialAcceleration - uy * particle.tangentialAcceleration;
            accelerationY +=
                uy * particle.radialAcceleration + ux * particle.tangentialAcceleration;
        }
        // Velocity first, then position (semi-implicit Euler).
        particle.velocityX += step * accelerationX;
        particle.velocityY += step * accelerationY;
        particle.x += particle.velocityX * step;
        particle.y += particle.velocityY * step;
    }

    particle.scale += particle.scaleDelta * step;
    particle.rotation += particle.rotationDelta * step;
    for (int i = 0; i < 4; ++i)
        particle.colour[i] += particle.colourDelta[i] * step;
}

void ParticleSystem::advanceTime(double seconds) {
    if (isDisposed() || !(seconds >= 0))
        return;
    const auto step = float(seconds);

    int index = 0;
    while (index < m_count) {
        Particle &particle = m_particles[size_t(index)];
        if (particle.age < particle.lifespan) {
            advanceParticle(particle, step);
            ++index;
        } else {
            particle = m_particles[size_t(--m_count)];
        }
    }

    if (m_emissionTime > 0) {
        const double interval = 1.0 / m_emissionRate;
        m_frameTime += seconds;
        while (m_frameTime > 0) {
            if (m_count >= m_capacity) {
                // Full: the remaining births of this step are dropped, not queued.
                m_frameTime -= std::ceil(m_frameTime / interval) * interval;
                break;
            }
            Particle &particle = m_particles[size_t(m_count)];
            if (initParticle(particle)) {
                advanceParticle(particle, float(m_frameTime));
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

void ParticleSystem::render(DisplayBatcher &batcher, const RenderState &state) const {
    if (!m_texture || m_count == 0)
        return;
    const Texture &texture = *m_texture;
    const QPointF uv[4] = {texture.pageCoordinate(0, 0), texture.pageCoordinate(1, 0),
                           texture.pageCoordinate(1, 1), texture.pageCoordinate(0, 1)};
    const auto halfWidth = float(texture.width() / 2);
    const auto halfHeight = float(texture.height() / 2);
    const QTransform &m = state.matrix;
    const auto m11 = float(m.m11()), m12 = float(m.m12()), m21 = float(m.m21()),
               m22 = float(m.m22()), dx = float(m.dx()), dy = float(m.dy());
    const ColorTransform &outer = state.colour;
    const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};

    DisplayVertex *out = batcher.appendQuads(texture.page(), state.blend, m_count);
    for (int i = 0; i < m_count; ++i) {
        const Particle &p = m_particles[size_t(i)];
        const float w = halfWidth * p.scale;
        const float h = halfHeight * p.scale;
        const float cosine = p.rotation == 0 ? 1.0f : std::cos(p.rotation);
        const float sine = p.rotation == 0 ? 0.0f : std::sin(p.rotation);
        const float red = clamp01(p.colour[0]) * outer.redMultiplier;
        const float green = clamp01(p.colour[1]) * outer.greenMultiplier;
        const float blue = clamp01(p.colour[2]) * outer.blueMultiplier;
        const float alpha = clamp01(p.colour[3]) * outer.alphaMultiplier;
        for (int k = 0; k < 4; ++k) {
            // Spin clockwise in y-down space, then into stage units.
            const float lx = corners[k][0] * w;
            const float ly = corners[k][1] * h;
            const float px = p.x + lx * cosine - ly * sine;
            const float py = p.y + lx * sine + ly * cosine;
            *out++ = {m11 * px + m21 * py + dx,
                      m12 * px + m22 * py + dy,
                      float(uv[k].x()),
                      float(uv[k].y()),
                      red,
                      green,
                      blue,
                      alpha,
                      outer.redOffset,
                      outer.greenOffset,
                      outer.blueOffset,
                      outer.alphaOffset};
        }
    }
}
