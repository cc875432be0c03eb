// The download queue with the real downloader, installer and database against the development
// service: offsets from the partial file, one transfer at a time, last in first out, stop and
// resume, errors that leave the partial file alone, and the whole road to an installed item.

#include "core/DownloadManager.h"
#include "core/PackageManager.h"
#include "download_events.h"
#include "download_service.h"
#include "package_archive.h"
#include "package_store.h"
#include "support/FileSizeLimit.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString Destination = u"cache/"_s;
const QStringList Ids{u"10"_s, u"11"_s, u"12"_s, u"13"_s};
const Event Progress = &DownloadManager::progress;
const Event QueueError = &DownloadManager::ioError;
const Event Installed = &PackageManager::complete;
const Event InstallError = &PackageManager::ioError;

// Each item's package: a real zip of files "1" to "5" with bytes of its own. The package that
// is stopped mid-way is large enough that, however late the event loop runs on a loaded machine,
// its first progress comes well before its last byte.
QList<ArchiveEntry> entriesOf(const QString &itemid) {
    const int scale = itemid == Ids[2] ? 40 : 1;
    QList<ArchiveEntry> entries;
    for (int i = 1; i <= 5; ++i)
        entries.append({QByteArray::number(i),
                        patternBytes(20000 * i * scale, itemid.toUInt() * 10 + i),
                        ArchiveEntry::Kind::File, true});
    return entries;
}

QMap<QString, QByteArray> packages() {
    QMap<QString, QByteArray> result;
    QTemporaryDir dir;
    for (const QString &itemid : Ids) {
        const QString path = dir.filePath(itemid);
        if (writeArchive(path, entriesOf(itemid)))
            result.insert(itemid, readAll(path));
    }
    return result;
}

// The paths of package requests the service answered, in the order it answered them.
QStringList answeredPackages(const DevServer &server) {
    QStringList paths;
    for (const QByteArray &line : readAll(server.logFile()).split('\n')) {
        for (const QByteArray &field : line.split(' ')) {
            if (field.startsWith("/items/"))
                paths.append(QString::fromLatin1(field.mid(10)));
        }
    }
    return paths;
}

class QueueTest : public testing::Test {
protected:
    static void startService(const QStringList &arguments) {
        s_packages = packages();
        s_service = std::make_unique<ServedPackages>();
        QString error;
        ASSERT_TRUE(s_service->start(s_packages, arguments, &error)) << error.toStdString();
    }
    static void TearDownTestSuite() { s_service.reset(); }

    void SetUp() override {
        Configuration::instance().setValue(ConfigKey::CaFile, DevServer::caFile());
        for (const QString &itemid : Ids)
            ASSERT_TRUE(m_store.addItem(itemid));
        m_installer = std::make_unique<PackageManager>(m_store.database());
        m_queue = std::make_unique<DownloadManager>(
            *m_installer, s_service->server().localhostUrl().toString(), 1);
        m_queueEvents = std::make_unique<EventRecorder>(*m_queue, QList{Progress, QueueError});
        m_installs = std::make_unique<EventRecorder>(*m_installer, QList{Installed, InstallError});
    }

    void TearDown() override {
        m_installs.reset();
        m_queueEvents.reset();
        m_queue.reset();
        m_installer.reset();
    }

    QString partial(const QString &itemid) const {
        return m_store.path(Destination + itemid + u".part"_s);
    }

    void expectInstalled(const QString &itemid) {
        EXPECT_EQ(m_store.status(itemid), u"ready"_s) << itemid.toStdString();
        EXPECT_FALSE(QFileInfo::exists(partial(itemid)));
        EXPECT_FALSE(QFileInfo::exists(m_store.path(Destination + itemid)));
        for (const ArchiveEntry &entry : entriesOf(itemid))
            EXPECT_EQ(sha256(readAll(m_store.path(u"items/"_s + itemid + u'/' +
                                                  QString::fromLatin1(entry.name)))),
                      sha256(entry.data))
                << itemid.toStdString() << "/" << entry.name.toStdString();
    }

    static std::unique_ptr<ServedPackages> s_service;
    static QMap<QString, QByteArray> s_packages;
    PackageStore m_store;
    std::unique_ptr<PackageManager> m_installer;
    std::unique_ptr<DownloadManager> m_queue;
    std::unique_ptr<EventRecorder> m_queueEvents;
    std::unique_ptr<EventRecorder> m_installs;
};

std::unique_ptr<ServedPackages> QueueTest::s_service;
QMap<QString, QByteArray> QueueTest::s_packages;

class HealthyQueueTest : public QueueTest {
protected:
    static void SetUpTestSuite() { startService({}); }
};

TEST_F(HealthyQueueTest, DownloadsRenamesAndInstalls) {
    // An older package of the same name is replaced by the new one.
    ASSERT_TRUE(writeBytes(m_store.path(Destination + Ids[0]), "an older package"));
    m_queue->download(Ids[0], Destination, {});
    EXPECT_TRUE(m_queue->isDownloading());
    ASSERT_TRUE(m_installs->waitForAny({Installed, InstallError}));
    EXPECT_EQ(m_installs->events().back().type, Installed);
    EXPECT_EQ(m_installs->events().back().text(0), Ids[0]);
    EXPECT_FALSE(m_queue->isDownloading());
    expectInstalled(Ids[0]);
    const RecordedEvent *last = m_queueEvents->last(Progress);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->number(0), s_packages[Ids[0]].size());
    EXPECT_EQ(last->number(1), s_packages[Ids[0]].size());
}

TEST_F(HealthyQueueTest, ResumesFromThePartialFile) {
    ASSERT_TRUE(writeBytes(partial(Ids[1]), s_packages[Ids[1]].left(1000)));
    m_queue->download(Ids[1], Destination, {});
    ASSERT_TRUE(m_installs->waitForAny({Installed, InstallError}));
    EXPECT_EQ(m_installs->events().back().type, Installed);
    ASSERT_FALSE(m_queueEvents->events().empty());
    const RecordedEvent &first = m_queueEvents->events().front();
    EXPECT_GT(first.number(0), 1000);
    EXPECT_EQ(first.number(1), s_packages[Ids[1]].size());
    expectInstalled(Ids[1]);
}

TEST_F(HealthyQueueTest, WaitingRequestsStartLastInFirstOut) {
    const qsizetype before = answeredPackages(s_service->server()).size();
    m_queue->download(Ids[0], Destination, {});
    m_queue->download(Ids[1], Destination, {});
    m_queue->download(Ids[2], Destination, {});
    m_queue->download(Ids[3], Destination, {});
    EXPECT_EQ(m_queue->waitingCount(), 3);
    ASSERT_TRUE(m_installs->waitForAny({Installed, InstallError}, 4));
    EXPECT_EQ(m_installs->count(Installed), 4);
    EXPECT_EQ(answeredPackages(s_service->server()).mid(before),
              (QStringList{Ids[0], Ids[3], Ids[2], Ids[1]}));
    for (const QString &itemid : Ids)
        expectInstalled(itemid);
}

TEST_F(HealthyQueueTest, StopKeepsThePartialFileAndTheNextRequestResumes) {
    const QString itemid = Ids[2];
    const int total = static_cast<int>(s_packages[itemid].size());
    bool stopped = false;
    QObject::connect(m_queue.get(), &DownloadManager::progress, [&](qint64 loaded) {
        if (!stopped && loaded < total) {
            stopped = true;
            m_queue->stop();
        }
    });
    m_queue->download(itemid, Destination, {});
    ASSERT_TRUE(m_queueEvents->waitForAny({Progress}));
    EXPECT_FALSE(m_queue->isDownloading());
    const qint64 kept = QFileInfo(partial(itemid)).size();
    ASSERT_GT(kept, 0);
    ASSERT_LT(kept, total);

    m_queueEvents->clear();
    m_queue->download(itemid, Destination, {});
    ASSERT_TRUE(m_installs->waitForAny({Installed, InstallError}));
    EXPECT_EQ(m_installs->events().back().type, Installed);
    EXPECT_GT(m_queueEvents->events().front().number(0), kept);
    expectInstalled(itemid);
}

// A stop that lands between the last byte and the completion leaves a partial file holding the
// whole package; the next request asks past its end and completes from it.
TEST_F(HealthyQueueTest, StopAtTheLastByteStillInstallsOnTheNextRequest) {
    const QString itemid = Ids[3];
    const int total = static_cast<int>(s_packages[itemid].size());
    bool stopped = false;
    QObject::connect(m_queue.get(), &DownloadManager::progress, [&](qint64 loaded) {
        if (!stopped && loaded == total) {
            stopped = true;
            m_queue->stop();
        }
    });
    m_queue->download(itemid, Destination, {});
    ASSERT_TRUE(EventRecorder::waitUntil([&] {
        const RecordedEvent *last = m_queueEvents->last(Progress);
        return last && last->number(0) == total;
    }));
    EXPECT_FALSE(m_queue->isDownloading());
    EXPECT_EQ(QFileInfo(partial(itemid)).size(), total);
    EXPECT_EQ(m_installs->events().size(), 0u);

    m_queue->download(itemid, Destination, {});
    ASSERT_TRUE(m_installs->waitForAny({Installed, InstallError}));
    EXPECT_EQ(m_installs->events().back().type, Installed);
    EXPECT_TRUE(readAll(s_service->server().logFile()).trimmed().endsWith(" 416 0"));
    expectInstalled(itemid);
}

TEST_F(HealthyQueueTest, RefusesAnIdThatIsNoFileName) {
    m_queue->download(u"../escape"_s, Destination, {});
    EXPECT_FALSE(m_queue->isDownloading());
    ASSERT_NE(m_queueEvents->last(QueueError), nullptr);
    EXPECT_FALSE(QFileInfo::exists(m_store.path(u"escape.part"_s)));
}

TEST_F(HealthyQueueTest, AFullPhoneIsToldApartFromAFailedTransfer) {
    QSignalSpy storage(m_queue.get(), &DownloadManager::storageFailed);
    {
        const FileSizeLimit full(1000);
        m_queue->download(Ids[1], Destination, {});
        ASSERT_TRUE(m_queueEvents->waitForAny({QueueError}));
    }
    ASSERT_EQ(storage.count(), 1);
    EXPECT_EQ(storage.first().first().toString(), Ids[1]);
    EXPECT_FALSE(m_queue->isDownloading());
}

class FailingQueueTest : public QueueTest {
protected:
    static void SetUpTestSuite() { startService({u"--faults"_s, u"status:500"_s}); }
};

TEST_F(FailingQueueTest, ErrorKeepsThePartialFileAndDoesNotAdvanceTheQueue) {
    QSignalSpy storage(m_queue.get(), &DownloadManager::storageFailed);
    const QByteArray prefix = s_packages[Ids[0]].left(1000);
    ASSERT_TRUE(writeBytes(partial(Ids[0]), prefix));
    m_queue->download(Ids[0], Destination, {});
    m_queue->download(Ids[1], Destination, {});
    ASSERT_TRUE(m_queueEvents->waitForAny({QueueError}));
    EXPECT_FALSE(m_queue->isDownloading());
    EXPECT_EQ(m_queue->waitingCount(), 1);
    EXPECT_EQ(readAll(partial(Ids[0])), prefix);
    EXPECT_EQ(m_store.status(Ids[0]), u"download"_s);

    // Nothing started by itself; the next request starts at once.
    m_queue->download(Ids[2], Destination, {});
    EXPECT_TRUE(m_queue->isDownloading());
    ASSERT_TRUE(m_queueEvents->waitForAny({QueueError}, 2));
    EXPECT_EQ(m_installs->events().size(), 0u);
    // The service failed, not the phone's storage.
    EXPECT_EQ(storage.count(), 0);
}

class CuttingQueueTest : public QueueTest {
protected:
    static void SetUpTestSuite() { startService({u"--faults"_s, u"cut:23456"_s}); }
};

// Every answer breaks off; each retry resumes after the bytes kept, until the package is whole
// and installs byte-identical files.
TEST_F(CuttingQueueTest, RetriesResumeUntilTheItemIsInstalled) {
    const QString itemid = Ids[1];
    int attempts = 0;
    while (m_installs->events().empty()) {
        ASSERT_LT(++attempts, 100);
        const int errors = m_queueEvents->count(QueueError);
        m_queue->download(itemid, Destination, {});
        ASSERT_TRUE(EventRecorder::waitUntil([&] {
            return m_queueEvents->count(QueueError) > errors || !m_installs->events().empty();
        }));
    }
    EXPECT_GT(attempts, 2);
    EXPECT_EQ(m_installs->events().back().type, Installed);
    expectInstalled(itemid);
}

// A package the installer refuses: fetched again only when the service offers another one.
class RefusedPackageTest : public QueueTest {
protected:
    static void SetUpTestSuite() { startService({}); }

    // The status and body size the service last logged for the item's package.
    QByteArray lastPackageAnswer(const QString &itemid) const {
        QByteArray last;
        for (const QByteArray &line : readAll(s_service->server().logFile()).split('\n')) {
            if (line.contains(QByteArray("/items/1x/" + itemid.toLatin1() + ' ')))
                last = line.split(' ').mid(3).join(' ');
        }
        return last;
    }
};

TEST_F(RefusedPackageTest, IsNotFetchedAgainUntilTheServiceHasAnotherOne) {
    const QString itemid = Ids[3];
    const QByteArray broken(4096, 'x');
    ASSERT_TRUE(writeBytes(s_service->packageFile(itemid), broken));
    QSignalSpy installerRefused(m_installer.get(), &PackageManager::refused);
    QSignalSpy queueRefused(m_queue.get(), &DownloadManager::refused);

    // Downloaded whole once, and refused.
    m_queue->download(itemid, Destination, {});
    ASSERT_TRUE(m_installs->waitForAny({Installed, InstallError}));
    EXPECT_EQ(m_installs->events().back().type, InstallError);
    EXPECT_EQ(installerRefused.count(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lastPackageAnswer(itemid).isEmpty(); }, 20000));
    EXPECT_EQ(lastPackageAnswer(itemid), "206 " + QByteArray::number(broken.size()));

    // Asked for again: the service still has the same one, so not a byte of it comes.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        m_queue->download(itemid, Destination, {});
        ASSERT_TRUE(queueRefused.wait(20000));
        EXPECT_EQ(queueRefused.count(), attempt);
        EXPECT_FALSE(m_queue->isDownloading());
        EXPECT_FALSE(QFileInfo::exists(partial(itemid)));
        EXPECT_FALSE(QFileInfo::exists(m_store.path(Destination + itemid)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return lastPackageAnswer(itemid) == "304 0"; }, 20000))
            << lastPackageAnswer(itemid).toStdString();
    }
    EXPECT_EQ(m_installs->events().size(), 1u);
    EXPECT_EQ(m_store.status(itemid), u"install"_s);

    // The service is given a sound package: it is fetched and installed.
    ASSERT_TRUE(writeBytes(s_service->packageFile(itemid), s_packages[itemid]));
    m_queue->download(itemid, Destination, {});
    ASSERT_TRUE(m_installs->waitForAny({Installed, InstallError}, 2));
    EXPECT_EQ(m_installs->events().back().type, Installed);
    expectInstalled(itemid);
    EXPECT_EQ(queueRefused.count(), 2);
}

} // namespace
