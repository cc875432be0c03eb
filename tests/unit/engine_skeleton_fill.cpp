// An armature's container fills its slot images from the slots' bound storage instead of asking
// each display to draw itself. These figures are drawn both ways over many frames, on our own
// export and the real ones, with the changes a scene makes to slot displays in between; the
// batches must match to the bit: vertices, colours, indices, pages, blend modes and breaks.
#include "engine/display/DisplayBatcher.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Quad.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/SkeletonFactory.h"
#include "engine/skeleton/Slot.h"
#include "support/Fixtures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The tree drawn one object at a time: each container through its children, each leaf through
// its own draw(), as every display drew before armatures filled their images themselves.
void drawEachObject(const DisplayObject &object, DisplayBatcher &batcher,
                    const RenderState &parentState) {
    const auto *container = qobject_cast<const DisplayObjectContainer *>(&object);
    if (!container) {
        object.draw(batcher, parentState);
        return;
    }
    RenderState state;
    if (!object.drawnState(parentState, state))
        return;
    for (const DisplayObject *child : container->children())
        drawEachObject(*child, batcher, state);
}

// Where two batchers first differ, or empty when they hold the same batches to the bit.
std::string firstDifference(const DisplayBatcher &filled, const DisplayBatcher &each) {
    if (filled.batchCount() != each.batchCount())
        return "batches " + std::to_string(filled.batchCount()) + " against " +
               std::to_string(each.batchCount());
    for (int b = 0; b < filled.batchCount(); ++b) {
        const DisplayBatch &x = filled.batch(b), &y = each.batch(b);
        const std::string at = "batch " + std::to_string(b) + ": ";
        if (x.pageKey != y.pageKey)
            return at + "page";
        if (!(x.blend == y.blend))
            return at + "blend mode";
        if (x.vertices.size() != y.vertices.size())
            return at + "vertex count " + std::to_string(x.vertices.size()) + " against " +
                   std::to_string(y.vertices.size());
        for (size_t v = 0; v < x.vertices.size(); ++v) {
            if (std::memcmp(&x.vertices[v], &y.vertices[v], sizeof(DisplayVertex)) != 0)
                return at + "vertex " + std::to_string(v);
        }
        if (x.indices.size() != y.indices.size() ||
            !std::equal(x.indices.begin(), x.indices.end(), y.indices.begin()))
            return at + "indices";
    }
    return {};
}

struct Scene {
    const char *name;
    // Below figures/ (our own export) or below the real exports.
    bool ownExport;
    const char *folder;
    const char *base;
    const char *armature;
    // Played one after another, a stretch of frames each.
    std::vector<const char *> animations;
};

std::ostream &operator<<(std::ostream &out, const Scene &scene) {
    return out << scene.name;
}

// What a scene does to a figure's displays between frames, beside the animation.
struct Change {
    const char *name;
    std::function<void(Armature &)> apply;
};

std::ostream &operator<<(std::ostream &out, const Change &change) {
    return out << change.name;
}

// The `n`th shown slot display of the root armature, or null.
DisplayObject *shownDisplay(const Armature &armature, int n) {
    for (const Slot *slot : armature.getSlots()) {
        if (DisplayObject *display = slot->display(); display && n-- == 0)
            return display;
    }
    return nullptr;
}

const std::vector<Change> &changes() {
    static const std::vector<Change> all{
        {"none", [](Armature &) {}},
        {"alpha",
         [](Armature &a) {
             if (DisplayObject *d = shownDisplay(a, 1))
                 d->setAlpha(0.5);
         }},
        {"hidden",
         [](Armature &a) {
             if (DisplayObject *d = shownDisplay(a, 0))
                 d->setVisible(false);
         }},
        {"tinted",
         [](Armature &a) {
             ColorTransform tint;
             tint.redMultiplier = 0.25f;
             tint.blueOffset = 0.5f;
             if (DisplayObject *d = shownDisplay(a, 2))
                 d->setColorTransform(tint);
         }},
        {"added",
         [](Armature &a) {
             if (DisplayObject *d = shownDisplay(a, 0))
                 d->setBlendMode(BlendMode::add());
         }},
        {"figureFaded",
         [](Armature &a) {
             a.display()->setAlpha(0.75);
             a.display()->setBlendMode(BlendMode::screen());
         }},
        {"childBelow", [](Armature &a) { a.display()->addChildAt(new Quad(8, 8, Qt::red), 0); }},
        {"childAbove", [](Armature &a) { a.display()->addChild(new Quad(8, 8, Qt::blue)); }},
        {"slotRemoved",
         [](Armature &a) {
             if (DisplayObject *d = shownDisplay(a, 1))
                 d->removeFromParent(true);
         }},
        {"slotMoved",
         [](Armature &a) {
             if (DisplayObject *d = shownDisplay(a, 0))
                 a.display()->setChildIndex(d, a.display()->numChildren() - 1);
         }},
    };
    return all;
}

class FilledFromSlots : public ::testing::TestWithParam<std::tuple<Scene, Change>> {};

TEST_P(FilledFromSlots, DrawsWhatEachDisplayDraws) {
    const auto &[scene, change] = GetParam();
    const auto read = [&](const char *suffix) {
        const QString file = QString::fromLatin1(scene.folder) + u'/' +
                             QString::fromLatin1(scene.base) + QString::fromLatin1(suffix);
        return scene.ownExport ? fixtures::readOwnExport(file) : fixtures::readDragonBones(file);
    };
    if (!scene.ownExport)
        SKIP_WITHOUT_DRAGONBONES_FIXTURES();
    SkeletonFactory factory;
    QString error;
    ASSERT_TRUE(factory.parseDragonBonesData(read("_ske.json"), u"scene"_s, &error))
        << error.toStdString();
    QImage page;
    ASSERT_TRUE(page.loadFromData(read("_tex.png")));
    ASSERT_TRUE(factory.parseTextureAtlasData(read("_tex.json"), page, u"scene"_s, &error))
        << error.toStdString();
    std::unique_ptr<Armature> armature(
        factory.buildArmature(QString::fromLatin1(scene.armature), u"scene"_s));
    ASSERT_TRUE(armature);
    // Under a moved, scaled parent, as in a player scene.
    RenderState stage;
    stage.matrix = {0.75f, 0.1f, -0.05f, 0.8f, 180.0f, 320.0f};
    constexpr int FramesEach = 18;
    constexpr int ChangeAt = 5;
    int frame = 0;
    for (const char *animation : scene.animations) {
        armature->animation()->fadeIn(QString::fromLatin1(animation), 0.2);
        for (int i = 0; i < FramesEach; ++i, ++frame) {
            if (frame == ChangeAt)
                change.apply(*armature);
            armature->advanceTime(1.0 / 24.0);
            DisplayBatcher filled, each;
            armature->display()->draw(filled, stage);
            drawEachObject(*armature->display(), each, stage);
            if (frame == 0) {
                ASSERT_GT(each.quadCount(), 0) << "the figure draws nothing";
            }
            ASSERT_EQ(firstDifference(filled, each), "")
                << animation << ", frame " << frame << " of " << scene.name;
        }
    }
}

const Scene Scenes[] = {
    {"walker", true, "walker", "walker", "walker", {"wave", "swap", "kneel", "nod", "stand"}},
    {"dragonBoy", false, "DragonBoy", "DragonBoy", "Dragon", {"walk", "jump", "fall"}},
    {"mecha",
     false,
     "mecha_1004d",
     "mecha_1004d",
     "mecha_1004d",
     {"walk", "attack_01", "skill_03", "death"}},
    {"flower", false, "effect", "effect", "flower", {"skill"}},
    {"skin", false, "skin_1502b", "skin_1502b", "skin_c", {"newAnimation"}},
    {"suit", false, "suit_20208006", "20208006", "20208006", {"newAnimation"}},
    {"loading", false, "animation_base_test", "animation_base_test", "loading", {"idle", "hide"}},
};

INSTANTIATE_TEST_SUITE_P(Scenes, FilledFromSlots,
                         ::testing::Combine(::testing::ValuesIn(Scenes),
                                            ::testing::ValuesIn(changes())),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    std::get<1>(info.param).name;
                         });

} // namespace
