#pragma once

#include <QAbstractAnimation>
#include <QEasingCurve>
#include <QPointer>

#include <functional>
#include <optional>

class DisplayObject;

// A tween of one number of one target (an opacity) on Qt's animation clock. It starts from
// the value the target has when its delay has passed, unless a start value is given. With
// alternation, every second pass runs from the end back to the start, the easing mirrored in
// time. A repeat count of 0 repeats without end.
class Tween : public QAbstractAnimation {
    Q_OBJECT

public:
    using Getter = std::function<qreal()>;
    using Setter = std::function<void(qreal)>;

    Tween(QObject *target, Getter get, Setter set, qreal to, int durationMs,
          QObject *parent = nullptr);

    // The "opacity" property of a QObject (a Qt Quick item or control).
    static Tween *opacity(QObject *item, qreal to, int durationMs);
    // The alpha of a display-tree object.
    static Tween *alpha(DisplayObject *display, qreal to, int durationMs);

    QObject *target() const { return m_target; }
    void setFrom(qreal from) { m_from = from; }
    void setEasing(const QEasingCurve &easing) { m_easing = easing; }
    void setRepeatCount(int count) { m_repeatCount = qMax(0, count); }
    int repeatCount() const { return m_repeatCount; }
    void setAlternate(bool alternate) { m_alternate = alternate; }
    void setDelay(int ms) { m_delay = qMax(0, ms); }

    int duration() const override;
    // Gives the target its final value and stops. Without end, the final value is where an
    // even number of passes ends when alternating (back at the start), else the end value.
    void complete();

protected:
    void updateCurrentTime(int currentTime) override;

private:
    void applyPass(int pass, qreal ratio);

    QPointer<QObject> m_target;
    Getter m_get;
    Setter m_set;
    std::optional<qreal> m_from;
    qreal m_to;
    int m_passMs;
    int m_delay = 0;
    int m_repeatCount = 1;
    bool m_alternate = false;
    QEasingCurve m_easing{QEasingCurve::Linear};
};
