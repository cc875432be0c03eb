#include "core/PackageUnpacker.h"

#include "core/PackageEntryName.h"
#include "core/ZipDirectory.h"
#include "platform/FileSystem.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <zip.h>

#include <sys/stat.h>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype ChunkSize = 256 * 1024;
// Room left on the disk beyond the unpacked bytes, for the file system's own needs.
constexpr qint64 SpaceMargin = 16 * 1024 * 1024;
// How often the room left is looked at again while writing.
constexpr qint64 SpaceCheckBytes = 8 * 1024 * 1024;

struct Entry {
    zip_uint64_t index;
    PackageEntryName name;
    zip_uint64_t size;
};

struct ArchiveCloser {
    void operator()(zip_t *archive) const { zip_discard(archive); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t *file) const { zip_fclose(file); }
};
using EntryFile = std::unique_ptr<zip_file_t, EntryCloser>;

QString zipError(zip_t *archive) {
    return QString::fromUtf8(zip_strerror(archive));
}

bool isAllowedFileType(zip_t *archive, zip_uint64_t index, bool isDirectory) {
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) != 0)
        return false;
    if (system != ZIP_OPSYS_UNIX)
        return true;
    const mode_t type = (attributes >> 16) & S_IFMT;
    if (type == 0)
        return true;
    return isDirectory ? type == S_IFDIR : type == S_IFREG;
}

// Writes with hard links of the current item folder's files, so that files the package does
// not carry stay in place once the staging folder replaces it. Links are never followed.
bool mirror(const QString &from, const QString &to, QString *error) {
    QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        const QString target = to + u'/' + QDir(from).relativeFilePath(info.filePath());
        if (info.isSymLink())
            continue;
        if (info.isDir()) {
            if (!QDir().mkpath(target)) {
                *error = u"cannot create "_s + target;
                return false;
            }
        } else if (info.isFile()) {
            QString linkError;
            if (!FileSystem::hardLink(info.filePath(), target, &linkError) &&
                !QFile::copy(info.filePath(), target)) {
                *error = u"cannot keep "_s + info.filePath();
                return false;
            }
        }
    }
    return true;
}

bool swapInto(const QString &staging, const QString &itemFolder, QString *error) {
    QString reason;
    if (QFileInfo::exists(itemFolder)) {
        // One atomic step: the item folder is the old one or the new one, never neither.
        if (!FileSystem::exchange(staging, itemFolder, &reason)) {
            *error = u"cannot replace "_s + itemFolder + u": "_s + reason;
            return false;
        }
        QDir(staging).removeRecursively();
        return true;
    }
    if (!FileSystem::rename(staging, itemFolder, &reason)) {
        *error = u"cannot move "_s + staging + u" to "_s + itemFolder + u": "_s + reason;
        return false;
    }
    return true;
}

// Replaces a kept link or an entry of the same name: only the installer's own file marks.
bool writeMarker(const QString &path, QString *error) {
    if (!FileSystem::removeFile(path, error)) {
        *error = u"cannot replace "_s + path + u": "_s + *error;
        return false;
    }
    FileSystem::NewFile marker(path);
    if (!marker.isOpen() || !marker.commit()) {
        *error = u"cannot write "_s + path + u": "_s + marker.errorString();
        return false;
    }
    return true;
}

} // namespace

PackageUnpacker::PackageUnpacker(QString archive, QString itemFolder, Limits limits)
    : m_archive(std::move(archive))
    , m_itemFolder(std::move(itemFolder))
    , m_limits(limits) {}

PackageUnpacker::Result PackageUnpacker::run(const Listed &listed,
                                             const EntryWritten &entryWritten) {
    Result result;
    constexpr auto Refused = Result::Failure::Refused;
    constexpr auto Passing = Result::Failure::Passing;
    const auto failed = [&result](QString error, Result::Failure failure) {
        result.ok = false;
        result.error = std::move(error);
        result.failure = failure;
        return result;
    };

    int code = 0;
    Archive archive(
        zip_open(QFile::encodeName(m_archive).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!archive) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        const QString text = QString::fromUtf8(zip_error_strerror(&error));
        zip_error_fini(&error);
        return failed(u"cannot open the package "_s + m_archive + u": "_s + text, Refused);
    }

    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    if (count < 0 || count > m_limits.maxEntries)
        return failed(u"the package has too many entries (%1)"_s.arg(count), Refused);
    const auto rawNames = ZipDirectory::entryNames(m_archive);
    if (!rawNames || rawNames->size() != count)
        return failed(u"cannot read the entry names of the package "_s + m_archive, Refused);

    std::vector<Entry> entries;
    entries.reserve(static_cast<size_t>(count));
    QSet<QString> seen;
    qint64 declared = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        // The name's own bytes: a guessed re-encoding could hide control characters.
        if (zip_stat_index(archive.get(), i, ZIP_FL_ENC_RAW, &stat) != 0)
            return failed(u"cannot read entry %1: "_s.arg(i) + zipError(archive.get()), Refused);
        const QByteArray &rawName = rawNames->at(qsizetype(i));
        // The reader's name must be the archive's own, or the entry read is not the one checked.
        QByteArray readerName = rawName;
        readerName.replace('\0', ' ');
        if (!(stat.valid & ZIP_STAT_NAME) || readerName != stat.name)
            return failed(u"entry %1 has a name that leads outside the item folder"_s.arg(i),
                          Refused);
        auto name = PackageEntryName::parse(rawName);
        if (!name)
            return failed(u"entry %1 has a name that leads outside the item folder"_s.arg(i),
                          Refused);
        if (!isAllowedFileType(archive.get(), i, name->isDirectory))
            return failed(u"entry "_s + name->path + u" is neither a file nor a folder"_s, Refused);
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            return failed(u"entry "_s + name->path + u" is encrypted"_s, Refused);
        if (!(stat.valid & ZIP_STAT_SIZE) || !(stat.valid & ZIP_STAT_COMP_SIZE))
            return failed(u"entry "_s + name->path + u" has no size"_s, Refused);
        // The reader stops at the compressed size, and produced bytes are held to the declared
        // size below, so the declared figures bound the real expansion.
        if (stat.size > static_cast<zip_uint64_t>(m_limits.ratioFloorBytes) &&
            stat.size / static_cast<zip_uint64_t>(m_limits.maxExpansionRatio) > stat.comp_size)
            return failed(u"entry "_s + name->path +
                              u" expands %1 times, too much for media"_s.arg(
                                  stat.size / qMax<zip_uint64_t>(stat.comp_size, 1)),
                          Refused);
        const QString key = name->path.toCaseFolded();
        if (seen.contains(key))
            return failed(u"entry "_s + name->path + u" appears twice"_s, Refused);
        seen.insert(key);
        if (!name->isDirectory) {
            if (stat.size > static_cast<zip_uint64_t>(m_limits.maxTotalBytes - declared))
                return failed(
                    u"the package unpacks to more than %1 bytes"_s.arg(m_limits.maxTotalBytes),
                    Refused);
            declared += static_cast<qint64>(stat.size);
            ++result.files;
        }
        entries.push_back(Entry{i, std::move(*name), stat.size});
    }
    if (result.files == 0)
        return failed(u"the package holds no files"_s, Refused);
    const qint64 archiveSize = QFileInfo(m_archive).size();
    if (declared > m_limits.ratioFloorBytes &&
        declared / m_limits.maxTotalExpansionRatio > archiveSize)
        return failed(u"the package expands %1 times in all (%2 bytes from %3), too much for "
                      u"media"_s.arg(declared / qMax<qint64>(archiveSize, 1))
                          .arg(declared)
                          .arg(archiveSize),
                      Refused);

    const QString parent = QFileInfo(m_itemFolder).absolutePath();
    if (!QDir().mkpath(parent))
        return failed(u"cannot create "_s + parent, Passing);
    QStorageInfo volume(parent);
    if (volume.isValid() && volume.bytesAvailable() < declared + SpaceMargin)
        return failed(u"not enough space in %1: %2 bytes needed, %3 available"_s.arg(parent)
                          .arg(declared + SpaceMargin)
                          .arg(volume.bytesAvailable()),
                      Passing);

    const QString staging = m_itemFolder + u".staging"_s;
    QDir stagingDir(staging);
    if (stagingDir.exists() && !stagingDir.removeRecursively())
        return failed(u"cannot clear "_s + staging, Passing);
    QString error;
    if (!QDir().mkpath(staging) ||
        (QFileInfo(m_itemFolder).isDir() && !mirror(m_itemFolder, staging, &error))) {
        stagingDir.removeRecursively();
        return failed(error.isEmpty() ? u"cannot create "_s + staging : error, Passing);
    }
    const auto abandon = [&](QString message, Result::Failure failure) {
        stagingDir.removeRecursively();
        return failed(std::move(message), failure);
    };

    listed(result.files);
    QByteArray chunk(ChunkSize, Qt::Uninitialized);
    for (const Entry &entry : entries) {
        const QString target = staging + u'/' + entry.name.path;
        if (entry.name.isDirectory) {
            if (!QDir().mkpath(target))
                return abandon(u"cannot create the folder "_s + entry.name.path, Passing);
            continue;
        }
        if (!QDir().mkpath(QFileInfo(target).absolutePath()))
            return abandon(u"cannot create the folder of "_s + entry.name.path, Passing);
        // A kept file of the same name is a link to the current item folder's file: unlink it
        // so that the new content never writes through into the installed item.
        if (!FileSystem::removeFile(target, &error))
            return abandon(u"cannot replace "_s + entry.name.path + u": "_s + error, Passing);
        FileSystem::NewFile out(target);
        if (!out.isOpen())
            return abandon(u"cannot create "_s + entry.name.path + u": "_s + out.errorString(),
                           Passing);
        EntryFile in(zip_fopen_index(archive.get(), entry.index, 0));
        if (!in)
            return abandon(u"cannot read "_s + entry.name.path + u": "_s + zipError(archive.get()),
                           Refused);

        zip_uint64_t produced = 0;
        for (;;) {
            const zip_int64_t read = zip_fread(in.get(), chunk.data(), chunk.size());
            if (read < 0)
                return abandon(u"entry "_s + entry.name.path + u" is damaged: "_s +
                                   QString::fromUtf8(zip_file_strerror(in.get())),
                               Refused);
            if (read == 0)
                break;
            produced += static_cast<zip_uint64_t>(read);
            result.bytes += read;
            // Counted on what the data really yields, since declared sizes can lie.
            if (produced > entry.size || result.bytes > m_limits.maxTotalBytes)
                return abandon(u"entry "_s + entry.name.path +
                                   u" unpacks to more than it declares"_s,
                               Refused);
            if (!out.write(chunk.constData(), read))
                return abandon(u"cannot write "_s + entry.name.path + u": "_s + out.errorString(),
                               Passing);
            // Others may fill the disk meanwhile: stop while it still has room of its own.
            if (result.bytes / SpaceCheckBytes != (result.bytes - read) / SpaceCheckBytes &&
                volume.isValid()) {
                volume.refresh();
                if (volume.bytesAvailable() < SpaceMargin)
                    return abandon(u"the disk of %1 is full: %2 bytes left"_s.arg(parent).arg(
                                       volume.bytesAvailable()),
                                   Passing);
            }
        }
        if (produced != entry.size)
            return abandon(u"entry "_s + entry.name.path + u" is shorter than it declares"_s,
                           Refused);
        // On disk before the folder is swapped in and the item is marked ready, so that a
        // power cut never leaves a "ready" item with empty files.
        if (!out.commit())
            return abandon(u"cannot write "_s + entry.name.path + u": "_s + out.errorString(),
                           Passing);
        entryWritten(entry.name.path);
    }

    if (!writeMarker(staging + u'/' + QLatin1String(CompletionMarker), &error))
        return abandon(error, Passing);
    if (!swapInto(staging, m_itemFolder, &error))
        return abandon(error, Passing);
    result.ok = true;
    return result;
}
