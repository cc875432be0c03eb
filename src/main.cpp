#include "AppText.h"
#include "Pelorin.h"

#include "core/PackageChecker.h"
#include "engine/audio/AudioEngine.h"
#include "engine/gestures/GestureManager.h"
#include "platform/FileStorage.h"
#include "platform/LaunchOptions.h"
#include "utils/Configuration.h"
#include "utils/DiagnosticLog.h"

#include <QGuiApplication>
#include <QLocale>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QScreen>
#include <QtQml/QQmlExtensionPlugin>

#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(PelorinPlugin)
Q_IMPORT_QML_PLUGIN(PelorinEnginePlugin)
Q_IMPORT_QML_PLUGIN(Pelorin_AppPlugin)

namespace {

int fail(const QString &message) {
    std::fprintf(stderr, "pelorin: %s\n", qPrintable(message));
    return 2;
}

// The lines are the whole answer; the runtime's own log of the same faults would repeat them.
int check(const QString &itemFolder) {
    QLoggingCategory::setFilterRules(QStringLiteral("pelorin.*=false"));
    const QStringList lines = PackageChecker::check(itemFolder);
    PackageChecker::print(lines);
    return lines.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
    // The package check and the usage run where there is no display, so they get no GUI
    // application.
    const std::unique_ptr<QCoreApplication> app(LaunchOptions::runsWithoutDisplay(argc, argv)
                                                    ? new QCoreApplication(argc, argv)
                                                    : new QGuiApplication(argc, argv));
    QCoreApplication::setApplicationName(QStringLiteral("Pelorin"));
    QCoreApplication::setOrganizationName(QStringLiteral("Pelorin"));

    QString error;
    const auto options = LaunchOptions::parse(QCoreApplication::arguments(), &error);
    if (!options)
        return fail(error);
    if (!options->helpText.isEmpty()) {
        std::fputs(qPrintable(options->helpText), stdout);
        return 0;
    }
    if (!options->checkDir.isEmpty())
        return check(options->checkDir);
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

    AppText::loadTranslation(QLocale::system());
    if (!AppText::loadFont())
        return fail(QStringLiteral("the embedded font cannot be loaded"));

    QQmlApplicationEngine engine;
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, app.get(),
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    const QSize desktop = QGuiApplication::primaryScreen()->availableSize() * 0.95;
    if (!Pelorin::instance()->start(engine, desktop))
        return fail(QStringLiteral("the window cannot be created"));
    return QCoreApplication::exec();
}
