#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

class FileDownloader;
class PackageManager;

// Turns a request for an item's package into a transfer into destination + id + ".part",
// resumed from that file's size, then renames it to destination + id and has the installer
// unpack it. One transfer runs at a time; requests that arrive meanwhile wait and are served
// last in, first out.
//
// Events: progress() and ioError(), relayed from the downloader (whole-file figures; the error
// text with the item of the transfer). A finished download announces nothing itself: the
// installer's complete() ends a package's journey. A package that cannot be renamed into place
// is announced as ioError() too.
//
// A package the installer refused is not fetched again while the service offers the same one:
// the next request for the item asks for it only if it has changed (the validator of the refused
// download as If-None-Match or If-Modified-Since), and an unchanged answer is announced as
// refused() without a byte written.
class DownloadManager : public QObject {
    Q_OBJECT
public:
    enum class State { Idle, Downloading };

    // Packages are fetched from the service host `serverIP` for the device's scale factor.
    DownloadManager(PackageManager &installer, const QString &serverIP, int scaleFactor,
                    QObject *parent = nullptr);
    ~DownloadManager() override;

    void download(const QString &itemid, const QString &destination,
                  const QString &lastModificationDate);
    // Stops the running transfer. Its partial file stays for a later resume, and the waiting
    // requests stay waiting.
    void stop();
    bool isDownloading() const { return m_state == State::Downloading; }
    State state() const { return m_state; }
    qsizetype waitingCount() const { return m_queue.size(); }

    // The package of an item at a scale factor, on the service host.
    QString remoteAddress(const QString &itemid, int scaleFactor) const;

Q_SIGNALS:
    void progress(qint64 bytesLoaded, qint64 bytesTotal);
    void ioError(const QString &message, const QString &itemid);
    // The service still offers only the package of the item that the installer refused.
    void refused(const QString &itemid);
    // The partial file could not take the bytes (the phone is full); sent just before its
    // ioError().
    void storageFailed(const QString &itemid);

private:
    struct DownloadTask {
        QString itemid;
        QString destination;
        QString lastModificationDate;
    };

    void setState(State state);
    // False when the request was not started: the item's finished package is still being
    // renamed (its installation follows), or the id cannot name a file.
    bool start(const DownloadTask &task);
    void onComplete();
    void startWaiting();
    void renameAndInstall(const QString &itemid, const QString &destination);

    FileDownloader *m_downloader;
    PackageManager &m_installer;
    const QString m_serverIP;
    int m_scaleFactor;
    QString m_itemid;
    QString m_destination;
    State m_state = State::Idle;
    qint32 m_offset = 0;
    QList<DownloadTask> m_queue;
    // Partial files whose rename is under way.
    QSet<QString> m_renaming;
    // The validator of each package handed to the installer, until it is installed or refused;
    // and of each refused package, for as long as the application runs.
    QHash<QString, QByteArray> m_delivered;
    QHash<QString, QByteArray> m_refused;
    // The running transfer asks for a refused package only if it has changed.
    bool m_askedIfChanged = false;
};
