#pragma once

#include <QString>
#include <QStringList>

class Database;

// The items whose folders in "items/" a completed install left (PackageUnpacker's completion
// marker): the one record of what is installed that outlives the database. A folder an install
// left half-way, or one being staged, holds no marker and does not count.
class InstalledItems {
public:
    InstalledItems() = delete;

    // Item ids, sorted.
    static QStringList list(const QString &itemsFolder);
    // Marks each installed item "ready" in a database that lost its statuses, adding a row for
    // one it does not hold; the next catalogue sync fills in the rest and keeps the status.
    // Returns the items restored.
    static QStringList restore(Database &database, const QString &itemsFolder);
};
