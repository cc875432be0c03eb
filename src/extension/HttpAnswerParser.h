#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QPair>
#include <QString>

// Reads one HTTP/1.1 answer to a GET from its bytes as they arrive: the status line and headers
// (interim 1xx answers skipped), then a body delimited by Content-Length, by chunked transfer
// coding or by the end of the connection. Body bytes are never copied: each call hands back the
// part of its input that belongs to the body. Anything that is not a well-formed answer, or a
// head larger than MaxHeadBytes, is an error, and nothing further is read.
class HttpAnswerParser {
public:
    // The status line and headers together, and again the trailers of a chunked body: far
    // more than any real answer sends, small enough that a hostile one cannot fill the memory.
    static constexpr qsizetype MaxHeadBytes = 64 * 1024;

    // Takes bytes from the front of input and returns how many it took (at least one, unless
    // the answer has ended or failed). body is set to the body bytes among them, a part of
    // input. A call returns as soon as the head is complete, so that the caller can look at
    // the status before any body byte.
    qsizetype parse(QByteArrayView input, QByteArrayView *body);
    // The connection ended: that ends a body delimited by the close; anywhere else the answer
    // is cut short, which is an error.
    void close();

    bool headComplete() const { return m_headComplete && m_state != State::Failed; }
    bool ended() const { return m_state == State::Ended; }
    bool failed() const { return m_state == State::Failed; }
    // Why the answer failed.
    const QString &error() const { return m_error; }

    int status() const { return m_status; }
    // The first value of the header, without surrounding white space; empty when it is absent.
    QByteArray header(QByteArrayView name) const;
    // The body length from Content-Length; -1 when the body is delimited otherwise.
    qint64 contentLength() const { return m_contentLength; }
    // Body bytes handed back so far.
    qint64 bodyBytes() const { return m_bodyBytes; }

private:
    enum class State {
        StatusLine,
        Headers,
        Body,
        ChunkSize,
        ChunkData,
        ChunkEnd,
        Trailers,
        Ended,
        Failed,
    };
    enum class Framing { None, Length, Chunked, Close };

    // Collects one line (up to its LF) into m_line; true when the line is complete.
    bool takeLine(QByteArrayView input, qsizetype *taken);
    void parseStatusLine(QByteArrayView line);
    void parseHeaderLine(QByteArrayView line);
    void parseChunkSize(QByteArrayView line);
    void startBody();
    void fail(const QString &error);

    State m_state = State::StatusLine;
    Framing m_framing = Framing::None;
    QByteArray m_line;
    // What is left of the head's allowance.
    qsizetype m_headRoom = MaxHeadBytes;
    int m_status = 0;
    bool m_headComplete = false;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    qint64 m_contentLength = -1;
    // Body bytes still expected of the Content-Length, or of the current chunk.
    qint64 m_remaining = 0;
    qint64 m_bodyBytes = 0;
    QString m_error;
};
