#include "elements/player/LockNotice.h"

#include "elements/player/ChildLock.h"
#include "engine/ui/Toast.h"

using namespace Qt::StringLiterals;

LockNotice::LockNotice(QObject *parent)
    : QObject(parent) {}

Toast *LockNotice::toast() const {
    return m_toast;
}

void LockNotice::show(const QString &message) {
    const QString text = message.isEmpty() ? ChildLock::refusedNotice() : message;
    if (m_toast) {
        m_toast->setMessage(text);
        return;
    }
    m_toast = new Toast(text, this);
    m_toast->setObjectName(u"toast"_s);
    connect(m_toast, &QObject::destroyed, this, &LockNotice::toastChanged);
    connect(m_toast, &Toast::closed, this, &LockNotice::toastChanged);
    m_toast->start();
    Q_EMIT toastChanged();
}

void LockNotice::close() {
    if (m_toast)
        m_toast->close();
}
