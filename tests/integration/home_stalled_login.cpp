#include "core/SettingKeys.h"
#include "elements/dialogs/NoInternetPanel.h"
#include "elements/dialogs/SettingsPanel.h"
#include "elements/home/HomeLogin.h"
#include "elements/home/HomePageModel.h"
#include "elements/screens/HomePanelScreen.h"
#include "engine/time/Timer.h"
#include "engine/ui/PopUpManager.h"
#include "support/DevServer.h"
#include "support/TestServices.h"
#include "support/TestStorage.h"
#include "unit/home_Fixture.h"

#include <QSignalSpy>

#include <string>

namespace {

struct StallCase {
    const char *name;
    // The stalled service goes on and answers the login, or dies with its connection open.
    bool answers;
};

class StalledLoginTest : public testing::TestWithParam<StallCase> {
protected:
    static void SetUpTestSuite() { Timer::setManualClock(true); }

    void SetUp() override {
        QString error;
        ASSERT_TRUE(server.start(&error)) << error.toStdString();
        server.configureApplication();
        // The service configuration is read from the build's settings when the application's
        // services are made.
        application = std::make_unique<TestApplication>();
        // A first start stored the service's home page.
        QSignalSpy stored(&application->api, &API::loginSuccess);
        application->api.login();
        ASSERT_TRUE(stored.wait(20000));
        fullPage = *application->db.settingValue(QLatin1String(SettingKey::HomePage));
        ASSERT_GT(fullPage.split(u';').size(), 1);
    }

    void TearDown() override {
        home.reset();
        application.reset();
        popUps.removeAllPopUps();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static int rowsOf(const QString &page) {
        int rows = 0;
        for (const QString &chart : page.split(u';'))
            rows += chart == u"slider" ? 1 : 2;
        return rows;
    }
    int rows() const { return home->page()->rows()->count(); }

    TestStorage storage;
    DevServer server{QStringLiteral(PELORIN_CATALOGUE_DIR)};
    std::unique_ptr<TestApplication> application;
    PopUpManager popUps{nullptr};
    FixedNetwork online{true};
    QString fullPage;
    std::unique_ptr<HomePanelScreen> home;
};

TEST_P(StalledLoginTest, TheStoredHomePageShowsAfterThePatienceAndTheLateOutcomeKeepsTheDialogs) {
    // What the last start stored is older than what the service now lists.
    const QString olderPage = fullPage.split(u';').first();
    application->db.addSetting(QLatin1String(SettingKey::HomePage), olderPage);
    QSignalSpy outcomes(&application->api, &API::loginSuccess);
    QSignalSpy failures(&application->api, &API::loginFailure);
    server.setStalled(true);

    home = std::make_unique<HomePanelScreen>(application->home(online, popUps));
    Timer::advanceManualClock(HomeLogin::PatienceMs - 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(rows(), 0);
    Timer::advanceManualClock(1);
    EXPECT_EQ(rows(), rowsOf(olderPage));
    EXPECT_EQ(popUps.count(), 0);
    EXPECT_EQ(outcomes.count() + failures.count(), 0);

    // The parent is already using the page when the login ends.
    home->settingsClicked();
    ASSERT_NE(qobject_cast<SettingsPanel *>(popUps.topmost()), nullptr);
    if (GetParam().answers) {
        server.setStalled(false);
        ASSERT_TRUE(outcomes.wait(20000));
        EXPECT_EQ(rows(), rowsOf(fullPage));
    } else {
        server.abort();
        ASSERT_TRUE(failures.wait(20000));
        EXPECT_EQ(rows(), rowsOf(olderPage));
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The dialog stays, and a failure's notice does not.
    EXPECT_EQ(popUps.count(), 1);
    EXPECT_NE(qobject_cast<SettingsPanel *>(popUps.topmost()), nullptr);
    EXPECT_EQ(outcomes.count() + failures.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Ends, StalledLoginTest,
                         testing::Values(StallCase{"AnswersLate", true},
                                         StallCase{"FailsLate", false}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
