#include "core/API.h"
#include "core/AppSettings.h"
#include "core/Bazaar.h"
#include "core/Database.h"
#include "core/ServiceConfiguration.h"
#include "core/SettingKeys.h"
#include "platform/Analytics.h"
#include "platform/StoreBackend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#define SQLITE_HAS_CODEC 1
#include <sqlcipher/sqlite3.h>

namespace {

constexpr int kItemsPerChart = 100;
constexpr int kRunning = 1004002;
const QString kPassphrase = QStringLiteral("BenchPassphr4s");

// A catalogue of `items` items in charts of 100.
QJsonObject loginAnswer(int items) {
    QJsonArray charts;
    for (int c = 0; c < items / kItemsPerChart; ++c) {
        QJsonArray items;
        QStringList ids;
        for (int i = 0; i < kItemsPerChart; ++i) {
            const QString id = QString::number(c * kItemsPerChart + i);
            ids.append(id);
            items.append(
                QJsonObject{{QStringLiteral("itemid"), id},
                            {QStringLiteral("name"), QString(QStringLiteral("قصه شماره ") + id)},
                            {QStringLiteral("price"), 0},
                            {QStringLiteral("type"), QStringLiteral("story")},
                            {QStringLiteral("selltype"), QStringLiteral("free")},
                            {QStringLiteral("installcount"), i * 3},
                            {QStringLiteral("avgrate"), 4.25},
                            {QStringLiteral("creationtime"), 1500000000 + i}});
        }
        charts.append(QJsonObject{{QStringLiteral("chartid"), QStringLiteral("chart%1").arg(c)},
                                  {QStringLiteral("name"), QStringLiteral("فهرست %1").arg(c)},
                                  {QStringLiteral("items"), items},
                                  {QStringLiteral("itemsStr"), ids.join(u';')}});
    }
    return QJsonObject{{QStringLiteral("update"),
                        QJsonObject{{QStringLiteral("version"), QStringLiteral("1004002")}}},
                       {QStringLiteral("charts"), charts},
                       {QStringLiteral("lastlogintime"), QStringLiteral("1500000000;1499990000")}};
}

// Argument 0: every iteration stores into emptied tables (a first login). Argument 1: the same
// catalogue is stored again over itself (the login of every later start). Argument 2: the
// number of items.
enum Catalogue { Empty = 0, AlreadyStored = 1 };

void emptyTables(sqlite3 *db) {
    sqlite3_exec(db, "DELETE FROM item; DELETE FROM chart", nullptr, nullptr, nullptr);
}

// The application's path: the login handler storing the answer through Database.
void BM_StoreLoginAnswer(benchmark::State &state) {
    QTemporaryDir dir;
    Database db(dir.filePath(QStringLiteral("db")), kPassphrase, kRunning);
    db.addSetting(QLatin1String(SettingKey::ClientKey), QStringLiteral("bench-device"));
    AppSettings settings(db);
    const ServiceConfiguration config;
    Bazaar bazaar(db, StoreBackend::instance(), QStringLiteral("android"), config);
    const auto analytics = Analytics::create();
    API api(db, bazaar, settings, config, *analytics, kRunning);
    // A second connection empties the tables between iterations, outside the timing.
    sqlite3 *other = nullptr;
    sqlite3_open(dir.filePath(QStringLiteral("db")).toUtf8().constData(), &other);
    const QByteArray key = Database::deriveKey(kPassphrase);
    sqlite3_key(other, key.constData(), int(key.size()));
    const int items = int(state.range(1));
    const API::Data answer = QJsonValue(loginAnswer(items));
    api.handleLoginAnswer(answer, QVariant());
    for (auto _ : state) {
        if (state.range(0) == Empty) {
            state.PauseTiming();
            emptyTables(other);
            state.ResumeTiming();
        }
        api.handleLoginAnswer(answer, QVariant());
    }
    // A login that failed would look fast: the catalogue must be there.
    sqlite3_stmt *count = nullptr;
    sqlite3_prepare_v2(other, "SELECT count(*) FROM item", -1, &count, nullptr);
    if (sqlite3_step(count) != SQLITE_ROW || sqlite3_column_int(count, 0) != items)
        state.SkipWithError("the catalogue was not stored");
    sqlite3_finalize(count);
    sqlite3_close(other);
    state.SetItemsProcessed(state.iterations() * items);
}

// The floor: the statements the application runs for each item and chart (a look-up by key,
// then an insert of a new item, nothing for a known one that is unchanged), prepared once,
// bound by position and run in one transaction, without the answer's checks or the bindings'
// conversions.
void BM_BarePreparedStatements(benchmark::State &state) {
    QTemporaryDir dir;
    { Database created(dir.filePath(QStringLiteral("db")), kPassphrase, kRunning); }
    sqlite3 *db = nullptr;
    sqlite3_open(dir.filePath(QStringLiteral("db")).toUtf8().constData(), &db);
    const QByteArray key = Database::deriveKey(kPassphrase);
    sqlite3_key(db, key.constData(), int(key.size()));
    // The application's cipher settings are SQLCipher 3's defaults but for the page size.
    sqlite3_exec(db, "PRAGMA cipher_page_size = 1024", nullptr, nullptr, nullptr);
    sqlite3_stmt *lookup = nullptr;
    sqlite3_prepare_v2(db,
                       "SELECT name, price, type, selltype, installcount, avgrate, creationtime "
                       "FROM item WHERE itemid = ?1",
                       -1, &lookup, nullptr);
    sqlite3_stmt *item = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO item (name, price, type, selltype, installcount, avgrate, "
                       "creationtime, itemid, status, modificationtime, filesize, offerrate) "
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 'download', 0, 0, 0)",
                       -1, &item, nullptr);
    sqlite3_stmt *chart = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO chart VALUES (?1, ?2, ?3)", -1, &chart, nullptr);
    const int items = int(state.range(1));
    const QJsonArray charts = loginAnswer(items).value(u"charts").toArray();
    const auto storeAll = [&] {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const QJsonValue &entry : charts) {
            const QJsonObject c = entry.toObject();
            for (const QJsonValue &value : c.value(u"items").toArray()) {
                const QJsonObject i = value.toObject();
                const QByteArray id = i.value(u"itemid").toString().toUtf8();
                const QByteArray name = i.value(u"name").toString().toUtf8();
                const qint64 price = i.value(u"price").toInteger();
                const qint64 installs = i.value(u"installcount").toInteger();
                const double rate = i.value(u"avgrate").toDouble();
                const qint64 created = i.value(u"creationtime").toInteger();
                sqlite3_bind_text(lookup, 1, id.constData(), int(id.size()), SQLITE_STATIC);
                const bool known = sqlite3_step(lookup) == SQLITE_ROW;
                const bool unchanged =
                    known && sqlite3_column_bytes(lookup, 0) == name.size() &&
                    memcmp(sqlite3_column_text(lookup, 0), name.constData(), name.size()) == 0 &&
                    sqlite3_column_int64(lookup, 1) == price &&
                    qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(lookup, 2)),
                            "story") == 0 &&
                    qstrcmp(reinterpret_cast<const char *>(sqlite3_column_text(lookup, 3)),
                            "free") == 0 &&
                    sqlite3_column_int64(lookup, 4) == installs &&
                    sqlite3_column_double(lookup, 5) == rate &&
                    sqlite3_column_int64(lookup, 6) == created;
                sqlite3_reset(lookup);
                if (known) {
                    if (!unchanged)
                        state.SkipWithError("the floor only stores new or unchanged items");
                    continue;
                }
                sqlite3_bind_text(item, 1, name.constData(), int(name.size()), SQLITE_STATIC);
                sqlite3_bind_int64(item, 2, price);
                sqlite3_bind_text(item, 3, "story", -1, SQLITE_STATIC);
                sqlite3_bind_text(item, 4, "free", -1, SQLITE_STATIC);
                sqlite3_bind_int64(item, 5, installs);
                sqlite3_bind_double(item, 6, rate);
                sqlite3_bind_int64(item, 7, created);
                sqlite3_bind_text(item, 8, id.constData(), int(id.size()), SQLITE_STATIC);
                sqlite3_step(item);
                sqlite3_reset(item);
            }
            const QByteArray id = c.value(u"chartid").toString().toUtf8();
            const QByteArray name = c.value(u"name").toString().toUtf8();
            const QByteArray list = c.value(u"itemsStr").toString().toUtf8();
            sqlite3_bind_text(chart, 1, id.constData(), int(id.size()), SQLITE_STATIC);
            sqlite3_bind_text(chart, 2, name.constData(), int(name.size()), SQLITE_STATIC);
            sqlite3_bind_text(chart, 3, list.constData(), int(list.size()), SQLITE_STATIC);
            sqlite3_step(chart);
            sqlite3_reset(chart);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    };
    storeAll();
    for (auto _ : state) {
        if (state.range(0) == Empty) {
            state.PauseTiming();
            emptyTables(db);
            state.ResumeTiming();
        }
        storeAll();
    }
    sqlite3_finalize(lookup);
    sqlite3_finalize(item);
    sqlite3_finalize(chart);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * items);
}

BENCHMARK(BM_StoreLoginAnswer)
    ->ArgsProduct({{Empty, AlreadyStored}, {10000, 50000}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePreparedStatements)
    ->ArgsProduct({{Empty, AlreadyStored}, {10000, 50000}})
    ->Unit(benchmark::kMillisecond);

} // namespace
