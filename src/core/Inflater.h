#pragma once

#include <QByteArray>

#include <optional>

// Decodes an HTTP body by its Content-Encoding with zlib: "gzip" (one or more members),
// "deflate" (zlib-wrapped as the standard says, or raw as some servers send it) and
// "identity". Output is capped so that a small compressed body cannot exhaust memory.
class Inflater {
public:
    enum class Failure { Corrupt, Truncated, TooLarge, UnknownEncoding };

    struct Result {
        std::optional<QByteArray> body;
        Failure failure = Failure::Corrupt; // meaningful only without a body
    };

    static constexpr qsizetype DefaultLimit = 32 * 1024 * 1024;

    static Result decode(const QByteArray &contentEncoding, const QByteArray &body,
                         qsizetype limit = DefaultLimit);
    static Result gunzip(const QByteArray &data, qsizetype limit = DefaultLimit);
    static Result inflate(const QByteArray &data, qsizetype limit = DefaultLimit);

    static const char *describe(Failure failure);
};
