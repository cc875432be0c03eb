#include "Pelorin.h"

#include "core/Cache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/gestures/GestureManager.h"
#include "platform/FileStorage.h"
#include "platform/LaunchOptions.h"
#include "utils/Configuration.h"
#include "utils/DiagnosticLog.h"
#include "utils/Logging.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QScreen>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(PelorinPlugin)
Q_IMPORT_QML_PLUGIN(PelorinEnginePlugin)
Q_IMPORT_QML_PLUGIN(Pelorin_AppPlugin)

namespace {

int fail(const QString &message) {
    std::fprintf(stderr, "pelorin: %s\n", qPrintable(message));
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Pelorin"));
    QGuiApplication::setOrganizationName(QStringLiteral("Pelorin"));

    QString error;
    const auto options = LaunchOptions::parse(QGuiApplication::arguments(), &error);
    if (!options)
        return fail(error);
    LaunchOptions::setCurrent(*options);
    AudioEngine::setNullOutputRequested(options->nullAudio);
    // Recognisers read the screen density when they are made.
    GestureManager::instance()->setDpi(options->dpi);

    Configuration &configuration = Configuration::instance();
    if (!options->configFile.isEmpty() &&
        !configuration.applyOverrideFile(options->configFile, &error))
        return fail(error);
    if (!configuration.validateComplete(&error))
        return fail(error);
    if (!options->dataDir.isEmpty())
        FileStorage::setApplicationStorageDirectory(options->dataDir);
    if (!Pelorin::claimDataFolder(&error))
        return fail(error);
    DiagnosticLog::install(FileStorage::storagePath(QStringLiteral("pelorin.log")));
    Cache::loadConfiguration();

    if (!Pelorin::loadFont())
        return fail(QStringLiteral("the embedded font cannot be loaded"));

    QQmlApplicationEngine engine;
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    const QSize desktop = QGuiApplication::primaryScreen()->availableSize() * 0.95;
    if (!Pelorin::instance()->start(engine, desktop))
        return fail(QStringLiteral("the window cannot be created"));
    return app.exec();
}
