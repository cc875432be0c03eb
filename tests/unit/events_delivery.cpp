// The delivery rules the code relies on, once, in one table, on the paths that rely on them:
// listeners hear an event in the order they connected; a listener removed while an event is
// delivered (its context destroyed by an earlier listener) hears nothing of it; a sender
// destroyed by one of its listeners delivers to nobody after that.

#include "elements/dialogs/ItemPanel.h"
#include "elements/home/TileListModel.h"
#include "elements/screens/ItemFlow.h"
#include "unit/home_Fixture.h"

#include <QPointer>

namespace {

class DeliveryTest;

struct DeliveryCase {
    const char *name;
    // Runs the case and returns what the listeners heard, in order.
    QStringList (*run)(DeliveryTest &test);
    QStringList heard;
};

void PrintTo(const DeliveryCase &c, std::ostream *os) {
    *os << c.name;
}

class DeliveryTest : public HomeFixture, public testing::WithParamInterface<DeliveryCase> {
public:
    using HomeFixture::api;
    using HomeFixture::db;
    using HomeFixture::installer;

    // A home page with one chart row of item "7", its tile built as the view would build it.
    HomePanelScreen &homeWithItem(const QString &status) {
        addItem(s("7"), s("song"), status);
        db.addChart(s("c"), s("c"), s("7"));
        setting(SettingKey::HomePage, s("c"));
        HomePanelScreen &home = start();
        tileFlag(home);
        return home;
    }
    static QString tileFlag(HomePanelScreen &home) {
        for (int i = 0; i < home.page()->rows()->count(); ++i) {
            if (EntryListModel *entries = home.page()->rows()->row(i).entries) {
                return entries->data(entries->index(0), TileListModel::FlagRole).toString();
            }
        }
        return {};
    }
    // The player of item "7", opened from its panel.
    ItemPlayer *play(HomePanelScreen &home) {
        home.itemChosen(s("7"));
        home.itemPanel()->playClicked();
        return home.getPlayer();
    }
};

TEST_P(DeliveryTest, ListenersHearWhatTheRulesSay) {
    EXPECT_EQ(GetParam().run(*this), GetParam().heard);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, DeliveryTest,
    testing::Values(
        // The page connected before the flow: by the time the installed item plays, the screen
        // below already shows it ready.
        DeliveryCase{"AnInstalledItemIsReadyOnThePageBeforeItPlays",
                     [](DeliveryTest &t) {
                         HomePanelScreen &home = t.homeWithItem(s("download"));
                         home.itemChosen(s("7"));
                         home.itemPanel()->playClicked();
                         QStringList heard;
                         QObject::connect(home.itemFlow(), &ItemFlow::playerOpened, [&] {
                             heard << s("player opens over ") + DeliveryTest::tileFlag(home);
                         });
                         t.db.updateItemStatus(s("7"), s("ready"));
                         Q_EMIT t.installer.complete(s("7"));
                         return heard;
                     },
                     {s("player opens over readyflag")}},
        // A rebuild while the player is open destroys the player at once; whatever listened
        // with the player as its context is gone with it, in the middle of the same event.
        DeliveryCase{"AListenerWhoseContextGoesDuringDeliveryHearsNothing",
                     [](DeliveryTest &t) {
                         HomePanelScreen &home = t.homeWithItem(s("ready"));
                         QPointer<ItemPlayer> player = t.play(home);
                         QStringList heard;
                         QObject::connect(&t.api, &API::loginFailure, player.data(),
                                          [&] { heard << s("the player's listener"); });
                         QObject::connect(&t.api, &API::loginFailure, &home,
                                          [&] { heard << s("home page built again"); });
                         Q_EMIT t.api.loginFailure();
                         if (!player)
                             heard << s("player gone");
                         return heard;
                     },
                     {s("home page built again"), s("player gone")}},
        // Leaving the player: the flow destroys the player inside its own playerBack().
        DeliveryCase{"ASenderDestroyedByItsListenerDeliversNoFurther",
                     [](DeliveryTest &t) {
                         HomePanelScreen &home = t.homeWithItem(s("ready"));
                         ItemPlayer *player = t.play(home);
                         QStringList heard;
                         QObject::connect(player, &ItemPlayer::playerBack,
                                          [&] { heard << s("after the flow"); });
                         Q_EMIT player->playerBack();
                         heard << (home.getPlayer() ? s("player kept") : s("player gone"));
                         return heard;
                     },
                     {s("player gone")}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
