/*
 * Keeps an hour and a minute selection over two fixed label lists and sends both on confirm().
 * Indexes from the view are clamped first, so the answer stays within the lists.
 */
#include "elements/dialogs/TimerPanel.h"

#include <algorithm>

TimerPanel::TimerPanel(QObject *parent)
    : Panel(parent)
    , m_hourList(twoDigitLabels(24))
    , m_minuteList(twoDigitLabels(60)) {}

QUrl TimerPanel::view() {
    return QUrl(QStringLiteral("qrc:/Pelorin/dialogs/TimerPanel.qml"));
}

QStringList TimerPanel::twoDigitLabels(int count) {
    QStringList labels;
    // Padding to two digits makes 7 read "07"; the label's position in the list is its value.
    for (int i = 0; i < count; ++i)
        labels << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    return labels;
}

void TimerPanel::setHourIndex(int index) {
    // The last valid index is 23, so 24 becomes 23 and -1 becomes 0.
    const int bounded = std::clamp(index, 0, int(m_hourList.size()) - 1);
    if (bounded == m_hourIndex)
        return;
    m_hourIndex = bounded;
    Q_EMIT selectionChanged();
}

void TimerPanel::setMinuteIndex(int index) {
    const int bounded = std::clamp(index, 0, int(m_minuteList.size()) - 1);
    // A clamped index equal to the present one sends no signal.
    if (bounded == m_minuteIndex)
        return;
    m_minuteIndex = bounded;
    Q_EMIT selectionChanged();
}

void TimerPanel::confirm() {
    Q_EMIT yesDoit(m_hourIndex, m_minuteIndex);
}

void TimerPanel::cancel() {
    onBackButton();
}
