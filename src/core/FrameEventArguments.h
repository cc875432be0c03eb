#pragma once

#include <QLatin1String>
#include <QStringList>

#include <optional>

// The parameters of a command frame event such as "show(rain, 3)": the first "<prefix>(" and
// the first ")" are removed wherever they stand, and the rest is split at commas, blanks kept.
// Authoring tools write these by hand, so a missing parenthesis still yields parameters.
class FrameEventArguments {
public:
    // None when the name does not begin with `prefix`.
    static std::optional<QStringList> split(const QString &eventName, QLatin1String prefix);
};
