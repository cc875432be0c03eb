#include "utils/Utility.h"

#include "utils/Configuration.h"

#include <QStringList>
#include <QSysInfo>

#include <cmath>
#include <limits>

Utility::Utility()
    : m_versionLabel(Configuration::instance().value(ConfigKey::VersionLabel))
    , m_clientOsVersion(QSysInfo::prettyProductName().toLower() + QLatin1Char(' ') +
                        QSysInfo::kernelType().toLower() + QLatin1Char(' ') +
                        QSysInfo::kernelVersion().toLower()) {
    m_clientType = clientTypeFor(m_clientOsVersion);
    m_clientVersion = convertVersionName2VersionCode(m_versionLabel);
}

std::optional<QString> Utility::clientTypeFor(const QString &osDescription) {
    const QString os = osDescription.toLower();
    if (os.contains(u"windows"))
        return QStringLiteral("windows");
    if (os.contains(u"iphone"))
        return QStringLiteral("ios");
    // Android reports itself as Linux.
    if (os.contains(u"linux"))
        return QStringLiteral("android");
    return std::nullopt;
}

int Utility::convertVersionName2VersionCode(const QString &versionName) {
    const QStringList parts = versionName.split(QLatin1Char('.'));
    if (parts.size() > 3)
        return 0;
    static const int weights[3][3] = {{1, 0, 0}, {1000, 1, 0}, {1000000, 1000, 1}};
    const int *weight = weights[parts.size() - 1];
    // Summed wide: a label whose code does not fit counts as no version, like one that is not
    // a number.
    qint64 code = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // toUInt() gives 0 for a part that is not a number; at most 10 digits fit it.
        const qint64 part = parts[i].size() <= 10 ? qint64(parts[i].toUInt()) : 0;
        code += part * weight[i];
    }
    return code <= std::numeric_limits<int>::max() ? int(code) : 0;
}

QString Utility::convertToHHMMSS(double seconds) {
    const auto twoDigits = [](qint64 value) {
        return QString::number(value).rightJustified(2, QLatin1Char('0'));
    };
    const qint64 hours = qint64(std::floor(seconds / 3600));
    const qint64 minutes = qint64(std::floor(std::fmod(seconds, 3600) / 60));
    const qint64 secs = qint64(std::fmod(seconds, 60));
    return twoDigits(hours) + QLatin1Char(':') + twoDigits(minutes) + QLatin1Char(':') +
           twoDigits(secs);
}
