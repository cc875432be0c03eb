#pragma once

#include "engine/time/Timer.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

// Watches a folder, its sub-folders and their files, and reports once the changes have settled:
// an editor that saves several files, or writes a temporary file and renames it, causes one
// report rather than one per file.
class FolderWatcher : public QObject {
    Q_OBJECT

public:
    // Quiet time after the last change before it is reported.
    static constexpr int SettleMs = 300;

    explicit FolderWatcher(const QString &folder, QObject *parent = nullptr);

    QString folder() const { return m_folder; }
    // A change was seen and its report is waiting for the quiet time.
    bool isSettling() const { return m_settle.isActive(); }

Q_SIGNALS:
    // The file system told of a change; the report follows once it settles.
    void noticed();
    // Files of the folder changed, were added or were removed.
    void changed();

private:
    void onChange();
    // Files replaced by a rename, and new ones, are watched afresh.
    void watchAll();

    QString m_folder;
    QFileSystemWatcher m_watcher;
    Timer m_settle;
};
