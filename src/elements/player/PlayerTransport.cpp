/*
 * Turns the track's progress into the knob's place and the elapsed text, and touches into pause,
 * seek and resume calls on the followed Content. Normally contentProgress moves the knob; during a
 * drag that one connection is cut and the finger moves it, until releaseKnob() connects it again.
 * Playing and Paused mostly follow the content's own signals.
 */
#include "elements/player/PlayerTransport.h"

#include "core/Content.h"

#include <cmath>

using namespace Qt::StringLiterals;

PlayerTransport::PlayerTransport(const PlayerLayout &layout, bool touchable, QObject *parent)
    : QObject(parent)
    , m_line(layout.trackLine)
    , m_touchable(touchable)
    , m_knob(layout.trackButton) {}

QString PlayerTransport::formatTime(double seconds) {
    // NaN, infinite and negative times show as 00:00; 125.9 gives 02:05 and 3725 gives 62:05.
    const double t = std::isfinite(seconds) ? qMax(0.0, seconds) : 0.0;
    const auto minutes = qint64(std::floor(t / 60));
    const auto rest = qint64(std::floor(std::fmod(t, 60)));
    return u"%1:%2"_s.arg(minutes, 2, 10, QChar(u'0')).arg(rest, 2, 10, QChar(u'0'));
}

void PlayerTransport::setState(State state) {
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void PlayerTransport::follow(Content *content) {
    // Also drops the previous content's connections, so that two tracks never drive one bar.
    release();
    m_content = content;
    if (!content)
        return;
    connect(content, &Content::contentStopped, this, [this] { setState(State::Paused); });
    connect(content, &Content::contentPaused, this, [this] {
        // A drag pauses the scene and stays a drag.
        if (m_state != State::Seeking)
            setState(State::Paused);
    });
    connect(content, &Content::contentResumed, this, [this] { setState(State::Playing); });
    listenToProgress(true);
    setElapsed(0);
}

void PlayerTransport::release() {
    if (m_content)
        disconnect(m_content, nullptr, this, nullptr);
    m_content.clear();
}

void PlayerTransport::showTotal(double seconds) {
    m_totalText = formatTime(seconds);
    Q_EMIT totalTextChanged();
}

void PlayerTransport::listenToProgress(bool listen) {
    if (!m_content)
        return;
    // Dropping the old connection first keeps a repeated call from connecting onProgress() twice.
    disconnect(m_progressListener);
    if (listen)
        m_progressListener =
            connect(m_content, &Content::contentProgress, this, &PlayerTransport::onProgress);
}

void PlayerTransport::onProgress() {
    moveKnobTo(m_line.left() + m_content->getProgress() * lineWidth());
    setElapsed(m_content->getElapsedTime());
}

void PlayerTransport::setElapsed(double seconds) {
    const QString text = formatTime(seconds);
    if (text == m_elapsedText)
        return;
    m_elapsedText = text;
    Q_EMIT elapsedTextChanged();
}

void PlayerTransport::moveKnobTo(qreal centreX) {
    m_knob.moveLeft(centreX - m_knob.width() / 2);
    Q_EMIT knobChanged();
}

double PlayerTransport::seekTimeAt(qreal stageX) {
    // With a line from 176 to 904 and a track of 120 seconds, a touch at 358 gives a share of 0.25
    // and so 30 seconds; a touch at 1000 is held at 904, the track's end. A line without width
    // gives the start.
    const qreal x = qBound(m_line.left(), stageX, m_line.left() + lineWidth());
    moveKnobTo(x);
    const double p = lineWidth() > 0 ? qBound(0.0, (x - m_line.left()) / lineWidth(), 1.0) : 0.0;
    const double t = p * m_content->getTotalTime();
    setElapsed(t);
    return t;
}

void PlayerTransport::pressKnob() {
    if (!m_touchable || !m_content)
        return;
    // Read before Seeking overwrites the state. Seeking in turn is set before pause(), so that the
    // contentPaused handler recognises the drag.
    m_resumeAfterSeeking = m_state == State::Playing;
    setState(State::Seeking);
    m_content->pause();
    listenToProgress(false);
}

void PlayerTransport::moveKnob(qreal stageX) {
    if (!m_touchable || !m_content || m_state != State::Seeking)
        return;
    m_content->trackTo(seekTimeAt(stageX), false);
}

void PlayerTransport::releaseKnob() {
    if (!m_touchable || m_state != State::Seeking)
        return;
    // Needs no content, so a drag whose content has gone still ends in Paused. Otherwise resume()
    // comes last, and contentResumed then sets Playing.
    setState(State::Paused);
    listenToProgress(true);
    if (m_resumeAfterSeeking && m_content)
        m_content->resume();
}

void PlayerTransport::tapLine(qreal stageX) {
    if (!m_touchable || !m_content)
        return;
    // A tap never enters Seeking; it hands trackTo() whether the track was playing.
    m_resumeAfterSeeking = m_state == State::Playing;
    m_content->trackTo(seekTimeAt(stageX), m_resumeAfterSeeking);
}
