#pragma once

#include <QString>

// Keeps a data folder to one Pelorin at a time, through the file "db.lock" in it.
//
// The claim is an advisory lock on that file, held through an open descriptor until the process
// ends, however it ends: the system itself lets go of a dead holder's lock. So whatever a file
// left behind holds (nothing, garbage, the number of a process long gone, a folder in its place
// after a crash or a full disk), it is taken over; only a live holder refuses. The file names the
// holder's process, for the message a refused start gives.
class DataFolderLock {
public:
    explicit DataFolderLock(QString folder);
    ~DataFolderLock();
    DataFolderLock(const DataFolderLock &) = delete;
    DataFolderLock &operator=(const DataFolderLock &) = delete;

    // True once this object holds the folder; false with a message naming the folder otherwise.
    bool tryLock(QString *error);
    bool isLocked() const { return m_handle >= 0; }

private:
    QString m_folder;
    QString m_path;
    int m_handle = -1;
};
