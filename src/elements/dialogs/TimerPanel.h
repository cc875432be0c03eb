#pragma once

#include "elements/dialogs/Panel.h"

#include <QStringList>
#include <QUrl>

// The sleep-timer dialog: an hour list (00–23) and a minute list (00–59), both opening at 00.
// The confirm button answers yesDoit() with the selected hour and minute (the indexes equal
// their values); the close and negative buttons send close().
class TimerPanel : public Panel {
    Q_OBJECT
    QML_NAMED_ELEMENT(TimerPanelController)
    QML_UNCREATABLE("made by C++")
    Q_PROPERTY(QStringList hourList READ hourList CONSTANT FINAL)
    Q_PROPERTY(QStringList minuteList READ minuteList CONSTANT FINAL)
    Q_PROPERTY(int hourIndex READ hourIndex WRITE setHourIndex NOTIFY selectionChanged FINAL)
    Q_PROPERTY(int minuteIndex READ minuteIndex WRITE setMinuteIndex NOTIFY selectionChanged FINAL)

public:
    explicit TimerPanel(QObject *parent = nullptr);

    static QUrl view();

    QStringList hourList() const { return m_hourList; }
    QStringList minuteList() const { return m_minuteList; }
    int hourIndex() const { return m_hourIndex; }
    void setHourIndex(int index);
    int minuteIndex() const { return m_minuteIndex; }
    void setMinuteIndex(int index);

    Q_INVOKABLE void confirm();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void selectionChanged();
    void yesDoit(int hour, int minute);

private:
    static QStringList twoDigitLabels(int count);

    QStringList m_hourList;
    QStringList m_minuteList;
    int m_hourIndex = 0;
    int m_minuteIndex = 0;
};
