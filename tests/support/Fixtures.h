#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// The real editor exports that some tests read in place. PELORIN_FIXTURES_DIR is empty when the
// configure step found none; those tests then skip instead of failing.
namespace fixtures {

inline QString dragonBonesDirectory() {
    const QString root = QStringLiteral(PELORIN_FIXTURES_DIR);
    return root.isEmpty() ? QString() : root + QStringLiteral("/dragonbones/");
}

inline bool haveDragonBones() {
    return !dragonBonesDirectory().isEmpty();
}

// The file below dragonbones/, or empty if it does not open.
inline QByteArray readDragonBones(const QString &relative) {
    QFile file(dragonBonesDirectory() + relative);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Below the skeleton exports of our own that tools/samplecontent writes into the build
// (figures/), there in every checkout; empty if the file does not open.
inline QByteArray readOwnExport(const QString &relative) {
    QFile file(QStringLiteral(PELORIN_FIGURES_DIR "/") + relative);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace fixtures

#define SKIP_WITHOUT_DRAGONBONES_FIXTURES()                                                        \
    do {                                                                                           \
        if (!fixtures::haveDragonBones())                                                          \
            GTEST_SKIP() << "the real editor exports are absent: configure with "                  \
                            "-DPELORIN_FIXTURES_DIR=<folder holding dragonbones/>";                \
    } while (false)
