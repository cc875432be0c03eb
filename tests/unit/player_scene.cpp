/*
 * Runs a player scene with no player around it and answers its file requests from the test, so
 * each loading step happens when the test wants it. makeScene builds the scene and records its
 * phase changes, load asks for the files, and deliver or deliverAll hands them over; the track is
 * then awaited in real time by running the event loop. The tests check the order of the phases,
 * the stages in which frames move the world clock, and what lies on the display once the
 * background has come, failed or arrived too late.
 */
#include "player_Fixture.h"

#include "elements/player/PlayerScene.h"
#include "engine/display/DisplayView.h"
#include "engine/display/Image.h"
#include "engine/display/Quad.h"

#include <string>

namespace {

using Phase = PlayerScene::Phase;

// The scene of the sample item alone, its files delivered by the test.
class SceneTest : public PlayerTest {
protected:
    // Building the scene already requests the background, which is why a test can deliver it
    // without calling load(). The files of the scene itself wait for load().
    PlayerScene &makeScene(bool recognisers = true) {
        scene = std::make_unique<PlayerScene>(QStringLiteral("101"), item.path(), services.settings,
                                              services.metrics, recognisers, controlledLoader());
        // Connected after construction, so phases holds only the changes that follow it. The
        // lambda uses the fixture, which outlives the scene because TearDown destroys the scene
        // first.
        QObject::connect(scene.get(), &PlayerScene::phaseChanged,
                         [this] { phases << scene->phase(); });
        return *scene;
    }

    // The scene goes before the base fixture is torn down, since it was built on that fixture's
    // services and item. A test that closed the scene itself gets a second close() here.
    void TearDown() override {
        if (scene)
            scene->close();
        scene.reset();
        PlayerTest::TearDown();
    }

    // Waits for exactly AudioLoaded: a scene that is closed meanwhile never matches, so the loop
    // would run to the ten second deadline and return false.
    bool waitForTrack() {
        QDeadlineTimer deadline(10000);
        while (scene->phase() != Phase::AudioLoaded && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return scene->phase() == Phase::AudioLoaded;
    }

    // Counts the requests made so far, not the open ones: the phase test still expects 4 after all
    // of them were delivered.
    qsizetype pendingCount() const { return qsizetype(pending.size()); }

    std::unique_ptr<PlayerScene> scene;
    QList<Phase> phases;
};

TEST_F(SceneTest, GoesThroughItsPhasesOnceEachAndBuildsOneContent) {
    PlayerScene &s = makeScene();
    QList<Content *> built;
    QObject::connect(&s, &PlayerScene::built, [&](Content *content) { built << content; });
    s.load();
    s.load();
    // The background's load, then files "3"–"5" once.
    EXPECT_EQ(pendingCount(), 4);
    deliverAll();
    ASSERT_EQ(built.size(), 1);
    EXPECT_EQ(built.first(), s.content());
    ASSERT_NE(s.content(), nullptr);
    ASSERT_TRUE(waitForTrack());
    s.close();
    EXPECT_EQ(phases,
              (QList{Phase::Loading, Phase::SceneBuilt, Phase::AudioLoaded, Phase::Closed}));
    EXPECT_EQ(s.content(), nullptr);
    EXPECT_EQ(s.display(), nullptr);
    // Closing also has to drop the skeleton data that the scene registered with its factory.
    EXPECT_EQ(s.factory().getDragonBonesData(QStringLiteral("content")), nullptr);
    // A closed scene cannot be loaded again; the count stays at 4 because no new request is made.
    s.load();
    EXPECT_EQ(pendingCount(), 4);
}

struct FrameCase {
    const char *name;
    // How far the scene has come when frames are shown: 0 built, 1 loading, 2 scene built,
    // 3 closed.
    int stage;
    bool advances;
};

class SceneFrameTest : public SceneTest, public testing::WithParamInterface<FrameCase> {};

TEST_P(SceneFrameTest, FramesAdvanceTheClockOnlyWhileTheSceneExists) {
    PlayerScene &s = makeScene();
    DisplayView view;
    s.attachView(&view);
    // The stages build on each other: stage 3 loads, delivers and then closes, so it tests a scene
    // that had been advancing, not one that never started.
    if (GetParam().stage >= 1)
        s.load();
    if (GetParam().stage >= 2)
        deliverAll();
    // Read before the close, so a jump of the clock caused by closing would show up as well.
    const double before = s.worldClock().time();
    if (GetParam().stage >= 3)
        s.close();
    // Two frames that each take the fixed step: a late one, then one a step's real time later.
    for (double seconds : {0.5, 1.0 / 60})
        view.advanceFrame(seconds);
    // The late frame of 0.5 s counts as one FrameStep like the other, so the sum is two steps and
    // not 0.5 + 1/60 s.
    EXPECT_NEAR(s.worldClock().time() - before,
                GetParam().advances ? 2 * PlayerScene::FrameStep : 0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Stages, SceneFrameTest,
                         testing::Values(FrameCase{"Built", 0, false},
                                         FrameCase{"Loading", 1, false},
                                         FrameCase{"SceneBuilt", 2, true},
                                         FrameCase{"Closed", 3, false}),
                         [](const auto &info) { return std::string(info.param.name); });

struct BackgroundCase {
    const char *name;
    bool readable;
    bool closedFirst;
};

class SceneBackgroundTest : public SceneTest, public testing::WithParamInterface<BackgroundCase> {};

TEST_P(SceneBackgroundTest, TheDecodedPictureReplacesTheWhiteStageUnderTheScene) {
    const BackgroundCase &c = GetParam();
    // An invalid QVariant is delivered in place of the decoded picture.
    if (!c.readable)
        replaced[File::Background] = QVariant();
    PlayerScene &s = makeScene();
    QPointer<DisplayObjectContainer> display = s.display();
    ASSERT_EQ(display->numChildren(), 1);
    EXPECT_NE(dynamic_cast<Quad *>(display->childAt(0)), nullptr);
    if (c.closedFirst)
        s.close();
    deliver(File::Background);
    // After a close the late picture must not bring a display back. The test stops here because
    // the checks below need a live display.
    if (c.closedFirst) {
        EXPECT_EQ(s.display(), nullptr);
        return;
    }
    // Still one child: the picture takes the place of the quad instead of being laid over it.
    // Without a readable picture the child is no Image.
    ASSERT_EQ(display->numChildren(), 1);
    auto *background = dynamic_cast<Image *>(display->childAt(0));
    EXPECT_EQ(background != nullptr, c.readable);
    if (background) {
        // The picture is fitted to the stage, whatever its own size in pixels.
        EXPECT_DOUBLE_EQ(background->width(), services.metrics.stageWidth);
        EXPECT_DOUBLE_EQ(background->height(), services.metrics.stageHeight);
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, SceneBackgroundTest,
                         testing::Values(BackgroundCase{"Readable", true, false},
                                         BackgroundCase{"Unreadable", false, false},
                                         BackgroundCase{"AfterClose", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
