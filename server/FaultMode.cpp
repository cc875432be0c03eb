#include "FaultMode.h"

std::optional<FaultMode> FaultMode::parse(const QString &text) {
    FaultMode mode;
    if (text.isEmpty())
        return mode;
    if (text == u"ignore-range") {
        mode.kind = Kind::IgnoreRange;
        return mode;
    }
    if (text == u"bad-range-start") {
        mode.kind = Kind::BadRangeStart;
        return mode;
    }
    if (text == u"not-modified") {
        mode.kind = Kind::NotModified;
        return mode;
    }
    if (text == u"cut") {
        mode.kind = Kind::Cut;
        return mode;
    }
    bool ok = false;
    if (text.startsWith(u"cut:")) {
        const qint64 after = text.mid(4).toLongLong(&ok);
        if (!ok || after < 0)
            return std::nullopt;
        mode.kind = Kind::Cut;
        mode.cutAfter = after;
        return mode;
    }
    if (text.startsWith(u"status:")) {
        const int status = text.mid(7).toInt(&ok);
        if (!ok || status < 400 || status > 599)
            return std::nullopt;
        mode.kind = Kind::Status;
        mode.status = status;
        return mode;
    }
    return std::nullopt;
}
