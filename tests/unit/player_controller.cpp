#include "player_Fixture.h"

#include "elements/ChildLock.h"
#include "elements/panels/MessagePanel.h"
#include "elements/panels/SettingsPanel.h"
#include "engine/display/DisplayView.h"
#include "engine/skeleton/Armature.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Callout.h"
#include "engine/ui/Toast.h"

#include <algorithm>

namespace {

using File = Player::ItemFile;

class PlayerLoadOrderTest : public PlayerTest,
                            public testing::WithParamInterface<std::vector<File>> {};

TEST_P(PlayerLoadOrderTest, TheLastOfTheThreeLoadsBuildsExactlyOneScene) {
    Player &p = open();
    EXPECT_TRUE(p.playState());
    std::vector<File> order = GetParam();
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(p.content(), nullptr);
        EXPECT_FALSE(Cache::InPlayer);
        deliver(order[i]);
    }
    Content *scene = p.content();
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(scene->isBuilt());
    EXPECT_TRUE(Cache::InPlayer);
    EXPECT_EQ(p.elapsedText(), QStringLiteral("00:00"));
    EXPECT_TRUE(p.waiting());
    // The scene sits directly above the background.
    EXPECT_EQ(p.display()->childIndex(scene->armature(QStringLiteral("scene"))->display()), 1);
    deliver(order.front());
    EXPECT_EQ(p.content(), scene);
}

std::vector<std::vector<File>> allOrders() {
    std::vector<File> order{File::Skeleton, File::Atlas, File::Texture};
    std::vector<std::vector<File>> orders;
    do
        orders.push_back(order);
    while (std::next_permutation(order.begin(), order.end()));
    return orders;
}

INSTANTIATE_TEST_SUITE_P(EveryOrder, PlayerLoadOrderTest, testing::ValuesIn(allOrders()));

struct BadFileCase {
    const char *name;
    File file;
    QVariant result;
};

class PlayerBadFileTest : public PlayerTest, public testing::WithParamInterface<BadFileCase> {};

TEST_P(PlayerBadFileTest, NoSceneButTheWayOutStillWorks) {
    const BadFileCase &c = GetParam();
    Player &p = open();
    for (File file : {File::Skeleton, File::Atlas, File::Texture})
        deliver(file, file == c.file ? std::optional<QVariant>(c.result) : std::nullopt);
    EXPECT_EQ(p.content(), nullptr);
    EXPECT_FALSE(Cache::InPlayer);
    EXPECT_TRUE(p.waiting());
    p.pauseClicked();
    p.trackLineTapped(p.trackLineRect().center().x());
    EXPECT_TRUE(p.playState());
    p.settingsClicked();
    EXPECT_NE(qobject_cast<SettingsPanel *>(p.openDialog()), nullptr);
    p.backButtonClicked();
    EXPECT_EQ(backs, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlayerBadFileTest,
    testing::Values(BadFileCase{"skeletonMissing", File::Skeleton, QVariant()},
                    BadFileCase{"skeletonEmpty", File::Skeleton, QByteArray()},
                    BadFileCase{"skeletonMalformed", File::Skeleton,
                                QByteArray("{\"armature\": [")},
                    BadFileCase{"skeletonNotSkeleton", File::Skeleton, QByteArray("[1,2,3]")},
                    BadFileCase{"atlasMissing", File::Atlas, QVariant()},
                    BadFileCase{"atlasMalformed", File::Atlas, QByteArray("{\"SubTexture\": 7")},
                    BadFileCase{"textureMissing", File::Texture, QVariant()}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlayerTest, SkeletonWithoutSceneKeepsWaiting) {
    Player &p = open();
    QByteArray skeleton = item.read(QStringLiteral("3"));
    skeleton.replace("\"name\": \"scene\"", "\"name\": \"stage\"");
    deliver(File::Skeleton, QVariant(skeleton));
    deliver(File::Atlas);
    deliver(File::Texture);
    ASSERT_NE(p.content(), nullptr);
    EXPECT_FALSE(p.content()->isBuilt());
    EXPECT_TRUE(p.waiting());
}

TEST_F(PlayerTest, WithoutTrackNoTotalTimeAndNoHint) {
    Cache::setTutorSections(Cache::defaultTutorSections());
    item.remove(QStringLiteral("1"));
    Player &p = open();
    deliverAll();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    Timer::advanceManualClock(300);
    EXPECT_TRUE(p.waiting());
    EXPECT_TRUE(p.totalText().isEmpty());
    EXPECT_EQ(p.elapsedText(), QStringLiteral("00:00"));
    EXPECT_EQ(p.openHint(), nullptr);
    EXPECT_TRUE(Cache::needTutor(QStringLiteral("tap")));
}

struct TimeCase {
    double seconds;
    const char *text;
};

class PlayerTimeFormatTest : public testing::TestWithParam<TimeCase> {};

TEST_P(PlayerTimeFormatTest, MinutesAreNotCarriedIntoHours) {
    EXPECT_EQ(Player::formatTime(GetParam().seconds), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(Table, PlayerTimeFormatTest,
                         testing::Values(TimeCase{0, "00:00"}, TimeCase{0.99, "00:00"},
                                         TimeCase{9.5, "00:09"}, TimeCase{59.999, "00:59"},
                                         TimeCase{60, "01:00"}, TimeCase{3725, "62:05"},
                                         TimeCase{6000, "100:00"}, TimeCase{-3, "00:00"}));

TEST_F(PlayerTest, AudioLoadedShowsTotalTimeAndDispatchesOnce) {
    int loaded = 0;
    Player &q = open();
    q.addEventListener(MyEvent::contentLoaded, [&loaded](const MyEvent &e) {
        ++loaded;
        EXPECT_TRUE(e.bubbles());
    });
    deliverAll();
    ASSERT_TRUE(waitForAudio());
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(q.totalText(), Player::formatTime(q.content()->getTotalTime()));
    EXPECT_FALSE(q.totalText().isEmpty());
}

TEST_F(PlayerTest, FiveFreshPlaysShowTheFourHintsInTurnThenNone) {
    Cache::setTutorSections(Cache::defaultTutorSections());
    const QList<QRectF> anchors{
        {}, makePlayer().childlockRect(), player->settingsRect(), player->timerRect()};
    player.reset();
    for (int play = 0; play < 5; ++play) {
        pending.clear();
        playing();
        QObject *hint = player->openHint();
        if (play == 0) {
            EXPECT_NE(qobject_cast<MessagePanel *>(hint), nullptr);
            EXPECT_TRUE(PopUpManager::instance()->contains(hint));
        } else if (play < 4) {
            auto *callout = qobject_cast<Callout *>(hint);
            ASSERT_NE(callout, nullptr) << play;
            EXPECT_EQ(callout->anchorRect(), anchors[play]);
        } else {
            EXPECT_EQ(hint, nullptr);
        }
        player->unload();
        player.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    for (const char *section : {"tap", "childlock", "settings", "timer"})
        EXPECT_FALSE(Cache::needTutor(QString::fromLatin1(section)));
}

TEST_F(PlayerTest, ProgressMovesTheKnobAndTheElapsedTime) {
    Player &p = playing();
    const QRectF line = p.trackLineRect();
    EXPECT_DOUBLE_EQ(p.trackButtonRect().center().x(), line.left());
    audioOutput->advance(1500);
    Timer::advanceManualClock(100);
    const double progress = p.content()->getProgress();
    EXPECT_GT(progress, 0);
    EXPECT_NEAR(p.trackButtonRect().center().x(), line.left() + progress * p.trackingWidth(), 1e-6);
    EXPECT_EQ(p.elapsedText(), QStringLiteral("00:01"));
}

struct DragCase {
    const char *name;
    double to;
    bool playingBefore;
    double knobAt;
    double elapsedAfter;
};

class PlayerDragTest : public PlayerTest, public testing::WithParamInterface<DragCase> {};

TEST_P(PlayerDragTest, TheKnobStaysOnTheLineAndSeeksTheTrack) {
    const DragCase &c = GetParam();
    Player &p = playing();
    if (!c.playingBefore)
        p.pauseClicked();
    const QRectF line = p.trackLineRect();
    const double total = p.content()->getTotalTime();
    p.trackButtonPressed(p.trackButtonRect().center().x());
    EXPECT_FALSE(p.playState());
    EXPECT_TRUE(p.isTracking());
    p.trackButtonMoved(line.left() + c.to * line.width());
    EXPECT_NEAR(p.trackButtonRect().center().x(), line.left() + c.knobAt * line.width(), 1e-6);
    EXPECT_EQ(p.elapsedText(), Player::formatTime(c.knobAt * total));
    // Progress is not followed while dragging.
    const QRectF knob = p.trackButtonRect();
    Timer::advanceManualClock(300);
    EXPECT_EQ(p.trackButtonRect(), knob);
    p.trackButtonReleased();
    EXPECT_FALSE(p.isTracking());
    EXPECT_EQ(p.playState(), c.playingBefore);
    EXPECT_NEAR(p.content()->getElapsedTime(), c.elapsedAfter * total, 0.02);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, PlayerDragTest,
    testing::Values(DragCase{"middlePlaying", 0.5, true, 0.5, 0.5},
                    DragCase{"beyondLeft", -0.4, true, 0, 0},
                    // Released at the far end while playing: the track starts over.
                    DragCase{"beyondRightPlaying", 1.7, true, 1, 0},
                    DragCase{"beyondRightPaused", 1.7, false, 1, 1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlayerTest, TapOnTheLineWhilePausedOnlyMovesThenPlayContinuesThere) {
    Player &p = playing();
    p.pauseClicked();
    EXPECT_FALSE(p.playState());
    const QRectF line = p.trackLineRect();
    const double total = p.content()->getTotalTime();
    p.trackLineTapped(line.left() + 0.25 * line.width());
    EXPECT_FALSE(p.playState());
    EXPECT_EQ(p.elapsedText(), Player::formatTime(0.25 * total));
    audioOutput->advance(500);
    EXPECT_NEAR(p.content()->getElapsedTime(), 0.25 * total, 0.02);
    p.playClicked();
    EXPECT_TRUE(p.playState());
    audioOutput->advance(500);
    EXPECT_NEAR(p.content()->getElapsedTime(), 0.25 * total + 0.5, 0.05);
}

TEST_F(PlayerTest, ADragEndingAtThePlayerEndsTheSeek) {
    Player &p = playing();
    p.trackButtonPressed(p.trackButtonRect().center().x());
    p.trackButtonMoved(p.trackLineRect().center().x());
    p.playerTouchEnded();
    EXPECT_FALSE(p.isTracking());
    EXPECT_TRUE(p.playState());
    p.playerTouchEnded();
    EXPECT_TRUE(p.playState());
}

TEST_F(PlayerTest, RepeatOffEndsWithThePlayButton) {
    Cache::Repeat = false;
    Player &p = playing();
    p.content()->trackTo(p.content()->getTotalTime() - 0.05, true);
    Timer::advanceManualClock(100);
    EXPECT_FALSE(p.playState());
    p.playClicked();
    EXPECT_TRUE(p.playState());
    EXPECT_NEAR(p.content()->getElapsedTime(), 0, 0.01);
}

TEST_F(PlayerTest, ControlsReactOnlyFromLoadDataOn) {
    Player &p = makePlayer();
    p.backButtonClicked();
    p.settingsClicked();
    EXPECT_EQ(p.openDialog(), nullptr);
    EXPECT_FALSE(p.playState());
}

TEST_F(PlayerTest, CloseActionDispatchesPlayerBackUnlessLocked) {
    Player &p = playing();
    p.childLock()->childlockButtonTap();
    p.closeClicked();
    EXPECT_EQ(backs, 0);
    ASSERT_NE(p.toast(), nullptr);
    p.childLock()->childlockButtonHold();
    p.closeClicked();
    EXPECT_EQ(backs, 1);
}

TEST_F(PlayerTest, TheBackKeyClosesDialogsAboveThePlayerThenLeavesUnlessLocked) {
    Player &p = playing();
    PopUpManager &popUps = *PopUpManager::instance();
    popUps.addPopUp(&p, Player::view(), true, false);
    p.settingsClicked();
    ASSERT_EQ(popUps.topmost(), p.openDialog());
    EXPECT_TRUE(BackKey::instance()->actOnTopmost(popUps));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(p.openDialog(), nullptr);
    EXPECT_EQ(popUps.topmost(), &p);
    EXPECT_EQ(backs, 0);

    p.childLock()->childlockButtonTap();
    BackKey::instance()->actOnTopmost(popUps);
    EXPECT_EQ(backs, 0);
    EXPECT_TRUE(popUps.contains(&p));
    EXPECT_EQ(qobject_cast<Toast *>(p.toast())->message(), ChildLock::refusedNotice());

    p.childLock()->childlockButtonHold();
    BackKey::instance()->actOnTopmost(popUps);
    EXPECT_EQ(backs, 1);
}

TEST_F(PlayerTest, EachDisplayedFrameAdvancesTheWorldClockByAFixedStep) {
    Player &p = open();
    DisplayView view;
    p.attachView(&view);
    view.advanceFrame(0.5);
    EXPECT_DOUBLE_EQ(p.worldClock().time(), 0.0);
    deliverAll();
    for (double seconds : {0.5, 0.001, 0.01667})
        view.advanceFrame(seconds);
    EXPECT_NEAR(p.worldClock().time(), 3 * Player::FrameStep, 1e-9);
    p.unload();
    player.reset();
}

TEST_F(PlayerTest, UnloadReleasesTheSceneAndTheFactory) {
    Player &p = playing();
    QPointer<Content> scene = p.content();
    p.unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(scene.isNull());
    EXPECT_EQ(p.factory().getDragonBonesData(QStringLiteral("content")), nullptr);
    EXPECT_FALSE(p.playState());
    p.playClicked();
    EXPECT_FALSE(p.playState());
}

} // namespace
