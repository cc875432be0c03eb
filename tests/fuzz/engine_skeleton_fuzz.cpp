// Any bytes as skeleton JSON: parse, build every armature, play every animation a few steps.
#include "FuzzQuiet.h"
#include "engine/skeleton/Animation.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/DragonBonesData.h"
#include "engine/skeleton/SkeletonFactory.h"

#include <QByteArray>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    SkeletonFactory factory;
    const auto *skeleton = factory.parseDragonBonesData(
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), QStringLiteral("f"));
    if (!skeleton)
        return 0;
    for (const auto &armatureData : skeleton->armatures) {
        Armature *armature = factory.buildArmature(armatureData.name, QStringLiteral("f"));
        if (!armature)
            continue;
        for (const QString &name : armature->animation()->animationNames()) {
            armature->animation()->play(name, 1);
            for (int step = 0; step < 8; ++step)
                armature->advanceTime(0.25);
        }
        armature->dispose();
        delete armature;
    }
    return 0;
}
