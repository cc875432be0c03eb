// The download queue's and the downloader's state changes, driven against a loopback port where
// nothing listens, so every transfer ends in a refused connection the test waits for.

#include "core/Database.h"
#include "core/DownloadManager.h"
#include "core/PackageManager.h"
#include "extension/FileDownloader.h"
#include "platform/FileStorage.h"
#include "utils/Configuration.h"

#include <QEventLoop>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

enum class Op { Download, Stop, AwaitError };

struct Step {
    Op op;
    const char *itemid = "";
};

struct QueueCase {
    const char *name;
    std::vector<Step> steps;
    DownloadManager::State state;
    qsizetype waiting;
    int errors;
};

void PrintTo(const QueueCase &c, std::ostream *os) {
    *os << c.name;
}

quint16 closedPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost))
        return 1;
    return probe.serverPort();
}

// Runs the event loop until the count of errors reaches n, woken by the errors themselves;
// the guard only ends a broken test.
template <typename Source>
bool waitForErrors(Source &source, const int &errors, int n) {
    if (errors >= n)
        return true;
    QEventLoop loop;
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&source, &Source::ioError, &loop, [&] {
        if (errors >= n)
            loop.quit();
    });
    guard.start(30000);
    loop.exec();
    return errors >= n;
}

class QueueStateTest : public testing::TestWithParam<QueueCase> {
protected:
    void SetUp() override {
        FileStorage::setApplicationStorageDirectory(m_dir.path());
        m_database = std::make_unique<Database>(
            m_dir.filePath(u"db"_s), Configuration::instance().value(ConfigKey::DbPassphrase),
            1000000);
        m_installer = std::make_unique<PackageManager>(*m_database);
        m_queue = std::make_unique<DownloadManager>(*m_installer,
                                                    u"https://127.0.0.1:%1"_s.arg(closedPort()), 1);
        QObject::connect(m_queue.get(), &DownloadManager::ioError, [this] { ++m_errors; });
    }

    QTemporaryDir m_dir;
    std::unique_ptr<Database> m_database;
    std::unique_ptr<PackageManager> m_installer;
    std::unique_ptr<DownloadManager> m_queue;
    int m_errors = 0;
};

TEST_P(QueueStateTest, EndsInTheExpectedState) {
    const QueueCase &c = GetParam();
    int awaited = 0;
    for (const Step &step : c.steps) {
        switch (step.op) {
        case Op::Download:
            m_queue->download(QString::fromLatin1(step.itemid), u"cache/"_s, {});
            break;
        case Op::Stop:
            m_queue->stop();
            break;
        case Op::AwaitError:
            ASSERT_TRUE(waitForErrors(*m_queue, m_errors, ++awaited));
            break;
        }
    }
    EXPECT_EQ(m_queue->state(), c.state);
    EXPECT_EQ(m_queue->isDownloading(), c.state == DownloadManager::State::Downloading);
    EXPECT_EQ(m_queue->waitingCount(), c.waiting);
    EXPECT_EQ(m_errors, c.errors);
}

using S = DownloadManager::State;

INSTANTIATE_TEST_SUITE_P(
    Transitions, QueueStateTest,
    testing::Values(
        QueueCase{"DownloadStarts", {{Op::Download, "1"}}, S::Downloading, 0, 0},
        QueueCase{"RequestsWaitWhileRunning",
                  {{Op::Download, "1"}, {Op::Download, "2"}, {Op::Download, "3"}},
                  S::Downloading,
                  2,
                  0},
        QueueCase{"StopKeepsTheWaitingRequests",
                  {{Op::Download, "1"}, {Op::Download, "2"}, {Op::Stop}},
                  S::Idle,
                  1,
                  0},
        QueueCase{"DownloadAfterStopStartsAtOnce",
                  {{Op::Download, "1"}, {Op::Download, "2"}, {Op::Stop}, {Op::Download, "3"}},
                  S::Downloading,
                  1,
                  0},
        QueueCase{"ErrorDoesNotAdvanceTheQueue",
                  {{Op::Download, "1"}, {Op::Download, "2"}, {Op::AwaitError}},
                  S::Idle,
                  1,
                  1},
        QueueCase{"DownloadAfterErrorStartsAtOnce",
                  {{Op::Download, "1"}, {Op::AwaitError}, {Op::Download, "2"}},
                  S::Downloading,
                  0,
                  1},
        // The stopped transfer's refusal never arrives: only the second one's does.
        QueueCase{"StoppedTransferIsSilent",
                  {{Op::Download, "1"}, {Op::Stop}, {Op::Download, "2"}, {Op::AwaitError}},
                  S::Idle,
                  0,
                  1},
        QueueCase{"UnusableIdIsRefusedAtOnce", {{Op::Download, "a/b"}}, S::Idle, 0, 1}),
    [](const testing::TestParamInfo<QueueCase> &info) { return std::string(info.param.name); });

TEST(DownloaderStateTest, MovesThroughItsStates) {
    QTemporaryDir dir;
    FileDownloader downloader;
    int errors = 0;
    QObject::connect(&downloader, &FileDownloader::ioError, [&] { ++errors; });
    const QString remote = u"https://127.0.0.1:%1/items/1x/1"_s.arg(closedPort());
    const QString local = dir.filePath(u"1.part"_s);

    EXPECT_EQ(downloader.state(), FileDownloader::State::Idle);
    downloader.resumeDownloading(remote, local, 0, {});
    EXPECT_EQ(downloader.state(), FileDownloader::State::AwaitingAnswer);
    downloader.stopDownloading();
    EXPECT_EQ(downloader.state(), FileDownloader::State::Idle);
    EXPECT_EQ(downloader.bytesLoaded(), 0);
    EXPECT_EQ(downloader.bytesTotal(), 0);
    EXPECT_FALSE(downloader.isDownloading());

    downloader.resumeDownloading(remote, local, 0, {});
    ASSERT_TRUE(waitForErrors(downloader, errors, 1));
    EXPECT_EQ(downloader.state(), FileDownloader::State::Failed);
    downloader.resumeDownloading(remote, local, 0, {});
    EXPECT_EQ(downloader.state(), FileDownloader::State::AwaitingAnswer);
    ASSERT_TRUE(waitForErrors(downloader, errors, 2));
    EXPECT_EQ(errors, 2);
}

} // namespace
