#pragma once

#include "Splash.h"

#include <QObject>
#include <QSize>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

class API;
class AppServices;
class AppSettings;
class AssetManager;
class Database;
class QQmlApplicationEngine;
class QQmlEngine;
class QQmlNetworkAccessManagerFactory;
class QJSEngine;

// The entry object: makes the services, measures the screen, starts the display with Root,
// shows the splash while the texture set loads, then has Root show the main scene (or the
// item preview).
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

    QUrl splashSource() const { return m_splash.source(); }
    double splashScale() const { return m_splash.scale(); }
    QSize windowSize() const { return m_windowSize; }
    Phase phase() const { return m_phase; }
    // The display's, once start() has measured the screen.
    const DisplayMetrics &metrics() const;
    // The first step of start(): the services, once per process.
    AppServices &services();
    // The services, once made.
    Database *database() const;
    AppSettings *settings() const;
    API *api() const;

    // Checks that the data folder can hold the database and the downloads, and takes it for
    // this process: a second instance on the same folder would share the database file.
    // False with a message for the user (naming the folder) otherwise.
    static bool claimDataFolder(QString *error);

    // The desktop shows the phone's screen, shrunk to fit the desktop when it is larger.
    static QSize fitWindow(QSize screen, QSize availableDesktop);

Q_SIGNALS:
    void splashChanged();
    void phaseChanged();

private:
    Pelorin();
    ~Pelorin() override;
    void setPhase(Phase phase);
    void onRootCreated();
    void onTexturesLoaded();

    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<AssetManager> m_assets;
    // The views' network access, with the picture cache; it outlives every engine.
    std::unique_ptr<QQmlNetworkAccessManagerFactory> m_networkFactory;
    Splash m_splash;
    QSize m_windowSize;
    Phase m_phase = Phase::Measuring;
};
