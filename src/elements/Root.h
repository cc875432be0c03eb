#pragma once

#include "elements/Game.h"
#include "engine/time/Timer.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class AppSettings;
class QQmlEngine;
class QJSEngine;

// The root of the display: shared text defaults and colours, and the scene shown now. Its view
// (Root.qml) shows the active scene. It also follows the application into the background (display
// stopped, home slider stopped, the device may sleep) and back.
class Root : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(RootController)
    QML_SINGLETON
    Q_PROPERTY(QString activeScene READ activeScene NOTIFY activeSceneChanged FINAL)
    Q_PROPERTY(Game *game READ game NOTIFY activeSceneChanged FINAL)
    Q_PROPERTY(bool rendering READ rendering NOTIFY renderingChanged FINAL)

public:
    enum class State { Foreground, Background };

    static constexpr int RenderFrameDelayMs = 750;
    static constexpr int KeepAwakeDelayMs = 5000;

    static Root *create(QQmlEngine *, QJSEngine *);
    static Root *instance();
    ~Root() override;

    // How the main scene is made.
    using GameFactory = std::function<std::unique_ptr<Game>()>;

    // Construction: text defaults and the foreground handling, on the application's settings
    // (in-player and keep-awake) and its main scene.
    void construct(AppSettings &settings, GameFactory makeGame);
    // Replaces the shown scene (disposing the old one) by a new instance of the named scene.
    void showScene(const QString &scene);
    QString activeScene() const { return m_activeScene; }
    // The main scene while it is shown.
    Game *game() const { return m_game.get(); }

    State state() const { return m_state; }
    // The application went to the background, and came back; each acts only in the state
    // that listens for it.
    void deactivate();
    void activate();
    // False while the display engine is stopped.
    bool rendering() const { return m_rendering; }

Q_SIGNALS:
    void activeSceneChanged();
    void renderingChanged();
    // The stopped display drew one frame, so that the screen shows the present state.
    void frameRendered();

private:
    Root();
    void setRendering(bool rendering);
    void renderOneFrame();
    // The home slider, when the home tab shows and no player is open.
    void setHomeSlider(bool running);

    AppSettings *m_settings = nullptr;
    GameFactory m_makeGame;
    QString m_activeScene;
    std::unique_ptr<Game> m_game;
    State m_state = State::Foreground;
    bool m_rendering = true;
    Timer m_activateTimeout;
    Timer m_activateTimeout2;
};
