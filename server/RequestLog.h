#pragma once

#include <QFile>
#include <QString>

#include <mutex>

// One line per answered request: time, method, path, status, body bytes. Query strings and
// headers are left out, since they carry client keys and credentials.
class RequestLog {
public:
    // An empty path logs nothing.
    bool open(const QString &path);
    void write(const QString &method, const QString &path, int status, qint64 bytes);

private:
    std::mutex m_mutex;
    QFile m_file;
};
