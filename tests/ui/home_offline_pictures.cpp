// Pictures at an offline start: the application starts online once and sees the home page's
// thumbnails; then a second process starts offline on the same storage folder, with the
// content host gone. It shows what the first one saw, and the placeholder where a picture is
// missing. And pictures changed on the content host between two online starts: the second
// start shows the stored ones at once and takes in the new one.

#include "AppText.h"
#include "Pelorin.h"
#include "core/AppSettings.h"
#include "elements/Game.h"
#include "elements/Root.h"
#include "elements/dialogs/ItemPanel.h"
#include "elements/dialogs/NoInternetPanel.h"
#include "elements/home/HomePageModel.h"
#include "elements/screens/HomePanelScreen.h"
#include "engine/ui/PopUpManager.h"
#include "platform/FileStorage.h"
#include "platform/LaunchOptions.h"
#include "support/DevServer.h"
#include "support/TestStorage.h"
#include "support/ViewTestSupport.h"
#include "utils/Configuration.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// What the online start hands to the offline one.
constexpr char StorageVariable[] = "PELORIN_TEST_OFFLINE_STORAGE";
constexpr char DomainVariable[] = "PELORIN_TEST_OFFLINE_DOMAIN";
constexpr char ContentHostVariable[] = "PELORIN_TEST_OFFLINE_CONTENT_HOST";
// A thumbnail taken out of the picture cache, which must show the placeholder.
constexpr char MissingVariable[] = "PELORIN_TEST_OFFLINE_MISSING";

constexpr int ImageReady = 1;
constexpr int ImageLoading = 2;
constexpr int ImageError = 3;

// The application's start-up on the process's storage folder, up to a built home page.
class Application {
public:
    Application() {
        EXPECT_TRUE(AppText::loadFont());
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->setOutputWarningsToStandardError(false);
        QObject::connect(m_engine.get(), &QQmlEngine::warnings,
                         [this](const QList<QQmlError> &w) { m_warnings += w; });
        Pelorin *pelorin = Pelorin::instance();
        EXPECT_TRUE(pelorin->start(*m_engine, QSize(4000, 4000)));
        QSignalSpy phases(pelorin, &Pelorin::phaseChanged);
        while (pelorin->phase() != Pelorin::Phase::MainSceneShown && phases.wait(20000)) {
        }
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().value(0));
        if (!m_window || !Root::instance()->game())
            return;
        HomePageModel *rows = Root::instance()->game()->homeScreen()->page()->rows();
        QSignalSpy built(rows, &HomePageModel::countChanged);
        while (rows->count() == 0 && built.wait(20000)) {
        }
    }

    ~Application() {
        PopUpManager::instance()->removeAllPopUps();
        Root::instance()->showScene(QString());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        m_engine.reset();
    }

    bool started() const {
        return m_window && Root::instance()->game() &&
               Root::instance()->game()->homeScreen()->page()->rows()->count() > 0;
    }

    // The thumbnails on screen once none of them is loading any more.
    QList<QQuickItem *> settledThumbnails(const char *screenshot) {
        const auto loading = [this] {
            for (QQuickItem *image :
                 shownItems(m_window->contentItem(), QStringLiteral("thumbnail"))) {
                if (image->property("status").toInt() == ImageLoading)
                    return true;
            }
            return false;
        };
        // Rows still placing themselves may start more loads meanwhile.
        for (int round = 0; round < 2; ++round) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !loading(); }, 20000));
            // The last pictures reach the scene graph with the next frame.
            EXPECT_TRUE(waitForNextFrame(*m_window));
        }
        m_frame = m_window->grabWindow();
        QDir().mkpath(QStringLiteral(PELORIN_BINARY_DIR "/screenshots"));
        m_frame.save(QStringLiteral(PELORIN_BINARY_DIR "/screenshots/") +
                     QLatin1String(screenshot));
        return shownItems(m_window->contentItem(), QStringLiteral("thumbnail"));
    }

    // The colour of the captured frame in the middle of an item.
    QColor colourAt(const QQuickItem *item) const {
        return colourAt(item->mapRectToScene(item->boundingRect()).center());
    }

    // The thumbnail of the pop-up view showing `controller`.
    QQuickItem *thumbnailOf(QObject *controller) const {
        for (QQuickItem *image : shownItems(m_window->contentItem(), QStringLiteral("thumbnail"))) {
            for (QQuickItem *item = image; item; item = item->parentItem()) {
                if (item->property("controller").value<QObject *>() == controller)
                    return image;
            }
        }
        return nullptr;
    }

    // The colour of the captured frame at a point of the window.
    QColor colourAt(QPointF point) const { return m_frame.pixelColor(point.toPoint()); }

    QList<QQmlError> takeWarnings() { return std::exchange(m_warnings, {}); }

    // The folder of the views' picture cache, which the process keeps from its first start.
    QString pictureFolder() const {
        const auto *cache =
            qobject_cast<QNetworkDiskCache *>(m_engine->networkAccessManager()->cache());
        return cache ? cache->cacheDirectory() : QString();
    }

private:
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    QList<QQmlError> m_warnings;
    QImage m_frame;
};

QString pictureCacheFolder() {
    return FileStorage::storagePath(QStringLiteral("cache/pictures"));
}

TEST(HomeOfflinePictures, APictureSeenOnceShowsAtTheNextOfflineStart) {
    TestStorage storage;
    DevServer server(QStringLiteral(PELORIN_CATALOGUE_DIR));
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    server.configureApplication();

    QStringList seen;
    // The picture taken away again is one in full view, so its placeholder can be looked at.
    QString missing;
    {
        Application online;
        ASSERT_TRUE(online.started());
        const QList<QQuickItem *> thumbnails = online.settledThumbnails("home_online.png");
        ASSERT_GE(thumbnails.size(), 3);
        for (QQuickItem *thumbnail : thumbnails) {
            EXPECT_EQ(thumbnail->property("status").toInt(), ImageReady);
            seen << thumbnail->property("source").toUrl().toString();
            const QRectF box = thumbnail->mapRectToScene(thumbnail->boundingRect());
            if (missing.isEmpty() && QRectF(QPointF(), thumbnail->window()->size()).contains(box))
                missing = seen.last();
        }
        for (const QQmlError &warning : online.takeWarnings())
            ADD_FAILURE() << warning.toString().toStdString();
    }

    // Every picture seen is on disk; one is taken away again.
    QNetworkDiskCache cache;
    cache.setCacheDirectory(pictureCacheFolder());
    for (const QString &url : std::as_const(seen))
        EXPECT_TRUE(cache.metaData(QUrl(url)).isValid()) << url.toStdString();
    ASSERT_FALSE(missing.isEmpty());
    ASSERT_TRUE(cache.remove(QUrl(missing)));
    server.stop();

    QProcess offline;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(StorageVariable), storage.path());
    environment.insert(QLatin1String(DomainVariable), server.domain());
    environment.insert(QLatin1String(ContentHostVariable), server.localhostUrl().toString());
    environment.insert(QLatin1String(MissingVariable), missing);
    offline.setProcessEnvironment(environment);
    offline.setProcessChannelMode(QProcess::MergedChannels);
    offline.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--gtest_filter=HomeOfflinePictures.OfflineStart")});
    ASSERT_TRUE(offline.waitForFinished(120000));
    const QString output = QString::fromUtf8(offline.readAll());
    EXPECT_EQ(offline.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(u"[  PASSED  ] 1 test")) << output.toStdString();
    EXPECT_FALSE(output.contains(u"SKIPPED")) << output.toStdString();
}

// The second process of the test above; on its own it has nothing to start from.
TEST(HomeOfflinePictures, OfflineStart) {
    const QString storage = qEnvironmentVariable(StorageVariable);
    if (storage.isEmpty())
        GTEST_SKIP() << "the offline start of APictureSeenOnceShowsAtTheNextOfflineStart";
    FileStorage::setApplicationStorageDirectory(storage);
    LaunchOptions options;
    options.offline = true;
    LaunchOptions::setCurrent(options);
    Configuration::instance().setValue(ConfigKey::Domain, qEnvironmentVariable(DomainVariable));
    Configuration::instance().setValue(ConfigKey::ContentHost,
                                       qEnvironmentVariable(ContentHostVariable));
    Configuration::instance().setValue(ConfigKey::CaFile, DevServer::caFile());
    const QString missing = qEnvironmentVariable(MissingVariable);

    Application application;
    ASSERT_TRUE(application.started());
    const QList<QQuickItem *> thumbnails = application.settledThumbnails("home_offline.png");
    ASSERT_GE(thumbnails.size(), 3);
    // An item may stand in several rows: each of its tiles shows the placeholder, and those in
    // full view are looked at.
    int placeholders = 0;
    int lookedAt = 0;
    for (QQuickItem *thumbnail : thumbnails) {
        const QString source = thumbnail->property("source").toUrl().toString();
        SCOPED_TRACE(source.toStdString());
        const QList<QQuickItem *> placeholder =
            shownItems(thumbnail, QStringLiteral("placeholder"));
        if (source != missing) {
            EXPECT_EQ(thumbnail->property("status").toInt(), ImageReady);
            EXPECT_TRUE(placeholder.isEmpty());
            continue;
        }
        ++placeholders;
        EXPECT_EQ(thumbnail->property("status").toInt(), ImageError);
        ASSERT_EQ(placeholder.size(), 1);
        // The soft colour fills the box; the type's icon stands in its middle.
        const QRectF box = thumbnail->mapRectToScene(thumbnail->boundingRect());
        if (!QRectF(QPointF(), thumbnail->window()->size()).contains(box))
            continue;
        ++lookedAt;
        const QColor soft = placeholder.first()->property("color").value<QColor>();
        EXPECT_EQ(application.colourAt(QPointF(box.center().x(), box.top() + box.height() / 8)),
                  soft);
        EXPECT_NE(application.colourAt(box.center()), soft);
    }
    EXPECT_GE(placeholders, 1);
    EXPECT_GE(lookedAt, 1);

    // The item's panel shows the same placeholder in its picture's place.
    HomePanelScreen *home = Root::instance()->game()->homeScreen();
    // No play hint over it.
    Pelorin::instance()->settings()->disableTutor(QStringLiteral("play"));
    home->page()->itemChosen(QUrl(missing).fileName().section(u'_', 0, 0));
    ASSERT_NE(home->itemPanel(), nullptr);
    // Its details cannot be fetched: the notice that says so goes, to see the panel below it.
    PopUpManager *popUps = PopUpManager::instance();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return qobject_cast<NoInternetPanel *>(popUps->topmost()); }, 20000));
    popUps->removePopUp(popUps->topmost(), true);
    ASSERT_EQ(popUps->topmost(), home->itemPanel());
    application.settledThumbnails("home_offline_item_panel.png");
    QQuickItem *panelPicture = application.thumbnailOf(home->itemPanel());
    ASSERT_NE(panelPicture, nullptr);
    EXPECT_EQ(panelPicture->property("source").toUrl().toString(), missing);
    EXPECT_EQ(panelPicture->property("status").toInt(), ImageError);
    const QList<QQuickItem *> placeholder = shownItems(panelPicture, QStringLiteral("placeholder"));
    ASSERT_EQ(placeholder.size(), 1);
    const QRectF box = panelPicture->mapRectToScene(panelPicture->boundingRect());
    EXPECT_NEAR(box.width() / box.height(), 288.0 / 512.0, 0.01);
    const QColor soft = placeholder.first()->property("color").value<QColor>();
    EXPECT_EQ(application.colourAt(QPointF(box.center().x(), box.top() + box.height() / 8)), soft);
    EXPECT_NE(application.colourAt(box.center()), soft);

    // A picture that is not stored fails at once from the disk, without a try of the network;
    // anything else is a fault of the views.
    for (const QQmlError &warning : application.takeWarnings()) {
        if (!warning.description().startsWith(u"QML Image: Error opening"))
            ADD_FAILURE() << warning.toString().toStdString();
    }
}

// A catalogue of its own whose pictures a test may change: the sample catalogue's records and
// packages, with copies of its thumbnails.
bool copyCatalogueWithOwnPictures(const QString &target) {
    const QDir source(QStringLiteral(PELORIN_CATALOGUE_DIR));
    const QDir into(target);
    if (!QFile::copy(source.filePath(QStringLiteral("catalogue.json")),
                     into.filePath(QStringLiteral("catalogue.json"))) ||
        !QFile::link(source.filePath(QStringLiteral("packages")),
                     into.filePath(QStringLiteral("packages"))) ||
        !QFile::link(source.filePath(QStringLiteral("slides")),
                     into.filePath(QStringLiteral("slides"))) ||
        !into.mkdir(QStringLiteral("img")))
        return false;
    const QDir pictures(source.filePath(QStringLiteral("img")));
    for (const QString &name : pictures.entryList(QDir::Files)) {
        if (!QFile::copy(pictures.filePath(name), into.filePath(QStringLiteral("img/") + name)))
            return false;
    }
    return true;
}

QByteArray storedPicture(const QString &folder, const QString &url) {
    QNetworkDiskCache cache;
    cache.setCacheDirectory(folder);
    const std::unique_ptr<QIODevice> data(cache.data(QUrl(url)));
    return data ? data->readAll() : QByteArray();
}

TEST(HomePictureRefresh, APictureChangedOnTheHostIsShownStoredAndTakenIn) {
    TestStorage storage;
    QTemporaryDir catalogue;
    ASSERT_TRUE(copyCatalogueWithOwnPictures(catalogue.path()));
    DevServer server(catalogue.path());
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    server.configureApplication();

    QString changed;
    QString folder;
    QColor before;
    {
        Application first;
        ASSERT_TRUE(first.started());
        const QList<QQuickItem *> thumbnails = first.settledThumbnails("home_first.png");
        ASSERT_FALSE(thumbnails.isEmpty());
        changed = thumbnails.first()->property("source").toUrl().toString();
        before = first.colourAt(thumbnails.first());
        folder = first.pictureFolder();
    }
    ASSERT_FALSE(storedPicture(folder, changed).isEmpty());

    // New artwork under the same address, with a later modification time.
    const QString file =
        QDir(catalogue.path()).filePath(QStringLiteral("img/") + QUrl(changed).fileName());
    QImage artwork(QImage(file).size(), QImage::Format_RGB32);
    artwork.fill(Qt::magenta);
    const QDateTime modified = QFileInfo(file).lastModified().addSecs(3600);
    ASSERT_TRUE(artwork.save(file, "JPG"));
    {
        QFile touched(file);
        ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
        ASSERT_TRUE(touched.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray artworkBytes = written.readAll();

    Application second;
    ASSERT_TRUE(second.started());
    const QList<QQuickItem *> thumbnails = second.settledThumbnails("home_second.png");
    const auto shown = std::find_if(thumbnails.begin(), thumbnails.end(), [&](QQuickItem *item) {
        return item->property("source").toUrl().toString() == changed;
    });
    ASSERT_NE(shown, thumbnails.end());
    // The stored picture shows at once; the new one reaches the disk behind it.
    EXPECT_EQ((*shown)->property("status").toInt(), ImageReady);
    EXPECT_EQ(second.colourAt(*shown), before);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return storedPicture(folder, changed) == artworkBytes; }, 20000));
    // The unchanged pictures were asked for with their validators and not sent again.
    QFile log(server.logFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray requests = log.readAll();
    EXPECT_TRUE(
        requests.contains(QByteArray("/img/" + QUrl(changed).fileName().toLatin1() + " 200")));
    EXPECT_TRUE(requests.contains(" 304 ")) << requests.toStdString();
    for (const QQmlError &warning : second.takeWarnings())
        ADD_FAILURE() << warning.toString().toStdString();
}

} // namespace
