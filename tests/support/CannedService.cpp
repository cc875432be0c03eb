#include "support/CannedService.h"

#include "support/DevServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSslCertificate>
#include <QSslConfiguration>

#include <memory>

CannedService::CannedService() {
    const QDir certs = QFileInfo(DevServer::caFile()).dir();
    QFile key(certs.filePath(QStringLiteral("server.key")));
    if (key.open(QIODevice::ReadOnly))
        m_key = QSslKey(&key, QSsl::Ec);
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificateChain(
        QSslCertificate::fromPath(certs.filePath(QStringLiteral("server.pem"))));
    ssl.setPrivateKey(m_key);
    m_server.setSslConfiguration(ssl);
    QObject::connect(&m_server, &QTcpServer::pendingConnectionAvailable, [this] {
        while (QTcpSocket *socket = m_server.nextPendingConnection())
            serve(socket);
    });
    m_server.listen(QHostAddress::LocalHost);
}

void CannedService::serve(QTcpSocket *socket) {
    auto head = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, head] {
        head->append(socket->readAll());
        if (!head->contains("\r\n\r\n"))
            return;
        m_lastRequest = *head;
        head->clear();
        ++m_requests;
        socket->write(m_answer);
        // Closing after the answer also cuts an answer shorter than it announced.
        socket->disconnectFromHost();
    });
}

QByteArray CannedService::answer(const char *statusLine, const QByteArray &headers,
                                 const QByteArray &body) {
    return QByteArray(statusLine) + "\r\nConnection: close\r\n" + headers + "\r\n" + body;
}

QByteArray CannedService::withLength(const QByteArray &body) {
    return "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
}
