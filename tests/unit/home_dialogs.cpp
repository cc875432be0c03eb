/*
 * Checks the main screen's dialogs and the update offer through the pop-up stack. A test opens a
 * dialog, looks at the topmost pop-up, answers it by a call or a signal, lets queued deletions run
 * where needed, and then checks the stack or what was reported back. The dialog tests reach
 * HomeDialogs through a helper that builds it on first use, offline; the update tests talk to
 * UpdateOffer directly, with the case's values already written as settings.
 */
#include "elements/dialogs/ChartPanel.h"
#include "elements/dialogs/LikePanel.h"
#include "elements/dialogs/NoInternetPanel.h"
#include "elements/dialogs/UpdatePanel.h"
#include "elements/home/ApplicationExit.h"
#include "elements/home/HomeDialogs.h"
#include "elements/home/UpdateOffer.h"
#include "engine/ui/Toast.h"
#include "unit/home_Fixture.h"

#include <QPointer>
#include <QSignalSpy>

#include <string>

namespace {

// The main screen's dialogs on their own, offline, on the fixture's pop-up stack.
class HomeDialogsTest : public HomeFixture {
protected:
    // Built on first use, so a test can fill the database beforehand. The visibility listener is
    // connected right here, so no report made by a later open call is missed.
    HomeDialogs &dialogs() {
        if (!m_dialogs) {
            m_network = std::make_unique<FixedNetwork>(false);
            m_dialogs = std::make_unique<HomeDialogs>(HomeDialogs::Services{
                db, api, bazaar, installer, *m_network, popUps, settings, analytics, config, assets,
                metrics.scaleFactor, VersionLabel});
            QObject::connect(m_dialogs.get(), &HomeDialogs::homeVisible,
                             [this](bool visible) { visibility << visible; });
        }
        return *m_dialogs;
    }

    void TearDown() override {
        // The panels go while the HomeDialogs that opened them still exists. The base version
        // comes last, as it runs any deletions queued by the steps before it.
        popUps.removeAllPopUps();
        m_dialogs.reset();
        HomeFixture::TearDown();
    }

    QList<bool> visibility;

private:
    // Declared before m_dialogs so that it is destroyed after it, as HomeDialogs was given this
    // network object.
    std::unique_ptr<FixedNetwork> m_network;
    std::unique_ptr<HomeDialogs> m_dialogs;
};

struct DialogCase {
    const char *name;
    void (*open)(HomeDialogs &);
    const char *className;
    // Whether the dialog hides the home screen.
    bool hidesHome;
};

class HomeDialogOpenTest : public HomeDialogsTest,
                           public testing::WithParamInterface<DialogCase> {};

TEST_P(HomeDialogOpenTest, OpensModalAndItsCloseDisposesItAndShowsTheHomeScreen) {
    const DialogCase &c = GetParam();
    addChart(s("c"), 2);
    c.open(dialogs());
    // Held weakly: it turns null once the panel is really deleted, which the check after the close
    // relies on.
    QPointer<QObject> top = popUps.topmost();
    ASSERT_NE(top, nullptr);
    EXPECT_STREQ(top->metaObject()->className(), c.className);
    EXPECT_EQ(visibility, c.hidesHome ? QList{false} : QList<bool>{});
    // Forgets the report from opening, so that what is found below comes from the close.
    visibility.clear();
    qobject_cast<Panel *>(top.data())->backButtonClicked();
    runDeferredDeletes();
    EXPECT_TRUE(top.isNull());
    EXPECT_EQ(popUps.count(), 0);
    ASSERT_FALSE(visibility.isEmpty());
    EXPECT_TRUE(visibility.last());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HomeDialogOpenTest,
    testing::Values(
        DialogCase{"Settings", [](HomeDialogs &d) { d.openSettings(); }, "SettingsPanel", false},
        DialogCase{"Like", [](HomeDialogs &d) { d.openLike(); }, "LikePanel", false},
        DialogCase{"Instagram", [](HomeDialogs &d) { d.openInstagram(); }, "InstagramPanel", false},
        DialogCase{"NoInternet", [](HomeDialogs &d) { d.openNoInternet(true); }, "NoInternetPanel",
                   false},
        DialogCase{"Exit", [](HomeDialogs &d) { d.openExit(); }, "ExitPanel", false},
        DialogCase{"Chart", [](HomeDialogs &d) { d.openChart(s("c")); }, "ChartPanel", true}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(HomeDialogsTest, ARatingClosesItsDialogAndThanksInAToastThatLetsTouchesThrough) {
    dialogs().openLike(s("c1"), s("story"));
    auto *like = qobject_cast<LikePanel *>(popUps.topmost());
    ASSERT_NE(like, nullptr);
    Q_EMIT like->yesDoit();
    runDeferredDeletes();
    // One entry, the toast: the rated panel has left the stack. This also ensures that row 0
    // exists for the query below.
    ASSERT_EQ(popUps.count(), 1);
    auto *toast = qobject_cast<Toast *>(popUps.topmost());
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->message(), s("از ثبت نظر شما سپاسگزاریم"));
    const QModelIndex index = popUps.index(0);
    EXPECT_FALSE(popUps.data(index, PopUpManager::ModalRole).toBool());
}

TEST_F(HomeDialogsTest, AChartPanelOfflineIsFilledAtOnceAndHandsTouchedItemsOn) {
    addChart(s("c"), 3);
    QSignalSpy chosen(&dialogs(), &HomeDialogs::itemChosen);
    dialogs().openChart(s("c"));
    auto *panel = qobject_cast<ChartPanel *>(popUps.topmost());
    ASSERT_NE(panel, nullptr);
    // No clock advance or event processing came before this, so the items must be in the panel
    // when openChart() returns.
    EXPECT_TRUE(panel->filled());
    panel->itemTriggered(s("c2"));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.first().first().toString(), s("c2"));
}

struct OfferCase {
    const char *name;
    const char *version;
    // Null, here and in ignoreVersion, leaves that setting unwritten.
    const char *forceUpdate;
    const char *ignoreVersion;
    // The back key over it: declines, or leaves.
    bool forced;
};

class UpdateOfferTest : public HomeFixture, public testing::WithParamInterface<OfferCase> {};

// Each case starts with an offer that is due. Backing out of the optional form stores the
// announced version as ignored, reports declined and closes the panel; with the forced form the
// application exit is signalled and the panel stays on the stack.
TEST_P(UpdateOfferTest, TheBackKeyDeclinesTheOptionalFormAndLeavesTheForcedOne) {
    const OfferCase &c = GetParam();
    setting(SettingKey::Version, QLatin1String(c.version));
    if (c.forceUpdate)
        setting(SettingKey::ForceUpdate, QLatin1String(c.forceUpdate));
    if (c.ignoreVersion)
        setting(SettingKey::IgnoreVersion, QLatin1String(c.ignoreVersion));
    UpdateOffer offer(db, bazaar, popUps, RunningVersion);
    QSignalSpy declined(&offer, &UpdateOffer::declined);
    QSignalSpy exiting(&ApplicationExit::instance(), &ApplicationExit::exiting);
    EXPECT_TRUE(offer.isDue());
    ASSERT_TRUE(offer.offer());
    auto *panel = topmost<UpdatePanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->forceUpdate(), c.forced);
    offer.answerBack(panel);
    runDeferredDeletes();
    EXPECT_EQ(exiting.count(), c.forced ? 1 : 0);
    EXPECT_EQ(declined.count(), c.forced ? 0 : 1);
    EXPECT_EQ(popUps.count(), c.forced ? 1 : 0);
    if (!c.forced) {
        EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::IgnoreVersion)),
                  QLatin1String(c.version));
        // Declined once, never offered again.
        EXPECT_FALSE(offer.isDue());
        EXPECT_FALSE(offer.offer());
        EXPECT_EQ(popUps.count(), 0);
    }
}

// A decline holds for that version only: 120 ignored does not hold back 121. A forced update is
// due even when its own version was ignored.
INSTANTIATE_TEST_SUITE_P(
    Forms, UpdateOfferTest,
    testing::Values(OfferCase{"Optional", "120", nullptr, nullptr, false},
                    OfferCase{"OptionalAfterAnOlderDecline", "121", "false", "120", false},
                    OfferCase{"Forced", "120", "true", nullptr, true},
                    OfferCase{"ForcedAfterADecline", "120", "true", "120", true}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
