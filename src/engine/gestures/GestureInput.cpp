#include "engine/gestures/GestureInput.h"

#include "engine/display/DisplayView.h"
#include "engine/gestures/GestureManager.h"

#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTouchEvent>

namespace {
// The mouse is one more finger, with an id no touch point uses.
constexpr int MouseTouchId = -1;
} // namespace

GestureInput::GestureInput(QQuickItem *item, HitTest hitTest, bool takesEvents,
                           GestureManager *manager)
    : QObject(item)
    , m_item(item)
    , m_hitTest(std::move(hitTest))
    , m_takesEvents(takesEvents)
    , m_manager(manager ? manager : GestureManager::instance()) {
    if (takesEvents) {
        item->setAcceptTouchEvents(true);
        item->setAcceptedMouseButtons(Qt::LeftButton);
    }
    item->installEventFilter(this);
}

GestureInput *GestureInput::forDisplayView(DisplayView *view, GestureManager *manager) {
    return new GestureInput(
        view, [view](const QPointF &point) -> QObject * { return view->hitTest(point); }, true,
        manager);
}

GestureInput *GestureInput::forItem(QQuickItem *item, GestureManager *manager) {
    return new GestureInput(
        item, [item](const QPointF &) -> QObject * { return item; }, false, manager);
}

bool GestureInput::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_item || !m_manager)
        return false;
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return handleTouch(static_cast<QTouchEvent *>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        return handleMouse(static_cast<QSinglePointEvent *>(event));
    case QEvent::UngrabMouse:
        m_manager->touchCancelled(MouseTouchId);
        return false;
    default:
        return false;
    }
}

bool GestureInput::handleTouch(QTouchEvent *event) {
    bool anyTracked = false;
    for (const QEventPoint &point : event->points()) {
        const QPointF location = toScreen(point.position());
        if (event->type() == QEvent::TouchCancel) {
            m_manager->touchCancelled(point.id());
            continue;
        }
        switch (point.state()) {
        case QEventPoint::Pressed:
            m_manager->touchBegan(point.id(), location, m_hitTest(point.position()));
            break;
        case QEventPoint::Updated:
            m_manager->touchMoved(point.id(), location);
            break;
        case QEventPoint::Released:
            m_manager->touchEnded(point.id(), location);
            break;
        case QEventPoint::Stationary:
        case QEventPoint::Unknown:
            break;
        }
        anyTracked = anyTracked || m_manager->isTracking(point.id()) ||
                     point.state() == QEventPoint::Released;
    }
    if (!m_takesEvents)
        return false;
    event->setAccepted(anyTracked);
    return anyTracked;
}

bool GestureInput::handleMouse(QSinglePointEvent *event) {
    // A touch screen's synthesised mouse events repeat touches already handled.
    if (event->pointingDevice() &&
        event->pointingDevice()->type() == QInputDevice::DeviceType::TouchScreen)
        return false;
    const QPointF location = toScreen(event->position());
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (event->button() != Qt::LeftButton)
            return false;
        m_manager->touchBegan(MouseTouchId, location, m_hitTest(event->position()));
        if (!m_manager->isTracking(MouseTouchId))
            return false;
        break;
    case QEvent::MouseMove:
        m_manager->touchMoved(MouseTouchId, location);
        break;
    default:
        if (event->button() != Qt::LeftButton)
            return false;
        m_manager->touchEnded(MouseTouchId, location);
        break;
    }
    if (!m_takesEvents)
        return false;
    event->setAccepted(true);
    return true;
}

QPointF GestureInput::toScreen(const QPointF &itemPoint) const {
    const QPointF scene = m_item->mapToScene(itemPoint);
    const qreal ratio = m_item->window() ? m_item->window()->devicePixelRatio() : 1.0;
    return scene * ratio;
}
