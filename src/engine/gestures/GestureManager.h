#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>

class Gesture;
class GestureClock;

// Routes touches to recognisers and applies the rules between them. A touch that begins on a
// target is offered to the recognisers of that target and of every target enclosing it,
// innermost first. When one recognises, the undecided recognisers on its target or on a
// target enclosing or enclosed by it fail (a single tap leaves a multiple tap undecided).
//
// Positions are screen pixels; times come from the clock, whose due time limits are handled
// when it announces an advance, by a timer, and before every touch.
class GestureManager : public QObject {
    Q_OBJECT

public:
    explicit GestureManager(QObject *parent = nullptr);
    ~GestureManager() override;

    static GestureManager *instance();

    // Takes `clock` over.
    void setClock(GestureClock *clock);
    GestureClock *clock() const { return m_clock; }
    // The screen's density, from which recognisers derive their distances.
    qreal dpi() const { return m_dpi; }
    void setDpi(qreal dpi) { m_dpi = dpi; }
    // Half an inch of the screen in pixels: how far a held press may wander.
    qreal halfInch() const { return m_dpi / 2; }

    // `hit`: the deepest target under the touch (nullptr: none).
    void touchBegan(int id, const QPointF &location, QObject *hit);
    void touchMoved(int id, const QPointF &location);
    void touchEnded(int id, const QPointF &location);
    void touchCancelled(int id);
    bool isTracking(int id) const { return m_touches.contains(id); }

    QList<Gesture *> gesturesOf(const QObject *target) const;
    // The target around `target` in the display tree or the Qt Quick item tree.
    static QObject *enclosingTarget(const QObject *target);
    // True when `outer` is `inner` or one of its enclosing targets.
    static bool encloses(const QObject *outer, const QObject *inner);

private:
    friend class Gesture;

    struct Touch {
        QPointF beginLocation;
        qint64 beginTime = 0;
        QList<QPointer<Gesture>> gestures;
    };

    void add(Gesture *gesture);
    void remove(Gesture *gesture);
    void gestureRecognized(Gesture *gesture);
    void gestureFailed(Gesture *gesture);
    void processDeadlines();
    void scheduleTimer();
    template <typename Step>
    void forEachGestureOf(int id, const QPointF &location, Step step);

    GestureClock *m_clock = nullptr;
    qreal m_dpi = 160.0;
    QList<Gesture *> m_gestures;
    QHash<int, Touch> m_touches;
    QTimer m_timer;
};
