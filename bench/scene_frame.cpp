// One displayed frame of an item as the player runs it: the world clock's fixed step through
// every armature of the scene, the display engine's clock through its running effect, and the
// whole display tree filled into vertices and batched.

#include "core/Content.h"
#include "core/DisplayMetrics.h"
#include "core/EffectLibrary.h"
#include "core/EffectPlacement.h"
#include "core/PackageUnpacker.h"
#include "elements/player/Player.h"
#include "engine/audio/AudioEngine.h"
#include "engine/display/DisplayBatcher.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Image.h"
#include "engine/display/Juggler.h"
#include "engine/display/Texture.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/SkeletonFactory.h"
#include "engine/skeleton/WorldClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The phone the sample's 3x packages are made for.
const DisplayMetrics Phone = DisplayMetrics::compute(QSize(1080, 1920));

constexpr int ScaleFactor = 3;
const QString DataName = u"item"_s;

// The package of the scale whose skeleton is the largest; its folder is unpacked into `into`.
QString unpackLargestScene(const QTemporaryDir &into) {
    const QDir packages(QStringLiteral(PELORIN_CATALOGUE_DIR "/packages/%1x").arg(ScaleFactor));
    QString largest;
    qint64 largestSkeleton = -1;
    for (const QFileInfo &package : packages.entryInfoList({u"*.zip"_s}, QDir::Files)) {
        const QString folder = into.filePath(package.completeBaseName());
        PackageUnpacker unpacker(package.filePath(), folder, {});
        if (!unpacker.run([](int) {}, [](const QString &) {}).ok)
            continue;
        const qint64 skeleton = QFileInfo(QDir(folder).filePath(u"3"_s)).size();
        if (skeleton > largestSkeleton) {
            largestSkeleton = skeleton;
            largest = folder;
        }
    }
    return largest;
}

int countParticleSystems(const DisplayObject *object) {
    int count = qobject_cast<const ParticleSystem *>(object) ? 1 : 0;
    if (const auto *container = qobject_cast<const DisplayObjectContainer *>(object))
        for (const DisplayObject *child : container->children())
            count += countParticleSystems(child);
    return count;
}

void BM_SceneFrame(benchmark::State &state) {
    QTemporaryDir items;
    const QString folder = unpackLargestScene(items);
    QFile skeleton(QDir(folder).filePath(u"3"_s));
    QFile atlas(QDir(folder).filePath(u"4"_s));
    const QImage page(QDir(folder).filePath(u"5"_s));
    SkeletonFactory factory;
    if (folder.isEmpty() || !skeleton.open(QIODevice::ReadOnly) ||
        !atlas.open(QIODevice::ReadOnly) ||
        !factory.parseDragonBonesData(skeleton.readAll(), DataName) ||
        !factory.parseTextureAtlasData(atlas.readAll(), page, DataName)) {
        state.SkipWithError("the sample catalogue is not built");
        return;
    }

    WorldClock worldClock;
    Juggler effects;
    // The player's tree: the background picture, with the scene inserted above it.
    DisplayObjectContainer stage;
    auto *background = new Image(Texture::fromImage(QImage(QDir(folder).filePath(u"2"_s))));
    background->setWidth(Phone.stageWidth);
    background->setHeight(Phone.stageHeight);
    stage.addChild(background);
    ContentHost host;
    host.factory = &factory;
    host.dataName = DataName;
    host.worldClock = &worldClock;
    host.container = &stage;
    host.juggler = &effects;
    host.itemFolder = folder;
    host.recognisers = false;
    host.metrics = Phone;
    Content content(QFileInfo(folder).fileName(), host);
    if (!content.isBuilt()) {
        state.SkipWithError("the scene was not built");
        return;
    }
    Armature *scene = content.armature(u"scene"_s);
    const auto frame = [&] {
        worldClock.advanceTime(Player::FrameStep);
        effects.advanceTime(1.0 / 60);
    };
    // The sample's opening effect is a timed one: it is let run out first, so that the one
    // running effect is an endless rain (the library's largest emitter), placed as the scene's
    // effect command places it, and filled up before measuring.
    for (int i = 0; i < 15 * 60; ++i)
        frame();
    const auto pex = EffectLibrary::getEffectXML(u"rainXML"_s);
    const auto image = EffectLibrary::getEffectTexture(u"rainTexture"_s);
    ParticleSystem *rain =
        pex && image ? ParticleSystem::fromPex(*pex, Texture::fromImage(*image)) : nullptr;
    if (!rain) {
        state.SkipWithError("the effect library is not built");
        return;
    }
    const EffectPlacement place =
        EffectPlacement::forEffect(u"rain"_s, scene->name(), *scene->display(), Phone);
    rain->setEmitterX(place.x);
    rain->setEmitterY(place.y);
    rain->setEmitterXVariance(place.xVariance);
    rain->setEmitterYVariance(place.yVariance);
    scene->display()->addChild(rain);
    effects.add(rain);
    rain->start();
    for (int i = 0; i < 5 * 60; ++i)
        frame();
    DisplayBatcher batcher;
    for (auto _ : state) {
        frame();
        batcher.clear();
        stage.draw(batcher, RenderState());
        benchmark::DoNotOptimize(batcher.batchCount());
    }
    state.counters["item"] = QFileInfo(folder).fileName().toInt();
    state.counters["armatures"] = double(content.armatures().size());
    state.counters["effects"] = countParticleSystems(scene->display());
    state.counters["particles"] = rain->numParticles();
    state.counters["quads"] = batcher.quadCount();
    state.counters["batches"] = batcher.batchCount();
}
BENCHMARK(BM_SceneFrame)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // No sound device.
    AudioEngine::setNullOutputRequested(true);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
