#include "core/API.h"
#include "core/AppSettings.h"
#include "core/Bazaar.h"
#include "core/Database.h"
#include "core/ServiceConfiguration.h"
#include "core/SettingKeys.h"
#include "extension/HttpReply.h"
#include "platform/StoreBackend.h"
#include "support/ApiEvents.h"
#include "support/CannedService.h"
#include "support/DevServer.h"
#include "support/RecordingAnalytics.h"
#include "unit/api_EventRecorder.h"
#include "utils/Configuration.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr int kRunning = 1004002;
const QString kPassphrase = QStringLiteral("TestPassphr4se");

constexpr auto answer = &CannedService::answer;
constexpr auto withLength = &CannedService::withLength;

struct FaultCase {
    const char *name;
    friend std::ostream &operator<<(std::ostream &out, const FaultCase &c) { return out << c.name; }
    std::function<QByteArray(quint16 port)> answer;
    QList<Event> events;
};

const Event kNoInternet = NoInternet;
const Event kFailure = LoginFailure;

class BrokenAnswerTest : public testing::TestWithParam<FaultCase> {};

TEST_P(BrokenAnswerTest, LoginEndsWithOneFailureAndStoresNothing) {
    CannedService service;
    ASSERT_TRUE(service.listening());
    service.answerWith(GetParam().answer(service.port()));
    const ServiceConfiguration config{
        .ServerURL = QStringLiteral("https://127.0.0.1:%1/api").arg(service.port())};
    QTemporaryDir dir;
    Database db(dir.filePath(QStringLiteral("db")), kPassphrase, kRunning);
    db.addSetting(QLatin1String(SettingKey::ClientKey), QStringLiteral("device-17"));
    AppSettings settings(db);
    Bazaar bazaar(db, StoreBackend::instance(), QStringLiteral("android"), config);
    RecordingAnalytics analytics;
    Configuration::instance().setValue(ConfigKey::CaFile, DevServer::caFile());
    API api(db, bazaar, settings, config, analytics, kRunning);
    Configuration::instance().setValue(ConfigKey::CaFile, QString());

    EventRecorder events(api, {kNoInternet, kFailure, LoginSuccess, ForceUpdate});
    api.login();
    ASSERT_TRUE(events.waitFor(LoginFailure)) << events.names().toStdString();
    EXPECT_EQ(events.types(), GetParam().events);
    EXPECT_EQ(service.requests(), 1);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::HomePage)), std::nullopt);
}

const QByteArray kCatalogue = "{\"charts\":[],\"lastlogintime\":\"1500000000;1\"}";

INSTANTIATE_TEST_SUITE_P(
    Answers, BrokenAnswerTest,
    testing::Values(
        FaultCase{"empty_success_body",
                  [](quint16) { return answer("HTTP/1.1 200 OK", withLength({}), {}); },
                  {kFailure}},
        FaultCase{"success_body_not_json",
                  [](quint16) {
                      return answer("HTTP/1.1 200 OK", withLength("<html>ok</html>"),
                                    "<html>ok</html>");
                  },
                  {kFailure}},
        FaultCase{"gzip_that_does_not_inflate",
                  [](quint16) {
                      return answer("HTTP/1.1 200 OK",
                                    "Content-Encoding: gzip\r\n" + withLength(kCatalogue),
                                    kCatalogue);
                  },
                  {kNoInternet, kFailure}},
        FaultCase{"truncated_answer",
                  [](quint16) {
                      return answer("HTTP/1.1 200 OK", "Content-Length: 500\r\n", kCatalogue);
                  },
                  {kNoInternet, kFailure}},
        FaultCase{"answer_above_the_size_limit",
                  [](quint16) {
                      const QByteArray huge(API::MaxBodySize + 1024, ' ');
                      return answer("HTTP/1.1 200 OK", withLength(huge), huge);
                  },
                  {kNoInternet, kFailure}},
        FaultCase{"server_error_with_message",
                  [](quint16) {
                      const QByteArray body = "{\"message\":\"down for maintenance\"}";
                      return answer("HTTP/1.1 500 Internal Server Error", withLength(body), body);
                  },
                  {kNoInternet, kFailure}},
        FaultCase{"redirect_to_plain_http_is_not_followed",
                  [](quint16 port) {
                      return answer("HTTP/1.1 302 Found",
                                    "Location: http://localhost:" + QByteArray::number(port) +
                                        "/api/users/login\r\n" + withLength({}),
                                    {});
                  },
                  {kNoInternet, kFailure}}),
    [](const auto &info) { return std::string(info.param.name); });

class RedirectedLoginTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(first.listening());
        ASSERT_TRUE(second.listening());
        db.addSetting(QLatin1String(SettingKey::ClientKey), QStringLiteral("device-17"));
        config.ServerURL = QStringLiteral("https://127.0.0.1:%1/api").arg(first.port());
        bazaar = std::make_unique<Bazaar>(db, StoreBackend::instance(), QStringLiteral("android"),
                                          config);
        Configuration::instance().setValue(ConfigKey::CaFile, DevServer::caFile());
        api = std::make_unique<API>(db, *bazaar, settings, config, analytics, kRunning);
        Configuration::instance().setValue(ConfigKey::CaFile, QString());
    }

    static QByteArray redirectTo(const QByteArray &host, quint16 port) {
        return answer("HTTP/1.1 302 Found",
                      "Location: https://" + host + ':' + QByteArray::number(port) +
                          "/api/users/login\r\n" + withLength({}),
                      {});
    }

    CannedService first;
    CannedService second;
    QTemporaryDir dir;
    Database db{dir.filePath(QStringLiteral("db")), kPassphrase, kRunning};
    AppSettings settings{db};
    ServiceConfiguration config;
    RecordingAnalytics analytics;
    std::unique_ptr<Bazaar> bazaar;
    std::unique_ptr<API> api;
};

TEST_F(RedirectedLoginTest, FollowsHttpsToAnotherHostWithoutTheCredential) {
    first.answerWith(redirectTo("localhost", second.port()));
    second.answerWith(answer("HTTP/1.1 200 OK", withLength(kCatalogue), kCatalogue));
    EventRecorder events(*api, {kNoInternet, kFailure, LoginSuccess});
    api->login();
    ASSERT_TRUE(events.waitFor(LoginSuccess)) << events.names().toStdString();
    EXPECT_EQ(first.requests(), 1);
    EXPECT_TRUE(first.lastRequest().contains("Authorization: Basic "));
    EXPECT_EQ(second.requests(), 1);
    EXPECT_FALSE(second.lastRequest().toLower().contains("authorization"));
}

TEST_F(RedirectedLoginTest, SameOriginRedirectsKeepTheCredentialUpToALimit) {
    first.answerWith(redirectTo("127.0.0.1", first.port()));
    EventRecorder events(*api, {kNoInternet, kFailure, LoginSuccess});
    api->login();
    ASSERT_TRUE(events.waitFor(LoginFailure)) << events.names().toStdString();
    EXPECT_EQ(events.types(), (QList<Event>{kNoInternet, kFailure}));
    EXPECT_EQ(first.requests(), 1 + HttpReply::MaxRedirects);
    EXPECT_TRUE(first.lastRequest().contains("Authorization: Basic "));
}

} // namespace
