// The downloader's reading of HTTP answers: framings it must follow, and answers it must refuse
// before they reach a file. Each answer is fed whole, in pieces of 3 bytes and byte by byte, so
// that a state that loses its place at a piece boundary shows.

#include "extension/HttpAnswerParser.h"

#include <QByteArray>

#include <gtest/gtest.h>

#include <string>

namespace {

// The three ways a case may leave the parser: ended() set, failed() set, or neither. The test
// compares both flags in each case, so Open holds only when the parser reports neither an end nor
// a failure.
enum class End { Complete, Failed, Open };

// One answer and what the parser must report for it. The cases are aggregate initialisers, so the
// field order matters and a case may leave off the last field; length then stays -1.
struct AnswerCase {
    const char *name;
    QByteArray bytes;
    // The connection closes after the bytes.
    bool closed;
    End end;
    // Stays 0 when the answer fails before its status line is accepted. A failure further on keeps
    // the code already read, such as 200 for a bad header or 101 for a switch of protocols.
    int status;
    // The bytes that must have been handed on by the end, for failed answers too: a body cut at 4
    // of 10 bytes still expects those 4.
    QByteArray body;
    // Part of the error text, for a failed answer.
    const char *error;
    // The Content-Length the answer announced, -1 for none.
    qint64 length = -1;
};

// GoogleTest finds this overload by argument lookup and uses it to print the parameter; without it
// a struct like this is printed as raw bytes.
void PrintTo(const AnswerCase &c, std::ostream *os) {
    *os << c.name;
}

class AnswerTest : public testing::TestWithParam<AnswerCase> {};

// Plays the part of the connection: offers the bytes piece by piece, collects the body parts that
// come back, closes if the case says so, then compares the final state. The same expectations hold
// for all three piece sizes, so the split must not change the result.
TEST_P(AnswerTest, ReadsAsTheCaseSays) {
    const AnswerCase &c = GetParam();
    // A fresh parser is used for each piece size. For the case without bytes the first size is 0,
    // which does no harm because the feeding loop below is then never entered.
    for (const qsizetype piece : {c.bytes.size(), qsizetype(3), qsizetype(1)}) {
        SCOPED_TRACE(piece);
        HttpAnswerParser parser;
        QByteArray body;
        int heads = 0;
        // The step is taken inside the body, since the last piece may be shorter. For 10 bytes in
        // pieces of 3 the pieces start at 0, 3, 6 and 9, and the last holds 1 byte. Feeding stops
        // at an end or a failure, so later bytes are not offered.
        for (qsizetype at = 0; at < c.bytes.size() && !parser.ended() && !parser.failed();) {
            QByteArrayView input =
                QByteArrayView(c.bytes).sliced(at, qMin(piece, c.bytes.size() - at));
            at += input.size();
            // One call may take only part of what it is offered, for example a head but not the
            // body behind it, so the rest is offered again until the piece is used up or the
            // parser stops.
            while (!input.isEmpty() && !parser.ended() && !parser.failed()) {
                // Read before the call, because the switch from false to true during parse() is
                // what counts as one announced head.
                const bool hadHead = parser.headComplete();
                QByteArrayView part;
                const qsizetype taken = parser.parse(input, &part);
                // A call that takes nothing is allowed only when it ends or fails the answer.
                // Otherwise the same input would be offered for ever, so the test stops here
                // instead of hanging.
                ASSERT_TRUE(taken > 0 || parser.ended() || parser.failed());
                if (!hadHead && parser.headComplete()) {
                    ++heads;
                    // The head is announced before any byte of the body.
                    EXPECT_TRUE(body.isEmpty());
                }
                // Body bytes may arrive in the same call that completes the head, but not in an
                // earlier one.
                if (!part.isEmpty()) {
                    ASSERT_TRUE(parser.headComplete());
                }
                // The part is only a view, so its bytes are copied into the collected body before
                // the next call.
                body += part.toByteArray();
                input = input.sliced(taken);
            }
        }
        // The close decides what an unfinished answer was. With neither a length nor chunks it
        // marks the end of the body; with 4 of 10 announced bytes, or before the last chunk and
        // its trailers are done, it is a failure.
        if (c.closed)
            parser.close();

        EXPECT_EQ(parser.ended(), c.end == End::Complete);
        EXPECT_EQ(parser.failed(), c.end == End::Failed);
        EXPECT_EQ(parser.status(), c.status);
        // Compared as std::string so that a mismatch is printed as text.
        EXPECT_EQ(body.toStdString(), c.body.toStdString());
        // Counts body bytes only, not the framing around them. The Chunked case carries chunks of
        // 5, 6 and 10 bytes and must report 21.
        EXPECT_EQ(parser.bodyBytes(), c.body.size());
        // A failed answer is matched by a fragment of its error text. Its heads and length are
        // left unchecked, because it may fail before or after the head is complete.
        if (c.end == End::Failed) {
            EXPECT_TRUE(parser.error().contains(QLatin1StringView(c.error)))
                << parser.error().toStdString();
        } else {
            // Exactly one head, also when a 100 answer precedes the 200: the interim head must not
            // be announced as the head of the answer.
            EXPECT_EQ(heads, 1);
            EXPECT_EQ(parser.contentLength(), c.length);
        }
    }
}

// Only the status line. A case adds its own header lines and the blank line that ends the head;
// without that blank line the head stays open, which the cut-off cases use.
const QByteArray Ok = "HTTP/1.1 200 OK\r\n";
// A whole head including its blank line, so cases append chunks directly. It is built from Ok and
// must stay below it, because these globals are initialised in the order they are written.
const QByteArray Chunked = Ok + "Transfer-Encoding: chunked\r\n\r\n";

// Builds an answer whose announced length matches its body: "hello" gives Content-Length: 5. An
// empty body gives 0, and that answer must be complete without a single body byte.
QByteArray withLength(const QByteArray &body) {
    return Ok + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// Chunk sizes are hexadecimal, so "A " with its trailing space announces 10 bytes. The repeated
// header is 15 bytes long, and 5000 of them make 75,000. Two refused numbers would still fit a
// qint64: the 19-digit Content-Length, and the chunk size of 1 followed by 15 zeros, which is 2 to
// the power 60. The tests therefore pin limits tighter than the integer type. The last argument
// turns each case name into part of the test name, so names must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Answers, AnswerTest,
    testing::Values(
        AnswerCase{"ContentLength", withLength("hello"), false, End::Complete, 200, "hello", "", 5},
        // What follows the announced length is not the body's.
        AnswerCase{"BytesAfterTheLengthIgnored", withLength("hello") + "junk", false, End::Complete,
                   200, "hello", "", 5},
        AnswerCase{"EmptyBody", withLength({}), false, End::Complete, 200, {}, "", 0},
        AnswerCase{"HeaderNamesInAnyCase", Ok + "content-LENGTH:   3  \r\n\r\nabc", false,
                   End::Complete, 200, "abc", "", 3},
        AnswerCase{"BareLineFeeds", "HTTP/1.1 206 Partial\nContent-Length: 2\n\nok", false,
                   End::Complete, 206, "ok", "", 2},
        AnswerCase{"InterimAnswerSkipped", "HTTP/1.1 100 Continue\r\n\r\n" + withLength("abc"),
                   false, End::Complete, 200, "abc", "", 3},
        // A 304 has no body, whatever length it names.
        AnswerCase{"NotModifiedHasNoBody",
                   "HTTP/1.1 304 Not Modified\r\nContent-Length: 100\r\n\r\n",
                   false,
                   End::Complete,
                   304,
                   {},
                   "",
                   -1},
        AnswerCase{"Chunked",
                   Chunked + "5\r\nhello\r\n6;name=value\r\n world\r\nA \r\n0123456789\r\n0\r\n"
                             "X-Checksum: 1\r\n\r\n",
                   false, End::Complete, 200, "hello world0123456789", ""},
        AnswerCase{"ChunkedCodingNameInAnyCase",
                   Ok + "Transfer-Encoding: Chunked\r\n\r\n0\r\n\r\n",
                   false,
                   End::Complete,
                   200,
                   {},
                   ""},
        // Chunked framing wins over a length beside it.
        AnswerCase{
            "ChunkedBeforeLength",
            Ok + "Content-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\n0\r\n\r\n",
            false, End::Complete, 200, "ab", ""},
        AnswerCase{"DelimitedByTheClose", Ok + "\r\nall of it", true, End::Complete, 200,
                   "all of it", ""},
        AnswerCase{"OpenUntilTheClose", Ok + "\r\nso far", false, End::Open, 200, "so far", ""},
        AnswerCase{"ClosedWithoutAnswer", {}, true, End::Failed, 0, {}, "without an answer"},
        AnswerCase{
            "NotHttp", "ICY 200 OK\r\n\r\n", false, End::Failed, 0, {}, "malformed status line"},
        AnswerCase{"OtherVersion",
                   "HTTP/2 200\r\n\r\n",
                   false,
                   End::Failed,
                   0,
                   {},
                   "malformed status line"},
        AnswerCase{"ShortStatusCode",
                   "HTTP/1.1 20 OK\r\n\r\n",
                   false,
                   End::Failed,
                   0,
                   {},
                   "malformed status line"},
        AnswerCase{"NoSpaceBeforeReason",
                   "HTTP/1.1 200OK\r\n\r\n",
                   false,
                   End::Failed,
                   0,
                   {},
                   "malformed status line"},
        AnswerCase{"StatusOutOfRange",
                   "HTTP/1.1 600 Odd\r\n\r\n",
                   false,
                   End::Failed,
                   0,
                   {},
                   "malformed status line"},
        AnswerCase{"SwitchedProtocols",
                   "HTTP/1.1 101 Switching\r\n\r\n",
                   false,
                   End::Failed,
                   101,
                   {},
                   "switched protocols"},
        AnswerCase{"OversizedHeader",
                   Ok + "X-Big: " + QByteArray(HttpAnswerParser::MaxHeadBytes, 'a') + "\r\n\r\n",
                   false,
                   End::Failed,
                   200,
                   {},
                   "larger than"},
        // Many lines, none long, together past the allowance.
        AnswerCase{"TooManyHeaders",
                   Ok + QByteArray("X-Some: value\r\n").repeated(5000) + "\r\n",
                   false,
                   End::Failed,
                   200,
                   {},
                   "larger than"},
        AnswerCase{"OversizedTrailers",
                   Chunked + "0\r\n" + QByteArray("X-Some: value\r\n").repeated(5000) + "\r\n",
                   false,
                   End::Failed,
                   200,
                   {},
                   "larger than"},
        AnswerCase{
            "FoldedHeader", Ok + "X-A: one\r\n two\r\n\r\n", false, End::Failed, 200, {}, "folded"},
        AnswerCase{"HeaderWithoutColon",
                   Ok + "Content-Length 5\r\n\r\nhello",
                   false,
                   End::Failed,
                   200,
                   {},
                   "malformed header line"},
        AnswerCase{"SpaceInHeaderName",
                   Ok + "Content-Length : 5\r\n\r\nhello",
                   false,
                   End::Failed,
                   200,
                   {},
                   "malformed header line"},
        AnswerCase{"LengthNotANumber",
                   Ok + "Content-Length: five\r\n\r\n",
                   false,
                   End::Failed,
                   200,
                   {},
                   "Content-Length"},
        AnswerCase{"NegativeLength",
                   Ok + "Content-Length: -1\r\n\r\n",
                   false,
                   End::Failed,
                   200,
                   {},
                   "Content-Length"},
        AnswerCase{"LengthsDisagree",
                   Ok + "Content-Length: 5\r\nContent-Length: 6\r\n\r\n",
                   false,
                   End::Failed,
                   200,
                   {},
                   "Content-Length"},
        AnswerCase{"LengthListDisagrees",
                   Ok + "Content-Length: 5, 6\r\n\r\n",
                   false,
                   End::Failed,
                   200,
                   {},
                   "Content-Length"},
        AnswerCase{"LengthTooLong",
                   Ok + "Content-Length: 1234567890123456789\r\n\r\n",
                   false,
                   End::Failed,
                   200,
                   {},
                   "Content-Length"},
        // Identity was asked for: a compressed body would move every offset.
        AnswerCase{"CompressedCoding",
                   Ok + "Transfer-Encoding: gzip, chunked\r\n\r\n",
                   false,
                   End::Failed,
                   200,
                   {},
                   "transfer coding"},
        AnswerCase{
            "MalformedChunkSize", Chunked + "zz\r\n", false, End::Failed, 200, {}, "chunk size"},
        AnswerCase{"ChunkSizeTooLarge",
                   Chunked + "1000000000000000\r\n",
                   false,
                   End::Failed,
                   200,
                   {},
                   "chunk size"},
        AnswerCase{"OversizedChunkSizeLine",
                   Chunked + "5;" + QByteArray(2000, 'x') + "\r\n",
                   false,
                   End::Failed,
                   200,
                   {},
                   "chunk size line"},
        // The bytes within the chunk's size are handed on; the overrun is refused.
        AnswerCase{"ChunkLongerThanItsSize", Chunked + "3\r\nabcd\r\n0\r\n\r\n", false, End::Failed,
                   200, "abc", "longer than its size"},
        AnswerCase{"MalformedTrailer",
                   Chunked + "0\r\nno colon\r\n\r\n",
                   false,
                   End::Failed,
                   200,
                   {},
                   "trailer"},
        AnswerCase{"CutInsideTheStatusLine",
                   "HTTP/1.1 2",
                   true,
                   End::Failed,
                   0,
                   {},
                   "inside the answer's headers"},
        AnswerCase{"CutInsideTheHeaders",
                   Ok + "Content-Len",
                   true,
                   End::Failed,
                   200,
                   {},
                   "inside the answer's headers"},
        // Every byte that came is handed on before the cut is reported.
        AnswerCase{"CutInsideTheBody", Ok + "Content-Length: 10\r\n\r\nabcd", true, End::Failed,
                   200, "abcd", "after 4 of 10 body bytes"},
        AnswerCase{"CutInsideAChunk", Chunked + "2\r\nab\r\n5\r\nhel", true, End::Failed, 200,
                   "abhel", "inside the chunked body after 5 bytes"},
        AnswerCase{"CutBeforeTheLastChunk", Chunked + "2\r\nab\r\n", true, End::Failed, 200, "ab",
                   "inside the chunked body"},
        AnswerCase{"CutInsideTheTrailers",
                   Chunked + "0\r\nX-A: 1\r\n",
                   true,
                   End::Failed,
                   200,
                   {},
                   "inside the chunked body"}),
    [](const testing::TestParamInfo<AnswerCase> &info) { return std::string(info.param.name); });

} // namespace
