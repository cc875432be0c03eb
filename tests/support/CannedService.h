#pragma once

#include <QByteArray>
#include <QSslKey>
#include <QSslServer>

// A service on loopback, with the development certificate, that gives every request the same
// answer (status line, headers and body as given): the answers the real service never sends,
// met over real TLS.
class CannedService {
public:
    CannedService();

    bool listening() const { return m_server.isListening() && !m_key.isNull(); }
    quint16 port() const { return m_server.serverPort(); }
    int requests() const { return m_requests; }
    // The request line and headers of the last request received.
    const QByteArray &lastRequest() const { return m_lastRequest; }
    void answerWith(QByteArray answer) { m_answer = std::move(answer); }

    // A whole answer that closes the connection after it.
    static QByteArray answer(const char *statusLine, const QByteArray &headers,
                             const QByteArray &body);
    static QByteArray withLength(const QByteArray &body);

private:
    void serve(QTcpSocket *socket);

    QSslKey m_key;
    QSslServer m_server;
    QByteArray m_answer;
    QByteArray m_lastRequest;
    int m_requests = 0;
};
