#include "player_Fixture.h"

#include "elements/dialogs/MessagePanel.h"
#include "elements/dialogs/SettingsPanel.h"
#include "elements/player/ChildLock.h"
#include "engine/display/DisplayView.h"
#include "engine/display/FramePacer.h"
#include "engine/skeleton/Armature.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Callout.h"
#include "engine/ui/Toast.h"

#include <QQuickWindow>
#include <QSignalSpy>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using File = Player::ItemFile;

const File SceneFiles[] = {File::Skeleton, File::Atlas, File::Texture};

const char *fileName(File file) {
    switch (file) {
    case File::Skeleton:
        return "Skeleton";
    case File::Atlas:
        return "Atlas";
    case File::Texture:
        return "Texture";
    case File::Background:
        return "Background";
    }
    return "";
}

// One order in which files "3"–"5" finish; the first `finishedAtOnce` of them are finished
// before the player is handed their futures, and `failing`, if any, cannot be read.
struct LoadCase {
    std::vector<File> order;
    size_t finishedAtOnce;
    std::optional<File> failing;
};

std::string loadCaseName(const LoadCase &c) {
    std::string name;
    for (File file : c.order)
        name += fileName(file);
    name += "_" + std::to_string(c.finishedAtOnce) + "AtOnce";
    if (c.failing)
        name += std::string("_") + fileName(*c.failing) + "Fails";
    return name;
}

void PrintTo(const LoadCase &c, std::ostream *out) {
    *out << loadCaseName(c);
}

std::vector<LoadCase> allLoadCases() {
    std::vector<File> order(std::begin(SceneFiles), std::end(SceneFiles));
    std::vector<LoadCase> cases;
    do {
        for (size_t atOnce = 0; atOnce <= order.size(); ++atOnce) {
            cases.push_back({order, atOnce, std::nullopt});
            for (File failing : SceneFiles)
                cases.push_back({order, atOnce, failing});
        }
    } while (std::next_permutation(order.begin(), order.end()));
    return cases;
}

class PlayerLoadOrderTest : public PlayerTest, public testing::WithParamInterface<LoadCase> {};

TEST_P(PlayerLoadOrderTest, TheLastOfTheThreeLoadsBuildsExactlyOneScene) {
    const LoadCase &c = GetParam();
    if (c.failing)
        replaced[*c.failing] = QVariant();
    finishedAtOnce = QList<File>(c.order.begin(), c.order.begin() + qsizetype(c.finishedAtOnce));
    Player &p = open();
    EXPECT_TRUE(p.playState());
    for (size_t i = c.finishedAtOnce; i < c.order.size(); ++i) {
        EXPECT_EQ(p.content(), nullptr);
        EXPECT_FALSE(services.settings.inPlayer());
        deliver(c.order[i]);
    }
    if (c.failing) {
        EXPECT_EQ(p.content(), nullptr);
        EXPECT_TRUE(p.findChildren<Content *>().isEmpty());
        EXPECT_EQ(p.phase(), Player::Phase::Loading);
        EXPECT_FALSE(services.settings.inPlayer());
        EXPECT_TRUE(p.waiting());
        return;
    }
    Content *scene = p.content();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(p.findChildren<Content *>().size(), 1);
    EXPECT_TRUE(scene->isBuilt());
    EXPECT_EQ(p.phase(), Player::Phase::SceneBuilt);
    EXPECT_TRUE(services.settings.inPlayer());
    EXPECT_EQ(p.elapsedText(), QStringLiteral("00:00"));
    EXPECT_TRUE(p.waiting());
    // The scene sits directly above the background.
    EXPECT_EQ(p.display()->childIndex(scene->armature(QStringLiteral("scene"))->display()), 1);
}

INSTANTIATE_TEST_SUITE_P(EveryOrder, PlayerLoadOrderTest, testing::ValuesIn(allLoadCases()),
                         [](const auto &info) { return loadCaseName(info.param); });

TEST_F(PlayerTest, TheDefaultLoaderReadsTheItemFolderOnWorkerThreads) {
    player = std::make_unique<Player>(QStringLiteral("101"), item.path(), services.player());
    player->LoadData();
    QDeadlineTimer deadline(10000);
    while (!player->content() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_NE(player->content(), nullptr);
    EXPECT_TRUE(player->content()->isBuilt());
}

// Players disposed at once, while their files are still being read and decoded: nothing may
// reach them afterwards.
TEST_F(PlayerTest, APlayerDestroyedWhileItsFilesLoadHearsNothingMore) {
    for (int i = 0; i < 8; ++i) {
        auto *p = new Player(QStringLiteral("101"), item.path(), services.player());
        if (i % 2)
            p->LoadData();
        delete p;
    }
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(services.settings.inPlayer());
}

// The player is left while one of its four files is still loading, the way the item flow
// leaves it (close or back key: "playerBack", unload, pop-up removed and disposed); the load
// finishes while the closed player still exists, or after it is gone.
struct LeaveCase {
    std::string name;
    File stillLoading;
    bool backKey;
    bool disposedFirst;
};

void PrintTo(const LeaveCase &c, std::ostream *out) {
    *out << c.name;
}

class PlayerLeftDuringLoadTest : public PlayerTest,
                                 public testing::WithParamInterface<LeaveCase> {};

TEST_P(PlayerLeftDuringLoadTest, TheLateLoadFindsNothingToDo) {
    const LeaveCase &c = GetParam();
    PopUpManager &popUps = *PopUpManager::instance();
    makePlayer();
    // The pop-up manager disposes this one.
    QPointer<Player> p = player.release();
    popUps.addPopUp(p, Player::view(), true, false);
    int left = 0;
    QObject::connect(p, &Player::playerBack, p, [&] {
        ++left;
        services.settings.setInPlayer(false);
        p->unload();
        popUps.removePopUp(p, true);
    });
    p->LoadData();
    for (File file : {File::Background, File::Skeleton, File::Atlas, File::Texture})
        if (file != c.stillLoading)
            deliver(file);
    EXPECT_EQ(p->content() != nullptr, c.stillLoading == File::Background);

    if (c.backKey)
        BackKey::instance()->actOnTopmost(popUps);
    else
        p->closeClicked();
    EXPECT_EQ(left, 1);
    EXPECT_EQ(p->phase(), Player::Phase::Closed);
    EXPECT_FALSE(p->playState());
    if (c.disposedFirst) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(p.isNull());
    }

    deliver(c.stillLoading);
    QCoreApplication::processEvents();
    EXPECT_FALSE(services.settings.inPlayer());
    if (p) {
        EXPECT_EQ(p->content(), nullptr);
        EXPECT_EQ(p->display(), nullptr);
        EXPECT_EQ(p->phase(), Player::Phase::Closed);
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(p.isNull());
    EXPECT_FALSE(popUps.contains(p));
}

std::vector<LeaveCase> allLeaveCases() {
    static const char *const ways[] = {"close", "closeDisposed", "backKey", "backKeyDisposed"};
    std::vector<LeaveCase> cases;
    for (File file : {File::Background, File::Skeleton, File::Atlas, File::Texture})
        for (int way = 0; way < 4; ++way)
            cases.push_back(
                {std::string(fileName(file)) + "_" + ways[way], file, way >= 2, way % 2 == 1});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EachLoad, PlayerLeftDuringLoadTest, testing::ValuesIn(allLeaveCases()),
                         [](const auto &info) { return info.param.name; });

struct BadFileCase {
    const char *name;
    File file;
    QVariant result;
    // The load ends without any result, as a cancelled one does.
    bool noResult = false;
};

class PlayerBadFileTest : public PlayerTest, public testing::WithParamInterface<BadFileCase> {};

TEST_P(PlayerBadFileTest, NoSceneButTheWayOutStillWorks) {
    const BadFileCase &c = GetParam();
    Player &p = open();
    for (File file : SceneFiles) {
        if (file != c.file)
            deliver(file);
        else if (c.noResult)
            deliverNothing(file);
        else
            deliver(file, c.result);
    }
    EXPECT_EQ(p.content(), nullptr);
    EXPECT_FALSE(services.settings.inPlayer());
    EXPECT_TRUE(p.waiting());
    p.pauseClicked();
    p.trackLineTapped(p.layout().trackLine.center().x());
    EXPECT_TRUE(p.playState());
    p.settingsClicked();
    EXPECT_NE(qobject_cast<SettingsPanel *>(p.openDialog()), nullptr);
    p.backButtonClicked();
    EXPECT_EQ(backs, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PlayerBadFileTest,
    testing::Values(BadFileCase{"skeletonMissing", File::Skeleton, QVariant()},
                    BadFileCase{"skeletonNoResult", File::Skeleton, QVariant(), true},
                    BadFileCase{"skeletonEmpty", File::Skeleton, QByteArray()},
                    BadFileCase{"skeletonMalformed", File::Skeleton,
                                QByteArray("{\"armature\": [")},
                    BadFileCase{"skeletonNotSkeleton", File::Skeleton, QByteArray("[1,2,3]")},
                    BadFileCase{"atlasMissing", File::Atlas, QVariant()},
                    BadFileCase{"atlasNoResult", File::Atlas, QVariant(), true},
                    BadFileCase{"atlasMalformed", File::Atlas, QByteArray("{\"SubTexture\": 7")},
                    BadFileCase{"textureMissing", File::Texture, QVariant()},
                    BadFileCase{"textureNoResult", File::Texture, QVariant(), true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(PlayerTest, SkeletonWithoutSceneBuildsNothingAndKeepsWaiting) {
    services.settings.setTutorSections(AppSettings::defaultTutorSections());
    QByteArray skeleton = item.read(QStringLiteral("3"));
    ASSERT_TRUE(skeleton.contains("\"name\": \"scene\""));
    skeleton.replace("\"name\": \"scene\"", "\"name\": \"stage\"");
    replaced[File::Skeleton] = skeleton;
    Player &p = open();
    QSignalSpy loaded(&p, &Player::contentLoaded);
    deliverAll();
    // No scene, so no track and nothing that could report one.
    EXPECT_EQ(p.content(), nullptr);
    EXPECT_TRUE(p.findChildren<Content *>().isEmpty());
    EXPECT_EQ(p.phase(), Player::Phase::Loading);
    EXPECT_FALSE(services.settings.inPlayer());
    Timer::advanceManualClock(300);
    QCoreApplication::processEvents();
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_TRUE(p.waiting());
    EXPECT_TRUE(p.totalText().isEmpty());
    EXPECT_TRUE(p.elapsedText().isEmpty());
    EXPECT_EQ(p.openHint(), nullptr);
    EXPECT_TRUE(services.settings.needTutor(QStringLiteral("tap")));
    // Transport and seeking do nothing; leaving still works.
    const QRectF knob = p.trackButtonRect();
    p.pauseClicked();
    EXPECT_TRUE(p.playState());
    p.trackLineTapped(p.layout().trackLine.center().x());
    p.trackButtonPressed(knob.center().x());
    p.trackButtonMoved(p.layout().trackLine.right());
    EXPECT_FALSE(p.isTracking());
    EXPECT_EQ(p.trackButtonRect(), knob);
    EXPECT_FALSE(p.pause());
    p.backButtonClicked();
    EXPECT_EQ(backs, 1);
}

TEST_F(PlayerTest, WithoutTrackNoTotalTimeAndNoHint) {
    services.settings.setTutorSections(AppSettings::defaultTutorSections());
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
    EXPECT_TRUE(services.settings.needTutor(QStringLiteral("tap")));
}

TEST_F(PlayerTest, AudioLoadedShowsTotalTimeAndDispatchesOnce) {
    Player &q = open();
    QSignalSpy loaded(&q, &Player::contentLoaded);
    deliverAll();
    ASSERT_TRUE(waitForAudio());
    EXPECT_EQ(loaded.count(), 1);
    EXPECT_EQ(q.phase(), Player::Phase::AudioLoaded);
    EXPECT_EQ(q.totalText(), PlayerTransport::formatTime(q.content()->getTotalTime()));
    EXPECT_FALSE(q.totalText().isEmpty());
}

TEST_F(PlayerTest, FiveFreshPlaysShowTheFourHintsInTurnThenNone) {
    services.settings.setTutorSections(AppSettings::defaultTutorSections());
    const QList<QRectF> anchors{{},
                                makePlayer().layout().childlockButton,
                                player->layout().settingsButton,
                                player->layout().timerButton};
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
        EXPECT_FALSE(services.settings.needTutor(QString::fromLatin1(section)));
}

TEST_F(PlayerTest, ProgressMovesTheKnobAndTheElapsedTime) {
    Player &p = playing();
    const QRectF line = p.layout().trackLine;
    EXPECT_DOUBLE_EQ(p.trackButtonRect().center().x(), line.left());
    audioOutput->advance(1500);
    Timer::advanceManualClock(100);
    const double progress = p.content()->getProgress();
    EXPECT_GT(progress, 0);
    EXPECT_NEAR(p.trackButtonRect().center().x(), line.left() + progress * line.width(), 1e-6);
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
    const QRectF line = p.layout().trackLine;
    const double total = p.content()->getTotalTime();
    p.trackButtonPressed(p.trackButtonRect().center().x());
    EXPECT_FALSE(p.playState());
    EXPECT_TRUE(p.isTracking());
    p.trackButtonMoved(line.left() + c.to * line.width());
    EXPECT_NEAR(p.trackButtonRect().center().x(), line.left() + c.knobAt * line.width(), 1e-6);
    EXPECT_EQ(p.elapsedText(), PlayerTransport::formatTime(c.knobAt * total));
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
    const QRectF line = p.layout().trackLine;
    const double total = p.content()->getTotalTime();
    p.trackLineTapped(line.left() + 0.25 * line.width());
    EXPECT_FALSE(p.playState());
    EXPECT_EQ(p.elapsedText(), PlayerTransport::formatTime(0.25 * total));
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
    p.trackButtonMoved(p.layout().trackLine.center().x());
    p.playerTouchEnded();
    EXPECT_FALSE(p.isTracking());
    EXPECT_TRUE(p.playState());
    p.playerTouchEnded();
    EXPECT_TRUE(p.playState());
}

TEST_F(PlayerTest, RepeatOffEndsWithThePlayButton) {
    services.settings.setRepeat(false);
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

// Frames of a display at `hz`, one of them `late` seconds late (0: none), after the scene's
// chime, a sound event of the intro 2 s into its animation.
struct DisplayRateCase {
    const char *name;
    double hz;
    double late;
    // Scene time over real time.
    double rate;
};

void PrintTo(const DisplayRateCase &c, std::ostream *out) {
    *out << c.name;
}

class PlayerDisplayRateTest : public PlayerTest,
                              public testing::WithParamInterface<DisplayRateCase> {};

TEST_P(PlayerDisplayRateTest, TheSceneKeepsRealTimeAndItsSoundsComeOnTheirFrame) {
    const DisplayRateCase &c = GetParam();
    Player &p = open();
    // The window is never shown: its frames are the ones the test asks for, on the test's clock,
    // let through by the window's pacer as on screen.
    QQuickWindow window;
    qint64 now = 0;
    new FramePacer(&window, [&] { return now; });
    DisplayView view(window.contentItem());
    p.attachView(&view);
    deliverAll();
    ASSERT_NE(p.content(), nullptr);
    Armature *scene = p.content()->armature(QStringLiteral("scene"));
    ASSERT_NE(scene, nullptr);
    double wall = 0;
    QList<double> chimesAtWall;
    QList<double> chimesAtScene;
    QObject::connect(scene, &Armature::soundEvent, scene, [&](const QString &name) {
        if (name.contains(u"chime")) {
            chimesAtWall << wall;
            chimesAtScene << p.worldClock().time();
        }
    });
    const auto displayFrame = [&] {
        now = qint64(std::llround(wall * 1e9));
        QEvent request(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(&window, &request);
    };
    const double lateAt = 1.0;
    bool lateDone = c.late <= 0;
    const double ChimeInScene = 2.0;
    // The first frame starts the clock: wall time counts from it.
    displayFrame();
    while (wall < 5.0) {
        double seconds = 1.0 / c.hz;
        if (!lateDone && wall >= lateAt) {
            seconds += c.late;
            lateDone = true;
        }
        wall += seconds;
        displayFrame();
    }
    // A late frame loses the time beyond its step; the scene never makes it up.
    const double lost = c.late > 0 ? c.late + 1.0 / c.hz - 1.0 / 60 : 0.0;
    const double expectedScene = (wall - lost) * c.rate;
    EXPECT_NEAR(p.worldClock().time(), expectedScene, expectedScene * 0.02);
    // The chime comes on its frame of the scene, heard at the real time the scene reaches it.
    ASSERT_EQ(chimesAtScene.size(), 1);
    EXPECT_NEAR(chimesAtScene.first(), ChimeInScene, 2 * Player::FrameStep);
    const double expectedWall = ChimeInScene / c.rate + lost;
    EXPECT_NEAR(chimesAtWall.first(), expectedWall, expectedWall * 0.02);
    p.unload();
    player.reset();
}

INSTANTIATE_TEST_SUITE_P(
    Displays, PlayerDisplayRateTest,
    testing::Values(DisplayRateCase{"Hz30", 30, 0, 0.5}, DisplayRateCase{"Hz60", 60, 0, 1},
                    DisplayRateCase{"Hz120", 120, 0, 1}, DisplayRateCase{"Hz180", 180, 0, 1},
                    DisplayRateCase{"Hz60OneFrameLate", 60, 0.2, 1},
                    DisplayRateCase{"Hz180OneFrameLate", 180, 0.2, 1}),
    [](const testing::TestParamInfo<DisplayRateCase> &info) { return info.param.name; });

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
