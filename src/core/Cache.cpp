#include "core/Cache.h"

#include "platform/FileStorage.h"
#include "utils/Configuration.h"

#include <QFile>
#include <QUrl>

void Cache::loadConfiguration() {
    const Configuration &config = Configuration::instance();
    s_domain = config.value(ConfigKey::Domain);
    ClientMarket = config.value(ConfigKey::ClientMarket);
    PackageName = config.value(ConfigKey::PackageName);
    Instagram = config.value(ConfigKey::InstagramUrl);
    GuestClientKey = config.value(ConfigKey::GuestKey);
    ServerIP = QStringLiteral("https://") + s_domain;
    const QString contentHost = config.value(ConfigKey::ContentHost);
    CDNIP = contentHost.isEmpty() ? QStringLiteral("https://cdn.") + s_domain : contentHost;
    ServerURL = ServerIP + QStringLiteral("/api");
}

qint64 Cache::serverTimeFrom(const QString &lastLoginTime) {
    return lastLoginTime.section(QLatin1Char(';'), 0, 0)
        .trimmed()
        .toLongLong(); // 0 if not a number
}

QString Cache::getImageSource(const QString &path) {
    const QString local = FileStorage::storagePath(path);
    if (QFile::exists(local))
        return QUrl::fromLocalFile(local).toString();
    return CDNIP + QLatin1Char('/') + path;
}

const QStringList &Cache::effectNames() {
    static const QStringList names = {
        QStringLiteral("bubble"), QStringLiteral("dandelion"), QStringLiteral("dust"),
        QStringLiteral("fire"),   QStringLiteral("flame"),     QStringLiteral("fun"),
        QStringLiteral("glare"),  QStringLiteral("glow"),      QStringLiteral("heart"),
        QStringLiteral("magic"),  QStringLiteral("rain"),      QStringLiteral("snow"),
        QStringLiteral("star"),   QStringLiteral("storm"),     QStringLiteral("travel")};
    return names;
}

namespace {

// The effect name of a key with the given suffix, if the key names a known effect.
std::optional<QString> effectName(const QString &key, QLatin1String suffix) {
    if (!key.endsWith(suffix))
        return std::nullopt;
    const QString name = key.chopped(suffix.size());
    if (!Cache::effectNames().contains(name))
        return std::nullopt;
    return name;
}

QString effectFile(const QString &name, const char *extension) {
    return FileStorage::applicationDirectory() + QStringLiteral("/particles/") + name +
           QLatin1String(extension);
}

} // namespace

std::optional<QByteArray> Cache::getEffectXML(const QString &key) {
    const auto name = effectName(key, QLatin1String("XML"));
    if (!name)
        return std::nullopt;
    QFile file(effectFile(*name, ".pex"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QImage> Cache::getEffectTexture(const QString &key) {
    const auto name = effectName(key, QLatin1String("Texture"));
    if (!name)
        return std::nullopt;
    QImage image(effectFile(*name, ".png"));
    if (image.isNull())
        return std::nullopt;
    return image;
}
