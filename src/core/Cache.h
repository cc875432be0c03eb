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
class Database;

// Process-wide state shared by every screen and service: display metrics, colours, shared
// flags, service configuration and clients, the particle-effect library and the one-time hints.
class Cache {
public:
    Cache() = delete;

    // Display metrics, fixed once at start.
    static inline int ScaleFactor = 1;
    static inline int StageWidth = 360;
    static inline int StageHeight = 640;
    static inline double PositionRatioX = 1.0 / 3.0;
    static inline double PositionRatioY = 1.0 / 3.0;
    static inline double ItemRatio = 1.0;
    static inline int LargeFontSize = 15;
    static inline int NormalFontSize = 11;
    static inline int SmallFontSize = 10;

    static inline AssetManager *assets = nullptr;
    // The small badges' textures (ready and new flags) by name: at most 10 are kept beyond the
    // copies that images on screen hold.
    static inline QCache<QString, QImage> iconCache{10};

    static constexpr unsigned insideColor = 0xFFFFFF;
    static constexpr unsigned textColor = 0x000000;
    static constexpr unsigned lightColor = 0xAAAAAA;
    static constexpr unsigned darkColor = 0x333333;
    static constexpr unsigned mainColor = 0x8022FA;

    static inline bool InPlayer = false;
    static inline bool Sound = true;
    static inline bool Repeat = true;
    static inline bool OfferRate = true;
    static inline bool OfferInstagram = true;
    static inline bool KeepWake = true;
    static inline bool ChildLock = false;
    static inline qint64 Now = 0;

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
    static void loadSettings();
    static void loadSettings(Database &database);

    static QString getImageSource(const QString &path);

    static const QStringList &effectNames();
    // Key: an effect name followed by "XML" (configuration) or "Texture" (image).
    static std::optional<QByteArray> getEffectXML(const QString &key);
    static std::optional<QImage> getEffectTexture(const QString &key);

    static bool needTutor(const QString &section);
    static void disableTutor(const QString &section);
    static QString tutorSections() { return s_tutor; }
    static void setTutorSections(const QString &sections) { s_tutor = sections; }
    static QString defaultTutorSections();

    // Reads the server time from a "lastlogintime" value: its first ";"-separated field.
    static qint64 serverTimeFrom(const QString &lastLoginTime);

private:
    static inline QString s_domain;
    static inline QString s_tutor = defaultTutorSections();
};
