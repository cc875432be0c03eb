/*
 * Checks the encrypted Database on real files: creation, key, migration, replacement of unreadable
 * files, look-ups, writes, transactions, locks and cipher settings. Each test has its own
 * temporary directory; writeRaw() and writeOldFile() prepare files there through plain sqlite3
 * calls, and the test then constructs a Database on the same path. opening() tells which course
 * the constructor took: Created, Opened, Migrated, Recreated or Failed. Where the file is read,
 * damaged or locked afterwards, an inner block closes the Database first. The cipher defaults are
 * state of the whole process, so the fixture that changes them puts them back.
 */
#include "core/Database.h"
#include "core/SettingKeys.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Has to stand before the include: the SQLCipher header declares sqlite3_key() only when this is
// defined.
#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace {

// The version the tests pass as the running one. The migration cases show the form, three digits
// each for the minor and patch numbers: 1002005 is 1.2.5, so this is 1.4.2.
constexpr int kRunning = 1004002;
// A test passphrase of the required form; the application's own comes from the build settings.
const QString kPassphrase = QStringLiteral("TestPassphr4se");

// The members are public because the lambdas of DamageCase work on the fixture from outside and
// call writeRaw(). The directory is removed with the fixture, so no file passes from one test to
// the next.
class DatabaseTest : public testing::Test {
public:
    QTemporaryDir dir;
    QString path() const { return dir.filePath(QStringLiteral("db")); }

    // Writes a file with the given key (none: a plain SQLite file) and runs the statements.
    void writeRaw(const QByteArray *key, const QStringList &statements) {
        // Opens the file or creates it, so the same helper can also change a database that already
        // exists, as LookupTest does to drop a table. A failed ASSERT_ leaves this helper alone,
        // not the test that called it.
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(QFile::encodeName(path()).constData(), &db), SQLITE_OK);
        // The key has to be set before the first statement touches the file. Its size is passed
        // along because a derived key begins with a zero byte and would be empty as a C string.
        if (key)
            sqlite3_key(db, key->constData(), int(key->size()));
        for (const QString &sql : statements)
            ASSERT_EQ(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr),
                      SQLITE_OK)
                << sql.toStdString();
        sqlite3_close(db);
    }

    // A file as an older release left it: the given dbversion and tutor (if any).
    void writeOldFile(std::optional<int> version, std::optional<QString> tutor,
                      bool withNewColumns) {
        const QByteArray key = Database::deriveKey(kPassphrase);
        QStringList sql = {
            QStringLiteral(
                "CREATE TABLE item (itemid TEXT PRIMARY KEY, name TEXT NOT NULL, description TEXT, "
                "developer TEXT, creationtime INTEGER, modificationtime INTEGER, price INTEGER NOT "
                "NULL, type TEXT NOT NULL, selltype TEXT NOT NULL, installcount INTEGER NOT NULL, "
                "avgrate REAL NOT NULL, filesize INTEGER, tag TEXT, status TEXT NOT NULL%1)")
                .arg(withNewColumns ? QStringLiteral(", copyright TEXT,offerrate INTEGER")
                                    : QString()),
            QStringLiteral("CREATE TABLE chart (chartid TEXT PRIMARY KEY, name TEXT NOT NULL, "
                           "items TEXT NOT NULL)"),
            QStringLiteral("CREATE TABLE setting (key TEXT PRIMARY KEY, value TEXT NOT NULL)"),
            QStringLiteral("INSERT INTO item (itemid, name, modificationtime, price, type, "
                           "selltype, installcount, avgrate, status) VALUES ('a', 'n', 99, 0, "
                           "'story', 'free', 1, 2.5, 'ready')")};
        // No value means that no row is written. That differs from a tutor holding a null QString,
        // which writes a row with empty text; the migration treats the two differently.
        if (version)
            sql << QStringLiteral("INSERT INTO setting VALUES ('dbversion', '%1')").arg(*version);
        if (tutor)
            sql << QStringLiteral("INSERT INTO setting VALUES ('tutor', '%1')").arg(*tutor);
        writeRaw(&key, sql);
    }
};

TEST_F(DatabaseTest, FirstStartCreatesEncryptedFileWithTablesAndVersion) {
    {
        Database db(path(), kPassphrase, kRunning);
        EXPECT_EQ(db.opening(), Database::Opening::Created);
        EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::DbVersion)), QString::number(kRunning));
        // An id that does not exist must not count as a failure. As a statement on a table that is
        // not there would fail, these two look-ups also prove that the tables were created.
        EXPECT_FALSE(db.getItem(QStringLiteral("x")).failed());
        EXPECT_FALSE(db.getChart(QStringLiteral("x")).failed());
    }
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A plain SQLite file begins with this text, so its absence shows that the first page was
    // written encrypted.
    EXPECT_FALSE(file.read(16).startsWith("SQLite format 3"));
    EXPECT_EQ(file.size() % 1024, 0);
    // Reopening with the same key keeps the data.
    Database again(path(), kPassphrase, kRunning);
    EXPECT_EQ(again.opening(), Database::Opening::Opened);
}

// The key is the length in two bytes, high byte first, followed by the text. The 14 letters here
// give 00 0e and then the letters, 16 bytes in all.
TEST(DatabaseKey, IsLengthThenPassphrase) {
    const QByteArray key = Database::deriveKey(QStringLiteral("abcdefghijklmn"));
    ASSERT_EQ(key.size(), 16);
    EXPECT_EQ(key.at(0), '\0');
    EXPECT_EQ(key.at(1), '\x0e');
    EXPECT_EQ(key.mid(2), QByteArray("abcdefghijklmn"));
}

// An old file and what should become of it. No value in version or tutor means that the row does
// not exist, and the same holds for expectedTutor after the migration. A details reset shows as a
// modificationtime of 0 in place of the 99 that writeOldFile() stores.
struct MigrationCase {
    const char *name;
    std::optional<int> version;
    std::optional<QString> tutor;
    bool withNewColumns;
    std::optional<QString> expectedTutor;
    bool expectDetailsReset;
    bool expectVersionRewritten;
};

class MigrationTest : public DatabaseTest, public testing::WithParamInterface<MigrationCase> {};

// Opens the old file once and checks the hints, the stored item and the version. The item has to
// survive in each case, so Recreated is ruled out first; otherwise the later checks would look at
// an empty file.
TEST_P(MigrationTest, UpgradesOlderFiles) {
    const MigrationCase c = GetParam();
    writeOldFile(c.version, c.tutor, c.withNewColumns);
    Database db(path(), kPassphrase, kRunning);
    ASSERT_NE(db.opening(), Database::Opening::Recreated);
    EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::Tutor)), c.expectedTutor);
    const auto item = db.getItem(QStringLiteral("a"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->modificationtime, c.expectDetailsReset ? 0 : 99);
    // The details' columns are there to be written.
    ASSERT_TRUE(db.addItemInfo(QStringLiteral("a"), {}, {}, 0, 0, 0, {}, QStringLiteral("c"), 1));
    EXPECT_EQ(db.getItem(QStringLiteral("a"))->offerrate, 1);
    EXPECT_EQ(db.getItem(QStringLiteral("a"))->copyright, QStringLiteral("c"));
    // The version is dereferenced here if it is expected to stay as it was, so a case without a
    // version has to set expectVersionRewritten.
    const QString expectedVersion =
        c.expectVersionRewritten ? QString::number(kRunning) : QString::number(*c.version);
    EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::DbVersion)), expectedVersion);
}

// The hints change up to 1003000 and no longer at 1003001, where even the stored version stays
// below the running one. New hints are appended to a list, an empty list gets them without a
// leading separator, and without a tutor row none is created. A file from 1000005 gains the two
// columns and has its details reset. A file without a version is treated the same way although the
// columns exist already, so adding them has to allow for that.
INSTANTIATE_TEST_SUITE_P(
    Files, MigrationTest,
    testing::Values(MigrationCase{"hints_from_1_2_5", 1002005, QStringLiteral("showall;play"), true,
                                  QStringLiteral("showall;play;childlock;timer"), false, true},
                    MigrationCase{"hints_empty_1_3_0", 1003000, QString(), true,
                                  QStringLiteral("childlock;timer"), false, true},
                    MigrationCase{"no_hints_1_3_0", 1003000, std::nullopt, true, std::nullopt,
                                  false, true},
                    MigrationCase{"newer_untouched", 1003001, QStringLiteral("play"), true,
                                  QStringLiteral("play"), false, false},
                    MigrationCase{"before_1_1_0_adds_columns", 1000005, std::nullopt, false,
                                  std::nullopt, true, true},
                    MigrationCase{"no_version_columns_exist", std::nullopt, std::nullopt, true,
                                  std::nullopt, true, true}),
    [](const auto &info) { return std::string(info.param.name); });

// The function gets the fixture, for cases that write a new file with writeRaw(), and the path of
// the database to damage.
struct DamageCase {
    const char *name;
    std::function<void(DatabaseTest &, const QString &)> damage;
};

class RecreationTest : public DatabaseTest, public testing::WithParamInterface<DamageCase> {};

// Writes a known setting, closes the database, damages the file and opens it again. The new
// database must lack the setting, carry the running version and accept writes, while the damaged
// bytes have to be found unchanged in the file with the .damaged suffix.
TEST_P(RecreationTest, UnreadableFileIsReplacedByAnEmptyOne) {
    {
        Database db(path(), kPassphrase, kRunning);
        ASSERT_TRUE(db.addSetting(QStringLiteral("clientkey"), QStringLiteral("old")));
    }
    GetParam().damage(*this, path());
    QFile damaged(path());
    ASSERT_TRUE(damaged.open(QIODevice::ReadOnly));
    const QByteArray damagedBytes = damaged.readAll();
    damaged.close();
    // One generation is kept: an older damaged file gives way to this one.
    QFile older(path() + QStringLiteral(".damaged"));
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("an older generation");
    older.close();

    Database db(path(), kPassphrase, kRunning);
    EXPECT_EQ(db.opening(), Database::Opening::Recreated);
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), damagedBytes);
    EXPECT_EQ(db.settingValue(QStringLiteral("clientkey")), std::nullopt);
    EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::DbVersion)), QString::number(kRunning));
    EXPECT_TRUE(db.addSetting(QStringLiteral("sound"), QStringLiteral("true")));
}

// With truncate set, the position is the new length and the bytes are ignored; otherwise the bytes
// replace those from the position on. ReadWrite is needed because opening with WriteOnly would
// empty the file first.
void overwrite(const QString &path, const QByteArray &bytes, qint64 at, bool truncate) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    if (truncate)
        file.resize(at);
    else {
        file.seek(at);
        file.write(bytes);
    }
}

// The cases fail at different depths. 700 bytes are less than one page of 1024, and position 100
// lies in the first page. 5 * 1024 + 200 = 5320 lies in the sixth, which starts at 5120, so the
// start of the file still reads well. The last three are intact databases that do not fit: the
// right key without the expected tables, a different key, and no encryption.
INSTANTIATE_TEST_SUITE_P(
    Damage, RecreationTest,
    testing::Values(
        DamageCase{"not_a_database",
                   [](DatabaseTest &, const QString &p) {
                       QFile f(p);
                       ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                       f.write(QByteArray(5000, 'z'));
                   }},
        DamageCase{"truncated",
                   [](DatabaseTest &, const QString &p) { overwrite(p, {}, 700, true); }},
        DamageCase{"damaged_first_page",
                   [](DatabaseTest &, const QString &p) {
                       overwrite(p, QByteArray(64, '\x55'), 100, false);
                   }},
        DamageCase{"damaged_later_page",
                   [](DatabaseTest &, const QString &p) {
                       // Page 6 holds one of the tables' indexes: only a full read finds it.
                       overwrite(p, QByteArray(64, '\x55'), 5 * 1024 + 200, false);
                   }},
        DamageCase{"no_tables",
                   [](DatabaseTest &t, const QString &p) {
                       // The file has to go first, since writeRaw() would otherwise open the
                       // existing database and add its table there.
                       QFile::remove(p);
                       const QByteArray key = Database::deriveKey(kPassphrase);
                       t.writeRaw(&key, {QStringLiteral("CREATE TABLE other (x)")});
                   }},
        DamageCase{
            "other_key",
            [](DatabaseTest &t, const QString &p) {
                QFile::remove(p);
                const QByteArray other = Database::deriveKey(QStringLiteral("AnotherPass123"));
                t.writeRaw(
                    &other,
                    {QStringLiteral(
                        "CREATE TABLE setting (key TEXT PRIMARY KEY, value TEXT NOT NULL)")});
            }},
        DamageCase{
            "plain_sqlite",
            [](DatabaseTest &t, const QString &p) {
                QFile::remove(p);
                t.writeRaw(
                    nullptr,
                    {QStringLiteral(
                        "CREATE TABLE setting (key TEXT PRIMARY KEY, value TEXT NOT NULL)")});
            }}),
    [](const auto &info) { return std::string(info.param.name); });

// A second addItem() with a known id updates what the list of items carries, such as name, price,
// type and creationtime. The status it passes is ignored in favour of the stored ready, and the
// details from addItemInfo() stay, so a refreshed list does not undo them.
TEST_F(DatabaseTest, StoringAKnownItemKeepsStatusAndDetails) {
    Database db(path(), kPassphrase, kRunning);
    const QString id = QStringLiteral("it1");
    ASSERT_TRUE(db.addItem(id, QStringLiteral("قصه اول"), 0, QStringLiteral("story"),
                           QStringLiteral("free"), 3, 4.5, QStringLiteral("download"), 100));
    ASSERT_TRUE(db.addItemInfo(id, QStringLiteral("desc"), QStringLiteral("dev"), 100, 555, 1234,
                               QStringLiteral("t"), QStringLiteral("a|b"), 1));
    ASSERT_TRUE(db.updateItemStatus(id, QStringLiteral("ready")));
    ASSERT_TRUE(db.addItem(id, QStringLiteral("نام تازه"), 5, QStringLiteral("song"),
                           QStringLiteral("paid"), 9, 3.0, QStringLiteral("download"), 200));

    const ItemRecord row = *db.getItem(id);
    EXPECT_EQ(row.status, QStringLiteral("ready"));
    EXPECT_EQ(row.description, QStringLiteral("desc"));
    EXPECT_EQ(row.copyright, QStringLiteral("a|b"));
    EXPECT_EQ(row.modificationtime, 555);
    EXPECT_EQ(row.offerrate, 1);
    EXPECT_EQ(row.name, QStringLiteral("نام تازه"));
    EXPECT_EQ(row.creationtime, 200);
    EXPECT_EQ(row.type, QStringLiteral("song"));
}

// The price is text that is not a number and the other numbers are invalid QVariants. They have to
// be stored as 0 and not as NULL, which the NOT NULL columns would reject.
TEST_F(DatabaseTest, NewItemStartsWithEmptyDetailsAndMissingNumbersAsZero) {
    Database db(path(), kPassphrase, kRunning);
    ASSERT_TRUE(db.addItem(QStringLiteral("n"), QStringLiteral("x"), QStringLiteral("abc"),
                           QStringLiteral("game"), QStringLiteral("free"), QVariant(), QVariant(),
                           QStringLiteral("download"), QVariant()));
    const ItemRecord row = *db.getItem(QStringLiteral("n"));
    EXPECT_TRUE(row.description.isNull());
    EXPECT_EQ(row.price, 0);
    EXPECT_EQ(row.modificationtime, 0);
    EXPECT_EQ(row.avgrate, 0.0);
}

// A null QString as the name reaches the table as NULL and is refused. addItemInfo() on an unknown
// id succeeds all the same and creates no row, so its result tells that the statement ran, not
// that an item was changed.
TEST_F(DatabaseTest, WritesReportNotNullViolationsAndQueriesAbsentRows) {
    Database db(path(), kPassphrase, kRunning);
    EXPECT_FALSE(db.addItem(QStringLiteral("bad"), QString(), 0, QStringLiteral("story"),
                            QStringLiteral("free"), 0, 0, QStringLiteral("download"), 0));
    EXPECT_FALSE(db.getItem(QStringLiteral("bad")).found());
    ASSERT_TRUE(
        db.addItemInfo(QStringLiteral("missing"), QStringLiteral("d"), {}, 1, 1, 1, {}, {}, 0));
    EXPECT_FALSE(db.getItem(QStringLiteral("missing")).found());
    const auto absent = db.getSetting(QStringLiteral("absent"));
    EXPECT_FALSE(absent.failed());
    EXPECT_FALSE(absent.found());
}

// Gives almost every column a value of its own, so that two columns swapped in reading or writing
// would show. addItemInfo() replaces the creationtime 5600 of addItem() with 5700. A chart's items
// are split at the semicolon.
TEST_F(DatabaseTest, AnItemRecordHoldsEveryColumnTyped) {
    Database db(path(), kPassphrase, kRunning);
    ASSERT_TRUE(db.addItem(QStringLiteral("i"), QStringLiteral("نام"), 12, QStringLiteral("game"),
                           QStringLiteral("paid"), 34, 4.25, QStringLiteral("download"), 5600));
    ASSERT_TRUE(db.addItemInfo(QStringLiteral("i"), QStringLiteral("desc"), QStringLiteral("dev"),
                               5700, 5800, 1 << 20, QStringLiteral("tag"), QStringLiteral("a|b"),
                               1));
    const auto item = db.getItem(QStringLiteral("i"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->itemid, u"i");
    EXPECT_EQ(item->name, u"نام");
    EXPECT_EQ(item->description, u"desc");
    EXPECT_EQ(item->developer, u"dev");
    EXPECT_EQ(item->creationtime, 5700);
    EXPECT_EQ(item->modificationtime, 5800);
    EXPECT_EQ(item->price, 12);
    EXPECT_EQ(item->type, u"game");
    EXPECT_EQ(item->selltype, u"paid");
    EXPECT_EQ(item->installcount, 34);
    EXPECT_EQ(item->avgrate, 4.25);
    EXPECT_EQ(item->filesize, 1 << 20);
    EXPECT_EQ(item->tag, u"tag");
    EXPECT_EQ(item->status, u"download");
    EXPECT_EQ(item->copyright, u"a|b");
    EXPECT_EQ(item->offerrate, 1);

    ASSERT_TRUE(db.addChart(QStringLiteral("c"), QStringLiteral("چارت"), QStringLiteral("i;j")));
    const auto chart = db.getChart(QStringLiteral("c"));
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->chartid, u"c");
    EXPECT_EQ(chart->name, u"چارت");
    EXPECT_EQ(chart->items, (QStringList{QStringLiteral("i"), QStringLiteral("j")}));
}

// Found, missing, or failed: a table that another connection dropped makes the statement fail.
struct LookupCase {
    const char *name;
    const char *droppedTable;
    const char *id;
    // Lets GoogleTest print the name of a failing case instead of the bytes of the struct.
    friend std::ostream &operator<<(std::ostream &out, const LookupCase &c) {
        return out << c.name;
    }
};

// Reduces the different result types of the three look-ups to one pair of found and failed, so the
// test can run them in a single loop.
class LookupTest : public DatabaseTest, public testing::WithParamInterface<LookupCase> {
public:
    // Each table with its look-up, run on a file that holds "stored" in every table.
    static inline const std::pair<const char *,
                                  std::function<std::pair<bool, bool>(Database &, const QString &)>>
        lookups[] = {{"item",
                      [](Database &db, const QString &id) {
                          const auto found = db.getItem(id);
                          return std::pair{found.found(), found.failed()};
                      }},
                     {"chart",
                      [](Database &db, const QString &id) {
                          const auto found = db.getChart(id);
                          return std::pair{found.found(), found.failed()};
                      }},
                     {"setting", [](Database &db, const QString &id) {
                          const auto found = db.getSetting(id);
                          return std::pair{found.found(), found.failed()};
                      }}};
};

// The Database stays open while a second connection drops a table underneath it. For
// item_table_dropped, the item look-up must be failed and not found, while chart and setting still
// find their stored row. With the id absent, all three are neither found nor failed.
TEST_P(LookupTest, TellsAMissingRowFromAFailedStatement) {
    const LookupCase &c = GetParam();
    const QString stored = QStringLiteral("stored");
    Database db(path(), kPassphrase, kRunning);
    ASSERT_TRUE(db.addItem(stored, QStringLiteral("n"), 0, QStringLiteral("story"),
                           QStringLiteral("free"), 0, 0, QStringLiteral("ready"), 0));
    ASSERT_TRUE(db.addChart(stored, QStringLiteral("n"), stored));
    ASSERT_TRUE(db.addSetting(stored, QStringLiteral("v")));
    if (c.droppedTable) {
        const QByteArray key = Database::deriveKey(kPassphrase);
        writeRaw(&key, {QStringLiteral("DROP TABLE %1").arg(QLatin1String(c.droppedTable))});
    }
    // The tables after a dropped one still answer: a failure leaves the connection usable.
    for (const auto &[table, lookUp] : lookups) {
        const bool dropped = c.droppedTable && qstrcmp(table, c.droppedTable) == 0;
        const auto [found, failed] = lookUp(db, QLatin1String(c.id));
        EXPECT_EQ(found, QLatin1String(c.id) == stored && !dropped) << table;
        EXPECT_EQ(failed, dropped) << table;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, LookupTest,
                         testing::Values(LookupCase{"found", nullptr, "stored"},
                                         LookupCase{"missing", nullptr, "absent"},
                                         LookupCase{"item_table_dropped", "item", "stored"},
                                         LookupCase{"chart_table_dropped", "chart", "stored"},
                                         LookupCase{"setting_table_dropped", "setting", "stored"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The text would close the string and drop the table if it were put into the statement. It has to
// come back unchanged, and another setting must still be there.
TEST_F(DatabaseTest, ValuesAreBoundNotSpliced) {
    Database db(path(), kPassphrase, kRunning);
    const QString hostile = QStringLiteral("x'); DROP TABLE setting; --");
    ASSERT_TRUE(db.addSetting(hostile, hostile));
    EXPECT_EQ(db.settingValue(hostile), hostile);
    EXPECT_TRUE(db.getSetting(QLatin1String(SettingKey::DbVersion)).found());
}

// The chart is read through the same connection that wrote it, which is why it is seen before a
// commit.
TEST_F(DatabaseTest, TransactionIsVisibleBeforeCommitAndRollsBack) {
    Database db(path(), kPassphrase, kRunning);
    ASSERT_TRUE(db.begin());
    ASSERT_TRUE(db.addChart(QStringLiteral("c"), QStringLiteral("name"), QStringLiteral("a;b")));
    EXPECT_TRUE(db.inTransaction());
    EXPECT_TRUE(db.getChart(QStringLiteral("c")).found());
    ASSERT_TRUE(db.rollback());
    EXPECT_FALSE(db.inTransaction());
    EXPECT_FALSE(db.getChart(QStringLiteral("c")).found());
}

} // namespace

namespace {

// Joining an empty list gives an empty QString, which must be stored as empty text: NULL would
// break the NOT NULL column. Reading it back gives a value that is empty, not the missing value of
// an absent key. The chart's list then has one empty entry, since splitting empty text does not
// give an empty list.
TEST_F(DatabaseTest, EmptySettingAndChartListAreStoredAsEmptyText) {
    Database db(path(), kPassphrase, kRunning);
    ASSERT_TRUE(db.addSetting(QStringLiteral("homepage"), QStringList().join(QLatin1Char(';'))));
    EXPECT_EQ(db.settingValue(QStringLiteral("homepage")), QString());
    ASSERT_TRUE(db.addChart(QStringLiteral("empty"), QStringLiteral("n"), QString()));
    const auto empty = db.getChart(QStringLiteral("empty"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->items, QStringList{QString()});
}

// Runs the same statements many times with changing values. After item 7 has received details,
// storing item 8 again must not give it the description bound for 7. The ids run from 0 to 49, so
// 50 has to be absent.
TEST_F(DatabaseTest, ReusedStatementsKeepNoStaleBindings) {
    Database db(path(), kPassphrase, kRunning);
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(db.addItem(QString::number(i), QStringLiteral("n%1").arg(i), i,
                               QStringLiteral("song"), QStringLiteral("free"), i, 1.5,
                               QStringLiteral("download"), i));
    ASSERT_TRUE(db.addItemInfo(QStringLiteral("7"), QStringLiteral("d"), QStringLiteral("v"), 7, 9,
                               1, QStringLiteral("t"), QStringLiteral("c"), 1));
    ASSERT_TRUE(db.addItem(QStringLiteral("8"), QStringLiteral("again"), 0, QStringLiteral("song"),
                           QStringLiteral("free"), 0, 0, QStringLiteral("download"), 0));
    EXPECT_TRUE(db.getItem(QStringLiteral("8"))->description.isNull());
    EXPECT_EQ(db.getItem(QStringLiteral("7"))->description, QStringLiteral("d"));
    EXPECT_FALSE(db.getItem(QStringLiteral("50")).found());
}

} // namespace

namespace {

// Another connection of this process holding the write lock, as a second instance would:
// exclusive (no reads either) or immediate (reads pass, writes are busy).
class LockHolder {
public:
    // The key comes before the transaction because starting it already accesses the file. Tests
    // check locked() first, as without the lock they would prove nothing.
    explicit LockHolder(const QString &path, const char *begin = "BEGIN EXCLUSIVE") {
        sqlite3_open(QFile::encodeName(path).constData(), &m_db);
        const QByteArray key = Database::deriveKey(kPassphrase);
        sqlite3_key(m_db, key.constData(), int(key.size()));
        m_locked = sqlite3_exec(m_db, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~LockHolder() { release(); }
    bool locked() const { return m_locked; }
    // Called by the tests and again by the destructor; clearing the pointer makes the second call
    // do nothing.
    void release() {
        if (m_db)
            sqlite3_close_v2(m_db); // ends the transaction and its lock
        m_db = nullptr;
    }

private:
    sqlite3 *m_db = nullptr;
    bool m_locked = false;
};

// A lock must not be taken for damage. The constructor reports Failed, and once the lock is gone
// the next one finds the old contents; a replaced file would have opened without the setting and
// the item.
TEST_F(DatabaseTest, ALockedFileIsLeftAsItIsAndOpensOnceReleased) {
    {
        Database db(path(), kPassphrase, kRunning);
        ASSERT_TRUE(db.addSetting(QStringLiteral("clientkey"), QStringLiteral("kept")));
        ASSERT_TRUE(db.addItem(QStringLiteral("a"), QStringLiteral("n"), 0, QStringLiteral("story"),
                               QStringLiteral("free"), 1, 2.0, QStringLiteral("ready"), 1));
    }
    LockHolder holder(path());
    ASSERT_TRUE(holder.locked());
    {
        // No waiting in the test: the lock is found held at once.
        Database locked(path(), kPassphrase, kRunning, 0);
        EXPECT_EQ(locked.opening(), Database::Opening::Failed);
        EXPECT_FALSE(locked.isOpen());
    }
    holder.release();
    Database db(path(), kPassphrase, kRunning);
    EXPECT_EQ(db.opening(), Database::Opening::Opened);
    EXPECT_EQ(db.settingValue(QStringLiteral("clientkey")), QStringLiteral("kept"));
    const auto item = db.getItem(QStringLiteral("a"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->status, u"ready");
}

// The file reads well but its migration cannot write: busy is a passing reason, no damage, and
// the file with everything in it stays for the next start to migrate.
TEST_F(DatabaseTest, AMigrationThatFindsTheFileBusyLeavesItAsItIs) {
    // This version with a tutor row is one that needs migrating. Under an immediate lock the
    // Database can still read that but cannot write, so the attempt gets as far as the migration
    // and fails there.
    writeOldFile(1003000, QStringLiteral("play"), true);
    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    LockHolder writer(path(), "BEGIN IMMEDIATE");
    ASSERT_TRUE(writer.locked());
    {
        Database busy(path(), kPassphrase, kRunning, 0);
        EXPECT_EQ(busy.opening(), Database::Opening::Failed);
    }
    writer.release();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Compares every byte, so a migration that was carried out in part would show as well.
    EXPECT_EQ(file.readAll(), before);
    file.close();

    Database db(path(), kPassphrase, kRunning);
    EXPECT_EQ(db.opening(), Database::Opening::Migrated);
    EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::Tutor)),
              QStringLiteral("play;childlock;timer"));
    const auto item = db.getItem(QStringLiteral("a"));
    ASSERT_TRUE(item);
    EXPECT_EQ(item->status, u"ready");
}

// Process-wide cipher defaults, as another SQLCipher release would have them. Set through any
// connection; they apply to connections opened afterwards.
void setCipherDefaults(int kdfIterations, bool hmac, int pageSize) {
    sqlite3 *db = nullptr;
    sqlite3_open(":memory:", &db);
    const QByteArray sql = QStringLiteral("PRAGMA cipher_default_kdf_iter = %1; "
                                          "PRAGMA cipher_default_use_hmac = %2; "
                                          "PRAGMA cipher_default_page_size = %3;")
                               .arg(kdfIterations)
                               .arg(hmac ? u"ON" : u"OFF")
                               .arg(pageSize)
                               .toLatin1();
    sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

struct CipherDefaults {
    const char *name;
    int kdfIterations;
    bool hmac;
    int pageSize;
    friend std::ostream &operator<<(std::ostream &out, const CipherDefaults &c) {
        return out << c.name;
    }
};

// Restores the defaults after each case, also after a failed one. Otherwise later tests in the
// same process would write their raw files with other settings than the Database expects.
class CipherSettingsTest : public DatabaseTest, public testing::WithParamInterface<CipherDefaults> {
protected:
    // This release's defaults, with which the files in use were written.
    void TearDown() override { setCipherDefaults(64000, true, 1024); }
};

TEST_P(CipherSettingsTest, AFileWrittenTodayOpensWhateverTheLibraryDefaults) {
    // Written with nothing set but the key: the library's own defaults of today.
    writeOldFile(kRunning, QStringLiteral("play"), true);
    // The order is the point: the file is written first under the usual defaults, and these change
    // before the Database opens it. Had the Database relied on the defaults, the derived key or
    // the page layout would not match, and a good file would look unreadable.
    setCipherDefaults(GetParam().kdfIterations, GetParam().hmac, GetParam().pageSize);
    Database db(path(), kPassphrase, kRunning);
    EXPECT_EQ(db.opening(), Database::Opening::Opened);
    EXPECT_EQ(db.settingValue(QStringLiteral("tutor")), QStringLiteral("play"));
}

// as_today is the control case with nothing changed. other_release changes all three settings at
// once, and fewer_iterations changes the key derivation alone.
INSTANTIATE_TEST_SUITE_P(Defaults, CipherSettingsTest,
                         testing::Values(CipherDefaults{"as_today", 64000, true, 1024},
                                         CipherDefaults{"other_release", 256000, false, 4096},
                                         CipherDefaults{"fewer_iterations", 4000, true, 1024}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
