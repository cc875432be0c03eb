#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <zip.h>

// An item folder unpacked from one of the sample catalogue's real packages, as the installer
// leaves it: files "1"–"5" and the sound effects.
class SampleItem {
public:
    explicit SampleItem(const QString &itemid = QStringLiteral("101"), int scale = 1) {
        const QString package =
            QStringLiteral(PELORIN_CATALOGUE_DIR "/packages/%1x/%2.zip").arg(scale).arg(itemid);
        int error = 0;
        zip_t *archive = zip_open(QFile::encodeName(package).constData(), ZIP_RDONLY, &error);
        if (!archive)
            return;
        const zip_int64_t count = zip_get_num_entries(archive, 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t stat;
            if (zip_stat_index(archive, i, 0, &stat) != 0)
                continue;
            zip_file_t *entry = zip_fopen_index(archive, i, 0);
            if (!entry)
                continue;
            QByteArray bytes(qsizetype(stat.size), Qt::Uninitialized);
            const zip_int64_t read = zip_fread(entry, bytes.data(), stat.size);
            zip_fclose(entry);
            if (read != zip_int64_t(stat.size))
                continue;
            QFile out(m_dir.filePath(QString::fromUtf8(stat.name)));
            if (out.open(QIODevice::WriteOnly))
                out.write(bytes);
        }
        zip_close(archive);
        m_valid = QFile::exists(m_dir.filePath(QStringLiteral("3")));
    }

    bool isValid() const { return m_valid; }
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    QByteArray read(const QString &name) const {
        QFile in(file(name));
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    }
    void write(const QString &name, const QByteArray &bytes) const {
        QFile out(file(name));
        if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            out.write(bytes);
    }
    void remove(const QString &name) const { QFile::remove(file(name)); }

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};
