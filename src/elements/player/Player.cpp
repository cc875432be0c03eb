#include "elements/player/Player.h"

#include "core/AppSettings.h"
#include "core/Content.h"
#include "elements/player/ChildLock.h"
#include "elements/player/LockNotice.h"
#include "elements/player/PlayerDialogs.h"
#include "elements/player/PlayerHint.h"
#include "elements/player/SleepTimer.h"
#include "engine/gestures/GestureInput.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Toast.h"
#include "platform/AndroidUtilities.h"
#include "platform/FileStorage.h"
#include "utils/Utility.h"

using namespace Qt::StringLiterals;

namespace {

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
    , m_itemid(itemid)
    , m_layout(PlayerLayout::compute(services.metrics))
    // The client type decides it once: no touch seeking, and no gestures, on "windows".
    , m_transport(
          new PlayerTransport(m_layout, services.utility.getClientType() != u"windows"_s, this))
    , m_scene(new PlayerScene(itemid, itemFolder, m_settings, services.metrics,
                              m_transport->touchable(), std::move(loader), this))
    , m_dialogs(
          new PlayerDialogs(services.popUps, m_settings, services.utility.getVersionLabel(), this))
    , m_hint(new PlayerHint(m_settings, services.tutor, services.popUps, m_layout, this))
    , m_notice(new LockNotice(this))
    , m_childLock(new ChildLock(m_settings, this))
    , m_sleepTimer(new SleepTimer([this] { return pause(); }, m_settings, this)) {
    installBackKeyRule();

    connect(m_scene, &PlayerScene::phaseChanged, this, &Player::onPhaseChanged);
    connect(m_scene, &PlayerScene::built, this, &Player::onSceneBuilt);
    connect(m_transport, &PlayerTransport::stateChanged, this, &Player::updatePlayState);
    connect(m_transport, &PlayerTransport::knobChanged, this, &Player::trackButtonChanged);
    connect(m_transport, &PlayerTransport::elapsedTextChanged, this, &Player::elapsedTextChanged);
    connect(m_transport, &PlayerTransport::totalTextChanged, this, &Player::totalTextChanged);
    connect(m_dialogs, &PlayerDialogs::timerChosen, m_sleepTimer, &SleepTimer::setTimer);
    connect(m_notice, &LockNotice::toastChanged, this, &Player::toastChanged);
    connect(m_childLock, &ChildLock::controlsOpacityChanged, this, &Player::controlsOpacityChanged);
    connect(m_childLock, &ChildLock::notice, this,
            [this](const QString &message) { showChildLockToast(message); });
    connect(m_sleepTimer, &SleepTimer::changed, this, &Player::countdownChanged);
}

Player::~Player() {
    // A player disposed without closing still takes its dialogs, hints and scene with it.
    if (phase() != Phase::Closed)
        unload();
}

QUrl Player::view() {
    return QUrl(u"qrc:/Pelorin/player/Player.qml"_s);
}

void Player::onPhaseChanged() {
    if (m_waiting != waiting()) {
        m_waiting = waiting();
        Q_EMIT waitingChanged();
    }
    updatePlayState();
    if (phase() == Phase::AudioLoaded) {
        Q_EMIT contentLoaded();
        m_hint->show();
        m_transport->showTotal(content()->getTotalTime());
    }
}

void Player::onSceneBuilt(Content *content) {
    m_settings.setInPlayer(true);
    m_transport->follow(content);
}

void Player::updatePlayState() {
    if (m_playState == playState())
        return;
    m_playState = playState();
    Q_EMIT playStateChanged();
}

bool Player::playState() const {
    return m_transport->state() == PlayerTransport::State::Playing && phase() != Phase::Built &&
           phase() != Phase::Closed;
}

QString Player::waitText() {
    return tr("لطفا صبر کنید...");
}

void Player::attachView(DisplayView *view) {
    m_scene->attachView(view);
}

void Player::setChildLockButton(QQuickItem *button) {
    m_childlockButton = button;
    if (button && !m_buttonInput)
        m_buttonInput = GestureInput::forItem(button);
    if (controlsReact())
        m_childLock->attach(button);
}

QObject *Player::toast() const {
    return m_notice->toast();
}

QObject *Player::openDialog() const {
    return m_dialogs->openDialog();
}

QObject *Player::openHint() const {
    return m_hint->openHint();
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

void Player::LoadData() {
    if (phase() != Phase::Built)
        return;
    m_transport->setState(PlayerTransport::State::Playing);
    m_scene->load();
    if (m_childlockButton)
        m_childLock->attach(m_childlockButton);
}

bool Player::refusedByLock() {
    if (!m_settings.childLock())
        return false;
    showChildLockToast();
    return true;
}

bool Player::controlsReact() const {
    return phase() == Phase::Loading || m_scene->runs();
}

bool Player::seekingAllowed() {
    return controlsReact() && m_transport->touchable() && !refusedByLock();
}

bool Player::pause() {
    if (!playState() || !content())
        return false;
    content()->pause();
    return true;
}

void Player::resume() {
    if (content())
        content()->resume();
}

void Player::playClicked() {
    if (!controlsReact() || refusedByLock())
        return;
    resume();
}

void Player::pauseClicked() {
    if (!controlsReact() || refusedByLock() || !content())
        return;
    content()->pause();
}

void Player::settingsClicked() {
    if (!controlsReact() || refusedByLock())
        return;
    m_dialogs->openSettings();
}

void Player::timerClicked() {
    if (!controlsReact() || refusedByLock())
        return;
    m_dialogs->openTimer();
}

void Player::backButtonClicked() {
    if (refusedByLock())
        return;
    Q_EMIT playerBack();
}

void Player::showChildLockToast(const QString &message) {
    m_notice->show(message);
}

void Player::trackButtonPressed(qreal stageX) {
    Q_UNUSED(stageX);
    if (seekingAllowed())
        m_transport->pressKnob();
}

void Player::trackButtonMoved(qreal stageX) {
    if (seekingAllowed())
        m_transport->moveKnob(stageX);
}

void Player::trackButtonReleased() {
    if (seekingAllowed())
        m_transport->releaseKnob();
}

void Player::trackLineTapped(qreal stageX) {
    if (seekingAllowed())
        m_transport->tapLine(stageX);
}

void Player::playerTouchEnded() {
    m_transport->releaseKnob();
}

void Player::unload() {
    if (!m_settings.keepWake()) {
        m_settings.setKeepWake(true);
        AndroidUtilities::instance().setKeepAwake(true);
    }
    m_sleepTimer->cancel();
    m_transport->setState(PlayerTransport::State::Paused);
    m_transport->release();
    m_scene->close();
    m_childLock->release();
    m_dialogs->close();
    m_hint->close();
    m_notice->close();
}
