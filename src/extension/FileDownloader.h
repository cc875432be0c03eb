#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>

class HttpBodyStream;

// Streams one remote file into a local file from a byte offset, so that an interrupted
// transfer continues where it stopped.
//
// Events: progress() with whole-file figures, complete() once the file is closed and holds the
// whole announced length, ioError() with the error text and the HTTP status (0 without one).
//
// The answer is checked before a single byte is written: an error status writes nothing; a
// whole-file 200 to a ranged request restarts the file from byte 0; a 206 that does not start
// at the requested offset is refused; a 416 for a file that already holds the whole remote
// length completes it; a 304 that was not asked for (no If-Modified-Since) is an error that
// keeps the file. A transfer that ends short of its announced length is an "ioError", and every
// byte that did arrive stays in the file for the next resume.
//
// The first answer's validator (its strong ETag, else its Last-Modified) is kept beside the
// local file (validatorPath) and sent as If-Range when resuming, so that a remote file that
// changed in between is fetched whole (200) instead of spliced onto the old start. Redirects
// are followed by the rules of HttpReply: https only, without the credential to another host.
//
// The body is read by HttpBodyStream, straight from the TLS socket on the event thread, with
// the request's headers, TLS configuration and inactivity timeout.
class FileDownloader : public QObject {
    Q_OBJECT
public:
    enum class State {
        Idle,
        // Request sent; nothing is written until the status and range have been checked.
        AwaitingAnswer,
        Transferring,
        // An error was reported; the file stays open until the next start or stop.
        Failed,
    };

    explicit FileDownloader(QObject *parent = nullptr);
    ~FileDownloader() override;

    void resumeDownloading(const QString &remoteFilePath, const QString &localFile, qint32 offset,
                           const QString &lastModificationDate);
    void startDownloading(const QString &remoteFilePath, const QString &localFile, qint32 offset,
                          const QString &lastModificationDate);
    // Abandons the current transfer; nothing of it is announced afterwards.
    void stopDownloading();

    bool isDownloading() const { return m_bytesLoaded < m_bytesTotal; }
    qint32 bytesLoaded() const { return m_bytesLoaded; }
    qint32 bytesTotal() const { return m_bytesTotal; }
    State state() const { return m_state; }

    // The request of a transfer: Authorization, Range, If-Modified-Since (only when given;
    // If-None-Match when what is given is an entity tag, not a date), then Accept-Encoding
    // identity so that no transparent decompression moves the offsets.
    static QNetworkRequest buildRequest(const QString &remoteFilePath, qint32 offset,
                                        const QString &lastModificationDate);
    // Progress is announced after a step of more than one per cent of the total, and at the
    // last byte.
    static bool isProgressStep(double previousLoaded, qint32 loaded, qint32 total);
    // Where the validator of a partial local file is kept.
    static QString validatorPath(const QString &localFile);

    // After complete(): the validator (strong ETag, else Last-Modified) of the remote file
    // the local one now holds; empty when the service sent none.
    const QByteArray &answerValidator() const { return m_answerValidator; }
    // After complete(): the service answered 304, so nothing was written.
    bool answeredNotModified() const { return m_notModified; }
    // After ioError(): the local file could not take the bytes (the disk is full, mostly), as
    // opposed to a failure of the network or the service.
    bool failedToWrite() const { return m_failedToWrite; }

Q_SIGNALS:
    void progress(qint64 bytesLoaded, qint64 bytesTotal);
    void complete();
    void ioError(const QString &message, int status);

private:
    void setState(State state);
    void sendRequest();
    // True when the answer was a redirect, which is then followed (or refused, as a failure).
    bool followRedirect();
    void storeValidator();
    void forgetValidator();
    void onAnswered();
    void onBodyReceived(QByteArrayView piece);
    void onFinished();
    void onFailed(const QString &message);
    // Decides from status and headers whether and where the body goes into the file.
    bool acceptAnswer();
    void completeFromFile(qint64 remoteLength);
    // Sets the two counts from the bytes received; false (and failed) when they overflow.
    bool count();
    int status() const;
    void fail(const QString &message, int status);
    void tearDownReader();
    void cleanUp();

    QNetworkRequest m_request;
    QPointer<HttpBodyStream> m_urlStream;
    QFile m_fileStream;
    QString m_remotePath;
    QString m_localFile;
    double m_prevbytesLoaded = 0;
    qint32 m_bytesLoaded = 0;
    qint32 m_bytesTotal = 0;
    double m_offset = 0;

    State m_state = State::Idle;
    // Bytes of the body received in this transfer, and the length the answer announced
    // (-1 when it announced none).
    qint64 m_received = 0;
    qint64 m_announced = -1;
    // Identifies the transfer that a deferred notification belongs to, so that one posted for
    // an abandoned transfer is dropped.
    quint64 m_transfer = 0;
    // Redirects followed for the current transfer.
    int m_redirects = 0;
    // The If-Range validator sent with the current request; empty when none was.
    QByteArray m_validator;
    // The validator of the answer being written, and whether it was a 304.
    QByteArray m_answerValidator;
    bool m_notModified = false;
    bool m_failedToWrite = false;
};
