#include "elements/Root.h"

#include "core/AppSettings.h"
#include "elements/Game.h"
#include "elements/screens/HomePanelScreen.h"
#include "engine/ui/BackKey.h"
#include "platform/AndroidUtilities.h"
#include "utils/Logging.h"

#include <QGuiApplication>
#include <QLocale>
#include <QQmlEngine>
#include <QQuickWindow>

using namespace Qt::StringLiterals;

Root::Root()
    : m_activateTimeout(RenderFrameDelayMs, true)
    , m_activateTimeout2(KeepAwakeDelayMs, true) {
    connect(&m_activateTimeout, &Timer::timeout, this, &Root::renderOneFrame);
    connect(&m_activateTimeout2, &Timer::timeout, this,
            [] { AndroidUtilities::instance().setKeepAwake(true); });
}

Root::~Root() = default;

Root *Root::instance() {
    // The screens this root still holds at exit uninstall their back-key handler as they go:
    // the back key is made first so that it is destroyed after the root.
    BackKey::instance();
    static Root root;
    return &root;
}

Root *Root::create(QQmlEngine *, QJSEngine *) {
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

void Root::construct(AppSettings &settings, GameFactory makeGame) {
    m_settings = &settings;
    m_makeGame = std::move(makeGame);
    // Persian text input and number formatting by default; paragraph direction follows from
    // the text itself (Qt's bidi algorithm) and the views align it to the right.
    QLocale::setDefault(QLocale(QLocale::Persian, QLocale::Iran));
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    activate();
                else
                    deactivate();
            });
}

void Root::showScene(const QString &scene) {
    qCInfo(lcStartup) << "showing scene" << scene;
    // The old scene's view goes before its controller.
    std::unique_ptr<Game> old = std::move(m_game);
    if (m_activeScene == scene) {
        m_activeScene.clear();
        Q_EMIT activeSceneChanged();
    }
    if (scene == "Game"_L1 && m_makeGame)
        m_game = m_makeGame();
    m_activeScene = scene;
    Q_EMIT activeSceneChanged();
    if (old)
        old.release()->deleteLater();
}

void Root::setHomeSlider(bool running) {
    if (!m_game || (m_settings && m_settings->inPlayer()) ||
        m_game->getActiveScreenID() != "homeFeed"_L1)
        return;
    auto *home = qobject_cast<HomePanelScreen *>(m_game->getActiveScreen());
    if (!home)
        return;
    if (running)
        home->startSlider();
    else
        home->stopSlider();
}

void Root::deactivate() {
    if (m_state != State::Foreground)
        return;
    setHomeSlider(false);
    m_activateTimeout.stop();
    m_activateTimeout2.stop();
    setRendering(false);
    AndroidUtilities::instance().setKeepAwake(false);
    m_state = State::Background;
}

void Root::activate() {
    if (m_state != State::Background)
        return;
    setHomeSlider(true);
    setRendering(true);
    m_activateTimeout.stop();
    m_activateTimeout2.stop();
    m_activateTimeout.start();
    m_activateTimeout2.start();
    m_state = State::Foreground;
    // Undoes a screen release by the player's sleep timer.
    if (m_settings)
        m_settings->setKeepWake(true);
}

void Root::setRendering(bool rendering) {
    if (m_rendering == rendering)
        return;
    m_rendering = rendering;
    Q_EMIT renderingChanged();
}

void Root::renderOneFrame() {
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (auto *quick = qobject_cast<QQuickWindow *>(window))
            quick->update();
    }
    Q_EMIT frameRendered();
}
