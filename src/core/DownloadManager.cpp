#include "core/DownloadManager.h"

#include "core/PackageManager.h"
#include "extension/FileDownloader.h"
#include "platform/FileStorage.h"
#include "platform/FileSystem.h"
#include "utils/CatalogueId.h"
#include "utils/Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

struct RenameResult {
    bool ok = false;
    QString error;
};

// Replaces an older package of the same name in one step.
RenameResult renamePackage(const QString &from, const QString &to) {
    RenameResult result;
    result.ok = FileSystem::rename(from, to, &result.error);
    return result;
}

} // namespace

DownloadManager::DownloadManager(PackageManager &installer, const QString &serverIP,
                                 int scaleFactor, QObject *parent)
    : QObject(parent)
    , m_downloader(new FileDownloader(this))
    , m_installer(installer)
    , m_serverIP(serverIP)
    , m_scaleFactor(scaleFactor) {
    connect(m_downloader, &FileDownloader::progress, this, &DownloadManager::progress);
    connect(m_downloader, &FileDownloader::complete, this, &DownloadManager::onComplete);
    connect(m_downloader, &FileDownloader::ioError, this, [this](const QString &message) {
        // The queue is not advanced: waiting requests stay until a transfer completes.
        setState(State::Idle);
        if (m_downloader->failedToWrite())
            Q_EMIT storageFailed(m_itemid);
        Q_EMIT ioError(message, m_itemid);
    });
    connect(&m_installer, &PackageManager::refused, this, [this](const QString &itemid) {
        if (const auto delivered = m_delivered.constFind(itemid); delivered != m_delivered.cend())
            m_refused.insert(itemid, *delivered);
    });
    connect(&m_installer, &PackageManager::complete, this,
            [this](const QString &itemid) { m_delivered.remove(itemid); });
}

DownloadManager::~DownloadManager() {
    for (auto *watcher : findChildren<QFutureWatcher<RenameResult> *>())
        watcher->waitForFinished();
}

QString DownloadManager::remoteAddress(const QString &itemid, int scaleFactor) const {
    return m_serverIP + u"/items/"_s + QString::number(scaleFactor) + u"x/"_s + itemid;
}

void DownloadManager::setState(State state) {
    m_state = state;
}

void DownloadManager::download(const QString &itemid, const QString &destination,
                               const QString &lastModificationDate) {
    const DownloadTask task{itemid, destination, lastModificationDate};
    if (m_state == State::Downloading) {
        m_queue.append(task);
        return;
    }
    start(task);
}

bool DownloadManager::start(const DownloadTask &task) {
    // The id becomes a file name and a segment of the address.
    if (!CatalogueId::isValid(task.itemid)) {
        qCWarning(lcDownload) << "refusing a download for an unusable item id";
        Q_EMIT ioError(u"unusable item id"_s, task.itemid);
        return false;
    }
    const QString partial = task.destination + task.itemid + u".part"_s;
    if (m_renaming.contains(partial)) {
        // This item's package has arrived whole and is on its way to the installer; fetching
        // it again would write into the file being renamed.
        qCInfo(lcDownload) << "item" << task.itemid << "is already downloaded; installing";
        return false;
    }
    const QString partialPath = FileStorage::storagePath(partial);
    if (!QDir().mkpath(FileStorage::storagePath(task.destination))) {
        qCWarning(lcDownload) << "cannot create the download folder" << task.destination;
        Q_EMIT ioError(u"cannot create the download folder"_s, task.itemid);
        return false;
    }
    const QFileInfo info(partialPath);
    m_offset = 0;
    if (info.exists()) {
        if (info.size() <= std::numeric_limits<qint32>::max())
            m_offset = static_cast<qint32>(info.size());
        else
            QFile::resize(partialPath, 0);
    }

    // A refused package is asked for again only if the service has another one; a partial file
    // is the start of another one already.
    QString condition = task.lastModificationDate;
    m_askedIfChanged = false;
    if (condition.isEmpty() && m_offset == 0 && !m_refused.value(task.itemid).isEmpty()) {
        condition = QString::fromLatin1(m_refused.value(task.itemid));
        m_askedIfChanged = true;
    }

    setState(State::Downloading);
    m_itemid = task.itemid;
    m_destination = task.destination;
    m_downloader->resumeDownloading(remoteAddress(task.itemid, m_scaleFactor), partialPath,
                                    m_offset, condition);
    return true;
}

void DownloadManager::stop() {
    // A stop that arrives after "complete" finds the transfer already over: the rename and
    // installation under way go on, since the package is whole. A stop between the last byte
    // and "complete" silences the completion; the partial file then holds the whole package
    // and the next request completes it from the server's 416 answer.
    m_downloader->stopDownloading();
    setState(State::Idle);
}

void DownloadManager::onComplete() {
    setState(State::Idle);
    if (m_askedIfChanged && m_downloader->answeredNotModified()) {
        // The same broken package: nothing was written but the empty partial file.
        qCInfo(lcDownload) << "item" << m_itemid << "still has the package that was refused";
        QFile::remove(FileStorage::storagePath(m_destination + m_itemid + u".part"_s));
        Q_EMIT refused(m_itemid);
        startWaiting();
        return;
    }
    m_refused.remove(m_itemid);
    m_delivered.insert(m_itemid, m_downloader->answerValidator());
    renameAndInstall(m_itemid, m_destination);
    // The next transfer starts at once, while the rename is still under way.
    startWaiting();
}

void DownloadManager::startWaiting() {
    while (m_state == State::Idle && !m_queue.isEmpty())
        start(m_queue.takeLast());
}

void DownloadManager::renameAndInstall(const QString &itemid, const QString &destination) {
    const QString partial = destination + itemid + u".part"_s;
    m_renaming.insert(partial);
    auto *watcher = new QFutureWatcher<RenameResult>(this);
    // The id is the renamed package's own: by the time the rename ends, m_itemid may already
    // belong to the next transfer.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, partial, itemid] {
        const RenameResult result = watcher->result();
        watcher->deleteLater();
        m_renaming.remove(partial);
        if (!result.ok) {
            qCWarning(lcDownload) << "cannot rename the package of item" << itemid << result.error;
            Q_EMIT ioError(u"cannot store the package: "_s + result.error, itemid);
            return;
        }
        m_installer.installPackage(itemid);
    });
    watcher->setFuture(QtConcurrent::run(renamePackage, FileStorage::storagePath(partial),
                                         FileStorage::storagePath(destination + itemid)));
}
