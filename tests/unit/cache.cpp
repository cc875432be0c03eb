#include "core/Cache.h"
#include "core/Database.h"
#include "core/SettingKeys.h"
#include "platform/FileStorage.h"
#include "support/TestStorage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Cache's hint operations store through the process's database, kept in a temporary folder.
class CacheTest : public testing::Test {
protected:
    static void SetUpTestSuite() { storage = new TestStorage; }
    static void TearDownTestSuite() { delete storage; }
    void SetUp() override { Cache::setTutorSections(Cache::defaultTutorSections()); }
    static inline TestStorage *storage = nullptr;
};

struct TutorCase {
    const char *from;
    const char *section;
    const char *expected;
};

class DisableTutorTest : public CacheTest, public testing::WithParamInterface<TutorCase> {};

TEST_P(DisableTutorTest, RemovesSectionWithOneSeparatorAndStores) {
    Cache::setTutorSections(QLatin1String(GetParam().from));
    Cache::disableTutor(QLatin1String(GetParam().section));
    EXPECT_EQ(Cache::tutorSections(), QLatin1String(GetParam().expected));
    EXPECT_EQ(Database::getInstance().settingValue(QLatin1String(SettingKey::Tutor)),
              QLatin1String(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Sections, DisableTutorTest,
    testing::Values(TutorCase{"showall;play;download;tap;settings;childlock;timer", "play",
                              "showall;download;tap;settings;childlock;timer"},
                    TutorCase{"showall;play;download;tap;settings;childlock;timer", "showall",
                              "play;download;tap;settings;childlock;timer"},
                    TutorCase{"showall;play;download;tap;settings;childlock;timer", "timer",
                              "showall;play;download;tap;settings;childlock"},
                    TutorCase{"timer", "timer", ""},
                    TutorCase{"play;tap", "settings", "play;tap"}));

TEST_F(CacheTest, NeedTutorBySubstring) {
    EXPECT_TRUE(Cache::needTutor(QStringLiteral("timer")));
    Cache::setTutorSections(QString());
    for (const char *section :
         {"showall", "play", "download", "tap", "settings", "childlock", "timer"})
        EXPECT_FALSE(Cache::needTutor(QLatin1String(section))) << section;
}

struct SettingsCase {
    const char *name;
    QList<QPair<const char *, const char *>> stored;
    bool sound, repeat, offerRate, offerInstagram;
    qint64 now;
    const char *tutor;
};

class LoadSettingsTest : public testing::TestWithParam<SettingsCase> {};

TEST_P(LoadSettingsTest, StoredValuesReplaceInitialOnes) {
    QTemporaryDir dir;
    Database db(dir.filePath(QStringLiteral("db")), QStringLiteral("TestPassphr4se"), 1004002);
    for (const auto &[key, value] : GetParam().stored)
        ASSERT_TRUE(db.addSetting(QLatin1String(key), QLatin1String(value)));
    Cache::Sound = Cache::Repeat = Cache::OfferRate = Cache::OfferInstagram = true;
    Cache::Now = 0;
    Cache::setTutorSections(Cache::defaultTutorSections());

    Cache::loadSettings(db);
    EXPECT_EQ(Cache::Sound, GetParam().sound);
    EXPECT_EQ(Cache::Repeat, GetParam().repeat);
    EXPECT_EQ(Cache::OfferRate, GetParam().offerRate);
    EXPECT_EQ(Cache::OfferInstagram, GetParam().offerInstagram);
    EXPECT_EQ(Cache::Now, GetParam().now);
    EXPECT_EQ(Cache::tutorSections(), QLatin1String(GetParam().tutor));
}

const char *kAllSections = "showall;play;download;tap;settings;childlock;timer";

INSTANTIATE_TEST_SUITE_P(
    Settings, LoadSettingsTest,
    testing::Values(
        SettingsCase{"nothing_stored", {}, true, true, true, true, 0, kAllSections},
        SettingsCase{"sound_false", {{"sound", "false"}}, false, true, true, true, 0, kAllSections},
        SettingsCase{
            "sound_other_value", {{"sound", "yes"}}, false, true, true, true, 0, kAllSections},
        SettingsCase{
            "repeat_false", {{"repeat", "false"}}, true, false, true, true, 0, kAllSections},
        SettingsCase{"rated_true", {{"rated", "true"}}, true, true, false, true, 0, kAllSections},
        SettingsCase{"rated_other", {{"rated", "1"}}, true, true, true, true, 0, kAllSections},
        SettingsCase{
            "followed_true", {{"followed", "true"}}, true, true, true, false, 0, kAllSections},
        SettingsCase{"login_times",
                     {{"lastlogintime", "1700000000;1690000000"}},
                     true,
                     true,
                     true,
                     true,
                     1700000000,
                     kAllSections},
        SettingsCase{"login_time_single",
                     {{"lastlogintime", "1700000001"}},
                     true,
                     true,
                     true,
                     true,
                     1700000001,
                     kAllSections},
        SettingsCase{"login_time_not_number",
                     {{"lastlogintime", "abc;17"}},
                     true,
                     true,
                     true,
                     true,
                     0,
                     kAllSections},
        SettingsCase{"tutor_empty", {{"tutor", ""}}, true, true, true, true, 0, ""},
        SettingsCase{
            "tutor_stored", {{"tutor", "tap;timer"}}, true, true, true, true, 0, "tap;timer"}),
    [](const auto &info) { return std::string(info.param.name); });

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
