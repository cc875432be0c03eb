#include "core/Cache.h"
#include "platform/FileStorage.h"
#include "support/TestStorage.h"

#include <QDir>
#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The image sources look into the storage folder, a temporary one.
class CacheTest : public testing::Test {
protected:
    static void SetUpTestSuite() { storage = new TestStorage; }
    static void TearDownTestSuite() { delete storage; }
    static inline TestStorage *storage = nullptr;
};

TEST_F(CacheTest, ImageSourcePrefersLocalFile) {
    Cache::CDNIP = QStringLiteral("https://cdn.example.org");
    EXPECT_EQ(Cache::getImageSource(QStringLiteral("img/x_3x.jpg")),
              QStringLiteral("https://cdn.example.org/img/x_3x.jpg"));
    QDir(storage->path()).mkpath(QStringLiteral("img"));
    QFile local(storage->file(QStringLiteral("img/x_3x.jpg")));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write("jpg");
    local.close();
    EXPECT_EQ(Cache::getImageSource(QStringLiteral("img/x_3x.jpg")),
              QUrl::fromLocalFile(local.fileName()).toString());
}

TEST_F(CacheTest, EffectLookupNeedsAKnownNameAndTheRightSuffix) {
    QTemporaryDir app;
    QDir(app.path()).mkpath(QStringLiteral("particles"));
    QFile pex(app.filePath(QStringLiteral("particles/glow.pex")));
    ASSERT_TRUE(pex.open(QIODevice::WriteOnly));
    pex.write("<particleEmitterConfig/>");
    pex.close();
    QImage(4, 4, QImage::Format_ARGB32).save(app.filePath(QStringLiteral("particles/glow.png")));
    const QString previous = FileStorage::applicationDirectory();
    FileStorage::setApplicationDirectory(app.path());

    EXPECT_EQ(Cache::getEffectXML(QStringLiteral("glowXML")),
              QByteArray("<particleEmitterConfig/>"));
    EXPECT_TRUE(Cache::getEffectTexture(QStringLiteral("glowTexture")).has_value());
    for (const char *key : {"glow", "glowTexture", "nosuchXML", "XML", "rainXML"})
        EXPECT_FALSE(Cache::getEffectXML(QLatin1String(key)).has_value()) << key;
    EXPECT_FALSE(Cache::getEffectTexture(QStringLiteral("glowXML")).has_value());
    FileStorage::setApplicationDirectory(previous);
}

} // namespace
