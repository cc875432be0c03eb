#pragma once

#include <QString>

#include <functional>

// Unpacks one item package (a zip archive) into its item folder. Runs on a worker thread and
// touches no application state; the installer hands its reports back to the event thread.
//
// Every entry is checked before anything is written: plain relative names only, regular files
// and folders only (no links or devices), no encryption, no two names that differ only in
// case, at most maxEntries entries and maxTotalBytes declared bytes, no entry of more than
// ratioFloorBytes that expands more than maxExpansionRatio times (media barely compress, so a
// higher ratio is a decompression bomb), no archive whose entries together declare more than
// ratioFloorBytes and maxTotalExpansionRatio times the archive's own size (many small bombs),
// and room on the disk. Names are checked as the archive's directory holds them, bytes and
// length.
// Entries are then streamed into a staging folder beside the item folder, counting the bytes
// actually produced against the declared sizes and maxTotalBytes, and watching the disk's room
// as they go, and the staging folder is swapped into place in one step. A failure at any point
// leaves the item folder as it was.
class PackageUnpacker {
public:
    struct Limits {
        qint64 maxTotalBytes = qint64(2) * 1024 * 1024 * 1024;
        int maxEntries = 10000;
        qint64 maxExpansionRatio = 200;
        qint64 ratioFloorBytes = 1024 * 1024;
        // Lower than one entry's: skeleton text compresses some 30 times, media barely.
        qint64 maxTotalExpansionRatio = 50;
    };

    struct Result {
        // Why unpacking failed: the package itself, which fails the same way every time, or
        // the device (no room, a folder that cannot be made, a write error), which may pass.
        enum class Failure { None, Refused, Passing };

        bool ok = false;
        QString error;
        Failure failure = Failure::None;
        int files = 0;
        qint64 bytes = 0;
    };

    // Called from the worker: once when the entries have been checked, with the number of
    // files, and after each file has been written, with its path inside the item folder.
    using Listed = std::function<void(int files)>;
    using EntryWritten = std::function<void(const QString &path)>;

    // Written into the item folder after every entry and before the folder is swapped into
    // place: a folder that holds it is a completed install (InstalledItems).
    static constexpr const char *CompletionMarker = ".installed";

    PackageUnpacker(QString archive, QString itemFolder, Limits limits);

    Result run(const Listed &listed, const EntryWritten &entryWritten);

private:
    QString m_archive;
    QString m_itemFolder;
    Limits m_limits;
};
