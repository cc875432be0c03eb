// What the listener hears: the player plays through the real output (QAudioSink) into a private
// sound server's null sink, and the sink's monitor is recorded and compared with the decoded
// sources. This is the one place where tests wait for real time: the sound server's clock.
#include "support/LameEncoder.h"
#include "support/MonitorCapture.h"
#include "support/SoundServer.h"
#include "support/TestServices.h"
#include "support/TestStorage.h"
#include "unit/content_SampleItem.h"

#include "core/Content.h"
#include "elements/dialogs/SettingsPanel.h"
#include "elements/player/Player.h"
#include "elements/player/SleepTimer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/Limiter.h"
#include "engine/audio/Mp3Decoder.h"
#include "engine/audio/SinkAudioOutput.h"
#include "engine/display/DisplayView.h"
#include "engine/gestures/GestureManager.h"
#include "engine/skeleton/Armature.h"
#include "engine/time/Timer.h"
#include "engine/ui/PopUpManager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

constexpr int Rate = MonitorCapture::Rate;
constexpr qint64 NsPerMs = 1000000;

qint64 msToFrames(double ms) {
    return qint64(std::llround(ms * Rate / 1000.0));
}

double framesToMs(double frames) {
    return frames * 1000.0 / Rate;
}

// A decoded MP3 as mono floats at the mixer's rate, through the engine's own decoder.
std::vector<float> decodeMono(const QString &path) {
    std::vector<float> mono;
    int channels = 1;
    bool ok = false;
    const std::atomic_bool cancelled(false);
    Mp3Decoder::Handler handler;
    handler.format = [&](int, int count, qint64 frames) {
        channels = count;
        mono.reserve(size_t(frames));
    };
    handler.block = [&](std::vector<qint16> &&block) {
        for (size_t i = 0; i + size_t(channels) <= block.size(); i += size_t(channels)) {
            float sum = 0;
            for (int c = 0; c < channels; ++c)
                sum += float(block[i + size_t(c)]) / 32768.0f;
            mono.push_back(sum / float(channels));
        }
    };
    handler.finished = [&] { ok = true; };
    handler.failed = [](const QString &) {};
    Mp3Decoder::decode(path, AudioMixer::SampleRate, cancelled, handler);
    return ok ? mono : std::vector<float>();
}

double rms(const std::vector<float> &signal, qint64 from, qint64 length) {
    from = std::clamp<qint64>(from, 0, qint64(signal.size()));
    const qint64 to = std::min<qint64>(from + length, qint64(signal.size()));
    double sum = 0;
    for (qint64 i = from; i < to; ++i)
        sum += double(signal[size_t(i)]) * signal[size_t(i)];
    return to > from ? std::sqrt(sum / double(to - from)) : 0.0;
}

// Whether the recording falls silent for 2 ms or more in the given stretch: the noise track has
// no such gap, so there the sound server ran dry (an underrun of a loaded machine).
bool hasDropout(const std::vector<float> &recording, qint64 from, qint64 length) {
    qint64 zeros = 0;
    for (qint64 i = std::max<qint64>(0, from);
         i < std::min<qint64>(from + length, qint64(recording.size())); ++i) {
        zeros = recording[size_t(i)] == 0.0f ? zeros + 1 : 0;
        if (zeros >= msToFrames(2))
            return true;
    }
    return false;
}

struct Match {
    qint64 sourceFrame = -1;
    double correlation = 0;
};

// Normalised correlation of `a` from `aFrom` with `b` from `bFrom` over `length` frames, every
// `step`-th frame.
double correlation(const float *a, const float *b, qint64 length, qint64 step = 1) {
    double ab = 0, aa = 0, bb = 0;
    for (qint64 i = 0; i < length; i += step) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0.0;
}

// Where in `source`, between `sourceFrom` and `sourceTo`, the `length` frames of `heard` from
// `heardFrom` are found: coarsely on every eighth lag, then frame by frame around the best.
Match locate(const std::vector<float> &heard, qint64 heardFrom, qint64 length,
             const std::vector<float> &source, qint64 sourceFrom, qint64 sourceTo) {
    Match best;
    if (heardFrom < 0 || heardFrom + length > qint64(heard.size()))
        return best;
    sourceFrom = std::max<qint64>(0, sourceFrom);
    sourceTo = std::min<qint64>(sourceTo, qint64(source.size()) - length);
    const float *h = heard.data() + heardFrom;
    qint64 coarse = -1;
    double coarseCorrelation = -2;
    for (qint64 s = sourceFrom; s <= sourceTo; s += 8) {
        const double c = correlation(h, source.data() + s, length, 4);
        if (c > coarseCorrelation) {
            coarseCorrelation = c;
            coarse = s;
        }
    }
    if (coarse < 0)
        return best;
    for (qint64 s = std::max(sourceFrom, coarse - 8); s <= std::min(sourceTo, coarse + 8); ++s) {
        const double c = correlation(h, source.data() + s, length);
        if (c > best.correlation) {
            best.correlation = c;
            best.sourceFrame = s;
        }
    }
    return best;
}

// The mono mix of the recording.
std::vector<float> monoOf(const MonitorCapture &capture) {
    std::vector<float> mono(capture.left().size());
    for (size_t i = 0; i < mono.size(); ++i)
        mono[i] = 0.5f * (capture.left()[i] + capture.right()[i]);
    return mono;
}

class HeardTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        static TestStorage storage;
        s_server = new SoundServer;
        if (!s_server->start()) {
            s_skip = QStringLiteral("no sound server can be started here: ") + s_server->reason();
            return;
        }
        if (!SinkAudioOutput::deviceExists()) {
            s_skip = QStringLiteral("the sound server shows no output device to Qt");
            return;
        }
        // Timers follow the real clock through a pump, so that a test can also jump ahead.
        Timer::setManualClock(true);
        s_dir = new QTemporaryDir;
        s_noise = makeNoise(s_dir->path(), 36);
        s_fullScale = makeFullScaleTone(s_dir->path());
    }

    static void TearDownTestSuite() {
        delete s_server;
        s_server = nullptr;
        delete s_dir;
        s_dir = nullptr;
    }

    void SetUp() override {
        if (!s_skip.isEmpty())
            GTEST_SKIP() << qPrintable(s_skip);
        ASSERT_TRUE(item.isValid());
        ASSERT_FALSE(s_noise.isEmpty()) << "lame is needed to encode the test tracks";
        services.settings.setTutorSections(QString());
        AudioEngine::instance()->setVolume(1.0);
        AudioEngine::instance()->setNullOutput(false);
        // After the server has been restarted, Qt's connection to it may take a few seconds
        // to settle; the engine retries meanwhile.
        ASSERT_TRUE(runUntil([] { return AudioEngine::instance()->playsOnDevice(); },
                             AudioEngine::DeviceRetryMs + 6000))
            << "the engine does not play on the sound server's sink";
        m_pumped.start();
        m_pump.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_pump, &QTimer::timeout, [this] { pumpClocks(); });
        m_pump.start(5);
    }

    void TearDown() override {
        m_pump.stop();
        if (player) {
            player->unload();
            PopUpManager::instance()->removePopUp(player.get());
        }
        player.reset();
        m_view.reset();
        PopUpManager::instance()->removeAllPopUps();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (s_server && !s_server->isRunning())
            s_server->start();
    }

    // The driven clocks follow real time: the engine's timers, and from the scene's start one
    // displayed frame of the player's view every 1/60 s for the animations.
    void pumpClocks() {
        const qint64 elapsed = m_pumped.elapsed();
        Timer::advanceManualClock(elapsed - m_timerMs);
        m_timerMs = elapsed;
        if (!player || !player->content())
            return;
        if (m_framesFrom < 0)
            m_framesFrom = elapsed;
        while (m_frames * 1000 / 60 < elapsed - m_framesFrom) {
            m_view->advanceFrame(1.0 / 60);
            ++m_frames;
        }
    }

    // Runs the event loop for `ms` of real time.
    static void run(int ms) {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }

    static bool runUntil(const std::function<bool()> &condition, int timeoutMs) {
        QDeadlineTimer deadline(timeoutMs);
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        return condition();
    }

    // The sample item playing, with file "1" replaced by `track` when given; the recording
    // starts before the player so that the narration's start is on it.
    bool play(const QString &track = {}) {
        if (!track.isEmpty()) {
            QFile file(track);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            item.write(QStringLiteral("1"), file.readAll());
        }
        if (!capture.start()) {
            ADD_FAILURE() << "parec cannot record the sink's monitor";
            return false;
        }
        player = std::make_unique<Player>(QStringLiteral("101"), item.path(), services.player());
        m_view = std::make_unique<DisplayView>();
        player->attachView(m_view.get());
        player->LoadData();
        if (!runUntil([this] { return player->content() != nullptr; }, 10000)) {
            ADD_FAILURE() << "the scene was not built";
            return false;
        }
        m_sceneBuilt = MonitorCapture::now();
        if (!runUntil([this] { return !player->waiting(); }, 10000)) {
            ADD_FAILURE() << "the track did not load";
            return false;
        }
        return true;
    }

    // Runs the event loop until the scene has played for `ms`.
    void runUntilPlayed(int ms) {
        const qint64 until = m_sceneBuilt + ms * NsPerMs;
        runUntil([until] { return MonitorCapture::now() >= until; }, ms + 1000);
    }

    // The scene's opening animation plays two sounds of its own (a tweet at 1 s, a chime from
    // 2 s to 3.5 s); after this the scene is quiet until touched.
    void runPastTheIntro() { runUntilPlayed(3700); }

    // The track position the player shows, in milliseconds.
    double shownMs() const { return player->content()->getElapsedTime() * 1000.0; }

    // What was heard around `atNs`: the position in `source` of the 100 ms of recording centred
    // there, searched within `searchMs` of `expectedMs`.
    std::optional<double> heardMs(const std::vector<float> &recording,
                                  const std::vector<float> &source, qint64 atNs, double expectedMs,
                                  double searchMs = 500) const {
        const qint64 window = msToFrames(100);
        const auto centre = qint64(std::llround(capture.frameAt(atNs)));
        const Match match = locate(recording, centre - window / 2, window, source,
                                   msToFrames(expectedMs - searchMs) - window / 2,
                                   msToFrames(expectedMs + searchMs) - window / 2);
        if (match.correlation < 0.9)
            return std::nullopt;
        return framesToMs(double(match.sourceFrame + window / 2));
    }

    void seekTo(double seconds) {
        const QRectF line = player->layout().trackLine;
        player->trackLineTapped(line.x() +
                                seconds / player->content()->getTotalTime() * line.width());
    }

    static std::vector<float> source(const QString &path) { return decodeMono(path); }
    std::vector<float> monitorMono() const { return monoOf(capture); }

    // Seconds of band-limited noise at 22.05 kHz, as the narration's rate: every stretch of it
    // is unlike every other, so a short window of the recording places itself exactly.
    static QString makeNoise(const QString &dir, int seconds) {
        constexpr int NoiseRate = 22050;
        std::vector<qint16> samples(size_t(NoiseRate) * size_t(seconds));
        quint32 state = 12345;
        double low = 0;
        for (qint16 &sample : samples) {
            state = state * 1664525u + 1013904223u;
            const double white = double(state >> 8) / double(1 << 24) * 2 - 1;
            low += 0.3 * (white - low);
            sample = qint16(std::lrint(std::clamp(low * 0.9, -1.0, 1.0) * 32767));
        }
        return encodeWithLame(dir, QStringLiteral("noise"), samples, NoiseRate, 1,
                              {QStringLiteral("-b"), QStringLiteral("96")});
    }

    // Four seconds of a 1 kHz sine at full scale, at the mixer's own rate.
    static QString makeFullScaleTone(const QString &dir) {
        std::vector<qint16> samples(size_t(Rate) * 4 * 2);
        for (size_t i = 0; i < samples.size() / 2; ++i) {
            const auto v =
                qint16(std::lrint(32767 * std::sin(2 * M_PI * 1000.0 * double(i) / Rate)));
            samples[2 * i] = v;
            samples[2 * i + 1] = v;
        }
        return encodeWithLame(dir, QStringLiteral("fullscale"), samples, Rate, 2,
                              {QStringLiteral("-b"), QStringLiteral("256")});
    }

    // A tap on the bird, whose reaction plays "tweet.mp3" at its first frame.
    qint64 tapBird() {
        Armature *bird = player->content()->armature(QStringLiteral("bird"));
        EXPECT_NE(bird, nullptr);
        const QPointF at(5, 5);
        GestureManager::instance()->touchBegan(++m_touch, at, bird->display());
        const qint64 tapped = MonitorCapture::now();
        GestureManager::instance()->touchEnded(m_touch, at);
        return tapped;
    }

    static inline SoundServer *s_server = nullptr;
    static inline QString s_skip;
    static inline QTemporaryDir *s_dir = nullptr;
    static inline QString s_noise;
    static inline QString s_fullScale;

    SampleItem item;
    TestServices services;
    MonitorCapture capture{QLatin1String(SoundServer::SinkName) + QLatin1String(".monitor")};
    std::unique_ptr<Player> player;
    std::unique_ptr<DisplayView> m_view;
    QTimer m_pump;
    QElapsedTimer m_pumped;
    qint64 m_timerMs = 0;
    qint64 m_sceneBuilt = 0;
    qint64 m_frames = 0;
    qint64 m_framesFrom = -1;
    int m_touch = 0;
};

TEST_F(HeardTest, TheNarrationIsHeardFromItsStart) {
    const std::vector<float> narration = source(item.file(QStringLiteral("1")));
    ASSERT_FALSE(narration.empty());
    ASSERT_TRUE(play());
    run(2500);
    const std::vector<float> heard = monitorMono();
    // The narration's first voiced 800 ms (before the scene's own first sound), searched for
    // over the whole recording.
    qint64 voiced = 0;
    while (voiced < qint64(narration.size()) && std::abs(narration[size_t(voiced)]) < 0.02f)
        ++voiced;
    const qint64 length = msToFrames(800);
    const Match match = locate(narration, voiced, length, heard, 0, qint64(heard.size()));
    EXPECT_GT(match.correlation, 0.95) << "the narration's start is not in the recording";
    // Nothing but silence came before it in the recording.
    EXPECT_LT(rms(heard, 0, match.sourceFrame - voiced), 0.001);
    EXPECT_LE(capture.peakSample(), std::lrint(Limiter::Ceiling * 32767) + 1);
}

TEST_F(HeardTest, TheNarrationIsHeardFromASeekPoint) {
    const std::vector<float> narration = source(item.file(QStringLiteral("1")));
    ASSERT_FALSE(narration.empty());
    ASSERT_TRUE(play());
    runPastTheIntro();
    constexpr double SeekMs = 5000;
    seekTo(SeekMs / 1000);
    const qint64 seeked = MonitorCapture::now();
    run(1500);
    const std::vector<float> heard = monitorMono();
    // One second of the narration from the seek point, found after the seek in the recording.
    const qint64 from = qint64(capture.frameAt(seeked));
    const Match match =
        locate(narration, msToFrames(SeekMs), msToFrames(1000), heard, from, qint64(heard.size()));
    EXPECT_GT(match.correlation, 0.95) << "the narration from the seek point is not heard";
    const double delayMs = framesToMs(double(match.sourceFrame - from));
    RecordProperty("seek_to_heard_ms", std::to_string(delayMs));
    EXPECT_LT(delayMs, 100.0);
}

TEST_F(HeardTest, AnEffectIsHeardWhenItsSoundEventFiresMixedOverTheNarration) {
    const std::vector<float> narration = source(item.file(QStringLiteral("1")));
    const std::vector<float> tweet = source(item.file(QStringLiteral("tweet.mp3")));
    ASSERT_FALSE(narration.empty());
    ASSERT_FALSE(tweet.empty());
    ASSERT_TRUE(play());
    runPastTheIntro();
    const qint64 tapped = tapBird();
    run(400);
    const std::vector<float> heard = monitorMono();
    // Where the narration runs in the recording, from its first voiced second: it plays on
    // without a break, so taking it out there leaves only the effects.
    qint64 voiced = 0;
    while (voiced < qint64(narration.size()) && std::abs(narration[size_t(voiced)]) < 0.02f)
        ++voiced;
    const Match start = locate(narration, voiced, msToFrames(800), heard, 0, qint64(heard.size()));
    ASSERT_GT(start.correlation, 0.95) << "the narration's start is not heard";
    const qint64 shift = start.sourceFrame - voiced;
    std::vector<float> effects(heard);
    for (qint64 i = 0; i < qint64(effects.size()); ++i) {
        const qint64 s = i - shift;
        if (s >= 0 && s < qint64(narration.size()))
            effects[size_t(i)] -= narration[size_t(s)];
    }
    const auto tapFrame = qint64(capture.frameAt(tapped));
    // Before the tap the narration is heard, and nothing else.
    EXPECT_GT(rms(heard, tapFrame - msToFrames(200), msToFrames(200)), 0.02);
    EXPECT_LT(rms(effects, tapFrame - msToFrames(200), msToFrames(200)), 0.002);
    const qint64 tweetHead = std::min<qint64>(msToFrames(250), qint64(tweet.size()));
    // The effect's first quarter second, slid over the recording from just before the tap.
    Match found;
    // A slow run may stop recording before the last window: slide only over what was heard.
    const qint64 lastStart =
        std::min(tapFrame + msToFrames(150), qint64(effects.size()) - tweetHead);
    for (qint64 at = tapFrame - msToFrames(20); at < lastStart; ++at) {
        const double c = correlation(effects.data() + at, tweet.data(), tweetHead);
        if (c > found.correlation) {
            found.correlation = c;
            found.sourceFrame = at;
        }
    }
    EXPECT_GT(found.correlation, 0.9) << "the tap's sound is not heard over the narration";
    const double latencyMs = framesToMs(double(found.sourceFrame - tapFrame));
    RecordProperty("tap_to_sound_ms", std::to_string(latencyMs));
    std::printf("tap to sound: %.1f ms (buffer %lld ms)\n", latencyMs,
                qlonglong(SinkAudioOutput::BufferMs));
    EXPECT_GE(latencyMs, 0.0);
    EXPECT_LE(latencyMs, 100.0);
    RecordProperty("peak_sample", capture.peakSample());
    EXPECT_LT(capture.peakSample(), 32767);
}

TEST_F(HeardTest, AFullScaleTrackWithAnEffectNeverReachesFullScale) {
    ASSERT_TRUE(play(s_fullScale));
    runUntilPlayed(1500);
    tapBird();
    run(900);
    tapBird();
    run(900);
    RecordProperty("peak_sample", capture.peakSample());
    std::printf("peak sample with a full-scale track and effects: %d\n", capture.peakSample());
    const std::vector<float> heard = monitorMono();
    EXPECT_GT(rms(heard, 0, qint64(heard.size())), 0.3) << "the full-scale track is not heard";
    EXPECT_LT(capture.peakSample(), 32767);
    EXPECT_LE(capture.peakSample(), std::lrint(Limiter::Ceiling * 32767) + 1);
}

enum class Silencer { Pause, SoundOff, SleepTimer };

struct SilenceCase {
    const char *name;
    Silencer silencer;
};

class HeardSilenceTest : public HeardTest, public testing::WithParamInterface<SilenceCase> {};

TEST_P(HeardSilenceTest, SilentWithin100Milliseconds) {
    ASSERT_TRUE(play(s_noise));
    SettingsPanel settings(services.settings, services.utility.getVersionLabel());
    std::optional<qint64> silenced;
    // The player is unloaded after this body; its last signals must not reach these locals.
    const QObject listening;
    QObject::connect(player.get(), &Player::playStateChanged, &listening, [&] {
        if (!player->playState())
            silenced = MonitorCapture::now();
    });
    runPastTheIntro();
    switch (GetParam().silencer) {
    case Silencer::Pause:
        player->pauseClicked();
        break;
    case Silencer::SoundOff:
        silenced = MonitorCapture::now();
        settings.setSound(false);
        break;
    case Silencer::SleepTimer:
        player->sleepTimer()->setTimer(0, 1);
        // The countdown's first 58 seconds pass at once; its last ones in real time.
        Timer::advanceManualClock(58000);
        ASSERT_TRUE(runUntil([&] { return silenced.has_value(); }, 4000));
        break;
    }
    ASSERT_TRUE(silenced.has_value());
    run(600);
    settings.setSound(true);
    const std::vector<float> heard = monitorMono();
    const auto at = qint64(capture.frameAt(*silenced));
    EXPECT_GT(rms(heard, at - msToFrames(400), msToFrames(400)), 0.05) << "nothing played before";
    qint64 last = at;
    for (qint64 i = at; i < qint64(heard.size()); ++i) {
        if (std::abs(heard[size_t(i)]) > 1e-3f)
            last = i;
    }
    const double silentAfterMs = framesToMs(double(last - at));
    RecordProperty("silent_after_ms", std::to_string(silentAfterMs));
    EXPECT_LE(silentAfterMs, 100.0);
    EXPECT_GT(qint64(heard.size()) - at, msToFrames(400)) << "the recording ends too early";
}

INSTANTIATE_TEST_SUITE_P(Heard, HeardSilenceTest,
                         testing::Values(SilenceCase{"pause", Silencer::Pause},
                                         SilenceCase{"soundOff", Silencer::SoundOff},
                                         SilenceCase{"sleepTimer", Silencer::SleepTimer}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(HeardTest, TheShownPositionIsTheHeardPosition) {
    const std::vector<float> noise = source(s_noise);
    ASSERT_FALSE(noise.empty());
    ASSERT_TRUE(play(s_noise));
    struct Sample {
        qint64 at;
        double shownMs;
    };
    std::vector<Sample> afterStart;
    std::vector<Sample> afterSeek;
    // Looked at once a second once the intro's own sounds are over; the last look is after
    // 30 s of playback.
    runPastTheIntro();
    for (int second = 4; second <= 30; ++second) {
        runUntilPlayed(second * 1000);
        afterStart.push_back({MonitorCapture::now(), shownMs()});
    }
    // The last look's stretch of sound is heard before the seek changes it.
    run(300);
    seekTo(5.0);
    for (int second = 1; second <= 3; ++second) {
        run(1000);
        afterSeek.push_back({MonitorCapture::now(), shownMs()});
    }
    run(200);
    const std::vector<float> heard = monitorMono();
    double worst = 0;
    int dropouts = 0;
    for (const auto *samples : {&afterStart, &afterSeek}) {
        int compared = 0;
        for (const Sample &sample : *samples) {
            // A look at a moment when the server ran dry finds nothing to compare with.
            if (hasDropout(heard, qint64(capture.frameAt(sample.at)) - msToFrames(60),
                           msToFrames(120))) {
                ++dropouts;
                continue;
            }
            ++compared;
            const std::optional<double> heardAt = heardMs(heard, noise, sample.at, sample.shownMs);
            ASSERT_TRUE(heardAt.has_value())
                << "nothing of the track is heard at " << sample.shownMs << " ms";
            const double error = sample.shownMs - *heardAt;
            worst = std::max(worst, std::abs(error));
            EXPECT_LE(std::abs(error), 50.0)
                << "shows " << sample.shownMs << " ms while " << *heardAt << " ms is heard";
        }
        EXPECT_GE(compared, int(samples->size()) * 2 / 3) << "the sound server ran dry too often";
    }
    // The look after 30 s, or the one before it, is among those compared.
    const qint64 last = afterStart.size() - 1;
    EXPECT_FALSE(hasDropout(heard, qint64(capture.frameAt(afterStart[last].at)) - msToFrames(60),
                            msToFrames(120)) &&
                 hasDropout(heard,
                            qint64(capture.frameAt(afterStart[last - 1].at)) - msToFrames(60),
                            msToFrames(120)));
    RecordProperty("dropouts", dropouts);
    RecordProperty("worst_position_error_ms", std::to_string(worst));
    std::printf("position shown vs heard: worst %.1f ms (after 30 s and after a seek), %d looks "
                "at a dropout\n",
                worst, dropouts);
}

// Last, since it stops the server that the other tests play on.
class HeardDeviceTest : public HeardTest {};

TEST_F(HeardDeviceTest, PlaybackGoesOnSilentlyWhenTheServerGoesAndReturnsWhenItIsBack) {
    const std::vector<float> noise = source(s_noise);
    ASSERT_TRUE(play(s_noise));
    runPastTheIntro();
    capture.stop();
    s_server->stop();
    ASSERT_TRUE(runUntil([] { return !AudioEngine::instance()->playsOnDevice(); }, 3000))
        << "the engine did not notice that the device went away";
    const double lostMs = shownMs();
    QElapsedTimer away;
    away.start();
    run(1500);
    // The clock goes on without the device.
    EXPECT_NEAR(shownMs() - lostMs, double(away.elapsed()), 100.0);
    EXPECT_TRUE(player->playState());
    ASSERT_TRUE(s_server->start()) << qPrintable(s_server->reason());
    ASSERT_TRUE(runUntil([] { return AudioEngine::instance()->playsOnDevice(); },
                         AudioEngine::DeviceRetryMs + 6000))
        << "the engine did not return to the device";
    MonitorCapture back(s_server->monitor());
    ASSERT_TRUE(back.start());
    run(700);
    const qint64 at = MonitorCapture::now() - 300 * NsPerMs;
    const double shown = shownMs() - 300;
    run(300);
    const std::vector<float> heard = monoOf(back);
    const qint64 window = msToFrames(100);
    const Match match =
        locate(heard, qint64(back.frameAt(at)) - window / 2, window, noise,
               msToFrames(shown - 500) - window / 2, msToFrames(shown + 500) - window / 2);
    EXPECT_GT(match.correlation, 0.9) << "the track is not heard after the device is back";
    EXPECT_NEAR(framesToMs(double(match.sourceFrame + window / 2)), shown, 50.0);
}

} // namespace
