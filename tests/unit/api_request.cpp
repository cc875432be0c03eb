#include "core/API.h"
#include "core/AppSettings.h"
#include "core/Bazaar.h"
#include "core/Database.h"
#include "core/ServiceConfiguration.h"
#include "core/SettingKeys.h"
#include "platform/StoreBackend.h"
#include "support/ApiEvents.h"
#include "support/RecordingAnalytics.h"
#include "unit/api_EventRecorder.h"
#include "utils/Configuration.h"

#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kRunning = 1004002;
const QString kPassphrase = QStringLiteral("TestPassphr4se");
// A made-up guest key of the real key's form (128 letters and digits).
const QString kGuestKey = QStringLiteral("Ab1").repeated(43).left(128);

// A loopback port that nothing listens on: connections to it are refused at once.
quint16 closedPort();

class ApiTest : public testing::Test {
protected:
    // A request channel whose connections are all refused.
    std::unique_ptr<API> refusingApi() {
        const ServiceConfiguration refused{
            .ServerURL = QStringLiteral("https://127.0.0.1:%1/api").arg(closedPort())};
        return std::make_unique<API>(db, bazaar, settings, refused, analytics, kRunning);
    }

    void SetUp() override {
        ASSERT_TRUE(
            db.addSetting(QLatin1String(SettingKey::ClientKey), QStringLiteral("device-17")));
    }

    QTemporaryDir dir;
    Database db{dir.filePath(QStringLiteral("db")), kPassphrase, kRunning};
    AppSettings settings{db};
    const ServiceConfiguration config{.GuestClientKey = kGuestKey,
                                      .ServerURL = QStringLiteral("https://127.0.0.1:9/api")};
    Bazaar bazaar{db, StoreBackend::instance(), QStringLiteral("android"), config};
    RecordingAnalytics analytics;
    API api{db, bazaar, settings, config, analytics, kRunning};
};

struct QueryCase {
    const char *name;
    friend std::ostream &operator<<(std::ostream &out, const QueryCase &c) { return out << c.name; }
    QString value;
    QByteArray encoded;
};

class QueryEncodingTest : public ApiTest, public testing::WithParamInterface<QueryCase> {};

TEST_P(QueryEncodingTest, ServiceDecodesExactlyTheGivenText) {
    const QueryCase &c = GetParam();
    const QNetworkRequest request = api.buildRequest(
        QStringLiteral("comments/add"),
        {{QStringLiteral("itemid"), QStringLiteral("12")}, {QStringLiteral("text"), c.value}},
        true);
    const QByteArray sent = request.url().toEncoded();
    EXPECT_EQ(sent, "https://127.0.0.1:9/api/comments/add?itemid=12&text=" + c.encoded);
    // What a server's standard form decoding (where "+" is a space) gets back.
    QUrlQuery received(request.url().query(QUrl::FullyEncoded));
    EXPECT_EQ(received.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Values, QueryEncodingTest,
    testing::Values(QueryCase{"base64", QStringLiteral("ZGV2+aWNl/LTE3=="),
                              "ZGV2%2BaWNl%2FLTE3%3D%3D"},
                    QueryCase{"persian", QStringLiteral("قصه\u200cها"),
                              "%D9%82%D8%B5%D9%87%E2%80%8C%D9%87%D8%A7"},
                    QueryCase{"ampersand_and_equals", QStringLiteral("a&b=c"), "a%26b%3Dc"},
                    QueryCase{"space_and_plus", QStringLiteral("1 + 1"), "1%20%2B%201"},
                    QueryCase{"unreserved_kept", QStringLiteral("Az09-._~"), "Az09-._~"},
                    QueryCase{"empty", QString(), ""}),
    [](const auto &info) { return std::string(info.param.name); });

struct UserHeaderCase {
    const char *name;
    friend std::ostream &operator<<(std::ostream &out, const UserHeaderCase &c) {
        return out << c.name;
    }
    QString clientKey;
    QByteArray header;
};

class UserHeaderTest : public ApiTest, public testing::WithParamInterface<UserHeaderCase> {};

TEST_P(UserHeaderTest, EncodesTheKeyTwice) {
    ASSERT_TRUE(db.addSetting(QLatin1String(SettingKey::ClientKey), GetParam().clientKey));
    const API::Header header = api.getUserAuthHeader();
    EXPECT_EQ(header.name, "Authorization");
    EXPECT_EQ(header.value, GetParam().header);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, UserHeaderTest,
    testing::Values(
        // The inner encoding keeps its own "=" before the ":" is appended.
        UserHeaderCase{"inner_padding", QStringLiteral("ab"), "Basic WVdJPTo="},
        UserHeaderCase{"no_inner_padding", QStringLiteral("device-17"),
                       "Basic WkdWMmFXTmxMVEUzOg=="},
        UserHeaderCase{"long_key", QStringLiteral("0123456789abcdef0123456789abcdef"),
                       "Basic TURFeU16UTFOamM0T1dGaVkyUmxaakF4TWpNME5UWTNPRGxoWW1Oa1pXWT06"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ApiTest, GuestHeaderIsTheKeyAndColonIn172Characters) {
    const API::Header header = api.getGuestAuthHeader();
    ASSERT_TRUE(header.value.startsWith("Basic "));
    const QByteArray credentials = header.value.mid(6);
    EXPECT_EQ(credentials.size(), 172);
    EXPECT_FALSE(credentials.contains('\n'));
    EXPECT_EQ(QByteArray::fromBase64(credentials), kGuestKey.toLatin1() + ':');
}

TEST_F(ApiTest, RequestCarriesAuthorizationThenAcceptEncodingAndStaysSafe) {
    for (const bool userAuth : {true, false}) {
        const QNetworkRequest request =
            api.buildRequest(QStringLiteral("users/login"), {}, userAuth);
        EXPECT_EQ(request.url().toString(), QStringLiteral("https://127.0.0.1:9/api/users/login"));
        const QList<QByteArray> headers = request.rawHeaderList();
        const auto authorization = headers.indexOf("Authorization");
        const auto encoding = headers.indexOf("Accept-Encoding");
        ASSERT_GE(authorization, 0);
        EXPECT_GT(encoding, authorization);
        EXPECT_EQ(request.rawHeader("Authorization"),
                  (userAuth ? api.getUserAuthHeader() : api.getGuestAuthHeader()).value);
        EXPECT_EQ(request.rawHeader("Accept-Encoding"), "gzip,deflate");
        EXPECT_EQ(request.header(QNetworkRequest::ContentTypeHeader).toString(),
                  QStringLiteral("application/json"));
        EXPECT_EQ(request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
                  int(QNetworkRequest::ManualRedirectPolicy));
        EXPECT_GT(request.transferTimeout(), 0);
        EXPECT_EQ(request.sslConfiguration().peerVerifyMode(), QSslSocket::VerifyPeer);
    }
}

TEST(ApiTls, CaFileAddsATrustedAuthorityWithoutLoweringVerification) {
    QTemporaryDir dir;
    const QString ca = dir.filePath(QStringLiteral("ca.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                   QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes"),
                   QStringLiteral("-subj"), QStringLiteral("/CN=Pelorin test CA"),
                   QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-keyout"),
                   dir.filePath(QStringLiteral("ca.key")), QStringLiteral("-out"), ca});
    ASSERT_TRUE(openssl.waitForFinished());
    ASSERT_EQ(openssl.exitCode(), 0);

    Configuration::instance().setValue(ConfigKey::CaFile, ca);
    Database db(dir.filePath(QStringLiteral("db")), kPassphrase, kRunning);
    AppSettings settings(db);
    const ServiceConfiguration config;
    Bazaar bazaar(db, StoreBackend::instance(), QStringLiteral("android"), config);
    RecordingAnalytics analytics;
    API api(db, bazaar, settings, config, analytics, kRunning);
    Configuration::instance().setValue(ConfigKey::CaFile, QString());

    const QSslConfiguration ssl =
        api.buildRequest(QStringLiteral("users/login"), {}, false).sslConfiguration();
    const QList<QSslCertificate> added = QSslCertificate::fromPath(ca);
    ASSERT_EQ(added.size(), 1);
    EXPECT_TRUE(ssl.caCertificates().contains(added.first()));
    EXPECT_EQ(ssl.peerVerifyMode(), QSslSocket::VerifyPeer);
}

quint16 closedPort() {
    QTcpServer server;
    EXPECT_TRUE(server.listen(QHostAddress::LocalHost));
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

TEST_F(ApiTest, FailedLoginAnnouncesNoInternetThenLoginFailureOnce) {
    const auto refusing = refusingApi();
    EventRecorder events(*refusing, {NoInternet, LoginFailure, LoginSuccess, ForceUpdate});
    refusing->login();
    ASSERT_TRUE(events.waitFor(LoginFailure));
    EXPECT_EQ(events.types(), (QList{NoInternet, LoginFailure}));
    EXPECT_FALSE(db.inTransaction());
}

TEST_F(ApiTest, FailureCallbackRunsWithoutANoInternetListener) {
    const auto refusing = refusingApi();
    EventRecorder events(*refusing, {LoginFailure});
    refusing->login();
    ASSERT_TRUE(events.waitFor(LoginFailure));
    EXPECT_EQ(events.count(LoginFailure), 1);
}

TEST_F(ApiTest, EachFailedRequestAnnouncesNoInternetOnce) {
    const auto refusing = refusingApi();
    EventRecorder events(*refusing, {NoInternet, ItemInfoSuccess, ChartSuccess});
    refusing->itemInfo(QStringLiteral("12"));
    refusing->getChart(QStringLiteral("slider"));
    ASSERT_TRUE(events.waitFor(NoInternet, 2));
    EXPECT_EQ(events.types(), (QList{NoInternet, NoInternet}));
}

} // namespace
