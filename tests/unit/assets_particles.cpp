/*
 * Checks the particle effects delivered with the program, each made of a .pex configuration and a
 * .png texture of the same name. One test reads the XML directly to see that no setting is left to
 * a default, another opens the texture, and the third passes the configuration through
 * ParticleConfig::parse() and judges the resulting numbers. The table at the end supplies the
 * effect names along with the direction in which their particles should drift.
 */
#include "engine/particles/ParticleConfig.h"
#include "platform/FileStorage.h"

#include <QFile>
#include <QImage>
#include <QSet>
#include <QXmlStreamReader>
#include <QtMath>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The direction expected over a particle's life, judged by the sign of its mean vertical speed
// with y pointing down: Falls needs a positive value, Rises a negative one, and Free is not
// checked.
enum class Drift { Falls, Rises, Free };

struct Effect {
    const char *name;
    Drift drift;
};

// GoogleTest finds this by argument lookup, so it has to stay in the same namespace as Effect.
void PrintTo(const Effect &effect, std::ostream *out) {
    *out << effect.name;
}

QString particleFile(const QString &file) {
    return FileStorage::applicationDirectory() + u"/particles/"_s + file;
}

// Every setting the emitter reads; a file that leaves one out relies on a default.
const QStringList &requiredElements() {
    // The names are matched with their exact case. FinishParticleSizeVariance does begin with a
    // capital, unlike its neighbours, and has to stay that way to match the files.
    static const QStringList names{u"texture"_s,
                                   u"sourcePositionVariance"_s,
                                   u"speed"_s,
                                   u"speedVariance"_s,
                                   u"particleLifeSpan"_s,
                                   u"particleLifespanVariance"_s,
                                   u"angle"_s,
                                   u"angleVariance"_s,
                                   u"gravity"_s,
                                   u"radialAcceleration"_s,
                                   u"radialAccelVariance"_s,
                                   u"tangentialAcceleration"_s,
                                   u"tangentialAccelVariance"_s,
                                   u"startColor"_s,
                                   u"startColorVariance"_s,
                                   u"finishColor"_s,
                                   u"finishColorVariance"_s,
                                   u"maxParticles"_s,
                                   u"startParticleSize"_s,
                                   u"startParticleSizeVariance"_s,
                                   u"finishParticleSize"_s,
                                   u"FinishParticleSizeVariance"_s,
                                   u"duration"_s,
                                   u"emitterType"_s,
                                   u"maxRadius"_s,
                                   u"maxRadiusVariance"_s,
                                   u"minRadius"_s,
                                   u"minRadiusVariance"_s,
                                   u"rotatePerSecond"_s,
                                   u"rotatePerSecondVariance"_s,
                                   u"rotationStart"_s,
                                   u"rotationStartVariance"_s,
                                   u"rotationEnd"_s,
                                   u"rotationEndVariance"_s,
                                   u"blendFuncSource"_s,
                                   u"blendFuncDestination"_s};
    return names;
}

class ParticleEffect : public testing::TestWithParam<Effect> {
protected:
    QString name() const { return QString::fromLatin1(GetParam().name); }
    // A file that cannot be opened gives an empty array, so the caller has to tell that case
    // apart, as the configuration test does before it starts reading.
    QByteArray readConfig() const {
        QFile file(particleFile(name() + u".pex"_s));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_P(ParticleEffect, ConfigurationCarriesEverySetting) {
    const QByteArray xml = readConfig();
    ASSERT_FALSE(xml.isEmpty());
    QXmlStreamReader reader(xml);
    ASSERT_TRUE(reader.readNextStartElement());
    EXPECT_EQ(reader.name(), u"particleEmitterConfig");
    QSet<QString> present;
    QString textureName;
    // Visits the direct children of the root. The loop ends at the root's closing tag, but also on
    // malformed XML, which is why hasError() is checked after it.
    while (reader.readNextStartElement()) {
        const QString element = reader.name().toString();
        present.insert(element);
        if (element == u"texture")
            textureName = reader.attributes().value(u"name"_s).toString();
        // Moves past the child's closing tag. Without it the next readNextStartElement() would
        // meet that tag, return false and end the loop after the first setting.
        reader.skipCurrentElement();
    }
    EXPECT_FALSE(reader.hasError()) << qPrintable(reader.errorString());
    for (const QString &element : requiredElements())
        EXPECT_TRUE(present.contains(element)) << qPrintable(element);
    // The texture must be named after the effect: "rain.pex" has to refer to "rain.png", the file
    // that the next test opens.
    EXPECT_EQ(textureName, name() + u".png"_s);
}

TEST_P(ParticleEffect, TextureExists) {
    const QImage texture(particleFile(name() + u".png"_s));
    ASSERT_FALSE(texture.isNull());
    EXPECT_TRUE(texture.hasAlphaChannel());
    EXPECT_GE(texture.width(), 16);
}

TEST_P(ParticleEffect, EmitsAndMovesLikeItsName) {
    QString error;
    const auto config = ParticleConfig::parse(readConfig(), &error);
    ASSERT_TRUE(config) << qPrintable(error);
    // A variance below its base value keeps the difference above zero. A lifespan of 2 with a
    // variance of 1 still leaves 1, whereas a variance of 2 would leave nothing. The start size is
    // held to the same rule.
    EXPECT_GT(config->lifespan, config->lifespanVariance);
    EXPECT_GT(config->maxParticles, 0);
    EXPECT_LE(config->maxParticles, ParticleConfig::maximumCapacity);
    EXPECT_GT(config->startSize, config->startSizeVariance);
    EXPECT_GT(config->startColour.alpha, 0);
    EXPECT_EQ(config->duration, -1);

    // Mean vertical speed over a lifetime, y down: launch speed plus half the gravity's gain.
    const double vertical = config->speed * qSin(qDegreesToRadians(config->angle)) +
                            config->gravityY * config->lifespan / 2;
    switch (GetParam().drift) {
    case Drift::Falls:
        EXPECT_GT(vertical, 0);
        break;
    case Drift::Rises:
        EXPECT_LT(vertical, 0);
        break;
    case Drift::Free:
        break;
    }
}

// The name serves as the stem of both file names and as the test name, so a new effect needs a
// .pex, a .png and a line here.
INSTANTIATE_TEST_SUITE_P(Effects, ParticleEffect,
                         testing::Values(Effect{"bubble", Drift::Rises},
                                         Effect{"dandelion", Drift::Rises},
                                         Effect{"dust", Drift::Free}, Effect{"fire", Drift::Rises},
                                         Effect{"flame", Drift::Rises}, Effect{"fun", Drift::Free},
                                         Effect{"glare", Drift::Free}, Effect{"glow", Drift::Rises},
                                         Effect{"heart", Drift::Rises},
                                         Effect{"magic", Drift::Free}, Effect{"rain", Drift::Falls},
                                         Effect{"snow", Drift::Falls}, Effect{"star", Drift::Free},
                                         Effect{"storm", Drift::Falls},
                                         Effect{"travel", Drift::Free}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
