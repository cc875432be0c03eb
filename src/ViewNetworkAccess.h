#pragma once

#include <QObject>
#include <QQmlNetworkAccessManagerFactory>
#include <QString>

#include <atomic>
#include <memory>

class NetworkInformation;

// The QML engine's network access, with the pictures kept in a folder of their own (the
// storage folder's "cache/pictures"). A picture once fetched shows from that cache at once, at
// an offline start and on a slow link; online, each stored picture is also asked for again once
// a process with its validators (ETag, Last-Modified), so artwork changed on the content host
// replaces the stored one and shows from the next load on. Offline, a picture that is not
// stored fails at once. The views' image loads run on a loader thread with an access manager of
// its own, made here too; the managers share the folder, and QNetworkDiskCache writes each entry
// to a temporary file and renames it, so none of them sees another's half-written entry.
class ViewNetworkAccess final : public QQmlNetworkAccessManagerFactory {
public:
    static constexpr qint64 MaximumBytes = 64 * 1024 * 1024;

    ViewNetworkAccess(QString folder, NetworkInformation &network);
    ~ViewNetworkAccess() override;

    // Called on the engine's threads; reads only the folder and the connection flag.
    QNetworkAccessManager *create(QObject *parent) override;

    // The views' network access uses the process's default TLS settings: the authorities in the
    // PEM file `caFile` (a development service's) are added to them. False, changing nothing,
    // when the file holds none.
    static bool trustAuthorities(const QString &caFile);

private:
    const QString m_folder;
    // Written on the application's thread, read on the loaders'; shared with the managers,
    // which may outlive the factory by a moment while their engine goes.
    const std::shared_ptr<std::atomic_bool> m_online;
    QObject m_listener;
};
