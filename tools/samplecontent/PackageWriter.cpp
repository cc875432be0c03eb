#include "PackageWriter.h"

#include <QFile>

#include <zip.h>

void PackageWriter::add(const QString &name, const QByteArray &bytes) {
    m_entries.append({name, bytes});
}

bool PackageWriter::write(const QString &path, QString *error) const {
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    int code = 0;
    zip_t *archive = zip_open(QFile::encodeName(partial).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!archive) {
        *error = QStringLiteral("cannot create ") + partial;
        return false;
    }
    for (const auto &[name, bytes] : m_entries) {
        // libzip reads the buffers when the archive is closed; the entries outlive that.
        zip_source_t *source = zip_source_buffer(archive, bytes.constData(),
                                                 static_cast<zip_uint64_t>(bytes.size()), 0);
        if (!source ||
            zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            *error = QStringLiteral("cannot add ") + name + QStringLiteral(" to ") + partial;
            zip_discard(archive);
            return false;
        }
    }
    if (zip_close(archive) != 0) {
        *error = QStringLiteral("cannot write ") + partial;
        zip_discard(archive);
        return false;
    }
    QFile::remove(path);
    if (!QFile::rename(partial, path)) {
        *error = QStringLiteral("cannot rename ") + partial;
        return false;
    }
    return true;
}
