#pragma once

#include <QString>

// Standard Base64 (RFC 4648, "=" padding, no line breaks) into a buffer that grows with each
// encode() until toString() hands it out and resets.
class Base64Encoder {
public:
    Base64Encoder();

    void encode(const QString &text);
    QString toString();
    QString flush();
    void reset();

private:
    QByteArray m_buffer;
};
