#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The entry names of a zip archive exactly as its central directory holds them, bytes and
// length. The zip reader hands names out as C strings and rewrites a NUL inside one, so a name
// such as "ev\0il" would reach the installer's checks as another name than the archive's.
class ZipDirectory {
public:
    ZipDirectory() = delete;

    // The names in central-directory order (the zip reader's entry order); none when the
    // directory cannot be found or read.
    static std::optional<QList<QByteArray>> entryNames(const QString &archive);
};
