#include "platform/FileStorage.h"

#include "utils/Logging.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace {

QString &storageDirectory() {
    static QString path;
    return path;
}

QString &applicationFolder() {
    static QString path;
    return path;
}

} // namespace

QString FileStorage::applicationStorageDirectory() {
    QString &path = storageDirectory();
    if (path.isEmpty()) {
        path = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
        QDir().mkpath(path);
    }
    return path;
}

QString FileStorage::applicationDirectory() {
    QString &path = applicationFolder();
    if (path.isEmpty()) {
        // An installed build keeps its assets beside the executable; a build tree keeps them
        // in the folder the asset tools wrote.
        const QString installed =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../share/pelorin");
        path = QDir(installed).exists() ? QDir(installed).canonicalPath()
                                        : QStringLiteral(PELORIN_APP_DIR);
    }
    return path;
}

void FileStorage::setApplicationStorageDirectory(const QString &path) {
    QDir().mkpath(path);
    storageDirectory() = QDir(path).absolutePath();
}

void FileStorage::setApplicationDirectory(const QString &path) {
    applicationFolder() = QDir(path).absolutePath();
}

QString FileStorage::storagePath(const QString &relativePath) {
    return applicationStorageDirectory() + QLatin1Char('/') + relativePath;
}

bool FileStorage::checkStorageDirectory(QString *error) {
    const QString path = applicationStorageDirectory();
    const QFileInfo info(path);
    if (info.exists() && !info.isDir()) {
        *error = QStringLiteral("the data folder %1 is not a folder").arg(path);
        return false;
    }
    if (!QDir().mkpath(path)) {
        *error = QStringLiteral("the data folder %1 cannot be created").arg(path);
        return false;
    }
    // Permissions alone do not tell (a read-only mount): a file is really made. A full disk
    // is no reason to refuse: what is installed still plays, and each write that fails says so
    // where it happens.
    QTemporaryFile probe(path + QStringLiteral("/.write-check-XXXXXX"));
    if (!probe.open()) {
        *error =
            QStringLiteral("the data folder %1 is not writable: %2").arg(path, probe.errorString());
        return false;
    }
    if (probe.write("x", 1) != 1 || !probe.flush())
        qCWarning(lcStartup) << "the data folder" << path
                             << "takes no new data:" << probe.errorString();
    return true;
}
