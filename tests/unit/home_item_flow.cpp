#include "elements/panels/ChartPanel.h"
#include "elements/panels/ItemPanel.h"
#include "elements/panels/LikePanel.h"
#include "elements/panels/NoInternetPanel.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Toast.h"
#include "unit/home_Fixture.h"

namespace {

class ItemFlow : public HomeFixture {
protected:
    HomePanelScreen &startWith(const QString &status, int offerrate = 0) {
        addItem(s("7"), s("song"), status, 0, offerrate);
        db.addChart(s("c"), s("c"), s("7"));
        addChart(s("slider"), 2);
        setting(SettingKey::HomePage, s("slider;c"));
        return start();
    }
    ItemPanel *choose(HomePanelScreen &home, const QString &itemid = s("7")) {
        home.itemChosen({{s("itemid"), itemid}, {s("chartid"), s("c")}});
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

TEST_F(ItemFlow, ATouchOpensExactlyOnePanelAndRecordsTheView) {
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

TEST_F(ItemFlow, PlayOnAReadyItemOpensThePlayerAndLeavingItShowsTheHomeScreenAgain) {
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
    home.itemChosen({{s("itemid"), s("7")}});
    EXPECT_EQ(home.itemPanel(), nullptr);

    Q_EMIT home.getPlayer()->playerBack();
    EXPECT_EQ(home.getPlayer(), nullptr);
    EXPECT_EQ(players.unloads, 1);
    EXPECT_FALSE(Cache::InPlayer);
    EXPECT_TRUE(home.isVisible());
    EXPECT_TRUE(home.sliderTimer()->isActive());
    EXPECT_EQ(popUps.count(), 0);
}

TEST_F(ItemFlow, AnItemChosenInAChartPanelReturnsToThatPanel) {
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

TEST_F(ItemFlow, ADownloadShowsProgressAndTheInstalledItemPlaysWithoutAnotherTouch) {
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

TEST_F(ItemFlow, ADownloadErrorBringsThePlayButtonBackUnderAClosableNotice) {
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

TEST_F(ItemFlow, ClosingThePanelStopsTheQueueAndAFinishedInstallationPlaysNothing) {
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

TEST_F(ItemFlow, BackOverThePlayerRunsItsBackActionAndTheChildLockKeepsItOpen) {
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

TEST_F(ItemFlow, PlayRequestsForUnknownItemsDoNothing) {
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

class RatingOfferTest : public ItemFlow, public testing::WithParamInterface<OfferCase> {};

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

TEST_F(ItemFlow, ARebuildTakesTheDownloadingPanelAndItsTransferAway) {
    HomePanelScreen &home = startWith(s("download"));
    choose(home)->playClicked();
    Q_EMIT api.loginSuccess();
    EXPECT_EQ(home.itemPanel(), nullptr);
    EXPECT_FALSE(downloads.isDownloading());
    // A late progress report finds no panel.
    Q_EMIT downloads.progress(1, 2);
    EXPECT_EQ(popUps.count(), 0);
}

} // namespace
