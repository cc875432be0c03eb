#include "core/ServiceConfiguration.h"

#include "platform/FileStorage.h"
#include "utils/Configuration.h"

#include <QFile>
#include <QUrl>

ServiceConfiguration ServiceConfiguration::fromBuild(const Configuration &config) {
    const QString domain = config.value(ConfigKey::Domain);
    const QString serverIP = QStringLiteral("https://") + domain;
    const QString contentHost = config.value(ConfigKey::ContentHost);
    return {config.value(ConfigKey::ClientMarket),
            config.value(ConfigKey::PackageName),
            config.value(ConfigKey::InstagramUrl),
            config.value(ConfigKey::GuestKey),
            serverIP,
            contentHost.isEmpty() ? QStringLiteral("https://cdn.") + domain : contentHost,
            serverIP + QStringLiteral("/api")};
}

QString ServiceConfiguration::getImageSource(const QString &path) const {
    const QString local = FileStorage::storagePath(path);
    if (QFile::exists(local))
        return QUrl::fromLocalFile(local).toString();
    return CDNIP + QLatin1Char('/') + path;
}
