#pragma once

#include "core/DisplayMetrics.h"
#include "elements/Player.h"
#include "elements/panelscreens/HomePanelScreen.h"

#include <QObject>
#include <QSize>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

class API;
class AppSettings;
class AssetManager;
class Bazaar;
class Database;
class DownloadManager;
class PackageManager;
class ServiceClients;
class Tutor;
class Utility;
class QQmlApplicationEngine;
class QQmlEngine;
class QQmlNetworkAccessManagerFactory;
class QJSEngine;
class QLocale;

// The entry object: owns the services (database, settings, store, request channel, installer,
// downloader, service clients, hints) and hands them to the screens, measures the screen,
// starts the display with Root, shows the splash while the texture set loads, then has Root show
// the main scene.
class Pelorin : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(PelorinController)
    QML_SINGLETON
    Q_PROPERTY(QUrl splashSource READ splashSource NOTIFY splashChanged)
    Q_PROPERTY(double splashScale READ splashScale CONSTANT)
    Q_PROPERTY(QSize windowSize READ windowSize CONSTANT)
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)

public:
    enum class Phase { Measuring, EngineStarted, RootCreated, MainSceneShown };
    Q_ENUM(Phase)

    static Pelorin *create(QQmlEngine *, QJSEngine *);
    static Pelorin *instance();

    // Runs the start-up sequence on the given engine; false if the window cannot be created.
    bool start(QQmlApplicationEngine &engine, QSize availableDesktop);

    QUrl splashSource() const { return m_splashSource; }
    double splashScale() const;
    QSize windowSize() const { return m_windowSize; }
    Phase phase() const { return m_phase; }
    int scaleFactor() const { return m_metrics.scaleFactor; }
    AssetManager *assets() const { return m_assets.get(); }
    const DisplayMetrics &metrics() const { return m_metrics; }
    // The first step of start(): opens the database in the storage folder and makes the
    // services on it, the service clients connected, once per process. The downloader waits
    // for the display metrics.
    void createServices();
    // The services, once made.
    Database *database() const { return m_db.get(); }
    AppSettings *settings() const { return m_settings.get(); }
    API *api() const { return m_api.get(); }

    static bool loadFont();
    // Installs the built-in translation of the locale's languages, replacing the one installed
    // before; false, leaving the texts as written, when there is none (as for Persian, the
    // language they are written in).
    static bool loadTranslation(const QLocale &locale);
    // Checks that the data folder can hold the database and the downloads, and takes it for
    // this process: a second instance on the same folder would share the database file.
    // False with a message for the user (naming the folder) otherwise.
    static bool claimDataFolder(QString *error);

Q_SIGNALS:
    void splashChanged();
    void phaseChanged();

private:
    Pelorin();
    ~Pelorin() override;
    void setPhase(Phase phase);
    HomePanelScreen::Services homeServices() const;
    Player::Services playerServices() const;
    void onRootCreated();
    void onTexturesLoaded();
    void openPreview(const QString &itemFolder);

    // In the order they are made; each may use those above it.
    std::unique_ptr<Utility> m_utility;
    std::unique_ptr<Database> m_db;
    std::unique_ptr<AppSettings> m_settings;
    std::unique_ptr<Bazaar> m_bazaar;
    std::unique_ptr<API> m_api;
    std::unique_ptr<PackageManager> m_installer;
    std::unique_ptr<DownloadManager> m_downloads;
    std::unique_ptr<ServiceClients> m_clients;
    std::unique_ptr<Tutor> m_tutor;

    DisplayMetrics m_metrics;
    std::unique_ptr<AssetManager> m_assets;
    // The views' network access, with the picture cache; it outlives every engine.
    std::unique_ptr<QQmlNetworkAccessManagerFactory> m_networkFactory;
    QUrl m_splashSource;
    QSize m_windowSize;
    Phase m_phase = Phase::Measuring;
};
