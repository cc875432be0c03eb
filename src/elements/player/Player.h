#pragma once

#include "core/DisplayMetrics.h"
#include "elements/player/PlayerLayout.h"
#include "elements/player/PlayerScene.h"
#include "elements/player/PlayerTransport.h"
#include "engine/display/DisplayView.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class AppSettings;
class ChildLock;
class Content;
class GestureInput;
class LockNotice;
class PlayerDialogs;
class PlayerHint;
class PopUpManager;
class SleepTimer;
class Tutor;
class Utility;

// The full-screen player of one installed item: the scene of the item folder (PlayerScene), its
// transport and track bar (PlayerTransport), the close, settings, play and pause, child-lock
// and sleep-timer buttons, the dialogs and hints they open, and the lock's notice. It decides
// which control may act: none before LoadData() or after unload(), and none but the child-lock
// button while the lock is on. Leaving emits playerBack(); the opener then calls unload() and
// removes the pop-up.
class Player : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(PlayerController)
    QML_UNCREATABLE("made by C++")
    Q_PROPERTY(PlayerLayout layout READ layout CONSTANT FINAL)
    Q_PROPERTY(QRectF trackButtonRect READ trackButtonRect NOTIFY trackButtonChanged FINAL)
    Q_PROPERTY(QRectF trackButtonTouch READ trackButtonTouch NOTIFY trackButtonChanged FINAL)
    Q_PROPERTY(bool playState READ playState NOTIFY playStateChanged FINAL)
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged FINAL)
    Q_PROPERTY(QString waitText READ waitText CONSTANT FINAL)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY elapsedTextChanged FINAL)
    Q_PROPERTY(QString totalText READ totalText NOTIFY totalTextChanged FINAL)
    Q_PROPERTY(double controlsOpacity READ controlsOpacity NOTIFY controlsOpacityChanged FINAL)
    Q_PROPERTY(bool trackTouchable READ trackTouchable CONSTANT FINAL)
    Q_PROPERTY(bool countdownVisible READ countdownVisible NOTIFY countdownChanged FINAL)
    Q_PROPERTY(bool countdownBlinking READ countdownBlinking NOTIFY countdownChanged FINAL)
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY countdownChanged FINAL)
    Q_PROPERTY(QObject *toast READ toast NOTIFY toastChanged FINAL)

public:
    using Phase = PlayerScene::Phase;
    using ItemFile = PlayerScene::ItemFile;
    using FileLoader = PlayerScene::FileLoader;
    static constexpr double FrameStep = PlayerScene::FrameStep;

    // What the player takes from the application: the shared flags (in-player, child lock,
    // keep-awake, repeat, the hint sections), the hint callouts, the pop-up stack its dialogs
    // go to, the build's facts (the client type, the version label of the settings dialog) and
    // the display metrics.
    struct Services {
        AppSettings &settings;
        Tutor &tutor;
        PopUpManager &popUps;
        const Utility &utility;
        DisplayMetrics metrics;
    };

    // The item installed in the storage folder's "items/<itemid>".
    Player(const QString &itemid, const Services &services, QObject *parent = nullptr);
    // An item folder anywhere (the preview of --play). `loader` reads the item's files; the
    // default reads and decodes them on worker threads.
    Player(const QString &itemid, const QString &itemFolder, const Services &services,
           FileLoader loader = {}, QObject *parent = nullptr);
    ~Player() override;

    static QUrl view();

    // The player's view hands over its display view, whose tree shows the background and the
    // scene and whose frames drive the animations.
    Q_INVOKABLE void attachView(DisplayView *view);
    Q_INVOKABLE void setChildLockButton(QQuickItem *button);
    DisplayObjectContainer *display() const { return m_scene->display(); }
    SkeletonFactory &factory() { return m_scene->factory(); }
    WorldClock &worldClock() { return m_scene->worldClock(); }
    Content *content() const { return m_scene->content(); }
    ChildLock *childLock() const { return m_childLock; }
    SleepTimer *sleepTimer() const { return m_sleepTimer; }
    QObject *toast() const;
    // Dialogs and hints this player has open.
    QObject *openDialog() const;
    QObject *openHint() const;

    Phase phase() const { return m_scene->phase(); }

    void LoadData();
    QString getItemid() const { return m_itemid; }
    bool pause();
    void resume();
    Q_INVOKABLE void backButtonClicked();
    void showChildLockToast(const QString &message = {});
    void unload();
    // One displayed frame; the display view calls it, and so can a test that drives frames.
    void onEnterFrame(double seconds) { m_scene->onEnterFrame(seconds); }

    // The controls.
    Q_INVOKABLE void playClicked();
    Q_INVOKABLE void pauseClicked();
    Q_INVOKABLE void settingsClicked();
    Q_INVOKABLE void timerClicked();
    Q_INVOKABLE void closeClicked() { backButtonClicked(); }
    // Touches in stage coordinates.
    Q_INVOKABLE void trackButtonPressed(qreal stageX);
    Q_INVOKABLE void trackButtonMoved(qreal stageX);
    Q_INVOKABLE void trackButtonReleased();
    Q_INVOKABLE void trackLineTapped(qreal stageX);
    Q_INVOKABLE void playerTouchEnded();

    const PlayerLayout &layout() const { return m_layout; }
    QRectF trackButtonRect() const { return m_transport->knob(); }
    QRectF trackButtonTouch() const { return m_layout.knobTouch(m_transport->knob()); }
    bool playState() const;
    bool isTracking() const { return m_transport->state() == PlayerTransport::State::Seeking; }
    // The waiting text shows until the track has loaded.
    bool waiting() const { return phase() < Phase::AudioLoaded; }
    static QString waitText();
    QString elapsedText() const { return m_transport->elapsedText(); }
    QString totalText() const { return m_transport->totalText(); }
    double controlsOpacity() const;
    bool trackTouchable() const { return m_transport->touchable(); }
    bool countdownVisible() const;
    bool countdownBlinking() const;
    QString countdownText() const;

Q_SIGNALS:
    // The close action, while the child lock is off.
    void playerBack();
    // The scene's track has loaded completely.
    void contentLoaded();

    void trackButtonChanged();
    void playStateChanged();
    void waitingChanged();
    void elapsedTextChanged();
    void totalTextChanged();
    void controlsOpacityChanged();
    void countdownChanged();
    void toastChanged();

private:
    void onPhaseChanged();
    void onSceneBuilt(Content *content);
    void updatePlayState();
    bool refusedByLock();
    bool controlsReact() const;
    bool seekingAllowed();

    AppSettings &m_settings;
    const QString m_itemid;
    const PlayerLayout m_layout;
    PlayerTransport *m_transport;
    PlayerScene *m_scene;
    PlayerDialogs *m_dialogs;
    PlayerHint *m_hint;
    LockNotice *m_notice;
    ChildLock *m_childLock;
    SleepTimer *m_sleepTimer;
    QPointer<GestureInput> m_buttonInput;
    QPointer<QQuickItem> m_childlockButton;
    bool m_waiting = true;
    bool m_playState = false;
};
