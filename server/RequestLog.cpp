#include "RequestLog.h"

#include <QDateTime>

bool RequestLog::open(const QString &path) {
    if (path.isEmpty())
        return true;
    m_file.setFileName(path);
    return m_file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
}

void RequestLog::write(const QString &method, const QString &path, int status, qint64 bytes) {
    const std::lock_guard lock(m_mutex);
    if (!m_file.isOpen())
        return;
    const QString line = QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + u' ' + method +
                         u' ' + path + u' ' + QString::number(status) + u' ' +
                         QString::number(bytes) + u'\n';
    m_file.write(line.toUtf8());
    m_file.flush();
}
