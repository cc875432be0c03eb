#include "core/EffectLibrary.h"

#include "platform/FileStorage.h"

#include <QFile>

const QStringList &EffectLibrary::effectNames() {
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
    if (!EffectLibrary::effectNames().contains(name))
        return std::nullopt;
    return name;
}

QString effectFile(const QString &name, const char *extension) {
    return FileStorage::applicationDirectory() + QStringLiteral("/particles/") + name +
           QLatin1String(extension);
}

} // namespace

std::optional<QByteArray> EffectLibrary::getEffectXML(const QString &key) {
    const auto name = effectName(key, QLatin1String("XML"));
    if (!name)
        return std::nullopt;
    QFile file(effectFile(*name, ".pex"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QImage> EffectLibrary::getEffectTexture(const QString &key) {
    const auto name = effectName(key, QLatin1String("Texture"));
    if (!name)
        return std::nullopt;
    QImage image(effectFile(*name, ".png"));
    if (image.isNull())
        return std::nullopt;
    return image;
}
