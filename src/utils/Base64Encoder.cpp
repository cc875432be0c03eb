#include "utils/Base64Encoder.h"

Base64Encoder::Base64Encoder() {
    reset();
}

void Base64Encoder::encode(const QString &text) {
    // One byte per character: the low 8 bits of its code.
    QByteArray bytes;
    bytes.reserve(text.size());
    for (const QChar c : text)
        bytes.append(char(c.unicode() & 0xFF));
    m_buffer.append(bytes.toBase64());
}

QString Base64Encoder::toString() {
    return flush();
}

QString Base64Encoder::flush() {
    const QString result = QString::fromLatin1(m_buffer);
    reset();
    return result;
}

void Base64Encoder::reset() {
    m_buffer.clear();
}
