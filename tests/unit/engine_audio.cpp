#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioOutput.h"
#include "engine/audio/Limiter.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/audio/SinkAudioOutput.h"
#include "engine/audio/Sound.h"
#include "engine/audio/SoundChannel.h"
#include "support/LameEncoder.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int DecodeTimeoutMs = 20000;

// A tone encoded by lame into a real MP3 file; empty when lame is not installed.
QString makeTone(const QString &dir, const QString &name, int rate, int channels, int ms,
                 double amplitude, const QStringList &lameOptions = {}, double frequency = 440.0) {
    const int frames = rate * ms / 1000;
    std::vector<qint16> samples(size_t(frames * channels));
    for (int i = 0; i < frames; ++i) {
        const auto value =
            qint16(std::lrint(32767.0 * amplitude * std::sin(2 * M_PI * frequency * i / rate)));
        for (int c = 0; c < channels; ++c)
            samples[size_t(i * channels + c)] = value;
    }
    return encodeWithLame(dir, name, samples, rate, channels, lameOptions);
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

    // The next `ms` of the mix, interleaved stereo.
    std::vector<float> capture(int ms) {
        std::vector<float> stereo(size_t(AudioMixer::SampleRate * ms / 1000 * 2));
        m_mixer->mix(stereo.data(), qint64(stereo.size() / 2));
        return stereo;
    }

    // Peak level of the next `ms` of the mix.
    float record(int ms) {
        float peak = 0.0f;
        for (float v : capture(ms))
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

// The header's length is taken without a scan when the file holds the bytes its Info tag counts:
// a tag that undercounts a cut file must still make the load fail, at the end of the frames.
TEST_F(AudioTest, AFileEndingBeforeItsHeaderFailsEvenWhenItsTagCountsOnlyWhatIsThere) {
    QFile source(s_tone);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    QByteArray bytes = source.readAll().left(source.size() / 2);
    qsizetype tag = bytes.indexOf("Info");
    if (tag < 0)
        tag = bytes.indexOf("Xing");
    ASSERT_GE(tag, 0) << "lame writes an Info tag into its first frame";
    ASSERT_TRUE(bytes[tag + 7] & 0x2) << "the tag counts the bytes";
    const qsizetype count = tag + 8 + ((bytes[tag + 7] & 0x1) ? 4 : 0);
    for (int i = 0; i < 4; ++i)
        bytes[count + i] = char(quint32(bytes.size()) >> (24 - 8 * i));
    const QString path = s_dir->path() + u"/cut-with-its-tag-rewritten.mp3";
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    auto *output = new NullAudioOutput;
    AudioEngine engine{std::unique_ptr<AudioOutput>(output)};
    Sound sound(&engine);
    QSignalSpy complete(&sound, &Sound::loadComplete);
    QSignalSpy failed(&sound, &Sound::loadFailed);
    sound.load(QUrl::fromLocalFile(path));
    ASSERT_TRUE(failed.wait(DecodeTimeoutMs));
    EXPECT_EQ(complete.count(), 0);
    EXPECT_TRUE(sound.hasFailed());
    EXPECT_EQ(sound.length(), 0.0);
}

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

TEST_P(AudioMixTest, AddsChannelsAppliesVolumeAndLimits) {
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
                    MixCase{"quietAndLoud", 1, 1, 1.0, 0.85f},
                    MixCase{"limited", 0, 2, 1.0, Limiter::Ceiling},
                    MixCase{"halfVolume", 2, 0, 0.5, 0.25f}, MixCase{"muted", 1, 1, 0.0, 0.0f}),
    [](const testing::TestParamInfo<MixCase> &info) { return std::string(info.param.name); });

// Signal-to-error ratio in dB of `samples` against the best-fitting sine of `frequency` (free
// amplitude, phase and offset): what resampling adds beyond a pure tone shows up as error.
double toneSnrDb(const std::vector<double> &samples, double frequency, int rate) {
    // Least squares on sin, cos and 1; the three basis functions are nearly orthogonal over
    // many periods, so three projections are the fit.
    double ss = 0, sc = 0, cc = 0, s1 = 0, c1 = 0, n = double(samples.size());
    double ys = 0, yc = 0, y1 = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double phase = 2 * M_PI * frequency * double(i) / rate;
        const double sv = std::sin(phase), cv = std::cos(phase);
        ss += sv * sv, sc += sv * cv, cc += cv * cv, s1 += sv, c1 += cv;
        ys += samples[i] * sv, yc += samples[i] * cv, y1 += samples[i];
    }
    // Solve the 3x3 normal equations by Cramer's rule.
    const double m[3][3] = {{ss, sc, s1}, {sc, cc, c1}, {s1, c1, n}};
    const double r[3] = {ys, yc, y1};
    const auto det = [](const double a[3][3]) {
        return a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
               a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
               a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
    };
    double coefficients[3];
    for (int k = 0; k < 3; ++k) {
        double replaced[3][3];
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                replaced[i][j] = j == k ? r[i] : m[i][j];
        coefficients[k] = det(replaced) / det(m);
    }
    double signal = 0, error = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double phase = 2 * M_PI * frequency * double(i) / rate;
        const double fit =
            coefficients[0] * std::sin(phase) + coefficients[1] * std::cos(phase) + coefficients[2];
        signal += fit * fit;
        error += (samples[i] - fit) * (samples[i] - fit);
    }
    return 10 * std::log10(signal / std::max(error, 1e-30));
}

struct ToneCase {
    const char *name;
    int rate;
    int channels;
    QStringList lameOptions;
};

class AudioResampleTest : public AudioTest, public testing::WithParamInterface<ToneCase> {};

// A 3 kHz tone encoded at another rate must come out of the mixer at 44.1 kHz as the same pure
// tone. Picking the nearest source sample leaves under 20 dB, linear interpolation about 30 dB;
// a band-limited resampler leaves only the MP3 coding noise.
TEST_P(AudioResampleTest, ToneStaysPureAtTheMixerRate) {
    const ToneCase &c = GetParam();
    constexpr double Frequency = 3000.0;
    const QString path = makeTone(s_dir->path(), QStringLiteral("pure-") + QLatin1String(c.name),
                                  c.rate, c.channels, 1200, 0.5, c.lameOptions, Frequency);
    ASSERT_FALSE(path.isEmpty());
    auto *output = new RecordingOutput;
    AudioEngine engine{std::unique_ptr<AudioOutput>(output)};
    const auto sound = loaded(engine, path);
    sound->play(0.0);
    const std::vector<float> stereo = output->capture(1000);
    // The middle of the tone, clear of the encoder's fade-in.
    std::vector<double> left;
    for (size_t frame = AudioMixer::SampleRate / 10; frame < stereo.size() / 2; ++frame)
        left.push_back(stereo[frame * 2]);
    const double snr = toneSnrDb(left, Frequency, AudioMixer::SampleRate);
    RecordProperty("snr_db", std::to_string(snr));
    EXPECT_GT(snr, 55.0);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, AudioResampleTest,
    testing::Values(ToneCase{"mono22k", 22050, 1, {QStringLiteral("-b"), QStringLiteral("128")}},
                    ToneCase{"stereo32k", 32000, 2, {QStringLiteral("-b"), QStringLiteral("192")}},
                    ToneCase{"stereo44k", 44100, 2, {QStringLiteral("-b"), QStringLiteral("192")}},
                    ToneCase{"stereo48k", 48000, 2, {QStringLiteral("-b"), QStringLiteral("192")}}),
    [](const testing::TestParamInfo<ToneCase> &info) { return std::string(info.param.name); });

struct LimiterCase {
    const char *name;
    double amplitude;
    double expectedPeak;
};

class LimiterTest : public testing::TestWithParam<LimiterCase> {};

// A sine of the given amplitude through the limiter, after it has settled.
TEST_P(LimiterTest, KeepsPeaksBelowTheCeilingAndQuietSignalsUnchanged) {
    const LimiterCase &c = GetParam();
    Limiter limiter(AudioMixer::SampleRate);
    const qint64 frames = AudioMixer::SampleRate;
    std::vector<float> stereo(size_t(frames) * 2);
    for (qint64 i = 0; i < frames; ++i) {
        const auto v =
            float(c.amplitude * std::sin(2 * M_PI * 220.0 * double(i) / AudioMixer::SampleRate));
        stereo[size_t(i) * 2] = v;
        stereo[size_t(i) * 2 + 1] = -v * 0.5f;
    }
    const std::vector<float> input = stereo;
    limiter.process(stereo.data(), frames);
    float peak = 0.0f;
    float settledPeak = 0.0f;
    // The gain each sample got, once settled: a limiter's moves slowly, over its release, so a
    // steady tone keeps its shape; one that follows each sample is a clipper, which flattens
    // every peak and leaves the rest of the wave alone.
    double lowestGain = 1.0;
    double highestGain = 0.0;
    for (size_t i = 0; i < stereo.size(); ++i) {
        peak = std::max(peak, std::abs(stereo[i]));
        if (i < stereo.size() / 2)
            continue;
        settledPeak = std::max(settledPeak, std::abs(stereo[i]));
        if (std::abs(input[i]) > 0.05f) {
            const double gain = double(stereo[i]) / double(input[i]);
            lowestGain = std::min(lowestGain, gain);
            highestGain = std::max(highestGain, gain);
        }
    }
    EXPECT_LE(peak, Limiter::Ceiling + 1e-6f);
    EXPECT_NEAR(settledPeak, c.expectedPeak, 0.03);
    EXPECT_LT(highestGain / lowestGain, 1.05)
        << "gain from " << lowestGain << " to " << highestGain;
}

INSTANTIATE_TEST_SUITE_P(Levels, LimiterTest,
                         testing::Values(LimiterCase{"quiet", 0.5, 0.5},
                                         LimiterCase{"atTheCeiling", 0.88, 0.88},
                                         LimiterCase{"fullScale", 1.0, Limiter::Ceiling},
                                         LimiterCase{"twiceFullScale", 2.0, Limiter::Ceiling}),
                         [](const testing::TestParamInfo<LimiterCase> &info) {
                             return std::string(info.param.name);
                         });

TEST(LimiterRecoveryTest, GainReturnsToOneAfterALoudBurst) {
    Limiter limiter(AudioMixer::SampleRate);
    std::vector<float> burst(2000, 1.5f);
    limiter.process(burst.data(), qint64(burst.size() / 2));
    EXPECT_NEAR(limiter.gain(), Limiter::Ceiling / 1.5f, 1e-4);
    // Ten release times of a quiet signal.
    std::vector<float> quiet(size_t(AudioMixer::SampleRate * Limiter::ReleaseMs / 100) * 2, 0.1f);
    limiter.process(quiet.data(), qint64(quiet.size() / 2));
    EXPECT_GT(limiter.gain(), 0.999f);
    EXPECT_NEAR(quiet.back(), 0.1f, 1e-3);
}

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
