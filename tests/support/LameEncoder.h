#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <vector>

// Encodes interleaved 16-bit PCM into a real MP3 file with lame, for tests that need audio of
// a known shape. The file's path, or empty when lame is missing or fails.
inline QString encodeWithLame(const QString &dir, const QString &name,
                              const std::vector<qint16> &interleaved, int rate, int channels,
                              const QStringList &options = {}) {
    const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
    if (lame.isEmpty())
        return {};
    const QString raw = dir + u'/' + name + u".raw";
    const QString mp3 = dir + u'/' + name + u".mp3";
    QFile file(raw);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(reinterpret_cast<const char *>(interleaved.data()),
               qint64(interleaved.size() * sizeof(qint16)));
    file.close();
    QStringList args{
        QStringLiteral("--quiet"),    QStringLiteral("-r"),
        QStringLiteral("-s"),         QString::number(rate / 1000.0),
        QStringLiteral("--bitwidth"), QStringLiteral("16"),
        QStringLiteral("--signed"),   QStringLiteral("--little-endian"),
        QStringLiteral("-m"),         channels == 1 ? QStringLiteral("m") : QStringLiteral("j")};
    args << options << raw << mp3;
    QProcess encoder;
    encoder.setStandardErrorFile(QProcess::nullDevice());
    encoder.start(lame, args);
    const bool encoded = encoder.waitForFinished(-1) && encoder.exitCode() == 0;
    QFile::remove(raw);
    return encoded ? mp3 : QString();
}
