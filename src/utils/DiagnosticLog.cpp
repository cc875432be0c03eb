#include "utils/DiagnosticLog.h"

#include <QDateTime>
#include <QFile>
#include <QMutex>

#include <cstdio>

namespace {

QFile *g_logFile = nullptr;
qint64 g_maxBytes = DiagnosticLog::DefaultMaxBytes;
QMutex g_logMutex; // Qt may log from worker threads (decoders, unzip).
QtMessageHandler g_previous = nullptr;

// Called with the mutex held.
void openLog(const QString &filePath) {
    g_logFile = new QFile(filePath);
    if (!g_logFile->open(QIODevice::Append | QIODevice::Text)) {
        delete g_logFile;
        g_logFile = nullptr;
    }
}

// Called with the mutex held: the current file becomes the older generation.
void rotate() {
    const QString path = g_logFile->fileName();
    delete g_logFile;
    g_logFile = nullptr;
    const QString older = DiagnosticLog::olderGeneration(path);
    QFile::remove(older);
    if (!QFile::rename(path, older))
        QFile::remove(path);
    openLog(path);
}

void writeMessage(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    static const char *const kinds[] = {"debug", "warning", "critical", "fatal", "info"};
    const QByteArray line =
        QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8() + ' ' + kinds[type] +
        ' ' + (context.category ? context.category : "default") + ": " + message.toUtf8() + '\n';
    {
        QMutexLocker lock(&g_logMutex);
        if (g_logFile && g_logFile->size() > 0 && g_logFile->size() + line.size() > g_maxBytes)
            rotate();
        if (g_logFile) {
            g_logFile->write(line);
            g_logFile->flush();
        }
    }
    std::fputs(line.constData(), stderr);
}

} // namespace

QString DiagnosticLog::olderGeneration(const QString &filePath) {
    return filePath + QStringLiteral(".1");
}

void DiagnosticLog::install(const QString &filePath, qint64 maxBytes) {
    QMutexLocker lock(&g_logMutex);
    g_maxBytes = maxBytes;
    if (!g_logFile)
        openLog(filePath);
    g_previous = qInstallMessageHandler(writeMessage);
}

void DiagnosticLog::uninstall() {
    qInstallMessageHandler(g_previous);
    QMutexLocker lock(&g_logMutex);
    delete g_logFile;
    g_logFile = nullptr;
}
