#pragma once

#include "engine/display/BlendMode.h"

#include <QByteArray>
#include <QString>

#include <optional>

// The settings of a Particle Designer emitter (.pex). Lengths in points, times in seconds,
// angles in degrees (y down, clockwise from +x), colours 0–1.
struct ParticleConfig {
    enum class EmitterType { Gravity = 0, Radial = 1 };
    struct Colour {
        float red = 0, green = 0, blue = 0, alpha = 0;
    };

    EmitterType emitterType = EmitterType::Gravity;
    float sourceVarianceX = 0, sourceVarianceY = 0;
    float speed = 0, speedVariance = 0;
    float lifespan = 0.01f, lifespanVariance = 0;
    float angle = 0, angleVariance = 0;
    float gravityX = 0, gravityY = 0;
    float radialAcceleration = 0, radialAccelerationVariance = 0;
    float tangentialAcceleration = 0, tangentialAccelerationVariance = 0;
    Colour startColour, startColourVariance, finishColour, finishColourVariance;
    int maxParticles = 0;
    float startSize = 0, startSizeVariance = 0;
    float finishSize = 0, finishSizeVariance = 0;
    // The editor's emission time, −1 for endless; the caller decides what it passes to start().
    float duration = 0;
    float maxRadius = 0, maxRadiusVariance = 0;
    float minRadius = 0, minRadiusVariance = 0;
    float rotatePerSecond = 0, rotatePerSecondVariance = 0;
    float rotationStart = 0, rotationStartVariance = 0;
    float rotationEnd = 0, rotationEndVariance = 0;
    BlendMode::Factor blendSource = BlendMode::Factor::SrcAlpha;
    BlendMode::Factor blendDestination = BlendMode::Factor::One;

    // Capacity ceiling; larger maxParticles values are cut to it.
    static constexpr int maximumCapacity = 16383;

    // Missing settings are 0; non-finite numbers are 0; an unsupported blend code, a root other
    // than <particleEmitterConfig> or malformed XML is refused with a message in `error`.
    static std::optional<ParticleConfig> parse(const QByteArray &xml, QString *error = nullptr);
};
