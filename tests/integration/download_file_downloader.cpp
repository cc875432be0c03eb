// The resumable downloader against the real development service over HTTPS: ranges, resumed
// counts, thinning, the answers it must not append, cut connections and silenced transfers.

#include "download_events.h"
#include "download_service.h"
#include "extension/FileDownloader.h"
#include "utils/Configuration.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QTcpServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype PackageSize = 300000;
const QString ItemId = u"7"_s;
const QList<MyEvent::Type> AllEvents{MyEvent::progress, MyEvent::complete, MyEvent::ioError};
const QList<MyEvent::Type> Outcomes{MyEvent::complete, MyEvent::ioError};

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

    const MyEvent::Type expected =
        c.outcome == Outcome::Complete ? MyEvent::complete : MyEvent::ioError;
    EXPECT_EQ(recorder.events().back().type, expected);
    EXPECT_EQ(recorder.count(expected), 1);
    EXPECT_EQ(sha256(readAll(localFile())), sha256(c.after));
    EXPECT_EQ(QFileInfo(localFile()).size(), c.after.size());
    if (c.outcome == Outcome::Complete) {
        EXPECT_EQ(m_downloader.bytesLoaded(), 0);
        EXPECT_EQ(m_downloader.bytesTotal(), 0);
        EXPECT_EQ(m_downloader.state(), FileDownloader::State::Idle);
    } else {
        EXPECT_EQ(recorder.count(MyEvent::progress), 0);
        EXPECT_FALSE(recorder.last(MyEvent::ioError)->text(0).isEmpty());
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
        if (event.type != MyEvent::progress)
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
    EXPECT_EQ(recorder.count(MyEvent::complete), 1);
}

TEST_F(DownloaderTest, CutTransferIsAnErrorAndTheRetryResumesOnTheSameInstance) {
    EventRecorder recorder(m_downloader, AllEvents);
    m_downloader.resumeDownloading(remote(u"?fault=cut:50000"_s), localFile(), 0, {});
    ASSERT_TRUE(recorder.waitForAny(Outcomes));
    EXPECT_EQ(recorder.events().back().type, MyEvent::ioError);
    EXPECT_EQ(recorder.count(MyEvent::complete), 0);
    const QByteArray kept = readAll(localFile());
    EXPECT_LE(kept.size(), 50000);
    EXPECT_EQ(kept, package().left(kept.size()));

    recorder.clear();
    m_downloader.resumeDownloading(remote(), localFile(), static_cast<qint32>(kept.size()), {});
    ASSERT_TRUE(recorder.waitForAny(Outcomes));
    EXPECT_EQ(recorder.events().back().type, MyEvent::complete);
    EXPECT_EQ(sha256(readAll(localFile())), sha256(package()));
}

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
        if (recorder.events().back().type == MyEvent::complete)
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
    ASSERT_TRUE(recorder.waitForAny({MyEvent::progress}));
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
    EXPECT_EQ(recorder.events().back().type, MyEvent::ioError);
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
    EXPECT_EQ(recorder.events().back().type, MyEvent::ioError);
    EXPECT_EQ(readAll(localFile()), Prefix);
}

TEST_F(DownloaderTest, UnwritableFileIsAnError) {
    EventRecorder recorder(m_downloader, AllEvents);
    m_downloader.resumeDownloading(remote(), m_dir.filePath(u"missing/folder/7.part"_s), 0, {});
    EXPECT_EQ(recorder.events().size(), 0u);
    ASSERT_TRUE(recorder.waitForAny(Outcomes));
    EXPECT_EQ(recorder.events().back().type, MyEvent::ioError);
}

} // namespace
