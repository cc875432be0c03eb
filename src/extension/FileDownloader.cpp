#include "extension/FileDownloader.h"

#include "extension/ContentRange.h"
#include "extension/HttpReply.h"
#include "utils/Configuration.h"
#include "utils/Logging.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>
#include <QVariantMap>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// The reply buffers at most this much before Qt's network thread stops reading the socket, so
// a slow disk never makes the body pile up in memory. It also decides the speed: with a larger
// limit the network thread hands every 16 KiB TLS record to the event thread as soon as it is
// decrypted, and the event thread then spends its time woken up for small reads and writes
// (0.6 of curl's throughput on loopback at 4 MiB). At 64 KiB the pause lets several records
// gather in the socket, each hand-off carries about 50 KiB, and the transfer runs at curl's
// speed.
constexpr qint64 ReadBufferSize = 64 * 1024;
// An inactivity limit: a server that sends nothing for this long ends the transfer with an
// error instead of leaving it hanging.
constexpr int TransferTimeoutMs = 30000;

// A short write (the disk filled up part-way) leaves QFile without a reason; writing the rest
// fails at once and gives the system's.
bool writeWhole(QFile &file, const QByteArray &chunk) {
    for (qint64 done = 0; done < chunk.size();) {
        const qint64 written = file.write(chunk.constData() + done, chunk.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

constexpr int StatusOk = 200;
constexpr int StatusPartialContent = 206;
constexpr int StatusNotModified = 304;
constexpr int StatusRangeNotSatisfiable = 416;

QSslConfiguration tlsConfiguration() {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    const QString caFile = Configuration::instance().value(ConfigKey::CaFile);
    if (!caFile.isEmpty()) {
        const auto certificates = QSslCertificate::fromPath(caFile);
        if (certificates.isEmpty())
            qCWarning(lcDownload) << "no certificate in the configured CA file" << caFile;
        configuration.addCaCertificates(certificates);
    }
    return configuration;
}

// What names the version of a remote file: its strong ETag, else its Last-Modified date (a weak
// ETag may not be used in If-Range).
QByteArray validatorOf(const QNetworkReply &reply) {
    const QByteArray etag = reply.rawHeader("ETag").trimmed();
    return !etag.isEmpty() && !etag.startsWith("W/") ? etag
                                                     : reply.rawHeader("Last-Modified").trimmed();
}

bool isEntityTag(const QString &validator) {
    return validator.startsWith(u'"') || validator.startsWith(u"W/\"");
}

} // namespace

FileDownloader::FileDownloader(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this)) {
    // Redirects are followed by hand: Qt's policies either refuse another host or take the
    // credential along to it.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

FileDownloader::~FileDownloader() {
    tearDownReader();
}

QNetworkRequest FileDownloader::buildRequest(const QString &remoteFilePath, qint32 offset,
                                             const QString &lastModificationDate) {
    QNetworkRequest request{QUrl(remoteFilePath)};
    const QByteArray credential =
        Configuration::instance().value(ConfigKey::DownloadCredential).toLatin1();
    request.setRawHeader("Authorization", "Basic " + credential);
    request.setRawHeader("Range", "bytes=" + QByteArray::number(offset) + '-');
    // A date asks for the file only if it is newer; an entity tag, only if it is another.
    if (!lastModificationDate.isEmpty())
        request.setRawHeader(isEntityTag(lastModificationDate) ? "If-None-Match"
                                                               : "If-Modified-Since",
                             lastModificationDate.toLatin1());
    request.setRawHeader("Accept-Encoding", "identity");
    request.setSslConfiguration(tlsConfiguration());
    request.setTransferTimeout(TransferTimeoutMs);
    return request;
}

QString FileDownloader::validatorPath(const QString &localFile) {
    return localFile + u".validator"_s;
}

bool FileDownloader::isProgressStep(double previousLoaded, qint32 loaded, qint32 total) {
    return loaded - previousLoaded > total / 100.0 || loaded == total;
}

void FileDownloader::startDownloading(const QString &remoteFilePath, const QString &localFile,
                                      qint32 offset, const QString &lastModificationDate) {
    Q_UNUSED(offset)
    resumeDownloading(remoteFilePath, localFile, 0, lastModificationDate);
}

void FileDownloader::resumeDownloading(const QString &remoteFilePath, const QString &localFile,
                                       qint32 offset, const QString &lastModificationDate) {
    ++m_transfer;
    m_remotePath = remoteFilePath;
    m_localFile = localFile;
    m_request = buildRequest(remoteFilePath, offset, lastModificationDate);

    // Opening anew closes a file left open by a failed transfer; the content is kept until the
    // answer shows where the new bytes go.
    m_fileStream.close();
    m_fileStream.setFileName(localFile);
    const bool opened = m_fileStream.open(QIODevice::ReadWrite | QIODevice::Unbuffered);

    m_offset = offset;
    m_prevbytesLoaded = 0;
    m_bytesLoaded = 0;
    m_bytesTotal = 0;
    m_received = 0;
    m_announced = -1;
    m_redirects = 0;
    m_validator.clear();
    m_answerValidator.clear();
    m_notModified = false;
    m_failedToWrite = false;

    tearDownReader();

    if (!opened) {
        setState(State::Failed);
        const QString message =
            u"cannot open "_s + localFile + u": "_s + m_fileStream.errorString();
        qCWarning(lcDownload) << message;
        // Announced from the event loop, as every other outcome is, so that a listener never
        // runs inside the call that started the transfer.
        const quint64 transfer = m_transfer;
        QMetaObject::invokeMethod(
            this,
            [this, transfer, message] {
                if (transfer == m_transfer)
                    Q_EMIT ioError(message, 0);
            },
            Qt::QueuedConnection);
        return;
    }

    if (offset > 0) {
        // Bytes kept from an earlier answer may only be continued from the same remote file.
        QFile validator(validatorPath(localFile));
        if (validator.open(QIODevice::ReadOnly))
            m_validator = validator.readAll().trimmed();
        if (!m_validator.isEmpty())
            m_request.setRawHeader("If-Range", m_validator);
    }

    setState(State::AwaitingAnswer);
    sendRequest();
}

void FileDownloader::sendRequest() {
    QNetworkReply *reply = m_network->get(m_request);
    reply->setReadBufferSize(ReadBufferSize);
    m_urlStream = reply;
    connect(reply, &QNetworkReply::readyRead, this, &FileDownloader::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &FileDownloader::onFinished);
    connect(reply, &QNetworkReply::errorOccurred, this, &FileDownloader::onErrorOccurred);
}

bool FileDownloader::followRedirect() {
    const auto target = HttpReply::redirectTarget(*m_urlStream);
    if (!target)
        return false;
    const int status = HttpReply::status(*m_urlStream);
    if (++m_redirects > HttpReply::MaxRedirects) {
        fail(u"too many redirects"_s, status, QNetworkReply::TooManyRedirectsError);
        return true;
    }
    const auto next = HttpReply::redirected(m_request, *target);
    if (!next) {
        fail(u"redirect to an address that is not https refused"_s, status,
             QNetworkReply::InsecureRedirectError);
        return true;
    }
    qCInfo(lcDownload) << "redirected to"
                       << target->toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
    m_request = *next;
    tearDownReader();
    sendRequest();
    return true;
}

void FileDownloader::storeValidator() {
    const QByteArray validator = validatorOf(*m_urlStream);
    if (validator.isEmpty()) {
        forgetValidator();
        return;
    }
    QSaveFile file(validatorPath(m_localFile));
    if (!file.open(QIODevice::WriteOnly) || file.write(validator) != validator.size() ||
        !file.commit())
        qCWarning(lcDownload) << "cannot keep the validator of" << m_localFile
                              << file.errorString();
}

void FileDownloader::forgetValidator() {
    if (!m_localFile.isEmpty())
        QFile::remove(validatorPath(m_localFile));
}

void FileDownloader::stopDownloading() {
    ++m_transfer;
    cleanUp();
}

void FileDownloader::setState(State state) {
    m_state = state;
}

bool FileDownloader::acceptAnswer() {
    QNetworkReply &reply = *m_urlStream;
    const int status = HttpReply::status(reply);
    if (status == 0) {
        // No answer at all (refused, reset, TLS failure): the error notification reports it.
        return false;
    }
    if (followRedirect())
        return false;
    const auto contentRange = ContentRange::parse(reply.rawHeader("Content-Range"));
    const QVariant lengthHeader = reply.header(QNetworkRequest::ContentLengthHeader);
    const qint64 announced = lengthHeader.isValid() ? lengthHeader.toLongLong() : -1;
    const qint64 requested = static_cast<qint64>(m_offset);
    qint64 writeFrom = requested;

    switch (status) {
    case StatusPartialContent:
        if (!contentRange || !contentRange->first) {
            fail(u"partial answer without a usable Content-Range"_s, status, reply.error());
            return false;
        }
        if (*contentRange->first != requested) {
            // Appending a range that starts elsewhere would shift or duplicate bytes.
            fail(u"partial answer starts at byte %1 instead of %2"_s.arg(*contentRange->first)
                     .arg(requested),
                 status, reply.error());
            return false;
        }
        if (contentRange->completeLength &&
            *contentRange->completeLength != *contentRange->last + 1) {
            fail(u"partial answer does not reach the end of the file"_s, status, reply.error());
            return false;
        }
        if (!m_validator.isEmpty()) {
            const QByteArray etag = reply.rawHeader("ETag").trimmed();
            const QByteArray date = reply.rawHeader("Last-Modified").trimmed();
            if (m_validator != (m_validator.startsWith('"') ? etag : date)) {
                // The server ignored If-Range and the file has changed: the kept start belongs
                // to another version, so the next attempt fetches it whole.
                if (!m_fileStream.resize(0))
                    qCWarning(lcDownload) << "cannot empty" << m_localFile;
                forgetValidator();
                fail(u"the remote file has changed; it will be fetched again"_s, status,
                     reply.error());
                return false;
            }
        }
        m_announced = announced >= 0 ? announced : *contentRange->last - *contentRange->first + 1;
        if (requested == 0)
            storeValidator();
        m_answerValidator = validatorOf(reply);
        break;
    case StatusOk:
        if (requested > 0) {
            // The server ignored the range, or the file changed since the kept start (If-Range
            // did not match): the whole file comes, so start over from byte 0.
            qCInfo(lcDownload) << "whole file sent for a ranged request; restarting"
                               << m_remotePath;
            m_offset = 0;
            writeFrom = 0;
        }
        m_announced = announced;
        storeValidator();
        m_answerValidator = validatorOf(reply);
        break;
    case StatusNotModified:
        if (m_request.rawHeader("If-Modified-Since").isEmpty() &&
            m_request.rawHeader("If-None-Match").isEmpty()) {
            // Nothing was asked to be compared: the partial file is not a finished one.
            fail(u"not-modified answer to a request that asked for the file"_s, status,
                 reply.error());
            return false;
        }
        // The remote file is unchanged since the given date, or still the named version: the
        // local file stays as it is.
        m_announced = 0;
        m_notModified = true;
        setState(State::Transferring);
        return true;
    case StatusRangeNotSatisfiable:
        if (contentRange && contentRange->completeLength && requested > 0 &&
            *contentRange->completeLength == requested) {
            forgetValidator();
            completeFromFile(requested);
            return false;
        }
        // The local file is longer than the remote one, or the server does not say how long
        // that is: the file cannot be a prefix of it, so the next attempt starts from zero.
        if (!m_fileStream.resize(0))
            qCWarning(lcDownload) << "cannot empty" << m_localFile << m_fileStream.errorString();
        forgetValidator();
        fail(u"partial file does not match the remote file; it will be fetched again"_s, status,
             reply.error());
        return false;
    default:
        fail(reply.error() != QNetworkReply::NoError ? reply.errorString()
                                                     : u"unexpected HTTP status %1"_s.arg(status),
             status, reply.error());
        return false;
    }

    if (writeFrom + qMax<qint64>(m_announced, 0) > std::numeric_limits<qint32>::max()) {
        fail(u"remote file is too large"_s, status, reply.error());
        return false;
    }
    if (!m_fileStream.resize(writeFrom) || !m_fileStream.seek(writeFrom)) {
        m_failedToWrite = true;
        fail(u"cannot prepare "_s + m_localFile + u": "_s + m_fileStream.errorString(), status,
             QNetworkReply::UnknownNetworkError);
        return false;
    }
    setState(State::Transferring);
    return true;
}

void FileDownloader::completeFromFile(qint64 remoteLength) {
    // The local file already holds every byte the server has.
    m_bytesLoaded = static_cast<qint32>(remoteLength);
    m_bytesTotal = m_bytesLoaded;
    m_prevbytesLoaded = m_bytesLoaded;
    const quint64 transfer = m_transfer;
    Q_EMIT progress(m_bytesLoaded, m_bytesTotal);
    // A listener that stopped or restarted the downloader has abandoned this transfer.
    if (transfer != m_transfer)
        return;
    cleanUp();
    Q_EMIT complete();
}

bool FileDownloader::drain() {
    QNetworkReply &reply = *m_urlStream;
    while (reply.bytesAvailable() > 0) {
        // The reply's buffered blocks are handed over as they are, without a copy.
        const QByteArray chunk = reply.readAll();
        const qint64 read = chunk.size();
        if (read <= 0)
            break;
        if (!writeWhole(m_fileStream, chunk)) {
            m_failedToWrite = true;
            fail(u"cannot write "_s + m_localFile + u": "_s + m_fileStream.errorString(),
                 HttpReply::status(reply), QNetworkReply::UnknownNetworkError);
            return false;
        }
        m_received += read;
    }
    const qint64 loaded = m_received + static_cast<qint64>(m_offset);
    if (loaded > std::numeric_limits<qint32>::max()) {
        fail(u"remote file is too large"_s, HttpReply::status(reply),
             QNetworkReply::UnknownNetworkError);
        return false;
    }
    m_bytesLoaded = static_cast<qint32>(loaded);
    m_bytesTotal =
        static_cast<qint32>(qMax<qint64>(m_announced, 0) + static_cast<qint64>(m_offset));
    return true;
}

void FileDownloader::onReadyRead() {
    if (m_state == State::AwaitingAnswer && !acceptAnswer())
        return;
    if (m_state != State::Transferring || !drain())
        return;
    if (isProgressStep(m_prevbytesLoaded, m_bytesLoaded, m_bytesTotal)) {
        m_prevbytesLoaded = m_bytesLoaded;
        Q_EMIT progress(m_bytesLoaded, m_bytesTotal);
    }
}

void FileDownloader::onErrorOccurred() {
    QNetworkReply &reply = *m_urlStream;
    if (m_state == State::AwaitingAnswer && !acceptAnswer()) {
        // Still waiting on the same reply means there was no answer at all (refused, reset,
        // TLS failure); otherwise the answer itself has been dealt with (or redirected).
        if (m_urlStream == &reply && m_state == State::AwaitingAnswer)
            fail(reply.errorString(), 0, reply.error());
        return;
    }
    if (m_state != State::Transferring)
        return;
    // The body broke off: what did arrive is kept for the resume.
    if (drain())
        fail(reply.errorString(), HttpReply::status(reply), reply.error());
}

void FileDownloader::onFinished() {
    if (m_state == State::AwaitingAnswer && !acceptAnswer())
        return;
    if (m_state != State::Transferring)
        return;
    if (!drain())
        return;
    QNetworkReply &reply = *m_urlStream;
    if (reply.error() != QNetworkReply::NoError) {
        fail(reply.errorString(), HttpReply::status(reply), reply.error());
        return;
    }
    const qint32 loaded = m_bytesLoaded;
    const qint32 total = m_bytesTotal;
    const int status = HttpReply::status(reply);
    if (loaded == total)
        forgetValidator();
    // Clean-up closes the file, so every byte is in it before "complete" is announced.
    cleanUp();
    if (loaded == total) {
        Q_EMIT complete();
        return;
    }
    // Fewer bytes than announced, or no length announced at all: the bytes that arrived stay
    // in the file, and a retry resumes after them.
    const QString message = u"transfer ended after %1 of %2 bytes"_s.arg(loaded).arg(total);
    qCWarning(lcDownload) << message << m_remotePath;
    Q_EMIT ioError(message, status);
}

void FileDownloader::fail(const QString &message, int status, int error) {
    // The reader is abandoned at once so that nothing more of this answer reaches the file;
    // the file itself stays open until the next start or stop.
    tearDownReader();
    setState(State::Failed);
    qCWarning(lcDownload) << "download failed:" << message << "status" << status << "error"
                          << error;
    Q_EMIT ioError(message, status);
}

void FileDownloader::tearDownReader() {
    if (!m_urlStream)
        return;
    QNetworkReply *reply = m_urlStream;
    m_urlStream = nullptr;
    // Detached first, so that aborting it sends nothing to us. A reply that has already
    // failed is not aborted: Qt would report a second error for it. Deleting it ends it.
    reply->disconnect(this);
    if (reply->error() == QNetworkReply::NoError)
        reply->abort();
    reply->deleteLater();
}

void FileDownloader::cleanUp() {
    tearDownReader();
    m_fileStream.close();
    m_prevbytesLoaded = 0;
    m_remotePath.clear();
    m_localFile.clear();
    m_bytesLoaded = 0;
    m_bytesTotal = 0;
    setState(State::Idle);
}
