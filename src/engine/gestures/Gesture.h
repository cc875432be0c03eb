#pragma once

#include "engine/gestures/GestureState.h"
#include "engine/gestures/GestureTouch.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <optional>

class GestureManager;

// A recogniser attached to a target: a display-tree object or a Qt Quick item. The manager
// offers it the touches that begin on its target or on anything its target encloses.
//
// Recognition (Recognized for discrete gestures, Began for continuous ones) waits while the
// gesture required to fail is still undecided, and fails if that one recognises. A recogniser
// may be disposed from its own callbacks; it is disposed with its target.
class Gesture : public QObject {
    Q_OBJECT
    Q_PROPERTY(GestureState state READ state NOTIFY stateChanged)

public:
    // `manager` nullptr: the application's manager.
    explicit Gesture(QObject *target, GestureManager *manager = nullptr);
    ~Gesture() override;

    QObject *target() const { return m_target; }
    GestureState state() const { return m_state; }

    void requireGestureToFail(Gesture *other) { m_requiredToFail = other; }
    // The centre of the current touches, screen pixels.
    QPointF location() const { return m_location; }

    void dispose();
    bool isDisposed() const { return m_disposed; }

Q_SIGNALS:
    void stateChanged(GestureState state);
    // Recognized for a discrete gesture, Began for a continuous one.
    void recognized();

protected:
    // Touch hooks, called while the recogniser is undecided or continuing. touches() already
    // holds a new touch in touchBegan() and no longer holds an ended one in touchEnded().
    virtual void touchBegan(const GestureTouch &touch) = 0;
    virtual void touchMoved(const GestureTouch &touch) = 0;
    virtual void touchEnded(const GestureTouch &touch) = 0;
    virtual void touchCancelled(const GestureTouch &touch);
    virtual void deadlineReached();
    // Back to Possible: forget the sequence.
    virtual void resetGesture() {}
    // Whether this gesture's recognition makes `other` fail when both are undecided.
    virtual bool prevents(const Gesture *other) const;

    // The one function that changes state.
    void setState(GestureState state);
    void setDeadline(qint64 time) { m_deadline = time; }
    void clearDeadline() { m_deadline = -1; }
    qreal dpi() const;
    const QHash<int, GestureTouch> &touches() const { return m_touches; }

private:
    friend class GestureManager;

    bool isUndecided() const { return m_engaged && m_state == GestureState::Possible; }
    bool isHandlingTouches() const;
    void beginTouch(const GestureTouch &touch);
    void moveTouch(const GestureTouch &touch);
    void endTouch(const GestureTouch &touch);
    void cancelTouch(const GestureTouch &touch);
    void applyState(GestureState state);
    void updateLocation();
    void reset();
    void onRequiredFailed();

    QPointer<QObject> m_target;
    QPointer<GestureManager> m_manager;
    QPointer<Gesture> m_requiredToFail;
    QHash<int, GestureTouch> m_touches;
    QPointF m_location;
    GestureState m_state = GestureState::Possible;
    // Recognition waiting for the required gesture to fail.
    std::optional<GestureState> m_pending;
    qint64 m_deadline = -1;
    bool m_engaged = false;
    bool m_disposed = false;
};
