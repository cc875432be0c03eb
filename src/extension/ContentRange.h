#pragma once

#include <QByteArrayView>

#include <optional>

// A Content-Range header of a byte range answer: "bytes FIRST-LAST/LENGTH", where LENGTH may be
// "*" (unknown), or "bytes */LENGTH" as sent with 416.
struct ContentRange {
    std::optional<qint64> first;
    std::optional<qint64> last;
    std::optional<qint64> completeLength;

    // None for anything that is not a well-formed byte range: other units, a range that ends
    // before it starts or reaches past the complete length, signs, spaces inside numbers.
    static std::optional<ContentRange> parse(QByteArrayView header);
};
