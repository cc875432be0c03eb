#pragma once

#include <QObject>
#include <QRectF>
#include <QtQml/qqmlregistration.h>

struct DisplayMetrics;

// The player screen's geometry in stage units, from the 1080 × 1920 design layout and the
// display metrics' ratios: six buttons in the corners, the track line between the timer and play
// buttons, the knob, the time labels, the waiting text, the countdown label and the lock notice's
// line; and where a finger touches each control, at least the metrics' touch size both ways
// without overlapping another's. The view reads it whole, so the places are decided here alone.
struct PlayerLayout {
    Q_GADGET
    QML_VALUE_TYPE(playerLayout)
    Q_PROPERTY(QRectF settingsButton MEMBER settingsButton FINAL)
    Q_PROPERTY(QRectF closeButton MEMBER closeButton FINAL)
    Q_PROPERTY(QRectF playButton MEMBER playButton FINAL)
    Q_PROPERTY(QRectF childlockButton MEMBER childlockButton FINAL)
    Q_PROPERTY(QRectF timerButton MEMBER timerButton FINAL)
    Q_PROPERTY(QRectF trackLine MEMBER trackLine FINAL)
    Q_PROPERTY(QRectF trackButton MEMBER trackButton FINAL)
    Q_PROPERTY(QRectF elapsedTimeLabel MEMBER elapsedTimeLabel FINAL)
    Q_PROPERTY(QRectF totalTimeLabel MEMBER totalTimeLabel FINAL)
    Q_PROPERTY(QRectF waitLabel MEMBER waitLabel FINAL)
    Q_PROPERTY(QRectF countdownLabel MEMBER countdownLabel FINAL)
    Q_PROPERTY(double noticeCentreY MEMBER noticeCentreY FINAL)
    Q_PROPERTY(QRectF settingsTouch MEMBER settingsTouch FINAL)
    Q_PROPERTY(QRectF closeTouch MEMBER closeTouch FINAL)
    Q_PROPERTY(QRectF playTouch MEMBER playTouch FINAL)
    Q_PROPERTY(QRectF childlockTouch MEMBER childlockTouch FINAL)
    Q_PROPERTY(QRectF timerTouch MEMBER timerTouch FINAL)
    Q_PROPERTY(QRectF trackTouch MEMBER trackTouch FINAL)

public:
    static constexpr double ButtonSize = 144;
    static constexpr double Margin = 16;
    static constexpr double TrackProportion = 0.18719211822660098;
    static constexpr double KnobWidth = 60;
    static constexpr double KnobHeight = 186;
    static constexpr double TimeLabelWidth = 105;
    static constexpr double WaitLabelHeight = 128;

    QRectF settingsButton;
    QRectF closeButton;
    QRectF playButton;
    QRectF childlockButton;
    QRectF timerButton;
    QRectF trackLine;
    // At the line's start.
    QRectF trackButton;
    // Above the knob's reach at the line's two ends, so that the knob never covers them.
    QRectF elapsedTimeLabel;
    QRectF totalTimeLabel;
    QRectF waitLabel;
    QRectF countdownLabel;
    // The lock notice, a toast of the toasts' height, is centred on this line and on the stage's
    // width.
    double noticeCentreY = 0;

    // The buttons' touch areas, around their squares, inside the stage; the child lock's gives
    // way upwards to the play button's.
    QRectF settingsTouch;
    QRectF closeTouch;
    QRectF playTouch;
    QRectF childlockTouch;
    QRectF timerTouch;
    // The line's, between the timer's and the play button's.
    QRectF trackTouch;

    // For the stage and ratios of these metrics.
    static PlayerLayout compute(const DisplayMetrics &metrics);
    // The knob's touch area where the knob is now: around it, within the line's.
    QRectF knobTouch(const QRectF &knob) const;

    bool operator==(const PlayerLayout &) const = default;

private:
    double m_touchSize = 0;
    double m_stageHeight = 0;
};
