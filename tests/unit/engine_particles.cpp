#include "engine/display/DisplayBatcher.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/particles/ParticleSystem.h"

#include <QSignalSpy>
#include <QtMath>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace Qt::StringLiterals;

namespace {
// A .pex with every setting at a neutral value, then `overrides` (element → attributes).
QByteArray pex(const std::map<QByteArray, QByteArray> &overrides) {
    std::map<QByteArray, QByteArray> elements = {
        {"texture", R"(name="dot.png")"},
        {"sourcePositionVariance", R"(x="0" y="0")"},
        {"speed", R"(value="0")"},
        {"speedVariance", R"(value="0")"},
        {"particleLifeSpan", R"(value="1")"},
        {"particleLifespanVariance", R"(value="0")"},
        {"angle", R"(value="0")"},
        {"angleVariance", R"(value="0")"},
        {"gravity", R"(x="0" y="0")"},
        {"startColor", R"(red="1" green="1" blue="1" alpha="1")"},
        {"finishColor", R"(red="1" green="1" blue="1" alpha="1")"},
        {"maxParticles", R"(value="8")"},
        {"startParticleSize", R"(value="8")"},
        {"finishParticleSize", R"(value="8")"},
        {"duration", R"(value="-1")"},
        {"emitterType", R"(value="0")"},
        {"blendFuncSource", R"(value="770")"},
        {"blendFuncDestination", R"(value="1")"},
    };
    for (const auto &[name, attributes] : overrides)
        elements[name] = attributes;
    QByteArray xml = "<particleEmitterConfig>";
    for (const auto &[name, attributes] : elements) {
        if (!attributes.isEmpty())
            xml += "<" + name + " " + attributes + "/>";
    }
    return xml + "</particleEmitterConfig>";
}

std::shared_ptr<const Texture> dotTexture() {
    QImage image(8, 8, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::white);
    return Texture::fromImage(image);
}

std::unique_ptr<ParticleSystem> makeSystem(const QByteArray &xml, double random = 0.5) {
    std::unique_ptr<ParticleSystem> system(ParticleSystem::fromPex(xml, dotTexture()));
    if (system)
        system->setRandomSource([random] { return random; });
    return system;
}

// Centre, width and colour of the first particle, as drawn.
struct Drawn {
    QPointF centre;
    qreal width;
    DisplayVertex vertex;
};

Drawn drawFirst(const ParticleSystem &system) {
    DisplayBatcher batcher;
    system.draw(batcher, RenderState());
    const DisplayBatch &batch = batcher.batch(0);
    const DisplayVertex *v = batch.vertices.data();
    return {QPointF((v[0].x + v[2].x) / 2, (v[0].y + v[2].y) / 2), v[1].x - v[0].x, v[0]};
}

TEST(ParticleConfigParse, ReadsFallbackSpellingsAndDefaults) {
    const auto config = ParticleConfig::parse(
        R"(<particleEmitterConfig>
             <particleLifespan value="3"/> <particleLifeSpanVariance value="0.5"/>
             <finishParticleSizeVariance value="2"/> <maxParticles value="1000000"/>
             <speed value="nan"/> <emitterType value="1"/>
             <blendFuncSource value="1"/> <blendFuncDestination value="771"/>
           </particleEmitterConfig>)");
    ASSERT_TRUE(config);
    EXPECT_FLOAT_EQ(config->lifespan, 3);
    EXPECT_FLOAT_EQ(config->lifespanVariance, 0.5f);
    EXPECT_FLOAT_EQ(config->finishSizeVariance, 2);
    EXPECT_EQ(config->maxParticles, ParticleConfig::maximumCapacity);
    EXPECT_FLOAT_EQ(config->speed, 0);
    EXPECT_FLOAT_EQ(config->gravityY, 0);
    EXPECT_EQ(config->emitterType, ParticleConfig::EmitterType::Radial);
    EXPECT_EQ(config->blendSource, BlendMode::Factor::One);
    EXPECT_EQ(config->blendDestination, BlendMode::Factor::OneMinusSrcAlpha);
}

class BadPexTest : public testing::TestWithParam<QByteArray> {};

TEST_P(BadPexTest, IsRefused) {
    QString error;
    EXPECT_FALSE(ParticleConfig::parse(GetParam(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(ParticleSystem::fromPex(GetParam(), dotTexture()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Particles, BadPexTest,
                         testing::Values(QByteArray("not xml"), QByteArray(),
                                         QByteArray("<emitter><speed value=\"1\"/></emitter>"),
                                         QByteArray("<particleEmitterConfig><speed value=\"1\""),
                                         pex({{"blendFuncSource", R"(value="776")"}})));

TEST(ParticleSystemCreate, NeedsATexture) {
    EXPECT_EQ(ParticleSystem::fromPex(pex({}), nullptr), nullptr);
}

TEST(ParticleSystemBlend, PremultipliesTheTintOnlyForOneAndOneMinusSourceAlpha) {
    const auto glow = makeSystem(pex({}));
    EXPECT_EQ(glow->blendMode()->source, BlendMode::Factor::SrcAlpha);
    EXPECT_EQ(glow->blendMode()->destination, BlendMode::Factor::One);
    EXPECT_FALSE(glow->blendMode()->premultipliedTint);
    const auto normal = makeSystem(
        pex({{"blendFuncSource", R"(value="1")"}, {"blendFuncDestination", R"(value="771")"}}));
    EXPECT_TRUE(normal->blendMode()->premultipliedTint);
}

struct EmissionCase {
    const char *name;
    QByteArray xml;
    double random;
    int steps;
    double step;
    int expectedLive;
};

class EmissionTest : public testing::TestWithParam<EmissionCase> {};

TEST_P(EmissionTest, CountsLiveParticles) {
    const EmissionCase &c = GetParam();
    const auto system = makeSystem(c.xml, c.random);
    system->start();
    for (int i = 0; i < c.steps; ++i)
        system->advanceTime(c.step);
    EXPECT_EQ(system->numParticles(), c.expectedLive);
}

INSTANTIATE_TEST_SUITE_P(
    Particles, EmissionTest,
    testing::Values(
        // 8 per second: one birth per 0.125 s step.
        EmissionCase{"ratePerStep", pex({}), 0.5, 3, 0.125, 3},
        EmissionCase{"steadyStateIsCapacity", pex({}), 0.5, 40, 0.125, 8},
        EmissionCase{"oneLongStepFillsCapacityOnly", pex({}), 0.5, 1, 1000.0, 8},
        EmissionCase{"deadAtBirthIsNotAdded",
                     pex({{"particleLifeSpan", R"(value="0.5")"},
                          {"particleLifespanVariance", R"(value="1")"}}),
                     0.0, 4, 0.125, 0},
        EmissionCase{"noCapacityEmitsNothing", pex({{"maxParticles", R"(value="0")"}}), 0.5, 4,
                     0.125, 0},
        EmissionCase{
            "hugeCapacityIsCapped",
            pex({{"maxParticles", R"(value="100000000")"}, {"particleLifeSpan", R"(value="100")"}}),
            0.5, 1, 10000.0, ParticleConfig::maximumCapacity}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ParticleSystemLifetime, TimedEffectCompletesOnceWhenItsLastParticleDies) {
    const auto system = makeSystem(pex({}));
    QSignalSpy completed(system.get(), &ParticleSystem::completed);
    system->start(0.5);
    int completedAtStep = 0;
    for (int step = 1; step <= 30; ++step) {
        system->advanceTime(0.125);
        if (step == 4) {
            EXPECT_EQ(system->numParticles(), 4);
        }
        if (completed.count() == 1 && completedAtStep == 0)
            completedAtStep = step;
    }
    // The last particle, born in step 4, reaches its one-second end in step 11 and goes in 12.
    EXPECT_EQ(completedAtStep, 12);
    EXPECT_EQ(completed.count(), 1);
    EXPECT_FALSE(system->isEmitting());
}

struct EndCase {
    const char *name;
    std::function<void(ParticleSystem &)> act;
    bool completes;
};

class EndTest : public testing::TestWithParam<EndCase> {};

TEST_P(EndTest, CompletesOnlyWhenEmissionHasEnded) {
    const auto system = makeSystem(pex({}));
    QSignalSpy completed(system.get(), &ParticleSystem::completed);
    system->start();
    for (int i = 0; i < 20; ++i)
        system->advanceTime(0.125);
    GetParam().act(*system);
    for (int i = 0; i < 20; ++i)
        system->advanceTime(0.125);
    EXPECT_EQ(completed.count(), GetParam().completes ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Particles, EndTest,
    testing::Values(EndCase{"endless", [](ParticleSystem &) {}, false},
                    EndCase{"stopped", [](ParticleSystem &s) { s.stop(); }, true},
                    EndCase{"stoppedAndCleared", [](ParticleSystem &s) { s.stop(true); }, true},
                    EndCase{"restartedWithNoDuration", [](ParticleSystem &s) { s.start(0); },
                            true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ParticleSystemLifetime, ZeroDurationEmitsNothingAndCompletes) {
    const auto system = makeSystem(pex({}));
    QSignalSpy completed(system.get(), &ParticleSystem::completed);
    system->start(0);
    system->advanceTime(0.125);
    EXPECT_EQ(system->numParticles(), 0);
    EXPECT_EQ(completed.count(), 1);
}

TEST(ParticleSystemLifetime, NeverStartedNeverCompletes) {
    const auto system = makeSystem(pex({}));
    QSignalSpy completed(system.get(), &ParticleSystem::completed);
    system->advanceTime(1);
    EXPECT_EQ(completed.count(), 0);
}

TEST(ParticleSystemLifetime, MayDisposeItselfFromTheCompletionSignal) {
    Sprite parent;
    auto *system = makeSystem(pex({})).release();
    parent.addChild(system);
    QObject::connect(system, &ParticleSystem::completed, system,
                     [system] { system->removeFromParent(true); });
    system->start(0.25);
    for (int i = 0; i < 20; ++i)
        system->advanceTime(0.125);
    EXPECT_EQ(parent.numChildren(), 0);
    EXPECT_TRUE(system->isDisposed());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

struct MotionCase {
    const char *name;
    QByteArray xml;
    double random;
    QPointF emitter;
    QPointF emitterVariance;
    double step;
    QPointF centre;
    qreal width;
};

class MotionTest : public testing::TestWithParam<MotionCase> {};

// One particle (capacity 1, life 10 s) born in the first step and advanced by it at once.
TEST_P(MotionTest, PlacesTheFirstParticle) {
    const MotionCase &c = GetParam();
    const auto system = makeSystem(c.xml, c.random);
    system->setEmitterX(c.emitter.x());
    system->setEmitterY(c.emitter.y());
    system->setEmitterXVariance(c.emitterVariance.x());
    system->setEmitterYVariance(c.emitterVariance.y());
    system->start();
    system->advanceTime(c.step);
    ASSERT_EQ(system->numParticles(), 1);
    const Drawn drawn = drawFirst(*system);
    EXPECT_NEAR(drawn.centre.x(), c.centre.x(), 1e-4);
    EXPECT_NEAR(drawn.centre.y(), c.centre.y(), 1e-4);
    EXPECT_NEAR(drawn.width, c.width, 1e-4);
}

std::map<QByteArray, QByteArray> oneLongParticle(std::map<QByteArray, QByteArray> more) {
    more.insert({"maxParticles", R"(value="1")"});
    more.insert({"particleLifeSpan", R"(value="10")"});
    return more;
}

INSTANTIATE_TEST_SUITE_P(
    Particles, MotionTest,
    testing::Values(
        // v = 10 along +x, gravity 20 down: after 0.5 s velocity (10, 10), so position (5, 5).
        MotionCase{
            "gravitySemiImplicit",
            pex(oneLongParticle({{"speed", R"(value="10")"}, {"gravity", R"(x="0" y="20")"}})),
            0.5,
            {0, 0},
            {0, 0},
            0.5,
            {5, 5},
            8},
        MotionCase{"angleNinetyPointsDown",
                   pex(oneLongParticle({{"speed", R"(value="10")"}, {"angle", R"(value="90")"}})),
                   0.5,
                   {0, 0},
                   {0, 0},
                   1.0,
                   {0, 10},
                   8},
        MotionCase{"emitterPositionAndVariance",
                   pex(oneLongParticle({})),
                   0.75,
                   {100, 50},
                   {40, 10},
                   0.5,
                   {120, 55},
                   8},
        // Orbit angle 0 turning 90°/s at radius 10: after 1 s at (−cos 90°, −sin 90°) · 10.
        MotionCase{"radialOrbit",
                   pex(oneLongParticle({{"emitterType", R"(value="1")"},
                                        {"maxRadius", R"(value="10")"},
                                        {"minRadius", R"(value="10")"},
                                        {"rotatePerSecond", R"(value="90")"}})),
                   0.5,
                   {0, 0},
                   {0, 0},
                   1.0,
                   {0, -10},
                   8},
        // Size 8 → 28 over 10 s: 10 after 1 s.
        MotionCase{"sizeInterpolates",
                   pex(oneLongParticle({{"finishParticleSize", R"(value="28")"}})),
                   0.5,
                   {0, 0},
                   {0, 0},
                   1.0,
                   {0, 0},
                   10}),
    [](const auto &info) { return std::string(info.param.name); });

class SpinTest : public testing::TestWithParam<double> {};

// The quad of an 8-point particle spun by a fixed angle: its top-left corner turns clockwise
// about the centre, whole turns included.
TEST_P(SpinTest, TurnsTheQuadClockwise) {
    const QByteArray angle = "value=\"" + QByteArray::number(GetParam()) + "\"";
    const auto system =
        makeSystem(pex(oneLongParticle({{"rotationStart", angle}, {"rotationEnd", angle}})));
    system->start();
    system->advanceTime(0.5);
    ASSERT_EQ(system->numParticles(), 1);
    DisplayBatcher batcher;
    system->draw(batcher, RenderState());
    const DisplayVertex *v = batcher.batch(0).vertices.data();
    const double turn = qDegreesToRadians(GetParam());
    EXPECT_NEAR(v[0].x, -4 * std::cos(turn) + 4 * std::sin(turn), 1e-4);
    EXPECT_NEAR(v[0].y, -4 * std::sin(turn) - 4 * std::cos(turn), 1e-4);
    EXPECT_NEAR(v[2].x, -v[0].x, 1e-4);
    EXPECT_NEAR(v[2].y, -v[0].y, 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Particles, SpinTest,
                         testing::Values(0.0, 30.0, 90.0, 120.0, 200.0, -100.0, -135.0, 3690.0,
                                         -7230.5));

TEST(ParticleSystemRandom, OwnSourceSpreadsBirthsOverTheVariance) {
    std::unique_ptr<ParticleSystem> system(
        ParticleSystem::fromPex(pex({{"maxParticles", R"(value="1000")"},
                                     {"particleLifeSpan", R"(value="10")"},
                                     {"sourcePositionVariance", R"(x="100" y="0")"}}),
                                dotTexture()));
    system->start();
    // 100 births a second for 5 s, none dead yet.
    for (int i = 0; i < 300; ++i)
        system->advanceTime(1.0 / 60);
    ASSERT_EQ(system->numParticles(), 500);
    DisplayBatcher batcher;
    system->draw(batcher, RenderState());
    const DisplayVertex *v = batcher.batch(0).vertices.data();
    double least = 1e9, most = -1e9, sum = 0;
    for (int i = 0; i < system->numParticles(); ++i) {
        const double x = (v[4 * i].x + v[4 * i + 2].x) / 2;
        least = std::min(least, x);
        most = std::max(most, x);
        sum += x;
    }
    EXPECT_GE(least, -100);
    EXPECT_LE(most, 100);
    EXPECT_LT(least, -90);
    EXPECT_GT(most, 90);
    EXPECT_NEAR(sum / system->numParticles(), 0, 10);
}

TEST(ParticleSystemDraw, ColourInterpolatesAndParentsMoveLiveParticles) {
    const auto system =
        makeSystem(pex(oneLongParticle({{"startColor", R"(red="1" green="0" blue="0" alpha="1")"},
                                        {"finishColor", R"(red="0" green="0" blue="1" alpha="0")"},
                                        {"particleLifeSpan", R"(value="2")"}})));
    system->start();
    system->advanceTime(1.0);
    Drawn drawn = drawFirst(*system);
    EXPECT_NEAR(drawn.vertex.r, 0.5, 1e-5);
    EXPECT_NEAR(drawn.vertex.b, 0.5, 1e-5);
    EXPECT_NEAR(drawn.vertex.a, 0.5, 1e-5);

    system->setPosition(30, 40);
    system->setScale(2);
    system->setAlpha(0.5);
    DisplayBatcher batcher;
    Sprite parent;
    parent.addChild(system.get());
    parent.draw(batcher, RenderState());
    const DisplayVertex *v = batcher.batch(0).vertices.data();
    EXPECT_NEAR((v[0].x + v[2].x) / 2, 30, 1e-4);
    EXPECT_NEAR(v[1].x - v[0].x, 16, 1e-4);
    EXPECT_NEAR(v[0].a, 0.25, 1e-5);
    parent.removeChild(system.get());
}

TEST(ParticleSystemHit, IsNeverHitAndHasEmptyBounds) {
    const auto system = makeSystem(pex({}));
    system->setPosition(5, 6);
    system->start();
    system->advanceTime(0.5);
    EXPECT_EQ(system->hitTest({0, 0}), nullptr);
    Sprite parent;
    parent.addChild(system.get());
    EXPECT_EQ(system->bounds(&parent), QRectF(5, 6, 0, 0));
    parent.removeChild(system.get());
}
} // namespace
