#pragma once

#include "core/events/EventDispatcher.h"
#include "elements/PlayerLayout.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/DisplayView.h"
#include "engine/display/Juggler.h"
#include "engine/skeleton/SkeletonFactory.h"
#include "engine/skeleton/WorldClock.h"

#include <QImage>
#include <QPointer>
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class Callout;
class ChildLock;
class Content;
class GestureInput;
class Panel;
class SleepTimer;
class Toast;

// The full-screen player of one installed item: loads files "3"–"5" from the item folder,
// builds the scene once all three are there, advances its animations every frame, and offers
// close, settings, play and pause, child lock, sleep timer and a track bar for seeking. Leaving
// dispatches "playerBack"; the opener then calls unload() and removes the pop-up.
class Player : public EventDispatcher {
    Q_OBJECT
    QML_NAMED_ELEMENT(PlayerController)
    QML_UNCREATABLE("made by C++")
    Q_PROPERTY(QRectF settingsRect READ settingsRect CONSTANT)
    Q_PROPERTY(QRectF closeRect READ closeRect CONSTANT)
    Q_PROPERTY(QRectF playRect READ playRect CONSTANT)
    Q_PROPERTY(QRectF childlockRect READ childlockRect CONSTANT)
    Q_PROPERTY(QRectF timerRect READ timerRect CONSTANT)
    Q_PROPERTY(QRectF trackLineRect READ trackLineRect CONSTANT)
    Q_PROPERTY(QRectF elapsedLabelRect READ elapsedLabelRect CONSTANT)
    Q_PROPERTY(QRectF totalLabelRect READ totalLabelRect CONSTANT)
    Q_PROPERTY(QRectF waitLabelRect READ waitLabelRect CONSTANT)
    Q_PROPERTY(QRectF countdownRect READ countdownRect CONSTANT)
    Q_PROPERTY(QRectF noticeRow READ noticeRow CONSTANT)
    Q_PROPERTY(QRectF trackButtonRect READ trackButtonRect NOTIFY trackButtonChanged)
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
    // The world clock's step per displayed frame, whatever the frame took.
    static constexpr double FrameStep = 0.01667;

    enum class ItemFile { Skeleton, Atlas, Texture, Background };
    // Loads one file of the item folder and calls `done` on the event thread with its bytes
    // (QByteArray), its decoded image (QImage), or an invalid value when it cannot be read.
    using FileLoader = std::function<void(const QString &path, ItemFile file, QObject *context,
                                          std::function<void(const QVariant &)> done)>;

    // The item installed in the storage folder's "items/<itemid>".
    explicit Player(const QString &itemid, QObject *parent = nullptr);
    // An item folder anywhere (the preview of --play).
    Player(const QString &itemid, const QString &itemFolder, QObject *parent = nullptr);
    ~Player() override;

    static Player *instance();
    static QUrl view();
    // The default loader: files read and decoded on worker threads.
    static FileLoader backgroundLoader();
    void setFileLoader(FileLoader loader) { m_loader = std::move(loader); }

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

    void LoadData();
    QString getItemid() const { return m_itemid; }
    QString itemFolder() const { return m_itemFolder; }
    bool pause();
    void resume();
    Q_INVOKABLE void backButtonClicked();
    void showChildLockToast(const QString &message = {});
    void unload();
    // One displayed frame.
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
    QRectF settingsRect() const { return m_layout.settingsButton; }
    QRectF closeRect() const { return m_layout.closeButton; }
    QRectF playRect() const { return m_layout.playButton; }
    QRectF childlockRect() const { return m_layout.childlockButton; }
    QRectF timerRect() const { return m_layout.timerButton; }
    QRectF trackLineRect() const { return m_layout.trackLine; }
    QRectF elapsedLabelRect() const { return m_layout.elapsedTimeLabel; }
    QRectF totalLabelRect() const { return m_layout.totalTimeLabel; }
    QRectF waitLabelRect() const { return m_layout.waitLabel; }
    QRectF countdownRect() const { return m_layout.countdownLabel; }
    QRectF noticeRow() const { return m_layout.noticeRow; }
    QRectF trackButtonRect() const { return m_trackButton; }
    double trackingWidth() const { return m_layout.trackLine.width(); }
    bool playState() const { return m_playState; }
    bool isTracking() const { return m_isTracking; }
    bool waiting() const { return m_waiting; }
    static QString waitText();
    QString elapsedText() const { return m_elapsedText; }
    QString totalText() const { return m_totalText; }
    double controlsOpacity() const;
    bool trackTouchable() const { return m_recognisers; }
    bool countdownVisible() const;
    bool countdownBlinking() const;
    QString countdownText() const;

Q_SIGNALS:
    void trackButtonChanged();
    void playStateChanged();
    void waitingChanged();
    void elapsedTextChanged();
    void totalTextChanged();
    void controlsOpacityChanged();
    void countdownChanged();
    void toastChanged();

private:
    void onFileLoaded(ItemFile file, const QVariant &result);
    void registerAtlas();
    void buildScene();
    void onContentLoaded();
    void showHint();
    void onProgress();
    void listenToProgress(bool listen);
    void setPlayState(bool playState);
    void setElapsed(double seconds);
    void moveTrackButton(qreal centreX);
    double seekTimeAt(qreal stageX);
    void endTracking();
    bool refusedByLock();
    bool controlsReact() const;
    void openDialog(Panel *panel, const QUrl &view);
    void closeDialog();
    void setTimer(int hour, int minute);
    void showBackground(const QImage &image);

    static inline QPointer<Player> s_instance;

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
    bool m_atlasRegistered = false;
    Content *m_player = nullptr;
    ChildLock *m_childLock;
    SleepTimer *m_sleepTimer;
    QPointer<Toast> m_toast;
    QPointer<Panel> m_dialog;
    QPointer<QObject> m_hint;
    bool m_recognisers;
    bool m_handlersAttached = false;
    bool m_frameHandler = false;
    bool m_playState = false;
    bool m_isTracking = false;
    bool m_resumeAfterTracking = false;
    bool m_waiting = true;
    QMetaObject::Connection m_progressListener;
    QRectF m_trackButton;
    QString m_elapsedText;
    QString m_totalText;
};
