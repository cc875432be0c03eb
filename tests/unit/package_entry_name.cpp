// Which zip entry names the installer accepts as paths inside an item folder.

#include "core/PackageEntryName.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

struct NameCase {
    const char *name;
    QByteArray entry;
    bool accepted;
    QString path = {};
    bool isDirectory = false;
};

void PrintTo(const NameCase &c, std::ostream *os) {
    *os << c.name;
}

class PackageEntryNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(PackageEntryNameTest, AcceptsOnlyPlainRelativeNames) {
    const NameCase &c = GetParam();
    const auto parsed = PackageEntryName::parse(c.entry);
    ASSERT_EQ(parsed.has_value(), c.accepted);
    if (!parsed)
        return;
    EXPECT_EQ(parsed->path, c.path);
    EXPECT_EQ(parsed->isDirectory, c.isDirectory);
    // Whatever passes stays inside the folder once joined and cleaned.
    const QString root = u"/storage/items/7"_s;
    EXPECT_TRUE(QDir::cleanPath(root + u'/' + parsed->path).startsWith(root + u'/'));
}

INSTANTIATE_TEST_SUITE_P(
    Names, PackageEntryNameTest,
    testing::Values(
        NameCase{"TopLevelFile", "1", true, u"1"_s},
        NameCase{"SoundEffect", "splash.mp3", true, u"splash.mp3"_s},
        NameCase{"Nested", "a/b/c.json", true, u"a/b/c.json"_s},
        NameCase{"Directory", "a/", true, u"a"_s, true},
        NameCase{"NestedDirectory", "a/b/", true, u"a/b"_s, true},
        NameCase{"DotsInsideName", "a..b", true, u"a..b"_s},
        NameCase{"HiddenFile", ".hidden", true, u".hidden"_s},
        NameCase{"Persian", "\xD8\xB5\xD8\xAF\xD8\xA7.mp3", true, u"صدا.mp3"_s},
        NameCase{"Empty", "", false}, NameCase{"RootOnly", "/", false},
        NameCase{"Absolute", "/etc/passwd", false}, NameCase{"ParentStep", "../x", false},
        NameCase{"ParentStepInside", "a/../../x", false}, NameCase{"TrailingParent", "a/..", false},
        NameCase{"ParentDirectory", "../", false}, NameCase{"CurrentStep", "./x", false},
        NameCase{"DoubleSlash", "a//b", false}, NameCase{"DoubleTrailingSlash", "a//", false},
        NameCase{"Backslash", "a\\b", false}, NameCase{"BackslashParent", "..\\x", false},
        NameCase{"DriveLetter", "C:/x", false}, NameCase{"DriveRelative", "C:x", false},
        NameCase{"Nul", QByteArray("a\0b", 3), false}, NameCase{"Newline", "a\nb", false},
        NameCase{"Delete", "a\x7f", false}, NameCase{"InvalidUtf8", "\xC3\x28", false},
        NameCase{"OverlongSegment", QByteArray(256, 'a'), false},
        NameCase{"LongestSegment", QByteArray(255, 'a'), true, QString(255, u'a')}),
    [](const testing::TestParamInfo<NameCase> &info) { return std::string(info.param.name); });

} // namespace
