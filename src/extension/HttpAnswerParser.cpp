/*
 * Turns the bytes of an answer into a status, headers and body pieces with a state machine that
 * copes with any split of the input. One parse() call settles at most one line or one body piece,
 * so the caller loops over what was not taken. Lines gather in m_line across calls, while body
 * bytes bypass it. The blank line after the headers picks the framing, which decides how the state
 * moves from then on. Errors go through fail(), whose state is final, and close() has to be called
 * when the connection ends, since only then can a close-delimited body end.
 */
#include "extension/HttpAnswerParser.h"

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// A chunk-size line holds a few hex digits and perhaps an extension; anything longer is not
// an answer worth reading.
constexpr qsizetype MaxChunkLineBytes = 1024;
// Lengths are kept in 64 bits; more digits could not be held.
constexpr qsizetype MaxLengthDigits = 18;
// Fifteen hex digits reach at most 2^60 - 1, which a qint64 holds; sixteen could pass its limit.
constexpr qsizetype MaxChunkSizeDigits = 15;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool allDigits(QByteArrayView text) {
    if (text.isEmpty())
        return false;
    for (const char c : text)
        if (!isDigit(c))
            return false;
    return true;
}

int hexValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

qsizetype HttpAnswerParser::parse(QByteArrayView input, QByteArrayView *body) {
    *body = {};
    if (input.isEmpty())
        return 0;
    switch (m_state) {
    case State::Ended:
    case State::Failed:
        return 0;
    case State::Body:
    case State::ChunkData: {
        // The body or chunk may end inside the input: with 5 bytes remaining and 8 given, 5 are
        // taken and the other 3 are left for the next call.
        const qsizetype take =
            m_framing == Framing::Close ? input.size() : qMin<qint64>(input.size(), m_remaining);
        *body = input.first(take);
        m_bodyBytes += take;
        if (m_framing != Framing::Close) {
            m_remaining -= take;
            // A finished chunk still owes the line break after its data, so it goes to ChunkEnd,
            // not straight to the next size.
            if (m_remaining == 0)
                m_state = m_state == State::Body ? State::Ended : State::ChunkEnd;
        }
        return take;
    }
    case State::StatusLine:
    case State::Headers:
    case State::ChunkSize:
    case State::ChunkEnd:
    case State::Trailers:
        break;
    }

    // An unfinished line stays in m_line and the next call adds to it, so m_line is cleared only
    // once a whole line has been dealt with.
    qsizetype taken = 0;
    if (!takeLine(input, &taken))
        return taken;
    QByteArrayView line(m_line);
    line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    switch (m_state) {
    case State::StatusLine:
        parseStatusLine(line);
        break;
    case State::Headers:
        if (line.isEmpty()) {
            if (m_status == 101) {
                fail(u"the service switched protocols unasked"_s);
            } else if (m_status < 200) {
                // An interim answer; the real one follows.
                m_state = State::StatusLine;
            } else {
                startBody();
            }
        } else {
            parseHeaderLine(line);
        }
        break;
    case State::ChunkSize:
        parseChunkSize(line);
        break;
    case State::ChunkEnd:
        if (line.isEmpty())
            m_state = State::ChunkSize;
        else
            fail(u"a chunk is longer than its size"_s);
        break;
    case State::Trailers:
        if (line.isEmpty())
            m_state = State::Ended;
        else if (line.indexOf(':') <= 0)
            fail(u"malformed trailer line"_s);
        break;
    default:
        break;
    }
    m_line.clear();
    return taken;
}

void HttpAnswerParser::close() {
    switch (m_state) {
    case State::Ended:
    case State::Failed:
        return;
    case State::StatusLine:
        // Nothing at all has come only if no interim status was stored and no part of a line is
        // waiting; otherwise the cut fell within a head.
        if (m_status == 0 && m_line.isEmpty()) {
            fail(u"the connection closed without an answer"_s);
            return;
        }
        [[fallthrough]];
    case State::Headers:
        fail(u"the connection closed inside the answer's headers"_s);
        return;
    case State::Body:
        if (m_framing == Framing::Close) {
            m_state = State::Ended;
            return;
        }
        fail(u"the connection closed after %1 of %2 body bytes"_s.arg(m_bodyBytes)
                 .arg(m_contentLength));
        return;
    case State::ChunkSize:
    case State::ChunkData:
    case State::ChunkEnd:
    case State::Trailers:
        fail(u"the connection closed inside the chunked body after %1 bytes"_s.arg(m_bodyBytes));
        return;
    }
}

QByteArray HttpAnswerParser::header(QByteArrayView name) const {
    // Stored names are lower case, so the name asked for is lowered too; a header sent with an
    // empty value looks the same as an absent one.
    const QByteArray key = name.toByteArray().toLower();
    for (const auto &[headerName, value] : m_headers)
        if (headerName == key)
            return value;
    return {};
}

bool HttpAnswerParser::takeLine(QByteArrayView input, qsizetype *taken) {
    const void *lf = std::memchr(input.data(), '\n', static_cast<size_t>(input.size()));
    const qsizetype take = lf ? static_cast<const char *>(lf) - input.data() + 1 : input.size();
    const bool chunkLine = m_state == State::ChunkSize || m_state == State::ChunkEnd;
    // A chunk line is limited by itself, while head lines draw on one allowance that interim
    // answers do not renew, so an endless run of them fails too.
    const qsizetype room = chunkLine ? MaxChunkLineBytes - m_line.size() : m_headRoom;
    *taken = take;
    if (take > room) {
        fail(chunkLine ? u"a chunk size line is longer than %1 bytes"_s.arg(MaxChunkLineBytes)
                       : u"the answer's headers are larger than %1 bytes"_s.arg(MaxHeadBytes));
        return false;
    }
    if (!chunkLine)
        m_headRoom -= take;
    m_line.append(input.first(take));
    return lf != nullptr;
}

void HttpAnswerParser::parseStatusLine(QByteArrayView line) {
    // HTTP/1.x, a space, three digits, and a reason phrase after a space (possibly empty).
    const bool wellFormed = line.size() >= 12 && line.startsWith("HTTP/1.") && isDigit(line[7]) &&
                            line[8] == ' ' && allDigits(line.sliced(9, 3)) &&
                            (line.size() == 12 || line[12] == ' ');
    const int status = wellFormed ? line.sliced(9, 3).toInt() : 0;
    if (status < 100 || status > 599) {
        fail(u"malformed status line"_s);
        return;
    }
    m_status = status;
    // Drops the headers of an interim answer, so that header() sees those of the final one only.
    m_headers.clear();
    m_state = State::Headers;
}

void HttpAnswerParser::parseHeaderLine(QByteArrayView line) {
    if (line.startsWith(' ') || line.startsWith('\t')) {
        // Folded values are obsolete; unfolding them by guess could join what the service
        // meant apart.
        fail(u"folded header line"_s);
        return;
    }
    const qsizetype colon = line.indexOf(':');
    const QByteArrayView name = colon > 0 ? line.first(colon) : QByteArrayView();
    // White space in the name is refused, which covers a space before the colon; only the first
    // colon splits, so a value may hold others.
    if (name.isEmpty() || name.contains(' ') || name.contains('\t')) {
        fail(u"malformed header line"_s);
        return;
    }
    m_headers.append(
        {name.toByteArray().toLower(), line.sliced(colon + 1).trimmed().toByteArray()});
}

void HttpAnswerParser::startBody() {
    m_headComplete = true;
    // These two have no body whatever their headers say, so a Content-Length here is not read and
    // contentLength() stays -1.
    if (m_status == 204 || m_status == 304) {
        m_state = State::Ended;
        return;
    }
    QByteArrayList codings;
    QByteArrayList lengths;
    for (const auto &[name, value] : std::as_const(m_headers)) {
        if (name == "transfer-encoding")
            codings += value.split(',');
        else if (name == "content-length")
            lengths += value.split(',');
    }
    // Transfer-Encoding outranks Content-Length: with both present the lengths are not even looked
    // at.
    if (!codings.isEmpty()) {
        // Identity was asked for; chunked is the only coding that leaves the bytes as they are.
        if (codings.size() != 1 || codings.first().trimmed().toLower() != "chunked") {
            fail(u"unsupported transfer coding "_s + QString::fromLatin1(codings.join(',')));
            return;
        }
        m_framing = Framing::Chunked;
        m_state = State::ChunkSize;
        return;
    }
    if (lengths.isEmpty()) {
        m_framing = Framing::Close;
        m_state = State::Body;
        return;
    }
    qint64 length = -1;
    // Repeated lengths must agree: "5, 5" counts as 5, while "5, 6" fails.
    for (const QByteArray &value : std::as_const(lengths)) {
        const QByteArray digits = value.trimmed();
        if (!allDigits(digits) || digits.size() > MaxLengthDigits ||
            (length >= 0 && digits.toLongLong() != length)) {
            fail(u"invalid Content-Length"_s);
            return;
        }
        length = digits.toLongLong();
    }
    m_framing = Framing::Length;
    m_contentLength = length;
    m_remaining = length;
    // With length 0 no body byte will come to move the state on, so the answer ends here.
    m_state = length == 0 ? State::Ended : State::Body;
}

void HttpAnswerParser::parseChunkSize(QByteArrayView line) {
    qint64 size = 0;
    qsizetype digits = 0;
    while (digits < line.size() && digits <= MaxChunkSizeDigits && hexValue(line[digits]) >= 0) {
        // Each digit shifts the size by four bits: 1a gives 1 * 16 + 10 = 26.
        size = size * 16 + hexValue(line[digits]);
        ++digits;
    }
    // What follows the digits may only be white space or an extension after a semicolon, which is
    // ignored.
    const QByteArrayView rest = line.sliced(digits).trimmed();
    if (digits == 0 || digits > MaxChunkSizeDigits || (!rest.isEmpty() && !rest.startsWith(';'))) {
        fail(u"malformed chunk size"_s);
        return;
    }
    if (size == 0) {
        m_headRoom = MaxHeadBytes;
        m_state = State::Trailers;
        return;
    }
    m_remaining = size;
    m_state = State::ChunkData;
}

void HttpAnswerParser::fail(const QString &error) {
    m_error = error;
    m_state = State::Failed;
}
