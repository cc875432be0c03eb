#include "AppServices.h"
#include "Pelorin.h"
#include "core/API.h"
#include "core/Database.h"
#include "core/ServiceClients.h"
#include "core/SettingKeys.h"
#include "integration/api_TestCatalogue.h"
#include "platform/CrashReporter.h"
#include "platform/LaunchOptions.h"
#include "support/ApiEvents.h"
#include "support/TestStorage.h"
#include "unit/api_EventRecorder.h"
#include "utils/Configuration.h"
#include "utils/DiagnosticLog.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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

    LaunchOptions options;
    options.pushToken = QStringLiteral("push-token-1");
    LaunchOptions::setCurrent(options);
    Configuration::instance().setValue(ConfigKey::Domain, server->domain());
    Configuration::instance().setValue(ConfigKey::CaFile, DevServer::caFile());

    AppServices &services = Pelorin::instance()->services();
    Database &db = services.database();
    EXPECT_EQ(db.opening(), Database::Opening::Created);
    EXPECT_FALSE(
        db.settingValue(QLatin1String(SettingKey::ClientKey)).value_or(QString()).isEmpty());
    EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::NotifId)), QStringLiteral("push-token-1"));

    API &api = *Pelorin::instance()->api();
    EventRecorder events(api, {LoginSuccess, LoginFailure, ForceUpdate});
    api.login();
    ASSERT_TRUE(events.waitFor(LoginSuccess));
    EXPECT_EQ(events.types(), QList{LoginSuccess});
    EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::HomePage)), QStringLiteral("slider;sleep"));
    EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::LastLoginTime)),
              QStringLiteral("1500000000;1500000000"));
    EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::Version)), QStringLiteral("1004002"));
    EXPECT_TRUE(db.getItem(QStringLiteral("103")).found());

    // The service heard of the token at login, and the token was offered once on its own.
    const QList<QByteArray> logins =
        readFile(server->recordDir() + QStringLiteral("/logins.jsonl")).split('\n');
    ASSERT_FALSE(logins.isEmpty());
    EXPECT_EQ(QJsonDocument::fromJson(logins.first()).object().value(u"notifid").toString(),
              QStringLiteral("push-token-1"));
    const QByteArray serviceLog = readFile(server->logFile());
    EXPECT_EQ(serviceLog.count("/api/users/settoken"), 1);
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

} // namespace
