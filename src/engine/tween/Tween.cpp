#include "engine/tween/Tween.h"

#include "engine/display/DisplayObject.h"

#include <QVariant>

Tween::Tween(QObject *target, Getter get, Setter set, qreal to, int durationMs, QObject *parent)
    : QAbstractAnimation(parent)
    , m_target(target)
    , m_get(std::move(get))
    , m_set(std::move(set))
    , m_to(to)
    , m_passMs(qMax(1, durationMs)) {}

Tween *Tween::opacity(QObject *item, qreal to, int durationMs) {
    return new Tween(
        item, [item] { return item->property("opacity").toReal(); },
        [item](qreal value) { item->setProperty("opacity", value); }, to, durationMs);
}

Tween *Tween::alpha(DisplayObject *display, qreal to, int durationMs) {
    return new Tween(
        display, [display] { return display->alpha(); },
        [display](qreal value) { display->setAlpha(value); }, to, durationMs);
}

int Tween::duration() const {
    if (m_repeatCount == 0)
        return -1;
    return m_delay + m_passMs * m_repeatCount;
}

void Tween::complete() {
    if (!m_target)
        return;
    if (m_repeatCount == 0)
        applyPass(m_alternate ? 1 : 0, 1.0);
    else
        setCurrentTime(duration());
    stop();
}

void Tween::updateCurrentTime(int currentTime) {
    if (!m_target || currentTime < m_delay)
        return;
    const int local = currentTime - m_delay;
    int pass = local / m_passMs;
    qreal ratio = qreal(local % m_passMs) / m_passMs;
    if (m_repeatCount > 0 && pass >= m_repeatCount) {
        pass = m_repeatCount - 1;
        ratio = 1.0;
    } else if (pass > 0 && ratio == 0.0) {
        // The exact end of a pass belongs to that pass, so the last value is its end value.
        --pass;
        ratio = 1.0;
    }
    applyPass(pass, ratio);
}

void Tween::applyPass(int pass, qreal ratio) {
    if (!m_from)
        m_from = m_get();
    const bool backwards = m_alternate && pass % 2 == 1;
    const qreal eased = m_easing.valueForProgress(backwards ? 1.0 - ratio : ratio);
    m_set(*m_from + (m_to - *m_from) * eased);
}
