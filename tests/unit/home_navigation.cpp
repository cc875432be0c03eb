/*
 * Checks the labels of the item types, then runs the main scene through the Root singleton: its
 * tabs, its move between foreground and background, and the delayed work that follows an
 * activation. The scene is built per suite rather than per test, so the tests share the
 * application, its settings, the timers and the state of Root. SetUp brings these back to a known
 * foreground state. Timers run on a manual clock, so a delay passes only when a test advances it.
 */
#include "core/Database.h"
#include "core/ItemTraits.h"
#include "core/SettingKeys.h"
#include "elements/Game.h"
#include "elements/Root.h"
#include "elements/screens/HomePanelScreen.h"
#include "engine/time/Timer.h"
#include "engine/ui/PopUpManager.h"
#include "platform/AndroidUtilities.h"
#include "platform/LaunchOptions.h"
#include "platform/NetworkInformation.h"
#include "support/TestServices.h"
#include "support/TestStorage.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The literals hold Persian text in UTF-8, where a letter takes more than one byte, so a Latin-1
// conversion would break them.
QString s(const char *text) {
    return QString::fromUtf8(text);
}

struct LabelCase {
    const char *type;
    const char *label;
};

class TypeLabelTest : public testing::TestWithParam<LabelCase> {};

TEST_P(TypeLabelTest, FiveTypesHaveAPersianLabelAndOthersNone) {
    EXPECT_EQ(ItemTraits::typeLabel(QLatin1String(GetParam().type)), s(GetParam().label));
}

// The lookup is exact: "story" has a label, while "Story" and the empty type give an empty one.
INSTANTIATE_TEST_SUITE_P(Types, TypeLabelTest,
                         testing::Values(LabelCase{"story", "قصه"}, LabelCase{"song", "ترانه"},
                                         LabelCase{"lullaby", "لالایی"},
                                         LabelCase{"newborn", "نوزاد"}, LabelCase{"game", "بازی"},
                                         LabelCase{"Story", ""}, LabelCase{"", ""}));

// The main scene on services as the application makes them, offline, over a stored home page
// with a slider.
class MainScene : public testing::Test {
protected:
    // gtest calls this once per suite, and ForegroundTest inherits it, so a process that runs both
    // suites comes here twice. The static storage is then kept, while app points to a new
    // application.
    static void SetUpTestSuite() {
        static TestStorage storage;
        LaunchOptions options;
        options.offline = true;
        // The offline option and the manual clock are set before the application is made, so its
        // services and timers start under them.
        LaunchOptions::setCurrent(options);
        Timer::setManualClock(true);
        app = new TestApplication; // kept, like the application's, until the process ends
        Database &db = app->db;
        // Items, chart and home page setting are stored before the scene is shown, because the
        // slider is built from them.
        db.addItem(s("1"), s("یک"), 0, s("story"), s("free"), 0, 0, s("ready"), 0);
        db.addItem(s("2"), s("دو"), 0, s("song"), s("free"), 0, 0, s("ready"), 0);
        db.addChart(s("slider"), s("ویژه"), s("1;2"));
        db.addSetting(QLatin1String(SettingKey::HomePage), s("slider"));
        // The function captures nothing and can still use app, which is a static member. It must
        // stay valid for as long as Root may call it.
        Root::instance()->construct(app->settings, [] {
            return Game::create(
                app->home(NetworkInformation::instance(), *PopUpManager::instance()),
                app->player());
        });
        Root::instance()->showScene(s("Game"));
    }
    static void TearDownTestSuite() { PopUpManager::instance()->removeAllPopUps(); }

    void SetUp() override {
        app->settings.setInPlayer(false);
        // Every test starts in the foreground with nothing pending.
        Root::instance()->activate();
        // Advancing by the longer of the two activation delays lets both run out, so no timer of
        // an earlier test fires in the next one.
        Timer::advanceManualClock(Root::KeepAwakeDelayMs);
    }

    static Game &game() { return *Root::instance()->game(); }
    // Fetched anew at each call, so a check sees the timer of the current page rather than one
    // remembered from before.
    static const Timer &slider() { return *game().homeScreen()->page()->sliderTimer(); }

    static inline TestApplication *app = nullptr;
};

TEST_F(MainScene, HasFourTabsInOrderWithHomeActive) {
    QStringList ids;
    QStringList labels;
    QStringList icons;
    for (const auto &tab : Game::tabList()) {
        ids << tab.screenID;
        labels << tab.label;
        icons << tab.icon;
    }
    // The lists are compared whole, so the order of the tabs matters: home comes last although it
    // is the active one.
    EXPECT_EQ(ids,
              (QStringList{s("myFeed"), s("downloadsFeed"), s("categoriesFeed"), s("homeFeed")}));
    EXPECT_EQ(labels, (QStringList{s("صفحه من"), s("دانلودها"), s("دسته\u200cها"), s("خانه")}));
    EXPECT_EQ(icons, (QStringList{s("my"), s("downloads"), s("categories"), s("home")}));
    EXPECT_EQ(game().getActiveScreenID(), s("homeFeed"));
    EXPECT_EQ(game().getActiveScreen(), game().homeScreen());
    EXPECT_EQ(Root::instance()->activeScene(), s("Game"));
}

struct ForegroundCase {
    const char *name;
    bool inPlayer;
    bool sliderRunsInBackground;
};

class ForegroundTest : public MainScene, public testing::WithParamInterface<ForegroundCase> {};

TEST_P(ForegroundTest, TheBackgroundStopsTheHomeSliderUnlessThePlayerIsOpen) {
    ASSERT_TRUE(slider().isActive());
    // Set before the deactivation, which is when the choice to stop the slider is made.
    app->settings.setInPlayer(GetParam().inPlayer);
    Root::instance()->deactivate();
    EXPECT_EQ(Root::instance()->state(), Root::State::Background);
    EXPECT_FALSE(Root::instance()->rendering());
    EXPECT_FALSE(AndroidUtilities::instance().keepAwake());
    EXPECT_EQ(slider().isActive(), GetParam().sliderRunsInBackground);
    Root::instance()->activate();
    EXPECT_TRUE(Root::instance()->rendering());
    EXPECT_TRUE(slider().isActive());
}

INSTANTIATE_TEST_SUITE_P(Player, ForegroundTest,
                         testing::Values(ForegroundCase{"Closed", false, false},
                                         ForegroundCase{"Open", true, true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(MainScene, ActivationRendersOneFrameAfter750MsAndKeepsAwakeAfter5000Ms) {
    QSignalSpy frames(Root::instance(), &Root::frameRendered);
    // SetUp leaves Root active, and an activation is answered only from the background, so the
    // test has to leave the foreground first.
    Root::instance()->deactivate();
    // Cleared so that the true value below can come only from the activation.
    app->settings.setKeepWake(false);
    Root::instance()->activate();
    EXPECT_TRUE(app->settings.keepWake());
    // Stops one millisecond short, at 749, then adds the last one to reach 750 exactly.
    Timer::advanceManualClock(Root::RenderFrameDelayMs - 1);
    EXPECT_EQ(frames.count(), 0);
    Timer::advanceManualClock(1);
    EXPECT_EQ(frames.count(), 1);
    // 750 ms have passed, so 5000 - 750 - 1 = 4249 brings the clock to 4999. The next millisecond
    // completes the delay and turns keep-awake on.
    Timer::advanceManualClock(Root::KeepAwakeDelayMs - Root::RenderFrameDelayMs - 1);
    EXPECT_FALSE(AndroidUtilities::instance().keepAwake());
    Timer::advanceManualClock(1);
    EXPECT_TRUE(AndroidUtilities::instance().keepAwake());
}

TEST_F(MainScene, ADeactivationCancelsThePendingActivationTimers) {
    QSignalSpy frames(Root::instance(), &Root::frameRendered);
    Root::instance()->deactivate();
    Root::instance()->activate();
    // At 500 ms neither delay has run out, so the deactivation meets both timers pending. The 5000
    // ms that follow would have fired either of them.
    Timer::advanceManualClock(500);
    Root::instance()->deactivate();
    Timer::advanceManualClock(Root::KeepAwakeDelayMs);
    EXPECT_EQ(frames.count(), 0);
    EXPECT_FALSE(AndroidUtilities::instance().keepAwake());
    // Each state answers only its own event.
    Root::instance()->deactivate();
    EXPECT_EQ(Root::instance()->state(), Root::State::Background);
    Root::instance()->activate();
    // After the ignored second deactivation, one activation is enough to return, and it gives one
    // frame.
    Timer::advanceManualClock(Root::RenderFrameDelayMs);
    EXPECT_EQ(frames.count(), 1);
}

} // namespace
