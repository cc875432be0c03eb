#pragma once

#include <QByteArray>

// Compresses a JSON answer the way the request's Accept-Encoding allows: gzip when it is
// accepted, else deflate (zlib stream), else nothing.
struct BodyCompression {
    QByteArray body;
    QByteArray encoding;

    static BodyCompression forRequest(const QByteArray &acceptEncoding, const QByteArray &body);
};
