#include "SoundMaker.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr int SampleRate = 22050;
constexpr double Pi = 3.14159265358979323846;

bool run(const QString &program, const QStringList &arguments, QString *error) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error = program + u" failed: "_s + QString::fromUtf8(process.readAllStandardError());
        return false;
    }
    return true;
}

// Mono 16-bit PCM samples of f(t), t in seconds, as a WAV file.
bool writeWav(const QString &path, double seconds, const std::function<double(double)> &f) {
    const auto count = static_cast<qint32>(seconds * SampleRate);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << qint32(36 + count * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << qint32(16) << qint16(1) << qint16(1) << qint32(SampleRate) << qint32(SampleRate * 2)
        << qint16(2) << qint16(16);
    out.writeRawData("data", 4);
    out << qint32(count * 2);
    for (qint32 i = 0; i < count; ++i) {
        const double t = double(i) / SampleRate;
        const double value = std::clamp(f(t), -1.0, 1.0);
        out << qint16(std::lround(value * 30000));
    }
    return out.status() == QDataStream::Ok;
}

// A softened start and end keeps the effects free of clicks.
double fade(double t, double length) {
    return std::min({1.0, t / 0.01, (length - t) / 0.03});
}

} // namespace

SoundMaker::SoundMaker(QString workDir, QString espeak, QString lame)
    : m_workDir(std::move(workDir))
    , m_espeak(std::move(espeak))
    , m_lame(std::move(lame)) {
    QDir().mkpath(m_workDir);
}

QString SoundMaker::fileName(Effect effect) {
    switch (effect) {
    case Effect::Boing:
        return u"boing.mp3"_s;
    case Effect::Pop:
        return u"pop.mp3"_s;
    case Effect::Tweet:
        return u"tweet.mp3"_s;
    case Effect::Chime:
        return u"chime.mp3"_s;
    case Effect::Giggle:
        return u"giggle.mp3"_s;
    }
    return {};
}

QByteArray SoundMaker::encode(const QString &wavPath, QString *error) const {
    const QString mp3Path = wavPath.chopped(4) + u".mp3"_s;
    if (!run(m_lame, {u"--quiet"_s, u"-m"_s, u"m"_s, u"-b"_s, u"48"_s, wavPath, mp3Path}, error))
        return {};
    QFile file(mp3Path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = u"cannot read "_s + mp3Path;
        return {};
    }
    return file.readAll();
}

QByteArray SoundMaker::narration(const QString &name, const QStringList &sentences,
                                 QString *error) const {
    const QString wavPath = QDir(m_workDir).filePath(u"narration-"_s + name + u".wav"_s);
    // Spoken as SSML, so that each sentence ends in a pause a listener can follow.
    QString ssml = u"<speak>"_s;
    for (qsizetype i = 0; i < sentences.size(); ++i) {
        if (i > 0)
            ssml += u"<break time=\"%1ms\"/>"_s.arg(SentencePauseMs);
        ssml += sentences.at(i).toHtmlEscaped();
    }
    ssml += u"</speak>"_s;
    if (!run(m_espeak,
             {u"-v"_s, u"fa"_s, u"-s"_s, u"125"_s, u"-p"_s, u"60"_s, u"-m"_s, u"-w"_s, wavPath,
              ssml},
             error))
        return {};
    return encode(wavPath, error);
}

QByteArray SoundMaker::effect(Effect effect, QString *error) const {
    const QString wavPath = QDir(m_workDir).filePath(fileName(effect).chopped(4) + u".wav"_s);
    std::function<double(double)> wave;
    double length = 0.5;
    switch (effect) {
    case Effect::Boing:
        // A falling spring: pitch sweeps down while it wobbles.
        length = 0.6;
        wave = [length](double t) {
            const double frequency = 520 * std::exp(-2.2 * t) + 90;
            const double phase = 2 * Pi * (frequency * t + 4 * std::sin(2 * Pi * 14 * t) / 14);
            return 0.8 * std::sin(phase) * std::exp(-3 * t) * fade(t, length);
        };
        break;
    case Effect::Pop:
        length = 0.18;
        wave = [length](double t) {
            return 0.9 * std::sin(2 * Pi * (900 - 2500 * t) * t) * std::exp(-28 * t) *
                   fade(t, length);
        };
        break;
    case Effect::Tweet:
        // Three quick rising chirps.
        length = 0.55;
        wave = [length](double t) {
            const double local = std::fmod(t, 0.18);
            if (local > 0.12)
                return 0.0;
            const double frequency = 2600 + 9000 * local;
            return 0.6 * std::sin(2 * Pi * frequency * local) * std::sin(Pi * local / 0.12) *
                   fade(t, length);
        };
        break;
    case Effect::Chime:
        length = 1.4;
        wave = [length](double t) {
            double value = 0;
            for (const auto &[ratio, weight] :
                 {std::pair{1.0, 0.5}, std::pair{2.76, 0.25}, std::pair{5.4, 0.12}})
                value += weight * std::sin(2 * Pi * 880 * ratio * t) * std::exp(-3 * ratio * t);
            return value * fade(t, length);
        };
        break;
    case Effect::Giggle:
        // Five short bouncing notes, each a little higher.
        length = 0.75;
        wave = [length](double t) {
            const int note = int(t / 0.15);
            const double local = t - note * 0.15;
            const double frequency = 600 + note * 90 + 300 * std::sin(Pi * local / 0.15);
            return 0.6 * std::sin(2 * Pi * frequency * local) * std::exp(-12 * local) *
                   fade(t, length);
        };
        break;
    }
    if (!writeWav(wavPath, length, wave)) {
        *error = u"cannot write "_s + wavPath;
        return {};
    }
    return encode(wavPath, error);
}
