/*
 * Loads a real texture set, installs the image providers on a QML engine and asks them for
 * pictures through requestImage, as QML would. The "icons" provider is checked for reuse of
 * decoded badges, for scaling and for unknown names, with the "atlas" provider as the reference
 * for the pixels.
 */
#include "ImageProviders.h"
#include "engine/assets/AssetManager.h"
#include "support/ViewTestSupport.h"

#include <QQmlEngine>
#include <QQuickImageProvider>

#include <gtest/gtest.h>

namespace {

class ImageProvidersTest : public testing::Test {
protected:
    void SetUp() override {
        assets = loadStageTextures(3);
        ASSERT_NE(assets, nullptr) << "the texture set of the build does not load";
        ImageProviders::install(engine, *assets);
    }
    QQuickImageProvider *provider(const char *id) {
        return dynamic_cast<QQuickImageProvider *>(engine.imageProvider(QLatin1String(id)));
    }

    // Declared before the engine so that it is destroyed after it: the installed providers were
    // handed these assets.
    std::unique_ptr<AssetManager> assets;
    QQmlEngine engine;
};

TEST_F(ImageProvidersTest, BadgesComeFromTheAssetAtlasAndAreDecodedOnce) {
    QQuickImageProvider *icons = provider("icons");
    ASSERT_NE(icons, nullptr);
    QSize size;
    const QImage first = icons->requestImage(QStringLiteral("readyflag"), &size, {});
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(size, first.size());
    const QImage again = icons->requestImage(QStringLiteral("readyflag"), &size, {});
    // Equal cache keys mean shared pixel data, which a second decoding would not give; == would
    // accept an equal copy too.
    EXPECT_EQ(again.cacheKey(), first.cacheKey());
    // The atlas provider decodes the same texture afresh.
    QQuickImageProvider *atlas = provider("atlas");
    ASSERT_NE(atlas, nullptr);
    const QImage decoded = atlas->requestImage(QStringLiteral("asset/readyflag"), &size, {});
    EXPECT_EQ(decoded, first);

    const QImage scaled = icons->requestImage(QStringLiteral("readyflag"), &size, QSize(8, 8));
    // The reported size stays that of the full picture even when a scaled one is returned.
    EXPECT_EQ(size, first.size());
    EXPECT_LE(std::max(scaled.width(), scaled.height()), 8);
}

TEST_F(ImageProvidersTest, AnUnknownBadgeIsNoImage) {
    // Starts as non-empty, so the last check shows that the provider itself resets it.
    QSize size(1, 1);
    EXPECT_TRUE(provider("icons")->requestImage(QStringLiteral("nosuchflag"), &size, {}).isNull());
    EXPECT_TRUE(size.isEmpty());
}

} // namespace
