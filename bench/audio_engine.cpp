// Decoding and mixing costs of the audio engine: decoding speed as a multiple of real time (at
// the mixer's rate, and at 22.05 kHz with resampling), and the share of one core that mixing
// sixteen channels takes at 44.1 kHz stereo.
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/Mp3Decoder.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundChannel.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <mpg123.h>

#include <cmath>
#include <map>
#include <memory>

namespace {

constexpr int Rate = 44100;

// A stereo MP3 of `seconds` of a slowly gliding chord at `rate`, encoded by lame; empty without
// lame.
QString encodeChord(const QString &dir, int seconds, int rate = Rate) {
    const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
    if (lame.isEmpty())
        return {};
    const QString raw = dir + QStringLiteral("/chord.raw");
    const QString mp3 = dir + QStringLiteral("/chord-%1-%2.mp3").arg(seconds).arg(rate);
    QFile file(raw);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    std::vector<qint16> second(size_t(rate) * 2);
    for (int s = 0; s < seconds; ++s) {
        for (int i = 0; i < rate; ++i) {
            const double t = s + double(i) / rate;
            const double glide = 1.0 + 0.05 * std::sin(2 * M_PI * t / 30.0);
            const double v = 0.2 * std::sin(2 * M_PI * 220.0 * glide * t) +
                             0.1 * std::sin(2 * M_PI * 330.0 * glide * t) +
                             0.05 * std::sin(2 * M_PI * 550.0 * t);
            second[size_t(i) * 2] = qint16(std::lrint(32767.0 * v));
            second[size_t(i) * 2 + 1] = qint16(std::lrint(32767.0 * v * 0.8));
        }
        file.write(reinterpret_cast<const char *>(second.data()),
                   qint64(second.size() * sizeof(qint16)));
    }
    file.close();
    QProcess encoder;
    encoder.setStandardErrorFile(QProcess::nullDevice());
    encoder.start(lame, {QStringLiteral("--quiet"), QStringLiteral("-r"), QStringLiteral("-s"),
                         QString::number(rate / 1000.0), QStringLiteral("--bitwidth"),
                         QStringLiteral("16"), QStringLiteral("--signed"),
                         QStringLiteral("--little-endian"), QStringLiteral("-V"),
                         QStringLiteral("4"), raw, mp3});
    if (!encoder.waitForFinished(-1) || encoder.exitCode() != 0)
        return {};
    QFile::remove(raw);
    return mp3;
}

QTemporaryDir &workDir() {
    static QTemporaryDir dir;
    return dir;
}

// The floor: libmpg123 alone reading the same file to its end into one block, in the format
// the decoder asks for, nothing resampled or handed on.
void decodeWithTheLibraryAlone(const QString &path) {
    mpg123_handle *handle = mpg123_new(nullptr, nullptr);
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    mpg123_format_none(handle);
    const long *rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    std::vector<unsigned char> block(32768 * 2 * sizeof(qint16));
    if (mpg123_open(handle, QFile::encodeName(path).constData()) == MPG123_OK) {
        size_t bytes = 0;
        int result = MPG123_OK;
        while (result == MPG123_OK || result == MPG123_NEW_FORMAT) {
            result = mpg123_read(handle, block.data(), block.size(), &bytes);
            benchmark::DoNotOptimize(block.data());
        }
    }
    mpg123_close(handle);
    mpg123_delete(handle);
}

// Decoding ten minutes at the file's rate `state.range(0)`, resampled to the mixer's rate where
// it differs, each run beside the floor above on the same file (ratio_to_library: our time over
// the library's; at 22.05 kHz ours also resamples).
void decodeTenMinutes(benchmark::State &state) {
    const auto fileRate = int(state.range(0));
    static std::map<int, QString> files;
    QString &mp3 = files[fileRate];
    if (mp3.isEmpty())
        mp3 = encodeChord(workDir().path(), 600, fileRate);
    if (mp3.isEmpty()) {
        state.SkipWithError("lame is needed to encode the benchmark MP3");
        return;
    }
    const std::atomic_bool cancelled(false);
    qint64 frames = 0;
    bool failed = false;
    Mp3Decoder::Handler handler;
    handler.format = [](int, int, qint64) {};
    handler.block = [&](std::vector<qint16> &&block) { frames += qint64(block.size()) / 2; };
    handler.finished = [] {};
    handler.failed = [&](const QString &) { failed = true; };
    double oursSeconds = 0.0;
    double librarySeconds = 0.0;
    QElapsedTimer timer;
    for (auto _ : state) {
        timer.start();
        Mp3Decoder::decode(mp3, Rate, cancelled, handler);
        oursSeconds += double(timer.nsecsElapsed()) / 1e9;
        state.PauseTiming();
        timer.start();
        decodeWithTheLibraryAlone(mp3);
        librarySeconds += double(timer.nsecsElapsed()) / 1e9;
        state.ResumeTiming();
    }
    state.counters["ratio_to_library"] = oursSeconds / librarySeconds;
    if (failed) {
        state.SkipWithError("the benchmark MP3 did not decode");
        return;
    }
    // Seconds of audio per second of wall time: the multiple of real time.
    state.counters["x_realtime"] =
        benchmark::Counter(double(frames) / Rate, benchmark::Counter::kIsRate);
}

void mixSixteenChannels(benchmark::State &state) {
    static const QString mp3 = encodeChord(workDir().path(), 60);
    if (mp3.isEmpty()) {
        state.SkipWithError("lame is needed to encode the benchmark MP3");
        return;
    }
    AudioEngine engine(std::make_unique<NullAudioOutput>());
    Sound sound(&engine);
    QEventLoop loop;
    QObject::connect(&sound, &Sound::loadComplete, &loop, &QEventLoop::quit);
    QObject::connect(&sound, &Sound::loadFailed, &loop, &QEventLoop::quit);
    sound.load(QUrl::fromLocalFile(mp3));
    loop.exec();
    if (!sound.isLoaded()) {
        state.SkipWithError("the benchmark MP3 did not decode");
        return;
    }
    std::vector<SoundChannel *> channels;
    for (int i = 0; i < 16; ++i)
        channels.push_back(sound.play(i * 1700.0));
    std::vector<float> second(size_t(AudioMixer::SampleRate) * AudioMixer::ChannelCount);
    qint64 mixedSeconds = 0;
    for (auto _ : state) {
        engine.mixer()->mix(second.data(), AudioMixer::SampleRate);
        benchmark::DoNotOptimize(second.data());
        ++mixedSeconds;
        for (SoundChannel *&channel : channels) {
            if (!channel->isPlaying())
                channel = sound.play(0.0);
        }
    }
    // Wall time per second of mixed audio, in percent: the share of one core.
    state.counters["core_percent"] = benchmark::Counter(
        double(mixedSeconds) / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(decodeTenMinutes)->Arg(44100)->Arg(22050)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(mixSixteenChannels)->Unit(benchmark::kMillisecond)->UseRealTime();
