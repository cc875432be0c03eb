/*
 * Runs AppSettings on a real Database in a temporary directory and checks what it reports, what it
 * announces and what reaches the file. SettingsFile owns the directory, the database and the
 * settings object, and its reopen() stands in for a restart of the program. The parameterised
 * tests push tables of values through the properties, through disableTutor() and through loading.
 * Tests that need a volume callback, or rows written before the settings are loaded, build the
 * Database themselves. Objects on one file are created one after another, because the later one
 * has to read what the earlier one left.
 */
#include "core/AppSettings.h"
#include "core/Database.h"
#include "core/SettingKeys.h"

#include <QMetaProperty>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

constexpr char Passphrase[] = "TestPassphr4se";
constexpr int RunningVersion = 1004002;
// The text expected from tutorSections() while nothing is stored. It is compared as a whole, so
// the order of the sections and the separators count as well.
const char *kAllSections = "showall;play;download;tap;settings;childlock;timer";

// A settings file on disk that a test opens, closes and opens again.
class SettingsFile {
public:
    SettingsFile() { reopen(); }

    // The settings object is built on *db, so it is destroyed first. The explicit db.reset()
    // matters too: a plain assignment would construct the new Database while the old one still had
    // the same path open.
    void reopen() {
        settings.reset();
        db.reset();
        db = std::make_unique<Database>(m_dir.filePath(QStringLiteral("db")),
                                        QLatin1String(Passphrase), RunningVersion);
        settings = std::make_unique<AppSettings>(*db);
    }
    // Asks the database directly instead of the settings object. nullopt means that nothing is
    // stored under the key, which the tests tell apart from a stored empty text.
    std::optional<QString> stored(const char *key) const {
        return db->settingValue(QLatin1String(key));
    }

    // Declared before the other members so that it is destroyed last: the directory is removed
    // only after the settings and the database are gone.
    QTemporaryDir m_dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<AppSettings> settings;
};

struct PropertyCase {
    const char *property;
    QVariant initial;
    QVariant changed;
    // The setting it is kept in, and the stored text for `changed`; none for a flag of the run.
    const char *key;
    // Written out by hand because it can be the opposite of `changed`: offerInstagram set to false
    // is kept as "true" under SettingKey::Followed.
    const char *storedText;
};

class AppSettingsPropertyTest : public testing::TestWithParam<PropertyCase> {
protected:
    // Looks the property up by its name at run time. An unknown name gives index -1 and an invalid
    // QMetaProperty, which the isValid() assertion in the test catches.
    static QMetaProperty property(const AppSettings &settings) {
        const QMetaObject *meta = settings.metaObject();
        return meta->property(meta->indexOfProperty(GetParam().property));
    }
};

// Each property goes through the same steps: read the default, write a new value, write it again,
// then load the file afresh. The second write must succeed without a second signal, so a setter
// has to compare before it announces.
TEST_P(AppSettingsPropertyTest, StartsAtItsDefaultAnnouncesEachChangeOnceAndKeepsWhatIsStored) {
    const PropertyCase &c = GetParam();
    SettingsFile file;
    AppSettings &settings = *file.settings;
    const QMetaProperty meta = property(settings);
    ASSERT_TRUE(meta.isValid() && meta.hasNotifySignal() && meta.isWritable());
    EXPECT_EQ(meta.read(&settings), c.initial);

    // Attached before the first write, so that the count covers both writes and nothing else.
    QSignalSpy notified(&settings, meta.notifySignal());
    ASSERT_TRUE(meta.write(&settings, c.changed));
    EXPECT_EQ(meta.read(&settings), c.changed);
    EXPECT_EQ(notified.count(), 1);
    ASSERT_TRUE(meta.write(&settings, c.changed));
    EXPECT_EQ(notified.count(), 1) << "announced without a change";

    if (c.key) {
        EXPECT_EQ(file.stored(c.key), QLatin1String(c.storedText));
    }
    // A new process on the same file.
    file.reopen();
    // `settings` refers to the object that reopen() destroyed, so the new one is taken from
    // `file`. A property with a key must come back changed, and a flag of the run must be back at
    // its default.
    EXPECT_EQ(property(*file.settings).read(file.settings.get()), c.key ? c.changed : c.initial);
}

// The property name becomes part of the test name, so it may appear only once in the table.
// offerRate has no key because writing it lasts for the run; setRated() is the call that stores
// the answer.
INSTANTIATE_TEST_SUITE_P(
    Properties, AppSettingsPropertyTest,
    testing::Values(PropertyCase{"sound", true, false, SettingKey::Sound, "false"},
                    PropertyCase{"repeat", true, false, SettingKey::Repeat, "false"},
                    PropertyCase{"offerRate", true, false, nullptr, nullptr},
                    PropertyCase{"offerInstagram", true, false, SettingKey::Followed, "true"},
                    PropertyCase{"keepWake", true, false, nullptr, nullptr},
                    PropertyCase{"childLock", false, true, nullptr, nullptr},
                    PropertyCase{"inPlayer", false, true, nullptr, nullptr},
                    PropertyCase{"now", qint64(0), qint64(1'500'000'000), nullptr, nullptr},
                    PropertyCase{"tutorSections", QString::fromLatin1(kAllSections),
                                 QStringLiteral("tap;timer"), SettingKey::Tutor, "tap;timer"}),
    [](const auto &info) { return std::string(info.param.property); });

// setRated() has two effects, and both are checked: the offer in memory goes, with one signal, and
// "true" is stored, which keeps the offer away after the reopening.
TEST(AppSettings, AnsweringTheLikeDialogClearsTheOfferForGood) {
    SettingsFile file;
    QSignalSpy notified(file.settings.get(), &AppSettings::offerRateChanged);
    file.settings->setRated();
    EXPECT_FALSE(file.settings->offerRate());
    EXPECT_EQ(notified.count(), 1);
    EXPECT_EQ(file.stored(SettingKey::Rated), u"true");
    file.reopen();
    EXPECT_FALSE(file.settings->offerRate());
}

// Counterpart of the test above: setOfferRate(false) leaves no row behind, so the offer returns
// with the next load.
TEST(AppSettings, TheOfferClearedForTheRunIsNotStored) {
    SettingsFile file;
    file.settings->setOfferRate(false);
    EXPECT_EQ(file.stored(SettingKey::Rated), std::nullopt);
    file.reopen();
    EXPECT_TRUE(file.settings->offerRate());
}

// The second constructor argument receives the volume, 0.0 for sound off and 1.0 for sound on.
// Recording the calls in a list shows their order and also when none is made.
TEST(AppSettings, SoundSetsTheVolumeWhenStoredAndWhenChanged) {
    QTemporaryDir dir;
    Database db(dir.filePath(QStringLiteral("db")), QLatin1String(Passphrase), RunningVersion);
    QList<double> volumes;
    const auto record = [&](double volume) { volumes << volume; };
    {
        AppSettings absent(db, record);
        EXPECT_TRUE(volumes.isEmpty()) << "the volume is left alone without a stored setting";
        // Sound is already on by default, so this write changes nothing and must not reach the
        // callback. The next one does change it and reports 0.0.
        absent.setSound(true);
        EXPECT_TRUE(volumes.isEmpty());
        absent.setSound(false);
        EXPECT_EQ(volumes, QList<double>{0.0});
    }
    // Emptied so that the list holds only what the second object reports.
    volumes.clear();
    // The constructor finds the "false" that `absent` stored in the same database and reports 0.0
    // at once, before any setter is called.
    AppSettings stored(db, record);
    EXPECT_EQ(volumes, QList<double>{0.0});
    stored.setSound(true);
    EXPECT_EQ(volumes, (QList<double>{0.0, 1.0}));
}

struct TutorCase {
    const char *from;
    const char *section;
    const char *expected;
};

class DisableTutorTest : public testing::TestWithParam<TutorCase> {};

// The expected text must show up both in memory and in the database, so a removal that was not
// saved would fail.
TEST_P(DisableTutorTest, RemovesSectionWithOneSeparatorAndStores) {
    SettingsFile file;
    file.settings->setTutorSections(QLatin1String(GetParam().from));
    file.settings->disableTutor(QLatin1String(GetParam().section));
    EXPECT_EQ(file.settings->tutorSections(), QLatin1String(GetParam().expected));
    EXPECT_EQ(file.stored(SettingKey::Tutor), QLatin1String(GetParam().expected));
}

// Covers a section in the middle, at the start, at the end, alone and absent. Exactly one
// separator goes with the removed name: without "play", "showall;play;download" becomes
// "showall;download", and "timer" alone leaves an empty text.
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

// Loading does not write the default, hence the nullopt at first. disableTutor() then stores the
// unchanged text although no signal is due.
TEST(AppSettings, DisablingAnAbsentSectionStillStoresTheText) {
    SettingsFile file;
    EXPECT_EQ(file.stored(SettingKey::Tutor), std::nullopt);
    QSignalSpy notified(file.settings.get(), &AppSettings::tutorSectionsChanged);
    file.settings->disableTutor(QStringLiteral("nosuchsection"));
    EXPECT_EQ(notified.count(), 0);
    EXPECT_EQ(file.stored(SettingKey::Tutor), QLatin1String(kAllSections));
}

TEST(AppSettings, NeedTutorBySubstring) {
    SettingsFile file;
    EXPECT_TRUE(file.settings->needTutor(QStringLiteral("timer")));
    file.settings->setTutorSections(QString());
    for (const char *section :
         {"showall", "play", "download", "tap", "settings", "childlock", "timer"})
        EXPECT_FALSE(file.settings->needTutor(QLatin1String(section))) << section;
}

struct SettingsCase {
    const char *name;
    // Raw rows as they lie in the database. The keys are spelled out instead of taken from
    // SettingKey, so a constant whose text changed would fail here.
    QList<QPair<const char *, const char *>> stored;
    bool sound, repeat, offerRate, offerInstagram;
    qint64 now;
    const char *tutor;
};

class LoadSettingsTest : public testing::TestWithParam<SettingsCase> {};

// The rows have to be added before AppSettings is constructed, since the constructor is what loads
// them.
TEST_P(LoadSettingsTest, StoredValuesReplaceInitialOnes) {
    QTemporaryDir dir;
    Database db(dir.filePath(QStringLiteral("db")), QLatin1String(Passphrase), RunningVersion);
    for (const auto &[key, value] : GetParam().stored)
        ASSERT_TRUE(db.addSetting(QLatin1String(key), QLatin1String(value)));

    const AppSettings settings(db);
    EXPECT_EQ(settings.sound(), GetParam().sound);
    EXPECT_EQ(settings.repeat(), GetParam().repeat);
    EXPECT_EQ(settings.offerRate(), GetParam().offerRate);
    EXPECT_EQ(settings.offerInstagram(), GetParam().offerInstagram);
    EXPECT_EQ(settings.now(), GetParam().now);
    EXPECT_EQ(settings.tutorSections(), QLatin1String(GetParam().tutor));
}

// Odd values pin down the reading rules. Sound stored as "yes" counts as off, while "1" for rated
// does not count as rated. The login time is the first field, so "1700000000;1690000000" gives
// 1700000000, and "abc;17" gives 0 without falling back to 17. A stored empty tutor text replaces
// the default list.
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

} // namespace
