#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Makes the MP3s of the packages: narration spoken by espeak-ng's Persian voice, and short
// synthesised sound effects, both encoded by lame. Files are made in a work folder.
class SoundMaker {
public:
    enum class Effect { Boing, Pop, Tweet, Chime, Giggle };

    SoundMaker(QString workDir, QString espeak, QString lame);

    // The silence between two sentences of a narration.
    static constexpr int SentencePauseMs = 1100;

    // The MP3 bytes, or empty with a message on failure.
    QByteArray narration(const QString &name, const QStringList &sentences, QString *error) const;
    QByteArray effect(Effect effect, QString *error) const;

    static QString fileName(Effect effect);

private:
    QByteArray encode(const QString &wavPath, QString *error) const;

    QString m_workDir;
    QString m_espeak;
    QString m_lame;
};
