#include "elements/home/HomeLogin.h"
#include "unit/home_Fixture.h"

#include <string>

namespace {

struct LoginCase {
    const char *name;
    bool connected;
    bool pageStored;
    // Manual clock time before the outcome, or -1 for none (offline).
    int outcomeAfterMs;
    bool failed;
    // What was announced, in order: "b" build, "l" a late success, "f" a late failure.
    const char *announced;
};

class HomeLoginTest : public HomeFixture, public testing::WithParamInterface<LoginCase> {};

TEST_P(HomeLoginTest, BuildsAtTheOutcomeOrAfterThePatienceWithAStoredPage) {
    const LoginCase &c = GetParam();
    if (c.pageStored)
        setting(SettingKey::HomePage, s("c"));
    FixedNetwork network(c.connected);
    HomeLogin login(api, db, network);
    QString announced;
    QObject::connect(&login, &HomeLogin::build, [&] { announced += u'b'; });
    QObject::connect(&login, &HomeLogin::lateOutcome,
                     [&](bool failed) { announced += failed ? u'f' : u'l'; });
    login.start();
    const int waited = c.outcomeAfterMs < 0 ? 10 * HomeLogin::PatienceMs : c.outcomeAfterMs;
    Timer::advanceManualClock(waited);
    if (c.outcomeAfterMs >= 0) {
        if (c.failed)
            Q_EMIT api.loginFailure();
        else
            Q_EMIT api.loginSuccess();
    }
    EXPECT_EQ(announced, QLatin1String(c.announced));
    EXPECT_FALSE(login.late() && c.outcomeAfterMs >= 0);
    // A later login (the no-internet dialog's retry) builds as usual, and the patience is over.
    Q_EMIT api.loginSuccess();
    Timer::advanceManualClock(10 * HomeLogin::PatienceMs);
    EXPECT_EQ(announced, QLatin1String(c.announced) + u'b');
}

INSTANTIATE_TEST_SUITE_P(
    Starts, HomeLoginTest,
    testing::Values(LoginCase{"Offline", false, true, -1, false, "b"},
                    LoginCase{"OutcomeInTime", true, true, HomeLogin::PatienceMs - 1, false, "b"},
                    LoginCase{"NothingStoredWaits", true, false, 5 * HomeLogin::PatienceMs, true,
                              "b"},
                    LoginCase{"LateSuccess", true, true, HomeLogin::PatienceMs, false, "bl"},
                    LoginCase{"LateFailure", true, true, 20 * HomeLogin::PatienceMs, true, "bf"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
