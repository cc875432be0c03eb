#pragma once

#include <QObject>
#include <QSize>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>

class AssetManager;
class QQmlApplicationEngine;
class QQmlEngine;
class QQmlNetworkAccessManagerFactory;
class QJSEngine;
class QLocale;

// The entry object: sets up the service clients, measures the screen, starts the display with
// Root, shows the splash while the texture set loads, then has Root show the main scene.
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
    int scaleFactor() const { return m_scaleFactor; }
    AssetManager *assets() const { return m_assets.get(); }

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
    void onRootCreated();
    void onTexturesLoaded();
    void openPreview(const QString &itemFolder);

    std::unique_ptr<AssetManager> m_assets;
    // The views' network access, with the picture cache; it outlives every engine.
    std::unique_ptr<QQmlNetworkAccessManagerFactory> m_networkFactory;
    QUrl m_splashSource;
    QSize m_windowSize;
    int m_scaleFactor = 1;
    Phase m_phase = Phase::Measuring;
};
