#pragma once

// A fresh application storage folder with a real encrypted catalogue database in it, for the
// installer and the download queue.

#include "core/Database.h"
#include "platform/FileStorage.h"
#include "utils/Configuration.h"

#include <QDir>
#include <QDirIterator>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class PackageStore {
public:
    // The storage folder sits one level below a root of its own, so a test can see that
    // nothing was written beside it.
    PackageStore()
        : m_storage(m_root.filePath(QStringLiteral("storage"))) {
        FileStorage::setApplicationStorageDirectory(m_storage);
        m_database = std::make_unique<Database>(
            FileStorage::storagePath(QStringLiteral("db")),
            Configuration::instance().value(ConfigKey::DbPassphrase), 1000000);
    }

    Database &database() { return *m_database; }
    QString root() const { return m_root.path(); }
    QString path(const QString &relative) const { return FileStorage::storagePath(relative); }

    bool addItem(const QString &itemid, const QString &status = QStringLiteral("download")) {
        return m_database->addItem(itemid, QStringLiteral("n"), 0, QStringLiteral("story"),
                                   QStringLiteral("free"), 0, 0, status, 1);
    }

    QString status(const QString &itemid) {
        const auto item = m_database->getItem(itemid);
        return item ? item->status : QString();
    }

    // Every file below the root, relative to it, the database's own files left out.
    QStringList files() const {
        QStringList found;
        QDirIterator it(m_root.path(), QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString relative = QDir(m_root.path()).relativeFilePath(it.next());
            if (!relative.startsWith(QStringLiteral("storage/db")))
                found.append(relative);
        }
        found.sort();
        return found;
    }

private:
    QTemporaryDir m_root;
    QString m_storage;
    std::unique_ptr<Database> m_database;
};
