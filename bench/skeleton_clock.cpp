#include "engine/display/DisplayBatcher.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/AnimationState.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/SkeletonFactory.h"
#include "engine/skeleton/Slot.h"
#include "engine/skeleton/WorldClock.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

constexpr int Armatures = 50;
constexpr int Bones = 20;

// A chain of bones, one image slot each, every bone moving on all three channels with
// tweened and curved keys.
QJsonDocument chainSkeleton() {
    QJsonArray bones, slots, displays, timelines;
    for (int i = 0; i < Bones; ++i) {
        const QString name = u"b%1"_s.arg(i);
        QJsonObject bone{{u"name"_s, name},
                         {u"transform"_s, QJsonObject{{u"x"_s, 12}, {u"skX"_s, 5}, {u"skY"_s, 5}}}};
        if (i > 0)
            bone.insert(u"parent"_s, u"b%1"_s.arg(i - 1));
        bones.append(bone);
        slots.append(QJsonObject{{u"name"_s, name}, {u"parent"_s, name}});
        displays.append(QJsonObject{
            {u"name"_s, name}, {u"display"_s, QJsonArray{QJsonObject{{u"name"_s, u"cell"_s}}}}});
        const QJsonArray curve{0.25, 0.1, 0.25, 1.0};
        timelines.append(QJsonObject{
            {u"name"_s, name},
            {u"translateFrame"_s,
             QJsonArray{QJsonObject{{u"duration"_s, 12}, {u"tweenEasing"_s, 0}},
                        QJsonObject{{u"duration"_s, 12}, {u"tweenEasing"_s, 0}, {u"x"_s, 4}}}},
            {u"rotateFrame"_s,
             QJsonArray{QJsonObject{{u"duration"_s, 12}, {u"curve"_s, curve}},
                        QJsonObject{{u"duration"_s, 12}, {u"curve"_s, curve}, {u"rotate"_s, 30}}}},
            {u"scaleFrame"_s, QJsonArray{QJsonObject{{u"duration"_s, 24}, {u"tweenEasing"_s, 1.5}},
                                         QJsonObject{{u"duration"_s, 0}, {u"x"_s, 1.2}}}}});
    }
    const QJsonObject animation{
        {u"name"_s, u"wave"_s}, {u"duration"_s, 24}, {u"playTimes"_s, 0}, {u"bone"_s, timelines}};
    const QJsonObject armature{{u"name"_s, u"chain"_s},
                               {u"bone"_s, bones},
                               {u"slot"_s, slots},
                               {u"skin"_s, QJsonArray{QJsonObject{{u"slot"_s, displays}}}},
                               {u"animation"_s, QJsonArray{animation}}};
    return QJsonDocument(QJsonObject{
        {u"version"_s, u"5.5"_s}, {u"frameRate"_s, 24}, {u"armature"_s, QJsonArray{armature}}});
}

void WorldClockAdvanceAndDraw(benchmark::State &state) {
    SkeletonFactory factory;
    QImage page(16, 16, QImage::Format_RGBA8888_Premultiplied);
    page.fill(Qt::white);
    factory.parseDragonBonesData(chainSkeleton(), u"bench"_s);
    factory.parseTextureAtlasData(
        QJsonDocument::fromJson(
            R"({"SubTexture":[{"name":"cell","x":0,"y":0,"width":16,"height":16}]})"),
        page, u"bench"_s);
    WorldClock clock;
    DisplayObjectContainer stage;
    for (int i = 0; i < Armatures; ++i) {
        Armature *armature = factory.buildArmature(u"chain"_s, u"bench"_s);
        armature->setParent(&clock);
        armature->animation()->gotoAndPlayByFrame(u"wave"_s, i % 24, 0);
        stage.addChild(armature->display());
        clock.add(armature);
    }
    DisplayBatcher batcher;
    const bool draw = state.range(0) != 0;
    for (auto _ : state) {
        clock.advanceTime(0.01667);
        if (draw) {
            batcher.clear();
            stage.draw(batcher, RenderState{});
            benchmark::DoNotOptimize(batcher.quadCount());
        }
    }
    state.counters["bones_per_frame"] = Armatures * Bones;
    state.counters["time_per_bone"] = benchmark::Counter(
        double(Armatures * Bones),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The fill's floor: as many vertices and indices as the fill wrote, each vertex a point mapped
// by a matrix at hand and written once with its page coordinate and colour, each index written
// once, without the tree, the slots or the batches.
class FillFloor {
public:
    void size(const DisplayBatcher &filled) {
        size_t vertices = 0, indices = 0;
        for (int b = 0; b < filled.batchCount(); ++b) {
            vertices += filled.batch(b).vertices.size();
            indices += filled.batch(b).indices.size();
        }
        m_points.assign(vertices * 4, 0.5f);
        m_vertices.resize(vertices);
        m_corners.assign(indices, 1);
        m_indices.resize(indices);
    }
    void run() {
        const Affine2D m{0.9f, 0.1f, -0.1f, 0.9f, 3.0f, 4.0f};
        const DisplayVertex::Colour colour{ColorTransform()};
        const float *point = m_points.data();
        for (DisplayVertex &vertex : m_vertices) {
            DisplayVertex::write(&vertex, m.mapX(point[0], point[1]), m.mapY(point[0], point[1]),
                                 point[2], point[3], colour);
            point += 4;
        }
        for (size_t i = 0; i < m_indices.size(); ++i)
            m_indices[i] = quint32(i) + m_corners[i];
        benchmark::DoNotOptimize(m_vertices.data());
        benchmark::DoNotOptimize(m_indices.data());
    }

private:
    std::vector<float> m_points;
    std::vector<DisplayVertex> m_vertices;
    std::vector<quint32> m_corners, m_indices;
};

// With the fill, every eighth step times the pose and the fill apart, so that each figure
// carries its own shares: fill_to_pose is the fill's time over the pose's (the target is ≤ 0.5),
// fill_to_floor the fill's over the floor's, which runs as often after the steps. The clock read
// three times every eighth step adds a few nanoseconds a step.
class PoseAndFill {
public:
    template <class Pose, class Fill>
    void step(Pose &&pose, Fill &&fill) {
        if (m_steps++ % 8 != 0) {
            pose();
            fill();
            return;
        }
        const auto start = Clock::now();
        pose();
        const auto posed = Clock::now();
        fill();
        m_pose += posed - start;
        m_fill += Clock::now() - posed;
        ++m_timed;
    }
    void report(benchmark::State &state, const DisplayBatcher &filled) const {
        if (m_timed == 0)
            return;
        FillFloor floor;
        floor.size(filled);
        const auto start = Clock::now();
        for (long long i = 0; i < m_timed; ++i)
            floor.run();
        const Clock::duration floorTime = Clock::now() - start;
        state.counters["fill_to_pose"] = double(m_fill.count()) / double(m_pose.count());
        state.counters["fill_to_floor"] = double(m_fill.count()) / double(floorTime.count());
    }

private:
    using Clock = std::chrono::steady_clock;
    Clock::duration m_pose{}, m_fill{};
    long long m_steps = 0, m_timed = 0;
};

// One clock step an iteration and, when `draw`, the vertex data of `tree` filled after it, as a
// frame of the view does; answers the quads of the last fill.
int stepClock(benchmark::State &state, WorldClock &clock, const DisplayObject &tree, bool draw) {
    DisplayBatcher batcher;
    PoseAndFill split;
    for (auto _ : state) {
        if (!draw) {
            clock.advanceTime(0.01667);
            continue;
        }
        split.step([&] { clock.advanceTime(0.01667); },
                   [&] {
                       batcher.clear();
                       tree.draw(batcher, RenderState{});
                       benchmark::DoNotOptimize(batcher.quadCount());
                   });
    }
    split.report(state, batcher);
    return batcher.quadCount();
}

QByteArray readFixture(const QString &relative) {
    QFile file(QStringLiteral(PELORIN_FIXTURES_DIR "/dragonbones/") + relative);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A real export loaded under its folder's name, or false when the fixtures are absent.
bool loadFixture(SkeletonFactory &factory, const QString &folder, const QString &base) {
    QImage page;
    page.loadFromData(readFixture(folder + u'/' + base + u"_tex.png"_s));
    return factory.parseDragonBonesData(readFixture(folder + u'/' + base + u"_ske.json"_s),
                                        folder) &&
           factory.parseTextureAtlasData(readFixture(folder + u'/' + base + u"_tex.json"_s), page,
                                         folder);
}

int boneCount(const Armature &armature) {
    int bones = int(armature.getBones().size());
    for (const Slot *slot : armature.getSlots()) {
        if (const Armature *child = slot->childArmature())
            bones += boneCount(*child);
    }
    return bones;
}

// Argument 0: armatures on the clock; argument 1: 1 also fills the vertex data of the tree.
// time_per_bone is the cost of one bone (with its slots and mesh vertices) for one frame.
void figureClock(benchmark::State &state, const QString &folder, const QString &base,
                 const QString &armatureName) {
    SkeletonFactory factory;
    if (!loadFixture(factory, folder, base)) {
        state.SkipWithError("the shared skeleton fixtures are missing");
        return;
    }
    const int armatures = int(state.range(0));
    WorldClock clock;
    DisplayObjectContainer stage;
    int bones = 0;
    for (int i = 0; i < armatures; ++i) {
        Armature *armature = factory.buildArmature(armatureName, folder);
        armature->setParent(&clock);
        armature->animation()->gotoAndPlayByFrame(u"walk"_s, i % 20, 0);
        stage.addChild(armature->display());
        clock.add(armature);
        bones += boneCount(*armature);
    }
    const bool draw = state.range(1) != 0;
    const int quads = stepClock(state, clock, stage, draw);
    state.counters["bones_per_frame"] = bones;
    state.counters["time_per_bone"] = benchmark::Counter(
        double(bones), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (draw)
        state.counters["quads_per_frame"] = quads;
}

void DragonBoyWalk(benchmark::State &state) {
    figureClock(state, u"DragonBoy"_s, u"DragonBoy"_s, u"Dragon"_s);
}

void MechaWalk(benchmark::State &state) {
    figureClock(state, u"mecha_1004d"_s, u"mecha_1004d"_s, u"mecha_1004d"_s);
}

// The animation side alone: the playheads of `armatures` states advanced and every bone and slot
// timeline evaluated, without bones, slots or displays. time_per_bone as above.
void figureSampling(benchmark::State &state, const QString &folder, const QString &base,
                    const QString &armatureName) {
    SkeletonFactory factory;
    if (!loadFixture(factory, folder, base)) {
        state.SkipWithError("the shared skeleton fixtures are missing");
        return;
    }
    const ArmatureData *armature = factory.getDragonBonesData(folder)->armature(armatureName);
    const AnimationData *walk = armature ? armature->animation(u"walk"_s) : nullptr;
    if (!walk) {
        state.SkipWithError("the figure has no walk");
        return;
    }
    std::vector<std::unique_ptr<AnimationState>> states;
    for (int i = 0; i < int(state.range(0)); ++i)
        states.push_back(std::make_unique<AnimationState>(nullptr, *armature, *walk, 0, i % 20));
    QList<AnimationState::Event> events;
    for (auto _ : state) {
        for (const auto &each : states) {
            events.clear();
            each->advance(0.01667, events);
            each->sampleBones();
            each->sampleSlots();
            benchmark::DoNotOptimize(each->bonePoses().data());
        }
    }
    const double bones = double(state.range(0) * armature->bones.size());
    state.counters["time_per_bone"] = benchmark::Counter(
        bones, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void DragonBoyWalkSampling(benchmark::State &state) {
    figureSampling(state, u"DragonBoy"_s, u"DragonBoy"_s, u"Dragon"_s);
}

void MechaWalkSampling(benchmark::State &state) {
    figureSampling(state, u"mecha_1004d"_s, u"mecha_1004d"_s, u"mecha_1004d"_s);
}

BENCHMARK(DragonBoyWalkSampling)
    ->ArgName("armatures")
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(MechaWalkSampling)
    ->ArgName("armatures")
    ->Arg(10)
    ->Arg(50)
    ->Arg(200)
    ->Unit(benchmark::kMicrosecond);

BENCHMARK(DragonBoyWalk)
    ->ArgNames({"armatures", "draw"})
    ->ArgsProduct({{10, 50, 200}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(MechaWalk)
    ->ArgNames({"armatures", "draw"})
    ->ArgsProduct({{10, 50, 200}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The garment of suit_20208006 is one skinned mesh; a made-up sway turns its pelvis and the
// first bones of the dress every frame so that every vertex is skinned again. time_per_influence
// divides the whole advance (bones included) by the mesh's vertex influences.
void SuitSkinning(benchmark::State &state) {
    QJsonDocument document =
        QJsonDocument::fromJson(readFixture(u"suit_20208006/20208006_ske.json"_s));
    if (document.isNull()) {
        state.SkipWithError("the shared skeleton fixtures are missing");
        return;
    }
    QJsonObject root = document.object();
    QJsonArray armatures = root[u"armature"_s].toArray();
    QJsonObject suit = armatures[0].toObject();
    QJsonArray timelines;
    for (const QString &bone : {u"pelvis"_s, u"dress0101"_s, u"dress0201"_s, u"dress0301"_s}) {
        timelines.append(QJsonObject{
            {u"name"_s, bone},
            {u"rotateFrame"_s,
             QJsonArray{QJsonObject{{u"duration"_s, 12}, {u"tweenEasing"_s, 0}},
                        QJsonObject{{u"duration"_s, 12}, {u"tweenEasing"_s, 0}, {u"rotate"_s, 8}},
                        QJsonObject{{u"duration"_s, 0}}}}});
    }
    suit[u"animation"_s] = QJsonArray{QJsonObject{
        {u"name"_s, u"sway"_s}, {u"duration"_s, 24}, {u"playTimes"_s, 0}, {u"bone"_s, timelines}}};
    armatures[0] = suit;
    root[u"armature"_s] = armatures;
    SkeletonFactory factory;
    QImage page;
    page.loadFromData(readFixture(u"suit_20208006/20208006_tex.png"_s));
    const DragonBonesData *data = factory.parseDragonBonesData(QJsonDocument(root), u"suit"_s);
    factory.parseTextureAtlasData(readFixture(u"suit_20208006/20208006_tex.json"_s), page,
                                  u"suit"_s);
    if (!data) {
        state.SkipWithError("the suit does not load");
        return;
    }
    const auto &display = data->armatures.first().slots.first().displays.first();
    const int influences = display ? int(display->mesh.influences.size()) : 0;
    WorldClock clock;
    Armature *armature = factory.buildArmature(u"20208006"_s, u"suit"_s);
    armature->setParent(&clock);
    armature->animation()->play(u"sway"_s);
    clock.add(armature);
    stepClock(state, clock, *armature->display(), state.range(0) != 0);
    state.counters["influences"] = influences;
    state.counters["time_per_influence"] =
        benchmark::Counter(double(influences), benchmark::Counter::kIsIterationInvariantRate |
                                                   benchmark::Counter::kInvert);
}
// Argument 1 also fills the vertex data of the suit.
BENCHMARK(SuitSkinning)->ArgName("draw")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Argument 1 also fills the vertex data of the whole tree, as a frame of the view does.
BENCHMARK(WorldClockAdvanceAndDraw)->ArgName("draw")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
