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

constexpr int kCharts = 100;
constexpr int kItemsPerChart = 100;
constexpr int kRunning = 1004002;
const QString kPassphrase = QStringLiteral("BenchPassphr4s");

QJsonObject loginAnswer() {
    QJsonArray charts;
    for (int c = 0; c < kCharts; ++c) {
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
// catalogue is stored again over itself (the login of every later start).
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
    const API::Data answer = QJsonValue(loginAnswer());
    api.loginSuccess(answer, QVariant());
    for (auto _ : state) {
        if (state.range(0) == Empty) {
            state.PauseTiming();
            emptyTables(other);
            state.ResumeTiming();
        }
        api.loginSuccess(answer, QVariant());
    }
    // A login that failed would look fast: the catalogue must be there.
    sqlite3_stmt *count = nullptr;
    sqlite3_prepare_v2(other, "SELECT count(*) FROM item", -1, &count, nullptr);
    if (sqlite3_step(count) != SQLITE_ROW ||
        sqlite3_column_int(count, 0) != kCharts * kItemsPerChart)
        state.SkipWithError("the catalogue was not stored");
    sqlite3_finalize(count);
    sqlite3_close(other);
    state.SetItemsProcessed(state.iterations() * kCharts * kItemsPerChart);
}

// The floor: the same rows through one prepared statement per table in one transaction.
void BM_BarePreparedInserts(benchmark::State &state) {
    QTemporaryDir dir;
    { Database created(dir.filePath(QStringLiteral("db")), kPassphrase, kRunning); }
    sqlite3 *db = nullptr;
    sqlite3_open(dir.filePath(QStringLiteral("db")).toUtf8().constData(), &db);
    const QByteArray key = Database::deriveKey(kPassphrase);
    sqlite3_key(db, key.constData(), int(key.size()));
    sqlite3_exec(db, "PRAGMA cipher_page_size = 1024", nullptr, nullptr, nullptr);
    sqlite3_stmt *item = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT OR REPLACE INTO item (itemid, name, price, type, selltype, "
                       "installcount, avgrate, status, creationtime, modificationtime, filesize, "
                       "offerrate) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, 'download', ?8, 0, 0, 0)",
                       -1, &item, nullptr);
    sqlite3_stmt *chart = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO chart VALUES (?1, ?2, ?3)", -1, &chart, nullptr);
    const QJsonArray charts = loginAnswer().value(u"charts").toArray();
    const auto storeAll = [&] {
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (const QJsonValue &entry : charts) {
            const QJsonObject c = entry.toObject();
            for (const QJsonValue &value : c.value(u"items").toArray()) {
                const QJsonObject i = value.toObject();
                const QByteArray id = i.value(u"itemid").toString().toUtf8();
                const QByteArray name = i.value(u"name").toString().toUtf8();
                sqlite3_bind_text(item, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(item, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(item, 3, i.value(u"price").toInteger());
                sqlite3_bind_text(item, 4, "story", -1, SQLITE_STATIC);
                sqlite3_bind_text(item, 5, "free", -1, SQLITE_STATIC);
                sqlite3_bind_int64(item, 6, i.value(u"installcount").toInteger());
                sqlite3_bind_double(item, 7, i.value(u"avgrate").toDouble());
                sqlite3_bind_int64(item, 8, i.value(u"creationtime").toInteger());
                sqlite3_step(item);
                sqlite3_reset(item);
            }
            const QByteArray id = c.value(u"chartid").toString().toUtf8();
            const QByteArray name = c.value(u"name").toString().toUtf8();
            const QByteArray items = c.value(u"itemsStr").toString().toUtf8();
            sqlite3_bind_text(chart, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(chart, 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(chart, 3, items.constData(), int(items.size()), SQLITE_TRANSIENT);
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
    sqlite3_finalize(item);
    sqlite3_finalize(chart);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * kCharts * kItemsPerChart);
}

BENCHMARK(BM_StoreLoginAnswer)->Arg(Empty)->Arg(AlreadyStored)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BarePreparedInserts)->Arg(Empty)->Arg(AlreadyStored)->Unit(benchmark::kMillisecond);

} // namespace
