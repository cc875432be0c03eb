#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/audio/SinkAudioOutput.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundChannel.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int DecodeTimeoutMs = 20000;

// A tone encoded by lame into a real MP3 file; empty when lame is not installed.
QString makeTone(const QString &dir, const QString &name, int rate, int channels, int ms,
                 double amplitude, const QStringList &lameOptions = {}) {
    const QString lame = QStandardPaths::findExecutable(QStringLiteral("lame"));
    if (lame.isEmpty())
        return {};
    const QString raw = dir + u'/' + name + u".raw";
    const QString mp3 = dir + u'/' + name + u".mp3";
    QFile file(raw);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    const int frames = rate * ms / 1000;
    QByteArray pcm(frames * channels * 2, Qt::Uninitialized);
    auto *samples = reinterpret_cast<qint16 *>(pcm.data());
    for (int i = 0; i < frames; ++i) {
        const auto value =
            qint16(std::lrint(32767.0 * amplitude * std::sin(2 * M_PI * 440.0 * i / rate)));
        for (int c = 0; c < channels; ++c)
            samples[i * channels + c] = value;
    }
    file.write(pcm);
    file.close();
    QStringList args{
        QStringLiteral("--quiet"),    QStringLiteral("-r"),
        QStringLiteral("-s"),         QString::number(rate / 1000.0),
        QStringLiteral("--bitwidth"), QStringLiteral("16"),
        QStringLiteral("--signed"),   QStringLiteral("--little-endian"),
        QStringLiteral("-m"),         channels == 1 ? QStringLiteral("m") : QStringLiteral("j")};
    args << lameOptions << raw << mp3;
    QProcess encoder;
    encoder.setStandardErrorFile(QProcess::nullDevice());
    encoder.start(lame, args);
    if (!encoder.waitForFinished() || encoder.exitCode() != 0)
        return {};
    return mp3;
}

// Keeps what it pulls, so that tests can look at the mix itself.
class RecordingOutput : public AudioOutput {
public:
    bool start(AudioMixer *mixer) override {
        m_mixer = mixer;
        return true;
    }
    void stop() override { m_mixer = nullptr; }
    qint64 pendingFrames() const override { return 0; }
    bool isDevice() const override { return false; }

    // Peak level of the next `ms` of the mix.
    float record(int ms) {
        std::vector<float> stereo(size_t(AudioMixer::SampleRate * ms / 1000 * 2));
        m_mixer->mix(stereo.data(), qint64(stereo.size() / 2));
        float peak = 0.0f;
        for (float v : stereo)
            peak = std::max(peak, std::abs(v));
        return peak;
    }

private:
    AudioMixer *m_mixer = nullptr;
};

class AudioTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir = new QTemporaryDir;
        s_tone = makeTone(s_dir->path(), QStringLiteral("tone"), 44100, 2, 1500, 0.25);
        s_loud = makeTone(s_dir->path(), QStringLiteral("loud"), 44100, 2, 1500, 0.6);
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override {
        if (s_tone.isEmpty() || s_loud.isEmpty())
            GTEST_SKIP() << "lame is needed to encode the test MP3s";
    }

    // A sound of `path`, fully decoded.
    std::unique_ptr<Sound> loaded(AudioEngine &engine, const QString &path) {
        auto sound = std::make_unique<Sound>(&engine);
        QSignalSpy complete(sound.get(), &Sound::loadComplete);
        sound->load(QUrl::fromLocalFile(path));
        EXPECT_TRUE(complete.wait(DecodeTimeoutMs));
        return sound;
    }

    static QTemporaryDir *s_dir;
    static QString s_tone;
    static QString s_loud;
};

QTemporaryDir *AudioTest::s_dir = nullptr;
QString AudioTest::s_tone;
QString AudioTest::s_loud;

struct DecodeCase {
    const char *name;
    int rate;
    int channels;
    int ms;
    QStringList lameOptions;
};

class AudioDecodeTest : public AudioTest, public testing::WithParamInterface<DecodeCase> {};

TEST_P(AudioDecodeTest, LengthIsExactWithinOneFrame) {
    const DecodeCase &c = GetParam();
    const QString path = makeTone(s_dir->path(), QString::fromLatin1(c.name), c.rate, c.channels,
                                  c.ms, 0.3, c.lameOptions);
    ASSERT_FALSE(path.isEmpty());
    AudioEngine engine(std::make_unique<NullAudioOutput>());
    Sound sound(&engine);
    QSignalSpy complete(&sound, &Sound::loadComplete);
    QSignalSpy failed(&sound, &Sound::loadFailed);
    sound.load(QUrl::fromLocalFile(path));
    ASSERT_TRUE(complete.wait(DecodeTimeoutMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(complete.count(), 1);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_TRUE(sound.isLoaded());
    const double frameMs = (c.rate >= 32000 ? 1152.0 : 576.0) * 1000.0 / c.rate;
    EXPECT_NEAR(sound.length(), c.ms, frameMs);
}

INSTANTIATE_TEST_SUITE_P(
    Files, AudioDecodeTest,
    testing::Values(
        DecodeCase{"cbr44stereo", 44100, 2, 1500, {}},
        DecodeCase{"vbr44stereo", 44100, 2, 2300, {QStringLiteral("-V"), QStringLiteral("4")}},
        DecodeCase{"cbr32mono", 32000, 1, 1000, {}},
        DecodeCase{"cbr48stereo", 48000, 2, 700, {QStringLiteral("-b"), QStringLiteral("192")}}),
    [](const testing::TestParamInfo<DecodeCase> &info) { return std::string(info.param.name); });

enum class Damage { Missing, Empty, Text, Truncated, Noise };

struct BrokenCase {
    const char *name;
    Damage damage;
};

class AudioBrokenFileTest : public AudioTest, public testing::WithParamInterface<BrokenCase> {};

TEST_P(AudioBrokenFileTest, FailsWithLengthZeroAndNeverLoads) {
    const QString path = s_dir->path() + u"/broken-" + QString::fromLatin1(GetParam().name);
    QFile source(s_tone);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray good = source.readAll();
    QByteArray bytes;
    switch (GetParam().damage) {
    case Damage::Missing:
        break;
    case Damage::Empty:
        break;
    case Damage::Text:
        bytes = "{\"this\": \"is not audio\"}\n";
        break;
    case Damage::Truncated:
        bytes = good.left(good.size() * 2 / 5);
        break;
    case Damage::Noise:
        for (int i = 0; i < 4000; ++i)
            bytes.append(char((i * 7919 + 13) % 251));
        break;
    }
    if (GetParam().damage != Damage::Missing) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    auto *output = new NullAudioOutput;
    AudioEngine engine{std::unique_ptr<AudioOutput>(output)};
    Sound sound(&engine);
    QSignalSpy complete(&sound, &Sound::loadComplete);
    QSignalSpy failed(&sound, &Sound::loadFailed);
    sound.load(QUrl::fromLocalFile(path));
    SoundChannel *channel = sound.play(0.0);
    ASSERT_TRUE(failed.wait(DecodeTimeoutMs));
    output->advance(200);
    QCoreApplication::processEvents();
    EXPECT_EQ(complete.count(), 0);
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(sound.hasFailed());
    EXPECT_EQ(sound.length(), 0.0);
    EXPECT_EQ(channel->position(), 0.0);
    EXPECT_FALSE(channel->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(
    Files, AudioBrokenFileTest,
    testing::Values(BrokenCase{"missing", Damage::Missing}, BrokenCase{"empty", Damage::Empty},
                    BrokenCase{"text", Damage::Text}, BrokenCase{"truncated", Damage::Truncated},
                    BrokenCase{"noise", Damage::Noise}),
    [](const testing::TestParamInfo<BrokenCase> &info) { return std::string(info.param.name); });

struct PositionCase {
    const char *name;
    double startMs;
    double playMs;
    // Stop after `playMs` and play on for as long again.
    bool stopHalfway;
    double expectedMs;
    bool completes;
};

class AudioPositionTest : public AudioTest, public testing::WithParamInterface<PositionCase> {};

TEST_P(AudioPositionTest, FollowsTheFramesTheOutputConsumed) {
    const PositionCase &c = GetParam();
    auto *output = new NullAudioOutput;
    AudioEngine engine{std::unique_ptr<AudioOutput>(output)};
    const auto sound = loaded(engine, s_tone);
    SoundChannel *channel = sound->play(c.startMs);
    QSignalSpy completed(channel, &SoundChannel::soundComplete);
    EXPECT_DOUBLE_EQ(channel->position(), std::min(c.startMs, sound->length()));
    output->advance(c.playMs);
    if (c.stopHalfway) {
        channel->stop();
        output->advance(c.playMs);
    }
    EXPECT_NEAR(channel->position(), c.expectedMs, 0.05);
    EXPECT_EQ(completed.count(), c.completes ? 1 : 0);
    EXPECT_EQ(channel->isPlaying(), !c.completes && !c.stopHalfway);
}

INSTANTIATE_TEST_SUITE_P(
    NullOutput, AudioPositionTest,
    testing::Values(PositionCase{"fromStart", 0, 250, false, 250, false},
                    PositionCase{"fromPosition", 600, 333.5, false, 933.5, false},
                    PositionCase{"stopKeepsPosition", 100, 400, true, 500, false},
                    PositionCase{"toTheEnd", 1000, 900, false, 1500, true},
                    PositionCase{"startAtTheEnd", 1500, 10, false, 1500, true},
                    PositionCase{"startBeyondTheEnd", 4000, 10, false, 1500, true}),
    [](const testing::TestParamInfo<PositionCase> &info) { return std::string(info.param.name); });

TEST_F(AudioTest, PositionWaitsForDecodedFramesWhilePlayingAsItLoads) {
    auto *output = new NullAudioOutput;
    AudioEngine engine{std::unique_ptr<AudioOutput>(output)};
    Sound sound(&engine);
    QSignalSpy complete(&sound, &Sound::loadComplete);
    sound.load(QUrl::fromLocalFile(s_tone));
    SoundChannel *channel = sound.play(0.0);
    // Nothing has been decoded into the event thread yet, so nothing can have been heard.
    output->advance(100);
    EXPECT_EQ(channel->position(), 0.0);
    ASSERT_TRUE(complete.wait(DecodeTimeoutMs));
    output->advance(100);
    EXPECT_NEAR(channel->position(), 100.0, 0.05);
}

struct MixCase {
    const char *name;
    int quietSounds;
    int loudSounds;
    double volume;
    float expectedPeak;
};

class AudioMixTest : public AudioTest, public testing::WithParamInterface<MixCase> {};

TEST_P(AudioMixTest, AddsChannelsAppliesVolumeAndClamps) {
    const MixCase &c = GetParam();
    auto *output = new RecordingOutput;
    AudioEngine engine{std::unique_ptr<AudioOutput>(output)};
    engine.setVolume(c.volume);
    const auto quiet = loaded(engine, s_tone);
    const auto loud = loaded(engine, s_loud);
    std::vector<SoundChannel *> channels;
    for (int i = 0; i < c.quietSounds; ++i)
        channels.push_back(quiet->play(0.0));
    for (int i = 0; i < c.loudSounds; ++i)
        channels.push_back(loud->play(0.0));
    EXPECT_NEAR(output->record(200), c.expectedPeak, 0.05);
    for (SoundChannel *channel : channels)
        EXPECT_NEAR(channel->position(), 200.0, 0.05);
}

INSTANTIATE_TEST_SUITE_P(
    Mixer, AudioMixTest,
    testing::Values(MixCase{"one", 1, 0, 1.0, 0.25f}, MixCase{"two", 2, 0, 1.0, 0.5f},
                    MixCase{"quietAndLoud", 1, 1, 1.0, 0.85f}, MixCase{"clamped", 0, 2, 1.0, 1.0f},
                    MixCase{"halfVolume", 2, 0, 0.5, 0.25f}, MixCase{"muted", 1, 1, 0.0, 0.0f}),
    [](const testing::TestParamInfo<MixCase> &info) { return std::string(info.param.name); });

TEST_F(AudioTest, VolumeZeroMutesWithoutStopping) {
    auto *output = new RecordingOutput;
    AudioEngine engine{std::unique_ptr<AudioOutput>(output)};
    const auto sound = loaded(engine, s_tone);
    SoundChannel *channel = sound->play(0.0);
    engine.setVolume(0.0);
    EXPECT_EQ(output->record(300), 0.0f);
    EXPECT_TRUE(channel->isPlaying());
    EXPECT_NEAR(channel->position(), 300.0, 0.05);
    engine.setVolume(1.0);
    EXPECT_NEAR(output->record(100), 0.25f, 0.03);
    EXPECT_NEAR(channel->position(), 400.0, 0.05);
}

TEST_F(AudioTest, StopAllStopsEveryChannelAndKeepsPositions) {
    auto *output = new RecordingOutput;
    AudioEngine engine{std::unique_ptr<AudioOutput>(output)};
    const auto sound = loaded(engine, s_tone);
    SoundChannel *first = sound->play(0.0);
    SoundChannel *second = sound->play(500.0);
    engine.playOnce(QUrl::fromLocalFile(s_loud));
    output->record(100);
    engine.stopAll();
    EXPECT_EQ(output->record(100), 0.0f);
    EXPECT_FALSE(first->isPlaying());
    EXPECT_FALSE(second->isPlaying());
    EXPECT_NEAR(first->position(), 100.0, 0.05);
    EXPECT_NEAR(second->position(), 600.0, 0.05);
    EXPECT_TRUE(engine.mixer()->channels().empty());
}

TEST_F(AudioTest, PlayOnceReleasesItsSoundAtTheEnd) {
    auto *output = new NullAudioOutput;
    AudioEngine engine{std::unique_ptr<AudioOutput>(output)};
    engine.playOnce(QUrl::fromLocalFile(s_tone));
    const auto sounds = [&] { return engine.findChildren<Sound *>().size(); };
    EXPECT_EQ(sounds(), 1);
    auto *sound = engine.findChild<Sound *>();
    QSignalSpy complete(sound, &Sound::loadComplete);
    QSignalSpy destroyed(sound, &QObject::destroyed);
    ASSERT_TRUE(complete.wait(DecodeTimeoutMs));
    output->advance(1400);
    EXPECT_EQ(engine.mixer()->channels().size(), 1u);
    output->advance(100);
    EXPECT_TRUE(engine.mixer()->channels().empty());
    EXPECT_TRUE(destroyed.wait(DecodeTimeoutMs));
    EXPECT_EQ(sounds(), 0);
}

TEST(AudioDeviceTest, DefaultDeviceOpens) {
    if (!SinkAudioOutput::deviceExists())
        GTEST_SKIP() << "no default audio output device (no sound server on this machine)";
    AudioMixer mixer;
    SinkAudioOutput output;
    EXPECT_TRUE(output.start(&mixer));
    output.stop();
}

} // namespace
