// The development service's API endpoints: answer shapes, authentication, compression.

#include "support/DevServer.h"
#include "utils/Configuration.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>
#include <zlib.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 ServiceNow = 1700000000;

enum class Auth { None, Guest, WrongGuest, GuestWithPassword, Device, UnknownDevice, Malformed };
enum class Shape { Login, ChartList, ItemInfo, Ok, Message };

const QByteArray DeviceKey = QByteArrayLiteral("device-key-1").toBase64();

QByteArray basic(const QByteArray &user, const QByteArray &password = {}) {
    return "Basic " + QByteArray(user + ':' + password).toBase64();
}

QByteArray authorization(Auth auth) {
    const QByteArray guest = Configuration::instance().value(ConfigKey::GuestKey).toLatin1();
    QByteArray wrongGuest = guest;
    wrongGuest[0] = wrongGuest[0] == 'A' ? 'B' : 'A';
    switch (auth) {
    case Auth::None:
        return {};
    case Auth::Guest:
        return basic(guest);
    case Auth::WrongGuest:
        return basic(wrongGuest);
    case Auth::GuestWithPassword:
        return basic(guest, "x");
    case Auth::Device:
        return basic(DeviceKey);
    case Auth::UnknownDevice:
        return basic(QByteArrayLiteral("another-device").toBase64());
    case Auth::Malformed:
        return QByteArrayLiteral("Basic !!!");
    }
    return {};
}

DevServer::Headers headersFor(Auth auth, const QByteArray &acceptEncoding = "identity") {
    DevServer::Headers headers{{"Accept-Encoding", acceptEncoding}};
    if (auth != Auth::None)
        headers.append({"Authorization", authorization(auth)});
    return headers;
}

QString encoded(const QString &text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

// A small catalogue: a slider, a second chart whose login answer carries one item only.
bool writeCatalogue(const QString &folder) {
    const auto item = [](const char *id, const QString &name, const char *type) {
        return QJsonObject{{u"itemid"_s, QLatin1String(id)},
                           {u"name"_s, name},
                           {u"price"_s, 0},
                           {u"type"_s, QLatin1String(type)},
                           {u"selltype"_s, u"free"_s},
                           {u"installcount"_s, 12},
                           {u"avgrate"_s, 4.5},
                           {u"creationtime"_s, -3600},
                           {u"description"_s, u"توضیح"_s},
                           {u"developer"_s, u"پلورین"_s},
                           {u"modificationtime"_s, 1690000000},
                           {u"filesize"_s, 4096},
                           {u"tag"_s, u"قصه"_s},
                           {u"copyright"_s, u"خط یک|خط دو"_s},
                           {u"offerrate"_s, 1}};
    };
    const QJsonObject catalogue{
        {u"update"_s, QJsonObject{{u"version"_s, u"1004003"_s}, {u"forceupdate"_s, u"false"_s}}},
        {u"charts"_s, QJsonArray{QJsonObject{{u"chartid"_s, u"slider"_s},
                                             {u"name"_s, u"ویژه"_s},
                                             {u"items"_s, QJsonArray{u"11"_s, u"12"_s}}},
                                 QJsonObject{{u"chartid"_s, u"songs"_s},
                                             {u"name"_s, u"آهنگ‌ها"_s},
                                             {u"items"_s, QJsonArray{u"12"_s, u"13"_s, u"11"_s}},
                                             {u"loginItems"_s, 1}}}},
        {u"items"_s,
         QJsonArray{item("11", u"قصه‌ی ماه"_s, "story"),
                    item("12", u"آهنگ باران"_s, "song"), item("13", u"لالایی"_s, "lullaby")}}};
    QFile file(folder + u"/catalogue.json"_s);
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(catalogue).toJson()) > 0;
}

void expectCatalogueItem(const QJsonObject &item) {
    EXPECT_TRUE(item.value(u"itemid").isString());
    EXPECT_TRUE(item.value(u"name").isString());
    EXPECT_TRUE(item.value(u"type").isString());
    EXPECT_TRUE(item.value(u"selltype").isString());
    EXPECT_TRUE(item.value(u"price").isDouble());
    EXPECT_TRUE(item.value(u"installcount").isDouble());
    EXPECT_TRUE(item.value(u"avgrate").isDouble());
    // The catalogue's -3600 is relative to the service clock.
    EXPECT_EQ(item.value(u"creationtime").toInteger(), ServiceNow - 3600);
}

void expectShape(Shape shape, const QJsonDocument &document) {
    switch (shape) {
    case Shape::Login: {
        ASSERT_TRUE(document.isObject());
        const QJsonObject answer = document.object();
        EXPECT_EQ(answer.value(u"update").toObject().value(u"version").toString(), u"1004003"_s);
        EXPECT_TRUE(QRegularExpression(u"^\\d+;\\d+$"_s)
                        .match(answer.value(u"lastlogintime").toString())
                        .hasMatch());
        EXPECT_TRUE(answer.value(u"lastlogintime")
                        .toString()
                        .startsWith(QString::number(ServiceNow) + u';'));
        const QJsonArray charts = answer.value(u"charts").toArray();
        ASSERT_EQ(charts.size(), 2);
        EXPECT_EQ(charts[0].toObject().value(u"chartid").toString(), u"slider"_s);
        EXPECT_EQ(charts[0].toObject().value(u"itemsStr").toString(), u"11;12"_s);
        EXPECT_EQ(charts[1].toObject().value(u"itemsStr").toString(), u"12;13;11"_s);
        EXPECT_EQ(charts[1].toObject().value(u"items").toArray().size(), 1);
        for (const QJsonValue &chart : charts) {
            EXPECT_TRUE(chart.toObject().value(u"name").isString());
            for (const QJsonValue &item : chart.toObject().value(u"items").toArray())
                expectCatalogueItem(item.toObject());
        }
        break;
    }
    case Shape::ChartList:
        ASSERT_TRUE(document.isArray());
        EXPECT_FALSE(document.array().isEmpty());
        for (const QJsonValue &item : document.array())
            expectCatalogueItem(item.toObject());
        break;
    case Shape::ItemInfo: {
        ASSERT_TRUE(document.isObject());
        const QJsonObject info = document.object();
        EXPECT_EQ(info.value(u"creationtime").toInteger(), ServiceNow - 3600);
        EXPECT_EQ(info.value(u"modificationtime").toInteger(), 1690000000);
        EXPECT_EQ(info.value(u"filesize").toInteger(), 4096);
        EXPECT_EQ(info.value(u"offerrate").toInt(), 1);
        EXPECT_EQ(info.value(u"copyright").toString(), u"خط یک|خط دو"_s);
        for (const char *member : {"description", "developer", "tag"})
            EXPECT_TRUE(info.value(QLatin1String(member)).isString()) << member;
        break;
    }
    case Shape::Ok:
        ASSERT_TRUE(document.isObject());
        EXPECT_EQ(document.object().value(u"result").toString(), u"ok"_s);
        break;
    case Shape::Message:
        ASSERT_TRUE(document.isObject());
        EXPECT_FALSE(document.object().value(u"message").toString().isEmpty());
        break;
    }
}

QByteArray inflate(const QByteArray &input, int windowBits) {
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK)
        return {};
    QByteArray output;
    char buffer[4096];
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    stream.avail_in = static_cast<uInt>(input.size());
    int result = Z_OK;
    while (result == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        result = ::inflate(&stream, Z_NO_FLUSH);
        output.append(buffer, static_cast<qsizetype>(sizeof buffer - stream.avail_out));
    }
    inflateEnd(&stream);
    return result == Z_STREAM_END ? output : QByteArray();
}

class ServerApiTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_catalogue = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(writeCatalogue(s_catalogue->path()));
        s_server = std::make_unique<DevServer>(
            s_catalogue->path(), QStringList{u"--now"_s, QString::number(ServiceNow)});
        QString error;
        ASSERT_TRUE(s_server->start(&error)) << error.toStdString();
        // The device logs in once, so that its user authentication is known.
        const auto login = s_server->get(u"/api/users/login?clientkey="_s +
                                             encoded(QString::fromLatin1(DeviceKey)),
                                         headersFor(Auth::Guest));
        ASSERT_EQ(login.status, 200);
    }
    static void TearDownTestSuite() {
        s_server.reset();
        s_catalogue.reset();
    }

    static std::unique_ptr<QTemporaryDir> s_catalogue;
    static std::unique_ptr<DevServer> s_server;
};

std::unique_ptr<QTemporaryDir> ServerApiTest::s_catalogue;
std::unique_ptr<DevServer> ServerApiTest::s_server;

struct EndpointCase {
    const char *name;
    QString pathAndQuery;
    Auth auth;
    int status;
    Shape shape;
};

void PrintTo(const EndpointCase &c, std::ostream *os) {
    *os << c.name;
}

class ServerEndpointTest : public ServerApiTest,
                           public testing::WithParamInterface<EndpointCase> {};

TEST_P(ServerEndpointTest, AnswersWithItsShapeAndStatus) {
    const EndpointCase &c = GetParam();
    const auto reply = s_server->get(c.pathAndQuery, headersFor(c.auth));
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.headers.value("content-type"), "application/json; charset=utf-8");
    if (c.status == 401) {
        EXPECT_TRUE(reply.headers.value("www-authenticate").startsWith("Basic"));
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    expectShape(c.shape, document);
}

const QString Login = u"/api/users/login?agegroup=0&clienttype=android&clientversion=1004002"
                      u"&sdkversion=30&clientmarket=myket&notifid=&clientkey="_s;
const QString Device = encoded(QString::fromLatin1(DeviceKey));

INSTANTIATE_TEST_SUITE_P(
    Endpoints, ServerEndpointTest,
    testing::Values(
        EndpointCase{"LoginAsGuest", Login + Device, Auth::Guest, 200, Shape::Login},
        EndpointCase{"LoginWithoutAuth", Login + Device, Auth::None, 401, Shape::Message},
        EndpointCase{"LoginWrongGuest", Login + Device, Auth::WrongGuest, 401, Shape::Message},
        EndpointCase{"LoginGuestPassword", Login + Device, Auth::GuestWithPassword, 401,
                     Shape::Message},
        EndpointCase{"LoginAsDevice", Login + Device, Auth::Device, 401, Shape::Message},
        EndpointCase{"LoginMalformedAuth", Login + Device, Auth::Malformed, 401, Shape::Message},
        EndpointCase{"LoginWithoutClientKey", u"/api/users/login"_s, Auth::Guest, 400,
                     Shape::Message},
        EndpointCase{"LoginClientKeyNotBase64", Login + u"%25%25"_s, Auth::Guest, 400,
                     Shape::Message},
        EndpointCase{"TokenAsDevice", u"/api/users/settoken?notifid=tok-1&clientkey="_s + Device,
                     Auth::Device, 200, Shape::Ok},
        EndpointCase{"TokenWithoutAuth", u"/api/users/settoken?notifid=t&clientkey="_s + Device,
                     Auth::None, 401, Shape::Message},
        EndpointCase{"TokenAsGuest", u"/api/users/settoken?notifid=t&clientkey="_s + Device,
                     Auth::Guest, 401, Shape::Message},
        EndpointCase{"TokenUnknownDevice", u"/api/users/settoken?notifid=t&clientkey="_s + Device,
                     Auth::UnknownDevice, 401, Shape::Message},
        EndpointCase{"TokenForAnotherKey", u"/api/users/settoken?notifid=t&clientkey=b3RoZXI%3D"_s,
                     Auth::Device, 403, Shape::Message},
        EndpointCase{"TokenWithoutNotifid", u"/api/users/settoken?clientkey="_s + Device,
                     Auth::Device, 400, Shape::Message},
        EndpointCase{"InfoAsDevice", u"/api/items/info?itemid=11"_s, Auth::Device, 200,
                     Shape::ItemInfo},
        EndpointCase{"InfoUnknownItem", u"/api/items/info?itemid=99"_s, Auth::Device, 404,
                     Shape::Message},
        EndpointCase{"InfoWithoutAuth", u"/api/items/info?itemid=11"_s, Auth::None, 401,
                     Shape::Message},
        EndpointCase{"ChartAsDevice", u"/api/charts/get?chartid=songs&offset=0&limit=10000"_s,
                     Auth::Device, 200, Shape::ChartList},
        EndpointCase{"ChartUnknown", u"/api/charts/get?chartid=none&offset=0&limit=10"_s,
                     Auth::Device, 404, Shape::Message},
        EndpointCase{"ChartBadOffset", u"/api/charts/get?chartid=songs&offset=x&limit=10"_s,
                     Auth::Device, 400, Shape::Message},
        EndpointCase{"ChartWrongGuest", u"/api/charts/get?chartid=songs&offset=0&limit=10"_s,
                     Auth::WrongGuest, 401, Shape::Message},
        EndpointCase{"CommentOnItem",
                     u"/api/comments/add?itemid=12&text=%D8%B9%D8%A7%D9%84%DB%8C"_s, Auth::Device,
                     200, Shape::Ok},
        EndpointCase{"CommentOnApplication", u"/api/comments/add?itemid=&text=hello"_s,
                     Auth::Device, 200, Shape::Ok},
        EndpointCase{"CommentUnknownItem", u"/api/comments/add?itemid=99&text=hello"_s,
                     Auth::Device, 404, Shape::Message},
        EndpointCase{"CommentEmptyText", u"/api/comments/add?itemid=12&text="_s, Auth::Device, 400,
                     Shape::Message},
        EndpointCase{"CommentWithoutAuth", u"/api/comments/add?itemid=12&text=hello"_s, Auth::None,
                     401, Shape::Message},
        EndpointCase{"FaultStatus500", u"/api/items/info?itemid=11&fault=status:500"_s,
                     Auth::Device, 500, Shape::Message},
        EndpointCase{"FaultUnknown", u"/api/items/info?itemid=11&fault=melt"_s, Auth::Device, 400,
                     Shape::Message}),
    [](const testing::TestParamInfo<EndpointCase> &info) { return std::string(info.param.name); });

TEST_F(ServerApiTest, ChartAnswersTheAskedWindow) {
    const auto reply = s_server->get(u"/api/charts/get?chartid=songs&offset=1&limit=1"_s,
                                     headersFor(Auth::Device));
    ASSERT_EQ(reply.status, 200);
    const QJsonArray items = QJsonDocument::fromJson(reply.body).array();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].toObject().value(u"itemid").toString(), u"13"_s);
}

TEST_F(ServerApiTest, PersianCommentIsRecordedAsSent) {
    const QString text = u"خیلی قشنگ بود 🌙 +/="_s;
    const auto reply = s_server->get(u"/api/comments/add?itemid=11&text="_s + encoded(text),
                                     headersFor(Auth::Device));
    ASSERT_EQ(reply.status, 200);
    QFile records(s_server->recordDir() + u"/comments.jsonl"_s);
    ASSERT_TRUE(records.open(QIODevice::ReadOnly));
    bool found = false;
    for (const QByteArray &line : records.readAll().split('\n')) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        found = found || (entry.value(u"itemid").toString() == u"11"_s &&
                          entry.value(u"text").toString() == text);
    }
    EXPECT_TRUE(found);
}

TEST_F(ServerApiTest, LogHoldsNoCredential) {
    s_server->get(Login + Device, headersFor(Auth::Guest));
    QFile log(s_server->logFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    EXPECT_TRUE(text.contains("/api/users/login"));
    const QByteArray guest = Configuration::instance().value(ConfigKey::GuestKey).toLatin1();
    EXPECT_FALSE(text.contains(guest));
    EXPECT_FALSE(text.contains(DeviceKey));
    EXPECT_FALSE(text.contains(authorization(Auth::Guest).mid(6)));
}

struct EncodingCase {
    const char *name;
    QByteArray acceptEncoding;
    QByteArray contentEncoding;
    int windowBits; // for zlib's inflate; 0 for a plain body
};

void PrintTo(const EncodingCase &c, std::ostream *os) {
    *os << c.name;
}

class ServerEncodingTest : public ServerApiTest,
                           public testing::WithParamInterface<EncodingCase> {};

TEST_P(ServerEncodingTest, CompressedAnswerDecodesToThePlainOne) {
    const EncodingCase &c = GetParam();
    const QString path = u"/api/items/info?itemid=11"_s;
    const auto plain = s_server->get(path, headersFor(Auth::Device, "identity"));
    const auto reply = s_server->get(path, headersFor(Auth::Device, c.acceptEncoding));
    ASSERT_EQ(reply.status, 200);
    EXPECT_EQ(reply.headers.value("content-encoding"), c.contentEncoding);
    const QByteArray body = c.windowBits == 0 ? reply.body : inflate(reply.body, c.windowBits);
    EXPECT_EQ(body, plain.body);
    EXPECT_TRUE(QJsonDocument::fromJson(body).isObject());
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, ServerEncodingTest,
    testing::Values(EncodingCase{"GzipAndDeflate", "gzip,deflate", "gzip", 15 + 16},
                    EncodingCase{"DeflateOnly", "deflate", "deflate", 15},
                    EncodingCase{"GzipRefused", "gzip;q=0, deflate", "deflate", 15},
                    EncodingCase{"Identity", "identity", "", 0}),
    [](const testing::TestParamInfo<EncodingCase> &info) { return std::string(info.param.name); });

} // namespace
