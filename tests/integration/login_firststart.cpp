#include "AppServices.h"
#include "Pelorin.h"
#include "core/API.h"
#include "core/AppSettings.h"
#include "core/Bazaar.h"
#include "core/Database.h"
#include "core/ServiceClients.h"
#include "core/SettingKeys.h"
#include "integration/api_TestCatalogue.h"
#include "platform/CrashReporter.h"
#include "platform/LaunchOptions.h"
#include "platform/StoreBackend.h"
#include "support/ApiEvents.h"
#include "support/TestStorage.h"
#include "unit/api_EventRecorder.h"
#include "utils/Configuration.h"
#include "utils/DiagnosticLog.h"
#include "utils/Utility.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A start with the push client holding `token`, pointed at the service.
void startAgainst(const DevServer &server, const QString &token) {
    LaunchOptions options;
    options.pushToken = token;
    LaunchOptions::setCurrent(options);
    Configuration::instance().setValue(ConfigKey::Domain, server.domain());
    Configuration::instance().setValue(ConfigKey::CaFile, DevServer::caFile());
}

// Runs the event loop until the service has recorded the token.
bool tokenRegistered(const DevServer &server, const QByteArray &token) {
    const QString tokens = server.recordDir() + QStringLiteral("/tokens.jsonl");
    const bool registered =
        QTest::qWaitFor([&] { return readFile(tokens).contains(token); }, 20000);
    if (!registered)
        ADD_FAILURE() << "tokens recorded: " << readFile(tokens).toStdString();
    return registered;
}

// A first start of the application on an empty storage folder, with the services as the
// start-up creates them, against the development service.
TEST(FirstStart, SetsUpTheClientsLogsInAndStoresTheCatalogueWithoutLeakingCredentials) {
    TestStorage storage;
    DiagnosticLog::install(storage.file(QStringLiteral("pelorin.log")));
    TestCatalogue catalogue;
    QString error;
    const auto server = catalogue.startServer(&error);
    ASSERT_TRUE(server) << error.toStdString();

    startAgainst(*server, QStringLiteral("push-token-1"));

    AppServices &services = Pelorin::instance()->services();
    API &api = services.api();
    // On a phone the login follows once the screen is measured, after the token has been
    // answered: a refusal from a service that has not seen the device yet.
    QSignalSpy refused(&api, &API::tokenUnauthorized);
    ASSERT_TRUE(refused.wait(20000));
    Database &db = services.database();
    EXPECT_EQ(db.opening(), Database::Opening::Created);
    EXPECT_FALSE(
        db.settingValue(QLatin1String(SettingKey::ClientKey)).value_or(QString()).isEmpty());
    EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::NotifId)), QStringLiteral("push-token-1"));

    QSignalSpy noInternet(&api, &API::noInternet);
    EventRecorder events(api, {LoginSuccess, LoginFailure, ForceUpdate});
    api.login();
    ASSERT_TRUE(events.waitFor(LoginSuccess));
    EXPECT_EQ(events.types(), QList{LoginSuccess});
    // The refused token is sent again once the login is answered, without a word to the user.
    ASSERT_TRUE(tokenRegistered(*server, "push-token-1"));
    EXPECT_EQ(noInternet.count(), 0);
    EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::HomePage)), QStringLiteral("slider;sleep"));
    EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::LastLoginTime)),
              QStringLiteral("1500000000;1500000000"));
    EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::Version)), QStringLiteral("1004002"));
    EXPECT_TRUE(db.getItem(QStringLiteral("103")).found());

    // The service heard of the token at login, and the token was offered on its own once
    // before the login and once after it.
    const QList<QByteArray> logins =
        readFile(server->recordDir() + QStringLiteral("/logins.jsonl")).split('\n');
    ASSERT_FALSE(logins.isEmpty());
    EXPECT_EQ(QJsonDocument::fromJson(logins.first()).object().value(u"notifid").toString(),
              QStringLiteral("push-token-1"));
    const QByteArray serviceLog = readFile(server->logFile());
    EXPECT_EQ(serviceLog.count("/api/users/settoken 401"), 1);
    EXPECT_EQ(serviceLog.count("/api/users/settoken 200"), 1);
    EXPECT_EQ(serviceLog.count("/api/users/login"), 1);

    const QByteArray analytics = readFile(storage.file(QStringLiteral("analytics.jsonl")));
    const QJsonObject login = QJsonDocument::fromJson(analytics.split('\n').first()).object();
    EXPECT_EQ(login.value(u"event").toString(), QStringLiteral("login"));
    EXPECT_EQ(login.value(u"userId").toString(),
              services.clients().crashReporter().userIdentifier());
    EXPECT_EQ(login.value(u"userProperties").toObject().value(u"client_market").toString(),
              services.config().ClientMarket);

    DiagnosticLog::uninstall();
    const QByteArray diagnostic = readFile(storage.file(QStringLiteral("pelorin.log")));
    EXPECT_TRUE(diagnostic.contains("users/login")) << "the diagnostic log was not written";
    QList<QByteArray> secrets = {api.getGuestAuthHeader().value, api.getUserAuthHeader().value};
    for (const char *key :
         {ConfigKey::GuestKey, ConfigKey::DownloadCredential, ConfigKey::DbPassphrase})
        secrets.append(Configuration::instance().value(key).toUtf8());
    for (const QByteArray &secret : std::as_const(secrets)) {
        ASSERT_GE(secret.size(), 14);
        EXPECT_FALSE(diagnostic.contains(secret));
        EXPECT_FALSE(analytics.contains(secret));
        EXPECT_FALSE(serviceLog.contains(secret));
        // Basic credentials are Base64: the header's value without its scheme, too.
        if (secret.startsWith("Basic ")) {
            EXPECT_FALSE(diagnostic.contains(secret.mid(6)));
        }
    }
}

// The two orders of a first start's token refusal and login outcome, each forced by a service
// that delivers one of the two answers late (as a slow network does).
struct TokenOrderCase {
    const char *name;
    // The service delivers its refusal of the token 1.5 s after deciding it, so that the
    // login's outcome arrives first.
    bool refusalAfterLogin;
};

void PrintTo(const TokenOrderCase &c, std::ostream *os) {
    *os << c.name;
}

class TokenOrderTest : public testing::TestWithParam<TokenOrderCase> {};

TEST_P(TokenOrderTest, ARefusedTokenGoesAgainAfterTheLoginAndNobodyHearsOfANetworkProblem) {
    const TokenOrderCase &c = GetParam();
    TestStorage storage;
    TestCatalogue catalogue;
    QString error;
    QStringList arguments;
    if (c.refusalAfterLogin)
        arguments = {QStringLiteral("--delay-answer"), QStringLiteral("/api/users/settoken=1500")};
    const auto server = catalogue.startServer(&error, arguments);
    ASSERT_TRUE(server) << error.toStdString();
    startAgainst(*server, QStringLiteral("push-token-2"));

    const Utility utility;
    Database db(storage.file(QStringLiteral("db")), QStringLiteral("TestPassphr4se"),
                utility.getVersion());
    AppSettings settings(db);
    const ServiceConfiguration config = ServiceConfiguration::fromBuild(Configuration::instance());
    Bazaar bazaar(db, StoreBackend::instance(), utility.getClientType(), config);
    ServiceClients clients(bazaar, db, utility, config.ClientMarket);
    API api(db, bazaar, settings, config, clients.analytics(), utility.getVersion());
    QSignalSpy noInternet(&api, &API::noInternet);
    bool loggedIn = false;
    QList<bool> refusals;
    QObject::connect(&api, &API::tokenUnauthorized, &api,
                     [&](const QString &) { refusals.append(loggedIn); });
    QObject::connect(&api, &API::loginSuccess, &api, [&] { loggedIn = true; });
    clients.connectClients(api);
    // The login goes out once the service has refused the token (it does not know the device
    // yet): at once when the refusal is delivered at once, else as soon as it is decided.
    if (c.refusalAfterLogin) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return readFile(server->logFile()).contains("/api/users/settoken 401"); },
            20000));
    } else {
        QSignalSpy refused(&api, &API::tokenUnauthorized);
        ASSERT_TRUE(refused.wait(20000));
    }
    EventRecorder events(api, {LoginSuccess, LoginFailure});
    api.login();
    ASSERT_TRUE(events.waitFor(LoginSuccess));

    ASSERT_TRUE(tokenRegistered(*server, "push-token-2"));
    EXPECT_EQ(refusals, QList<bool>{c.refusalAfterLogin});
    EXPECT_EQ(noInternet.count(), 0);
    const QByteArray serviceLog = readFile(server->logFile());
    EXPECT_EQ(serviceLog.count("/api/users/settoken 401"), 1);
    EXPECT_EQ(serviceLog.count("/api/users/settoken 200"), 1);
    EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::NotifId)), QStringLiteral("push-token-2"));
}

INSTANTIATE_TEST_SUITE_P(Orders, TokenOrderTest,
                         testing::Values(TokenOrderCase{"RefusalBeforeTheLoginOutcome", false},
                                         TokenOrderCase{"RefusalAfterTheLoginOutcome", true}),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
