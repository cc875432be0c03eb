#include "elements/panels/ChartPanel.h"
#include "elements/panels/ItemPanel.h"
#include "elements/panels/LikePanel.h"
#include "elements/panels/NoInternetPanel.h"
#include "elements/panelscreens/ItemFlow.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Toast.h"
#include "unit/home_Fixture.h"

namespace {

class ItemFlowTest : public HomeFixture {
protected:
    HomePanelScreen &startWith(const QString &status, int offerrate = 0) {
        addItem(s("7"), s("song"), status, 0, offerrate);
        db.addChart(s("c"), s("c"), s("7"));
        addChart(s("slider"), 2);
        setting(SettingKey::HomePage, s("slider;c"));
        return start();
    }
    ItemPanel *choose(HomePanelScreen &home, const QString &itemid = s("7")) {
        home.page()->itemChosen({{s("itemid"), itemid}, {s("chartid"), s("c")}});
        return home.itemPanel();
    }
    QVariantMap lastEvent(const QString &name) const {
        for (auto it = analytics.events.crbegin(); it != analytics.events.crend(); ++it) {
            if (it->first == name)
                return it->second;
        }
        return {};
    }
};

TEST_F(ItemFlowTest, ATouchOpensExactlyOnePanelAndRecordsTheView) {
    HomePanelScreen &home = startWith(s("ready"));
    ItemPanel *panel = choose(home);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(popUps.topmost(), panel);
    choose(home);
    EXPECT_EQ(popUps.count(), 1);
    EXPECT_EQ(home.itemPanel(), panel);
    EXPECT_EQ(analytics.count(s("view_item")), 1);
    EXPECT_EQ(lastEvent(s("view_item")),
              (QVariantMap{{s("item_id"), s("7")}, {s("content_type"), s("song")}}));
}

TEST_F(ItemFlowTest, PlayOnAReadyItemOpensThePlayerAndLeavingItShowsTheHomeScreenAgain) {
    HomePanelScreen &home = startWith(s("ready"));
    ItemPanel *panel = choose(home);
    ASSERT_TRUE(home.sliderTimer()->isActive());
    panel->playClicked();

    EXPECT_EQ(analytics.count(s("select_content")), 1);
    EXPECT_EQ(lastEvent(s("select_content")),
              (QVariantMap{{s("item_id"), s("7")}, {s("content_type"), s("song")}}));
    EXPECT_EQ(home.itemPanel(), nullptr);
    ASSERT_NE(home.getPlayer(), nullptr);
    EXPECT_EQ(popUps.topmost(), home.getPlayer()->controller());
    EXPECT_EQ(popUps.count(), 1);
    EXPECT_EQ(players.loads, 1);
    EXPECT_FALSE(home.isVisible());
    EXPECT_FALSE(home.sliderTimer()->isActive());
    // Nothing else is chosen while the player is open.
    home.itemChosen(s("7"));
    EXPECT_EQ(home.itemPanel(), nullptr);

    Q_EMIT home.getPlayer()->playerBack();
    EXPECT_EQ(home.getPlayer(), nullptr);
    EXPECT_EQ(players.unloads, 1);
    EXPECT_FALSE(Cache::InPlayer);
    EXPECT_TRUE(home.isVisible());
    EXPECT_TRUE(home.sliderTimer()->isActive());
    EXPECT_EQ(popUps.count(), 0);
}

TEST_F(ItemFlowTest, AnItemChosenInAChartPanelReturnsToThatPanel) {
    HomePanelScreen &home = startWith(s("ready"));
    home.openChartPanel(s("c"));
    auto *chartPanel = topmost<ChartPanel>();
    ASSERT_NE(chartPanel, nullptr);
    EXPECT_FALSE(home.isVisible());
    ASSERT_TRUE(chartPanel->filled());
    chartPanel->itemTriggered(chartPanel->entries()->entry(0));
    ASSERT_NE(home.itemPanel(), nullptr);
    EXPECT_EQ(popUps.topmost(), home.itemPanel());

    home.itemPanel()->playClicked();
    EXPECT_FALSE(chartPanel->isVisible());
    Q_EMIT home.getPlayer()->playerBack();
    EXPECT_TRUE(chartPanel->isVisible());
    EXPECT_FALSE(home.isVisible());
    EXPECT_EQ(popUps.topmost(), chartPanel);
}

TEST_F(ItemFlowTest, ADownloadShowsProgressAndTheInstalledItemPlaysWithoutAnotherTouch) {
    HomePanelScreen &home = startWith(s("download"));
    ItemPanel *panel = choose(home);
    panel->playClicked();
    EXPECT_TRUE(panel->downloadMode());
    EXPECT_TRUE(downloads.isDownloading());
    EXPECT_EQ(home.getPlayer(), nullptr);

    Q_EMIT downloads.progress(250, 1000);
    EXPECT_DOUBLE_EQ(panel->progress(), 0.25);

    db.updateItemStatus(s("7"), s("ready"));
    Q_EMIT installer.complete(s("7"));
    ASSERT_NE(home.getPlayer(), nullptr);
    EXPECT_EQ(home.getPlayer()->getItemid(), s("7"));
    EXPECT_EQ(home.itemPanel(), nullptr);
}

TEST_F(ItemFlowTest, ADownloadErrorBringsThePlayButtonBackUnderAClosableNotice) {
    HomePanelScreen &home = startWith(s("install"));
    ItemPanel *panel = choose(home);
    panel->playClicked();
    Q_EMIT downloads.ioError(s("broken"), s("7"));
    EXPECT_FALSE(panel->downloadMode());
    auto *notice = topmost<NoInternetPanel>();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->closable());
    EXPECT_EQ(popUps.count(), 2);
    notice->backButtonClicked();
    EXPECT_EQ(popUps.topmost(), panel);
}

TEST_F(ItemFlowTest, ClosingThePanelStopsTheQueueAndAFinishedInstallationPlaysNothing) {
    HomePanelScreen &home = startWith(s("download"));
    ItemPanel *panel = choose(home);
    panel->playClicked();
    ASSERT_TRUE(downloads.isDownloading());
    panel->backButtonClicked();
    EXPECT_FALSE(downloads.isDownloading());
    EXPECT_EQ(home.itemPanel(), nullptr);
    EXPECT_EQ(popUps.count(), 0);

    Q_EMIT installer.complete(s("7"));
    EXPECT_EQ(home.getPlayer(), nullptr);
    EXPECT_EQ(players.created, 0);
}

TEST_F(ItemFlowTest, BackOverThePlayerRunsItsBackActionAndTheChildLockKeepsItOpen) {
    HomePanelScreen &home = startWith(s("ready"));
    choose(home)->playClicked();
    Cache::ChildLock = true;
    BackKey::instance()->press();
    EXPECT_EQ(players.backs, 1);
    EXPECT_NE(home.getPlayer(), nullptr);
    Cache::ChildLock = false;
    BackKey::instance()->press();
    EXPECT_EQ(home.getPlayer(), nullptr);
    EXPECT_TRUE(home.isVisible());
}

TEST_F(ItemFlowTest, PlayRequestsForUnknownItemsDoNothing) {
    HomePanelScreen &home = startWith(s("ready"));
    ItemPanel *panel = choose(home, s("404"));
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->stored());
    panel->playClicked();
    EXPECT_EQ(home.getPlayer(), nullptr);
    EXPECT_FALSE(downloads.isDownloading());
    BackKey::instance()->press();
    EXPECT_EQ(popUps.count(), 0);
}

struct OfferCase {
    const char *name;
    bool offerRate;
    int offerrate;
    bool offered;
};

class RatingOfferTest : public ItemFlowTest, public testing::WithParamInterface<OfferCase> {};

TEST_P(RatingOfferTest, AfterPlaybackTheItemMayBeRated) {
    HomePanelScreen &home = startWith(s("ready"), GetParam().offerrate);
    Cache::OfferRate = GetParam().offerRate;
    choose(home)->playClicked();
    Q_EMIT home.getPlayer()->playerBack();
    auto *like = topmost<LikePanel>();
    EXPECT_EQ(like != nullptr, GetParam().offered);
    if (!like)
        return;
    EXPECT_EQ(like->getItemid(), s("7"));
    EXPECT_EQ(like->question(), s("این ترانه زیبا رو دوست داشتین؟"));
    // An item's question clears the offer for the rest of the run.
    EXPECT_FALSE(Cache::OfferRate);

    // Its comment ends in the thanks toast, with the dialog gone.
    like->noClicked();
    like->submitClicked(QString());
    auto *toast = topmost<Toast>();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->message(), s("از ثبت نظر شما سپاسگزاریم"));
    EXPECT_EQ(popUps.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Table, RatingOfferTest,
                         testing::Values(OfferCase{"Offered", true, 1, true},
                                         OfferCase{"NotWanted", true, 0, false},
                                         OfferCase{"AlreadyRated", false, 1, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(ItemFlowTest, ARebuildTakesTheDownloadingPanelAndItsTransferAway) {
    HomePanelScreen &home = startWith(s("download"));
    choose(home)->playClicked();
    Q_EMIT api.loginSuccess();
    EXPECT_EQ(home.itemPanel(), nullptr);
    EXPECT_FALSE(downloads.isDownloading());
    // A late progress report finds no panel.
    Q_EMIT downloads.progress(1, 2);
    EXPECT_EQ(popUps.count(), 0);
}

// The flow's states, step by step ------------------------------------------------------------

enum class Step {
    Choose,
    Play,
    LastByte,
    Installed,
    OtherInstalled,
    DownloadFails,
    InstallFails,
    Close,
    Back,
};

using State = ::ItemFlow::State;

struct FlowCase {
    const char *name;
    const char *status;
    QList<Step> steps;
    QList<State> states;
    // The no-internet notices that open on the way.
    int notices = 0;
};

class ItemFlowStateTest : public ItemFlowTest, public testing::WithParamInterface<FlowCase> {
protected:
    void apply(HomePanelScreen &home, Step step) {
        switch (step) {
        case Step::Choose:
            choose(home);
            break;
        case Step::Play:
            home.itemPanel()->playClicked();
            break;
        case Step::LastByte:
            Q_EMIT downloads.progress(1000, 1000);
            break;
        case Step::Installed:
            db.updateItemStatus(s("7"), s("ready"));
            Q_EMIT installer.complete(s("7"));
            break;
        case Step::OtherInstalled:
            Q_EMIT installer.complete(s("8"));
            break;
        case Step::DownloadFails:
            Q_EMIT downloads.ioError(s("broken"), s("7"));
            break;
        case Step::InstallFails:
            Q_EMIT installer.ioError(s("refused"), s("7"));
            break;
        case Step::Close:
            home.itemPanel()->backButtonClicked();
            break;
        case Step::Back:
            Q_EMIT home.getPlayer()->playerBack();
            break;
        }
    }
};

TEST_P(ItemFlowStateTest, EachStepMovesTheFlowAsItsDiagramSays) {
    const FlowCase &c = GetParam();
    HomePanelScreen &home = startWith(QLatin1String(c.status));
    ::ItemFlow &flow = *home.itemFlow();
    QList<State> states;
    QObject::connect(&flow, &::ItemFlow::stateChanged, [&](State state) { states << state; });
    int notices = 0;
    QObject::connect(&popUps, &PopUpManager::topmostChanged,
                     [&] { notices += qobject_cast<NoInternetPanel *>(popUps.topmost()) ? 1 : 0; });
    for (const Step step : c.steps)
        apply(home, step);
    EXPECT_EQ(states, c.states);
    EXPECT_EQ(flow.state(), c.states.isEmpty() ? State::Idle : c.states.last());
    EXPECT_EQ(notices, c.notices);
    // The panel exists exactly in the states that show it.
    const bool panelShown = flow.state() == State::PanelOpen ||
                            flow.state() == State::Downloading || flow.state() == State::Installing;
    EXPECT_EQ(home.itemPanel() != nullptr, panelShown);
    if (home.itemPanel())
        EXPECT_EQ(home.itemPanel()->downloadMode(), flow.state() != State::PanelOpen);
    EXPECT_EQ(home.getPlayer() != nullptr, flow.state() == State::Playing);
}

INSTANTIATE_TEST_SUITE_P(
    Passes, ItemFlowStateTest,
    testing::Values(
        FlowCase{"ReadyItemPlaysAtOnce",
                 "ready",
                 {Step::Choose, Step::Play, Step::Back},
                 {State::PanelOpen, State::Playing, State::Idle}},
        FlowCase{
            "DownloadInstallPlay",
            "download",
            {Step::Choose, Step::Play, Step::LastByte, Step::Installed, Step::Back},
            {State::PanelOpen, State::Downloading, State::Installing, State::Playing, State::Idle}},
        FlowCase{"AnInterruptedInstallationDownloadsAgain",
                 "install",
                 {Step::Choose, Step::Play},
                 {State::PanelOpen, State::Downloading}},
        FlowCase{"DownloadFailureBackToThePlayButton",
                 "download",
                 {Step::Choose, Step::Play, Step::DownloadFails},
                 {State::PanelOpen, State::Downloading, State::PanelOpen},
                 1},
        FlowCase{"InstallationFailureBackToThePlayButton",
                 "download",
                 {Step::Choose, Step::Play, Step::LastByte, Step::InstallFails},
                 {State::PanelOpen, State::Downloading, State::Installing, State::PanelOpen},
                 1},
        FlowCase{"RetryAfterAFailure",
                 "download",
                 {Step::Choose, Step::Play, Step::DownloadFails, Step::Play},
                 {State::PanelOpen, State::Downloading, State::PanelOpen, State::Downloading},
                 1},
        FlowCase{"AnotherItemsInstallationPlaysNothing",
                 "download",
                 {Step::Choose, Step::Play, Step::LastByte, Step::OtherInstalled},
                 {State::PanelOpen, State::Downloading, State::Installing}},
        FlowCase{"ClosingWhileDownloading",
                 "download",
                 {Step::Choose, Step::Play, Step::Close},
                 {State::PanelOpen, State::Downloading, State::Idle}},
        FlowCase{"ClosingWhileInstallingPlaysNothingLater",
                 "download",
                 {Step::Choose, Step::Play, Step::LastByte, Step::Close, Step::Installed},
                 {State::PanelOpen, State::Downloading, State::Installing, State::Idle}},
        FlowCase{"AnInstallationFailingWithThePanelClosedTellsNobody",
                 "download",
                 {Step::Choose, Step::Play, Step::LastByte, Step::Close, Step::InstallFails},
                 {State::PanelOpen, State::Downloading, State::Installing, State::Idle}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
