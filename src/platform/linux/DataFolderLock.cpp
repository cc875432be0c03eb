#include "platform/DataFolderLock.h"

#include "utils/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHostInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The holder's process number as its file gives it (the layout QLockFile writes: process,
// application, host, one a line); 0 when the file says nothing usable.
qint64 holderOf(int handle) {
    char text[64] = {};
    const ssize_t read = ::pread(handle, text, sizeof text - 1, 0);
    if (read <= 0)
        return 0;
    bool ok = false;
    const qint64 pid = QByteArray(text, read).split('\n').first().trimmed().toLongLong(&ok);
    return ok && pid > 0 ? pid : 0;
}

// Whether the descriptor still is the file the path names: a process that took over a stale
// lock in between may have replaced it, and a lock on a file no longer in the folder holds
// nothing.
bool namesFile(const QString &path, int handle) {
    struct stat atPath {};
    struct stat held {};
    return ::lstat(QFile::encodeName(path).constData(), &atPath) == 0 &&
           ::fstat(handle, &held) == 0 && atPath.st_dev == held.st_dev &&
           atPath.st_ino == held.st_ino;
}

// Anything but a plain file in the lock's place was left by something else: a lock is never a
// folder or a link.
bool clearNonFile(const QString &path, QString *error) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || S_ISREG(info.st_mode))
        return true;
    qCWarning(lcStartup) << "taking over" << path << "which is not a lock file";
    const bool removed = S_ISDIR(info.st_mode) ? QDir(path).removeRecursively()
                                               : ::unlink(QFile::encodeName(path).constData()) == 0;
    if (!removed)
        *error = u"cannot remove "_s + path;
    return removed;
}

} // namespace

DataFolderLock::DataFolderLock(QString folder)
    : m_folder(std::move(folder))
    , m_path(m_folder + u"/db.lock"_s) {}

DataFolderLock::~DataFolderLock() {
    if (m_handle >= 0)
        ::close(m_handle);
}

bool DataFolderLock::tryLock(QString *error) {
    if (isLocked())
        return true;
    const auto cannotLock = [this, error](const QString &reason) {
        *error = u"the data folder %1 cannot be locked: %2"_s.arg(m_folder, reason);
        return false;
    };
    // A second round only when another process replaced the file between the open and the lock.
    for (int attempt = 0; attempt < 3; ++attempt) {
        QString reason;
        if (!clearNonFile(m_path, &reason))
            return cannotLock(reason);
        const int handle = ::open(QFile::encodeName(m_path).constData(),
                                  O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (handle < 0)
            return cannotLock(systemError());
        if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
            const int code = errno;
            const qint64 pid = holderOf(handle);
            ::close(handle);
            if (code != EWOULDBLOCK) {
                errno = code;
                return cannotLock(systemError());
            }
            *error = pid > 0 ? u"the data folder %1 is in use by another Pelorin (process %2)"_s
                                   .arg(m_folder)
                                   .arg(pid)
                             : u"the data folder %1 is in use by another Pelorin"_s.arg(m_folder);
            return false;
        }
        if (!namesFile(m_path, handle)) {
            ::close(handle);
            continue;
        }
        if (const qint64 stale = holderOf(handle); stale > 0)
            qCInfo(lcStartup) << "taking over the lock of process" << stale << "which has ended";
        m_handle = handle;
        // Only for the message of a refused start: the lock holds without it, on a full disk too.
        const QByteArray content = QByteArray::number(QCoreApplication::applicationPid()) + '\n' +
                                   QCoreApplication::applicationName().toUtf8() + '\n' +
                                   QHostInfo::localHostName().toUtf8() + '\n';
        if (::ftruncate(handle, 0) != 0 ||
            ::pwrite(handle, content.constData(), size_t(content.size()), 0) != content.size())
            qCWarning(lcStartup) << "cannot write" << m_path << systemError();
        return true;
    }
    return cannotLock(u"it keeps being replaced"_s);
}
