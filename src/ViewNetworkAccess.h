#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>

// The QML engine's network access, with the pictures kept in a folder of their own (the
// storage folder's "cache/pictures"). A picture once fetched is taken from that cache without
// asking the content host again, so it shows at an offline start and at once on a slow link: a
// picture's address names its item and scale, and the catalogue gives it no version to
// revalidate against. The views' image loads run on a loader thread with an access manager of
// its own, made here too; the managers share the folder, and QNetworkDiskCache writes each entry
// to a temporary file and renames it, so none of them sees another's half-written entry.
class ViewNetworkAccess final : public QQmlNetworkAccessManagerFactory {
public:
    static constexpr qint64 MaximumBytes = 64 * 1024 * 1024;

    explicit ViewNetworkAccess(QString folder);

    // Called on the engine's threads; reads only the folder fixed at construction.
    QNetworkAccessManager *create(QObject *parent) override;

    // The views' network access uses the process's default TLS settings: the authorities in the
    // PEM file `caFile` (a development service's) are added to them. False, changing nothing,
    // when the file holds none.
    static bool trustAuthorities(const QString &caFile);

private:
    const QString m_folder;
};
