/*
 * Runs the API against a real development server that serves a test catalogue over TLS, then
 * checks three sides: the events announced, the rows stored in the database and the requests the
 * server wrote down. The server and catalogue are shared by the tests of a suite, while the
 * database, settings and API are built anew for each test. A derived fixture repeats the setup
 * without trusting the development authority, to see the login fail.
 */
#include "core/API.h"
#include "core/AppSettings.h"
#include "core/Bazaar.h"
#include "core/Database.h"
#include "core/Inflater.h"
#include "core/ServiceConfiguration.h"
#include "core/SettingKeys.h"
#include "integration/api_TestCatalogue.h"
#include "platform/StoreBackend.h"
#include "support/ApiEvents.h"
#include "support/RecordingAnalytics.h"
#include "unit/api_EventRecorder.h"
#include "utils/Configuration.h"
#include "utils/Utility.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kPassphrase = QStringLiteral("TestPassphr4se");
// Recording all of these lets a comparison of types() also catch events that a test did not
// expect.
const QList<Event> kAll = {NoInternet,  LoginSuccess, LoginFailure,
                           ForceUpdate, ChartSuccess, ItemInfoSuccess};

// Reads a file with one JSON object per line. A file that cannot be opened gives an empty list, so
// callers assert that it is not empty before taking last(). The empty piece after the final
// newline is skipped.
QList<QJsonObject> records(const QString &path) {
    QList<QJsonObject> lines;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return lines;
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (!line.isEmpty())
            lines.append(QJsonDocument::fromJson(line).object());
    }
    return lines;
}

class ServiceTest : public testing::Test {
protected:
    // GoogleTest calls this once per suite, so the derived fixture's suite starts a server of its
    // own. release() hands the server to the static pointer, and TearDownTestSuite deletes it.
    static void SetUpTestSuite() {
        s_catalogue = new TestCatalogue;
        QString error;
        s_server = s_catalogue->startServer(&error).release();
        ASSERT_TRUE(s_server) << error.toStdString();
    }
    static void TearDownTestSuite() {
        // The server goes first because it was started from the catalogue.
        delete s_server;
        delete s_catalogue;
        s_server = nullptr;
        s_catalogue = nullptr;
    }

    void SetUp() override {
        // The server's port is needed just below, so a server that did not start ends the setup
        // here.
        ASSERT_TRUE(s_server);
        // The application reaches the service through its settings, trusting only the
        // development authority in addition to the system's.
        Configuration::instance().setValue(ConfigKey::Domain,
                                           QStringLiteral("127.0.0.1:%1").arg(s_server->port()));
        Configuration::instance().setValue(ConfigKey::CaFile,
                                           trustDevelopmentCa() ? DevServer::caFile() : QString());
        const auto *test = testing::UnitTest::GetInstance()->current_test_info();
        // A device of its own per test, as the service remembers which devices logged in.
        db = std::make_unique<Database>(dir.filePath(QStringLiteral("db")), kPassphrase,
                                        utility.getVersion());
        // The key is cut to 40 characters, so test names must differ within that length.
        // LoginStoresTheCatalogueAndTheServiceClock has 41 and loses its last letter.
        db->addSetting(QLatin1String(SettingKey::ClientKey),
                       QString::fromLatin1(test->name()).left(40));
        settings = std::make_unique<AppSettings>(*db);
        // Built from the global configuration, so the domain with the server's port has to be set
        // before this line.
        config = ServiceConfiguration::fromBuild(Configuration::instance());
        bazaar = std::make_unique<Bazaar>(*db, StoreBackend::instance(), QStringLiteral("android"),
                                          config);
        api =
            std::make_unique<API>(*db, *bazaar, *settings, config, analytics, utility.getVersion());
        // The API has been constructed with the CA file by now; clearing it keeps the setting from
        // leaking into other tests.
        Configuration::instance().setValue(ConfigKey::CaFile, QString());
    }

    // Asked from SetUp rather than from a constructor, so a derived fixture's override takes
    // effect.
    virtual bool trustDevelopmentCa() const { return true; }

    // Uses a recorder of its own, so a test that creates its recorder afterwards does not see the
    // login's events. A recorder created earlier does see them.
    void logIn() {
        EventRecorder events(*api, kAll);
        api->login();
        ASSERT_TRUE(events.waitFor(LoginSuccess)) << events.names().toStdString();
    }

    // Runs the event loop until the next of the API's replies has been handled.
    bool waitForReply() {
        // Call this directly after sending a request. The spy starts listening only now, which is
        // early enough because replies are delivered by the event loop, and that runs inside
        // wait(). It gives up after 20 seconds and returns false.
        QSignalSpy finished(api->findChild<QNetworkAccessManager *>(),
                            &QNetworkAccessManager::finished);
        return finished.wait(20000);
    }

    // A field of the stored item, none when the item is not stored.
    template <typename Field>
    std::optional<Field> itemField(const char *id, Field ItemRecord::*field) {
        const auto item = db->getItem(QLatin1String(id));
        if (!item)
            return std::nullopt;
        // The member pointer picks the field, so itemField("103", &ItemRecord::status) yields the
        // status of item 103.
        return (*item).*field;
    }

    static inline TestCatalogue *s_catalogue = nullptr;
    static inline DevServer *s_server = nullptr;
    // Declared before the database and the objects built on it: members are destroyed in reverse
    // order, so the API goes first and the folder outlives the open file.
    QTemporaryDir dir;
    const Utility utility;
    std::unique_ptr<Database> db;
    std::unique_ptr<AppSettings> settings;
    ServiceConfiguration config;
    RecordingAnalytics analytics;
    std::unique_ptr<Bazaar> bazaar;
    std::unique_ptr<API> api;
};

TEST_F(ServiceTest, LoginStoresTheCatalogueAndTheServiceClock) {
    EventRecorder events(*api, kAll);
    api->login();
    ASSERT_TRUE(events.waitFor(LoginSuccess));
    EXPECT_EQ(events.types(), QList{LoginSuccess});
    EXPECT_FALSE(db->inTransaction());
    // Several ids share this one setting, separated by semicolons; "sleep" is looked up as a chart
    // below.
    EXPECT_EQ(db->settingValue(QLatin1String(SettingKey::HomePage)),
              QStringLiteral("slider;sleep"));
    EXPECT_EQ(db->settingValue(QLatin1String(SettingKey::Version)), QStringLiteral("1004002"));
    EXPECT_EQ(db->settingValue(QLatin1String(SettingKey::ForceUpdate)), QStringLiteral("false"));
    // The one argument fills both places, so a service clock of 1500000000 would be stored as
    // "1500000000;1500000000".
    EXPECT_EQ(db->settingValue(QLatin1String(SettingKey::LastLoginTime)),
              QStringLiteral("%1;%1").arg(TestCatalogue::ServiceNow));
    // The application's time follows the service's clock, not the clock of the machine running the
    // test.
    EXPECT_EQ(settings->now(), TestCatalogue::ServiceNow);
    EXPECT_EQ(itemField("101", &ItemRecord::name), QStringLiteral("قصه 101"));
    EXPECT_EQ(itemField("103", &ItemRecord::status), QStringLiteral("download"));
    // The chart below lists 104 although the login brought no record for it, so a chart may name
    // items that are not stored yet.
    EXPECT_EQ(itemField("104", &ItemRecord::status), std::nullopt);
    const auto chart = db->getChart(QStringLiteral("sleep"));
    ASSERT_TRUE(chart);
    EXPECT_EQ(chart->items, (QStringList{QStringLiteral("103"), QStringLiteral("104")}));
    EXPECT_EQ(chart->name, QStringLiteral("لالایی"));

    const QList<QJsonObject> logins =
        records(s_server->recordDir() + QStringLiteral("/logins.jsonl"));
    ASSERT_FALSE(logins.isEmpty());
    // The server is shared by the suite, so the file can hold logins of earlier tests; the last
    // line is this test's.
    const QJsonObject sent = logins.last();
    EXPECT_EQ(sent.value(u"agegroup").toString(), QStringLiteral("0"));
    EXPECT_EQ(sent.value(u"clienttype").toString(), QStringLiteral("android"));
    EXPECT_EQ(sent.value(u"clientversion").toString(), QString::number(utility.getVersion()));
    EXPECT_EQ(sent.value(u"sdkversion").toString(), QStringLiteral("30"));
    EXPECT_EQ(sent.value(u"clientmarket").toString(), config.ClientMarket);
    EXPECT_EQ(sent.value(u"notifid").toString(), QString());
}

TEST_F(ServiceTest, ItemInfoAfterLoginStoresTheDetails) {
    logIn();
    EventRecorder events(*api, kAll);
    api->itemInfo(QStringLiteral("102"));
    ASSERT_TRUE(events.waitFor(ItemInfoSuccess));
    EXPECT_EQ(events.types(), QList{ItemInfoSuccess});
    // The event carries the id of the item whose details arrived.
    EXPECT_EQ(events.events().front().text(0), QStringLiteral("102"));
    EXPECT_EQ(itemField("102", &ItemRecord::description), QStringLiteral("شرح"));
    EXPECT_EQ(itemField("102", &ItemRecord::modificationtime), 1499950000);
    EXPECT_EQ(itemField("102", &ItemRecord::copyright), QStringLiteral("a|b"));
}

TEST_F(ServiceTest, ChartFetchStoresTheItemsTheLoginLeftOut) {
    logIn();
    EventRecorder events(*api, kAll);
    api->getChart(QStringLiteral("sleep"));
    ASSERT_TRUE(events.waitFor(ChartSuccess));
    EXPECT_EQ(events.types(), QList{ChartSuccess});
    EXPECT_EQ(itemField("104", &ItemRecord::status), QStringLiteral("download"));
    // Fetching a chart stores the item but not its details; item 102 above gets its modification
    // time from itemInfo.
    EXPECT_EQ(itemField("104", &ItemRecord::modificationtime), 0);
}

// One recorder spans both refusals and the login between them, so the final list proves that each
// refused request announced NoInternet a single time.
TEST_F(ServiceTest, RefusedAndUnknownRequestsAnnounceNoInternetOnlyOnce) {
    // Before any login the device is unknown to the service: 401.
    EventRecorder events(*api, kAll);
    api->itemInfo(QStringLiteral("101"));
    ASSERT_TRUE(events.waitFor(NoInternet));
    logIn();
    // A 404 with a JSON message.
    api->getChart(QStringLiteral("nonexistent"));
    // The count includes the NoInternet from before the login, so this waits for the second one.
    ASSERT_TRUE(events.waitFor(NoInternet, 2));
    EXPECT_EQ(events.types(), (QList{NoInternet, LoginSuccess, NoInternet}));
    // The login stored item 101, and the refused itemInfo added no details to it.
    EXPECT_EQ(itemField("101", &ItemRecord::modificationtime), 0);
}

TEST_F(ServiceTest, CommentAndTokenArriveExactlyAsGiven) {
    logIn();
    // Holds characters that careless form encoding would change: a bare plus sign decodes to a
    // space and a bare ampersand ends the field. The zero-width non-joiner checks that non-ASCII
    // text survives as well.
    const QString text = QStringLiteral("خیلی\u200cخوب بود! 1+1=2 & a/b");
    api->comment(QStringLiteral("101"), text);
    // Waiting for the reply ensures that the server has handled the comment before its record file
    // is read.
    ASSERT_TRUE(waitForReply());
    api->setToken(QStringLiteral("tok/en+=="));
    ASSERT_TRUE(waitForReply());

    const QList<QJsonObject> comments =
        records(s_server->recordDir() + QStringLiteral("/comments.jsonl"));
    ASSERT_FALSE(comments.isEmpty());
    EXPECT_EQ(comments.last().value(u"text").toString(), text);
    EXPECT_EQ(comments.last().value(u"itemid").toString(), QStringLiteral("101"));
    const QList<QJsonObject> tokens =
        records(s_server->recordDir() + QStringLiteral("/tokens.jsonl"));
    ASSERT_FALSE(tokens.isEmpty());
    EXPECT_EQ(tokens.last().value(u"notifid").toString(), QStringLiteral("tok/en+=="));
}

// Asks the server directly instead of through the API's channel, so the compressed bytes stay
// visible, and then decodes them with Inflater and API::parseBody. The header from
// getGuestAuthHeader() authorizes the request.
TEST_F(ServiceTest, ServiceCompressesWhatTheChannelAccepts) {
    // The channel asks for gzip,deflate and inflates by itself; the service takes it at its word.
    const DevServer::Reply reply = s_server->get(
        QStringLiteral("/api/users/login?clientkey=YWI%3D"),
        {{"Authorization", api->getGuestAuthHeader().value}, {"Accept-Encoding", "gzip,deflate"}});
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.headers.value("content-encoding"), "gzip");
    const Inflater::Result decoded =
        Inflater::decode(reply.headers.value("content-encoding"), reply.body);
    ASSERT_TRUE(decoded.body);
    const auto answer = API::parseBody(*decoded.body);
    ASSERT_TRUE(answer && answer->isObject());
    EXPECT_TRUE(answer->toObject().contains(u"charts"));
}

class UntrustedServiceTest : public ServiceTest {
protected:
    bool trustDevelopmentCa() const override { return false; }
};

TEST_F(UntrustedServiceTest, AnUntrustedCertificateFailsTheLogin) {
    EventRecorder events(*api, kAll);
    api->login();
    ASSERT_TRUE(events.waitFor(LoginFailure));
    // The TLS handshake fails before any HTTP answer exists, so the login ends like other failed
    // requests: NoInternet first, then LoginFailure.
    EXPECT_EQ(events.types(), (QList{NoInternet, LoginFailure}));
    EXPECT_EQ(db->settingValue(QLatin1String(SettingKey::HomePage)), std::nullopt);
}

} // namespace
