#pragma once

// Keys of the setting table.
namespace SettingKey {
inline constexpr char DbVersion[] = "dbversion";
inline constexpr char ClientKey[] = "clientkey";
inline constexpr char NotifId[] = "notifid";
inline constexpr char Sound[] = "sound";
inline constexpr char Repeat[] = "repeat";
inline constexpr char Rated[] = "rated";
inline constexpr char Followed[] = "followed";
inline constexpr char Tutor[] = "tutor";
inline constexpr char HomePage[] = "homepage";
inline constexpr char LastLoginTime[] = "lastlogintime";
inline constexpr char Version[] = "version";
inline constexpr char ForceUpdate[] = "forceupdate";
inline constexpr char IgnoreVersion[] = "ignoreversion";
} // namespace SettingKey
