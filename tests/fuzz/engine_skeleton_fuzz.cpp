// Any bytes as skeleton JSON: parse, build every armature, play and cross-fade every animation a
// few steps and draw it. Bytes that are not a skeleton instead fill the numbers of a figure
// using meshes, skinning, deform, IK and fades, so that those fields meet hostile values even
// when the mutated text is no longer JSON. A vertex that is not finite stops the run.
#include "FuzzQuiet.h"
#include "engine/display/DisplayBatcher.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/DragonBonesData.h"
#include "engine/skeleton/SkeletonFactory.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Every "#" becomes a number read from the input.
const char *const FeatureTemplate = R"({"version":"5.5","frameRate":#,"armature":[{"name":"a",
 "bone":[{"name":"root"},{"name":"upper","parent":"root","length":#,"transform":{"x":#,"y":#,"skX":#,"skY":#,"scX":#,"scY":#}},
  {"name":"lower","parent":"upper","length":#,"inheritScale":#,"inheritRotation":#,"inheritReflection":#,"transform":{"x":#,"scX":#}},
  {"name":"target","parent":"root","transform":{"x":#,"y":#}}],
 "ik":[{"name":"k","bone":"lower","target":"target","chain":#,"bendPositive":#,"weight":#}],
 "slot":[{"name":"s","parent":"lower","color":{"aM":#,"rO":#}},{"name":"t","parent":"upper"}],
 "skin":[{"slot":[{"name":"s","display":[{"type":"mesh","name":"cell","vertices":[#,#,#,#,#,#,#,#],
   "uvs":[#,#,#,#,#,#,#,#],"triangles":[#,#,#,#,#,#],"weights":[#,#,#,#,#,#,#,#,#,#,#,#],
   "slotPose":[#,#,#,#,#,#],"bonePose":[#,#,#,#,#,#,#,#,#,#,#,#,#,#]}]},
  {"name":"t","display":[{"type":"mesh","name":"cell","vertices":[#,#,#,#,#,#],"uvs":[#,#,#,#,#,#],"triangles":[#,#,#]}]}]}],
 "animation":[{"name":"m","duration":#,"playTimes":#,"fadeInTime":#,"scale":#,
   "bone":[{"name":"upper","scale":#,"offset":#,"rotateFrame":[{"duration":#,"tweenEasing":#,"clockwise":#,"rotate":#,"skew":#},{"duration":#,"curve":[#,#,#,#],"rotate":#}]}],
   "ffd":[{"name":"cell","slot":"s","frame":[{"duration":#,"tweenEasing":#,"offset":#,"vertices":[#,#,#,#]},{"duration":#,"offset":#,"vertices":[#,#]}]},
          {"name":"cell","slot":"t","frame":[{"duration":#,"offset":#,"vertices":[#,#,#]}]}],
   "ik":[{"name":"k","frame":[{"duration":#,"tweenEasing":#,"weight":#,"bendPositive":#},{"duration":#,"weight":#}]}]},
  {"name":"n","duration":#,"fadeInTime":#}]}]})";

QByteArray featureSkeleton(const uint8_t *data, size_t size) {
    QByteArray json;
    size_t at = 0;
    for (const char *c = FeatureTemplate; *c; ++c) {
        if (*c != '#') {
            json += *c;
            continue;
        }
        // Mostly small numbers, which reach the interesting branches; now and then extremes.
        const int8_t byte = at < size ? int8_t(data[at++]) : 0;
        if (byte == -128)
            json += "1e300";
        else if (byte == 127)
            json += "-0.0";
        else
            json += QByteArray::number(byte % 16 == 0 ? byte * 25.0 : byte / 8.0);
    }
    return json;
}

void checkFinite(const DisplayBatcher &batcher) {
    for (int b = 0; b < batcher.batchCount(); ++b) {
        for (const DisplayVertex &v : batcher.batch(b).vertices) {
            if (!std::isfinite(v.x) || !std::isfinite(v.y))
                std::abort();
        }
    }
}

void exercise(SkeletonFactory &factory, const DragonBonesData &skeleton) {
    DisplayBatcher batcher;
    for (const auto &armatureData : skeleton.armatures) {
        Armature *armature = factory.buildArmature(armatureData.name, QStringLiteral("f"));
        if (!armature)
            continue;
        const QStringList names = armature->animation()->animationNames();
        for (const QString &name : names) {
            armature->animation()->play(name, 1);
            for (int step = 0; step < 8; ++step)
                armature->advanceTime(0.25);
            armature->animation()->fadeIn(names.first(), 0.3, 0);
            for (int step = 0; step < 4; ++step) {
                armature->advanceTime(0.1);
                batcher.clear();
                armature->display()->draw(batcher, RenderState{});
                checkFinite(batcher);
            }
        }
        armature->dispose();
        delete armature;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    SkeletonFactory factory;
    QImage page(8, 8, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    factory.parseTextureAtlasData(
        QByteArray(
            R"({"SubTexture":[{"name":"cell","x":0,"y":0,"width":8,"height":8,"rotated":true}]})"),
        page, QStringLiteral("f"));
    const auto *skeleton = factory.parseDragonBonesData(
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), QStringLiteral("f"));
    if (!skeleton)
        skeleton = factory.parseDragonBonesData(featureSkeleton(data, size), QStringLiteral("f"));
    if (skeleton)
        exercise(factory, *skeleton);
    return 0;
}
