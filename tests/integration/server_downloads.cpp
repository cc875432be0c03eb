// The development service's packages and images: Range, If-Modified-Since, authentication,
// fault modes and paths that try to leave the catalogue folder.

#include "support/DevServer.h"
#include "utils/Configuration.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSslSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype PackageSize = 4096;

enum class Auth { None, Download, Wrong };

QByteArray packageBytes() {
    QByteArray bytes(PackageSize, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 31 + i / 256) & 0xFF);
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(path.section(u'/', 0, -2));
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// One item with a package at 1x, its thumbnail and slide, and a file outside the served
// folders that no request may reach.
bool writeCatalogue(const QString &folder) {
    const QByteArray catalogue = R"({"charts":[{"chartid":"slider","name":"s","items":["7"]}],
        "items":[{"itemid":"7","name":"n","price":0,"type":"game","selltype":"free",
                  "installcount":0,"avgrate":0,"creationtime":1}]})";
    return writeFile(folder + u"/catalogue.json"_s, catalogue) &&
           writeFile(folder + u"/packages/1x/7.zip"_s, packageBytes()) &&
           writeFile(folder + u"/img/7_1x.jpg"_s, "thumbnail") &&
           writeFile(folder + u"/slides/7_3x.jpg"_s, "slide") &&
           writeFile(folder + u"/secret.txt"_s, "outside");
}

QByteArray httpDate(const QDateTime &time) {
    return QLocale::c().toString(time.toUTC(), u"ddd, dd MMM yyyy HH:mm:ss 'GMT'"_s).toLatin1();
}

struct DownloadCase {
    const char *name;
    QString pathAndQuery;
    Auth auth;
    QByteArray range;
    // Seconds from now for If-Modified-Since; none sends no header.
    std::optional<qint64> modifiedSinceOffset;
    int status;
    QByteArray contentRange;
    // The expected body: a slice of the package, or none for an empty body.
    qsizetype bodyStart;
    qsizetype bodyLength;
    // The connection drops before the announced length has arrived.
    bool broken = false;
};

void PrintTo(const DownloadCase &c, std::ostream *os) {
    *os << c.name;
}

class ServedCatalogueTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_catalogue = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(writeCatalogue(s_catalogue->path()));
        s_server = std::make_unique<DevServer>(s_catalogue->path());
        QString error;
        ASSERT_TRUE(s_server->start(&error)) << error.toStdString();
    }
    static void TearDownTestSuite() {
        s_server.reset();
        s_catalogue.reset();
    }

    static std::unique_ptr<QTemporaryDir> s_catalogue;
    static std::unique_ptr<DevServer> s_server;
};

std::unique_ptr<QTemporaryDir> ServedCatalogueTest::s_catalogue;
std::unique_ptr<DevServer> ServedCatalogueTest::s_server;

class ServerDownloadTest : public ServedCatalogueTest,
                           public testing::WithParamInterface<DownloadCase> {};

DevServer::Headers headersFor(const DownloadCase &c) {
    DevServer::Headers headers;
    const QByteArray credential =
        Configuration::instance().value(ConfigKey::DownloadCredential).toLatin1();
    if (c.auth == Auth::Download)
        headers.append({"Authorization", "Basic " + credential});
    else if (c.auth == Auth::Wrong)
        headers.append({"Authorization", "Basic " + QByteArray("pelorin-dev:wrong").toBase64()});
    if (!c.range.isEmpty())
        headers.append({"Range", c.range});
    if (c.modifiedSinceOffset)
        headers.append({"If-Modified-Since",
                        httpDate(QDateTime::currentDateTimeUtc().addSecs(*c.modifiedSinceOffset))});
    return headers;
}

TEST_P(ServerDownloadTest, AnswersAsTheCaseSays) {
    const DownloadCase &c = GetParam();
    const auto reply = s_server->get(c.pathAndQuery, headersFor(c));
    EXPECT_EQ(reply.status, c.status);
    EXPECT_EQ(reply.headers.value("content-range"), c.contentRange);
    if (c.broken) {
        EXPECT_NE(reply.error, QNetworkReply::NoError);
        EXPECT_EQ(reply.body, packageBytes().mid(c.bodyStart, c.bodyLength));
        return;
    }
    if (c.status == 200 || c.status == 206) {
        EXPECT_EQ(reply.error, QNetworkReply::NoError);
        EXPECT_EQ(reply.body, packageBytes().mid(c.bodyStart, c.bodyLength));
        EXPECT_FALSE(reply.headers.value("last-modified").isEmpty());
        // Packages travel as they are, even to a client that accepts gzip.
        EXPECT_FALSE(reply.headers.contains("content-encoding"));
    }
}

const QString Package = u"/items/1x/7"_s;
constexpr qint64 Day = 86400;

INSTANTIATE_TEST_SUITE_P(
    Packages, ServerDownloadTest,
    testing::Values(
        DownloadCase{"Whole", Package, Auth::Download, {}, {}, 200, {}, 0, PackageSize},
        DownloadCase{"RangeFromStart",
                     Package,
                     Auth::Download,
                     "bytes=0-",
                     {},
                     206,
                     "bytes 0-4095/4096",
                     0,
                     PackageSize},
        DownloadCase{"RangeResumed",
                     Package,
                     Auth::Download,
                     "bytes=1000-",
                     {},
                     206,
                     "bytes 1000-4095/4096",
                     1000,
                     PackageSize - 1000},
        DownloadCase{"RangeBounded",
                     Package,
                     Auth::Download,
                     "bytes=10-19",
                     {},
                     206,
                     "bytes 10-19/4096",
                     10,
                     10},
        DownloadCase{
            "RangeAtEnd", Package, Auth::Download, "bytes=4096-", {}, 416, "bytes */4096", 0, 0},
        DownloadCase{
            "RangePastEnd", Package, Auth::Download, "bytes=9999-", {}, 416, "bytes */4096", 0, 0},
        DownloadCase{"NotModified", Package, Auth::Download, "bytes=0-", Day, 304, {}, 0, 0},
        DownloadCase{"ModifiedSince", Package, Auth::Download, "bytes=0-", -Day, 206,
                     "bytes 0-4095/4096", 0, PackageSize},
        DownloadCase{"WithoutAuth", Package, Auth::None, "bytes=0-", {}, 401, {}, 0, 0},
        DownloadCase{"WrongCredential", Package, Auth::Wrong, "bytes=0-", {}, 401, {}, 0, 0},
        DownloadCase{
            "UnknownItem", u"/items/1x/8"_s, Auth::Download, "bytes=0-", {}, 404, {}, 0, 0},
        DownloadCase{
            "UnknownScale", u"/items/2x/7"_s, Auth::Download, "bytes=0-", {}, 404, {}, 0, 0},
        DownloadCase{"FaultIgnoreRange",
                     Package + u"?fault=ignore-range"_s,
                     Auth::Download,
                     "bytes=1000-",
                     {},
                     200,
                     {},
                     0,
                     PackageSize},
        DownloadCase{"FaultBadRangeStart",
                     Package + u"?fault=bad-range-start"_s,
                     Auth::Download,
                     "bytes=1000-",
                     {},
                     206,
                     "bytes 1001-4095/4096",
                     1000,
                     PackageSize - 1000},
        DownloadCase{"FaultCut",
                     Package + u"?fault=cut:100"_s,
                     Auth::Download,
                     "bytes=1000-",
                     {},
                     206,
                     "bytes 1000-4095/4096",
                     1000,
                     100,
                     true},
        DownloadCase{"FaultStatus500",
                     Package + u"?fault=status:500"_s,
                     Auth::Download,
                     "bytes=0-",
                     {},
                     500,
                     {},
                     0,
                     0},
        DownloadCase{"FaultStatus401",
                     Package + u"?fault=status:401"_s,
                     Auth::Download,
                     "bytes=0-",
                     {},
                     401,
                     {},
                     0,
                     0},
        DownloadCase{"TraversalEncoded",
                     u"/items/1x/..%2F..%2Fsecret.txt"_s,
                     Auth::Download,
                     {},
                     {},
                     404,
                     {},
                     0,
                     0},
        DownloadCase{"TraversalDots",
                     u"/items/1x/../../secret.txt"_s,
                     Auth::Download,
                     {},
                     {},
                     404,
                     {},
                     0,
                     0},
        DownloadCase{
            "ImageTraversal", u"/img/..%2Fsecret.txt"_s, Auth::None, {}, {}, 404, {}, 0, 0},
        DownloadCase{
            "SlideTraversal", u"/slides/%2E%2E%2Fsecret.txt"_s, Auth::None, {}, {}, 404, {}, 0, 0}),
    [](const testing::TestParamInfo<DownloadCase> &info) { return std::string(info.param.name); });

struct ImageCase {
    const char *name;
    QString path;
    int status;
    QByteArray body;
};

void PrintTo(const ImageCase &c, std::ostream *os) {
    *os << c.name;
}

class ServerImageTest : public ServedCatalogueTest,
                        public testing::WithParamInterface<ImageCase> {};

TEST_P(ServerImageTest, ServesImagesWithoutAuthentication) {
    const ImageCase &c = GetParam();
    const auto reply = s_server->get(c.path);
    EXPECT_EQ(reply.status, c.status);
    if (c.status == 200) {
        EXPECT_EQ(reply.body, c.body);
        EXPECT_EQ(reply.headers.value("content-type"), "image/jpeg");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Images, ServerImageTest,
    testing::Values(ImageCase{"Thumbnail", u"/img/7_1x.jpg"_s, 200, "thumbnail"},
                    ImageCase{"Slide", u"/slides/7_3x.jpg"_s, 200, "slide"},
                    ImageCase{"MissingScale", u"/img/7_2x.jpg"_s, 404, {}},
                    ImageCase{"NotAnImageName", u"/img/secret.txt"_s, 404, {}}),
    [](const testing::TestParamInfo<ImageCase> &info) { return std::string(info.param.name); });

// A client that pipelines writes its requests together, so they arrive in one TLS record; each
// gets its answer on that connection, in order, without waiting for the keep-alive to run out.
TEST_F(ServedCatalogueTest, AnswersRequestsPipelinedInOneRecord) {
    QSslSocket socket;
    socket.setSslConfiguration(DevServer::sslConfiguration());
    socket.connectToHostEncrypted(u"localhost"_s, s_server->port());
    ASSERT_TRUE(socket.waitForEncrypted(20000)) << socket.errorString().toStdString();
    socket.write("GET /img/7_1x.jpg HTTP/1.1\r\nHost: localhost\r\n\r\n"
                 "GET /slides/7_3x.jpg HTTP/1.1\r\nHost: localhost\r\nConnection: close\r\n\r\n");
    QByteArray received;
    while (socket.waitForReadyRead(20000))
        received += socket.readAll();
    received += socket.readAll();
    EXPECT_EQ(received.count("HTTP/1.1 200 OK\r\n"), 2) << received.toStdString();
    const qsizetype thumbnail = received.indexOf("\r\n\r\nthumbnail");
    EXPECT_GE(thumbnail, 0);
    EXPECT_GT(received.indexOf("\r\n\r\nslide"), thumbnail);
}

// A fault given at start applies to every package download, and to nothing else.
TEST(ServerFaultOptionTest, AppliesToPackagesOnly) {
    QTemporaryDir catalogue;
    ASSERT_TRUE(writeCatalogue(catalogue.path()));
    DevServer server(catalogue.path(), {u"--faults"_s, u"status:500"_s});
    QString error;
    ASSERT_TRUE(server.start(&error)) << error.toStdString();
    const QByteArray credential =
        Configuration::instance().value(ConfigKey::DownloadCredential).toLatin1();
    EXPECT_EQ(server.get(Package, {{"Authorization", "Basic " + credential}}).status, 500);
    EXPECT_EQ(server.get(u"/img/7_1x.jpg"_s).status, 200);
}

TEST(ServerStartTest, RefusesABrokenCatalogue) {
    QTemporaryDir catalogue;
    ASSERT_TRUE(writeFile(catalogue.path() + u"/catalogue.json"_s,
                          R"({"charts":[{"chartid":"c","name":"n","items":["404"]}],"items":[]})"));
    DevServer server(catalogue.path());
    QString error;
    EXPECT_FALSE(server.start(&error));
    EXPECT_TRUE(error.contains(u"unknown item"_s)) << error.toStdString();
}

} // namespace
