#include "core/Database.h"

#include "core/SettingKeys.h"
#include "platform/FileSystem.h"
#include "utils/Logging.h"

#include <QFile>

#include <cstring>
#include <iterator>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int kVersion110 = 1001000;
constexpr int kVersion130 = 1003000;

qint64 integerOrZero(const QVariant &value) {
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    if (ok)
        return number;
    // JSON numbers arrive as doubles; "12.0" or 12.0 is still a number.
    const double real = value.toDouble(&ok);
    return ok ? qint64(real) : 0;
}

double realOrZero(const QVariant &value) {
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? number : 0.0;
}

// The record of a look-up's first row.
template <typename Read>
auto firstRow(const std::optional<QList<QVariantMap>> &rows, Read read)
    -> Lookup<decltype(read(QVariantMap()))> {
    using Found = Lookup<decltype(read(QVariantMap()))>;
    if (!rows)
        return Found::failure();
    if (rows->isEmpty())
        return Found::none();
    return Found::of(read(rows->first()));
}

// A missing column reads like NULL, as in a file whose migration could not add it.
ItemRecord itemRecord(const QVariantMap &row) {
    const auto text = [&](const QString &column) { return row.value(column).toString(); };
    const auto integer = [&](const QString &column) { return row.value(column).toLongLong(); };
    ItemRecord item;
    item.itemid = text(u"itemid"_s);
    item.name = text(u"name"_s);
    item.description = text(u"description"_s);
    item.developer = text(u"developer"_s);
    item.creationtime = integer(u"creationtime"_s);
    item.modificationtime = integer(u"modificationtime"_s);
    item.price = integer(u"price"_s);
    item.type = text(u"type"_s);
    item.selltype = text(u"selltype"_s);
    item.installcount = integer(u"installcount"_s);
    item.avgrate = row.value(u"avgrate"_s).toDouble();
    item.filesize = integer(u"filesize"_s);
    item.tag = text(u"tag"_s);
    item.status = text(u"status"_s);
    item.copyright = text(u"copyright"_s);
    item.offerrate = integer(u"offerrate"_s);
    return item;
}

ChartRecord chartRecord(const QVariantMap &row) {
    return {row.value(u"chartid"_s).toString(), row.value(u"name"_s).toString(),
            row.value(u"items"_s).toString().split(u';')};
}

// Unset optional texts are stored as SQL NULL. Texts bound as QString, even null ones, are
// stored as text, so an empty setting value or chart list is "" rather than NULL.
QVariant textOrNull(const QString &text) {
    return text.isNull() ? QVariant() : QVariant(text);
}

// One use of a cached prepared statement; it is reset and unbound when the use ends.
class Statement {
public:
    explicit Statement(sqlite3_stmt *statement)
        : m_statement(statement) {}
    ~Statement() {
        if (m_statement) {
            sqlite3_reset(m_statement);
            sqlite3_clear_bindings(m_statement);
        }
    }
    Statement(const Statement &) = delete;
    Statement &operator=(const Statement &) = delete;

    bool prepared() const { return m_statement != nullptr; }

    bool bind(const char *name, const QVariant &value) {
        // Callers bind in the order the statement names its parameters: the next one is tried
        // first, which spares the library's search through every name on each bind.
        int index = m_nextParameter;
        const char *expected = sqlite3_bind_parameter_name(m_statement, index);
        if (!expected || qstrcmp(expected, name) != 0)
            index = sqlite3_bind_parameter_index(m_statement, name);
        if (index == 0)
            return false;
        m_nextParameter = index + 1;
        int status = SQLITE_OK;
        switch (value.typeId()) {
        case QMetaType::UnknownType:
            status = sqlite3_bind_null(m_statement, index);
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
            status = sqlite3_bind_int64(m_statement, index, value.toLongLong());
            break;
        case QMetaType::Double:
            status = sqlite3_bind_double(m_statement, index, value.toDouble());
            break;
        default: {
            const QByteArray text = value.toString().toUtf8();
            status = sqlite3_bind_text(m_statement, index, text.constData(), int(text.size()),
                                       SQLITE_TRANSIENT);
        }
        }
        return status == SQLITE_OK;
    }

    int step() { return sqlite3_step(m_statement); }

    QVariant column(int i) const {
        switch (sqlite3_column_type(m_statement, i)) {
        case SQLITE_INTEGER:
            return qint64(sqlite3_column_int64(m_statement, i));
        case SQLITE_FLOAT:
            return sqlite3_column_double(m_statement, i);
        case SQLITE_NULL:
            return {};
        default:
            return QString::fromUtf8(
                reinterpret_cast<const char *>(sqlite3_column_text(m_statement, i)),
                sqlite3_column_bytes(m_statement, i));
        }
    }

    // The index of a result column, or -1.
    int columnIndex(const char *name) const {
        const int columns = sqlite3_column_count(m_statement);
        for (int i = 0; i < columns; ++i) {
            if (qstrcmp(sqlite3_column_name(m_statement, i), name) == 0)
                return i;
        }
        return -1;
    }

    QVariantMap row() const {
        QVariantMap values;
        const int columns = sqlite3_column_count(m_statement);
        for (int i = 0; i < columns; ++i)
            values.insert(QString::fromUtf8(sqlite3_column_name(m_statement, i)), column(i));
        return values;
    }

private:
    sqlite3_stmt *m_statement = nullptr;
    int m_nextParameter = 1;
};

// An item's catalogue fields as the item table stores them, converted once: a login stores
// thousands of items, each compared with its row and perhaps written.
struct CatalogueFields {
    QByteArray name;
    qint64 price = 0;
    QByteArray type;
    QByteArray selltype;
    qint64 installcount = 0;
    double avgrate = 0.0;
    qint64 creationtime = 0;

    static constexpr int Count = 7;

    // Null texts stay null (SQL NULL); an empty one is "".
    static QByteArray text(const QString &value) {
        return value.isNull() ? QByteArray() : value.toUtf8();
    }

    // Binds the fields, in the order above, from parameter `first` on.
    bool bind(sqlite3_stmt *statement, int first) const {
        const auto bindText = [&](int index, const QByteArray &value) {
            return value.isNull() ? sqlite3_bind_null(statement, index)
                                  : sqlite3_bind_text(statement, index, value.constData(),
                                                      int(value.size()), SQLITE_STATIC);
        };
        return bindText(first, name) == SQLITE_OK &&
               sqlite3_bind_int64(statement, first + 1, price) == SQLITE_OK &&
               bindText(first + 2, type) == SQLITE_OK &&
               bindText(first + 3, selltype) == SQLITE_OK &&
               sqlite3_bind_int64(statement, first + 4, installcount) == SQLITE_OK &&
               sqlite3_bind_double(statement, first + 5, avgrate) == SQLITE_OK &&
               sqlite3_bind_int64(statement, first + 6, creationtime) == SQLITE_OK;
    }

    // Whether the result row holds exactly these values, in the order above, from column 0.
    bool sameAs(sqlite3_stmt *row) const {
        const auto sameText = [&](int column, const QByteArray &value) {
            if (value.isNull())
                return sqlite3_column_type(row, column) == SQLITE_NULL;
            return sqlite3_column_type(row, column) == SQLITE_TEXT &&
                   sqlite3_column_bytes(row, column) == value.size() &&
                   memcmp(sqlite3_column_text(row, column), value.constData(),
                          size_t(value.size())) == 0;
        };
        const auto sameInteger = [&](int column, qint64 value) {
            return sqlite3_column_type(row, column) == SQLITE_INTEGER &&
                   sqlite3_column_int64(row, column) == value;
        };
        return sameText(0, name) && sameInteger(1, price) && sameText(2, type) &&
               sameText(3, selltype) && sameInteger(4, installcount) &&
               sqlite3_column_type(row, 5) == SQLITE_FLOAT &&
               sqlite3_column_double(row, 5) == avgrate && sameInteger(6, creationtime);
    }
};

} // namespace

QByteArray Database::deriveKey(const QString &passphrase) {
    const QByteArray bytes = passphrase.toLatin1();
    QByteArray key;
    key.append(char((bytes.size() >> 8) & 0xFF));
    key.append(char(bytes.size() & 0xFF));
    key.append(bytes);
    return key;
}

Database::Database(const QString &path, const QString &passphrase, int runningVersion,
                   int busyTimeoutMs)
    : m_path(path)
    , m_key(deriveKey(passphrase))
    , m_runningVersion(runningVersion)
    , m_busyTimeoutMs(busyTimeoutMs) {
    if (!QFile::exists(m_path)) {
        m_opening = openConnection() && createSchema() ? Opening::Created : Opening::Failed;
    } else {
        const bool opened = openConnection();
        if (!opened && !isDamageCode())
            keepUnusable();
        else if (!opened || isDamaged())
            recreate();
        else if (!migrate()) // on success, it tells through m_opening whether one ran
            isDamageCode() ? recreate() : keepUnusable();
    }
    if (m_opening == Opening::Failed) {
        qCCritical(lcDb) << "no usable database; settings and catalogue will not be kept";
        closeConnection();
    }
}

Database::~Database() {
    closeConnection();
}

void Database::keepUnusable() {
    // Locked by another process, no space, no permission: the file may be perfectly good, and
    // deleting it would lose the client key and every installed item's status.
    qCWarning(lcDb) << "database cannot be used now:"
                    << (m_lastError ? sqlite3_errstr(m_lastError) : "cannot open")
                    << "; the file is left as it is";
    m_opening = Opening::Failed;
}

void Database::recreate() {
    closeConnection();
    // One generation is kept, for whatever can still be read from it by hand; the file left in
    // its place starts empty.
    const QString kept = m_path + u".damaged"_s;
    QString error;
    if (FileSystem::rename(m_path, kept, &error)) {
        qCWarning(lcDb) << "database is not readable with its key or is damaged; kept it as" << kept
                        << "and creating it anew";
        const QString journal = m_path + u"-journal"_s;
        if (QFile::exists(journal) && !FileSystem::rename(journal, kept + u"-journal"_s, &error))
            QFile::remove(journal);
    } else {
        qCWarning(lcDb) << "database is not readable with its key or is damaged, and cannot be"
                        << "kept:" << error << "; creating it anew";
        QFile::remove(m_path);
        QFile::remove(m_path + u"-journal"_s);
    }
    m_opening = openConnection() && createSchema() ? Opening::Recreated : Opening::Failed;
}

bool Database::openConnection() {
    m_lastError = 0;
    const QByteArray path = QFile::encodeName(m_path);
    const int opened = sqlite3_open_v2(path.constData(), &m_db,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (opened != SQLITE_OK) {
        qCWarning(lcDb) << "cannot open" << m_path << sqlite3_errmsg(m_db);
        closeConnection();
        return false;
    }
    sqlite3_busy_timeout(m_db, m_busyTimeoutMs);
    // The key goes in by length: it starts with a zero byte.
    if (sqlite3_key(m_db, m_key.constData(), int(m_key.size())) != SQLITE_OK) {
        closeConnection();
        return false;
    }
    // A plain SQLite linked by mistake would accept the key and write an unencrypted file.
    const auto cipher = query("PRAGMA cipher_version", {});
    if (!cipher || cipher->isEmpty()) {
        qCCritical(lcDb) << "SQLite build without encryption; refusing to use the database";
        closeConnection();
        return false;
    }
    return pinCipherSettings() && exec("PRAGMA auto_vacuum = NONE");
}

bool Database::pinCipherSettings() {
    // The values files have been written with (SQLCipher 3 defaults, 1024-byte pages). Another
    // release's defaults must not decide how an existing file is read. Releases that do not
    // know a setting ignore it; those are the ones where it has the value given here anyway.
    struct Setting {
        const char *statement;
        const char *query;
        const char *value;
    };
    static const Setting settings[] = {
        {"PRAGMA cipher_page_size = 1024", "PRAGMA cipher_page_size", "1024"},
        {"PRAGMA kdf_iter = 64000", "PRAGMA kdf_iter", "64000"},
        {"PRAGMA fast_kdf_iter = 2", "PRAGMA fast_kdf_iter", "2"},
        {"PRAGMA cipher_use_hmac = ON", "PRAGMA cipher_use_hmac", "1"},
        {"PRAGMA cipher_hmac_pgno = le", "PRAGMA cipher_hmac_pgno", "le"},
        {"PRAGMA cipher_hmac_salt_mask = \"x'3a'\"", "PRAGMA cipher_hmac_salt_mask", "3a"},
        {"PRAGMA cipher_hmac_algorithm = HMAC_SHA1", "PRAGMA cipher_hmac_algorithm", "HMAC_SHA1"},
        {"PRAGMA cipher_kdf_algorithm = PBKDF2_HMAC_SHA1", "PRAGMA cipher_kdf_algorithm",
         "PBKDF2_HMAC_SHA1"},
        {"PRAGMA cipher_plaintext_header_size = 0", "PRAGMA cipher_plaintext_header_size", "0"},
    };
    for (const Setting &setting : settings) {
        if (!exec(setting.statement))
            return false;
        // A release that reports another value than the one set would read the file wrongly.
        const auto reported = query(setting.query, {});
        if (!reported)
            return false;
        if (!reported->isEmpty()) {
            const QString value = reported->first().first().toString();
            if (value.compare(QLatin1String(setting.value), Qt::CaseInsensitive) != 0) {
                qCCritical(lcDb) << "cipher setting" << setting.query << "is" << value
                                 << "instead of" << setting.value;
                m_lastError = SQLITE_MISUSE;
                return false;
            }
        }
    }
    return true;
}

bool Database::isDamageCode() const {
    // SQLCipher answers a wrong key, and SQLite a file that is no database, with NOTADB.
    return m_lastError == SQLITE_NOTADB || m_lastError == SQLITE_CORRUPT ||
           m_lastError == SQLITE_FORMAT;
}

bool Database::isDamaged() {
    if (!m_db)
        return false;
    const auto tables = query("SELECT name FROM sqlite_master WHERE type = 'table'", {});
    if (!tables)
        return isDamageCode();
    QStringList names;
    for (const QVariantMap &row : *tables)
        names.append(row.value(QStringLiteral("name")).toString());
    for (const char *table : {"item", "chart", "setting"}) {
        if (!names.contains(QLatin1String(table))) {
            qCWarning(lcDb) << "the database has no table" << table;
            return true;
        }
    }
    const auto check = query("PRAGMA quick_check", {});
    if (!check)
        return isDamageCode();
    const bool intact = check->size() == 1 && check->first().first().toString() == u"ok";
    if (!intact)
        qCWarning(lcDb) << "the database fails its integrity check";
    return !intact;
}

sqlite3_stmt *Database::prepared(const char *sql) {
    if (sqlite3_stmt *cached = m_statements.value(sql))
        return cached;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK || !statement) {
        sqlite3_finalize(statement);
        return nullptr;
    }
    m_statements.insert(sql, statement);
    return statement;
}

void Database::closeConnection() {
    for (sqlite3_stmt *statement : std::as_const(m_statements))
        sqlite3_finalize(statement);
    m_statements.clear();
    if (m_db)
        sqlite3_close_v2(m_db);
    m_db = nullptr;
}

bool Database::createSchema() {
    return exec("CREATE TABLE item (itemid TEXT PRIMARY KEY, name TEXT NOT NULL, description "
                "TEXT, developer TEXT, creationtime INTEGER, modificationtime INTEGER, price "
                "INTEGER NOT NULL, type TEXT NOT NULL, selltype TEXT NOT NULL, installcount "
                "INTEGER NOT NULL, avgrate REAL NOT NULL, filesize INTEGER, tag TEXT, status "
                "TEXT NOT NULL, copyright TEXT,offerrate INTEGER)") &&
           exec("CREATE TABLE chart (chartid TEXT PRIMARY KEY, name TEXT NOT NULL, items TEXT "
                "NOT NULL)") &&
           exec("CREATE TABLE setting (key TEXT PRIMARY KEY, value TEXT NOT NULL)") &&
           addSetting(QLatin1String(SettingKey::DbVersion), QString::number(m_runningVersion));
}

bool Database::migrate() {
    // Reading sqlite_master first tells a wrong key or a damaged file from a missing setting.
    const auto schema = query("SELECT count(*) AS tables FROM sqlite_master", {});
    if (!schema)
        return false;
    const auto stored = getSetting(QLatin1String(SettingKey::DbVersion));
    if (stored.failed())
        return false;
    const int version = stored ? int(integerOrZero(*stored)) : 0;
    if (version < kVersion110) {
        m_opening = Opening::Migrated;
        return migrateFromBefore110();
    }
    if (version <= kVersion130) {
        m_opening = Opening::Migrated;
        return migrateHintSections();
    }
    m_opening = Opening::Opened;
    return true;
}

bool Database::migrateFromBefore110() {
    // Each step may fail on a file that already has the columns; the rest are skipped then.
    (void)(exec("UPDATE item SET modificationtime = 0") &&
           exec("ALTER TABLE item ADD COLUMN copyright TEXT") &&
           exec("ALTER TABLE item ADD COLUMN offerrate INTEGER"));
    return addSetting(QLatin1String(SettingKey::DbVersion), QString::number(m_runningVersion));
}

bool Database::migrateHintSections() {
    const auto tutor = getSetting(QLatin1String(SettingKey::Tutor));
    if (tutor.failed())
        return false;
    if (tutor) {
        const QString added = tutor->isEmpty() ? QStringLiteral("childlock;timer")
                                               : *tutor + QStringLiteral(";childlock;timer");
        if (!addSetting(QLatin1String(SettingKey::Tutor), added))
            return false;
    }
    return addSetting(QLatin1String(SettingKey::DbVersion), QString::number(m_runningVersion));
}

bool Database::exec(const char *sql, const Bindings &bindings) {
    if (!m_db)
        return false;
    Statement statement(prepared(sql));
    if (!statement.prepared()) {
        m_lastError = sqlite3_errcode(m_db) & 0xFF;
        qCWarning(lcDb) << "cannot prepare statement:" << sqlite3_errmsg(m_db);
        return false;
    }
    for (const auto &[name, value] : bindings) {
        if (!statement.bind(name, value)) {
            qCWarning(lcDb) << "cannot bind" << name;
            return false;
        }
    }
    int status = statement.step();
    while (status == SQLITE_ROW)
        status = statement.step();
    if (status != SQLITE_DONE) {
        m_lastError = status & 0xFF;
        qCWarning(lcDb) << "statement failed:" << sqlite3_errmsg(m_db);
        return false;
    }
    return true;
}

std::optional<QList<QVariantMap>> Database::query(const char *sql, const Bindings &bindings) {
    if (!m_db)
        return std::nullopt;
    Statement statement(prepared(sql));
    if (!statement.prepared()) {
        m_lastError = sqlite3_errcode(m_db) & 0xFF;
        return std::nullopt;
    }
    for (const auto &[name, value] : bindings) {
        if (!statement.bind(name, value))
            return std::nullopt;
    }
    QList<QVariantMap> rows;
    int status = statement.step();
    while (status == SQLITE_ROW) {
        rows.append(statement.row());
        status = statement.step();
    }
    if (status != SQLITE_DONE) {
        m_lastError = status & 0xFF;
        qCWarning(lcDb) << "query failed:" << sqlite3_errmsg(m_db);
        return std::nullopt;
    }
    return rows;
}

bool Database::addItem(const QString &itemid, const QString &name, const QVariant &price,
                       const QString &type, const QString &selltype, const QVariant &installcount,
                       const QVariant &avgrate, const QString &status,
                       const QVariant &creationtime) {
    if (!m_db)
        return false;
    const CatalogueFields fields{CatalogueFields::text(name), integerOrZero(price),
                                 CatalogueFields::text(type), CatalogueFields::text(selltype),
                                 integerOrZero(installcount), realOrZero(avgrate),
                                 integerOrZero(creationtime)};
    const QByteArray key = itemid.toUtf8();
    const QByteArray state = status.toUtf8();
    const auto bindText = [](sqlite3_stmt *statement, int index, const QByteArray &text) {
        return sqlite3_bind_text(statement, index, text.constData(), int(text.size()),
                                 SQLITE_STATIC) == SQLITE_OK;
    };
    const auto failed = [this](int code, const char *what) {
        m_lastError = code & 0xFF;
        qCWarning(lcDb) << what << sqlite3_errmsg(m_db);
        return false;
    };

    // Every start's login sends the whole catalogue again, and most items are known and
    // unchanged: one look-up by key settles those without a write.
    sqlite3_stmt *lookup = prepared("SELECT name, price, type, selltype, installcount, avgrate, "
                                    "creationtime FROM item WHERE itemid = ?1");
    if (!lookup || !bindText(lookup, 1, key))
        return failed(sqlite3_errcode(m_db), "cannot prepare statement:");
    int found = SQLITE_DONE;
    bool unchanged = false;
    {
        Statement use(lookup);
        found = use.step();
        unchanged = found == SQLITE_ROW && fields.sameAs(lookup);
    }
    if (unchanged)
        return true;
    if (found != SQLITE_ROW && found != SQLITE_DONE)
        return failed(found, "query failed:");
    // A known item takes the new catalogue fields and keeps what the device learnt of it (its
    // status and details); a new one starts with the given status.
    const bool known = found == SQLITE_ROW;
    sqlite3_stmt *write =
        known ? prepared("UPDATE item SET name = ?1, price = ?2, type = ?3, selltype = ?4, "
                         "installcount = ?5, avgrate = ?6, creationtime = ?7 WHERE itemid = ?8")
              : prepared("INSERT INTO item (name, price, type, selltype, installcount, avgrate, "
                         "creationtime, itemid, status, modificationtime, filesize, offerrate) "
                         "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, 0, 0, 0)");
    if (!write || !fields.bind(write, 1) || !bindText(write, 8, key) ||
        (!known && !bindText(write, 9, state)))
        return failed(sqlite3_errcode(m_db), "cannot prepare statement:");
    Statement use(write);
    const int written = use.step();
    return written == SQLITE_DONE || failed(written, "statement failed:");
}

bool Database::addItemInfo(const QString &itemid, const QString &description,
                           const QString &developer, const QVariant &creationtime,
                           const QVariant &modificationtime, const QVariant &filesize,
                           const QString &tag, const QString &copyright,
                           const QVariant &offerrate) {
    return exec("UPDATE item SET description = :description, developer = :developer, "
                "creationtime = :creationtime, modificationtime = :modificationtime, filesize = "
                ":filesize, tag = :tag, copyright = :copyright, offerrate = :offerrate WHERE "
                "itemid = :itemid",
                {{":description", textOrNull(description)},
                 {":developer", textOrNull(developer)},
                 {":creationtime", integerOrZero(creationtime)},
                 {":modificationtime", integerOrZero(modificationtime)},
                 {":filesize", integerOrZero(filesize)},
                 {":tag", textOrNull(tag)},
                 {":copyright", textOrNull(copyright)},
                 {":offerrate", integerOrZero(offerrate)},
                 {":itemid", itemid}});
}

bool Database::updateItemStatus(const QString &itemid, const QString &status) {
    return exec("UPDATE item SET status = :status WHERE itemid = :itemid",
                {{":status", status}, {":itemid", itemid}});
}

bool Database::addChart(const QString &chartid, const QString &name, const QString &items) {
    return exec("INSERT OR REPLACE INTO chart VALUES (:chartid, :name, :items)",
                {{":chartid", chartid}, {":name", textOrNull(name)}, {":items", items}});
}

bool Database::addSetting(const QString &key, const QString &value) {
    return exec("INSERT OR REPLACE INTO setting VALUES (:key, :value)",
                {{":key", key}, {":value", value}});
}

Lookup<ItemRecord> Database::getItem(const QString &itemid) {
    return firstRow(query("SELECT * FROM item WHERE (itemid = :itemid)", {{":itemid", itemid}}),
                    itemRecord);
}

Lookup<ChartRecord> Database::getChart(const QString &chartid) {
    return firstRow(
        query("SELECT * FROM chart WHERE (chartid = :chartid)", {{":chartid", chartid}}),
        chartRecord);
}

Lookup<QString> Database::getSetting(const QString &key) {
    return firstRow(query("SELECT * FROM setting WHERE (key = :key)", {{":key", key}}),
                    [](const QVariantMap &row) { return row.value(u"value"_s).toString(); });
}

std::optional<QString> Database::settingValue(const QString &key) {
    return getSetting(key).record();
}

bool Database::begin() {
    return exec("BEGIN");
}

bool Database::commit() {
    return exec("COMMIT");
}

bool Database::rollback() {
    return exec("ROLLBACK");
}

bool Database::inTransaction() const {
    return m_db && sqlite3_get_autocommit(m_db) == 0;
}
