#pragma once

#include "engine/time/FixedStep.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QWindow;

// Holds one window to at most one frame per FrameInterval of real time. Qt Quick asks for a
// frame whenever something changes (its own animations, input, each display view), and where
// the platform does not pace frames (no vsync, as under Xvfb) it draws every one it is asked
// for. The pacer lets a frame through only when a fixed step of real time is due, by the rule
// of FixedStep (a frame a little early still goes; one late keeps at most half a step owed);
// a frame asked for sooner is held and goes once the step is due, together with whatever else
// asked in between. A display running faster than the step rate is so held to it, and one
// running at it is not held at all.
//
// Every frame let through takes the fixed step: frameStarting() is emitted just before the
// window polishes and synchronises it, which is when the display views move their scenes on.
class FramePacer : public QObject {
    Q_OBJECT
public:
    // The display runs at 60 frames per second.
    static constexpr double FrameInterval = 1.0 / 60;
    // Steady time in nanoseconds.
    using Clock = std::function<qint64()>;

    // The pacer of `window`, made on first use; it lives as long as the window.
    static FramePacer *of(QWindow *window);
    // A pacer on a clock of the caller's; tests use it as their frame source.
    FramePacer(QWindow *window, Clock clock);

    // Whether a frame is held back, and the real time until it is due.
    bool isHolding() const { return m_holding; }
    double untilDue() const;
    // Lets the held frame go if it is due, or holds it until then; the pacer's timer calls it.
    void releaseHeldFrame();
    // Asks the window for a frame once the current event is handled: one asked while a frame
    // is starting would be lost, as the window is still answering the last ask.
    void requestFrame();

Q_SIGNALS:
    // A frame is about to be made, `seconds` of real time after the previous one (0 for the
    // first).
    void frameStarting(double seconds);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether the frame asked for now may go; if not, it is held.
    bool admit();

    QPointer<QWindow> m_window;
    Clock m_clock;
    FixedStep m_step{FrameInterval};
    qint64 m_lastFrame = -1;
    bool m_holding = false;
    bool m_frameRequested = false;
    QTimer m_release;
};
