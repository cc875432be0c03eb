// Building the home page for 50 charts of 8 items from the stored catalogue, up to the first
// frame rendered offscreen. Every iteration rebuilds the page the way a login outcome does.
#include "AppText.h"
#include "Pelorin.h"
#include "core/API.h"
#include "core/Database.h"
#include "core/SettingKeys.h"
#include "platform/FileStorage.h"
#include "platform/LaunchOptions.h"
#include "utils/Configuration.h"
#include "utils/Utility.h"

#include <QDateTime>
#include <QEventLoop>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <benchmark/benchmark.h>

Q_IMPORT_QML_PLUGIN(PelorinPlugin)
Q_IMPORT_QML_PLUGIN(PelorinEnginePlugin)
Q_IMPORT_QML_PLUGIN(Pelorin_AppPlugin)

namespace {

constexpr int kCharts = 50;
constexpr int kItemsPerChart = 8;

void storeCatalogue(Database &db) {
    static const char *const types[] = {"story", "song", "lullaby", "newborn", "game"};
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    QStringList homepage;
    db.begin();
    for (int c = 0; c < kCharts; ++c) {
        QStringList items;
        for (int i = 0; i < kItemsPerChart; ++i) {
            const QString id = QString::number(1000 + c * kItemsPerChart + i);
            db.addItem(id, QStringLiteral("مورد %1").arg(id), 0, QLatin1String(types[i % 5]),
                       QStringLiteral("free"), 1, 4.0, QStringLiteral("download"),
                       now - i * 100000);
            items << id;
        }
        const QString chartid = QStringLiteral("chart%1").arg(c);
        db.addChart(chartid, QStringLiteral("فهرست %1").arg(c), items.join(QLatin1Char(';')));
        homepage << chartid;
    }
    db.addSetting(QLatin1String(SettingKey::HomePage), homepage.join(QLatin1Char(';')));
    db.addSetting(QLatin1String(SettingKey::LastLoginTime), QStringLiteral("%1;%1").arg(now));
    db.commit();
}

QQuickWindow *window = nullptr;

void BM_BuildHomePageToFirstFrame(benchmark::State &state) {
    for (auto _ : state) {
        Q_EMIT Pelorin::instance()->api()->loginFailure();
        benchmark::DoNotOptimize(window->grabWindow());
    }
}

BENCHMARK(BM_BuildHomePageToFirstFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);

    QTemporaryDir storage;
    FileStorage::setApplicationStorageDirectory(storage.path());
    LaunchOptions options;
    options.offline = true; // build from the stored catalogue, no requests
    options.nullAudio = true;
    LaunchOptions::setCurrent(options);
    if (!AppText::loadFont())
        return 1;
    {
        // Stored before the start, on a connection of its own, as a previous run leaves it.
        Database db(FileStorage::storagePath(QStringLiteral("db")),
                    Configuration::instance().value(ConfigKey::DbPassphrase),
                    Utility().getVersion());
        storeCatalogue(db);
    }

    QQmlApplicationEngine engine;
    Pelorin *pelorin = Pelorin::instance();
    if (!pelorin->start(engine, QSize(4000, 4000)))
        return 1;
    QEventLoop loop;
    QObject::connect(pelorin, &Pelorin::phaseChanged, &loop, [&] {
        if (pelorin->phase() == Pelorin::Phase::MainSceneShown)
            loop.quit();
    });
    QTimer::singleShot(20000, &loop, [&] { loop.exit(1); });
    if (pelorin->phase() != Pelorin::Phase::MainSceneShown && loop.exec() != 0)
        return 1;
    window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
