#include "core/PackageEntryName.h"

#include <QStringDecoder>

namespace {

constexpr qsizetype MaxNameBytes = 1024;
constexpr qsizetype MaxSegmentBytes = 255;

bool isForbiddenByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    // Control characters (NUL included), and the two characters that name drives or separate
    // paths on other systems.
    return byte < 0x20 || byte == 0x7F || c == '\\' || c == ':';
}

} // namespace

std::optional<PackageEntryName> PackageEntryName::parse(QByteArrayView name) {
    if (name.isEmpty() || name.size() > MaxNameBytes || name.front() == '/')
        return std::nullopt;
    for (const char c : name) {
        if (isForbiddenByte(c))
            return std::nullopt;
    }

    PackageEntryName result;
    QByteArrayView path = name;
    if (path.endsWith('/')) {
        result.isDirectory = true;
        path.chop(1);
    }
    qsizetype start = 0;
    while (start <= path.size()) {
        qsizetype end = path.indexOf('/', start);
        if (end < 0)
            end = path.size();
        const QByteArrayView segment = path.sliced(start, end - start);
        if (segment.isEmpty() || segment == "." || segment == ".." ||
            segment.size() > MaxSegmentBytes)
            return std::nullopt;
        start = end + 1;
    }

    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    result.path = decoder.decode(path);
    if (decoder.hasError())
        return std::nullopt;
    return result;
}
