#pragma once

#include <QByteArray>
#include <QCache>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

class AssetManager;
class Analytics;
class CrashReporter;
class Messaging;

// Process-wide facts fixed at start: colours, service configuration and clients, the loaded
// textures and the particle-effect library. The flags and settings screens share are
// AppSettings; the display metrics are a DisplayMetrics value handed to those that lay out.
class Cache {
public:
    Cache() = delete;

    static inline AssetManager *assets = nullptr;
    // The small badges' textures (ready and new flags) by name: at most 10 are kept beyond the
    // copies that images on screen hold.
    static inline QCache<QString, QImage> iconCache{10};

    static constexpr unsigned insideColor = 0xFFFFFF;
    static constexpr unsigned textColor = 0x000000;
    static constexpr unsigned lightColor = 0xAAAAAA;
    static constexpr unsigned darkColor = 0x333333;
    static constexpr unsigned mainColor = 0x8022FA;

    static inline QString ClientKey;
    static inline QString ClientMarket;
    static inline QString PackageName;
    static inline QString Instagram;
    static inline QString GuestClientKey;
    static inline QString ServerIP;
    static inline QString CDNIP;
    static inline QString ServerURL;

    static inline CrashReporter *crashReporter = nullptr;
    static inline Analytics *analytics = nullptr;
    static inline Messaging *messaging = nullptr;

    // Fills the configuration fields from the build settings (and any override).
    static void loadConfiguration();

    static QString getImageSource(const QString &path);

    static const QStringList &effectNames();
    // Key: an effect name followed by "XML" (configuration) or "Texture" (image).
    static std::optional<QByteArray> getEffectXML(const QString &key);
    static std::optional<QImage> getEffectTexture(const QString &key);

    // Reads the server time from a "lastlogintime" value: its first ";"-separated field.
    static qint64 serverTimeFrom(const QString &lastLoginTime);

private:
    static inline QString s_domain;
};
