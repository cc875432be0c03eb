// Storing a login answer in a real SQLCipher file whose commit or writes fail: the outcome is
// announced only after the commit, a failed one ends the login as LOGIN_FAILURE, and the file
// keeps the catalogue it had.

#include "core/API.h"
#include "core/AppSettings.h"
#include "core/Bazaar.h"
#include "core/Database.h"
#include "core/ServiceConfiguration.h"
#include "core/SettingKeys.h"
#include "platform/StoreBackend.h"
#include "support/ApiEvents.h"
#include "support/RecordingAnalytics.h"
#include "unit/api_EventRecorder.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/resource.h>

namespace {

constexpr int kRunning = 1004002;
const QString kPassphrase = QStringLiteral("TestPassphr4se");

const QList<Event> kOutcomes = {LoginSuccess, LoginFailure, ForceUpdate, NoInternet};

// A login answer with one chart "new" of count items, and a clock.
QByteArray loginAnswer(int count) {
    QByteArray items;
    QByteArray ids;
    for (int i = 0; i < count; ++i) {
        const QByteArray id = "n" + QByteArray::number(i);
        if (i > 0) {
            items += ',';
            ids += ';';
        }
        items += R"({"itemid":")" + id + R"(","name":"item )" + id +
                 R"( with a name long enough to fill pages","price":0,"type":"story",)"
                 R"("selltype":"free","installcount":3,"avgrate":4.5,"creationtime":1500000000})";
        ids += id;
    }
    return R"({"update":{"version":"1004002"},"charts":[{"chartid":"new","name":"New","items":[)" +
           items + R"(],"itemsStr":")" + ids + R"("}],"lastlogintime":"1500000000;1499990000"})";
}

// A second connection to the same file, as another reader of it would be.
class OtherConnection {
public:
    explicit OtherConnection(const QString &path) {
        sqlite3_open(QFile::encodeName(path).constData(), &m_db);
        const QByteArray key = Database::deriveKey(kPassphrase);
        sqlite3_key(m_db, key.constData(), int(key.size()));
    }
    ~OtherConnection() { sqlite3_close_v2(m_db); }

    // Runs a statement and returns the first column of its first row ("" if none).
    QString scalar(const char *sql) {
        sqlite3_stmt *statement = nullptr;
        QString value;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            value = QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        return value;
    }
    bool exec(const char *sql) {
        return sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }

private:
    sqlite3 *m_db = nullptr;
};

// The file may grow by at most `bytes` beyond its present size: a disk that is full.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 limit) {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        // A write past the limit then fails with EFBIG instead of ending the process.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_previous;
        limited.rlim_cur = static_cast<rlim_t>(limit);
        m_applied = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() { lift(); }
    bool applied() const { return m_applied; }
    void lift() {
        if (!m_applied)
            return;
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
        m_applied = false;
    }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = SIG_DFL;
    bool m_applied = false;
};

// Hands the test the connections that the process opens while it lives, through SQLite's
// own hook for every new connection, so that a limit can be set on the application's one.
class ConnectionCatcher {
public:
    ConnectionCatcher() {
        s_caught = nullptr;
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(&catchConnection));
    }
    ~ConnectionCatcher() {
        sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&catchConnection));
    }
    // The first connection opened since construction.
    sqlite3 *caught() const { return s_caught; }

private:
    static int catchConnection(sqlite3 *db, char **, const void *) {
        if (!s_caught)
            s_caught = db;
        return SQLITE_OK;
    }
    static inline sqlite3 *s_caught = nullptr;
};

class LoginCommitTest : public testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(db.addItem(QStringLiteral("x"), QStringLiteral("old name"), 0,
                               QStringLiteral("story"), QStringLiteral("free"), 1, 4.5,
                               QStringLiteral("download"), 1400000000));
        ASSERT_TRUE(db.updateItemStatus(QStringLiteral("x"), QStringLiteral("ready")));
        ASSERT_TRUE(db.addSetting(QLatin1String(SettingKey::HomePage), QStringLiteral("old")));
        ASSERT_TRUE(db.addSetting(QLatin1String(SettingKey::ClientKey), QStringLiteral("device")));
        ASSERT_TRUE(db.addChart(QStringLiteral("old"), QStringLiteral("Old"), QStringLiteral("x")));
    }

    QString path() const { return dir.filePath(QStringLiteral("db")); }

    void expectOldCatalogue() {
        EXPECT_FALSE(db.inTransaction());
        EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::HomePage)), QStringLiteral("old"));
        const auto chart = db.getChart(QStringLiteral("new"));
        ASSERT_FALSE(chart.failed());
        EXPECT_FALSE(chart.found());
        const auto item = db.getItem(QStringLiteral("x"));
        ASSERT_TRUE(item);
        EXPECT_EQ(item->status, u"ready");
        // What is on disk, as a new start would read it.
        OtherConnection disk(path());
        EXPECT_EQ(disk.scalar("SELECT value FROM setting WHERE key = 'homepage'"), u"old");
        EXPECT_EQ(disk.scalar("SELECT count(*) FROM chart WHERE chartid = 'new'"), u"0");
    }

    QTemporaryDir dir;
    ConnectionCatcher connections;
    // No waiting on locks: a lock held by the other connection fails at once.
    Database db{dir.filePath(QStringLiteral("db")), kPassphrase, kRunning, 0};
    AppSettings settings{db};
    const ServiceConfiguration config;
    Bazaar bazaar{db, StoreBackend::instance(), QStringLiteral("android"), config};
    RecordingAnalytics analytics;
    API api{db, bazaar, settings, config, analytics, kRunning};
};

TEST_F(LoginCommitTest, SuccessIsAnnouncedOnceTheAnswerIsOnDisk) {
    OtherConnection disk(path());
    QString homepageOnDisk;
    bool transactionOpen = true;
    QObject context;
    QObject::connect(&api, &API::loginSuccess, &context, [&] {
        transactionOpen = db.inTransaction();
        homepageOnDisk = disk.scalar("SELECT value FROM setting WHERE key = 'homepage'");
    });
    EventRecorder events(api, kOutcomes);
    api.handleLoginAnswer(API::parseBody(loginAnswer(20)), QVariant());
    EXPECT_EQ(events.types(), QList{LoginSuccess});
    EXPECT_FALSE(transactionOpen);
    EXPECT_EQ(homepageOnDisk, u"new");
}

struct StoreFault {
    const char *name;
    friend std::ostream &operator<<(std::ostream &out, const StoreFault &c) {
        return out << c.name;
    }
    int items;
    // Puts the fault in place; the returned object removes it when destroyed.
    std::function<std::shared_ptr<void>(LoginCommitTest &, const QString &path)> apply;
};

class LoginStoreFaultTest : public LoginCommitTest,
                            public testing::WithParamInterface<StoreFault> {};

TEST_P(LoginStoreFaultTest, EndsAsFailureAndKeepsTheStoredCatalogue) {
    const StoreFault &fault = GetParam();
    {
        auto applied = fault.apply(*this, path());
        ASSERT_TRUE(applied);
        EventRecorder events(api, kOutcomes);
        bool sawOld = false;
        QObject context;
        QObject::connect(&api, &API::loginFailure, &context, [&] {
            sawOld = !db.inTransaction() &&
                     db.settingValue(QLatin1String(SettingKey::HomePage)) == u"old";
        });
        api.handleLoginAnswer(API::parseBody(loginAnswer(fault.items)), QVariant());
        EXPECT_EQ(events.types(), QList{LoginFailure});
        EXPECT_TRUE(sawOld) << "the failure was announced with the answer half-stored";
        expectOldCatalogue();
    }
    // Once the disk has room again, the same connection stores the next login.
    EventRecorder events(api, kOutcomes);
    api.handleLoginAnswer(API::parseBody(loginAnswer(fault.items)), QVariant());
    EXPECT_EQ(events.types(), QList{LoginSuccess});
    EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::HomePage)), QStringLiteral("new"));
}

std::shared_ptr<void> readerHoldsTheFile(LoginCommitTest &, const QString &path) {
    // A reader's shared lock lets the writes in but makes the commit fail as busy, with the
    // transaction still open.
    auto reader = std::make_shared<OtherConnection>(path);
    if (!reader->exec("BEGIN") || reader->scalar("SELECT count(*) FROM setting").isEmpty())
        return nullptr;
    return reader;
}

// Another writer holds the file while the answer is stored: the first write fails as busy and,
// unlike a full disk, SQLite leaves the transaction open for the handler to undo.
std::shared_ptr<void> writerHoldsTheFile(LoginCommitTest &, const QString &path) {
    auto writer = std::make_shared<OtherConnection>(path);
    return writer->exec("BEGIN IMMEDIATE") ? writer : nullptr;
}

// The disk fills up at once: not even the rollback journal can be written.
std::shared_ptr<void> diskFull(LoginCommitTest &, const QString &path) {
    auto limit = std::make_shared<FileSizeLimit>(QFileInfo(path).size());
    return limit->applied() ? limit : nullptr;
}

// Room for the rollback journal of the pages there are, not for the pages the answer adds: the
// writes succeed in memory and the commit finds the disk full.
std::shared_ptr<void> diskFullAtCommit(LoginCommitTest &, const QString &path) {
    const qint64 pages = QFileInfo(path).size() / 1024;
    auto limit = std::make_shared<FileSizeLimit>(512 + pages * (1024 + 8) + 1024);
    return limit->applied() ? limit : nullptr;
}

// The file may not grow beyond a few more pages: SQLite fails the statement that needs more
// (SQLITE_FULL) and leaves the transaction open, for the handler to undo.
std::shared_ptr<void> pageLimit(LoginCommitTest &test, const QString &) {
    sqlite3 *db = test.connections.caught();
    if (!db)
        return nullptr;
    sqlite3_stmt *statement = nullptr;
    qint64 pages = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA page_count", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        pages = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    const auto setLimit = [db](qint64 limit) {
        const QByteArray sql = "PRAGMA max_page_count = " + QByteArray::number(limit);
        return sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    };
    if (pages == 0 || !setLimit(pages + 3))
        return nullptr;
    return std::shared_ptr<void>(db, [setLimit](void *) { setLimit(1073741823); });
}

INSTANTIATE_TEST_SUITE_P(
    Faults, LoginStoreFaultTest,
    testing::Values(StoreFault{"reader_holds_the_file_at_commit", 50, readerHoldsTheFile},
                    StoreFault{"reader_holds_the_file_at_commit_of_many", 20000,
                               readerHoldsTheFile},
                    StoreFault{"writer_holds_the_file_while_storing", 50, writerHoldsTheFile},
                    StoreFault{"page_limit_while_storing", 200, pageLimit},
                    StoreFault{"disk_full_at_commit", 50, diskFullAtCommit},
                    StoreFault{"disk_full_while_storing", 50, diskFull},
                    StoreFault{"disk_full_while_storing_many", 20000, diskFull}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(LoginCommitTest, UpdateObjectCannotOverwriteTheDevicesOwnSettings) {
    EventRecorder events(api, kOutcomes);
    api.handleLoginAnswer(
        API::parseBody(R"({"update":{"clientkey":"X","dbversion":"1","version":"1004002",)"
                       R"("channel":"beta"}})"),
        QVariant());
    EXPECT_EQ(events.types(), QList{LoginSuccess});
    EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::ClientKey)), QStringLiteral("device"));
    EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::DbVersion)), QString::number(kRunning));
    EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::Version)), QStringLiteral("1004002"));
    EXPECT_EQ(db.settingValue(QStringLiteral("channel")), QStringLiteral("beta"));
}

} // namespace
