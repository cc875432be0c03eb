/*
 * Loads the two font files that lie beside the program and checks that they register under the
 * expected family and can shape Persian text. Both tests take the file name as their parameter.
 */
#include "platform/FileStorage.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QRawFont>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <ostream>

using namespace Qt::StringLiterals;

// Readable parameter names in test reports.
static void PrintTo(const QString &text, std::ostream *out) {
    *out << text.toStdString();
}

namespace {

class EmbeddedFont : public testing::TestWithParam<QString> {};

TEST_P(EmbeddedFont, LoadsUnderTheFamilyTheTextFormatsName) {
    const QString file = FileStorage::applicationDirectory() + u"/fonts/"_s + GetParam();
    // Returns -1 when the file is missing or cannot be read as a font.
    const int id = QFontDatabase::addApplicationFont(file);
    ASSERT_GE(id, 0) << qPrintable(file);
    EXPECT_EQ(QFontDatabase::applicationFontFamilies(id), QStringList{u"IranSans"_s});
}

TEST_P(EmbeddedFont, ShapesPersianText) {
    const QString file = FileStorage::applicationDirectory() + u"/fonts/"_s + GetParam();
    const QRawFont raw(file, 30);
    ASSERT_TRUE(raw.isValid());
    const QString word = u"پلورین"_s;
    for (const QChar letter : word)
        EXPECT_TRUE(raw.supportsCharacter(letter)) << int(letter.unicode());
    // The zero-width non-joiner, which Persian spelling uses inside words to keep letters apart.
    EXPECT_TRUE(raw.supportsCharacter(u'\u200c'));

    // Joined letters take their contextual forms, so the shaped run differs from the
    // isolated glyphs that a plain character lookup gives.
    QTextLayout layout(word, QFont(u"IranSans"_s));
    // Makes the layout use the file under test instead of an installed font, and turns font
    // fallback off.
    layout.setRawFont(raw);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs.first().rawFont().familyName(), u"IranSans"_s);
    const QList<quint32> shaped = runs.first().glyphIndexes();
    const QList<quint32> isolated = raw.glyphIndexesForString(word);
    ASSERT_FALSE(shaped.isEmpty());
    EXPECT_NE(shaped, isolated);
    // Glyph 0 is the font's sign for a missing character.
    EXPECT_FALSE(shaped.contains(0u));
    EXPECT_TRUE(runs.first().isRightToLeft());
    EXPECT_GT(QFontMetricsF(QFont(u"IranSans"_s, 12)).horizontalAdvance(word), 0);
}

INSTANTIATE_TEST_SUITE_P(Faces, EmbeddedFont,
                         testing::Values(u"IranSans.ttf"_s, u"IranSans-Bold.ttf"_s),
                         [](const auto &info) {
                             // Test names cannot hold the dot and hyphen of the file names, so the
                             // name follows the position: the regular face must stay first in the
                             // list.
                             return info.index == 0 ? std::string("Regular") : std::string("Bold");
                         });

} // namespace
