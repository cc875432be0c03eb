#include "elements/dialogs/ChartPanel.h"
#include "elements/dialogs/ExitPanel.h"
#include "elements/dialogs/InstagramPanel.h"
#include "elements/dialogs/ItemPanel.h"
#include "elements/dialogs/LikePanel.h"
#include "elements/dialogs/NoInternetPanel.h"
#include "elements/dialogs/UpdatePanel.h"
#include "elements/home/ApplicationExit.h"
#include "elements/home/TileListModel.h"
#include "engine/ui/Callout.h"
#include "support/ApiEvents.h"
#include "unit/api_EventRecorder.h"
#include "unit/home_Fixture.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QSignalSpy>

namespace {

using Dialogs = HomeFixture;

QList<Event> eventTypes(QObject &panel, const QList<Event> &types,
                        const std::function<void()> &act) {
    const EventLog log(panel, types);
    act();
    return log.types();
}

// Item panel --------------------------------------------------------------------------------

TEST_F(Dialogs, ItemPanelShowsTheStoredItemAndBreaksTheCopyrightIntoLines) {
    addItem(s("5"), s("lullaby"), s("ready"), ServerNow);
    setting(SettingKey::LastLoginTime, QString::number(ServerNow) + s(";1"));
    ItemPanel panel(s("5"), db, api, tutor, analytics, config, metrics.scaleFactor);
    EXPECT_TRUE(panel.stored());
    EXPECT_EQ(panel.title(), s("نام 5"));
    EXPECT_EQ(panel.typeLabel(), s("لالایی"));
    EXPECT_EQ(panel.copyright(), s("a\nb"));
    EXPECT_EQ(panel.developer(), s("سازنده"));
    // Ready and new at once: only the ready flag, at the bottom.
    EXPECT_EQ(panel.flag(), s("readyflag"));
    EXPECT_FALSE(panel.flagAtTop());
    EXPECT_TRUE(panel.thumbnail().endsWith(s("img/5_1x.jpg")));
}

TEST_F(Dialogs, ItemPanelAsksForDetailsOnlyWhenTheyWereNeverFetched) {
    addItem(s("1"));
    db.addItem(s("2"), s("بی‌جزئیات"), 0, s("game"), s("free"), 0, 0, s("download"), 0);
    EventRecorder failures(api, {NoInternet});
    ItemPanel withDetails(s("1"), db, api, tutor, analytics, config, metrics.scaleFactor);
    ItemPanel withoutDetails(s("2"), db, api, tutor, analytics, config, metrics.scaleFactor);
    // The request to no service fails on its own, which shows that it was sent.
    ASSERT_TRUE(failures.waitFor(NoInternet));
    QCoreApplication::processEvents();
    EXPECT_EQ(failures.count(NoInternet), 1);
}

TEST_F(Dialogs, OnlyTheFirstItemPanelCarriesTheDownloadNoteAndThePlayHint) {
    addItem(s("1"));
    const int calloutsBefore = popUps.count();
    QQuickWindow window;
    QQuickItem button(window.contentItem());
    ItemPanel first(s("1"), db, api, tutor, analytics, config, metrics.scaleFactor);
    first.playButtonAdded(&button);
    first.playButtonAdded(&button);
    ItemPanel second(s("1"), db, api, tutor, analytics, config, metrics.scaleFactor);
    second.playButtonAdded(&button);
    EXPECT_TRUE(first.downloadHint().contains(s("نیم بها")));
    EXPECT_EQ(second.downloadHint(), s("لطفا صبر کنید تا دانلود کامل شود."));
    EXPECT_EQ(popUps.count(), calloutsBefore + 1);
    EXPECT_NE(qobject_cast<Callout *>(popUps.topmost()), nullptr);
    EXPECT_FALSE(settings.needTutor(s("play")));
    EXPECT_FALSE(settings.needTutor(s("download")));
    popUps.removeAllPopUps();
}

TEST_F(Dialogs, ItemPanelLeavesDownloadModeWithThePlayButtonBack) {
    addItem(s("1"));
    ItemPanel panel(s("1"), db, api, tutor, analytics, config, metrics.scaleFactor);
    panel.gotoDownloadMode();
    EXPECT_TRUE(panel.downloadMode());
    panel.setProgress(0.5);
    panel.exitDownloadMode();
    EXPECT_FALSE(panel.downloadMode());
    EXPECT_EQ(eventTypes(panel, {Event(&ItemPanel::itemPlay)}, [&] { panel.playClicked(); }),
              QList{Event(&ItemPanel::itemPlay)});
}

TEST_F(Dialogs, ItemPanelRefreshesItsCreditsFromTheStore) {
    addItem(s("1"));
    ItemPanel panel(s("1"), db, api, tutor, analytics, config, metrics.scaleFactor);
    db.addItemInfo(s("1"), s("تازه"), s("دیگری"), 0, 2, 1, QString(), s("x|y|z"), 0);
    panel.refreshInfo();
    EXPECT_EQ(panel.description(), s("تازه"));
    EXPECT_EQ(panel.developer(), s("دیگری"));
    EXPECT_EQ(panel.copyright(), s("x\ny\nz"));
}

// Chart panel -------------------------------------------------------------------------------

struct GridCase {
    const char *name;
    int n;
    QList<int> order;
};

class ChartGridTest : public testing::TestWithParam<GridCase> {};

TEST_P(ChartGridTest, EachRowOfThreeReadsFromRightToLeft) {
    EXPECT_EQ(ChartPanel::gridOrder(GetParam().n), GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ChartGridTest,
                         testing::Values(GridCase{"One", 1, {0}}, GridCase{"Two", 2, {1, 0}},
                                         GridCase{"Three", 3, {2, 1, 0}},
                                         GridCase{"Four", 4, {2, 1, 0, 3}},
                                         GridCase{"Five", 5, {2, 1, 0, 4, 3}},
                                         GridCase{"Eight", 8, {2, 1, 0, 5, 4, 3, 7, 6}}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Dialogs, ChartPanelWaitsThenFillsItsGridAndLogsTheListOnce) {
    addChart(s("c"), 5, s("همه چیز"));
    ChartPanel panel(s("c"), db, analytics, config, metrics.scaleFactor);
    EXPECT_EQ(analytics.count(s("view_item_list")), 1);
    EXPECT_EQ(analytics.events.last().second, (QVariantMap{{s("item_category"), s("c")}}));
    EXPECT_EQ(panel.title(), s("همه چیز"));
    EXPECT_FALSE(panel.filled());
    panel.fillChart();
    EXPECT_TRUE(panel.filled());
    EXPECT_EQ(panel.entries()->itemids(),
              (QStringList{s("c3"), s("c2"), s("c1"), s("c5"), s("c4")}));
    EXPECT_EQ(analytics.count(s("view_item_list")), 1);
}

TEST_F(Dialogs, ChartPanelWithoutLastLoginMarksEveryRecentItemNew) {
    addItem(s("1"), s("story"), s("download"), 1);
    db.addChart(s("c"), s("c"), s("1"));
    settings.setNow(ServerNow);
    ChartPanel panel(s("c"), db, analytics, config, metrics.scaleFactor);
    panel.fillChart();
    const QModelIndex tile = panel.entries()->index(0);
    EXPECT_EQ(tile.data(TileListModel::FlagRole).toString(), s("newflag"));
    EXPECT_TRUE(tile.data(TileListModel::FlagAtTopRole).toBool());
}

TEST_F(Dialogs, ChartPanelIgnoresEmptyEntriesAndUnknownCharts) {
    db.addChart(s("empty"), s("خالی"), QString());
    ChartPanel empty(s("empty"), db, analytics, config, metrics.scaleFactor);
    empty.fillChart();
    ASSERT_EQ(empty.entries()->count(), 1);
    EXPECT_FALSE(empty.entries()->index(0).data(TileListModel::StoredRole).toBool());
    EXPECT_TRUE(eventTypes(empty, {Event(&ChartPanel::triggered)}, [&] {
                    empty.itemTriggered(empty.entries()->itemids().at(0));
                }).isEmpty());

    ChartPanel unknown(s("none"), db, analytics, config, metrics.scaleFactor);
    unknown.fillChart();
    EXPECT_FALSE(unknown.stored());
    EXPECT_FALSE(unknown.filled());
    EXPECT_EQ(unknown.entries()->count(), 0);
    EXPECT_EQ(eventTypes(unknown, {Event(&Panel::close)}, [&] { unknown.onBackButton(); }),
              QList{Event(&Panel::close)});
}

// Like panel --------------------------------------------------------------------------------

struct LikeCase {
    const char *name;
    const char *type;
    const char *group;
    bool clearsOfferOnOpening;
};

class LikeGroupTest : public HomeFixture, public testing::WithParamInterface<LikeCase> {};

TEST_P(LikeGroupTest, EitherAnswerLogsTheGroupOnceAndStoresRated) {
    const QString type = QLatin1String(GetParam().type);
    for (const bool yes : {true, false}) {
        settings.setOfferRate(true);
        analytics.events.clear();
        LikePanel panel(s("1"), type, settings, api, bazaar, analytics, config.ClientMarket);
        EXPECT_EQ(settings.offerRate(), !GetParam().clearsOfferOnOpening);
        const auto events =
            eventTypes(panel, {Event(&Panel::close), Event(&LikePanel::yesDoit)}, [&] {
                if (yes) {
                    panel.yesClicked();
                } else {
                    panel.noClicked();
                    EXPECT_TRUE(panel.commentView());
                    panel.submitClicked(s("خوب بود"));
                }
            });
        EXPECT_EQ(events, QList{yes ? Event(&Panel::close) : Event(&LikePanel::yesDoit)});
        ASSERT_EQ(analytics.count(s("join_group")), 1);
        EXPECT_EQ(analytics.events.last().second,
                  (QVariantMap{{s("group_id"), QLatin1String(GetParam().group)}}));
        EXPECT_FALSE(settings.offerRate());
        EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::Rated)), s("true"));
    }
}

INSTANTIATE_TEST_SUITE_P(Types, LikeGroupTest,
                         testing::Values(LikeCase{"Application", "", "rate_myket", false},
                                         LikeCase{"Song", "song", "rate_song_myket", true},
                                         LikeCase{"Story", "story", "rate_story_myket", true},
                                         LikeCase{"Lullaby", "lullaby", "rate_lullaby_myket",
                                                  true}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Dialogs, ClosingTheLikePanelRecordsNothing) {
    LikePanel panel(QString(), QString(), settings, api, bazaar, analytics, config.ClientMarket);
    EXPECT_EQ(panel.question(), s("پلورین شما رو خیلی دوست داره، شما هم پلورین رو دوست دارین؟"));
    EXPECT_EQ(eventTypes(panel, {Event(&Panel::close)}, [&] { panel.backButtonClicked(); }),
              QList{Event(&Panel::close)});
    EXPECT_EQ(analytics.events.size(), 0);
    EXPECT_TRUE(settings.offerRate());
    EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::Rated)), std::nullopt);
}

TEST_F(Dialogs, AnEmptyCommentIsSentAsNoComment) {
    LikePanel panel(QString(), QString(), settings, api, bazaar, analytics, config.ClientMarket);
    panel.noClicked();
    // The comment goes to no service here; its failure shows the request was made.
    EventRecorder failures(api, {NoInternet});
    panel.submitClicked(QString());
    EXPECT_TRUE(failures.waitFor(NoInternet));
    EXPECT_EQ(analytics.count(s("join_group")), 1);
}

// Update panel ------------------------------------------------------------------------------

struct UpdateAnswerCase {
    const char *name;
    bool forced;
    void (*act)(UpdatePanel &);
    QList<Event> events;
};

class UpdateAnswerTest : public testing::TestWithParam<UpdateAnswerCase> {};

TEST_P(UpdateAnswerTest, AnswersWithoutEverClosingItself) {
    UpdatePanel panel(GetParam().forced);
    EXPECT_EQ(eventTypes(panel,
                         {Event(&Panel::close), Event(&UpdatePanel::yesUpdate),
                          Event(&UpdatePanel::noUpdate)},
                         [&] { GetParam().act(panel); }),
              GetParam().events);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, UpdateAnswerTest,
    testing::Values(UpdateAnswerCase{"ForcedUpdate",
                                     true,
                                     [](UpdatePanel &p) { p.updateClicked(); },
                                     {Event(&UpdatePanel::yesUpdate)}},
                    UpdateAnswerCase{
                        "ForcedHasNoDecline", true, [](UpdatePanel &p) { p.notNowClicked(); }, {}},
                    UpdateAnswerCase{"OptionalUpdate",
                                     false,
                                     [](UpdatePanel &p) { p.updateClicked(); },
                                     {Event(&UpdatePanel::yesUpdate)}},
                    UpdateAnswerCase{"OptionalNotNow",
                                     false,
                                     [](UpdatePanel &p) { p.notNowClicked(); },
                                     {Event(&UpdatePanel::noUpdate)}},
                    UpdateAnswerCase{"OptionalCloseButton",
                                     false,
                                     [](UpdatePanel &p) { p.backButtonClicked(); },
                                     {Event(&UpdatePanel::noUpdate)}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(UpdatePanel, FormsHaveTheirTexts) {
    EXPECT_EQ(UpdatePanel(true).title(), s("بروزرسانی مهم"));
    EXPECT_EQ(UpdatePanel(false).title(), s("بروزرسانی"));
    EXPECT_EQ(UpdatePanel(true).body(), s("لطفا پلورین خودتون رو بروزرسانی کنین!"));
}

// No-internet, exit and Instagram panels ----------------------------------------------------

TEST_F(Dialogs, RetryWithAStoredHomePageDoesNothing) {
    setting(SettingKey::HomePage, s("c"));
    NoInternetPanel panel(false, db, api);
    EXPECT_TRUE(eventTypes(panel, {Event(&Panel::close)}, [&] { panel.retryClicked(); }).isEmpty());
}

TEST_F(Dialogs, ExitConfirmationEndsTheApplication) {
    ExitPanel panel;
    QSignalSpy exiting(&ApplicationExit::instance(), &ApplicationExit::exiting);
    panel.confirmClicked();
    EXPECT_EQ(exiting.count(), 1);
}

TEST_F(Dialogs, InstagramButtonRecordsTheFollowClosesAndOpensThePage) {
    const QString page = s("https://instagram.example/pelorin");
    for (int use = 0; use < 2; ++use) {
        InstagramPanel panel(settings, page, analytics, assets);
        EXPECT_EQ(panel.animated(), use == 0);
        EXPECT_EQ(eventTypes(panel, {Event(&Panel::close)}, [&] { panel.goClicked(); }),
                  QList{Event(&Panel::close)});
    }
    EXPECT_EQ(analytics.count(s("join_group")), 2);
    EXPECT_EQ(analytics.events.last().second,
              (QVariantMap{{s("group_id"), s("instagram_viewer")}}));
    EXPECT_FALSE(settings.offerInstagram());
    EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::Followed)), s("true"));
    EXPECT_EQ(opened, (QStringList{page, page}));
}

TEST_F(Dialogs, InstagramSentencesAllComeUp) {
    QSet<QString> seen;
    for (int i = 0; i < 400 && seen.size() < 5; ++i)
        seen.insert(InstagramPanel(settings, config.Instagram, analytics, assets).message());
    EXPECT_EQ(seen.size(), 5);
    for (const QString &message : std::as_const(seen))
        EXPECT_TRUE(InstagramPanel::messages().contains(message));
}

} // namespace
