#include "Pelorin.h"

#include "AppServices.h"
#include "ImageProviders.h"
#include "PreviewMode.h"
#include "ViewNetworkAccess.h"
#include "core/DisplayMetrics.h"
#include "elements/DisplayBridge.h"
#include "elements/Game.h"
#include "elements/Root.h"
#include "engine/assets/AssetManager.h"
#include "engine/display/FramePacer.h"
#include "engine/ui/PopUpManager.h"
#include "platform/AndroidUtilities.h"
#include "platform/DataFolderLock.h"
#include "platform/FileStorage.h"
#include "platform/LaunchOptions.h"
#include "platform/MemoryPolicy.h"
#include "platform/NetworkInformation.h"
#include "utils/Configuration.h"
#include "utils/Logging.h"

#include <QQmlApplicationEngine>
#include <QWindow>

Pelorin *Pelorin::instance() {
    static Pelorin *pelorin = new Pelorin; // lives as long as the process
    return pelorin;
}

Pelorin *Pelorin::create(QQmlEngine *, QJSEngine *) {
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

Pelorin::Pelorin() = default;
Pelorin::~Pelorin() = default;

AppServices &Pelorin::services() {
    if (!m_services)
        m_services = std::make_unique<AppServices>();
    return *m_services;
}

Database *Pelorin::database() const {
    return m_services ? &m_services->database() : nullptr;
}

AppSettings *Pelorin::settings() const {
    return m_services ? &m_services->settings() : nullptr;
}

API *Pelorin::api() const {
    return m_services ? &m_services->api() : nullptr;
}

const DisplayMetrics &Pelorin::metrics() const {
    static const DisplayMetrics unmeasured;
    return m_services ? m_services->metrics() : unmeasured;
}

bool Pelorin::claimDataFolder(QString *error) {
    if (!FileStorage::checkStorageDirectory(error))
        return false;
    // Held until the process ends.
    static DataFolderLock lock(FileStorage::applicationStorageDirectory());
    return lock.tryLock(error);
}

void Pelorin::setPhase(Phase phase) {
    m_phase = phase;
    Q_EMIT phaseChanged();
}

QSize Pelorin::fitWindow(QSize screen, QSize availableDesktop) {
    const double fit = std::min({1.0, availableDesktop.width() / double(screen.width()),
                                 availableDesktop.height() / double(screen.height())});
    return QSize(int(screen.width() * fit), int(screen.height() * fit));
}

bool Pelorin::start(QQmlApplicationEngine &engine, QSize availableDesktop) {
    MemoryPolicy::returnLargeBlocksToSystem();
    // The service clients come first; asking them for the client key opens the database.
    AppServices &app = services();

    AndroidUtilities &device = AndroidUtilities::instance();
    const QSize screen = DisplayMetrics::measureScreen(device);
    const DisplayMetrics metrics = DisplayMetrics::compute(screen, device.screenDpi());
    app.measured(metrics);
    device.setKeepAwake(true);
    qCInfo(lcStartup) << "screen" << screen << "scale factor" << metrics.scaleFactor << "stage"
                      << metrics.stageWidth << "x" << metrics.stageHeight;
    m_windowSize = fitWindow(screen, availableDesktop);

    m_assets = std::make_unique<AssetManager>(metrics.scaleFactor);
    DisplayBridge::provide(engine, metrics);
    ImageProviders::install(engine, *m_assets);
    if (const QString caFile = Configuration::instance().value(ConfigKey::CaFile);
        !caFile.isEmpty())
        ViewNetworkAccess::trustAuthorities(caFile);
    // The storage folder is fixed for the process, and an engine keeps its factory.
    if (!m_networkFactory)
        m_networkFactory = std::make_unique<ViewNetworkAccess>(
            FileStorage::storagePath(QStringLiteral("cache/pictures")),
            NetworkInformation::instance());
    engine.setNetworkAccessManagerFactory(m_networkFactory.get());
    m_splash = Splash(FileStorage::applicationDirectory(), metrics);

    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, this,
        [this](QObject *object, const QUrl &) {
            if (!object)
                return;
            // Every frame of the window is paced, not only those of the display views.
            FramePacer::of(qobject_cast<QWindow *>(object));
            onRootCreated();
        },
        Qt::SingleShotConnection);
    setPhase(Phase::EngineStarted);
    // Qt 6.4 keeps the QML modules at the resource root and has no loadFromModule.
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.load(QUrl(QStringLiteral("qrc:/Pelorin/App/Main.qml")));
    return !engine.rootObjects().isEmpty();
}

void Pelorin::onRootCreated() {
    Root::instance()->construct(m_services->settings(), [this] {
        return Game::create(
            m_services->home(NetworkInformation::instance(), *PopUpManager::instance(), *m_assets),
            m_services->player());
    });
    setPhase(Phase::RootCreated);
    const QString folder = FileStorage::applicationDirectory() +
                           QStringLiteral("/textures/%1x").arg(m_services->metrics().scaleFactor);
    m_assets->enqueue(folder);
    m_assets->loadQueue([this] { onTexturesLoaded(); });
}

void Pelorin::onTexturesLoaded() {
    if (m_assets->atlasNames().isEmpty())
        qCWarning(lcStartup) << "no texture atlas loaded; screens will lack their textures";
    m_splash.clear();
    Q_EMIT splashChanged();
    const LaunchOptions &options = LaunchOptions::current();
    if (options.playDir.isEmpty())
        Root::instance()->showScene(QStringLiteral("Game"));
    else
        PreviewMode::open(options.playDir, m_services->player(), options.watch, this);
    setPhase(Phase::MainSceneShown);
}
