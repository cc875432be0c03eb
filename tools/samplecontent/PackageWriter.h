#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// Writes an item package: a zip archive of named entries, first to a temporary name and
// then renamed, so that a package on disk is always complete.
class PackageWriter {
public:
    void add(const QString &name, const QByteArray &bytes);
    bool write(const QString &path, QString *error) const;

private:
    QList<QPair<QString, QByteArray>> m_entries;
};
