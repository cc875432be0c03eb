#pragma once

#include "elements/player/PlayerLayout.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>

class Content;

// The transport of the scene's track and the track bar that shows it: Playing, Paused or
// Seeking (the knob is being dragged), the knob's place on the line, the elapsed and the total
// time. A drag pauses the scene and seeks without sound, and its end resumes what was playing;
// a tap on the line seeks there. Whether a control may act at all is the caller's to decide.
class PlayerTransport : public QObject {
    Q_OBJECT

public:
    enum class State { Paused, Playing, Seeking };
    Q_ENUM(State)

    // `touchable`: whether the knob and the line answer touches at all.
    PlayerTransport(const PlayerLayout &layout, bool touchable, QObject *parent = nullptr);

    // minutes:seconds, minutes not carried into hours.
    static QString formatTime(double seconds);

    // Follows the scene's track from its start; release() lets it go.
    void follow(Content *content);
    void release();
    void setState(State state);
    State state() const { return m_state; }
    void showTotal(double seconds);

    // Touches in stage coordinates.
    void pressKnob();
    void moveKnob(qreal stageX);
    void releaseKnob();
    void tapLine(qreal stageX);

    bool touchable() const { return m_touchable; }
    QRectF knob() const { return m_knob; }
    QString elapsedText() const { return m_elapsedText; }
    QString totalText() const { return m_totalText; }

Q_SIGNALS:
    void stateChanged();
    void knobChanged();
    void elapsedTextChanged();
    void totalTextChanged();

private:
    void listenToProgress(bool listen);
    void onProgress();
    void setElapsed(double seconds);
    void moveKnobTo(qreal centreX);
    double seekTimeAt(qreal stageX);
    qreal lineWidth() const { return m_line.width(); }

    const QRectF m_line;
    const bool m_touchable;
    QPointer<Content> m_content;
    State m_state = State::Paused;
    // Whether the scene played when the current seek began.
    bool m_resumeAfterSeeking = false;
    QMetaObject::Connection m_progressListener;
    QRectF m_knob;
    QString m_elapsedText;
    QString m_totalText;
};
