#include "Pelorin.h"

#include "core/Cache.h"
#include "core/DisplayMetrics.h"
#include "core/ServiceClients.h"
#include "elements/Player.h"
#include "elements/Root.h"
#include "elements/home/IconImageProvider.h"
#include "engine/assets/AssetManager.h"
#include "engine/assets/AtlasImageProvider.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/PopUpManager.h"
#include "platform/AndroidUtilities.h"
#include "platform/FileStorage.h"
#include "platform/LaunchOptions.h"
#include "utils/Configuration.h"
#include "utils/Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QLockFile>
#include <QQmlApplicationEngine>
#include <QSslCertificate>
#include <QSslConfiguration>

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

bool Pelorin::claimDataFolder(QString *error) {
    if (!FileStorage::checkStorageDirectory(error))
        return false;
    // Held until the process ends; a lock left by a process that died is taken over.
    static QLockFile lock(FileStorage::storagePath(QStringLiteral("db.lock")));
    lock.setStaleLockTime(0);
    if (lock.tryLock(0))
        return true;
    qint64 pid = 0;
    QString host, application;
    lock.getLockInfo(&pid, &host, &application);
    *error = lock.error() == QLockFile::LockFailedError
                 ? QStringLiteral("the data folder %1 is in use by another Pelorin (process %2)")
                       .arg(FileStorage::applicationStorageDirectory())
                       .arg(pid)
                 : QStringLiteral("the data folder %1 cannot be locked")
                       .arg(FileStorage::applicationStorageDirectory());
    return false;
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

void Pelorin::setPhase(Phase phase) {
    m_phase = phase;
    Q_EMIT phaseChanged();
}

double Pelorin::splashScale() const {
    return Cache::StageWidth / (1080.0 / (4 - m_scaleFactor));
}

bool Pelorin::start(QQmlApplicationEngine &engine, QSize availableDesktop) {
    // The service clients come first; asking them for the client key opens the database.
    ServiceClients::setUp();

    AndroidUtilities &device = AndroidUtilities::instance();
    const QSize screen = DisplayMetrics::measureScreen(device);
    const DisplayMetrics metrics = DisplayMetrics::compute(screen);
    metrics.applyToCache();
    m_scaleFactor = metrics.scaleFactor;
    device.setKeepAwake(true);
    qCInfo(lcStartup) << "screen" << screen << "scale factor" << m_scaleFactor << "stage"
                      << Cache::StageWidth << "x" << Cache::StageHeight;

    // The desktop shows the phone's screen, shrunk to fit the desktop when it is larger.
    const double fit = std::min({1.0, availableDesktop.width() / double(screen.width()),
                                 availableDesktop.height() / double(screen.height())});
    m_windowSize = QSize(int(screen.width() * fit), int(screen.height() * fit));

    m_assets = std::make_unique<AssetManager>(m_scaleFactor);
    engine.addImageProvider(QStringLiteral("atlas"), new AtlasImageProvider(m_assets.get()));
    engine.addImageProvider(QStringLiteral("icons"), new IconImageProvider);
    trustDevelopmentAuthority();

    const QString splash = FileStorage::applicationDirectory() +
                           QStringLiteral("/images/%1x/logotype.png").arg(m_scaleFactor);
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
    Root::instance()->construct();
    setPhase(Phase::RootCreated);
    const QString folder =
        FileStorage::applicationDirectory() + QStringLiteral("/textures/%1x").arg(m_scaleFactor);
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
    // A content author's try of an unpacked package: the player alone, and leaving it ends the
    // program.
    const QString folder = QDir(itemFolder).absolutePath();
    qCInfo(lcStartup) << "previewing the item folder" << folder;
    auto *player = new Player(QFileInfo(folder).fileName(), folder);
    PopUpManager &popUps = *PopUpManager::instance();
    player->addEventListener(MyEvent::playerBack, [player, &popUps](const MyEvent &) {
        player->unload();
        popUps.removePopUp(player, true);
        QCoreApplication::quit();
    });
    BackKey::instance()->install([&popUps] { BackKey::instance()->actOnTopmost(popUps); });
    popUps.addPopUp(player, Player::view(), true, false);
    player->LoadData();
}
