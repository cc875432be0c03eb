/*
 * Checks that effect lookups need a known name followed by the suffix for the kind of data wanted,
 * using a temporary application directory with one effect.
 */
#include "core/EffectLibrary.h"
#include "platform/FileStorage.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(EffectLibrary, LookupNeedsAKnownNameAndTheRightSuffix) {
    QTemporaryDir app;
    QDir(app.path()).mkpath(QStringLiteral("particles"));
    QFile pex(app.filePath(QStringLiteral("particles/glow.pex")));
    ASSERT_TRUE(pex.open(QIODevice::WriteOnly));
    pex.write("<particleEmitterConfig/>");
    pex.close();
    QImage(4, 4, QImage::Format_ARGB32).save(app.filePath(QStringLiteral("particles/glow.png")));
    // This directory is static state shared with other tests. Only EXPECT checks follow, so the
    // restore below is reached.
    const QString previous = FileStorage::applicationDirectory();
    FileStorage::setApplicationDirectory(app.path());

    EXPECT_EQ(EffectLibrary::getEffectXML(QStringLiteral("glowXML")),
              QByteArray("<particleEmitterConfig/>"));
    EXPECT_TRUE(EffectLibrary::getEffectTexture(QStringLiteral("glowTexture")).has_value());
    // No suffix, the wrong suffix, a name without files, no name at all, and another name without
    // files.
    for (const char *key : {"glow", "glowTexture", "nosuchXML", "XML", "rainXML"})
        EXPECT_FALSE(EffectLibrary::getEffectXML(QLatin1String(key)).has_value()) << key;
    EXPECT_FALSE(EffectLibrary::getEffectTexture(QStringLiteral("glowXML")).has_value());
    FileStorage::setApplicationDirectory(previous);
}

} // namespace
