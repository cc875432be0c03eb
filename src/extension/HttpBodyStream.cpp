/*
 * Sends one GET over TLS and turns what the socket delivers into answered(), bodyReceived() and
 * finally finished() or failed(). Socket events lead to readSocket(), which fills m_buffer and
 * passes it to consume(), where the parser separates head from body. A stream serves a single
 * request, since neither m_ended nor the parser is ever reset. Both outcomes pass through stop(),
 * which sets m_ended; a handler can do the same through abort(), so m_ended is looked at again
 * after each signal sent in mid-exchange.
 */
#include "extension/HttpBodyStream.h"

#include <QPointer>
#include <QSslConfiguration>

using namespace Qt::StringLiterals;

namespace {

// The request line, Host, the caller's headers in their order, and Connection: close, since a
// connection serves one transfer.
QByteArray requestHead(const QNetworkRequest &request) {
    const QUrl &url = request.url();
    QByteArray target = url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (url.hasQuery())
        target += '?' + url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray host = url.host(QUrl::FullyEncoded).toLatin1();
    // QUrl gives an IPv6 host without its brackets, which the Host header needs: ::1 with port
    // 8443 becomes [::1]:8443.
    if (host.contains(':'))
        host = '[' + host + ']';
    if (url.port() != -1)
        host += ':' + QByteArray::number(url.port());

    QByteArray head = "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    for (const QByteArray &name : request.rawHeaderList())
        head += name + ": " + request.rawHeader(name) + "\r\n";
    head += "Connection: close\r\n\r\n";
    return head;
}

} // namespace

HttpBodyStream::HttpBodyStream(QObject *parent)
    : QObject(parent)
    , m_buffer(ReadBufferSize, Qt::Uninitialized) {
    m_socket.setReadBufferSize(ReadBufferSize);
    m_inactivity.setSingleShot(true);
    connect(&m_inactivity, &QTimer::timeout, this,
            [this] { fail(u"nothing received for %1 s"_s.arg(m_inactivity.interval() / 1000.0)); });
    connect(&m_socket, &QSslSocket::encrypted, this, &HttpBodyStream::onEncrypted);
    // The socket announces every 4 KiB it decrypts; reading at each would hand on pieces that
    // small. One read once the socket has decrypted all that came takes them together.
    connect(&m_socket, &QSslSocket::readyRead, this, [this] {
        if (m_readScheduled)
            return;
        m_readScheduled = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_readScheduled = false;
                // The stream may have ended after this call was queued; disconnecting the socket
                // does not take it back.
                if (m_ended)
                    return;
                if (m_inactivity.interval() > 0)
                    m_inactivity.start();
                readSocket();
            },
            Qt::QueuedConnection);
    });
    connect(&m_socket, &QSslSocket::errorOccurred, this, &HttpBodyStream::onSocketError);
    connect(&m_socket, &QSslSocket::disconnected, this, &HttpBodyStream::onDisconnected);
}

HttpBodyStream::~HttpBodyStream() {
    stop();
}

void HttpBodyStream::get(const QNetworkRequest &request) {
    m_url = request.url();
    if (m_url.scheme() != u"https" || m_url.host().isEmpty()) {
        // Announced from the event loop, as every other outcome is.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (!m_ended)
                    fail(u"only https addresses are fetched"_s);
            },
            Qt::QueuedConnection);
        return;
    }
    m_requestHead = requestHead(request);
    m_socket.setSslConfiguration(request.sslConfiguration());
    if (request.transferTimeout() > 0) {
        m_inactivity.setInterval(request.transferTimeout());
        // Started before connecting, so the timeout covers the connection and the TLS handshake
        // too; without a timeout the interval stays 0 and the timer never runs.
        m_inactivity.start();
    }
    m_socket.connectToHostEncrypted(m_url.host(), static_cast<quint16>(m_url.port(443)));
}

void HttpBodyStream::abort() {
    stop();
}

void HttpBodyStream::onEncrypted() {
    if (m_inactivity.interval() > 0)
        m_inactivity.start();
    m_socket.write(m_requestHead);
}

void HttpBodyStream::onSocketError(QAbstractSocket::SocketError error) {
    // What already arrived is handed on first; if that completes the answer, or a handler aborts,
    // the error no longer matters.
    if (m_ended || !readSocket())
        return;
    // The end of the connection is taken up once disconnected() has followed: before that the
    // socket has not yet decrypted all that arrived.
    if (error != QAbstractSocket::RemoteHostClosedError)
        fail(m_socket.errorString());
}

void HttpBodyStream::onDisconnected() {
    if (m_ended || !readSocket())
        return;
    // Only here does the parser learn that no more bytes come; close() leaves it ended or failed,
    // the two states end() tells apart.
    m_answer.close();
    end();
}

bool HttpBodyStream::readSocket() {
    while (!m_ended && m_socket.bytesAvailable() > 0) {
        const qint64 read = m_socket.read(m_buffer.data(), m_buffer.size());
        if (read <= 0)
            break;
        // The pieces handed on are views into m_buffer, which the next read overwrites. After
        // false this object may be gone, so no member is touched.
        if (!consume(QByteArrayView(m_buffer.constData(), read)))
            return false;
    }
    return !m_ended;
}

bool HttpBodyStream::consume(QByteArrayView input) {
    // A handler may abort the stream: nothing more of it is announced then.
    const QPointer<HttpBodyStream> alive(this);
    while (!input.isEmpty() && !m_answer.ended() && !m_answer.failed()) {
        // parse() stops after the head, so answered() is sent once and before the first body byte,
        // and also for an answer without a body.
        const bool hadHead = m_answer.headComplete();
        QByteArrayView body;
        input = input.sliced(m_answer.parse(input, &body));
        if (!hadHead && m_answer.headComplete()) {
            Q_EMIT answered();
            if (!alive || m_ended)
                return false;
        }
        if (!body.isEmpty()) {
            Q_EMIT bodyReceived(body);
            if (!alive || m_ended)
                return false;
        }
    }
    if (m_answer.ended() || m_answer.failed()) {
        end();
        return false;
    }
    return true;
}

void HttpBodyStream::end() {
    if (m_answer.ended()) {
        stop();
        Q_EMIT finished();
    } else {
        fail(m_answer.error());
    }
}

void HttpBodyStream::fail(const QString &message) {
    // Stopped before the signal, so that a handler finds the exchange over and its abort() does
    // nothing.
    stop();
    Q_EMIT failed(message);
}

void HttpBodyStream::stop() {
    if (m_ended)
        return;
    m_ended = true;
    m_inactivity.stop();
    // Disconnected before the abort, whose own signals would otherwise come back to these slots.
    m_socket.disconnect(this);
    m_socket.abort();
}
