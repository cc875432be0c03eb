#include "BasicCredentials.h"

std::optional<BasicCredentials> BasicCredentials::parse(const QByteArray &headerValue) {
    static const QByteArray scheme = QByteArrayLiteral("Basic ");
    if (!headerValue.startsWith(scheme))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(headerValue.mid(scheme.size()).trimmed(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const qsizetype colon = decoded.decoded.indexOf(':');
    if (colon < 0)
        return std::nullopt;
    return BasicCredentials{decoded.decoded.left(colon), decoded.decoded.mid(colon + 1)};
}
