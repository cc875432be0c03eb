#pragma once

#include <QString>
#include <QStringList>

// Reads an item folder as the player and its scene do, without a window or an audio device,
// and says what a content author must fix for the item to play as made: one line per fault,
// "<file>: <what is wrong>", the file being the folder's own name for it ("1"–"5", or a sound).
// A package (the zip archive an author uploads) is unpacked as the installer would, into a
// temporary folder that is then checked; one the installer refuses gives one line saying why.
class PackageChecker {
public:
    // An empty list when there is nothing to fix. The path is an item folder or a package.
    static QStringList check(const QString &path);
    // Writes the lines to standard output, one each.
    static void print(const QStringList &lines);
};
