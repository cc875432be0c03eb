#include "engine/assets/AssetManager.h"
#include "engine/assets/AtlasImageProvider.h"
#include "engine/assets/TextureAtlas.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {
QImage page(int width, int height) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QByteArray atlasXml(const QByteArray &subTextures, const QByteArray &imagePath = "asset.png") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TextureAtlas imagePath=\"" + imagePath +
           "\">" + subTextures + "</TextureAtlas>";
}

struct AtlasCase {
    const char *name;
    QByteArray subTextures;
    qreal scale;
    // Absent: the texture "a" is not in the atlas.
    std::optional<QRectF> quad;
    QSizeF frameSize;
    bool rotated;
};

class AtlasParseTest : public testing::TestWithParam<AtlasCase> {};

TEST_P(AtlasParseTest, ReadsGeometry) {
    const AtlasCase &c = GetParam();
    QString error;
    const auto atlas =
        TextureAtlas::fromXml(atlasXml(c.subTextures), page(256, 256), c.scale, &error);
    ASSERT_TRUE(atlas) << error.toStdString();
    EXPECT_EQ(atlas->imagePath(), u"asset.png"_s);
    const auto texture = atlas->getTexture(u"a"_s);
    ASSERT_EQ(bool(texture), c.quad.has_value());
    if (!texture)
        return;
    EXPECT_EQ(texture->quadRect(), *c.quad);
    EXPECT_EQ(QSizeF(texture->frameWidth(), texture->frameHeight()), c.frameSize);
    EXPECT_EQ(texture->rotated(), c.rotated);
}

INSTANTIATE_TEST_SUITE_P(
    Assets, AtlasParseTest,
    testing::Values(
        AtlasCase{"plain",
                  R"(<SubTexture name="a" x="2" y="4" width="10" height="6"/>)",
                  1,
                  QRectF(0, 0, 10, 6),
                  {10, 6},
                  false},
        AtlasCase{"scaled",
                  R"(<SubTexture name="a" x="2" y="4" width="10" height="6"/>)",
                  2,
                  QRectF(0, 0, 5, 3),
                  {5, 3},
                  false},
        AtlasCase{"trimmed",
                  R"(<SubTexture name="a" x="0" y="0" width="30" height="28" frameX="-1"
                      frameY="-3" frameWidth="32" frameHeight="32"/>)",
                  1,
                  QRectF(1, 3, 30, 28),
                  {32, 32},
                  false},
        AtlasCase{"rotatedIsUpright",
                  R"(<SubTexture name="a" x="2" y="54" width="40" height="200" rotated="TRUE"/>)",
                  1,
                  QRectF(0, 0, 200, 40),
                  {200, 40},
                  true},
        AtlasCase{"rotatedOtherwiseFalse",
                  R"(<SubTexture name="a" x="0" y="0" width="40" height="20" rotated="yes"/>)",
                  1,
                  QRectF(0, 0, 40, 20),
                  {40, 20},
                  false},
        AtlasCase{"frameNeedsBothSizes",
                  R"(<SubTexture name="a" x="0" y="0" width="8" height="8" frameX="-2"
                      frameWidth="12" frameHeight="0"/>)",
                  1,
                  QRectF(0, 0, 8, 8),
                  {8, 8},
                  false},
        AtlasCase{"missingNumbersAreZero",
                  R"(<SubTexture name="a" width="10"/>)",
                  1,
                  QRectF(0, 0, 10, 0),
                  {10, 0},
                  false},
        AtlasCase{"laterDuplicateWins",
                  R"(<SubTexture name="a" x="0" y="0" width="4" height="4"/>
                     <SubTexture name="a" x="0" y="0" width="9" height="7"/>)",
                  1,
                  QRectF(0, 0, 9, 7),
                  {9, 7},
                  false},
        AtlasCase{"outsideTheImageIsSkipped",
                  R"(<SubTexture name="a" x="250" y="0" width="10" height="10"/>)",
                  1,
                  std::nullopt,
                  {},
                  false},
        AtlasCase{"garbageNumberIsZero",
                  R"(<SubTexture name="a" x="abc" y="0" width="nan" height="5"/>)",
                  1,
                  QRectF(0, 0, 0, 5),
                  {0, 5},
                  false}),
    [](const auto &info) { return std::string(info.param.name); });

struct BadAtlasCase {
    const char *name;
    QByteArray xml;
    bool withPage;
};

class BadAtlasTest : public testing::TestWithParam<BadAtlasCase> {};

TEST_P(BadAtlasTest, IsRefusedWithAMessage) {
    QString error;
    const auto atlas = TextureAtlas::fromXml(
        GetParam().xml, GetParam().withPage ? page(8, 8) : QImage(), 1, &error);
    EXPECT_FALSE(atlas);
    EXPECT_FALSE(error.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Assets, BadAtlasTest,
    testing::Values(BadAtlasCase{"notXml", "this is not xml", true},
                    BadAtlasCase{"wrongRoot", "<TextureSheet imagePath=\"a.png\"/>", true},
                    BadAtlasCase{"truncated",
                                 "<TextureAtlas imagePath=\"a.png\"><SubTexture name=\"x\" wi",
                                 true},
                    BadAtlasCase{"empty", "", true}, BadAtlasCase{"noImage", atlasXml(""), false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(AtlasTexture, RotatedRegionMapsAndRestoresUpright) {
    // Stored turned clockwise: the upright picture's top-left pixel is the region's top-right.
    QImage image = page(4, 2);
    image.setPixelColor(3, 0, Qt::red);
    image.setPixelColor(0, 0, Qt::blue);
    const Texture texture(image, QRectF(0, 0, 4, 2), true, QRectF(), 1);
    EXPECT_EQ(texture.pageCoordinate(0, 0), QPointF(1, 0));
    EXPECT_EQ(texture.pageCoordinate(0, 1), QPointF(0, 0));
    EXPECT_EQ(texture.pageCoordinate(1, 1), QPointF(0, 1));
    const QImage upright = texture.toImage();
    ASSERT_EQ(upright.size(), QSize(2, 4));
    EXPECT_EQ(upright.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(upright.pixelColor(0, 3), QColor(Qt::blue));
}

TEST(AtlasTexture, TrimIsRestoredWithTransparentMargins) {
    QImage image = page(4, 4);
    image.fill(Qt::green);
    const Texture texture(image, QRectF(0, 0, 4, 4), false, QRectF(-2, -1, 8, 6), 1);
    const QImage framed = texture.toImage();
    ASSERT_EQ(framed.size(), QSize(8, 6));
    EXPECT_EQ(framed.pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(framed.pixelColor(2, 1), QColor(Qt::green));
    EXPECT_EQ(framed.pixelColor(6, 1).alpha(), 0);
}

TEST(AtlasLookup, PrefixesSortCaseInsensitivelyAndPivotsSpreadOverASeries) {
    const auto atlas =
        TextureAtlas::fromXml(atlasXml(R"(<SubTexture name="f2" width="1" height="1"/>
                    <SubTexture name="F10" width="1" height="1"/>
                    <SubTexture name="f1" width="1" height="1"/>
                    <SubTexture name="g" width="1" height="1"/>
                    <SubTexture name="walk0001" width="4" height="4" pivotX="2" pivotY="3"/>
                    <SubTexture name="walk0002" width="4" height="4"/>)"),
                              page(8, 8), 1);
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->getNames(),
              (QStringList{u"f1"_s, u"F10"_s, u"f2"_s, u"g"_s, u"walk0001"_s, u"walk0002"_s}));
    EXPECT_EQ(atlas->getNames(u"f"_s), (QStringList{u"f1"_s, u"f2"_s}));
    EXPECT_EQ(atlas->getTextures(u"f"_s).front(), atlas->getTexture(u"f1"_s));
    EXPECT_EQ(atlas->getTexture(u"walk0002"_s)->pivot(), QPointF(2, 3));
    EXPECT_EQ(atlas->getTexture(u"g"_s)->pivot(), QPointF(0, 0));
}

void writeFile(const QString &path, const QByteArray &data) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

void writePng(const QString &path, const QSize &size, const QColor &colour) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    ASSERT_TRUE(image.save(path, "PNG"));
}

// Loads and waits for the completion callback, which must come on this thread.
bool load(AssetManager &assets) {
    bool completed = false;
    bool onThisThread = false;
    QSignalSpy loaded(&assets, &AssetManager::queueLoaded);
    assets.loadQueue([&] {
        completed = true;
        onThisThread = QThread::currentThread() == assets.thread();
    });
    if (!loaded.wait(10000))
        return false;
    return completed && onThisThread;
}

TEST(AssetManagerLoad, LoadsAFolderOfImagesAndAtlases) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    writePng(folder.filePath(u"asset.png"_s), {64, 32}, Qt::red);
    writeFile(folder.filePath(u"asset.xml"_s),
              atlasXml(R"(<SubTexture name="button" x="0" y="0" width="20" height="10"/>
                          <SubTexture name="like0002" x="20" y="0" width="4" height="4"/>
                          <SubTexture name="like0001" x="24" y="0" width="4" height="4"/>)"));
    writePng(folder.filePath(u"logo.png"_s), {10, 6}, Qt::blue);
    writeFile(folder.filePath(u"orphan.xml"_s), atlasXml("", "missing.png"));
    writeFile(folder.filePath(u"broken.xml"_s), "<TextureAtlas imagePath=\"logo.png\"><Sub");
    writeFile(folder.filePath(u"notes.xml"_s), "<notes/>");
    writeFile(folder.filePath(u"corrupt.png"_s), "not a png at all");
    writeFile(folder.filePath(u"readme.txt"_s), "ignored");

    AssetManager assets(2);
    assets.enqueue(folder.path());
    ASSERT_TRUE(load(assets));

    EXPECT_EQ(assets.atlasNames(), QStringList{u"asset"_s});
    const auto atlas = assets.getTextureAtlas(u"asset"_s);
    ASSERT_TRUE(atlas);
    const auto button = assets.getTexture(u"button"_s);
    ASSERT_TRUE(button);
    EXPECT_EQ(button, atlas->getTexture(u"button"_s));
    EXPECT_EQ(QSizeF(button->width(), button->height()), QSizeF(10, 5));
    const auto logo = assets.getTexture(u"logo"_s);
    ASSERT_TRUE(logo);
    EXPECT_EQ(QSizeF(logo->width(), logo->height()), QSizeF(5, 3));
    EXPECT_FALSE(assets.getTexture(u"corrupt"_s));
    EXPECT_EQ(assets.getTextureNames(u"like"_s), (QStringList{u"like0001"_s, u"like0002"_s}));
    EXPECT_EQ(assets.getTextures(u"like"_s).size(), 2u);

    AtlasImageProvider provider(&assets);
    QSize size;
    const QImage served = provider.requestImage(u"asset/button"_s, &size, QSize());
    EXPECT_EQ(size, QSize(20, 10));
    EXPECT_EQ(served.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(provider.requestImage(u"logo"_s, &size, QSize(5, 3)).size(), QSize(5, 3));
    EXPECT_TRUE(provider.requestImage(u"asset/none"_s, &size, QSize()).isNull());
}

TEST(AssetManagerLoad, MissingFolderStillCompletes) {
    QTemporaryDir folder;
    AssetManager assets(1);
    assets.enqueue(folder.filePath(u"does-not-exist"_s));
    ASSERT_TRUE(load(assets));
    EXPECT_TRUE(assets.getTextureNames().isEmpty());
    EXPECT_FALSE(assets.isLoading());
}

TEST(AssetManagerLoad, SecondLoadDuringTheFirstRunsAfterIt) {
    QTemporaryDir first, second;
    writePng(first.filePath(u"one.png"_s), {2, 2}, Qt::red);
    writePng(second.filePath(u"two.png"_s), {2, 2}, Qt::red);
    AssetManager assets(1);
    QStringList order;
    assets.enqueue(first.path());
    assets.loadQueue([&] { order << u"first"_s; });
    assets.enqueue(second.path());
    assets.loadQueue([&] { order << u"second"_s; });
    QSignalSpy loaded(&assets, &AssetManager::queueLoaded);
    while (loaded.count() < 2)
        ASSERT_TRUE(loaded.wait(10000));
    EXPECT_EQ(order, (QStringList{u"first"_s, u"second"_s}));
    EXPECT_TRUE(assets.getTexture(u"two"_s));
}
} // namespace
