#pragma once

#include <QHash>
#include <QString>

#include <optional>

// Build settings: "key = value" lines. The built values come from the resource the build
// embeds; the desktop build may replace some of them with a file given by --config.
// Credentials among them are never logged: Configuration reports keys, never values.
namespace ConfigKey {
inline constexpr char Domain[] = "domain";
inline constexpr char ContentHost[] = "content_host";
inline constexpr char CaFile[] = "ca_file";
inline constexpr char GuestKey[] = "guest_key";
inline constexpr char DownloadCredential[] = "download_credential";
inline constexpr char DbPassphrase[] = "db_passphrase";
inline constexpr char PackageName[] = "package_name";
inline constexpr char StoreExtensionId[] = "store_extension_id";
inline constexpr char InstagramUrl[] = "instagram_url";
inline constexpr char ClientMarket[] = "client_market";
inline constexpr char VersionLabel[] = "version_label";
inline constexpr char PushToken[] = "push_token";
} // namespace ConfigKey

class Configuration {
public:
    using Values = QHash<QString, QString>;

    // Parses and validates settings text. On failure, returns nullopt and an error that names
    // the offending key or line (never a value).
    static std::optional<Values> parse(const QString &text, QString *error);

    // The process-wide settings: the built ones, once any override has been applied.
    static Configuration &instance();

    // Replaces the built values by those of an override file; false with an error if the file
    // cannot be read or is malformed, in which case nothing changes.
    bool applyOverrideFile(const QString &path, QString *error);
    // Checks that every required key is present and well formed.
    bool validateComplete(QString *error) const;

    QString value(const char *key) const;
    void setValue(const char *key, const QString &value);

private:
    Configuration();
    Values m_values;
};
