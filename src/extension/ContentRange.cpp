#include "extension/ContentRange.h"

#include <limits>

namespace {

// Decimal digits only: no sign, no blanks, and no overflow of qint64.
std::optional<qint64> parseNumber(QByteArrayView text) {
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

} // namespace

std::optional<ContentRange> ContentRange::parse(QByteArrayView header) {
    const QByteArrayView trimmed = header.trimmed();
    constexpr QByteArrayView unit("bytes ");
    if (!trimmed.startsWith(unit))
        return std::nullopt;
    const QByteArrayView spec = trimmed.sliced(unit.size());
    const qsizetype slash = spec.indexOf('/');
    if (slash < 0)
        return std::nullopt;
    const QByteArrayView range = spec.first(slash);
    const QByteArrayView length = spec.sliced(slash + 1);

    ContentRange result;
    if (length != "*") {
        result.completeLength = parseNumber(length);
        if (!result.completeLength)
            return std::nullopt;
    }
    if (range == "*")
        return result.completeLength ? std::optional(result) : std::nullopt;

    const qsizetype dash = range.indexOf('-');
    if (dash < 0)
        return std::nullopt;
    result.first = parseNumber(range.first(dash));
    result.last = parseNumber(range.sliced(dash + 1));
    if (!result.first || !result.last || *result.last < *result.first)
        return std::nullopt;
    if (result.completeLength && *result.last >= *result.completeLength)
        return std::nullopt;
    return result;
}
