/*
 * Turns the files of an item folder into a running scene with playback controls. The constructor
 * requests the background and LoadData() the other three files; results come back through
 * onFileLoaded(), and the last usable one makes buildScene() create the Content. After that the
 * view's frames drive the clocks, while Content's signals set the transport and the knob: the play
 * and pause controls ask Content, and the state follows its answer. Phase and transport together
 * decide which controls react and which property signals go out. unload() takes it all down and
 * has to run while the members still exist.
 */
#include "elements/Player.h"

#include "core/AppSettings.h"
#include "core/Content.h"
#include "core/EffectPlacement.h"
#include "elements/ChildLock.h"
#include "elements/SleepTimer.h"
#include "elements/Tutor.h"
#include "elements/panels/MessagePanel.h"
#include "elements/panels/SettingsPanel.h"
#include "elements/panels/TimerPanel.h"
#include "engine/display/DisplayView.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"
#include "engine/display/Texture.h"
#include "engine/gestures/GestureInput.h"
#include "engine/skeleton/DragonBonesData.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Callout.h"
#include "engine/ui/PopUpManager.h"
#include "engine/ui/Toast.h"
#include "platform/AndroidUtilities.h"
#include "platform/FileStorage.h"
#include "utils/Logging.h"
#include "utils/Utility.h"

#include <QDir>
#include <QFile>
#include <QFuture>
#include <QFutureWatcher>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Files "3" to "5" are registered with the factory under this one name.
const QString DataName = u"content"_s;
const QString SceneName = QLatin1String(EffectPlacement::RootArmature);
// Item files are small (a few megabytes); anything far larger is not an item file.
constexpr qint64 MaxItemFileBytes = 256LL * 1024 * 1024;

// Runs on a worker thread, so it works from its arguments alone and touches no player. An invalid
// QVariant stands for each failure: a file that cannot be opened, one over the size limit, or a
// picture that does not decode. Skeleton and atlas come back as raw bytes and are parsed later on
// the event thread.
QVariant readItemFile(const QString &path, Player::ItemFile file) {
    QFile input(path);
    if (!input.open(QIODevice::ReadOnly) || input.size() > MaxItemFileBytes)
        return {};
    const QByteArray bytes = input.readAll();
    if (file == Player::ItemFile::Skeleton || file == Player::ItemFile::Atlas)
        return bytes;
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return {};
    return image;
}

void installBackKeyRule() {
    // The back key over the player is the player's close action, refused while locked.
    BackKey::instance()->setRule(Player::staticMetaObject, [](QObject *popUp) {
        if (auto *player = qobject_cast<Player *>(popUp))
            player->backButtonClicked();
        return true;
    });
}

} // namespace

Player::Player(const QString &itemid, const Services &services, QObject *parent)
    : Player(itemid, FileStorage::storagePath(u"items/"_s + itemid), services, {}, parent) {}

Player::Player(const QString &itemid, const QString &itemFolder, const Services &services,
               FileLoader loader, QObject *parent)
    : QObject(parent)
    , m_settings(services.settings)
    , m_tutor(services.tutor)
    , m_utility(services.utility)
    , m_metrics(services.metrics)
    , m_itemid(itemid)
    , m_itemFolder(itemFolder)
    , m_layout(PlayerLayout::compute(m_metrics))
    , m_loader(loader ? std::move(loader) : backgroundLoader())
    , m_childLock(new ChildLock(m_settings, this))
    , m_sleepTimer(new SleepTimer([this] { return pause(); }, m_settings, this))
    , m_trackTouchable(m_utility.getClientType() != u"windows"_s) {
    installBackKeyRule();
    m_trackButton = m_layout.trackButton;

    // The display container holds the background at index 0; showBackground() relies on that place
    // when it swaps in the picture.
    m_display = new DisplayObjectContainer(this);
    // The background stays white until file "2" has been decoded.
    m_display->addChild(new Quad(m_metrics.stageWidth, m_metrics.stageHeight, Qt::white));

    connect(m_childLock, &ChildLock::controlsOpacityChanged, this, &Player::controlsOpacityChanged);
    connect(m_childLock, &ChildLock::notice, this,
            [this](const QString &message) { showChildLockToast(message); });
    connect(m_sleepTimer, &SleepTimer::changed, this, &Player::countdownChanged);

    // The background is requested before LoadData() is called, so its result can arrive in any
    // phase. onFileLoaded() therefore treats it apart from the other files.
    load(u"2"_s, ItemFile::Background);
}

Player::~Player() {
    // A player disposed without closing still takes its dialogs, hints and scene with it.
    if (m_phase != Phase::Closed)
        unload();
}

QUrl Player::view() {
    return QUrl(u"qrc:/Pelorin/Player.qml"_s);
}

Player::FileLoader Player::backgroundLoader() {
    return [](const QString &path, ItemFile file) {
        return QtConcurrent::run([path, file] { return readItemFile(path, file); });
    };
}

void Player::load(const QString &name, ItemFile file) {
    // The watcher is the player's child: a load finishing after the player is gone reaches
    // nothing. It reports on the event thread even for a future that is finished already, so
    // no completion can arrive before LoadData() has finished.
    auto *watcher = new QFutureWatcher<QVariant>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, file] {
        const QFuture<QVariant> future = watcher->future();
        watcher->deleteLater();
        // A future that was cancelled or finished without a result has nothing at index 0, and
        // asking it for result() would not be valid. It is passed on as an invalid QVariant, the
        // same as an unreadable file.
        onFileLoaded(file,
                     future.isValid() && future.isResultReadyAt(0) ? future.result() : QVariant());
    });
    watcher->setFuture(m_loader(QDir(m_itemFolder).filePath(name), file));
}

// waiting and playState are derived from the phase, so both are compared before and after, and a
// signal goes out only for a real change. Built to Loading with the transport Playing turns
// playState on but leaves waiting true; Loading to SceneBuilt signals neither; closing during
// Loading ends waiting as well.
void Player::setPhase(Phase phase) {
    if (m_phase == phase)
        return;
    const bool wasWaiting = waiting();
    const bool wasPlaying = playState();
    m_phase = phase;
    if (wasWaiting != waiting())
        Q_EMIT waitingChanged();
    if (wasPlaying != playState())
        Q_EMIT playStateChanged();
}

// Only a change into or out of Playing is signalled. Going from Paused to Seeking leaves playState
// false and emits nothing.
void Player::setTransport(Transport transport) {
    if (m_transport == transport)
        return;
    const bool wasPlaying = playState();
    m_transport = transport;
    if (wasPlaying != playState())
        Q_EMIT playStateChanged();
}

bool Player::playState() const {
    return m_transport == Transport::Playing && m_phase != Phase::Built && m_phase != Phase::Closed;
}

QString Player::waitText() {
    return tr("لطفا صبر کنید...");
}

// Negative, infinite and NaN times give 00:00. Fractions are cut off, not rounded: 3725.9 s gives
// 62 whole minutes and 5 whole seconds, shown as 62:05.
QString Player::formatTime(double seconds) {
    const double t = std::isfinite(seconds) ? qMax(0.0, seconds) : 0.0;
    const auto minutes = qint64(std::floor(t / 60));
    const auto rest = qint64(std::floor(std::fmod(t, 60)));
    return u"%1:%2"_s.arg(minutes, 2, 10, QChar(u'0')).arg(rest, 2, 10, QChar(u'0'));
}

void Player::attachView(DisplayView *view) {
    // Attaching the same view again would connect enterFrame twice and advance the clocks twice
    // per frame. After unload() there is no display left to attach.
    if (!view || view == m_view || !m_display)
        return;
    m_view = view;
    view->root()->addChild(m_display);
    connect(view, &DisplayView::enterFrame, this, &Player::onEnterFrame);
    // The view keeps this callback and may outlive the player, hence the guarded pointer. Frames
    // are asked for only while there is a Content that is not still.
    view->setFrameDemand([self = QPointer<Player>(this)] {
        return self && self->m_player && !self->m_player->isStill();
    });
    GestureInput::forDisplayView(view);
}

// The button may be handed over before or after LoadData(). If the controls already react it is
// attached here, otherwise LoadData() attaches the remembered button.
void Player::setChildLockButton(QQuickItem *button) {
    m_childlockButton = button;
    if (button && !m_buttonInput)
        m_buttonInput = GestureInput::forItem(button);
    if (controlsReact())
        m_childLock->attach(button);
}

QObject *Player::toast() const {
    return m_toast;
}

QObject *Player::openDialog() const {
    return m_dialog;
}

QObject *Player::openHint() const {
    return m_hint;
}

double Player::controlsOpacity() const {
    return m_childLock->controlsOpacity();
}

bool Player::countdownVisible() const {
    return m_sleepTimer->labelVisible();
}

bool Player::countdownBlinking() const {
    return m_sleepTimer->blinking();
}

QString Player::countdownText() const {
    return m_sleepTimer->labelText();
}

void Player::showBackground(const QImage &image) {
    if (!m_display || m_display->numChildren() == 0)
        return;
    auto *background = new Image(Texture::fromImage(image));
    background->setWidth(m_metrics.stageWidth);
    background->setHeight(m_metrics.stageHeight);
    // The scene is built into the same container and may be there before the picture arrives, so
    // the picture has to take index 0 to stay beneath it.
    m_display->removeChildAt(0, true);
    m_display->addChildAt(background, 0);
    if (m_view)
        m_view->update();
}

// Works once per player: any phase other than Built makes it return, so a closed player cannot be
// loaded again.
void Player::LoadData() {
    if (m_phase != Phase::Built)
        return;
    m_skeletonStr.reset();
    m_textureAtlasStr.reset();
    m_textureBitmap.reset();
    setTransport(Transport::Playing);
    setPhase(Phase::Loading);
    if (m_childlockButton)
        m_childLock->attach(m_childlockButton);
    load(u"3"_s, ItemFile::Skeleton);
    load(u"4"_s, ItemFile::Atlas);
    load(u"5"_s, ItemFile::Texture);
}

// Files "3" to "5" may arrive in any order. An unusable one is dropped without a change of phase,
// so the player stays in Loading and waiting stays true.
void Player::onFileLoaded(ItemFile file, const QVariant &result) {
    if (file == ItemFile::Background) {
        if (m_phase == Phase::Closed)
            return;
        if (result.canConvert<QImage>())
            showBackground(result.value<QImage>());
        else
            qCWarning(lcPlayer) << "no background picture for item" << m_itemid;
        return;
    }
    // A load that finishes after unload() (the user left while it ran) finds nothing to do.
    if (m_phase != Phase::Loading)
        return;
    switch (file) {
    case ItemFile::Skeleton: {
        if (result.typeId() != QMetaType::QByteArray)
            break;
        const QByteArray bytes = result.toByteArray();
        QString error;
        const DragonBonesData *data = m_factory.parseDragonBonesData(bytes, DataName, &error);
        if (!data) {
            qCWarning(lcPlayer) << "item" << m_itemid << "skeleton data unusable:" << error;
            break;
        }
        // Without its root armature there is no scene to build, and nothing to play.
        if (!data->armature(SceneName)) {
            qCWarning(lcPlayer) << "item" << m_itemid << "has no armature" << SceneName;
            m_factory.removeDragonBonesData(DataName);
            break;
        }
        m_skeletonStr = QString::fromUtf8(bytes);
        break;
    }
    case ItemFile::Atlas:
        if (result.typeId() != QMetaType::QByteArray)
            break;
        m_textureAtlasStr = QString::fromUtf8(result.toByteArray());
        registerAtlas();
        break;
    case ItemFile::Texture:
        if (!result.canConvert<QImage>())
            break;
        m_textureBitmap = result.value<QImage>();
        registerAtlas();
        break;
    case ItemFile::Background:
        break;
    }
    // The skeleton text is set only after its data parsed and its root armature was found, and the
    // factory lists an atlas only after registerAtlas() succeeded. If the image comes first, then
    // the skeleton, then the atlas text, the first two calls fall through here and the third
    // builds the scene.
    if (m_skeletonStr && !m_factory.getTextureAtlasData(DataName).isEmpty())
        buildScene();
}

void Player::registerAtlas() {
    // Registered once, when the later of the atlas text and its image arrives.
    if (!m_textureAtlasStr || !m_textureBitmap)
        return;
    QString error;
    if (!m_factory.parseTextureAtlasData(m_textureAtlasStr->toUtf8(), *m_textureBitmap, DataName,
                                         &error))
        qCWarning(lcPlayer) << "item" << m_itemid << "atlas unusable:" << error;
}

void Player::buildScene() {
    // Leaving Loading first means that a later file result is ignored and the scene is built only
    // once.
    setPhase(Phase::SceneBuilt);
    m_settings.setInPlayer(true);
    // The host lends Content pointers to this player's own members. Content must let go of them in
    // its unload() before they are destroyed, which is why the destructor calls unload() if nobody
    // has.
    ContentHost host;
    host.factory = &m_factory;
    host.dataName = DataName;
    host.worldClock = &m_worldClock;
    host.container = m_display;
    host.juggler = &m_effects;
    host.itemFolder = m_itemFolder;
    host.recognisers = m_trackTouchable;
    host.metrics = m_metrics;
    host.settings = &m_settings;
    m_player = new Content(m_itemid, host, nullptr, this);
    connect(m_player, &Content::contentStopped, this, [this] { setTransport(Transport::Paused); });
    connect(m_player, &Content::contentPaused, this, [this] {
        // A drag pauses the scene and stays a drag.
        if (m_transport != Transport::Seeking)
            setTransport(Transport::Paused);
    });
    connect(m_player, &Content::contentResumed, this, [this] { setTransport(Transport::Playing); });
    listenToProgress(true);
    connect(m_player, &Content::contentLoaded, this, &Player::onContentLoaded);
    // The elapsed text is still empty here, so this sets it to 00:00 and signals it.
    setElapsed(0);
}

bool Player::sceneRuns() const {
    return m_phase == Phase::SceneBuilt || m_phase == Phase::AudioLoaded;
}

void Player::onEnterFrame(double seconds) {
    if (!sceneRuns())
        return;
    // The world clock moves by the fixed FrameStep, and only on frames the view picks for a step:
    // 60 steps add up to 1.0002 s. The effects juggler gets the real seconds of every frame, so
    // the two can drift apart.
    if (m_view->stepsThisFrame())
        m_worldClock.advanceTime(FrameStep);
    m_effects.advanceTime(seconds);
}

// The total time is read only now, once the track has loaded. The phase check ignores a repeated
// signal and one that comes after closing.
void Player::onContentLoaded() {
    if (m_phase != Phase::SceneBuilt)
        return;
    setPhase(Phase::AudioLoaded);
    Q_EMIT contentLoaded();
    showHint();
    m_totalText = formatTime(m_player->getTotalTime());
    Q_EMIT totalTextChanged();
}

// Shows at most one hint per player: the first section that still needs one. With all four due,
// "tap" is shown now and "childlock" the next time a player gets this far.
void Player::showHint() {
    struct Hint {
        QString section;
        QString text;
        QRectF control;
    };
    const Hint hints[] = {
        {u"tap"_s,
         tr("اشیایی که چشمک می\u200cزنند را انتخاب کنید تا واکنش جذاب آن\u200cها را ببینید!"),
         {}},
        {u"childlock"_s, tr("در صورت نیاز، از اینجا می\u200cتوانید قفل کودک رو فعال کنید!"),
         m_layout.childlockButton},
        {u"settings"_s,
         tr("برای قطع/وصل صدا یا فعال/غیرفعال کردن تکرار، این گزینه را انتخاب کنید!"),
         m_layout.settingsButton},
        {u"timer"_s,
         tr("با تایمر می\u200cتوانید به صورت خودکار بعد از مدت مشخصی پخش را متوقف کنید!"),
         m_layout.timerButton},
    };
    for (const Hint &hint : hints) {
        if (!m_settings.needTutor(hint.section))
            continue;
        // The section is switched off before its hint appears, so it counts as seen even if the
        // player is closed at once.
        m_settings.disableTutor(hint.section);
        // A hint without a control rectangle has nothing to point at and becomes a message panel;
        // the others are callouts at their control. m_hint can hold either kind, and unload() has
        // to tell them apart.
        if (hint.control.isNull()) {
            auto *panel = new MessagePanel(tr("راهنما"), hint.text, false, true);
            connect(panel, &Panel::close, panel,
                    [panel] { PopUpManager::instance()->removePopUp(panel, true); });
            PopUpManager::instance()->addPopUp(panel, MessagePanel::view());
            m_hint = panel;
        } else {
            m_hint = m_tutor.show(tr("راهنما"), hint.text, hint.control);
        }
        return;
    }
}

void Player::listenToProgress(bool listen) {
    if (!m_player)
        return;
    // Dropping the old connection first keeps it to one at most, even if listening is switched on
    // twice.
    disconnect(m_progressListener);
    if (listen)
        m_progressListener =
            connect(m_player, &Content::contentProgress, this, &Player::onProgress);
}

void Player::onProgress() {
    const double progress = m_player->getProgress();
    // Progress is a fraction of the track line. With a line starting at 100 and 400 wide, 0.25
    // puts the knob's centre at 200.
    moveTrackButton(m_layout.trackLine.left() + progress * trackingWidth());
    setElapsed(m_player->getElapsedTime());
}

void Player::setElapsed(double seconds) {
    const QString text = formatTime(seconds);
    // Progress comes in far more often than the text changes; the signal is sent only when the
    // shown minutes or seconds differ.
    if (text == m_elapsedText)
        return;
    m_elapsedText = text;
    Q_EMIT elapsedTextChanged();
}

void Player::moveTrackButton(qreal centreX) {
    m_trackButton.moveLeft(centreX - m_trackButton.width() / 2);
    Q_EMIT trackButtonChanged();
}

// This is more than a query: while the lock is on it also shows the toast. Callers test
// controlsReact() first, so a player that is not loaded or is already closed refuses without a
// toast.
bool Player::refusedByLock() {
    if (!m_settings.childLock())
        return false;
    showChildLockToast();
    return true;
}

// Loading counts too, so the settings and timer dialogs can be opened before there is a scene.
// Play and pause then do nothing, because m_player is still null.
bool Player::controlsReact() const {
    return m_phase == Phase::Loading || sceneRuns();
}

// Returns whether there was something to pause; the sleep timer calls it through the function
// given to it in the constructor. The transport is not set here but by the contentPaused signal.
bool Player::pause() {
    if (!playState() || !m_player)
        return false;
    m_player->pause();
    return true;
}

void Player::resume() {
    if (m_player)
        m_player->resume();
}

void Player::playClicked() {
    if (!controlsReact() || refusedByLock())
        return;
    resume();
}

void Player::pauseClicked() {
    if (!controlsReact() || refusedByLock() || !m_player)
        return;
    m_player->pause();
}

void Player::settingsClicked() {
    if (!controlsReact() || refusedByLock())
        return;
    openDialog(new SettingsPanel(m_settings, m_utility.getVersionLabel()), SettingsPanel::view());
}

void Player::timerClicked() {
    if (!controlsReact() || refusedByLock())
        return;
    auto *panel = new TimerPanel;
    connect(panel, &TimerPanel::yesDoit, this, &Player::setTimer);
    openDialog(panel, TimerPanel::view());
}

void Player::openDialog(Panel *panel, const QUrl &view) {
    // One dialog at a time: the one that is open is removed before the new one is remembered,
    // since closeDialog() acts on m_dialog.
    closeDialog();
    m_dialog = panel;
    connect(panel, &Panel::close, this, &Player::closeDialog);
    PopUpManager::instance()->addPopUp(panel, view);
}

void Player::closeDialog() {
    if (m_dialog)
        PopUpManager::instance()->removePopUp(m_dialog, true);
    m_dialog.clear();
}

void Player::setTimer(int hour, int minute) {
    closeDialog();
    m_sleepTimer->setTimer(hour, minute);
}

void Player::backButtonClicked() {
    if (refusedByLock())
        return;
    Q_EMIT playerBack();
}

void Player::showChildLockToast(const QString &message) {
    const QString text = message.isEmpty() ? ChildLock::refusedNotice() : message;
    if (m_toast) {
        // A different message starts its 3 s again; the same one is not extended.
        m_toast->setMessage(text);
        return;
    }
    m_toast = new Toast(text, this);
    m_toast->setObjectName(u"toast"_s);
    // Both signals are needed because toast() reads a guarded pointer. Qt clears that pointer
    // before it emits destroyed, so whoever re-reads the property then gets null.
    connect(m_toast, &QObject::destroyed, this, &Player::toastChanged);
    connect(m_toast, &Toast::closed, this, &Player::toastChanged);
    m_toast->start();
    Q_EMIT toastChanged();
}

void Player::trackButtonPressed(qreal stageX) {
    Q_UNUSED(stageX);
    if (!controlsReact() || !m_trackTouchable || refusedByLock() || !m_player)
        return;
    // The order matters. playState() has to be read while the transport is still Playing, and
    // Seeking has to be set before pause(), or the contentPaused handler would turn the drag into
    // Paused. Progress is then ignored so that it does not pull the knob from under the finger.
    m_resumeAfterTracking = playState();
    setTransport(Transport::Seeking);
    m_player->pause();
    listenToProgress(false);
}

// Converts a touch into a time and moves the knob and the elapsed text along with it. The caller
// must have checked m_player. With a line from 100 to 500 and a total of 80 s, a touch at 200
// gives 0.25 and 20 s, while one at 600 is held at 500 and gives 80 s. A line without width gives
// 0.
double Player::seekTimeAt(qreal stageX) {
    const QRectF line = m_layout.trackLine;
    const qreal x = qBound(line.left(), stageX, line.left() + trackingWidth());
    moveTrackButton(x);
    const double p =
        trackingWidth() > 0 ? qBound(0.0, (x - line.left()) / trackingWidth(), 1.0) : 0.0;
    const double t = p * m_player->getTotalTime();
    setElapsed(t);
    return t;
}

void Player::trackButtonMoved(qreal stageX) {
    if (!controlsReact() || !m_trackTouchable || refusedByLock() || !m_player || !isTracking())
        return;
    m_player->trackTo(seekTimeAt(stageX), false);
}

void Player::trackButtonReleased() {
    if (!controlsReact() || !m_trackTouchable || refusedByLock() || !isTracking())
        return;
    endTracking();
}

void Player::trackLineTapped(qreal stageX) {
    if (!controlsReact() || !m_trackTouchable || refusedByLock() || !m_player)
        return;
    // A tap is a single step: it does not enter Seeking, so no release has to end it. The play
    // state before the tap is passed on to trackTo().
    m_resumeAfterTracking = playState();
    m_player->trackTo(seekTimeAt(stageX), m_resumeAfterTracking);
}

// Ends a drag whatever the lock says, so one whose release was refused does not stay in Seeking.
// After a normal release the transport is no longer Seeking and this does nothing.
void Player::playerTouchEnded() {
    if (isTracking())
        endTracking();
}

void Player::endTracking() {
    // The drag ends as Paused even if the scene was playing before. resume() then leads to Playing
    // through the contentResumed signal.
    setTransport(Transport::Paused);
    listenToProgress(true);
    if (m_resumeAfterTracking && m_player)
        m_player->resume();
}

// Closes the player for good, from any phase. Dialogs, hint and toast go first, then the content,
// then the display tree the scene was built in, and last the factory data it was built from.
void Player::unload() {
    // If the keep-awake flag was off, leaving the player turns it on again, in the settings and on
    // the platform together so that the two agree.
    if (!m_settings.keepWake()) {
        m_settings.setKeepWake(true);
        AndroidUtilities::instance().setKeepAwake(true);
    }
    m_sleepTimer->cancel();
    setTransport(Transport::Paused);
    setPhase(Phase::Closed);
    m_childLock->release();
    closeDialog();
    // A callout closes itself, while a message panel sits on the pop-up stack and has to be
    // removed from it.
    if (auto *callout = qobject_cast<Callout *>(m_hint))
        callout->close();
    else if (m_hint)
        PopUpManager::instance()->removePopUp(m_hint, true);
    m_hint.clear();
    if (m_toast)
        m_toast->close();
    if (m_player) {
        m_player->stop();
        listenToProgress(false);
        // Cuts every remaining connection from the content to this player, so nothing it emits
        // while unloading, or before its deferred deletion, changes the closed state.
        disconnect(m_player, nullptr, this, nullptr);
        m_player->unload();
        m_player->deleteLater();
        m_player = nullptr;
    }
    if (m_display)
        m_display->dispose();
    m_display.clear();
    m_factory.clear(true);
}
