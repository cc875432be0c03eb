/*
 * Checks what the service clients send and store: the user's identity in analytics and crash
 * reports, and the way of a push token from the launch options to the database and the request
 * channel. The fixture prepares a database in temporary storage and a local address that refuses
 * connections; connectClients then builds both sides and joins them, which may send a token at
 * once. Whether a request went out is judged by counting unanswered replies. The crash reporter
 * tests need no fixture and look at the report file left behind.
 */
#include "core/API.h"
#include "core/AppSettings.h"
#include "core/Bazaar.h"
#include "core/Database.h"
#include "core/ServiceClients.h"
#include "core/ServiceConfiguration.h"
#include "core/SettingKeys.h"
#include "platform/Analytics.h"
#include "platform/CrashReporter.h"
#include "platform/LaunchOptions.h"
#include "platform/Messaging.h"
#include "platform/StoreBackend.h"
#include "support/TestStorage.h"
#include "utils/Configuration.h"
#include "utils/Utility.h"

#include <QDateTime>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

constexpr int kRunning = 1004002;
const QString kPassphrase = QStringLiteral("TestPassphr4se");
// Base64 of the test client key "device-17".
const QString kEncodedKey = QStringLiteral("ZGV2aWNlLTE3");

// A missing file reads as an empty string, the same as an empty one, so callers check the content
// and not just the call.
QString readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void writeFile(const QString &path, const QString &text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
}

// Replaces the current launch options as a whole, leaving everything but the token at its default.
// They are shared by the process, so TearDown clears the token for the next test.
void givePushToken(const std::optional<QString> &token) {
    LaunchOptions options;
    options.pushToken = token;
    LaunchOptions::setCurrent(options);
}

// The service clients against a request channel whose service refuses connections, so
// every token sent is a real request that ends in NO_INTERNET.
class ServiceClientsTest : public testing::Test {
protected:
    void SetUp() override {
        // The clients take the user's identity from this key, so it must be stored before
        // connectClients builds them.
        ASSERT_TRUE(
            db.addSetting(QLatin1String(SettingKey::ClientKey), QStringLiteral("device-17")));
        // Listening makes the system pick a free port. The server is destroyed at the end of
        // SetUp, after which connections to that port are refused.
        QTcpServer closed;
        ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
        config.ServerURL = QStringLiteral("https://127.0.0.1:%1/api").arg(closed.serverPort());
    }
    void TearDown() override { givePushToken(std::nullopt); }

    // The clients, then the request channel that logs to them, connected as the application
    // connects them.
    ServiceClients &connectClients() {
        // The clients come first because the channel is given their analytics, and the two are
        // connected only when both exist.
        clients = std::make_unique<ServiceClients>(bazaar, db, utility, config.ClientMarket);
        api = std::make_unique<API>(db, bazaar, settings, config, clients->analytics(), kRunning);
        clients->connectClients(*api);
        return *clients;
    }

    // Requests sent and not yet answered: the replies still alive below the channel.
    qsizetype requestsInFlight() const {
        // findChildren searches the whole tree below the channel. Finished replies may linger
        // there until they are deleted, hence the filter. A refused request finishes only once the
        // event loop runs, so a count taken right after connecting still includes it.
        const QList<QNetworkReply *> replies = api->findChildren<QNetworkReply *>();
        return std::count_if(replies.begin(), replies.end(),
                             [](const QNetworkReply *reply) { return !reply->isFinished(); });
    }

    // The order of these members matters: the database file lies in the storage, and the settings
    // and the store client are built on the database. They are destroyed in reverse.
    TestStorage storage;
    Database db{storage.file(QStringLiteral("db")), kPassphrase, kRunning};
    AppSettings settings{db};
    ServiceConfiguration config{.ClientMarket = QStringLiteral("myket")};
    Bazaar bazaar{db, StoreBackend::instance(), QStringLiteral("android"), config};
    const Utility utility;
    std::unique_ptr<ServiceClients> clients;
    // Declared after clients so that it is destroyed first, as it was given their analytics.
    std::unique_ptr<API> api;
};

TEST_F(ServiceClientsTest, ClientsKnowTheUserByTheEncodedClientKey) {
    ServiceClients &clients = connectClients();
    EXPECT_EQ(clients.crashReporter().userIdentifier(), kEncodedKey);

    clients.analytics().logEvent(QStringLiteral("view_item"),
                                 {{QStringLiteral("item_id"), QStringLiteral("12")}});
    // The log holds one JSON object per line. Expecting a single line also shows that connecting
    // the clients logs no event of its own.
    const QStringList lines =
        readFile(storage.file(QStringLiteral("analytics.jsonl"))).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    const QJsonObject line = QJsonDocument::fromJson(lines.first().toUtf8()).object();
    EXPECT_EQ(line.value(u"event").toString(), QStringLiteral("view_item"));
    EXPECT_EQ(line.value(u"parameters").toObject().value(u"item_id").toString(),
              QStringLiteral("12"));
    EXPECT_EQ(line.value(u"userId").toString(), kEncodedKey);
    EXPECT_EQ(line.value(u"userProperties").toObject().value(u"client_market").toString(),
              QStringLiteral("myket"));
    EXPECT_TRUE(QDateTime::fromString(line.value(u"time").toString(), Qt::ISODateWithMs).isValid());
}

// An absent optional means that nothing was stored, issued or given. storedNotifid is the token in
// the database, given the one from the launch options. sentAtStart counts the requests made while
// connecting, and refreshed tells whether a token change is announced later.
struct TokenCase {
    const char *name;
    friend std::ostream &operator<<(std::ostream &out, const TokenCase &c) { return out << c.name; }
    std::optional<QString> storedNotifid;
    std::optional<QString> issuedBefore; // the push client's token of the previous run
    std::optional<QString> given;
    qsizetype sentAtStart;
    bool refreshed;
    std::optional<QString> finalNotifid;
};

class PushTokenTest : public ServiceClientsTest, public testing::WithParamInterface<TokenCase> {};

TEST_P(PushTokenTest, TokenIsSentOnceWhenNewAndStoredAtOnce) {
    const TokenCase &c = GetParam();
    // The traces of an earlier run have to be in place before the clients are connected, as the
    // token is compared during that call.
    if (c.storedNotifid) {
        ASSERT_TRUE(db.addSetting(QLatin1String(SettingKey::NotifId), *c.storedNotifid));
    }
    if (c.issuedBefore)
        writeFile(storage.file(QStringLiteral("push-token")), *c.issuedBefore);
    givePushToken(c.given);

    ServiceClients &clients = connectClients();
    EXPECT_EQ(requestsInFlight(), c.sentAtStart);
    if (c.sentAtStart > 0) {
        // The token is stored although no answer has come yet, so storing does not depend on the
        // request's success.
        EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::NotifId)), c.given);
    }

    if (c.refreshed) {
        // The spy is created after connecting and still sees the signal, so a changed token is
        // announced later, from the event loop. The request it causes comes on top of those sent
        // at the start.
        QSignalSpy refreshed(&clients.messaging(), &Messaging::tokenRefreshed);
        ASSERT_TRUE(refreshed.wait());
        EXPECT_EQ(refreshed.first().first().toString(), c.given);
        EXPECT_EQ(requestsInFlight(), c.sentAtStart + 1);
    }
    EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::NotifId)), c.finalNotifid);
    EXPECT_EQ(clients.messaging().token(), c.given);
}

// A token equal to the stored one is not sent. With tok-A issued before and tok-B given, nothing
// goes out at the start and the refresh sends one request. With tok-old stored and no token issued
// before, tok-A goes out at once and no refresh follows.
INSTANTIATE_TEST_SUITE_P(
    Runs, PushTokenTest,
    testing::Values(
        TokenCase{"first_start_with_token", std::nullopt, std::nullopt, QStringLiteral("tok-A"), 1,
                  false, QStringLiteral("tok-A")},
        TokenCase{"same_token_as_sent", QStringLiteral("tok-A"), QStringLiteral("tok-A"),
                  QStringLiteral("tok-A"), 0, false, QStringLiteral("tok-A")},
        TokenCase{"token_changed_between_runs", QStringLiteral("tok-A"), QStringLiteral("tok-A"),
                  QStringLiteral("tok-B"), 0, true, QStringLiteral("tok-B")},
        TokenCase{"stored_value_differs", QStringLiteral("tok-old"), std::nullopt,
                  QStringLiteral("tok-A"), 1, false, QStringLiteral("tok-A")},
        TokenCase{"no_token", std::nullopt, std::nullopt, std::nullopt, 0, false, std::nullopt}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(ServiceClientsTest, FailedTokenRequestIsNotRetriedUntilTheTokenChanges) {
    givePushToken(QStringLiteral("tok-A"));
    ServiceClients &clients = connectClients();
    int noInternet = 0;
    QObject::connect(api.get(), &API::noInternet, [&] { ++noInternet; });
    QSignalSpy finished(api->findChild<QNetworkAccessManager *>(),
                        &QNetworkAccessManager::finished);
    // Runs the event loop until the refused request has ended, so that nothing from the start is
    // in flight any more.
    ASSERT_TRUE(finished.wait());
    EXPECT_EQ(noInternet, 1);
    clients.saveToken(QStringLiteral("tok-A"));
    // Any new request would be counted here. There is none, because the token equals the stored
    // one, even though sending it had failed.
    EXPECT_EQ(requestsInFlight(), 0);
    EXPECT_EQ(db.settingValue(QLatin1String(SettingKey::NotifId)), QStringLiteral("tok-A"));
}

TEST(CrashReporterTest, FatalSignalLeavesAReportWithTheUserAndNoCredential) {
    TestStorage storage;
    const QString report = storage.file(QStringLiteral("crash-report.txt"));
    {
        const std::unique_ptr<CrashReporter> reporter =
            CrashReporter::create(QStringLiteral("1.4.2"), QStringLiteral("debian 12 linux"));
        // Set twice on purpose: the report must name the last user, not the first.
        reporter->setUserIdentifier(QStringLiteral("first"));
        reporter->setUserIdentifier(kEncodedKey);
        // The child is a plain fork, so it crashes with the handler exactly as installed here.
        GTEST_FLAG_SET(death_test_style, "fast");
        // The crash happens in a forked child, while this process goes on and reads the file the
        // child wrote. KilledBySignal also demands that the handler lets the signal end the
        // process after writing; a normal exit would fail the test.
        EXPECT_EXIT(std::raise(SIGSEGV), testing::KilledBySignal(SIGSEGV), "");
    }
    const QString text = readFile(report);
    EXPECT_TRUE(text.startsWith(u"Pelorin crash report\nversion: 1.4.2\nsystem: debian 12 linux\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"\nuser: " + kEncodedKey + u'\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("\nsignal: %1\n").arg(SIGSEGV)));
    EXPECT_TRUE(text.contains(u"\nbacktrace:\n"));
    for (const char *secret :
         {ConfigKey::GuestKey, ConfigKey::DownloadCredential, ConfigKey::DbPassphrase}) {
        const QString value = Configuration::instance().value(secret);
        // An empty value is contained in any text, so the check below would say nothing about the
        // report.
        ASSERT_FALSE(value.isEmpty());
        // On failure this prints the name of the setting, not its value.
        EXPECT_FALSE(text.contains(value)) << secret;
    }
}

TEST(CrashReporterTest, NoCrashNoReport) {
    TestStorage storage;
    {
        const std::unique_ptr<CrashReporter> reporter =
            CrashReporter::create(QStringLiteral("1.4.2"), QStringLiteral("debian 12 linux"));
        reporter->setUserIdentifier(kEncodedKey);
    }
    // Creating a reporter, naming a user and destroying it must not leave a report; only a crash
    // does.
    EXPECT_FALSE(QFile::exists(storage.file(QStringLiteral("crash-report.txt"))));
}

} // namespace
