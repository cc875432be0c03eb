#pragma once

#include "core/DatabaseRecords.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

struct sqlite3;
struct sqlite3_stmt;

// The encrypted catalogue store (items, charts, settings) on one SQLCipher connection.
// Look-ups tell a missing row from a failed statement; writes return false and log the error.
class Database {
public:
    // How long a statement waits for a lock held by another connection before it fails.
    static constexpr int DefaultBusyTimeoutMs = 5000;

    // Opens (creating or migrating) the file at path. runningVersion is the version code
    // written as "dbversion".
    Database(const QString &path, const QString &passphrase, int runningVersion,
             int busyTimeoutMs = DefaultBusyTimeoutMs);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    bool addItem(const QString &itemid, const QString &name, const QVariant &price,
                 const QString &type, const QString &selltype, const QVariant &installcount,
                 const QVariant &avgrate, const QString &status, const QVariant &creationtime);
    bool addItemInfo(const QString &itemid, const QString &description, const QString &developer,
                     const QVariant &creationtime, const QVariant &modificationtime,
                     const QVariant &filesize, const QString &tag, const QString &copyright,
                     const QVariant &offerrate);
    bool updateItemStatus(const QString &itemid, const QString &status);
    bool addChart(const QString &chartid, const QString &name, const QString &items);
    bool addSetting(const QString &key, const QString &value);

    Lookup<ItemRecord> getItem(const QString &itemid);
    Lookup<ChartRecord> getChart(const QString &chartid);
    // The setting's value.
    Lookup<QString> getSetting(const QString &key);
    // The value of a setting, or none if it is absent or the query failed.
    std::optional<QString> settingValue(const QString &key);

    bool begin();
    bool commit();
    bool rollback();
    bool inTransaction() const;

    // True when the connection is open on an encrypting SQLite build.
    bool isOpen() const { return m_db != nullptr; }
    // How the file was found at opening, for the diagnostic log and tests. Recreated keeps the
    // unusable file beside the new one, as path + ".damaged" (one generation). Failed leaves the
    // file as it was: it was locked, unreadable for want of permission or space, or a
    // statement failed for a reason that is no sign of damage.
    enum class Opening { Created, Opened, Migrated, Recreated, Failed };
    Opening opening() const { return m_opening; }

    // The 16-byte key: the passphrase length as big-endian uint16, then its bytes.
    static QByteArray deriveKey(const QString &passphrase);

private:
    using Bindings = QList<QPair<const char *, QVariant>>;

    bool openConnection();
    // Fixes every cipher setting that decides the file format to the values the files have.
    bool pinCipherSettings();
    void closeConnection();
    // True when the file's content itself is unusable: not a database, not decryptable with
    // the key, failing its integrity check, or without the tables.
    bool isDamaged();
    void recreate();
    void keepUnusable();
    bool isDamageCode() const;
    bool createSchema();
    bool migrate();
    bool migrateFromBefore110();
    bool migrateHintSections();
    bool exec(const char *sql, const Bindings &bindings = {});
    // Each row maps column names to values; none when the statement failed.
    std::optional<QList<QVariantMap>> query(const char *sql, const Bindings &bindings);
    // Prepared once per connection and reused: a login stores thousands of items.
    sqlite3_stmt *prepared(const char *sql);

    QString m_path;
    QByteArray m_key;
    int m_runningVersion;
    int m_busyTimeoutMs;
    sqlite3 *m_db = nullptr;
    // The primary result code of the last statement that failed.
    int m_lastError = 0;
    QHash<const char *, sqlite3_stmt *> m_statements;
    Opening m_opening = Opening::Failed;
};
