#pragma once

#include <QByteArrayView>
#include <QString>

#include <optional>

// The name of a zip entry as a path inside an item folder. Only plain relative names pass:
// no absolute path, drive letter, backslash, empty, "." or ".." step, control character or
// invalid UTF-8, so that no entry can name a file outside the folder it is unpacked into.
struct PackageEntryName {
    // "/"-separated, without the trailing "/" of a directory entry.
    QString path;
    bool isDirectory = false;

    static std::optional<PackageEntryName> parse(QByteArrayView name);
};
