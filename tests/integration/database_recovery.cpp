// A database that has to be created anew beside installed items: the unusable file is kept as
// "db.damaged", and each item whose install completed on disk is "ready" again, through the real
// installer, real packages and a real encrypted file damaged as a disk or a crash damages it.

#include "core/Database.h"
#include "core/PackageManager.h"
#include "download_events.h"
#include "download_service.h"
#include "package_archive.h"
#include "platform/FileStorage.h"
#include "utils/Configuration.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QList<Event> Outcomes{Event(&PackageManager::complete), Event(&PackageManager::ioError)};

struct Damage {
    const char *name;
    std::function<QByteArray(QByteArray)> apply;
};

void PrintTo(const Damage &d, std::ostream *os) {
    *os << d.name;
}

class RecoveryTest : public testing::TestWithParam<Damage> {
protected:
    void SetUp() override {
        FileStorage::setApplicationStorageDirectory(m_dir.path());
        openDatabase();
    }

    void openDatabase() {
        m_installer.reset();
        m_database.reset();
        m_database = std::make_unique<Database>(
            FileStorage::storagePath(u"db"_s),
            Configuration::instance().value(ConfigKey::DbPassphrase), 1000000);
        m_installer = std::make_unique<PackageManager>(*m_database);
    }

    bool addItem(const QString &itemid) {
        return m_database->addItem(itemid, u"n"_s, 0, u"story"_s, u"free"_s, 0, 0, u"download"_s,
                                   1);
    }

    void install(const QString &itemid) {
        ASSERT_TRUE(addItem(itemid));
        QDir().mkpath(FileStorage::storagePath(u"cache"_s));
        QList<ArchiveEntry> entries;
        for (int i = 1; i <= 5; ++i)
            entries.append({QByteArray::number(i), patternBytes(2000 * i, i)});
        ASSERT_TRUE(writeArchive(FileStorage::storagePath(u"cache/"_s + itemid), entries));
        EventRecorder recorder(*m_installer, Outcomes);
        m_installer->installPackage(itemid);
        ASSERT_TRUE(recorder.waitForAny(Outcomes));
        ASSERT_EQ(recorder.events().back().type, Event(&PackageManager::complete));
        ASSERT_EQ(status(itemid), u"ready"_s);
    }

    QString status(const QString &itemid) {
        const auto item = m_database->getItem(itemid);
        return item ? item->status : QString();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<PackageManager> m_installer;
};

TEST_P(RecoveryTest, KeepsTheFileAndRestoresOnlyCompletedInstalls) {
    install(u"11"_s);
    install(u"12"_s);
    ASSERT_TRUE(m_database->addSetting(u"clientkey"_s, u"kept"_s));
    // An item whose install stopped half-way: files written, never completed.
    ASSERT_TRUE(addItem(u"13"_s));
    ASSERT_TRUE(writeBytes(FileStorage::storagePath(u"items/13/1"_s), "half"));
    // A staging folder a crash left just before it was swapped into place.
    QDir().mkpath(FileStorage::storagePath(u"items/14.staging"_s));
    ASSERT_TRUE(writeBytes(FileStorage::storagePath(u"items/14.staging/.installed"_s), {}));
    // An item that was never installed.
    ASSERT_TRUE(addItem(u"15"_s));

    m_installer.reset();
    m_database.reset();
    const QString path = FileStorage::storagePath(u"db"_s);
    const QByteArray damaged = GetParam().apply(readAll(path));
    ASSERT_TRUE(writeBytes(path, damaged));
    openDatabase();

    ASSERT_EQ(m_database->opening(), Database::Opening::Recreated);
    EXPECT_EQ(readAll(path + u".damaged"_s), damaged);
    EXPECT_EQ(status(u"11"_s), u"ready"_s);
    EXPECT_EQ(status(u"12"_s), u"ready"_s);
    EXPECT_EQ(status(u"13"_s), QString());
    EXPECT_EQ(status(u"14"_s), QString());
    EXPECT_EQ(status(u"14.staging"_s), QString());
    EXPECT_EQ(status(u"15"_s), QString());
    EXPECT_EQ(m_database->settingValue(u"clientkey"_s), std::nullopt);
    // The next catalogue sync fills the item in and keeps it installed.
    ASSERT_TRUE(m_database->addItem(u"11"_s, u"قصه"_s, 0, u"story"_s, u"free"_s, 3, 4.5,
                                    u"download"_s, 100));
    const auto item = m_database->getItem(u"11"_s);
    ASSERT_TRUE(item);
    EXPECT_EQ(item->status, u"ready"_s);
    EXPECT_EQ(item->name, u"قصه"_s);
}

INSTANTIATE_TEST_SUITE_P(Files, RecoveryTest,
                         testing::Values(Damage{"bit_flipped",
                                                [](QByteArray bytes) {
                                                    bytes[bytes.size() / 2] ^= 0x10;
                                                    return bytes;
                                                }},
                                         Damage{"truncated",
                                                [](QByteArray bytes) {
                                                    return bytes.left(bytes.size() / 2 + 100);
                                                }}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
