#include "platform/FileSystem.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

QString systemError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

bool succeeded(int result, QString *error) {
    if (result == 0)
        return true;
    *error = systemError();
    return false;
}

bool syncFolder(const QByteArray &folder, QString *error) {
    const int handle = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle < 0 || ::fsync(handle) != 0) {
        *error = u"cannot sync "_s + QFile::decodeName(folder) + u": "_s + systemError();
        if (handle >= 0)
            ::close(handle);
        return false;
    }
    ::close(handle);
    return true;
}

// A rename is on the disk only once the folders holding both names are: without it a power cut
// can bring back the old names after the item was marked installed.
bool renameWithFlags(const QString &from, const QString &to, unsigned int flags, QString *error) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), flags) != 0) {
        *error = systemError();
        return false;
    }
    const QByteArray sourceFolder = QFile::encodeName(QFileInfo(from).absolutePath());
    const QByteArray targetFolder = QFile::encodeName(QFileInfo(to).absolutePath());
    return syncFolder(targetFolder, error) &&
           (sourceFolder == targetFolder || syncFolder(sourceFolder, error));
}

} // namespace

bool FileSystem::exchange(const QString &first, const QString &second, QString *error) {
    return renameWithFlags(first, second, RENAME_EXCHANGE, error);
}

bool FileSystem::rename(const QString &from, const QString &to, QString *error) {
    return renameWithFlags(from, to, 0, error);
}

bool FileSystem::renameNoReplace(const QString &from, const QString &to, QString *error) {
    return renameWithFlags(from, to, RENAME_NOREPLACE, error);
}

bool FileSystem::hardLink(const QString &existing, const QString &link, QString *error) {
    return succeeded(
        ::link(QFile::encodeName(existing).constData(), QFile::encodeName(link).constData()),
        error);
}

bool FileSystem::removeFile(const QString &path, QString *error) {
    if (::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT)
        return true;
    *error = systemError();
    return false;
}

FileSystem::NewFile::NewFile(const QString &path)
    : m_handle(::open(QFile::encodeName(path).constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)) {
    if (m_handle < 0)
        m_error = systemError();
}

FileSystem::NewFile::~NewFile() {
    if (m_handle >= 0)
        ::close(m_handle);
}

bool FileSystem::NewFile::write(const char *data, qint64 size) {
    while (size > 0) {
        const ssize_t written = ::write(m_handle, data, static_cast<size_t>(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            m_error = written < 0 ? systemError() : QStringLiteral("nothing written");
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool FileSystem::NewFile::commit() {
    const int handle = m_handle;
    m_handle = -1;
    const bool synced = ::fdatasync(handle) == 0;
    if (!synced)
        m_error = systemError();
    if (::close(handle) != 0 && synced) {
        m_error = systemError();
        return false;
    }
    return synced;
}
