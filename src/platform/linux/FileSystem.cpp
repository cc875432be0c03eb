#include "platform/FileSystem.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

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

int renameWithFlags(const QString &from, const QString &to, unsigned int flags) {
    return ::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
                       QFile::encodeName(to).constData(), flags);
}

} // namespace

bool FileSystem::exchange(const QString &first, const QString &second, QString *error) {
    return succeeded(renameWithFlags(first, second, RENAME_EXCHANGE), error);
}

bool FileSystem::rename(const QString &from, const QString &to, QString *error) {
    return succeeded(renameWithFlags(from, to, 0), error);
}

bool FileSystem::renameNoReplace(const QString &from, const QString &to, QString *error) {
    return succeeded(renameWithFlags(from, to, RENAME_NOREPLACE), error);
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
