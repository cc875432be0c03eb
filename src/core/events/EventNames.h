#pragma once

// Event names that screens and dialogs dispatch, shared by several components.
namespace EventName {
inline constexpr char ITEM_PLAY[] = "ITEM_PLAY";
inline constexpr char YES_DOIT[] = "YES_DOIT";
inline constexpr char YES_UPDATE[] = "YES_UPDATE";
inline constexpr char NO_UPDATE[] = "NO_UPDATE";
inline constexpr char Close[] = "close";
inline constexpr char Triggered[] = "triggered";
inline constexpr char Complete[] = "complete";
inline constexpr char IoError[] = "ioError";
inline constexpr char Progress[] = "progress";
inline constexpr char ContentLoaded[] = "contentLoaded";
inline constexpr char ContentProgress[] = "contentProgress";
inline constexpr char ContentPaused[] = "contentPaused";
inline constexpr char ContentResumed[] = "contentResumed";
inline constexpr char ContentStopped[] = "contentStopped";
inline constexpr char PlayerBack[] = "playerBack";
} // namespace EventName
