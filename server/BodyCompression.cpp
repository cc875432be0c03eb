#include "BodyCompression.h"

#include <QList>

#include <zlib.h>

namespace {

bool accepts(const QByteArray &acceptEncoding, const QByteArray &coding) {
    const QList<QByteArray> entries = acceptEncoding.split(',');
    for (const QByteArray &entry : entries) {
        const QList<QByteArray> parts = entry.split(';');
        if (parts.first().trimmed().toLower() != coding)
            continue;
        // "q=0" explicitly refuses a coding.
        for (qsizetype i = 1; i < parts.size(); ++i) {
            const QByteArray parameter = parts[i].trimmed();
            if (parameter.startsWith("q=") && parameter.mid(2).toDouble() <= 0.0)
                return false;
        }
        return true;
    }
    return false;
}

// windowBits 15 + 16 makes zlib write a gzip wrapper, plain 15 a zlib (deflate) stream.
QByteArray compress(const QByteArray &input, int windowBits) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return {};
    QByteArray output(static_cast<qsizetype>(deflateBound(&stream, input.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef *>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    const int result = deflate(&stream, Z_FINISH);
    output.resize(static_cast<qsizetype>(stream.total_out));
    deflateEnd(&stream);
    return result == Z_STREAM_END ? output : QByteArray();
}

} // namespace

BodyCompression BodyCompression::forRequest(const QByteArray &acceptEncoding,
                                            const QByteArray &body) {
    if (accepts(acceptEncoding, "gzip")) {
        if (QByteArray packed = compress(body, 15 + 16); !packed.isEmpty())
            return {packed, QByteArrayLiteral("gzip")};
    }
    if (accepts(acceptEncoding, "deflate")) {
        if (QByteArray packed = compress(body, 15); !packed.isEmpty())
            return {packed, QByteArrayLiteral("deflate")};
    }
    return {body, {}};
}
