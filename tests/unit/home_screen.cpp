/*
 * Checks which rows, pop-ups and timers the home screen ends up with for a given database and
 * login outcome. A test first stores charts, items and settings, then calls start(), because the
 * page is built from what is stored by then. Plain start() has its outcome on return, while
 * start(true) leaves the login open so that the test can emit the answer through api. Pop-ups are
 * read from the stack in popUps, and delays run on a manual clock, so limits are checked to the
 * millisecond. The parameterised suites hold their cases in tables and take the test names from
 * them.
 */
#include "elements/dialogs/ChartPanel.h"
#include "elements/dialogs/ExitPanel.h"
#include "elements/dialogs/ItemPanel.h"
#include "elements/dialogs/LikePanel.h"
#include "elements/dialogs/NoInternetPanel.h"
#include "elements/dialogs/SettingsPanel.h"
#include "elements/dialogs/UpdatePanel.h"
#include "elements/home/ApplicationExit.h"
#include "elements/home/HomeLogin.h"
#include "elements/home/HomePageModel.h"
#include "elements/home/TileListModel.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Toast.h"
#include "support/ApiEvents.h"
#include "unit/home_Fixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>

namespace {

// Flattens the page into one "kind:chartid" string per row, so that a single comparison checks
// kinds, charts and order together, and a failure prints the whole page.
QStringList kinds(const HomePageModel &rows) {
    QStringList list;
    for (int i = 0; i < rows.count(); ++i)
        list << HomePageModel::kindName(rows.row(i).kind) + u':' + rows.row(i).chartid;
    return list;
}

using HomePage = HomeFixture;

// The setting's order decides the page's order, not the order in which charts were added. "slider"
// gives one row without a title bar, and each other chart gives a title bar followed by its items,
// so three charts make 1 + 2 + 2 = 5 rows.
TEST_F(HomePage, HoldsTheSliderThenATitleBarAndARowPerChartInHomePageOrder) {
    addChart(s("slider"), 3);
    addChart(s("12"), 2, s("دوازده"));
    addChart(s("7"), 2);
    setting(SettingKey::HomePage, s("slider;12;7"));
    HomePanelScreen &home = start();
    EXPECT_EQ(kinds(*home.page()->rows()),
              (QStringList{s("slider:slider"), s("titleBar:12"), s("chartRow:12"), s("titleBar:7"),
                           s("chartRow:7")}));
    EXPECT_EQ(home.page()->rows()->row(1).title, s("دوازده"));
    EXPECT_EQ(popUps.count(), 0);
}

// One chart length and the row expected from it. The entries are listed from left to right as the
// model holds them, so the chart's first item, c1, comes last.
struct RowCase {
    const char *name;
    int n;
    QStringList entries;
    bool startAtEnd;
};

class ChartRowTest : public HomeFixture, public testing::WithParamInterface<RowCase> {};

// The limit is applied before the reversal: of ten items c1 to c8 are kept and then turned round,
// so c9 and c10 are the ones dropped. Reversing first would keep c10 to c3 instead. Three items
// still start at the left end; from four on the row starts at its right end.
TEST_P(ChartRowTest, HoldsAtMostEightItemsInReverseAndStartsAtTheRightEndWhenLong) {
    addChart(s("c"), GetParam().n);
    setting(SettingKey::HomePage, s("c"));
    HomePanelScreen &home = start();
    // Row 0 is the title bar and row 1 the items. The assertion stops the test here if the chart
    // row was not built, before row(1) is read.
    ASSERT_EQ(home.page()->rows()->count(), 2);
    const auto &row = home.page()->rows()->row(1);
    EXPECT_EQ(row.entries->itemids(), GetParam().entries);
    EXPECT_EQ(row.startAtEnd, GetParam().startAtEnd);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ChartRowTest,
                         testing::Values(RowCase{"Three", 3, {s("c3"), s("c2"), s("c1")}, false},
                                         RowCase{
                                             "Four", 4, {s("c4"), s("c3"), s("c2"), s("c1")}, true},
                                         RowCase{"Ten",
                                                 10,
                                                 {s("c8"), s("c7"), s("c6"), s("c5"), s("c4"),
                                                  s("c3"), s("c2"), s("c1")},
                                                 true}),
                         [](const auto &info) { return std::string(info.param.name); });

// Covers three kinds of gap at once: "slider" and "gone" are listed in the setting but not stored,
// and "empty" is stored without items. The complete chart "full" at the end shows that the gaps
// before it do not cut the page short.
TEST_F(HomePage, MissingChartsAndItemsShowNothingAndCannotBeTouched) {
    addChart(s("full"), 1);
    db.addChart(s("empty"), s("خالی"), QString());
    setting(SettingKey::HomePage, s("slider;gone;empty;full"));
    HomePanelScreen &home = start();
    // No slider and no timer without its chart; a missing chart keeps a title bar without a title.
    EXPECT_EQ(kinds(*home.page()->rows()),
              (QStringList{s("titleBar:gone"), s("titleBar:empty"), s("chartRow:empty"),
                           s("titleBar:full"), s("chartRow:full")}));
    EXPECT_EQ(home.page()->rows()->row(0).title, QString());
    EXPECT_EQ(home.page()->sliderTimer(), nullptr);

    // A chart without items still gets a row, and that row holds one entry with an empty item id.
    // The tile exists but reports itself as not stored, and choosing it opens neither an item
    // panel nor any other pop-up.
    EntryListModel &empty = *home.page()->rows()->row(2).entries;
    ASSERT_EQ(empty.count(), 1);
    EXPECT_EQ(empty.data(empty.index(0), EntryListModel::ItemIdRole).toString(), QString());
    EXPECT_FALSE(empty.data(empty.index(0), TileListModel::StoredRole).toBool());
    home.page()->itemChosen(empty.data(empty.index(0), EntryListModel::ItemIdRole).toString());
    EXPECT_EQ(home.itemPanel(), nullptr);
    EXPECT_EQ(popUps.count(), 0);
}

// Reads every role of every tile three times, yet only three tiles are cached, one per item. A
// rebuild empties the cache, and it stays empty until a view asks again, because tiles are made on
// demand.
TEST_F(HomePage, BuildsEachTileOncePerBuildAndAgainAfterARebuild) {
    addChart(s("c"), 3);
    setting(SettingKey::HomePage, s("c"));
    HomePanelScreen &home = start();
    // This reference belongs to the present build, so it is not read after the loginSuccess below,
    // which builds the rows anew.
    EntryListModel &row = *home.page()->rows()->row(1).entries;
    for (int pass = 0; pass < 3; ++pass) {
        for (int i = 0; i < row.count(); ++i) {
            // The loop relies on the roles from StoredRole to FlagAtTopRole being consecutive
            // numbers; a role added between them is checked without a change here.
            for (int role = TileListModel::StoredRole; role <= TileListModel::FlagAtTopRole; ++role)
                EXPECT_TRUE(row.data(row.index(i), role).isValid());
            EXPECT_TRUE(row.data(row.index(i), TileListModel::StoredRole).toBool());
        }
    }
    EXPECT_EQ(home.page()->cachedTileCount(), 3);
    Q_EMIT api.loginSuccess();
    EXPECT_EQ(home.page()->cachedTileCount(), 0);
}

// The age is in seconds before ServerNow. A status of "ready" decides the flag whatever the age;
// otherwise the age does, and an empty flag means that the tile shows none.
struct FlagCase {
    const char *name;
    const char *status;
    qint64 age;
    const char *flag;
    bool atTop;
};

class TileFlagTest : public HomeFixture, public testing::WithParamInterface<FlagCase> {};

// The limit is exclusive. Two days are 2 * 86400 = 172800 seconds: an item aged 172799 is still
// new, one aged 172800 is not. The ready flag sits at the bottom and the new flag at the top, so
// the position is checked along with the flag.
TEST_P(TileFlagTest, ReadyBeatsNewAndNewMeansLessThanTwoDaysBeforeTheLastLogin) {
    addItem(s("1"), s("song"), QLatin1String(GetParam().status), ServerNow - GetParam().age);
    db.addChart(s("c"), s("c"), s("1"));
    setting(SettingKey::HomePage, s("c"));
    HomePanelScreen &home = start();
    EntryListModel &row = *home.page()->rows()->row(1).entries;
    // The chart holds a single item, so each field is read from row 0 of its entries.
    const auto field = [&](int role) { return row.data(row.index(0), role); };
    EXPECT_EQ(field(TileListModel::FlagRole).toString(), QLatin1String(GetParam().flag));
    EXPECT_EQ(field(TileListModel::FlagAtTopRole).toBool(), GetParam().atTop);
    EXPECT_EQ(field(TileListModel::TypeLabelRole).toString(), s("ترانه"));
    EXPECT_TRUE(field(TileListModel::ThumbnailRole).toString().endsWith(s("/img/1_1x.jpg")));
}

INSTANTIATE_TEST_SUITE_P(Flags, TileFlagTest,
                         testing::Values(FlagCase{"ReadyAndNew", "ready", 10, "readyflag", false},
                                         FlagCase{"New", "download", 172799, "newflag", true},
                                         FlagCase{"TwoDaysOld", "download", 172800, "", false},
                                         FlagCase{"InstallingAndOld", "install", 500000, "",
                                                  false}),
                         [](const auto &info) { return std::string(info.param.name); });

// A null pointer leaves the setting out of the database altogether, which is a different case from
// storing "false" or an old number.
struct UpdateCase {
    const char *name;
    const char *version;
    const char *forceUpdate;
    const char *ignoreVersion;
    // 0 none, 1 optional, 2 forced
    int dialog;
};

class UpdateCheckTest : public HomeFixture, public testing::WithParamInterface<UpdateCase> {};

// A version is offered only if it is above both the running one and the one last declined: with
// 120 on offer, a declined 119 still brings the dialog, while 120 or 121 keeps it away. Forcing
// overrides the decline but not the comparison with the running version, so 110 with "true" shows
// nothing. Text that is not a number counts as no update.
TEST_P(UpdateCheckTest, OffersOrForcesANewerVersionUnlessItWasDeclined) {
    const UpdateCase &c = GetParam();
    addChart(s("c"), 1);
    setting(SettingKey::HomePage, s("c"));
    if (c.version)
        setting(SettingKey::Version, QLatin1String(c.version));
    if (c.forceUpdate)
        setting(SettingKey::ForceUpdate, QLatin1String(c.forceUpdate));
    if (c.ignoreVersion)
        setting(SettingKey::IgnoreVersion, QLatin1String(c.ignoreVersion));
    HomePanelScreen &home = start();
    auto *update = topmost<UpdatePanel>();
    EXPECT_EQ(update != nullptr, c.dialog != 0);
    // The kind of panel can be asked only when there is one; the check above has already failed if
    // a panel was expected and is missing.
    if (update) {
        EXPECT_EQ(update->forceUpdate(), c.dialog == 2);
    }
    // While an update is offered, no rows are built.
    EXPECT_EQ(home.page()->rows()->count(), c.dialog == 0 ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UpdateCheckTest,
    testing::Values(UpdateCase{"NoVersion", nullptr, nullptr, nullptr, 0},
                    UpdateCase{"SameVersionEvenForced", "110", "true", nullptr, 0},
                    UpdateCase{"NewerNeverDeclined", "120", nullptr, nullptr, 1},
                    UpdateCase{"NewerDeclinedOlder", "120", "false", "119", 1},
                    UpdateCase{"NewerDeclined", "120", "false", "120", 0},
                    UpdateCase{"NewerDeclinedLater", "120", nullptr, "121", 0},
                    UpdateCase{"ForcedAfterDecline", "120", "true", "120", 2},
                    UpdateCase{"NotANumber", "x", "true", nullptr, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// Declining has two effects: the offered number is stored as the declined version, and the build
// that the dialog held up goes on without another login. The second loginSuccess proves that the
// stored number is read back, since the same version 120 is no longer offered.
TEST_F(HomePage, DecliningAnUpdateStoresTheVersionAndBuildsTheRowsAtOnce) {
    addChart(s("c"), 1);
    setting(SettingKey::HomePage, s("c"));
    setting(SettingKey::Version, s("120"));
    HomePanelScreen &home = start();
    // Fatal on purpose, because the next line calls through the pointer.
    ASSERT_NE(topmost<UpdatePanel>(), nullptr);
    topmost<UpdatePanel>()->notNowClicked();
    EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::IgnoreVersion)), s("120"));
    EXPECT_EQ(popUps.count(), 0);
    EXPECT_EQ(home.page()->rows()->count(), 2);
    // The next build goes straight to the home page.
    Q_EMIT api.loginSuccess();
    EXPECT_EQ(popUps.count(), 0);
}

// The spy must exist before the click, as it records only signals emitted after it was made.
TEST_F(HomePage, AgreeingToAnUpdateOpensTheStorePageAndLeaves) {
    setting(SettingKey::Version, s("120"));
    setting(SettingKey::ForceUpdate, s("true"));
    start();
    QSignalSpy exiting(&ApplicationExit::instance(), &ApplicationExit::exiting);
    topmost<UpdatePanel>()->updateClicked();
    EXPECT_EQ(exiting.count(), 1);
}

// An empty event list stands for a start without a connection. Otherwise the start is online and
// the events are played in the order given.
struct BuildCase {
    const char *name;
    bool homePageStored;
    QList<Event> events;
    // "" for no pop-up, else "closable" or "blocking".
    const char *notice;
};

class BuildOutcomeTest : public HomeFixture, public testing::WithParamInterface<BuildCase> {};

// The stored home page alone decides whether there are rows, whatever the login did. A failed
// login is silent when there is a page to show and blocks when there is none. A request that fails
// after a successful login gives the closable notice over the two rows already built.
TEST_P(BuildOutcomeTest, ShowsTheStoredHomePageOrTheBlockingNotice) {
    if (GetParam().homePageStored) {
        addChart(s("c"), 1);
        setting(SettingKey::HomePage, s("c"));
    }
    const bool online = !GetParam().events.isEmpty();
    HomePanelScreen &home = start(online);
    for (const Event type : GetParam().events)
        announce(api, type);
    const QString notice = QLatin1String(GetParam().notice);
    auto *panel = topmost<NoInternetPanel>();
    EXPECT_EQ(popUps.count(), notice.isEmpty() ? 0 : 1);
    if (!notice.isEmpty()) {
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->closable(), notice == s("closable"));
    }
    EXPECT_EQ(home.page()->rows()->count(), GetParam().homePageStored ? 2 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, BuildOutcomeTest,
    testing::Values(BuildCase{"OfflineWithHomePage", true, {}, ""},
                    BuildCase{"OfflineFirstStart", false, {}, "blocking"},
                    BuildCase{"FailedLoginWithHomePage", true, {NoInternet, LoginFailure}, ""},
                    BuildCase{
                        "FailedLoginWithNothing", false, {NoInternet, LoginFailure}, "blocking"},
                    BuildCase{"FailedRequestLater", true, {LoginSuccess, NoInternet}, "closable"}),
    [](const auto &info) { return std::string(info.param.name); });

// The retry keeps the blocking notice up, saying it tries, until the login's outcome; the
// blocking notice that follows a failed retry says it failed, and one after any other build
// says nothing of a retry.
TEST_F(HomePage, RetryWhileStillOfflineShowsItTriesThenThatItFailed) {
    start();
    auto *blocking = topmost<NoInternetPanel>();
    ASSERT_NE(blocking, nullptr);
    EXPECT_EQ(blocking->retry(), NoInternetPanel::Retry::Offered);
    EXPECT_TRUE(blocking->retryStatus().isEmpty());
    // The log is set up before the retry so that it cannot miss the failure the retry causes.
    const EventLog seen(api, {LoginFailure});
    blocking->retryClicked();
    EXPECT_EQ(popUps.count(), 1);
    EXPECT_EQ(topmost<NoInternetPanel>(), blocking);
    EXPECT_EQ(blocking->retry(), NoInternetPanel::Retry::Trying);
    EXPECT_EQ(blocking->retryStatus(), s("در حال بررسی اتصال..."));
    // The login to no service fails on its own; its outcome brings the blocking form back.
    QCoreApplication::processEvents();
    // Bounded to 200 rounds, so that a login which gives no answer fails the assertion below
    // instead of hanging the test run.
    for (int i = 0; i < 200 && seen.events().empty(); ++i)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_EQ(seen.types(), QList{LoginFailure});
    // The panel is looked up again instead of using the old pointer, since the outcome may have
    // replaced the notice.
    auto *again = topmost<NoInternetPanel>();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->closable());
    EXPECT_EQ(again->retry(), NoInternetPanel::Retry::Failed);
    EXPECT_EQ(again->retryStatus(), s("هنوز وصل نشد؛ دوباره امتحان کنین."));

    // This failure follows no retry, so the notice returns to its plain offer. The failed state
    // lasts for one outcome only.
    announce(api, LoginFailure);
    ASSERT_NE(topmost<NoInternetPanel>(), nullptr);
    EXPECT_EQ(topmost<NoInternetPanel>()->retry(), NoInternetPanel::Retry::Offered);
}

// Here the outcome arrives before the patience has run out, so it leads to a normal build, and a
// normal build clears the pop-ups. The late logins further down are the exception to this.
TEST_F(HomePage, ADialogOpenedBeforeTheLoginOutcomeGoesWithTheBuild) {
    addChart(s("c"), 1);
    setting(SettingKey::HomePage, s("c"));
    HomePanelScreen &home = start(true);
    home.settingsClicked();
    ASSERT_NE(topmost<SettingsPanel>(), nullptr);
    Q_EMIT api.loginSuccess();
    EXPECT_EQ(popUps.count(), 0);
}

// The answer that arrives after the stored page has already been shown.
enum class Late { Success, Failure, Update };

struct LateCase {
    const char *name;
    Late outcome;
    // What is on top afterwards ("" nothing) and how many pop-ups there are.
    const char *topmost;
    int popUps;
    int rows;
};

class LateLoginTest : public HomeFixture, public testing::WithParamInterface<LateCase> {};

// Until PatienceMs the page stays empty, and at exactly that moment the stored rows appear. An
// answer after that refreshes the rows beneath an open dialog and leaves the dialog alone. With
// two charts the success case has 2 * 2 = 4 rows. An offered update is the exception: it replaces
// the settings panel and removes the rows.
TEST_P(LateLoginTest, TheStoredPageShowsAfterThePatienceAndALateOutcomeKeepsWhatIsOpen) {
    const LateCase &c = GetParam();
    addChart(s("c"), 1);
    setting(SettingKey::HomePage, s("c"));
    HomePanelScreen &home = start(true);
    Timer::advanceManualClock(HomeLogin::PatienceMs - 1);
    EXPECT_EQ(home.page()->rows()->count(), 0);
    Timer::advanceManualClock(1);
    EXPECT_EQ(home.page()->rows()->count(), 2);
    home.settingsClicked();
    // The login's answer lists one chart more.
    addChart(s("d"), 2);
    // Changed before the signal is emitted, since the build it sets off reads the settings from
    // the database.
    setting(SettingKey::HomePage, s("c;d"));
    switch (c.outcome) {
    case Late::Success:
        Q_EMIT api.loginSuccess();
        break;
    case Late::Failure:
        // A failed login brings no new list, so the setting goes back to the one chart. Chart "d"
        // stays stored but unlisted and adds no rows, which leaves two.
        setting(SettingKey::HomePage, s("c"));
        Q_EMIT api.noInternet();
        Q_EMIT api.loginFailure();
        break;
    case Late::Update:
        setting(SettingKey::Version, s("999"));
        Q_EMIT api.loginSuccess();
        break;
    }
    // Deletions still queued are carried out first, so the checks below see the state that remains
    // after them.
    runDeferredDeletes();
    QObject *top = popUps.topmost();
    // The expected class is data in the table, so it is compared by its name instead of by a cast.
    // No pop-up at all becomes the empty string.
    EXPECT_EQ(top ? QString::fromLatin1(top->metaObject()->className()) : QString(),
              QLatin1String(c.topmost));
    EXPECT_EQ(popUps.count(), c.popUps);
    EXPECT_EQ(home.page()->rows()->count(), c.rows);
    // Later outcomes (a login from the no-internet dialog) build as usual.
    Q_EMIT api.loginFailure();
    // Only the first outcome after the patience spares open dialogs. This one closes the settings
    // panel, which leaves none, while in the update case the stored version 999 is offered again
    // and leaves one.
    EXPECT_EQ(popUps.count(), c.outcome == Late::Update ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, LateLoginTest,
                         testing::Values(LateCase{"Success", Late::Success, "SettingsPanel", 1, 4},
                                         LateCase{"Failure", Late::Failure, "SettingsPanel", 1, 2},
                                         LateCase{"UpdateOffered", Late::Update, "UpdatePanel", 1,
                                                  0}),
                         [](const auto &info) { return std::string(info.param.name); });

// A player hides the home page and stops its slider. The late login rebuilds the rows below it,
// and the rebuilt slider must not start to run while the page is hidden; it does so once the
// player is left.
TEST_F(HomePage, ALateOutcomeLeavesAnOpenPlayerAndItsStoppedSlider) {
    addItem(s("7"), s("song"), s("ready"));
    db.addChart(s("c"), s("c"), s("7"));
    addChart(s("slider"), 2);
    setting(SettingKey::HomePage, s("slider;c"));
    HomePanelScreen &home = start(true);
    Timer::advanceManualClock(HomeLogin::PatienceMs);
    home.page()->itemChosen(s("7"));
    ASSERT_NE(home.itemPanel(), nullptr);
    home.itemPanel()->playClicked();
    ItemPlayer *player = home.getPlayer();
    ASSERT_NE(player, nullptr);
    // Comes after the patience has passed, so it counts as a late outcome. The same player must
    // survive it and keep its controller on top.
    Q_EMIT api.loginSuccess();
    EXPECT_EQ(home.getPlayer(), player);
    EXPECT_EQ(popUps.topmost(), player->controller());
    EXPECT_EQ(home.page()->rows()->count(), 3);
    ASSERT_NE(home.page()->sliderTimer(), nullptr);
    EXPECT_FALSE(home.page()->sliderTimer()->isActive());
    EXPECT_FALSE(home.isVisible());
    Q_EMIT player->playerBack();
    EXPECT_TRUE(home.page()->sliderTimer()->isActive());
    EXPECT_TRUE(home.isVisible());
}

// The patience matters only when there is a page to fall back on. Without one, even ten times the
// delay brings neither rows nor a notice, and only the login's failure brings the blocking form.
TEST_F(HomePage, WithNothingStoredTheScreenWaitsForTheLoginsOutcome) {
    HomePanelScreen &home = start(true);
    Timer::advanceManualClock(10 * HomeLogin::PatienceMs);
    EXPECT_EQ(popUps.count(), 0);
    EXPECT_EQ(home.page()->rows()->count(), 0);
    Q_EMIT api.loginFailure();
    ASSERT_NE(topmost<NoInternetPanel>(), nullptr);
    EXPECT_FALSE(topmost<NoInternetPanel>()->closable());
}

// The hint is shown once in all, not once per row: the second scroll of "a" and the first of "b"
// both add nothing. The count is compared with the one taken before, so pop-ups left by the start
// do not matter.
TEST_F(HomePage, TheFirstScrollOfARowShowsTheShowAllHintOnceInTheApplicationsLife) {
    addChart(s("a"), 4, s("الف"));
    addChart(s("b"), 4);
    setting(SettingKey::HomePage, s("a;b"));
    HomePanelScreen &home = start();
    const int before = popUps.count();
    QQuickWindow window;
    // Declared after the window, so it is destroyed first and takes itself out of the window's
    // item tree before that goes.
    QQuickItem button(window.contentItem());
    home.page()->chartRowScrolled(s("a"), &button);
    home.page()->chartRowScrolled(s("a"), &button);
    home.page()->chartRowScrolled(s("b"), &button);
    EXPECT_EQ(popUps.count(), before + 1);
    EXPECT_FALSE(settings.needTutor(s("showall")));
    // The hint was given a pointer to the local button, so it is removed while the button still
    // exists. The pop-up stack belongs to the fixture and outlives this function.
    popUps.removeAllPopUps();
}

// Slider ------------------------------------------------------------------------------------

struct SliderCase {
    const char *name;
    // Items in the chart, which can be more than the slider shows: with twelve the first page is
    // 7, so eight pages are kept, as in a chart row.
    int n;
    int firstPage;
    // Pages after each tick, and whether the move was animated.
    QList<QPair<int, bool>> ticks;
};

class SliderTest : public HomeFixture, public testing::WithParamInterface<SliderCase> {};

// Pages count down, because the chart's first item has the highest page. Five items go 4, 3, 2, 1,
// 0 and then jump to 4 without animation. Two items start at page 0 instead, so their first tick
// is the jump to page 1 and the second is the animated move.
TEST_P(SliderTest, AdvancesEveryTenSecondsAndJumpsBackFromTheLastItem) {
    addChart(s("slider"), GetParam().n);
    setting(SettingKey::HomePage, s("slider"));
    HomePanelScreen &home = start();
    EXPECT_EQ(home.page()->sliderPage(), GetParam().firstPage);
    for (const auto &[page, animated] : GetParam().ticks) {
        // The leading colons reach the global HomePage class, because plain HomePage means the
        // fixture inside this namespace. One millisecond before the delay the page must not have
        // moved yet, a check that works because each tick in the table leads to a different page.
        Timer::advanceManualClock(::HomePage::SliderDelayMs - 1);
        EXPECT_NE(home.page()->sliderPage(), page);
        Timer::advanceManualClock(1);
        EXPECT_EQ(home.page()->sliderPage(), page);
        EXPECT_EQ(home.page()->sliderAnimated(), animated);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, SliderTest,
    testing::Values(
        // Page 4 holds the chart's first item; each tick shows the next, then jumps back.
        SliderCase{"Five", 5, 4, {{3, true}, {2, true}, {1, true}, {0, true}, {4, false}}},
        SliderCase{"Two", 2, 0, {{1, false}, {0, true}}}, SliderCase{"Twelve", 12, 7, {{6, true}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(HomePage, ASliderOfOneItemHasNoTimer) {
    addChart(s("slider"), 1);
    setting(SettingKey::HomePage, s("slider"));
    EXPECT_EQ(start().page()->sliderTimer(), nullptr);
}

// The time that ran before the swipe is forgotten. The swipe begins at 4000 ms and stops the
// timer, so 20000 ms more leave page 4 in place. Coming to rest on page 2 starts a full delay,
// after which the slider goes on from there to page 1.
TEST_F(HomePage, ASwipeStopsTheSliderUntilTenSecondsAfterItComesToRest) {
    addChart(s("slider"), 5);
    setting(SettingKey::HomePage, s("slider"));
    HomePanelScreen &home = start();
    Timer::advanceManualClock(4000);
    home.page()->sliderScrollStart();
    EXPECT_FALSE(home.page()->sliderTimer()->isActive());
    Timer::advanceManualClock(20000);
    EXPECT_EQ(home.page()->sliderPage(), 4);
    home.page()->sliderScrollComplete(2);
    Timer::advanceManualClock(::HomePage::SliderDelayMs - 1);
    EXPECT_EQ(home.page()->sliderPage(), 2);
    Timer::advanceManualClock(1);
    EXPECT_EQ(home.page()->sliderPage(), 1);
}

// Back key ----------------------------------------------------------------------------------

TEST_F(HomePage, BackWithNothingOpenAsksToLeaveAndASecondBackStays) {
    addChart(s("c"), 1);
    setting(SettingKey::HomePage, s("c"));
    start();
    BackKey::instance()->press();
    ASSERT_NE(topmost<ExitPanel>(), nullptr);
    // The second press acts on the exit dialog itself, closing it as a "no" instead of confirming
    // it.
    BackKey::instance()->press();
    EXPECT_EQ(popUps.count(), 0);
}

// Declared early because the two types need each other: the case's function takes the fixture, and
// the fixture is parameterised with the case.
class BackKeyTest;

// The table's lambdas capture nothing, so that they convert to a plain function pointer; the
// fixture and the screen are therefore passed in.
struct BackCase {
    const char *name;
    // Opens the pop-up under test on a home page with one chart of one item, "c1".
    void (*open)(BackKeyTest &, HomePanelScreen &);
    // What is left on top afterwards: a class name, or "" for nothing.
    const char *topmostAfter;
    bool exits;
    // How often the topmost panel emits Panel::close during the key press. In the table only the
    // chart panel does so; the other pop-ups go away without it.
    int closeEvents;
};

// The public methods give the table's lambdas, which are not members, a way to the fixture's
// pop-up stack, downloads and login.
class BackKeyTest : public HomeFixture, public testing::WithParamInterface<BackCase> {
public:
    PopUpManager &manager() { return popUps; }
    void downloadFails() { Q_EMIT downloads.ioError(QString(), QString()); }
    // A login announces a newer version, forced or not.
    void offerVersion(bool forced) {
        // Stored before the login succeeds, since the build that follows compares this number.
        setting(SettingKey::Version, s("999"));
        if (forced)
            setting(SettingKey::ForceUpdate, s("true"));
        Q_EMIT api.loginSuccess();
    }
};

// One press acts on the topmost pop-up alone: whatever lies below stays, and only a forced update
// leaves the application, with its panel still in place.
TEST_P(BackKeyTest, ActsOnTheTopmostPopUpByItsKind) {
    addChart(s("c"), 1);
    setting(SettingKey::HomePage, s("c"));
    HomePanelScreen &home = start();
    GetParam().open(*this, home);
    QObject *top = popUps.topmost();
    ASSERT_NE(top, nullptr);
    int closes = 0;
    // A pop-up that is not a Panel has no such signal to count, so its number of closes stays 0.
    if (auto *panel = qobject_cast<Panel *>(top))
        QObject::connect(panel, &Panel::close, [&] { ++closes; });
    QSignalSpy exiting(&ApplicationExit::instance(), &ApplicationExit::exiting);
    BackKey::instance()->press();
    const QString expected = QLatin1String(GetParam().topmostAfter);
    QObject *after = popUps.topmost();
    EXPECT_EQ(after ? QString::fromLatin1(after->metaObject()->className()) : QString(), expected);
    EXPECT_EQ(exiting.count(), GetParam().exits ? 1 : 0);
    EXPECT_EQ(closes, GetParam().closeEvents);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BackKeyTest,
    testing::Values(
        BackCase{"ItemPanel", [](BackKeyTest &, HomePanelScreen &h) { h.itemChosen(s("c1")); }, "",
                 false, 0},
        BackCase{"ClosableNotice", [](BackKeyTest &f, HomePanelScreen &) { f.downloadFails(); }, "",
                 false, 0},
        BackCase{"ChartPanel", [](BackKeyTest &, HomePanelScreen &h) { h.openChartPanel(s("c")); },
                 "", false, 1},
        BackCase{"SettingsOverChartPanel",
                 [](BackKeyTest &, HomePanelScreen &h) {
                     // The order matters: the settings must open second to lie on top, and the
                     // chart panel below must then survive the press.
                     h.openChartPanel(s("c"));
                     h.settingsClicked();
                 },
                 "ChartPanel", false, 0},
        BackCase{"OptionalUpdate", [](BackKeyTest &f, HomePanelScreen &) { f.offerVersion(false); },
                 "", false, 0},
        BackCase{"ForcedUpdate", [](BackKeyTest &f, HomePanelScreen &) { f.offerVersion(true); },
                 "UpdatePanel", true, 0},
        BackCase{"ToastOverLikePanel",
                 [](BackKeyTest &f, HomePanelScreen &h) {
                     // The like panel is opened first so that the toast covers it. The press takes
                     // away the toast only.
                     h.likeClicked();
                     (new Toast(s("پیام")))->show(f.manager());
                 },
                 "LikePanel", false, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// With nothing stored the start ends in the blocking notice. Unlike the closable one, it is not
// dismissed by the key, since there is no page behind it to return to.
TEST_F(HomePage, BackOverTheBlockingNoticeLeavesTheApplication) {
    start();
    ASSERT_NE(topmost<NoInternetPanel>(), nullptr);
    QSignalSpy exiting(&ApplicationExit::instance(), &ApplicationExit::exiting);
    BackKey::instance()->press();
    EXPECT_EQ(exiting.count(), 1);
}

} // namespace
