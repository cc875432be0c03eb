#include "core/Inflater.h"

#include <QString>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

enum class Wrap { Gzip, Zlib, Raw };

// Compresses with zlib's own deflate, so the decoder meets what real servers produce.
QByteArray compress(const QByteArray &data, Wrap wrap) {
    const int windowBits = wrap == Wrap::Gzip   ? 16 + MAX_WBITS
                           : wrap == Wrap::Zlib ? MAX_WBITS
                                                : -MAX_WBITS;
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

const QByteArray kJson =
    QByteArrayLiteral("{\"charts\":[{\"chartid\":\"slider\",\"name\":\"\xd9\xbe\"}]}");

struct DecodeCase {
    const char *name;
    friend std::ostream &operator<<(std::ostream &out, const DecodeCase &c) {
        return out << c.name;
    }
    QByteArray encoding;
    QByteArray body;
    qsizetype limit;
    std::optional<QByteArray> expected;
    Inflater::Failure failure;
};

class InflaterTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(InflaterTest, DecodesOrRefuses) {
    const DecodeCase &c = GetParam();
    const Inflater::Result result = Inflater::decode(c.encoding, c.body, c.limit);
    EXPECT_EQ(result.body, c.expected);
    if (!c.expected) {
        EXPECT_EQ(result.failure, c.failure) << Inflater::describe(result.failure);
    }
}

QByteArray truncated(const QByteArray &data) {
    return data.left(data.size() - 6);
}

QByteArray flipped(QByteArray data) {
    // A byte inside the compressed blocks, past the gzip header.
    data[data.size() / 2] = char(data[data.size() / 2] ^ 0x5A);
    return data;
}

const QByteArray kZeros(2 * 1024 * 1024, '\0');
constexpr qsizetype kSmallLimit = 1024 * 1024;

INSTANTIATE_TEST_SUITE_P(
    Bodies, InflaterTest,
    testing::Values(
        DecodeCase{"identity", QByteArray(), kJson, Inflater::DefaultLimit, kJson, {}},
        DecodeCase{"identity_named", "identity", kJson, Inflater::DefaultLimit, kJson, {}},
        DecodeCase{"gzip", "gzip", compress(kJson, Wrap::Gzip), Inflater::DefaultLimit, kJson, {}},
        DecodeCase{"gzip_case_and_space",
                   " GZip ",
                   compress(kJson, Wrap::Gzip),
                   Inflater::DefaultLimit,
                   kJson,
                   {}},
        DecodeCase{"gzip_two_members",
                   "gzip",
                   QByteArray(compress("{\"a\":", Wrap::Gzip) + compress("1}", Wrap::Gzip)),
                   Inflater::DefaultLimit,
                   QByteArray("{\"a\":1}"),
                   {}},
        DecodeCase{"deflate_zlib_wrapped",
                   "deflate",
                   compress(kJson, Wrap::Zlib),
                   Inflater::DefaultLimit,
                   kJson,
                   {}},
        DecodeCase{"deflate_raw",
                   "deflate",
                   compress(kJson, Wrap::Raw),
                   Inflater::DefaultLimit,
                   kJson,
                   {}},
        DecodeCase{
            "empty_gzip_body", "gzip", QByteArray(), Inflater::DefaultLimit, QByteArray(), {}},
        DecodeCase{
            "gzip_at_limit", "gzip", compress(kZeros, Wrap::Gzip), kZeros.size(), kZeros, {}},
        DecodeCase{"gzip_bomb", "gzip", compress(kZeros, Wrap::Gzip), kSmallLimit, std::nullopt,
                   Inflater::Failure::TooLarge},
        DecodeCase{"deflate_bomb", "deflate", compress(kZeros, Wrap::Raw), kSmallLimit,
                   std::nullopt, Inflater::Failure::TooLarge},
        DecodeCase{"identity_over_limit", QByteArray(), kZeros, kSmallLimit, std::nullopt,
                   Inflater::Failure::TooLarge},
        DecodeCase{"gzip_truncated", "gzip", truncated(compress(kJson, Wrap::Gzip)),
                   Inflater::DefaultLimit, std::nullopt, Inflater::Failure::Truncated},
        DecodeCase{"deflate_truncated", "deflate",
                   truncated(compress(QByteArray(kJson + kJson), Wrap::Zlib)),
                   Inflater::DefaultLimit, std::nullopt, Inflater::Failure::Truncated},
        DecodeCase{"gzip_corrupt", "gzip", flipped(compress(kJson, Wrap::Gzip)),
                   Inflater::DefaultLimit, std::nullopt, Inflater::Failure::Corrupt},
        DecodeCase{"gzip_of_plain_text", "gzip", kJson, Inflater::DefaultLimit, std::nullopt,
                   Inflater::Failure::Corrupt},
        DecodeCase{"deflate_trailing_bytes", "deflate",
                   QByteArray(compress(kJson, Wrap::Zlib) + "xyz"), Inflater::DefaultLimit,
                   std::nullopt, Inflater::Failure::Corrupt},
        DecodeCase{"unknown_coding", "br", kJson, Inflater::DefaultLimit, std::nullopt,
                   Inflater::Failure::UnknownEncoding},
        DecodeCase{"deflate_then_gzip",
                   "deflate, gzip",
                   compress(compress(kJson, Wrap::Zlib), Wrap::Gzip),
                   Inflater::DefaultLimit,
                   kJson,
                   {}}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
