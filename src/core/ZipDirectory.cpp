#include "core/ZipDirectory.h"

#include <QFile>

namespace {

constexpr qint64 EndRecordSize = 22;
constexpr qint64 MaxCommentSize = 0xFFFF;
constexpr qint64 Zip64LocatorSize = 20;
constexpr qint64 Zip64EndRecordSize = 56;
constexpr qint64 EntryHeaderSize = 46;

quint64 little(const QByteArray &bytes, qint64 at, int size) {
    quint64 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

QByteArray readAt(QFile &file, qint64 at, qint64 size) {
    if (at < 0 || size < 0 || at + size > file.size() || !file.seek(at))
        return {};
    QByteArray bytes = file.read(size);
    return bytes.size() == size ? bytes : QByteArray();
}

struct Directory {
    quint64 entries;
    quint64 offset;
    quint64 size;
};

std::optional<Directory> findDirectory(QFile &file) {
    const qint64 tailSize = qMin(file.size(), EndRecordSize + MaxCommentSize);
    const qint64 tailStart = file.size() - tailSize;
    const QByteArray tail = readAt(file, tailStart, tailSize);
    if (tail.size() < EndRecordSize)
        return std::nullopt;
    // The last end record whose comment ends inside the file.
    for (qint64 at = tail.size() - EndRecordSize; at >= 0; --at) {
        if (!QByteArrayView(tail).sliced(at).startsWith("PK\x05\x06"))
            continue;
        if (at + EndRecordSize + qint64(little(tail, at + 20, 2)) > tail.size())
            continue;
        Directory directory{little(tail, at + 10, 2), little(tail, at + 16, 4),
                            little(tail, at + 12, 4)};
        if (directory.entries != 0xFFFF && directory.offset != 0xFFFFFFFF &&
            directory.size != 0xFFFFFFFF)
            return directory;
        // Zip64: the locator just before the end record says where the larger record is.
        const QByteArray locator =
            readAt(file, tailStart + at - Zip64LocatorSize, Zip64LocatorSize);
        if (locator.isEmpty() || !locator.startsWith("PK\x06\x07"))
            return std::nullopt;
        const QByteArray record = readAt(file, qint64(little(locator, 8, 8)), Zip64EndRecordSize);
        if (record.isEmpty() || !record.startsWith("PK\x06\x06"))
            return std::nullopt;
        return Directory{little(record, 32, 8), little(record, 48, 8), little(record, 40, 8)};
    }
    return std::nullopt;
}

} // namespace

std::optional<QList<QByteArray>> ZipDirectory::entryNames(const QString &archive) {
    QFile file(archive);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto directory = findDirectory(file);
    if (!directory || directory->size > quint64(file.size()) ||
        directory->entries > directory->size / EntryHeaderSize)
        return std::nullopt;
    const QByteArray bytes = readAt(file, qint64(directory->offset), qint64(directory->size));
    if (bytes.size() != qint64(directory->size))
        return std::nullopt;

    QList<QByteArray> names;
    names.reserve(qsizetype(directory->entries));
    qint64 at = 0;
    for (quint64 i = 0; i < directory->entries; ++i) {
        if (at + EntryHeaderSize > bytes.size() ||
            !QByteArrayView(bytes).sliced(at).startsWith("PK\x01\x02"))
            return std::nullopt;
        const qint64 nameSize = qint64(little(bytes, at + 28, 2));
        const qint64 recordSize = EntryHeaderSize + nameSize + qint64(little(bytes, at + 30, 2)) +
                                  qint64(little(bytes, at + 32, 2));
        if (at + recordSize > bytes.size())
            return std::nullopt;
        names.append(bytes.mid(at + EntryHeaderSize, nameSize));
        at += recordSize;
    }
    return names;
}
