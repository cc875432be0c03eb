/*
 * Checks the images delivered with the program in their 1x, 2x and 3x sets. readAtlas() takes the
 * description and the page straight from disk, and loadAtlas() hands the same data to
 * TextureAtlas::fromXml(), so the tests can compare the loader's result with an independent count.
 * The atlas tests cover page sizes, overlaps and agreement between the sets; further tests look at
 * single pictures, nine-slice skins, animation frames and the splash logo.
 */
#include "engine/assets/TextureAtlas.h"
#include "platform/FileStorage.h"

#include <QFile>
#include <QImage>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>

using namespace Qt::StringLiterals;

// Readable parameter names in test reports.
static void PrintTo(const QString &text, std::ostream *out) {
    *out << text.toStdString();
}

namespace {

// What lies on disk, read without TextureAtlas. The XML stays empty and the page null when the
// description cannot be opened, and the page is also null when only the image fails to load.
struct AtlasFiles {
    QByteArray xml;
    QImage page;
    int declaredWidth = 0;
    int declaredHeight = 0;
    int subTextureCount = 0;
};

QString setFolder(int scale) {
    return FileStorage::applicationDirectory() + u"/textures/%1x/"_s.arg(scale);
}

AtlasFiles readAtlas(const QString &atlas, int scale) {
    AtlasFiles files;
    QFile xml(setFolder(scale) + atlas + u".xml"_s);
    if (!xml.open(QIODevice::ReadOnly))
        return files;
    files.xml = xml.readAll();
    files.page = QImage(setFolder(scale) + atlas + u".png"_s);
    QXmlStreamReader reader(files.xml);
    while (reader.readNextStartElement()) {
        if (reader.name() == u"TextureAtlas") {
            files.declaredWidth = reader.attributes().value(u"width"_s).toInt();
            files.declaredHeight = reader.attributes().value(u"height"_s).toInt();
            // Stays inside the root, so that the next call finds its first child. Falling through
            // to skipCurrentElement() would jump over the whole atlas and leave the count at 0.
            continue;
        }
        if (reader.name() == u"SubTexture")
            ++files.subTextureCount;
        reader.skipCurrentElement();
    }
    return files;
}

// Uses EXPECT because an ASSERT can only stand in a function returning void. A failed load is
// therefore reported and still returned, and callers must check the pointer before using it.
std::shared_ptr<TextureAtlas> loadAtlas(const QString &atlas, int scale) {
    const AtlasFiles files = readAtlas(atlas, scale);
    QString error;
    auto loaded = TextureAtlas::fromXml(files.xml, files.page, scale, &error);
    EXPECT_TRUE(loaded) << qPrintable(atlas) << " " << scale << "x: " << qPrintable(error);
    return loaded;
}

// Pictures that the "asset" atlas must hold at each scale. The names also become test names, so
// they have to be unique and keep to letters, digits and underscores.
const QStringList &assetNames() {
    static const QStringList names{u"settings"_s,  u"close"_s,     u"closew"_s,    u"play"_s,
                                   u"pause"_s,     u"childlock"_s, u"timer"_s,     u"track_bar"_s,
                                   u"track_btn"_s, u"yes"_s,       u"no"_s,        u"refresh"_s,
                                   u"nowifi"_s,    u"happy"_s,     u"sad"_s,       u"readyflag"_s,
                                   u"newflag"_s,   u"my"_s,        u"downloads"_s, u"categories"_s,
                                   u"home"_s,      u"bgskin"_s,    u"bgskinp"_s,   u"helpskin"_s,
                                   u"downskin"_s,  u"downskinw"_s};
    return names;
}

class AtlasSet : public testing::TestWithParam<QString> {};

TEST_P(AtlasSet, PageMatchesItsDescription) {
    for (int scale = 1; scale <= 3; ++scale) {
        const AtlasFiles files = readAtlas(GetParam(), scale);
        ASSERT_FALSE(files.xml.isEmpty()) << scale << "x";
        ASSERT_FALSE(files.page.isNull()) << scale << "x";
        EXPECT_EQ(files.page.width(), files.declaredWidth) << scale << "x";
        EXPECT_EQ(files.page.height(), files.declaredHeight) << scale << "x";
        const auto atlas = loadAtlas(GetParam(), scale);
        ASSERT_TRUE(atlas);
        EXPECT_EQ(atlas->imagePath(), GetParam() + u".png"_s);
        // Regions outside the page would be dropped by the loader.
        EXPECT_EQ(atlas->getNames().size(), files.subTextureCount) << scale << "x";
        const auto textures = atlas->getTextures();
        // Starting b at a + 1 compares each pair once and never a region with itself. Regions that
        // merely share an edge do not intersect. The messages rely on getNames() and getTextures()
        // having the same order.
        for (size_t a = 0; a < textures.size(); ++a) {
            for (size_t b = a + 1; b < textures.size(); ++b)
                EXPECT_FALSE(textures[a]->region().intersects(textures[b]->region()))
                    << qPrintable(atlas->getNames()[int(a)]) << " overlaps "
                    << qPrintable(atlas->getNames()[int(b)]);
        }
    }
}

TEST_P(AtlasSet, SetsShowTheSamePicturesAtTheirScale) {
    std::array<std::shared_ptr<TextureAtlas>, 3> sets;
    for (int scale = 1; scale <= 3; ++scale) {
        sets[scale - 1] = loadAtlas(GetParam(), scale);
        ASSERT_TRUE(sets[scale - 1]);
    }
    // The 3x set, at index 2, is the reference. The other two must list the same names in the same
    // order.
    const QStringList names = sets[2]->getNames();
    ASSERT_FALSE(names.isEmpty());
    EXPECT_EQ(sets[0]->getNames(), names);
    EXPECT_EQ(sets[1]->getNames(), names);
    for (const QString &name : names) {
        const auto large = sets[2]->getTexture(name);
        // A width of 91 in the large set passes with 30 at 1x (30 * 3 / 1 = 90) and with 61 at 2x
        // (61 * 3 / 2 = 91.5). One pixel more at 1x, 31, gives 93 and fails.
        for (int scale = 1; scale <= 2; ++scale) {
            const auto texture = sets[scale - 1]->getTexture(name);
            ASSERT_TRUE(texture) << qPrintable(name);
            // Pixel sizes follow 3 : 2 : 1 within a pixel of the large set.
            EXPECT_NEAR(large->region().width(), texture->region().width() * 3.0 / scale, 1.0)
                << qPrintable(name) << " " << scale << "x";
            EXPECT_NEAR(large->region().height(), texture->region().height() * 3.0 / scale, 1.0)
                << qPrintable(name) << " " << scale << "x";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Atlases, AtlasSet, testing::Values(u"asset"_s, u"like"_s, u"instagram"_s),
                         [](const auto &info) { return info.param.toStdString(); });

class AssetTexture : public testing::TestWithParam<QString> {};

TEST_P(AssetTexture, ExistsInEverySet) {
    for (int scale = 1; scale <= 3; ++scale) {
        const auto atlas = loadAtlas(u"asset"_s, scale);
        ASSERT_TRUE(atlas);
        const auto texture = atlas->getTexture(GetParam());
        ASSERT_TRUE(texture) << scale << "x";
        EXPECT_GT(texture->width(), 0);
        EXPECT_GT(texture->height(), 0);
        // Not an empty region: something is drawn in it.
        const QImage picture = atlas->page().copy(texture->region().toRect());
        // Counts the pixels that are not fully transparent. They must exceed a twentieth of the
        // area: for 48 × 48 pixels, 2304 / 20 is 115 in whole numbers, so at least 116 are needed.
        int opaque = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                opaque += qAlpha(picture.pixel(x, y)) > 0;
        EXPECT_GT(opaque, picture.width() * picture.height() / 20) << scale << "x";
    }
}

INSTANTIATE_TEST_SUITE_P(Asset, AssetTexture, testing::ValuesIn(assetNames()),
                         [](const auto &info) { return info.param.toStdString(); });

TEST(AssetTextures, PlayerButtonsAreAThirdOfTheirDesignSize) {
    // The player's buttons are 144 design units, drawn 144 pixels wide in the 3x set.
    const auto atlas = loadAtlas(u"asset"_s, 3);
    ASSERT_TRUE(atlas);
    for (const QString &name : {u"play"_s, u"pause"_s, u"settings"_s, u"close"_s}) {
        const auto texture = atlas->getTexture(name);
        ASSERT_TRUE(texture) << qPrintable(name);
        // width() is the pixel width divided by the scale of the set, here 144 / 3 = 48.
        EXPECT_DOUBLE_EQ(texture->width(), 48) << qPrintable(name);
    }
    const auto bar = atlas->getTexture(u"track_bar"_s);
    ASSERT_TRUE(bar);
    // Both sides are divided by the same scale, so the ratio is that of the picture itself.
    EXPECT_NEAR(bar->height() / bar->width(), 0.18719211822660098, 1e-9);
}

TEST(AssetTextures, NineSliceSkinsHoldTheirCentreRectangle) {
    // The screens slice at x 16, y 16, 8 × 8 (and "bgskinp" also at 16, 4, 8 × 2).
    const auto atlas = loadAtlas(u"asset"_s, 1);
    ASSERT_TRUE(atlas);
    for (const QString &name :
         {u"bgskin"_s, u"bgskinp"_s, u"helpskin"_s, u"downskin"_s, u"downskinw"_s}) {
        const auto texture = atlas->getTexture(name);
        ASSERT_TRUE(texture) << qPrintable(name);
        // The centre rectangle ends at 16 + 8 = 24, and one more unit keeps a border beyond it, so
        // 25 is the least size. The smaller slice of "bgskinp" ends at 24 across and 6 down and
        // fits as well.
        EXPECT_GE(texture->width(), 16 + 8 + 1) << qPrintable(name);
        EXPECT_GE(texture->height(), 16 + 8 + 1) << qPrintable(name);
    }
}

TEST(AssetTextures, FrameAnimationsPlayInNameOrder) {
    for (const QString &atlasName : {u"like"_s, u"instagram"_s}) {
        const auto atlas = loadAtlas(atlasName, 2);
        ASSERT_TRUE(atlas);
        const QStringList names = atlas->getNames();
        ASSERT_GE(names.size(), 12) << qPrintable(atlasName);
        // Numbers start at 0 without gaps and are padded to two digits, as in "like_07". Without
        // the padding, "like_10" would sort before "like_2" and the frames would play out of
        // order.
        for (int i = 0; i < names.size(); ++i)
            EXPECT_EQ(names[i], atlasName + u"_%1"_s.arg(i, 2, 10, QLatin1Char('0')));
    }
}

class Splash : public testing::TestWithParam<int> {};

TEST_P(Splash, SpansTheStageOfItsSet) {
    const int scale = GetParam();
    const QImage logo(FileStorage::applicationDirectory() +
                      u"/images/%1x/logotype.png"_s.arg(scale));
    ASSERT_FALSE(logo.isNull());
    // The divisor falls as the scale rises: 1080 / 3 = 360 for 1x, 1080 / 2 = 540 for 2x and 1080
    // / 1 = 1080 for 3x. The widths are thus not in the 1 : 2 : 3 ratio of the atlas pictures.
    EXPECT_EQ(logo.width(), 1080 / (4 - scale));
    EXPECT_TRUE(logo.hasAlphaChannel());
}

INSTANTIATE_TEST_SUITE_P(Sets, Splash, testing::Values(1, 2, 3));

} // namespace
