#include "utils/DiagnosticLog.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>

#include <cstdio>

namespace {

QFile *g_logFile = nullptr;
QMutex g_logMutex; // Qt may log from worker threads (decoders, unzip).
QtMessageHandler g_previous = nullptr;

void writeMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    static const char *const kinds[] = {"debug", "warning", "critical", "fatal", "info"};
    const QByteArray line =
        QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8() + ' ' + kinds[type] +
        ' ' + (context.category ? context.category : "default") + ": " + message.toUtf8() + '\n';
    {
        QMutexLocker lock(&g_logMutex);
        if (g_logFile) {
            g_logFile->write(line);
            g_logFile->flush();
        }
    }
    std::fputs(line.constData(), stderr);
}

} // namespace

void DiagnosticLog::install(const QString &filePath) {
    QMutexLocker lock(&g_logMutex);
    if (!g_logFile) {
        g_logFile = new QFile(filePath);
        if (!g_logFile->open(QIODevice::Append | QIODevice::Text)) {
            delete g_logFile;
            g_logFile = nullptr;
        }
    }
    g_previous = qInstallMessageHandler(writeMessage);
}

void DiagnosticLog::uninstall() {
    qInstallMessageHandler(g_previous);
    QMutexLocker lock(&g_logMutex);
    delete g_logFile;
    g_logFile = nullptr;
}
