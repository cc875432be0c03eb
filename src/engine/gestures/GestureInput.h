#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class DisplayView;
class GestureManager;
class QQuickItem;
class QSinglePointEvent;
class QTouchEvent;

// Feeds an item's touch and mouse events to the gesture manager, positions converted to
// screen pixels. For a display view it finds the target with the tree's hit test and takes
// the events (the view has no touch handling of its own); for any other item (a control) the
// item itself is the target and keeps its own handling.
class GestureInput : public QObject {
    Q_OBJECT

public:
    // `itemPoint` in the item's coordinates; nullptr: nothing is hit.
    using HitTest = std::function<QObject *(const QPointF &itemPoint)>;

    GestureInput(QQuickItem *item, HitTest hitTest, bool takesEvents,
                 GestureManager *manager = nullptr);

    static GestureInput *forDisplayView(DisplayView *view, GestureManager *manager = nullptr);
    static GestureInput *forItem(QQuickItem *item, GestureManager *manager = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool handleTouch(QTouchEvent *event);
    bool handleMouse(QSinglePointEvent *event);
    QPointF toScreen(const QPointF &itemPoint) const;

    QPointer<QQuickItem> m_item;
    HitTest m_hitTest;
    bool m_takesEvents;
    QPointer<GestureManager> m_manager;
};
