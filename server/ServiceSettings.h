#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The service's command line, and the two credentials it checks, read from a build settings
// file ("key = value" lines; guest_key and download_credential are used).
struct ServiceSettings {
    quint16 port = 0;
    QString catalogueDir;
    QString recordDir;
    QString certFile;
    QString keyFile;
    QString logFile;
    QString faults;
    // Package requests are answered with a redirect to this base address (the same path
    // below it), as a service whose packages live on a content host elsewhere.
    QString redirectPackages;
    // Packages are served without authentication, and a request that carries an
    // Authorization header is refused: a content host that must never see the credential.
    bool anonymousPackages = false;
    std::optional<qint64> fixedNow;
    // API paths whose answers are sent this many milliseconds after they have been decided: a
    // slow network between a request's arrival and its answer's.
    QHash<QString, int> answerDelays;
    QString guestKey;
    QByteArray downloadCredential;

    // Parses the arguments (argv[0] included) and reads the settings file. Returns none and a
    // message on a bad option or an unreadable file; the message never holds a credential.
    static std::optional<ServiceSettings> parse(const QStringList &arguments, QString *error);
};
