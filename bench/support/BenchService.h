#pragma once

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QString>

// The build folder that holds the development service and its CA: the parent of the bench
// program's folder, or PELORIN_BUILD_DIR.
inline QString buildDir() {
    const QString given = qEnvironmentVariable("PELORIN_BUILD_DIR");
    return given.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/..") : given;
}

// The development service of the build folder on a free loopback port, stopped with the object.
class BenchService {
public:
    ~BenchService() {
        m_process.terminate();
        m_process.waitForFinished();
    }

    // The port, or 0 when the service did not start.
    quint16 start(const QString &catalogue) {
        m_process.start(buildDir() + QStringLiteral("/bin/pelorin-devserver"),
                        {QStringLiteral("--port"), QStringLiteral("0"),
                         QStringLiteral("--catalogue"), catalogue});
        static const QRegularExpression listening(
            QStringLiteral("listening on https://127\\.0\\.0\\.1:(\\d+)"));
        while (m_process.waitForReadyRead(30000)) {
            const auto match = listening.match(QString::fromUtf8(m_process.readLine()));
            if (match.hasMatch())
                return static_cast<quint16>(match.captured(1).toUInt());
        }
        return 0;
    }

private:
    QProcess m_process;
};
