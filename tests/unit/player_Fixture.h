#pragma once

#include "content_SampleItem.h"

#include "core/Content.h"
#include "elements/player/Player.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/gestures/GestureManager.h"
#include "engine/gestures/ManualGestureClock.h"
#include "engine/time/Timer.h"
#include "engine/ui/PopUpManager.h"
#include "support/TestServices.h"
#include "support/TestStorage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFuture>
#include <QImage>
#include <QPromise>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

// A player on a real sample item whose loads the test finishes, in the order it chooses, with
// the files' real contents (or bad ones); timers, gestures and the audio output run on clocks
// the test advances.
class PlayerTest : public testing::Test {
protected:
    using File = Player::ItemFile;

    struct PendingLoad {
        QString path;
        File file;
        std::unique_ptr<QPromise<QVariant>> promise;
    };

    static void SetUpTestSuite() {
        static TestStorage storage;
        Timer::setManualClock(true);
        gestureClock = new ManualGestureClock;
        GestureManager::instance()->setClock(gestureClock);
        GestureManager::instance()->setDpi(160);
        auto *output = new NullAudioOutput;
        AudioEngine::instance()->setOutput(std::unique_ptr<AudioOutput>(output));
        audioOutput = output;
    }

    void SetUp() override {
        ASSERT_TRUE(item.isValid());
        // Every hint already seen unless a test says otherwise.
        services.settings.setTutorSections(QString());
    }

    void TearDown() override {
        if (player) {
            player->unload();
            PopUpManager::instance()->removePopUp(player.get());
        }
        player.reset();
        PopUpManager::instance()->removeAllPopUps();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The files' loads as futures the test finishes; those in `finishedAtOnce` are finished
    // before the player gets them.
    Player::FileLoader controlledLoader() {
        return [this](const QString &path, File file) {
            auto promise = std::make_unique<QPromise<QVariant>>();
            promise->start();
            QFuture<QVariant> future = promise->future();
            pending.push_back({path, file, std::move(promise)});
            if (finishedAtOnce.contains(file))
                finish(pending.back(), resultOf(file));
            return future;
        };
    }

    Player &makePlayer() {
        player = std::make_unique<Player>(QStringLiteral("101"), item.path(), services.player(),
                                          controlledLoader());
        QObject::connect(player.get(), &Player::playerBack, [this] { ++backs; });
        return *player;
    }

    Player &open() {
        Player &p = makePlayer();
        p.LoadData();
        reportFinishedLoads();
        return p;
    }

    // The file's real result, as the background loader would hand it over, unless the test
    // replaced it.
    QVariant resultOf(File file) const {
        if (const auto found = replaced.find(file); found != replaced.end())
            return found->second;
        switch (file) {
        case File::Skeleton:
            return item.read(QStringLiteral("3"));
        case File::Atlas:
            return item.read(QStringLiteral("4"));
        case File::Texture:
            return QImage(item.file(QStringLiteral("5")));
        case File::Background:
            return QImage(item.file(QStringLiteral("2")));
        }
        return {};
    }

    static void finish(PendingLoad &load, const QVariant &result) {
        load.promise->addResult(result);
        load.promise->finish();
    }

    // Only the loads' reports, not the track's decoding.
    static void reportFinishedLoads() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::FutureCallOut);
    }

    PendingLoad *pendingLoad(File file) {
        for (PendingLoad &load : pending)
            if (load.file == file && !load.promise->future().isFinished())
                return &load;
        return nullptr;
    }

    // Finishes the file's load and lets the player hear of it.
    void deliver(File file, const std::optional<QVariant> &override = {}) {
        PendingLoad *load = pendingLoad(file);
        if (!load) {
            ADD_FAILURE() << "no load of that file is under way";
            return;
        }
        finish(*load, override ? *override : resultOf(file));
        reportFinishedLoads();
    }

    // Ends the file's load without a result, as a cancelled one ends.
    void deliverNothing(File file) {
        PendingLoad *load = pendingLoad(file);
        ASSERT_NE(load, nullptr);
        load->promise->finish();
        reportFinishedLoads();
    }

    void deliverAll() {
        for (auto file : {File::Skeleton, File::Atlas, File::Texture})
            deliver(file);
    }

    // The track decodes on worker threads: the only thing waited for.
    bool waitForAudio() {
        QDeadlineTimer deadline(10000);
        while (player->waiting() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !player->waiting();
    }

    Player &playing() {
        Player &p = open();
        deliverAll();
        EXPECT_NE(p.content(), nullptr);
        EXPECT_TRUE(waitForAudio());
        return p;
    }

    static inline ManualGestureClock *gestureClock = nullptr;
    static inline NullAudioOutput *audioOutput = nullptr;
    SampleItem item;
    TestServices services;
    std::unique_ptr<Player> player;
    std::vector<PendingLoad> pending;
    QList<File> finishedAtOnce;
    std::map<File, QVariant> replaced;
    int backs = 0;
};
