#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QNetworkReply>
#include <QPair>
#include <QProcess>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

// The real development service, started as a child process on a free loopback port for one
// test (or suite) and stopped with it. Comments, tokens and the request log go to a
// temporary folder of its own, so tests running side by side never share them.
class DevServer {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    struct Reply {
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        int status = 0;
        // Header names in lower case.
        QHash<QByteArray, QByteArray> headers;
        // The body as it came over the wire when the caller set Accept-Encoding.
        QByteArray body;
    };

    explicit DevServer(QString catalogueDir, QStringList extraArguments = {});
    ~DevServer();

    DevServer(const DevServer &) = delete;
    DevServer &operator=(const DevServer &) = delete;

    // Starts the service and waits for its "listening" line. False with a message if it
    // could not start (never built, bad catalogue, no port).
    bool start(QString *error);
    void stop();
    // A stalled service still accepts connections (the system does) but answers nothing until
    // it goes on again.
    void setStalled(bool stalled);
    // Ends the service at once: every connection it holds breaks.
    void abort();

    quint16 port() const { return m_port; }
    // https://127.0.0.1:PORT and https://localhost:PORT; the certificate names both.
    QUrl baseUrl() const;
    QUrl localhostUrl() const;
    // "localhost:PORT": the application's "domain" setting for this service.
    QString domain() const;
    // Points the application's settings at this service: its domain, content host and authority.
    void configureApplication() const;
    QString recordDir() const { return m_records.path(); }
    QString logFile() const;

    // The development certificate authority that signed the service's certificate.
    static QString caFile();
    // A TLS configuration that trusts the development CA (and nothing is switched off).
    static QSslConfiguration sslConfiguration();

    // One GET to path (with query, both sent as encoded as given) below the service root,
    // answered synchronously: the event loop runs while the request is in flight. Without an
    // Accept-Encoding header of the caller's, Qt asks for gzip and inflates the body itself.
    Reply get(const QString &pathAndQuery, const Headers &headers = {}) const;

private:
    QString m_catalogueDir;
    QStringList m_extraArguments;
    QTemporaryDir m_records;
    QProcess m_process;
    quint16 m_port = 0;
    bool m_stalled = false;
};
