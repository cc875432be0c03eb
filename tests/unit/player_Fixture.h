#pragma once

#include "content_SampleItem.h"

#include "core/Cache.h"
#include "core/Content.h"
#include "elements/Player.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/NullAudioOutput.h"
#include "engine/gestures/GestureManager.h"
#include "engine/gestures/ManualGestureClock.h"
#include "engine/time/Timer.h"
#include "engine/ui/PopUpManager.h"
#include "support/TestStorage.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A player on a real sample item whose three loads the test delivers, in the order it
// chooses, with the files' real contents; timers, gestures and the audio output run on clocks
// the test advances.
class PlayerTest : public testing::Test {
protected:
    struct PendingLoad {
        QString path;
        Player::ItemFile file;
        std::function<void(const QVariant &)> done;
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
        Cache::Repeat = true;
        Cache::InPlayer = false;
        Cache::KeepWake = true;
        // Every hint already seen unless a test says otherwise.
        Cache::setTutorSections(QString());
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

    Player &makePlayer() {
        player = std::make_unique<Player>(QStringLiteral("101"), item.path());
        return *player;
    }

    Player &open() {
        Player &p = makePlayer();
        p.setFileLoader([this](const QString &path, Player::ItemFile file, QObject *,
                               std::function<void(const QVariant &)> done) {
            pending.push_back({path, file, std::move(done)});
        });
        p.addEventListener(MyEvent::playerBack, [this](const MyEvent &e) {
            ++backs;
            EXPECT_TRUE(e.bubbles());
        });
        p.LoadData();
        return p;
    }

    // The file's real result, as the background loader would hand it over.
    QVariant resultOf(Player::ItemFile file) const {
        switch (file) {
        case Player::ItemFile::Skeleton:
            return item.read(QStringLiteral("3"));
        case Player::ItemFile::Atlas:
            return item.read(QStringLiteral("4"));
        case Player::ItemFile::Texture:
            return QImage(item.file(QStringLiteral("5")));
        case Player::ItemFile::Background:
            return QImage(item.file(QStringLiteral("2")));
        }
        return {};
    }

    void deliver(Player::ItemFile file, const std::optional<QVariant> &override = {}) {
        for (const PendingLoad &load : pending) {
            if (load.file == file) {
                load.done(override ? *override : resultOf(file));
                return;
            }
        }
        ADD_FAILURE() << "no load of that file was started";
    }

    void deliverAll() {
        for (auto file :
             {Player::ItemFile::Skeleton, Player::ItemFile::Atlas, Player::ItemFile::Texture})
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
    std::unique_ptr<Player> player;
    std::vector<PendingLoad> pending;
    int backs = 0;
};
