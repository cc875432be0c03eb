#pragma once

#include "extension/HttpAnswerParser.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QNetworkRequest>
#include <QObject>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>

// One HTTP/1.1 GET over a TLS connection of its own (Connection: close), its body handed on in
// pieces as large as the socket holds, read straight from the socket on the event thread.
//
// Memory stays bounded: the socket buffers at most ReadBufferSize before it stops reading, so a
// slow listener slows the sender instead of piling bytes up. When the connection breaks, every
// byte that arrived is handed on before the failure is announced.
//
// The request gives the address (https only), the headers in their order, the TLS configuration
// and the inactivity timeout (QNetworkRequest::transferTimeout). Redirects are the caller's.
// A handler may abort() the stream; it is deleted later (deleteLater), never inside a handler.
class HttpBodyStream : public QObject {
    Q_OBJECT
public:
    // Large enough that every read takes several TLS records at once, small enough to stay a
    // fraction of the memory a transfer may use.
    static constexpr qint64 ReadBufferSize = 256 * 1024;

    explicit HttpBodyStream(QObject *parent = nullptr);
    ~HttpBodyStream() override;

    void get(const QNetworkRequest &request);
    // Ends the exchange at once; nothing more is announced.
    void abort();

    const QUrl &url() const { return m_url; }
    // The status and headers, once answered() was sent.
    const HttpAnswerParser &answer() const { return m_answer; }

Q_SIGNALS:
    // The status line and headers have arrived; no body byte has been handed on yet.
    void answered();
    // The next piece of the body; it is valid during the call only.
    void bodyReceived(QByteArrayView piece);
    // The whole body has been handed on.
    void finished();
    // No connection, TLS refused, a malformed answer, a cut, or silence for longer than the
    // timeout.
    void failed(const QString &message);

private:
    void onEncrypted();
    void onSocketError(QAbstractSocket::SocketError error);
    void onDisconnected();
    // Hands on what the socket holds; false when the exchange ended meanwhile.
    bool readSocket();
    bool consume(QByteArrayView input);
    void end();
    void fail(const QString &message);
    void stop();

    QSslSocket m_socket;
    QTimer m_inactivity;
    QUrl m_url;
    QByteArray m_requestHead;
    QByteArray m_buffer;
    HttpAnswerParser m_answer;
    bool m_ended = false;
    bool m_readScheduled = false;
};
