#pragma once

// Builds real zip archives with libzip for the installer's tests and benchmark, including the
// hostile ones a service could send: names that climb out, links, damaged data.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <zip.h>

#include <sys/stat.h>

struct ArchiveEntry {
    enum class Kind { File, Directory, Symlink };

    QByteArray name;
    QByteArray data;
    Kind kind = Kind::File;
    // Stored entries keep their bytes verbatim in the archive, so a test can damage them.
    bool stored = false;
};

inline bool writeArchive(const QString &path, const QList<ArchiveEntry> &entries) {
    int error = 0;
    zip_t *archive =
        zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const ArchiveEntry &entry : entries) {
        zip_int64_t index = -1;
        if (entry.kind == ArchiveEntry::Kind::Directory) {
            index = zip_dir_add(archive, entry.name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            zip_source_t *source =
                zip_source_buffer(archive, entry.data.constData(), entry.data.size(), 0);
            if (!source) {
                zip_discard(archive);
                return false;
            }
            index = zip_file_add(archive, entry.name.constData(), source, ZIP_FL_ENC_UTF_8);
            if (index < 0)
                zip_source_free(source);
        }
        if (index < 0) {
            zip_discard(archive);
            return false;
        }
        if (entry.stored)
            zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
        if (entry.kind == ArchiveEntry::Kind::Symlink)
            zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX,
                                             zip_uint32_t(S_IFLNK | 0777) << 16);
    }
    // The buffers are read when the archive is written, here.
    return zip_close(archive) == 0;
}

// Many entries, each too small for the ratio check of one entry, that expand 1,000 times: 2 MB
// of archive for 1.9 GB of files, as a hostile package was found to be.
inline QList<ArchiveEntry> manySmallBombs() {
    const QByteArray zeros(1024 * 1024, '\0');
    QList<ArchiveEntry> entries;
    for (int i = 0; i < 1900; ++i)
        entries.append({"bomb/" + QByteArray::number(i), zeros});
    return entries;
}
