#include "engine/display/FramePacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWindow>

#include <chrono>
#include <cmath>
#include <utility>

FramePacer *FramePacer::of(QWindow *window) {
    if (!window)
        return nullptr;
    if (auto *pacer = window->findChild<FramePacer *>(QString(), Qt::FindDirectChildrenOnly))
        return pacer;
    return new FramePacer(window, [] {
        return qint64(std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count());
    });
}

FramePacer::FramePacer(QWindow *window, Clock clock)
    : QObject(window)
    , m_window(window)
    , m_clock(std::move(clock)) {
    m_release.setSingleShot(true);
    m_release.setTimerType(Qt::PreciseTimer);
    connect(&m_release, &QTimer::timeout, this, &FramePacer::releaseHeldFrame);
    window->installEventFilter(this);
}

double FramePacer::untilDue() const {
    if (m_lastFrame < 0)
        return 0.0;
    const double since = double(m_clock() - m_lastFrame) / 1e9;
    return std::max(0.0, m_step.untilDue() - since);
}

void FramePacer::releaseHeldFrame() {
    if (!m_holding || !m_window)
        return;
    // Through the filter again, so that a timer that fired early only holds it once more.
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(m_window, &request);
}

void FramePacer::requestFrame() {
    if (std::exchange(m_frameRequested, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_frameRequested = false;
            if (m_window)
                m_window->requestUpdate();
        },
        Qt::QueuedConnection);
}

bool FramePacer::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window && event->type() == QEvent::UpdateRequest)
        return !admit();
    return false;
}

bool FramePacer::admit() {
    const qint64 now = m_clock();
    const double seconds = m_lastFrame < 0 ? 0.0 : double(now - m_lastFrame) / 1e9;
    if (seconds < m_step.untilDue()) {
        m_holding = true;
        m_release.start(int(std::ceil((m_step.untilDue() - seconds) * 1000)));
        return false;
    }
    // After a pause the frames start afresh, rather than with half a step owed.
    if (seconds >= 2 * FrameInterval)
        m_step.reset();
    const bool steps = m_step.frame(seconds);
    Q_ASSERT(steps);
    Q_UNUSED(steps);
    m_lastFrame = now;
    m_holding = false;
    m_release.stop();
    Q_EMIT frameStarting(seconds);
    return true;
}
