#include "core/Inflater.h"

#include <QList>

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

constexpr int kGzipWindow = 16 + MAX_WBITS;
constexpr int kZlibWindow = MAX_WBITS;
constexpr int kRawWindow = -MAX_WBITS;

Inflater::Result failed(Inflater::Failure failure) {
    return {std::nullopt, failure};
}

// A zlib stream starts with a CMF/FLG pair: method 8, window at most 32 KiB, and the pair a
// multiple of 31.
bool hasZlibHeader(const QByteArray &data) {
    if (data.size() < 2)
        return false;
    const auto cmf = static_cast<unsigned char>(data[0]);
    const auto flg = static_cast<unsigned char>(data[1]);
    return (cmf & 0x0F) == Z_DEFLATED && (cmf >> 4) <= 7 && ((cmf << 8) | flg) % 31 == 0;
}

Inflater::Result run(const QByteArray &data, int windowBits, bool members, qsizetype limit) {
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK)
        return failed(Inflater::Failure::Corrupt);
    // zlib counts in uInt; bodies above that size are beyond any limit we set anyway.
    if (data.size() > qsizetype(std::numeric_limits<uInt>::max())) {
        inflateEnd(&stream);
        return failed(Inflater::Failure::TooLarge);
    }
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());

    QByteArray output;
    char chunk[16384];
    Inflater::Result result = failed(Inflater::Failure::Truncated);
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof chunk;
        const int status = ::inflate(&stream, Z_NO_FLUSH);
        const qsizetype produced = qsizetype(sizeof chunk - stream.avail_out);
        if (output.size() + produced > limit) {
            result = failed(Inflater::Failure::TooLarge);
            break;
        }
        output.append(chunk, produced);
        if (status == Z_STREAM_END) {
            if (stream.avail_in == 0) {
                result = {output, Inflater::Failure::Corrupt};
                break;
            }
            // RFC 1952 allows several gzip members one after another; anything else after
            // the end of a stream is not part of a valid body.
            if (!members || inflateReset(&stream) != Z_OK) {
                result = failed(Inflater::Failure::Corrupt);
                break;
            }
            continue;
        }
        if (status == Z_BUF_ERROR || (status == Z_OK && stream.avail_in == 0 && produced == 0)) {
            result = failed(Inflater::Failure::Truncated);
            break;
        }
        if (status != Z_OK) {
            result = failed(Inflater::Failure::Corrupt);
            break;
        }
    }
    inflateEnd(&stream);
    return result;
}

} // namespace

Inflater::Result Inflater::gunzip(const QByteArray &data, qsizetype limit) {
    return run(data, kGzipWindow, true, limit);
}

Inflater::Result Inflater::inflate(const QByteArray &data, qsizetype limit) {
    return run(data, hasZlibHeader(data) ? kZlibWindow : kRawWindow, false, limit);
}

Inflater::Result Inflater::decode(const QByteArray &contentEncoding, const QByteArray &body,
                                  qsizetype limit) {
    // Codings are listed in the order they were applied, so they come off in reverse.
    QList<QByteArray> codings = contentEncoding.split(',');
    std::reverse(codings.begin(), codings.end());
    Result result{body.size() <= limit ? std::optional(body) : std::nullopt, Failure::TooLarge};
    for (const QByteArray &raw : std::as_const(codings)) {
        // An empty body stays empty whatever it claims to be encoded with.
        if (!result.body || result.body->isEmpty())
            break;
        const QByteArray coding = raw.trimmed().toLower();
        if (coding == "gzip" || coding == "x-gzip")
            result = gunzip(*result.body, limit);
        else if (coding == "deflate")
            result = inflate(*result.body, limit);
        else if (!coding.isEmpty() && coding != "identity")
            result = failed(Failure::UnknownEncoding);
    }
    return result;
}

const char *Inflater::describe(Failure failure) {
    switch (failure) {
    case Failure::Corrupt:
        return "corrupt compressed body";
    case Failure::Truncated:
        return "truncated compressed body";
    case Failure::TooLarge:
        return "body above the size limit";
    case Failure::UnknownEncoding:
        return "unsupported content encoding";
    }
    return "undecodable body";
}
