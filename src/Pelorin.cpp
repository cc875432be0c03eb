#include "Pelorin.h"

#include "core/API.h"
#include "core/AppSettings.h"
#include "core/Bazaar.h"
#include "core/Cache.h"
#include "core/Database.h"
#include "core/DisplayMetrics.h"
#include "core/DownloadManager.h"
#include "core/PackageChecker.h"
#include "core/PackageManager.h"
#include "core/ServiceClients.h"
#include "elements/DisplayBridge.h"
#include "elements/Game.h"
#include "elements/ItemPreview.h"
#include "elements/Root.h"
#include "elements/Tutor.h"
#include "elements/home/IconImageProvider.h"
#include "engine/assets/AssetManager.h"
#include "engine/assets/AtlasImageProvider.h"
#include "engine/audio/AudioEngine.h"
#include "engine/ui/PopUpManager.h"
#include "platform/AndroidUtilities.h"
#include "platform/DataFolderLock.h"
#include "platform/FileStorage.h"
#include "platform/LaunchOptions.h"
#include "platform/MemoryPolicy.h"
#include "platform/NetworkInformation.h"
#include "platform/StoreBackend.h"
#include "utils/Configuration.h"
#include "utils/Logging.h"
#include "utils/Utility.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QQmlApplicationEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTranslator>

namespace {

// The views load thumbnails and slides through the QML engine's own network access, which uses
// the process's default TLS settings: a development authority must be trusted there too.
void trustDevelopmentAuthority() {
    const QString caFile = Configuration::instance().value(ConfigKey::CaFile);
    if (caFile.isEmpty())
        return;
    const QList<QSslCertificate> authorities = QSslCertificate::fromPath(caFile, QSsl::Pem);
    if (authorities.isEmpty()) {
        qCWarning(lcStartup) << "no certificate authority in" << caFile;
        return;
    }
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(authorities);
    QSslConfiguration::setDefaultConfiguration(ssl);
}

// A picture once fetched is taken from the disk cache without asking the content host again,
// so it shows at an offline start and at once on a slow link. A picture's address names its
// item and scale, and the catalogue gives it no version to revalidate against.
class CacheFirstAccessManager final : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *data) override {
        // Qt's PreferCache still asks the host once its freshness guess runs out.
        if (operation != GetOperation || !cache() || !cache()->metaData(request.url()).isValid())
            return QNetworkAccessManager::createRequest(operation, request, data);
        QNetworkRequest fromCache(request);
        fromCache.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                               QNetworkRequest::AlwaysCache);
        return QNetworkAccessManager::createRequest(operation, fromCache, data);
    }
};

// The QML engine's network access, with the pictures kept in "cache/pictures" of the storage
// folder. The views' image loads run on a loader thread with an access manager of its own, made
// here too. The managers share the folder; QNetworkDiskCache writes each entry to a temporary
// file and renames it, so none of them sees another's half-written entry.
class PictureCacheFactory final : public QQmlNetworkAccessManagerFactory {
public:
    static constexpr qint64 MaximumBytes = 64 * 1024 * 1024;

    explicit PictureCacheFactory(QString folder)
        : m_folder(std::move(folder)) {}

    // Called on the engine's threads; reads only the folder fixed at construction.
    QNetworkAccessManager *create(QObject *parent) override {
        auto *manager = new CacheFirstAccessManager(parent);
        auto *cache = new QNetworkDiskCache(manager);
        cache->setCacheDirectory(m_folder);
        cache->setMaximumCacheSize(MaximumBytes);
        manager->setCache(cache);
        return manager;
    }

private:
    const QString m_folder;
};

} // namespace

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

void Pelorin::createServices() {
    if (m_db)
        return;
    m_utility = std::make_unique<Utility>();
    const int version = m_utility->getVersion();
    m_db = std::make_unique<Database>(FileStorage::storagePath(QStringLiteral("db")),
                                      Configuration::instance().value(ConfigKey::DbPassphrase),
                                      version);
    // The audio engine opens its device when first asked for: not before a volume is set.
    m_settings = std::make_unique<AppSettings>(
        *m_db, [](double volume) { AudioEngine::instance()->setVolume(volume); });
    m_bazaar =
        std::make_unique<Bazaar>(*m_db, StoreBackend::instance(), m_utility->getClientType());
    m_api = std::make_unique<API>(*m_db, *m_bazaar, *m_settings, version);
    m_installer = std::make_unique<PackageManager>(*m_db);
    m_clients = std::make_unique<ServiceClients>(*m_bazaar, *m_db, *m_api, *m_utility);
    m_clients->connectClients();
    m_tutor = std::make_unique<Tutor>(*m_settings, *PopUpManager::instance());
}

HomePanelScreen::Services Pelorin::homeServices() const {
    return {*m_db,
            *m_api,
            *m_bazaar,
            *m_downloads,
            *m_installer,
            NetworkInformation::instance(),
            *PopUpManager::instance(),
            *m_tutor,
            *m_settings,
            m_metrics,
            m_utility->getVersion(),
            m_utility->getVersionLabel()};
}

Player::Services Pelorin::playerServices() const {
    return {*m_settings, *m_tutor, *PopUpManager::instance(), *m_utility, m_metrics};
}

bool Pelorin::claimDataFolder(QString *error) {
    if (!FileStorage::checkStorageDirectory(error))
        return false;
    // Held until the process ends.
    static DataFolderLock lock(FileStorage::applicationStorageDirectory());
    return lock.tryLock(error);
}

bool Pelorin::loadFont() {
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/IranSans.ttf"));
    if (id < 0 || !QFontDatabase::applicationFontFamilies(id).contains(u"IranSans")) {
        qCCritical(lcStartup) << "the embedded font IranSans cannot be loaded";
        return false;
    }
    QGuiApplication::setFont(QFont(QStringLiteral("IranSans")));
    return true;
}

bool Pelorin::loadTranslation(const QLocale &locale) {
    static QTranslator translator;
    QCoreApplication::removeTranslator(&translator);
    if (!translator.load(locale, QStringLiteral("pelorin"), QStringLiteral("_"),
                         QStringLiteral(":/i18n")))
        return false;
    return QCoreApplication::installTranslator(&translator);
}

void Pelorin::setPhase(Phase phase) {
    m_phase = phase;
    Q_EMIT phaseChanged();
}

double Pelorin::splashScale() const {
    return m_metrics.stageWidth / (1080.0 / (4 - m_metrics.scaleFactor));
}

bool Pelorin::start(QQmlApplicationEngine &engine, QSize availableDesktop) {
    MemoryPolicy::returnLargeBlocksToSystem();
    // The service clients come first; asking them for the client key opens the database.
    createServices();

    AndroidUtilities &device = AndroidUtilities::instance();
    const QSize screen = DisplayMetrics::measureScreen(device);
    m_metrics = DisplayMetrics::compute(screen, device.screenDpi());
    if (!m_downloads)
        m_downloads = std::make_unique<DownloadManager>(*m_installer, m_metrics.scaleFactor);
    device.setKeepAwake(true);
    qCInfo(lcStartup) << "screen" << screen << "scale factor" << m_metrics.scaleFactor << "stage"
                      << m_metrics.stageWidth << "x" << m_metrics.stageHeight;

    // The desktop shows the phone's screen, shrunk to fit the desktop when it is larger.
    const double fit = std::min({1.0, availableDesktop.width() / double(screen.width()),
                                 availableDesktop.height() / double(screen.height())});
    m_windowSize = QSize(int(screen.width() * fit), int(screen.height() * fit));

    m_assets = std::make_unique<AssetManager>(m_metrics.scaleFactor);
    DisplayBridge::provide(engine, m_metrics);
    engine.addImageProvider(QStringLiteral("atlas"), new AtlasImageProvider(m_assets.get()));
    engine.addImageProvider(QStringLiteral("icons"), new IconImageProvider);
    trustDevelopmentAuthority();
    // The storage folder is fixed for the process, and an engine keeps its factory.
    if (!m_networkFactory)
        m_networkFactory = std::make_unique<PictureCacheFactory>(
            FileStorage::storagePath(QStringLiteral("cache/pictures")));
    engine.setNetworkAccessManagerFactory(m_networkFactory.get());

    const QString splash = FileStorage::applicationDirectory() +
                           QStringLiteral("/images/%1x/logotype.png").arg(m_metrics.scaleFactor);
    if (QFile::exists(splash))
        m_splashSource = QUrl::fromLocalFile(splash);
    else
        qCWarning(lcStartup) << "no splash image at" << splash;

    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreated, this,
        [this](QObject *object, const QUrl &) {
            if (object)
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
    Root::instance()->construct(*m_settings,
                                [this] { return Game::create(homeServices(), playerServices()); });
    setPhase(Phase::RootCreated);
    const QString folder = FileStorage::applicationDirectory() +
                           QStringLiteral("/textures/%1x").arg(m_metrics.scaleFactor);
    m_assets->enqueue(folder);
    m_assets->loadQueue([this] { onTexturesLoaded(); });
}

void Pelorin::onTexturesLoaded() {
    if (m_assets->atlasNames().isEmpty())
        qCWarning(lcStartup) << "no texture atlas loaded; screens will lack their textures";
    Root::instance()->start(m_assets.get());
    m_splashSource.clear();
    Q_EMIT splashChanged();
    const QString playDir = LaunchOptions::current().playDir;
    if (playDir.isEmpty())
        Root::instance()->showScene(QStringLiteral("Game"));
    else
        openPreview(playDir);
    setPhase(Phase::MainSceneShown);
}

void Pelorin::openPreview(const QString &itemFolder) {
    auto *preview =
        new ItemPreview(itemFolder, playerServices(), LaunchOptions::current().watch, this);
    connect(preview, &ItemPreview::closed, qApp, &QCoreApplication::quit);
    connect(preview, &ItemPreview::reloaded, this, [preview](const QStringList &lines) {
        PackageChecker::print(
            {QStringLiteral("%1 loaded, %2 to fix").arg(preview->itemFolder()).arg(lines.size())});
        PackageChecker::print(lines);
    });
    preview->open();
}
