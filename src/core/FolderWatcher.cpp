#include "core/FolderWatcher.h"

#include <QDir>
#include <QDirIterator>
#include <QSet>
#include <QStringList>

FolderWatcher::FolderWatcher(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(QDir(folder).absolutePath())
    , m_settle(SettleMs, true) {
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &FolderWatcher::onChange);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &FolderWatcher::onChange);
    connect(&m_settle, &Timer::timeout, this, &FolderWatcher::changed);
    watchAll();
}

void FolderWatcher::onChange() {
    watchAll();
    m_settle.start();
    Q_EMIT noticed();
}

void FolderWatcher::watchAll() {
    QStringList paths{m_folder};
    QDirIterator entries(m_folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        paths.append(entries.next());
    const QStringList watchedFiles = m_watcher.files();
    const QStringList watchedFolders = m_watcher.directories();
    QSet<QString> watched(watchedFiles.begin(), watchedFiles.end());
    watched.unite(QSet<QString>(watchedFolders.begin(), watchedFolders.end()));
    QStringList fresh;
    for (const QString &path : std::as_const(paths))
        if (!watched.contains(path))
            fresh.append(path);
    if (!fresh.isEmpty())
        m_watcher.addPaths(fresh);
}
