// Long sessions: the whole application against the development service, its item flow and
// player playing the sample items again and again, with every clock driven by the test: the
// timers, the audio output, and the player's frames (the window still draws some of them).
// Nothing a play made may outlive it, and the process may not grow.

#include "AppText.h"
#include "Pelorin.h"
#include "core/API.h"
#include "core/AppSettings.h"
#include "core/Content.h"
#include "core/Database.h"
#include "elements/Game.h"
#include "elements/Root.h"
#include "elements/home/HomePageModel.h"
#include "elements/player/Player.h"
#include "elements/screens/HomePanelScreen.h"
#include "elements/screens/ItemFlow.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/audio/Sound.h"
#include "engine/time/Timer.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/PopUpManager.h"
#include "platform/FileStorage.h"
#include "support/DevServer.h"
#include "support/TestStorage.h"
#include "utils/Configuration.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr qint64 MiB = 1024 * 1024;

// The process's own resident memory: anonymous and shared pages. Resident pages of mapped
// files (libraries, fonts) are left out: the kernel drops and reloads them as the machine's
// memory pressure changes, tens of MiB at a time on a loaded machine.
qint64 residentBytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    qint64 kib = 0;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("RssAnon:") || line.startsWith("RssShmem:"))
            kib += line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLongLong();
    }
    return kib * 1024;
}

// What one play made, watched from outside: each must be gone once the play is left.
struct PlayTrace {
    QPointer<Player> player;
    QPointer<Content> scene;
    QPointer<QObject> display;
    std::vector<QPointer<Sound>> sounds;
    std::vector<std::weak_ptr<const Texture>> textures;

    // The names of what is still alive; empty when all is gone.
    QStringList alive() const {
        QStringList names;
        if (player)
            names << QStringLiteral("player");
        if (scene)
            names << QStringLiteral("scene");
        if (display)
            names << QStringLiteral("display tree");
        for (const QPointer<Sound> &sound : sounds) {
            if (sound)
                names << QStringLiteral("sound ") + sound->url().fileName();
        }
        for (const auto &texture : textures) {
            if (!texture.expired())
                names << QStringLiteral("texture");
        }
        return names;
    }
};

class Soak : public testing::Test {
public:
    static void startApplication() {
        storage = new TestStorage;
        server = new DevServer(QStringLiteral(PELORIN_CATALOGUE_DIR));
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();
        server->configureApplication();
        ASSERT_TRUE(AppText::loadFont());
        Timer::setManualClock(true);
        auto *output = new NullAudioOutput(NullAudioOutput::Clock::Manual);
        AudioEngine::instance()->setOutput(std::unique_ptr<AudioOutput>(output));
        audio = output;

        engine = new QQmlApplicationEngine;
        Pelorin *pelorin = Pelorin::instance();
        ASSERT_TRUE(pelorin->start(*engine, QSize(4000, 4000)));
        QSignalSpy phases(pelorin, &Pelorin::phaseChanged);
        while (pelorin->phase() != Pelorin::Phase::MainSceneShown)
            ASSERT_TRUE(phases.wait(20000));
        window = qobject_cast<QQuickWindow *>(engine->rootObjects().value(0));
        ASSERT_NE(window, nullptr);
        HomePageModel *rows = home().page()->rows();
        QSignalSpy built(rows, &HomePageModel::countChanged);
        while (rows->count() == 0)
            ASSERT_TRUE(built.wait(20000));
        // The rows hold each chart's first items; a chart's others are stored once it is
        // opened, as a parent would.
        API &api = *pelorin->api();
        QSignalSpy charts(&api, &API::chartSuccess);
        for (const QString &chartid : sampleCharts()) {
            api.getChart(chartid);
            ASSERT_TRUE(charts.wait(20000)) << chartid.toStdString();
        }
        // Hints and the rating offer are answered once in an application's life; the soak is
        // about what comes after.
        AppSettings &settings = *pelorin->settings();
        settings.setTutorSections(QString());
        settings.setOfferRate(false);
        settings.setRepeat(true);
    }

    static void stopApplication() {
        PopUpManager::instance()->removeAllPopUps();
        Root::instance()->showScene(QString());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete engine;
        engine = nullptr;
        delete server;
        server = nullptr;
        delete storage;
        storage = nullptr;
        Timer::setManualClock(false);
    }

protected:
    static HomePanelScreen &home() { return *Root::instance()->game()->homeScreen(); }
    static ItemFlow &flow() { return *home().itemFlow(); }

    // The ids of the sample catalogue's items, or of its charts.
    static QStringList sample(const char *list, const char *id) {
        QFile file(QStringLiteral(PELORIN_CATALOGUE_DIR "/catalogue.json"));
        if (!file.open(QIODevice::ReadOnly))
            return {};
        QStringList ids;
        for (const QJsonValue &entry :
             QJsonDocument::fromJson(file.readAll()).object().value(QLatin1String(list)).toArray())
            ids << entry.toObject().value(QLatin1String(id)).toString();
        return ids;
    }
    static QStringList sampleItems() { return sample("items", "itemid"); }
    static QStringList sampleCharts() { return sample("charts", "chartid"); }

    // Touches the item and its play button, and waits for the scene to play with its track
    // loaded (downloading and installing it first when it is not on the device).
    static Player *open(const QString &itemid) {
        flow().choose(itemid);
        flow().play(itemid);
        QDeadlineTimer deadline(60000);
        const auto player = [] {
            return flow().player() ? qobject_cast<Player *>(flow().player()->controller())
                                   : nullptr;
        };
        while (!(player() && !player()->waiting()) && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return player() && !player()->waiting() ? player() : nullptr;
    }

    static PlayTrace trace(Player &player) {
        PlayTrace trace;
        trace.player = &player;
        trace.scene = player.content();
        trace.display = player.display();
        if (trace.scene) {
            for (Sound *sound : trace.scene->findChildren<Sound *>())
                trace.sounds.emplace_back(sound);
        }
        // The atlas names every region the scene may show.
        QFile atlas(FileStorage::storagePath(QStringLiteral("items/") + player.getItemid() +
                                             QStringLiteral("/4")));
        if (atlas.open(QIODevice::ReadOnly)) {
            const QJsonArray regions =
                QJsonDocument::fromJson(atlas.readAll()).object().value(u"SubTexture").toArray();
            for (const QJsonValue &region : regions) {
                if (auto texture = player.factory().getTexture(
                        region.toObject().value(u"name").toString(), QStringLiteral("content")))
                    trace.textures.emplace_back(texture);
            }
        }
        return trace;
    }

    // `ms` of the player's life: a displayed frame each 1/60 s, the timers and the audio
    // output keeping pace; the window draws one frame in `drawEvery`.
    static void drive(Player &player, qint64 ms, int drawEvery = 30) {
        constexpr double FrameMs = 1000.0 / 60;
        const auto frames = qint64(ms / FrameMs);
        double timerCarry = 0;
        for (qint64 frame = 0; frame < frames; ++frame) {
            player.onEnterFrame(Player::FrameStep);
            audio->advance(FrameMs);
            timerCarry += FrameMs;
            const auto whole = qint64(timerCarry);
            Timer::advanceManualClock(whole);
            timerCarry -= whole;
            if (frame % drawEvery == 0)
                QCoreApplication::processEvents();
        }
    }

    // Resident memory once a frame has been drawn without the last play's views.
    static qint64 settledResident() {
        (void)window->grabWindow();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return residentBytes();
    }

    // Leaves the player with the back key, as a child's parent would.
    static void leave() {
        BackKey::instance()->press();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static inline TestStorage *storage = nullptr;
    static inline DevServer *server = nullptr;
    static inline QQmlApplicationEngine *engine = nullptr;
    static inline QQuickWindow *window = nullptr;
    static inline NullAudioOutput *audio = nullptr;
};

TEST_F(Soak, TwoHundredPlaysLeaveNothingBehindAndDoNotGrow) {
    const QStringList items = sampleItems();
    ASSERT_GE(items.size(), 5);
    for (const QString &itemid : items) {
        ASSERT_TRUE(Pelorin::instance()->database()->getItem(itemid)) << itemid.toStdString();
    }
    constexpr int Plays = 200;
    constexpr int WarmUp = 10;
    qint64 afterWarmUp = 0;
    for (int play = 1; play <= Plays; ++play) {
        const QString itemid = items.at((play - 1) % items.size());
        SCOPED_TRACE(QStringLiteral("play %1 of item %2").arg(play).arg(itemid).toStdString());
        Player *player = open(itemid);
        ASSERT_NE(player, nullptr);
        ASSERT_EQ(flow().state(), ItemFlow::State::Playing);
        const PlayTrace made = trace(*player);
        ASSERT_FALSE(made.scene.isNull());
        ASSERT_FALSE(made.sounds.empty());
        ASSERT_FALSE(made.textures.empty());
        drive(*player, 3000);

        leave();
        ASSERT_EQ(flow().state(), ItemFlow::State::Idle);
        ASSERT_EQ(made.alive(), QStringList());
        ASSERT_TRUE(AudioEngine::instance()->mixer()->channels().empty());
        ASSERT_EQ(PopUpManager::instance()->count(), 0);
        if (play == WarmUp)
            afterWarmUp = settledResident();
    }
    const qint64 growth = settledResident() - afterWarmUp;
    std::printf("soak: resident memory after %d plays %.1f MiB, after %d plays %+.2f MiB\n", WarmUp,
                double(afterWarmUp) / MiB, Plays, double(growth) / MiB);
    EXPECT_LE(growth, 5 * MiB);
}

TEST_F(Soak, HalfAnHourOnRepeatStaysFlat) {
    const QString itemid = QStringLiteral("101");
    Player *player = open(itemid);
    ASSERT_NE(player, nullptr);
    const double trackSeconds = player->content()->getTotalTime();
    ASSERT_GE(trackSeconds, 45);
    // Ten seconds at a time, noting each time the track starts over.
    constexpr qint64 Step = 10 * 1000;
    constexpr int Steps = 30 * 60 * 1000 / Step;
    int rounds = 1;
    double elapsed = player->content()->getElapsedTime();
    qint64 settled = 0;
    for (int step = 1; step <= Steps; ++step) {
        drive(*player, Step, 120);
        ASSERT_EQ(flow().player() ? flow().player()->controller() : nullptr, player)
            << "the player went away while on repeat";
        const double now = player->content()->getElapsedTime();
        if (now < elapsed)
            ++rounds;
        elapsed = now;
        // The first rounds of the track settle every cache the scene fills.
        if (step == 3 * 60 * 1000 / Step)
            settled = settledResident();
    }
    const qint64 growth = settledResident() - settled;
    std::printf("soak: on repeat, resident memory after 3 minutes %.1f MiB, after 30 minutes "
                "%+.2f MiB (a %.0f s track, %d rounds)\n",
                double(settled) / MiB, double(growth) / MiB, trackSeconds, rounds);
    EXPECT_GE(rounds, int(30 * 60 / trackSeconds));
    EXPECT_LE(growth, 5 * MiB);
    leave();
}

class SoakEnvironment : public testing::Environment {
public:
    void SetUp() override { Soak::startApplication(); }
    void TearDown() override { Soak::stopApplication(); }
};
const auto *const environment = testing::AddGlobalTestEnvironment(new SoakEnvironment);

} // namespace
