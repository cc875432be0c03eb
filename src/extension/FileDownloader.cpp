#include "extension/FileDownloader.h"

#include "extension/ContentRange.h"
#include "extension/HttpBodyStream.h"
#include "extension/HttpReply.h"
#include "utils/Configuration.h"
#include "utils/Logging.h"

#include <QSaveFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

#include <limits>

using namespace Qt::StringLiterals;

namespace {

// An inactivity limit: a server that sends nothing for this long ends the transfer with an
// error instead of leaving it hanging.
constexpr int TransferTimeoutMs = 30000;

// A short write (the disk filled up part-way) leaves QFile without a reason; writing the rest
// fails at once and gives the system's.
bool writeWhole(QFile &file, QByteArrayView chunk) {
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
QByteArray validatorOf(const HttpAnswerParser &answer) {
    const QByteArray etag = answer.header("ETag");
    return !etag.isEmpty() && !etag.startsWith("W/") ? etag : answer.header("Last-Modified");
}

bool isEntityTag(const QString &validator) {
    return validator.startsWith(u'"') || validator.startsWith(u"W/\"");
}

} // namespace

FileDownloader::FileDownloader(QObject *parent)
    : QObject(parent) {}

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
    auto *stream = new HttpBodyStream(this);
    m_urlStream = stream;
    connect(stream, &HttpBodyStream::answered, this, &FileDownloader::onAnswered);
    connect(stream, &HttpBodyStream::bodyReceived, this, &FileDownloader::onBodyReceived);
    connect(stream, &HttpBodyStream::finished, this, &FileDownloader::onFinished);
    connect(stream, &HttpBodyStream::failed, this, &FileDownloader::onFailed);
    stream->get(m_request);
}

int FileDownloader::status() const {
    return m_urlStream ? m_urlStream->answer().status() : 0;
}

bool FileDownloader::followRedirect() {
    const int status = this->status();
    const auto target = HttpReply::redirectTarget(
        status, m_urlStream->url(), QUrl::fromEncoded(m_urlStream->answer().header("Location")));
    if (!target)
        return false;
    if (++m_redirects > HttpReply::MaxRedirects) {
        fail(u"too many redirects"_s, status);
        return true;
    }
    const auto next = HttpReply::redirected(m_request, *target);
    if (!next) {
        fail(u"redirect to an address that is not https refused"_s, status);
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
    const QByteArray validator = validatorOf(m_urlStream->answer());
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
    const HttpAnswerParser &answer = m_urlStream->answer();
    const int status = answer.status();
    if (followRedirect())
        return false;
    const auto contentRange = ContentRange::parse(answer.header("Content-Range"));
    const qint64 announced = answer.contentLength();
    const qint64 requested = static_cast<qint64>(m_offset);
    qint64 writeFrom = requested;

    switch (status) {
    case StatusPartialContent:
        if (!contentRange || !contentRange->first) {
            fail(u"partial answer without a usable Content-Range"_s, status);
            return false;
        }
        if (*contentRange->first != requested) {
            // Appending a range that starts elsewhere would shift or duplicate bytes.
            fail(u"partial answer starts at byte %1 instead of %2"_s.arg(*contentRange->first)
                     .arg(requested),
                 status);
            return false;
        }
        if (contentRange->completeLength &&
            *contentRange->completeLength != *contentRange->last + 1) {
            fail(u"partial answer does not reach the end of the file"_s, status);
            return false;
        }
        if (!m_validator.isEmpty()) {
            const QByteArray etag = answer.header("ETag");
            const QByteArray date = answer.header("Last-Modified");
            if (m_validator != (m_validator.startsWith('"') ? etag : date)) {
                // The server ignored If-Range and the file has changed: the kept start belongs
                // to another version, so the next attempt fetches it whole.
                if (!m_fileStream.resize(0))
                    qCWarning(lcDownload) << "cannot empty" << m_localFile;
                forgetValidator();
                fail(u"the remote file has changed; it will be fetched again"_s, status);
                return false;
            }
        }
        m_announced = announced >= 0 ? announced : *contentRange->last - *contentRange->first + 1;
        if (requested == 0)
            storeValidator();
        m_answerValidator = validatorOf(answer);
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
        m_answerValidator = validatorOf(answer);
        break;
    case StatusNotModified:
        if (m_request.rawHeader("If-Modified-Since").isEmpty() &&
            m_request.rawHeader("If-None-Match").isEmpty()) {
            // Nothing was asked to be compared: the partial file is not a finished one.
            fail(u"not-modified answer to a request that asked for the file"_s, status);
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
        fail(u"partial file does not match the remote file; it will be fetched again"_s, status);
        return false;
    default:
        fail(u"unexpected HTTP status %1"_s.arg(status), status);
        return false;
    }

    if (writeFrom + qMax<qint64>(m_announced, 0) > std::numeric_limits<qint32>::max()) {
        fail(u"remote file is too large"_s, status);
        return false;
    }
    if (!m_fileStream.resize(writeFrom) || !m_fileStream.seek(writeFrom)) {
        m_failedToWrite = true;
        fail(u"cannot prepare "_s + m_localFile + u": "_s + m_fileStream.errorString(), status);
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

bool FileDownloader::count() {
    const qint64 loaded = m_received + static_cast<qint64>(m_offset);
    if (loaded > std::numeric_limits<qint32>::max()) {
        fail(u"remote file is too large"_s, status());
        return false;
    }
    m_bytesLoaded = static_cast<qint32>(loaded);
    m_bytesTotal =
        static_cast<qint32>(qMax<qint64>(m_announced, 0) + static_cast<qint64>(m_offset));
    return true;
}

void FileDownloader::onAnswered() {
    if (m_state == State::AwaitingAnswer && acceptAnswer())
        count();
}

void FileDownloader::onBodyReceived(QByteArrayView piece) {
    if (m_state != State::Transferring)
        return;
    if (!writeWhole(m_fileStream, piece)) {
        m_failedToWrite = true;
        fail(u"cannot write "_s + m_localFile + u": "_s + m_fileStream.errorString(), status());
        return;
    }
    m_received += piece.size();
    if (!count())
        return;
    if (isProgressStep(m_prevbytesLoaded, m_bytesLoaded, m_bytesTotal)) {
        m_prevbytesLoaded = m_bytesLoaded;
        Q_EMIT progress(m_bytesLoaded, m_bytesTotal);
    }
}

void FileDownloader::onFailed(const QString &message) {
    // Before the answer there is no status; after it, every byte that arrived is in the file.
    if (m_state == State::AwaitingAnswer || m_state == State::Transferring)
        fail(message, m_state == State::Transferring ? status() : 0);
}

void FileDownloader::onFinished() {
    if (m_state != State::Transferring)
        return;
    const qint32 loaded = m_bytesLoaded;
    const qint32 total = m_bytesTotal;
    const int status = this->status();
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

void FileDownloader::fail(const QString &message, int status) {
    // The reader is abandoned at once so that nothing more of this answer reaches the file;
    // the file itself stays open until the next start or stop.
    tearDownReader();
    setState(State::Failed);
    qCWarning(lcDownload) << "download failed:" << message << "status" << status;
    Q_EMIT ioError(message, status);
}

void FileDownloader::tearDownReader() {
    if (!m_urlStream)
        return;
    HttpBodyStream *stream = m_urlStream;
    m_urlStream = nullptr;
    // Detached first, so that aborting it sends nothing to us; deleted later, since this may
    // run inside one of its notifications.
    stream->disconnect(this);
    stream->abort();
    stream->deleteLater();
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
