#pragma once

#include "core/DisplayMetrics.h"
#include "elements/PlayerLayout.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/DisplayView.h"
#include "engine/display/Juggler.h"
#include "engine/skeleton/SkeletonFactory.h"
#include "engine/skeleton/WorldClock.h"

#include <QFuture>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class AppSettings;
class Callout;
class ChildLock;
class Content;
class GestureInput;
class Panel;
class SleepTimer;
class Toast;
class Tutor;
class Utility;

// The full-screen player of one installed item: loads files "3"–"5" from the item folder,
// builds the scene once all three are there, advances its animations every frame, and offers
// close, settings, play and pause, child lock, sleep timer and a track bar for seeking. Leaving
// emits playerBack(); the opener then calls unload() and removes the pop-up.
//
// Phases: Built → Loading (LoadData) → SceneBuilt (the last of files "3"–"5") → AudioLoaded
// (the track has loaded); unload() ends any of them in Closed. Within the scene's lifetime the
// transport is Playing, Paused or Seeking (the knob is being dragged).
class Player : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(PlayerController)
    QML_UNCREATABLE("made by C++")
    Q_PROPERTY(PlayerLayout layout READ layout CONSTANT)
    Q_PROPERTY(QRectF trackButtonRect READ trackButtonRect NOTIFY trackButtonChanged)
    Q_PROPERTY(QRectF trackButtonTouch READ trackButtonTouch NOTIFY trackButtonChanged)
    Q_PROPERTY(bool playState READ playState NOTIFY playStateChanged)
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)
    Q_PROPERTY(QString waitText READ waitText CONSTANT)
    Q_PROPERTY(QString elapsedText READ elapsedText NOTIFY elapsedTextChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY totalTextChanged)
    Q_PROPERTY(double controlsOpacity READ controlsOpacity NOTIFY controlsOpacityChanged)
    Q_PROPERTY(bool trackTouchable READ trackTouchable CONSTANT)
    Q_PROPERTY(bool countdownVisible READ countdownVisible NOTIFY countdownChanged)
    Q_PROPERTY(bool countdownBlinking READ countdownBlinking NOTIFY countdownChanged)
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY countdownChanged)
    Q_PROPERTY(QObject *toast READ toast NOTIFY toastChanged)

public:
    enum class Phase { Built, Loading, SceneBuilt, AudioLoaded, Closed };
    Q_ENUM(Phase)
    enum class Transport { Paused, Playing, Seeking };
    Q_ENUM(Transport)

    // The world clock's step per displayed frame, whatever the frame took.
    static constexpr double FrameStep = 0.01667;

    enum class ItemFile { Skeleton, Atlas, Texture, Background };
    // Starts loading one file of the item folder. The future's result is its bytes
    // (QByteArray) or its decoded image (QImage), or an invalid value when it cannot be read;
    // a future without a result counts as unreadable. It may be finished already.
    using FileLoader = std::function<QFuture<QVariant>(const QString &path, ItemFile file)>;

    // What the player takes from the application: the shared flags (in-player, child lock,
    // keep-awake, repeat, the hint sections), the hint callouts, the build's facts (the client
    // type, the version label of the settings dialog) and the display metrics.
    struct Services {
        AppSettings &settings;
        Tutor &tutor;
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
    DisplayObjectContainer *display() const { return m_display; }
    SkeletonFactory &factory() { return m_factory; }
    WorldClock &worldClock() { return m_worldClock; }
    Content *content() const { return m_player; }
    ChildLock *childLock() const { return m_childLock; }
    SleepTimer *sleepTimer() const { return m_sleepTimer; }
    QObject *toast() const;
    // Dialogs and hints this player has open.
    QObject *openDialog() const;
    QObject *openHint() const;

    Phase phase() const { return m_phase; }

    void LoadData();
    QString getItemid() const { return m_itemid; }
    bool pause();
    void resume();
    Q_INVOKABLE void backButtonClicked();
    void showChildLockToast(const QString &message = {});
    void unload();
    // One displayed frame; the display view calls it, and so can a test that drives frames.
    void onEnterFrame(double seconds);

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

    // minutes:seconds, minutes not carried into hours.
    static QString formatTime(double seconds);

    const PlayerLayout &layout() const { return m_layout; }
    QRectF trackButtonRect() const { return m_trackButton; }
    QRectF trackButtonTouch() const { return m_layout.knobTouch(m_trackButton); }
    double trackingWidth() const { return m_layout.trackLine.width(); }
    bool playState() const;
    bool isTracking() const { return m_transport == Transport::Seeking; }
    // The waiting text shows until the track has loaded.
    bool waiting() const { return m_phase < Phase::AudioLoaded; }
    static QString waitText();
    QString elapsedText() const { return m_elapsedText; }
    QString totalText() const { return m_totalText; }
    double controlsOpacity() const;
    bool trackTouchable() const { return m_trackTouchable; }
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
    // Files read and decoded on worker threads.
    static FileLoader backgroundLoader();
    void setPhase(Phase phase);
    void setTransport(Transport transport);
    void load(const QString &name, ItemFile file);
    void onFileLoaded(ItemFile file, const QVariant &result);
    void registerAtlas();
    void buildScene();
    void onContentLoaded();
    void showHint();
    void onProgress();
    void listenToProgress(bool listen);
    void setElapsed(double seconds);
    void moveTrackButton(qreal centreX);
    double seekTimeAt(qreal stageX);
    void endTracking();
    bool refusedByLock();
    bool controlsReact() const;
    bool sceneRuns() const;
    void openDialog(Panel *panel, const QUrl &view);
    void closeDialog();
    void setTimer(int hour, int minute);
    void showBackground(const QImage &image);

    AppSettings &m_settings;
    Tutor &m_tutor;
    const Utility &m_utility;
    const DisplayMetrics m_metrics;
    QString m_itemid;
    QString m_itemFolder;
    PlayerLayout m_layout;
    SkeletonFactory m_factory;
    WorldClock m_worldClock;
    Juggler m_effects;
    QPointer<DisplayObjectContainer> m_display;
    QPointer<DisplayView> m_view;
    QPointer<GestureInput> m_buttonInput;
    QPointer<QQuickItem> m_childlockButton;
    FileLoader m_loader;
    std::optional<QString> m_skeletonStr;
    std::optional<QString> m_textureAtlasStr;
    std::optional<QImage> m_textureBitmap;
    Content *m_player = nullptr;
    ChildLock *m_childLock;
    SleepTimer *m_sleepTimer;
    QPointer<Toast> m_toast;
    QPointer<Panel> m_dialog;
    QPointer<QObject> m_hint;
    Phase m_phase = Phase::Built;
    Transport m_transport = Transport::Paused;
    // `playState` when the current seek began.
    bool m_resumeAfterTracking = false;
    // The client type decides it once: no touch seeking on "windows".
    const bool m_trackTouchable;
    QMetaObject::Connection m_progressListener;
    QRectF m_trackButton;
    QString m_elapsedText;
    QString m_totalText;
};
