#pragma once

#include <QString>

// The two folders the application knows: its private storage folder (database, downloads,
// installed items, logs) and its read-only application folder (textures, images, effects).
class FileStorage {
public:
    static QString applicationStorageDirectory();
    static QString applicationDirectory();
    // Both are fixed once at start; tests point them at temporary folders.
    static void setApplicationStorageDirectory(const QString &path);
    static void setApplicationDirectory(const QString &path);
    // Absolute path of a file below the storage folder.
    static QString storagePath(const QString &relativePath);
    // Creates the storage folder if it is missing and checks that files can be made in it;
    // false with the reason (naming the folder) if not. A full disk passes, with a warning.
    static bool checkStorageDirectory(QString *error);
};
