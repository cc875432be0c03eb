#include "core/PackageManager.h"

#include "core/Database.h"
#include "core/InstalledItems.h"
#include "core/ItemTraits.h"
#include "platform/FileStorage.h"
#include "platform/FileSystem.h"
#include "utils/CatalogueId.h"
#include "utils/Logging.h"

#include <QFile>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

namespace {

const QString StatusInstall = ItemTraits::statusName(ItemTraits::Status::install);
const QString StatusReady = ItemTraits::statusName(ItemTraits::Status::ready);

// The archive is moved to a name of the installer's own while it is read, so that a newer
// download of the same item, renamed into "cache/" meanwhile, is neither read half-way nor
// deleted afterwards.
QString workingName(const QString &archive) {
    return archive + u".unpacking"_s;
}

PackageUnpacker::Result unpackArchive(const QString &archive, const QString &itemFolder,
                                      PackageUnpacker::Limits limits,
                                      const PackageUnpacker::Listed &listed,
                                      const PackageUnpacker::EntryWritten &entryWritten) {
    QString error;
    if (!FileSystem::rename(archive, workingName(archive), &error)) {
        PackageUnpacker::Result missing;
        missing.error = u"cannot open the package "_s + archive;
        missing.failure = PackageUnpacker::Result::Failure::Passing;
        return missing;
    }
    PackageUnpacker::Result result =
        PackageUnpacker(workingName(archive), itemFolder, limits).run(listed, entryWritten);
    if (result.ok) {
        QFile::remove(workingName(archive));
        return result;
    }
    // A refused package would fail the same way again: it goes, and the next attempt downloads
    // it anew. One that failed for a passing reason is put back for the next attempt, unless a
    // newer package has arrived in its place.
    if (result.failure == PackageUnpacker::Result::Failure::Refused ||
        !FileSystem::renameNoReplace(workingName(archive), archive, &error))
        QFile::remove(workingName(archive));
    return result;
}

} // namespace

PackageManager::PackageManager(Database &database, PackageUnpacker::Limits limits, QObject *parent)
    : QObject(parent)
    , m_database(database)
    , m_limits(limits) {
    // A database created anew lost every status; the completed installs on disk still say.
    if (database.opening() == Database::Opening::Recreated)
        InstalledItems::restore(database, FileStorage::storagePath(u"items"_s));
}

PackageManager::~PackageManager() {
    // The worker reports to this object; it must be done before the object goes.
    for (auto *watcher : findChildren<QFutureWatcher<PackageUnpacker::Result> *>())
        watcher->waitForFinished();
}

void PackageManager::setState(State state) {
    m_state = state;
}

void PackageManager::installPackage(const QString &itemid) {
    // The id names the archive and the item folder.
    if (!CatalogueId::isValid(itemid)) {
        qCWarning(lcInstall) << "refusing to install a package for an unusable item id";
        Q_EMIT ioError(u"unusable item id"_s, itemid);
        return;
    }
    if (!m_database.updateItemStatus(itemid, StatusInstall))
        qCWarning(lcInstall) << "cannot mark item" << itemid << "as installing";
    if (!m_waiting.contains(itemid))
        m_waiting.append(itemid);
    if (m_state == State::Idle)
        startNext();
}

void PackageManager::startNext() {
    if (m_waiting.isEmpty())
        return;
    m_itemid = m_waiting.takeFirst();
    m_destination = FileStorage::storagePath(u"items/"_s + m_itemid);
    m_counter = 0;
    const quint64 installation = ++m_installation;
    setState(State::Unpacking);

    // The worker's reports are queued to this object, so they run on the event thread, in
    // the order the worker sent them, before the watcher's own "finished".
    const PackageUnpacker::Listed listed = [this, installation](int files) {
        QMetaObject::invokeMethod(
            this, [this, installation, files] { onListed(installation, files); },
            Qt::QueuedConnection);
    };
    const PackageUnpacker::EntryWritten entryWritten = [this, installation](const QString &) {
        QMetaObject::invokeMethod(
            this, [this, installation] { onEntryWritten(installation); }, Qt::QueuedConnection);
    };

    auto *watcher = new QFutureWatcher<PackageUnpacker::Result>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, installation] {
        const PackageUnpacker::Result result = watcher->result();
        watcher->deleteLater();
        onUnpacked(installation, result);
    });
    watcher->setFuture(QtConcurrent::run(unpackArchive,
                                         FileStorage::storagePath(u"cache/"_s + m_itemid),
                                         m_destination, m_limits, listed, entryWritten));
}

void PackageManager::onListed(quint64 installation, int files) {
    if (installation == m_installation)
        m_counter = files;
}

void PackageManager::onEntryWritten(quint64 installation) {
    if (installation != m_installation)
        return;
    --m_counter;
    Q_EMIT progress(m_itemid, m_counter);
}

void PackageManager::onUnpacked(quint64 installation, const PackageUnpacker::Result &result) {
    if (installation != m_installation)
        return;
    const QString itemid = m_itemid;
    setState(State::Idle);
    if (!result.ok) {
        qCWarning(lcInstall) << "installation of item" << itemid << "failed:" << result.error;
        if (result.failure == PackageUnpacker::Result::Failure::Refused)
            Q_EMIT refused(itemid);
        Q_EMIT ioError(result.error, itemid);
    } else if (!m_database.updateItemStatus(itemid, StatusReady)) {
        qCWarning(lcInstall) << "item" << itemid << "is unpacked but cannot be marked ready";
        Q_EMIT ioError(u"cannot mark the item as ready"_s, itemid);
    } else {
        qCInfo(lcInstall) << "installed item" << itemid << result.files << "files" << result.bytes
                          << "bytes";
        Q_EMIT complete(itemid);
    }
    // A listener may already have started the next installation.
    if (m_state == State::Idle)
        startNext();
}
