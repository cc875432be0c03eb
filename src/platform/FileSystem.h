#pragma once

#include <QString>

// The file operations that installing a package needs to be safe against a crash or a hostile
// archive, which Qt does not offer: swapping two folders in one step, renaming without
// replacing, hard links, and files that are created new (never through a link) and reach the
// disk before they count as written. Each platform supplies its own implementation.
//
// Every operation returns false on failure and then sets *error to the system's reason. A rename
// returns once the folders holding both names are on the disk.
class FileSystem {
public:
    FileSystem() = delete;

    // Both paths exist; afterwards each name holds what the other held.
    static bool exchange(const QString &first, const QString &second, QString *error);
    // Renames from to to, replacing whatever to names.
    static bool rename(const QString &from, const QString &to, QString *error);
    // Renames from to to unless to exists.
    static bool renameNoReplace(const QString &from, const QString &to, QString *error);
    // A second name for an existing file.
    static bool hardLink(const QString &existing, const QString &link, QString *error);
    // Removes a file or link; a missing one counts as removed.
    static bool removeFile(const QString &path, QString *error);

    // A file created by this object and no one else: opening fails if the name exists, also
    // as a link. commit() puts its data on the disk and closes it.
    class NewFile {
    public:
        explicit NewFile(const QString &path);
        ~NewFile();
        NewFile(const NewFile &) = delete;
        NewFile &operator=(const NewFile &) = delete;

        bool isOpen() const { return m_handle >= 0; }
        bool write(const char *data, qint64 size);
        bool commit();
        QString errorString() const { return m_error; }

    private:
        int m_handle = -1;
        QString m_error;
    };
};
