#pragma once

#include <QString>

#include <optional>

// A deliberate misbehaviour of the service, so that the application's downloader and request
// channel meet real broken answers. Written as text: "ignore-range", "bad-range-start",
// "cut" or "cut:N" (close the connection after N body bytes; half the body when N is absent),
// "status:401", "status:404", "status:500" (any status from 400 to 599), "not-modified" (304
// whatever the request asked).
struct FaultMode {
    enum class Kind { None, IgnoreRange, BadRangeStart, Cut, Status, NotModified };

    Kind kind = Kind::None;
    qint64 cutAfter = -1;
    int status = 0;

    static std::optional<FaultMode> parse(const QString &text);
};
