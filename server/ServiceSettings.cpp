#include "ServiceSettings.h"

#include "FaultMode.h"
#include "utils/Configuration.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

std::optional<ServiceSettings> ServiceSettings::parse(const QStringList &arguments,
                                                      QString *error) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Pelorin development web service (HTTPS on 127.0.0.1)"));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port to listen on; 0 picks a free one."),
                                  QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption catalogue(QStringLiteral("catalogue"),
                                       QStringLiteral("Catalogue folder to serve."),
                                       QStringLiteral("DIR"));
    const QCommandLineOption record(
        QStringLiteral("record-dir"),
        QStringLiteral("Folder for received comments and tokens (default: the catalogue)."),
        QStringLiteral("DIR"));
    const QCommandLineOption cert(QStringLiteral("cert"),
                                  QStringLiteral("Server certificate (PEM)."),
                                  QStringLiteral("FILE"), QStringLiteral(PELORIN_DEFAULT_CERT));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("Server private key (PEM)."),
                                 QStringLiteral("FILE"), QStringLiteral(PELORIN_DEFAULT_KEY));
    const QCommandLineOption config(
        QStringList{QStringLiteral("config"), QStringLiteral("credentials-file")},
        QStringLiteral("Build settings file holding guest_key and download_credential."),
        QStringLiteral("FILE"), QStringLiteral(PELORIN_DEFAULT_SETTINGS));
    const QCommandLineOption log(QStringLiteral("log"),
                                 QStringLiteral("Request log file (no credentials are written)."),
                                 QStringLiteral("FILE"));
    const QCommandLineOption faults(
        QStringLiteral("faults"),
        QStringLiteral("Fault applied to every package download (see README)."),
        QStringLiteral("MODE"));
    const QCommandLineOption redirect(
        QStringLiteral("redirect-packages"),
        QStringLiteral("Answer package requests with a redirect to BASE plus their path."),
        QStringLiteral("BASE"));
    const QCommandLineOption anonymous(
        QStringLiteral("anonymous-packages"),
        QStringLiteral("Serve packages without authentication; refuse requests carrying an "
                       "Authorization header."));
    const QCommandLineOption now(QStringLiteral("now"),
                                 QStringLiteral("Fixed service clock, seconds of Unix time."),
                                 QStringLiteral("SECONDS"));
    const QCommandLineOption delay(
        QStringLiteral("delay-answer"),
        QStringLiteral("Send the answers to an API path MS milliseconds after deciding them "
                       "(repeatable)."),
        QStringLiteral("PATH=MS"));
    parser.addOptions(
        {port, catalogue, record, cert, key, config, log, faults, redirect, anonymous, now, delay});
    if (!parser.parse(arguments)) {
        *error = parser.errorText();
        return std::nullopt;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        *error = parser.helpText();
        return std::nullopt;
    }
    if (!parser.positionalArguments().isEmpty()) {
        *error = QStringLiteral("unexpected argument: ") + parser.positionalArguments().first();
        return std::nullopt;
    }

    ServiceSettings settings;
    bool ok = false;
    const uint portValue = parser.value(port).toUInt(&ok);
    if (!ok || portValue > 65535) {
        *error = QStringLiteral("--port needs a number from 0 to 65535");
        return std::nullopt;
    }
    settings.port = static_cast<quint16>(portValue);
    settings.catalogueDir = parser.value(catalogue);
    if (settings.catalogueDir.isEmpty() || !QFileInfo(settings.catalogueDir).isDir()) {
        *error = QStringLiteral("--catalogue needs an existing folder");
        return std::nullopt;
    }
    settings.recordDir = parser.isSet(record) ? parser.value(record) : settings.catalogueDir;
    settings.certFile = parser.value(cert);
    settings.keyFile = parser.value(key);
    settings.logFile = parser.value(log);
    settings.faults = parser.value(faults);
    if (!settings.faults.isEmpty() && !FaultMode::parse(settings.faults)) {
        *error = QStringLiteral("--faults: unknown fault mode ") + settings.faults;
        return std::nullopt;
    }
    settings.redirectPackages = parser.value(redirect);
    if (parser.isSet(redirect) && !QUrl(settings.redirectPackages).isValid()) {
        *error = QStringLiteral("--redirect-packages needs an address");
        return std::nullopt;
    }
    settings.anonymousPackages = parser.isSet(anonymous);
    if (parser.isSet(now)) {
        const qint64 value = parser.value(now).toLongLong(&ok);
        if (!ok || value < 0) {
            *error = QStringLiteral("--now needs a non-negative number of seconds");
            return std::nullopt;
        }
        settings.fixedNow = value;
    }
    for (const QString &entry : parser.values(delay)) {
        const QString path = entry.section(QLatin1Char('='), 0, 0);
        const int ms = entry.section(QLatin1Char('='), 1).toInt(&ok);
        if (!path.startsWith(QLatin1String("/api/")) || !ok || ms < 0 || ms > 60000) {
            *error = QStringLiteral("--delay-answer needs /api/PATH=MS with MS up to 60000");
            return std::nullopt;
        }
        settings.answerDelays.insert(path, ms);
    }

    QFile file(parser.value(config));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read the settings file ") + file.fileName();
        return std::nullopt;
    }
    QString parseError;
    const auto values = Configuration::parse(QString::fromUtf8(file.readAll()), &parseError);
    if (!values) {
        *error = file.fileName() + QStringLiteral(": ") + parseError;
        return std::nullopt;
    }
    settings.guestKey = values->value(QLatin1String(ConfigKey::GuestKey));
    settings.downloadCredential =
        values->value(QLatin1String(ConfigKey::DownloadCredential)).toLatin1();
    if (settings.guestKey.isEmpty() || settings.downloadCredential.isEmpty()) {
        *error = file.fileName() + QStringLiteral(": guest_key and download_credential are needed");
        return std::nullopt;
    }
    return settings;
}
