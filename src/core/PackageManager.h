#pragma once

#include "core/PackageUnpacker.h"

#include <QList>
#include <QObject>
#include <QString>

class Database;

// Installs a downloaded item package: unpacks "cache/" + id into "items/" + id, deletes the
// archive, marks the item "ready" and announces it.
//
// Events: progress() after each file written; complete() once the item folder is in place and
// the item is "ready"; ioError() when a package is refused or cannot be unpacked. After a failure
// the item stays "install" and its previous folder (if any) is untouched. A package the installer
// refuses (a damaged or unsafe archive) is deleted, since it would fail again; one that failed
// for a passing reason (no room, a write error) stays in "cache/" for the next attempt.
//
// Made on a database that had to be created anew, it marks "ready" again each item whose
// completed install is on disk (InstalledItems).
//
// Unpacking runs on a worker thread; its reports come back to the event thread. Requests that
// arrive while a package is unpacking wait and run in the order they came, once each.
class PackageManager : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Unpacking };

    explicit PackageManager(Database &database, PackageUnpacker::Limits limits = {},
                            QObject *parent = nullptr);
    ~PackageManager() override;

    void installPackage(const QString &itemid);
    bool extracting() const { return m_state == State::Unpacking; }
    // Being unpacked, or waiting to be.
    bool isInstalling(const QString &itemid) const {
        return (extracting() && m_itemid == itemid) || m_waiting.contains(itemid);
    }
    State state() const { return m_state; }

Q_SIGNALS:
    void progress(const QString &itemid, int filesLeft);
    void complete(const QString &itemid);
    void ioError(const QString &message, const QString &itemid);
    // The package itself was refused (damaged or unsafe); sent just before its ioError().
    void refused(const QString &itemid);

private:
    void setState(State state);
    void startNext();
    void onListed(quint64 installation, int files);
    void onEntryWritten(quint64 installation);
    void onUnpacked(quint64 installation, const PackageUnpacker::Result &result);

    Database &m_database;
    PackageUnpacker::Limits m_limits;
    State m_state = State::Idle;
    QString m_destination;
    qint32 m_counter = 0;
    QString m_itemid;
    QList<QString> m_waiting;
    // Tells the reports of one installation from those of another.
    quint64 m_installation = 0;
};
