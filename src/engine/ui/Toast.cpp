#include "engine/ui/Toast.h"

#include "engine/ui/PopUpManager.h"

Toast::Toast(const QString &message, QObject *parent)
    : QObject(parent)
    , m_message(message)
    , m_timer(DurationMs, true) {
    connect(&m_timer, &Timer::timeout, this, &Toast::close);
}

Toast::~Toast() {
    if (m_popUps)
        m_popUps->removePopUp(this);
}

QUrl Toast::view() {
    return QUrl(QStringLiteral("qrc:/Pelorin/Engine/ui/Toast.qml"));
}

void Toast::show(PopUpManager &popUps, bool modal) {
    m_popUps = &popUps;
    popUps.addPopUp(this, view(), modal, true);
    start();
}

void Toast::start() {
    m_timer.start();
    if (!m_showing) {
        m_showing = true;
        Q_EMIT showingChanged();
    }
}

void Toast::close() {
    if (!m_showing)
        return;
    m_timer.stop();
    m_showing = false;
    if (m_popUps)
        m_popUps->removePopUp(this);
    Q_EMIT showingChanged();
    Q_EMIT closed();
    deleteLater();
}

void Toast::setMessage(const QString &message) {
    if (message == m_message)
        return;
    m_message = message;
    Q_EMIT messageChanged();
    if (m_showing)
        m_timer.start();
}
