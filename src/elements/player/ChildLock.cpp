#include "elements/player/ChildLock.h"

#include "core/AppSettings.h"
#include "engine/gestures/GestureManager.h"
#include "engine/gestures/LongPressGesture.h"
#include "engine/gestures/TapGesture.h"
#include "engine/tween/Tween.h"
#include "engine/tween/Tweener.h"

using namespace Qt::StringLiterals;

QString ChildLock::lockedNotice() {
    return tr("قفل کودک فعال شد.");
}

QString ChildLock::refusedNotice() {
    return tr("قفل کودک فعال است.");
}

QString ChildLock::holdNotice() {
    return tr("قفل کودک را 3 ثانیه نگه دارید تا باز شود...");
}

QString ChildLock::unlockedNotice() {
    return tr("قفل کودک غیرفعال شد.");
}

ChildLock::ChildLock(AppSettings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings) {
    m_settings.setChildLock(false);
}

ChildLock::~ChildLock() {
    release();
}

void ChildLock::attach(QObject *button) {
    release();
    if (!button)
        return;
    m_tap = new TapGesture(button);
    connect(m_tap, &Gesture::recognized, this, &ChildLock::childlockButtonTap);
    m_hold = new LongPressGesture(button);
    m_hold->setMinPressDuration(HoldMs);
    m_hold->setAllowableMovement(GestureManager::instance()->halfInch());
    connect(m_hold, &Gesture::stateChanged, this, [this](GestureState state) {
        if (state == GestureState::Began)
            childlockButtonHold();
    });
}

void ChildLock::release() {
    Tweener::instance()->removeTweens(this);
    if (m_tap)
        m_tap->dispose();
    if (m_hold)
        m_hold->dispose();
    m_tap.clear();
    m_hold.clear();
}

void ChildLock::childlockButtonTap() {
    if (isLocked()) {
        Q_EMIT notice(holdNotice());
        return;
    }
    setState(State::Locked);
    Q_EMIT notice(lockedNotice());
}

void ChildLock::childlockButtonHold() {
    if (!isLocked())
        return;
    setState(State::Unlocked);
    Q_EMIT notice(unlockedNotice());
}

void ChildLock::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    m_settings.setChildLock(state == State::Locked);
    Tweener::instance()->removeTweens(this);
    auto *dim = new Tween(
        this, [this] { return m_opacity; }, [this](qreal value) { setControlsOpacity(value); },
        state == State::Locked ? DimmedOpacity : 1.0, DimMs);
    Tweener::instance()->start(dim);
    Q_EMIT stateChanged();
}

void ChildLock::setControlsOpacity(double opacity) {
    if (qFuzzyCompare(m_opacity, opacity))
        return;
    m_opacity = opacity;
    Q_EMIT controlsOpacityChanged();
}
