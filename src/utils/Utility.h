#pragma once

#include <QString>

#include <optional>

// What the running build knows about itself: version label and code, client type.
class Utility {
public:
    // Reads the version label from the build settings and the system's description.
    Utility();

    int getVersion() const { return m_clientVersion; }
    QString getVersionLabel() const { return m_versionLabel; }
    // "windows", "ios" or "android"; none on any other system.
    std::optional<QString> getClientType() const { return m_clientType; }
    QString getClientOsVersion() const { return m_clientOsVersion; }

    static int convertVersionName2VersionCode(const QString &versionName);
    static QString convertToHHMMSS(double seconds);
    static std::optional<QString> clientTypeFor(const QString &osDescription);

private:
    int m_clientVersion = 0;
    QString m_versionLabel;
    std::optional<QString> m_clientType;
    QString m_clientOsVersion;
};
