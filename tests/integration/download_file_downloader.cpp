// The resumable downloader against the real development service over HTTPS: ranges, resumed
// counts, thinning, the answers it must not append, cut connections and silenced transfers.

#include "download_events.h"
#include "download_service.h"
#include "extension/FileDownloader.h"
#include "extension/HttpBodyStream.h"
#include "support/FileSizeLimit.h"
#include "utils/Configuration.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype PackageSize = 300000;
const QString ItemId = u"7"_s;
const QList<Event> AllEvents{Event(&FileDownloader::progress), Event(&FileDownloader::complete),
                             Event(&FileDownloader::ioError)};
const QList<Event> Outcomes{Event(&FileDownloader::complete), Event(&FileDownloader::ioError)};

QByteArray package() {
    static const QByteArray bytes = patternBytes(PackageSize, 7);
    return bytes;
}

QString httpDate(qint64 secondsFromNow) {
    return QLocale::c().toString(QDateTime::currentDateTimeUtc().addSecs(secondsFromNow),
                                 u"ddd, dd MMM yyyy HH:mm:ss 'GMT'"_s);
}

class DownloaderTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        s_service = std::make_unique<ServedPackages>();
        QString error;
        ASSERT_TRUE(s_service->start({{ItemId, package()}}, {}, &error)) << error.toStdString();
    }
    static void TearDownTestSuite() { s_service.reset(); }

    void SetUp() override {
        Configuration::instance().setValue(ConfigKey::CaFile, DevServer::caFile());
    }

    QString localFile() const { return m_dir.filePath(u"7.part"_s); }
    static QString remote(const QString &query = {}) {
        return s_service->url(u"/items/1x/"_s + ItemId + query);
    }

    static std::unique_ptr<ServedPackages> s_service;
    QTemporaryDir m_dir;
    FileDownloader m_downloader;
};

std::unique_ptr<ServedPackages> DownloaderTest::s_service;

enum class Start { Resume, StartOver };
enum class Outcome { Complete, IoError };

struct TransferCase {
    const char *name;
    // The local file before the transfer: none, or these bytes.
    std::optional<QByteArray> before;
    Start start;
    qint32 offset;
    QString query;
    // Seconds from now for If-Modified-Since; none sends no header.
    std::optional<qint64> modifiedSince;
    Outcome outcome;
    // The local file afterwards.
    QByteArray after;
};

void PrintTo(const TransferCase &c, std::ostream *os) {
    *os << c.name;
}

class TransferTest : public DownloaderTest, public testing::WithParamInterface<TransferCase> {};

TEST_P(TransferTest, EndsAsTheCaseSays) {
    const TransferCase &c = GetParam();
    if (c.before) {
        ASSERT_TRUE(writeBytes(localFile(), *c.before));
    }
    EventRecorder recorder(m_downloader, AllEvents);
    const QString date = c.modifiedSince ? httpDate(*c.modifiedSince) : QString();
    if (c.start == Start::Resume)
        m_downloader.resumeDownloading(remote(c.query), localFile(), c.offset, date);
    else
        m_downloader.startDownloading(remote(c.query), localFile(), c.offset, date);
    ASSERT_TRUE(recorder.waitForAny(Outcomes));

    const Event expected = c.outcome == Outcome::Complete ? Event(&FileDownloader::complete)
                                                          : Event(&FileDownloader::ioError);
    EXPECT_EQ(recorder.events().back().type, expected);
    EXPECT_EQ(recorder.count(expected), 1);
    EXPECT_EQ(sha256(readAll(localFile())), sha256(c.after));
    EXPECT_EQ(QFileInfo(localFile()).size(), c.after.size());
    if (c.outcome == Outcome::Complete) {
        EXPECT_EQ(m_downloader.bytesLoaded(), 0);
        EXPECT_EQ(m_downloader.bytesTotal(), 0);
        EXPECT_EQ(m_downloader.state(), FileDownloader::State::Idle);
    } else {
        EXPECT_EQ(recorder.count(Event(&FileDownloader::progress)), 0);
        const RecordedEvent *error = recorder.last(Event(&FileDownloader::ioError));
        ASSERT_NE(error, nullptr);
        EXPECT_FALSE(error->text(0).isEmpty());
        // The service's fault, not the phone's storage.
        EXPECT_FALSE(m_downloader.failedToWrite());
    }
}

const QByteArray Prefix = package().left(1000);
const QByteArray Garbage(1000, 'x');
constexpr qint64 Day = 86400;

INSTANTIATE_TEST_SUITE_P(
    Answers, TransferTest,
    testing::Values(
        TransferCase{
            "FromStart", std::nullopt, Start::Resume, 0, {}, {}, Outcome::Complete, package()},
        TransferCase{"Resumed", Prefix, Start::Resume, 1000, {}, {}, Outcome::Complete, package()},
        TransferCase{"StartIgnoresOffset",
                     Garbage,
                     Start::StartOver,
                     1000,
                     {},
                     {},
                     Outcome::Complete,
                     package()},
        TransferCase{"ModifiedSincePast",
                     std::nullopt,
                     Start::Resume,
                     0,
                     {},
                     -Day,
                     Outcome::Complete,
                     package()},
        TransferCase{"NotModifiedWritesNothing",
                     Prefix,
                     Start::Resume,
                     0,
                     {},
                     Day,
                     Outcome::Complete,
                     Prefix},
        TransferCase{"UnrequestedNotModifiedKeepsThePart",
                     Prefix,
                     Start::Resume,
                     1000,
                     u"?fault=not-modified"_s,
                     {},
                     Outcome::IoError,
                     Prefix},
        TransferCase{"WholeFileForRangeRestarts",
                     Garbage,
                     Start::Resume,
                     1000,
                     u"?fault=ignore-range"_s,
                     {},
                     Outcome::Complete,
                     package()},
        TransferCase{"WrongRangeStartNotAppended",
                     Prefix,
                     Start::Resume,
                     1000,
                     u"?fault=bad-range-start"_s,
                     {},
                     Outcome::IoError,
                     Prefix},
        TransferCase{"Unauthorised",
                     Prefix,
                     Start::Resume,
                     1000,
                     u"?fault=status:401"_s,
                     {},
                     Outcome::IoError,
                     Prefix},
        TransferCase{"NotFound",
                     Prefix,
                     Start::Resume,
                     1000,
                     u"?fault=status:404"_s,
                     {},
                     Outcome::IoError,
                     Prefix},
        TransferCase{"ServerError",
                     Prefix,
                     Start::Resume,
                     1000,
                     u"?fault=status:500"_s,
                     {},
                     Outcome::IoError,
                     Prefix},
        TransferCase{"AlreadyWhole",
                     package(),
                     Start::Resume,
                     PackageSize,
                     {},
                     {},
                     Outcome::Complete,
                     package()},
        TransferCase{"LongerThanRemote",
                     package() + "tail",
                     Start::Resume,
                     PackageSize + 4,
                     {},
                     {},
                     Outcome::IoError,
                     QByteArray()}),
    [](const testing::TestParamInfo<TransferCase> &info) { return std::string(info.param.name); });

TEST_F(DownloaderTest, ReportsWholeFileCountsThinnedToHundredthsOnResume) {
    ASSERT_TRUE(writeBytes(localFile(), Prefix));
    EventRecorder recorder(m_downloader, AllEvents);
    m_downloader.resumeDownloading(remote(), localFile(), 1000, {});
    ASSERT_TRUE(recorder.waitForAny(Outcomes));

    qint64 previous = 0;
    int progress = 0;
    for (const RecordedEvent &event : recorder.events()) {
        if (event.type != Event(&FileDownloader::progress))
            continue;
        ++progress;
        const qint64 loaded = event.number(0);
        EXPECT_EQ(event.number(1), PackageSize);
        EXPECT_GT(loaded, 1000);
        EXPECT_TRUE(loaded == PackageSize || loaded - previous > PackageSize / 100.0)
            << loaded << " after " << previous;
        previous = loaded;
    }
    EXPECT_LE(progress, 101);
    EXPECT_EQ(previous, PackageSize);
    EXPECT_EQ(recorder.count(Event(&FileDownloader::complete)), 1);
}

TEST_F(DownloaderTest, CutTransferIsAnErrorAndTheRetryResumesOnTheSameInstance) {
    EventRecorder recorder(m_downloader, AllEvents);
    m_downloader.resumeDownloading(remote(u"?fault=cut:50000"_s), localFile(), 0, {});
    ASSERT_TRUE(recorder.waitForAny(Outcomes));
    EXPECT_EQ(recorder.events().back().type, Event(&FileDownloader::ioError));
    EXPECT_EQ(recorder.count(Event(&FileDownloader::complete)), 0);
    const QByteArray kept = readAll(localFile());
    EXPECT_LE(kept.size(), 50000);
    EXPECT_EQ(kept, package().left(kept.size()));

    recorder.clear();
    m_downloader.resumeDownloading(remote(), localFile(), static_cast<qint32>(kept.size()), {});
    ASSERT_TRUE(recorder.waitForAny(Outcomes));
    EXPECT_EQ(recorder.events().back().type, Event(&FileDownloader::complete));
    EXPECT_EQ(sha256(readAll(localFile())), sha256(package()));
}

// The service sends this many body bytes, then closes: every one of them is in the file.
class CutTest : public DownloaderTest, public testing::WithParamInterface<qint64> {};

TEST_P(CutTest, KeepsEveryByteSentBeforeTheCut) {
    const qint64 cut = GetParam();
    EventRecorder recorder(m_downloader, AllEvents);
    m_downloader.resumeDownloading(remote(u"?fault=cut:%1"_s.arg(cut)), localFile(), 0, {});
    ASSERT_TRUE(recorder.waitForAny(Outcomes));
    EXPECT_EQ(recorder.events().back().type, Event(&FileDownloader::ioError));
    const QByteArray kept = readAll(localFile());
    EXPECT_EQ(kept.size(), cut);
    EXPECT_EQ(sha256(kept), sha256(package().left(cut)));
}

INSTANTIATE_TEST_SUITE_P(Points, CutTest, testing::Values(1000, 65536, 100000, 250000));

// Cut at several random points, resumed after each, the file ends byte-identical.
TEST_F(DownloaderTest, ResumesAfterCutsAtRandomPoints) {
    QRandomGenerator generator(20261223);
    EventRecorder recorder(m_downloader, AllEvents);
    int attempts = 0;
    for (;;) {
        ASSERT_LT(++attempts, 40);
        const qint64 size = QFileInfo(localFile()).size();
        const QString query =
            attempts < 6 ? u"?fault=cut:%1"_s.arg(generator.bounded(1, 80000)) : QString();
        recorder.clear();
        m_downloader.resumeDownloading(remote(query), localFile(), static_cast<qint32>(size), {});
        ASSERT_TRUE(recorder.waitForAny(Outcomes));
        if (recorder.events().back().type == Event(&FileDownloader::complete))
            break;
    }
    EXPECT_EQ(sha256(readAll(localFile())), sha256(package()));
}

TEST_F(DownloaderTest, StoppedTransferSendsNothingMore) {
    EventRecorder recorder(m_downloader, AllEvents);
    QObject::connect(&m_downloader, &FileDownloader::progress, [this] {
        if (m_downloader.state() == FileDownloader::State::Transferring)
            m_downloader.stopDownloading();
    });
    m_downloader.resumeDownloading(remote(), localFile(), 0, {});
    ASSERT_TRUE(recorder.waitForAny({Event(&FileDownloader::progress)}));
    EXPECT_EQ(m_downloader.state(), FileDownloader::State::Idle);
    // On a fast loopback the first chunk may already hold the whole package; what matters is
    // that nothing more is reported or written after the stop.
    const qint64 kept = QFileInfo(localFile()).size();

    // A second transfer on another downloader runs to its end; by then the abandoned one
    // would long have reported, had it not been silenced.
    FileDownloader other;
    EventRecorder otherRecorder(other, AllEvents);
    other.resumeDownloading(remote(), m_dir.filePath(u"other"_s), 0, {});
    ASSERT_TRUE(otherRecorder.waitForAny(Outcomes));
    EXPECT_EQ(recorder.events().size(), 1u);
    EXPECT_EQ(QFileInfo(localFile()).size(), kept);
}

TEST_F(DownloaderTest, UntrustedCertificateIsAnError) {
    Configuration::instance().setValue(ConfigKey::CaFile, QString());
    ASSERT_TRUE(writeBytes(localFile(), Prefix));
    EventRecorder recorder(m_downloader, AllEvents);
    m_downloader.resumeDownloading(remote(), localFile(), 1000, {});
    ASSERT_TRUE(recorder.waitForAny(Outcomes));
    EXPECT_EQ(recorder.events().back().type, Event(&FileDownloader::ioError));
    EXPECT_EQ(readAll(localFile()), Prefix);
}

TEST_F(DownloaderTest, RefusedConnectionIsAnError) {
    // A port that was free a moment ago; nothing listens on it any more.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    ASSERT_TRUE(writeBytes(localFile(), Prefix));
    EventRecorder recorder(m_downloader, AllEvents);
    m_downloader.resumeDownloading(u"https://127.0.0.1:%1/items/1x/7"_s.arg(port), localFile(),
                                   1000, {});
    ASSERT_TRUE(recorder.waitForAny(Outcomes));
    EXPECT_EQ(recorder.events().back().type, Event(&FileDownloader::ioError));
    EXPECT_EQ(readAll(localFile()), Prefix);
}

// The connection is taken and closed at once, before TLS could begin.
TEST_F(DownloaderTest, AConnectionClosedBeforeTheHandshakeIsAnError) {
    QTcpServer closing;
    ASSERT_TRUE(closing.listen(QHostAddress::LocalHost));
    QObject::connect(&closing, &QTcpServer::pendingConnectionAvailable, [&closing] {
        while (QTcpSocket *socket = closing.nextPendingConnection()) {
            socket->close();
            socket->deleteLater();
        }
    });
    ASSERT_TRUE(writeBytes(localFile(), Prefix));
    EventRecorder recorder(m_downloader, AllEvents);
    m_downloader.resumeDownloading(u"https://localhost:%1/items/1x/7"_s.arg(closing.serverPort()),
                                   localFile(), 1000, {});
    ASSERT_TRUE(recorder.waitForAny(Outcomes));
    EXPECT_EQ(recorder.events().back().type, Event(&FileDownloader::ioError));
    EXPECT_EQ(recorder.events().size(), 1u);
    EXPECT_EQ(readAll(localFile()), Prefix);
}

// Collects what Qt and the application log while it lives.
class LogCatcher {
public:
    LogCatcher() {
        s_lines.clear();
        m_previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &,
                                      const QString &message) { s_lines.append(message); });
    }
    ~LogCatcher() { qInstallMessageHandler(m_previous); }
    static bool contains(const QString &text) {
        for (const QString &line : std::as_const(s_lines))
            if (line.contains(text))
                return true;
        return false;
    }

private:
    QtMessageHandler m_previous = nullptr;
    static inline QStringList s_lines;
};

TEST_F(DownloaderTest, FailedTransfersAreEndedWithoutASecondErrorFromQt) {
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const QString refused = u"https://127.0.0.1:%1/items/1x/7"_s.arg(probe.serverPort());
    probe.close();
    LogCatcher log;
    for (const QString &address :
         {remote(u"?fault=cut:50000"_s), refused, remote(u"?fault=status:500"_s)}) {
        EventRecorder recorder(m_downloader, AllEvents);
        m_downloader.resumeDownloading(address, localFile(), 0, {});
        ASSERT_TRUE(recorder.waitForAny(Outcomes));
        EXPECT_EQ(recorder.events().back().type, Event(&FileDownloader::ioError));
        m_downloader.stopDownloading();
    }
    EXPECT_TRUE(LogCatcher::contains(u"download failed"_s));
    EXPECT_FALSE(LogCatcher::contains(u"must only be called once"_s));
}

TEST_F(DownloaderTest, UnwritableFileIsAnError) {
    EventRecorder recorder(m_downloader, AllEvents);
    m_downloader.resumeDownloading(remote(), m_dir.filePath(u"missing/folder/7.part"_s), 0, {});
    EXPECT_EQ(recorder.events().size(), 0u);
    ASSERT_TRUE(recorder.waitForAny(Outcomes));
    EXPECT_EQ(recorder.events().back().type, Event(&FileDownloader::ioError));
}

TEST_F(DownloaderTest, AFullDiskIsReportedWithTheSystemsReasonAndKeepsWhatArrived) {
    constexpr qint64 Room = 100000;
    EventRecorder recorder(m_downloader, AllEvents);
    {
        const FileSizeLimit full(Room);
        m_downloader.resumeDownloading(remote(), localFile(), 0, {});
        ASSERT_TRUE(recorder.waitForAny(Outcomes));
    }
    const RecordedEvent *error = recorder.last(Event(&FileDownloader::ioError));
    ASSERT_NE(error, nullptr);
    const QString expected =
        u"cannot write "_s + localFile() + u": "_s + QString::fromLocal8Bit(std::strerror(EFBIG));
    EXPECT_EQ(error->text(0).toStdString(), expected.toStdString());
    EXPECT_TRUE(m_downloader.failedToWrite());
    EXPECT_EQ(readAll(localFile()), package().left(Room));
}

} // namespace

namespace {

// The package changes on the service between two attempts.
class ChangingPackageTest : public testing::Test {
protected:
    void SetUp() override {
        QString error;
        ASSERT_TRUE(m_service.start({{ItemId, m_first}}, {}, &error)) << error.toStdString();
    }

    QString localFile() const { return m_dir.filePath(u"7.part"_s); }
    QString remote(const QString &query = {}) {
        return m_service.url(u"/items/1x/"_s + ItemId + query);
    }

    const QByteArray m_first = patternBytes(200000, 11);
    const QByteArray m_second = patternBytes(230000, 12);
    ServedPackages m_service;
    QTemporaryDir m_dir;
    FileDownloader m_downloader;
};

TEST_F(ChangingPackageTest, AResumeAfterTheChangeFetchesTheNewFileWhole) {
    EventRecorder recorder(m_downloader, AllEvents);
    m_downloader.resumeDownloading(remote(u"?fault=cut:50000"_s), localFile(), 0, {});
    ASSERT_TRUE(recorder.waitForAny(Outcomes));
    ASSERT_EQ(recorder.events().back().type, Event(&FileDownloader::ioError));
    const qint64 kept = QFileInfo(localFile()).size();
    ASSERT_GT(kept, 0);
    EXPECT_TRUE(QFileInfo::exists(FileDownloader::validatorPath(localFile())));

    ASSERT_TRUE(writeBytes(m_service.packageFile(ItemId), m_second));
    recorder.clear();
    m_downloader.resumeDownloading(remote(), localFile(), static_cast<qint32>(kept), {});
    ASSERT_TRUE(recorder.waitForAny(Outcomes));
    EXPECT_EQ(recorder.events().back().type, Event(&FileDownloader::complete));
    EXPECT_EQ(sha256(readAll(localFile())), sha256(m_second));
    EXPECT_FALSE(QFileInfo::exists(FileDownloader::validatorPath(localFile())));
}

TEST_F(ChangingPackageTest, AnUnchangedPackageResumesWhereItStopped) {
    EventRecorder recorder(m_downloader, AllEvents);
    m_downloader.resumeDownloading(remote(u"?fault=cut:50000"_s), localFile(), 0, {});
    ASSERT_TRUE(recorder.waitForAny(Outcomes));
    const qint64 kept = QFileInfo(localFile()).size();
    recorder.clear();
    m_downloader.resumeDownloading(remote(), localFile(), static_cast<qint32>(kept), {});
    ASSERT_TRUE(recorder.waitForAny(Outcomes));
    EXPECT_EQ(recorder.events().back().type, Event(&FileDownloader::complete));
    // Every count of the resumed transfer starts above the kept bytes: nothing was fetched again.
    const RecordedEvent *first = nullptr;
    for (const RecordedEvent &event : recorder.events())
        if (!first && event.type == Event(&FileDownloader::progress))
            first = &event;
    ASSERT_NE(first, nullptr);
    EXPECT_GT(first->number(0), kept);
    EXPECT_EQ(sha256(readAll(localFile())), sha256(m_first));
}

// A service whose packages are answered with a redirect to a content host on another port.
struct RedirectCase {
    const char *name;
    // Arguments of the content host.
    QStringList contentHost;
    // The redirect's base, given the content host's port.
    std::function<QString(quint16)> base;
    bool completes;
};

void PrintTo(const RedirectCase &c, std::ostream *os) {
    *os << c.name;
}

class RedirectTest : public testing::TestWithParam<RedirectCase> {};

TEST_P(RedirectTest, FollowsHttpsToAnotherHostWithoutTheCredential) {
    const RedirectCase &c = GetParam();
    const QByteArray bytes = patternBytes(150000, 21);
    ServedPackages contentHost;
    QString error;
    ASSERT_TRUE(contentHost.start({{ItemId, bytes}}, c.contentHost, &error)) << error.toStdString();
    ServedPackages service;
    ASSERT_TRUE(service.start(
        {{ItemId, bytes}}, {u"--redirect-packages"_s, c.base(contentHost.server().port())}, &error))
        << error.toStdString();

    QTemporaryDir dir;
    const QString local = dir.filePath(u"7.part"_s);
    FileDownloader downloader;
    EventRecorder recorder(downloader, AllEvents);
    downloader.resumeDownloading(service.url(u"/items/1x/"_s + ItemId), local, 0, {});
    ASSERT_TRUE(recorder.waitForAny(Outcomes));
    if (c.completes) {
        EXPECT_EQ(recorder.events().back().type, Event(&FileDownloader::complete))
            << recorder.events().back().text(0).toStdString();
        EXPECT_EQ(sha256(readAll(local)), sha256(bytes));
    } else {
        EXPECT_EQ(recorder.events().back().type, Event(&FileDownloader::ioError));
        EXPECT_EQ(QFileInfo(local).size(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, RedirectTest,
    testing::Values(
        // The content host refuses any request that carries a credential.
        RedirectCase{"ToAnonymousContentHost",
                     {u"--anonymous-packages"_s},
                     [](quint16 port) { return u"https://127.0.0.1:%1"_s.arg(port); },
                     true},
        // Another port is another origin: the credential stays behind, so a host that wants
        // it refuses the request.
        RedirectCase{"CredentialNotTakenToAnotherOrigin",
                     {},
                     [](quint16 port) { return u"https://localhost:%1"_s.arg(port); },
                     false},
        RedirectCase{"NeverToPlainHttp",
                     {u"--anonymous-packages"_s},
                     [](quint16 port) { return u"http://127.0.0.1:%1"_s.arg(port); },
                     false}),
    [](const testing::TestParamInfo<RedirectCase> &info) { return std::string(info.param.name); });

} // namespace

namespace {

// A TLS service on loopback, with the development certificate, that answers a request with
// bytes of the test's choosing and then closes: answers the development service never gives.
class ScriptedService {
public:
    explicit ScriptedService(QByteArray answer)
        : m_answer(std::move(answer)) {}

    bool start() {
        const QString folder = QFileInfo(DevServer::caFile()).path();
        QFile key(folder + u"/server.key"_s);
        if (!key.open(QIODevice::ReadOnly))
            return false;
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setLocalCertificateChain(
            QSslCertificate::fromPath(folder + u"/server.pem"_s));
        configuration.setPrivateKey(QSslKey(&key, QSsl::Ec));
        m_server.setSslConfiguration(configuration);
        QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, [this] { serve(); });
        return m_server.listen(QHostAddress::LocalHost);
    }
    QString url(const QString &path) const {
        return u"https://localhost:%1"_s.arg(m_server.serverPort()) + path;
    }
    // The request head as it arrived.
    const QByteArray &request() const { return m_request; }

private:
    void serve() {
        while (QTcpSocket *connection = m_server.nextPendingConnection()) {
            auto *socket = static_cast<QSslSocket *>(connection);
            QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
                m_request += socket->readAll();
                if (!m_request.contains("\r\n\r\n"))
                    return;
                socket->write(m_answer);
                socket->disconnectFromHost();
            });
            QObject::connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    QSslServer m_server;
    QByteArray m_answer;
    QByteArray m_request;
};

constexpr qint32 Resumed = 1000;

QByteArray partialHead(const QByteArray &headers = "Content-Range: bytes 1000-299999/300000\r\n") {
    return "HTTP/1.1 206 Partial Content\r\n" + headers;
}

// The rest of the package after the resumed start, chunked in pieces of 7000 bytes; the last
// chunk stops short by `missing` bytes and the chunked body is not ended when any are.
QByteArray chunkedRest(qsizetype missing = 0) {
    const QByteArray rest = package().mid(Resumed);
    QByteArray body;
    for (qsizetype at = 0; at < rest.size(); at += 7000) {
        const QByteArray chunk = rest.mid(at, 7000);
        body += QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n";
    }
    if (missing == 0)
        return body + "0\r\n\r\n";
    // The last chunk, cut: its size line and all but `missing` bytes of it.
    return body.left(body.size() - 2 - missing);
}

struct ScriptedCase {
    const char *name;
    QByteArray answer;
    Outcome outcome;
    // The local file afterwards; it held the package's first 1000 bytes before.
    QByteArray after;
};

void PrintTo(const ScriptedCase &c, std::ostream *os) {
    *os << c.name;
}

class ScriptedAnswerTest : public testing::TestWithParam<ScriptedCase> {
protected:
    void SetUp() override {
        Configuration::instance().setValue(ConfigKey::CaFile, DevServer::caFile());
    }
};

TEST_P(ScriptedAnswerTest, EndsAsTheCaseSays) {
    const ScriptedCase &c = GetParam();
    ScriptedService service(c.answer);
    ASSERT_TRUE(service.start());
    QTemporaryDir dir;
    const QString local = dir.filePath(u"7.part"_s);
    ASSERT_TRUE(writeBytes(local, Prefix));

    FileDownloader downloader;
    EventRecorder recorder(downloader, AllEvents);
    downloader.resumeDownloading(service.url(u"/items/1x/7"_s), local, Resumed, {});
    ASSERT_TRUE(recorder.waitForAny(Outcomes));
    const Event expected = c.outcome == Outcome::Complete ? Event(&FileDownloader::complete)
                                                          : Event(&FileDownloader::ioError);
    EXPECT_EQ(recorder.events().back().type, expected)
        << recorder.events().back().text(0).toStdString();
    EXPECT_EQ(recorder.count(expected), 1);
    const QByteArray kept = readAll(local);
    EXPECT_EQ(kept.size(), c.after.size());
    EXPECT_EQ(sha256(kept), sha256(c.after));
    EXPECT_FALSE(downloader.failedToWrite());
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ScriptedAnswerTest,
    testing::Values(
        ScriptedCase{"ChunkedRange",
                     partialHead() + "Transfer-Encoding: chunked\r\n\r\n" + chunkedRest(),
                     Outcome::Complete, package()},
        ScriptedCase{"InterimAnswerFirst",
                     "HTTP/1.1 100 Continue\r\n\r\n" + partialHead() +
                         "Content-Length: 299000\r\n\r\n" + package().mid(Resumed),
                     Outcome::Complete, package()},
        // Nothing of an answer that is not HTTP reaches the file.
        ScriptedCase{"MalformedStatusLine",
                     "HTTP/1.1 2O6 Partial Content\r\nContent-Length: 299000\r\n\r\n" +
                         package().mid(Resumed),
                     Outcome::IoError, Prefix},
        ScriptedCase{"OversizedHeaders",
                     partialHead() + "X-Padding: " + QByteArray(100000, 'p') + "\r\n\r\n" +
                         package().mid(Resumed),
                     Outcome::IoError, Prefix},
        ScriptedCase{"UnsupportedTransferCoding",
                     partialHead() + "Transfer-Encoding: gzip\r\n\r\n" + package().mid(Resumed),
                     Outcome::IoError, Prefix},
        ScriptedCase{"ClosedWithoutAnswer", {}, Outcome::IoError, Prefix},
        ScriptedCase{"CutInsideHeaders", partialHead() + "Content-Len", Outcome::IoError, Prefix},
        // Every byte of the chunks that arrived is kept, up to the last one of the cut chunk.
        ScriptedCase{"CutInsideAChunk",
                     partialHead() + "Transfer-Encoding: chunked\r\n\r\n" + chunkedRest(2500),
                     Outcome::IoError, package().left(PackageSize - 2500)}),
    [](const testing::TestParamInfo<ScriptedCase> &info) { return std::string(info.param.name); });

// The request as it goes over the wire: the request line, Host, the downloader's headers in
// their order, If-Range with the kept validator, and a connection for this transfer only.
TEST(ScriptedRequestTest, CarriesTheHeadersInOrder) {
    Configuration::instance().setValue(ConfigKey::CaFile, DevServer::caFile());
    ScriptedService service(partialHead() + "ETag: \"300000-1\"\r\nContent-Length: 0\r\n\r\n");
    ASSERT_TRUE(service.start());
    QTemporaryDir dir;
    const QString local = dir.filePath(u"7.part"_s);
    ASSERT_TRUE(writeBytes(local, Prefix));
    ASSERT_TRUE(writeBytes(FileDownloader::validatorPath(local), "\"300000-1\""));

    FileDownloader downloader;
    EventRecorder recorder(downloader, AllEvents);
    downloader.resumeDownloading(service.url(u"/items/1x/7?fault=none"_s), local, Resumed,
                                 u"Wed, 21 Oct 2015 07:28:00 GMT"_s);
    ASSERT_TRUE(recorder.waitForAny(Outcomes));
    const QByteArray credential =
        Configuration::instance().value(ConfigKey::DownloadCredential).toLatin1();
    const QByteArray port = service.url({}).section(u':', -1).toLatin1();
    const QByteArray expected = "GET /items/1x/7?fault=none HTTP/1.1\r\n"
                                "Host: localhost:" +
                                port +
                                "\r\n"
                                "Authorization: Basic " +
                                credential +
                                "\r\n"
                                "Range: bytes=1000-\r\n"
                                "If-Modified-Since: Wed, 21 Oct 2015 07:28:00 GMT\r\n"
                                "Accept-Encoding: identity\r\n"
                                "If-Range: \"300000-1\"\r\n"
                                "Connection: close\r\n\r\n";
    // Compared, never printed: the request carries the credential.
    EXPECT_TRUE(service.request() == expected);
    EXPECT_EQ(service.request().count("\r\n"), expected.count("\r\n"));
}

} // namespace

namespace {

// A service that takes the connection and then says nothing: the exchange ends once the
// request's inactivity limit has passed instead of hanging (the downloader's is 30 s).
TEST(BodyStreamTest, SilenceLongerThanTheTimeoutIsAFailure) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    QNetworkRequest request(QUrl(u"https://localhost:%1/items/1x/7"_s.arg(silent.serverPort())));
    request.setTransferTimeout(50);
    HttpBodyStream stream;
    EventRecorder recorder(stream,
                           {Event(&HttpBodyStream::answered), Event(&HttpBodyStream::finished),
                            Event(&HttpBodyStream::failed)});
    stream.get(request);
    ASSERT_TRUE(recorder.waitForAny({Event(&HttpBodyStream::failed)}));
    ASSERT_EQ(recorder.events().size(), 1u);
    EXPECT_EQ(recorder.events().front().text(0).toStdString(), "nothing received for 0.05 s");
}

} // namespace
