#include "engine/particles/ParticleConfig.h"

#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {
using Attributes = QHash<QString, QHash<QString, QString>>;

float number(const Attributes &elements, const QString &element, const QString &attribute) {
    const auto it = elements.find(element);
    if (it == elements.end())
        return 0.0f;
    bool ok = false;
    const float value = it->value(attribute).toFloat(&ok);
    return ok && std::isfinite(value) ? value : 0.0f;
}

float value(const Attributes &elements, const QString &element) {
    return number(elements, element, u"value"_s);
}

// The first spelling present wins; some editors swap the case of a letter.
float valueOf(const Attributes &elements, std::initializer_list<QString> spellings) {
    for (const QString &spelling : spellings) {
        if (elements.contains(spelling))
            return value(elements, spelling);
    }
    return 0.0f;
}

ParticleConfig::Colour colour(const Attributes &elements, const QString &element) {
    return {number(elements, element, u"red"_s), number(elements, element, u"green"_s),
            number(elements, element, u"blue"_s), number(elements, element, u"alpha"_s)};
}
} // namespace

std::optional<ParticleConfig> ParticleConfig::parse(const QByteArray &xml, QString *error) {
    const auto fail = [&](const QString &message) -> std::optional<ParticleConfig> {
        if (error)
            *error = message;
        return std::nullopt;
    };

    QXmlStreamReader reader(xml);
    if (!reader.readNextStartElement())
        return fail(u"not XML: "_s + reader.errorString());
    if (reader.name() != u"particleEmitterConfig")
        return fail(u"root element is not particleEmitterConfig"_s);

    Attributes elements;
    while (reader.readNextStartElement()) {
        QHash<QString, QString> &attributes = elements[reader.name().toString()];
        for (const QXmlStreamAttribute &attribute : reader.attributes())
            attributes.insert(attribute.name().toString(), attribute.value().toString());
        reader.skipCurrentElement();
    }
    if (reader.hasError())
        return fail(u"malformed XML: "_s + reader.errorString());

    ParticleConfig config;
    config.emitterType =
        int(value(elements, u"emitterType"_s)) == 1 ? EmitterType::Radial : EmitterType::Gravity;
    config.sourceVarianceX = number(elements, u"sourcePositionVariance"_s, u"x"_s);
    config.sourceVarianceY = number(elements, u"sourcePositionVariance"_s, u"y"_s);
    config.speed = value(elements, u"speed"_s);
    config.speedVariance = value(elements, u"speedVariance"_s);
    config.lifespan =
        std::max(0.01f, valueOf(elements, {u"particleLifeSpan"_s, u"particleLifespan"_s}));
    config.lifespanVariance =
        valueOf(elements, {u"particleLifespanVariance"_s, u"particleLifeSpanVariance"_s});
    config.angle = value(elements, u"angle"_s);
    config.angleVariance = value(elements, u"angleVariance"_s);
    config.gravityX = number(elements, u"gravity"_s, u"x"_s);
    config.gravityY = number(elements, u"gravity"_s, u"y"_s);
    config.radialAcceleration = value(elements, u"radialAcceleration"_s);
    config.radialAccelerationVariance = value(elements, u"radialAccelVariance"_s);
    config.tangentialAcceleration = value(elements, u"tangentialAcceleration"_s);
    config.tangentialAccelerationVariance = value(elements, u"tangentialAccelVariance"_s);
    config.startColour = colour(elements, u"startColor"_s);
    config.startColourVariance = colour(elements, u"startColorVariance"_s);
    config.finishColour = colour(elements, u"finishColor"_s);
    config.finishColourVariance = colour(elements, u"finishColorVariance"_s);
    config.maxParticles =
        int(std::clamp(value(elements, u"maxParticles"_s), 0.0f, float(maximumCapacity)));
    config.startSize = value(elements, u"startParticleSize"_s);
    config.startSizeVariance = value(elements, u"startParticleSizeVariance"_s);
    config.finishSize = value(elements, u"finishParticleSize"_s);
    config.finishSizeVariance =
        valueOf(elements, {u"FinishParticleSizeVariance"_s, u"finishParticleSizeVariance"_s});
    config.duration = value(elements, u"duration"_s);
    config.maxRadius = value(elements, u"maxRadius"_s);
    config.maxRadiusVariance = value(elements, u"maxRadiusVariance"_s);
    config.minRadius = value(elements, u"minRadius"_s);
    config.minRadiusVariance = value(elements, u"minRadiusVariance"_s);
    config.rotatePerSecond = value(elements, u"rotatePerSecond"_s);
    config.rotatePerSecondVariance = value(elements, u"rotatePerSecondVariance"_s);
    config.rotationStart = value(elements, u"rotationStart"_s);
    config.rotationStartVariance = value(elements, u"rotationStartVariance"_s);
    config.rotationEnd = value(elements, u"rotationEnd"_s);
    config.rotationEndVariance = value(elements, u"rotationEndVariance"_s);

    const auto source = BlendMode::factorFromGlCode(int(value(elements, u"blendFuncSource"_s)));
    const auto destination =
        BlendMode::factorFromGlCode(int(value(elements, u"blendFuncDestination"_s)));
    if (!source || !destination)
        return fail(u"unsupported blend factor"_s);
    config.blendSource = *source;
    config.blendDestination = *destination;
    return config;
}
