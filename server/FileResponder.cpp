#include "FileResponder.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTimeZone>

#include <httplib.h>

#include <memory>
#include <optional>

namespace {

constexpr qint64 ChunkSize = 64 * 1024;

struct ByteRange {
    qint64 start = 0;
    qint64 end = 0; // inclusive
};

enum class RangeOutcome { Whole, Partial, Unsatisfiable };

// A single "bytes=a-b", "bytes=a-" or "bytes=-n". Several ranges are answered with the
// whole file, which HTTP allows.
RangeOutcome parseRange(const std::string &header, qint64 total, ByteRange *range) {
    static const QRegularExpression pattern(QStringLiteral("^bytes=(\\d*)-(\\d*)$"));
    const auto match = pattern.match(QString::fromStdString(header).trimmed());
    if (!match.hasMatch() || (match.capturedLength(1) == 0 && match.capturedLength(2) == 0))
        return RangeOutcome::Whole;
    if (match.capturedLength(1) == 0) {
        const qint64 suffix = match.captured(2).toLongLong();
        if (suffix == 0 || total == 0)
            return RangeOutcome::Unsatisfiable;
        *range = {qMax<qint64>(0, total - suffix), total - 1};
        return RangeOutcome::Partial;
    }
    const qint64 start = match.captured(1).toLongLong();
    if (start >= total)
        return RangeOutcome::Unsatisfiable;
    qint64 end = total - 1;
    if (match.capturedLength(2) > 0) {
        end = qMin(end, match.captured(2).toLongLong());
        if (end < start)
            return RangeOutcome::Unsatisfiable;
    }
    *range = {start, end};
    return RangeOutcome::Partial;
}

// A strong validator: it changes whenever the file's size or modification time does.
std::string entityTag(const QFileInfo &info) {
    return '"' + std::to_string(info.size()) + '-' +
           std::to_string(info.lastModified().toMSecsSinceEpoch()) + '"';
}

QString httpDate(const QDateTime &time) {
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss")) +
           QStringLiteral(" GMT");
}

std::optional<QDateTime> parseHttpDate(const std::string &text) {
    QDateTime time = QLocale::c().toDateTime(QString::fromStdString(text).trimmed(),
                                             QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'"));
    if (!time.isValid())
        return std::nullopt;
    time.setTimeZone(QTimeZone::utc());
    return time;
}

void streamFile(httplib::Response &response, const QString &filePath, qint64 start, qint64 length,
                const QString &contentType, qint64 cutAfter) {
    auto file = std::make_shared<QFile>(filePath);
    response.set_content_provider(
        static_cast<size_t>(length), contentType.toStdString(),
        [file, start, cutAfter](size_t offset, size_t, httplib::DataSink &sink) {
            if (!file->isOpen() && !file->open(QIODevice::ReadOnly))
                return false;
            const auto sent = static_cast<qint64>(offset);
            qint64 chunk = ChunkSize;
            if (cutAfter >= 0) {
                // Ending the provider early makes the library drop the connection with the
                // announced length unmet, as a broken transfer would.
                if (sent >= cutAfter)
                    return false;
                chunk = qMin(chunk, cutAfter - sent);
            }
            if (!file->seek(start + sent))
                return false;
            const QByteArray bytes = file->read(chunk);
            if (bytes.isEmpty())
                return false;
            return sink.write(bytes.constData(), static_cast<size_t>(bytes.size()));
        });
}

} // namespace

void FileResponder::respond(const httplib::Request &request, httplib::Response &response,
                            const QString &filePath, const QString &contentType,
                            const FaultMode &fault) {
    const QFileInfo info(filePath);
    if (!info.isFile()) {
        response.status = 404;
        return;
    }
    if (fault.kind == FaultMode::Kind::Status) {
        response.status = fault.status;
        return;
    }
    const qint64 total = info.size();
    const QDateTime modified = info.lastModified().toUTC();
    const std::string lastModified = httpDate(modified).toStdString();
    const std::string etag = entityTag(info);
    response.set_header("Last-Modified", lastModified);
    response.set_header("ETag", etag);
    response.set_header("Accept-Ranges", "bytes");
    if (fault.kind == FaultMode::Kind::NotModified) {
        response.status = 304;
        return;
    }

    if (request.has_header("If-None-Match")) {
        // Any listed tag that names this version (weakly compared), or "*": nothing to send.
        // Present, it decides alone; If-Modified-Since is not looked at.
        const QString strong = QString::fromStdString(etag);
        for (QString tag :
             QString::fromStdString(request.get_header_value("If-None-Match")).split(u',')) {
            tag = tag.trimmed();
            if (tag.startsWith(QStringLiteral("W/")))
                tag = tag.mid(2);
            if (tag == strong || tag == QStringLiteral("*")) {
                response.status = 304;
                return;
            }
        }
    } else if (request.has_header("If-Modified-Since")) {
        const auto since = parseHttpDate(request.get_header_value("If-Modified-Since"));
        // HTTP dates have whole seconds; the file's sub-second part must not count as newer.
        if (since && modified.toSecsSinceEpoch() <= since->toSecsSinceEpoch()) {
            response.status = 304;
            return;
        }
    }

    ByteRange range{0, total - 1};
    RangeOutcome outcome = RangeOutcome::Whole;
    // A Range under If-Range applies only while the file is still the one the validator names;
    // otherwise the whole (new) file is sent.
    const bool sameFile = !request.has_header("If-Range") ||
                          request.get_header_value("If-Range") == etag ||
                          request.get_header_value("If-Range") == lastModified;
    if (request.has_header("Range") && sameFile && fault.kind != FaultMode::Kind::IgnoreRange)
        outcome = parseRange(request.get_header_value("Range"), total, &range);
    if (outcome == RangeOutcome::Unsatisfiable) {
        response.status = 416;
        response.set_header("Content-Range", "bytes */" + std::to_string(total));
        return;
    }

    qint64 cutAfter = -1;
    const qint64 length = outcome == RangeOutcome::Partial ? range.end - range.start + 1 : total;
    if (fault.kind == FaultMode::Kind::Cut)
        cutAfter = fault.cutAfter >= 0 ? qMin(fault.cutAfter, length) : length / 2;
    if (outcome == RangeOutcome::Partial) {
        response.status = 206;
        const qint64 claimed =
            fault.kind == FaultMode::Kind::BadRangeStart ? range.start + 1 : range.start;
        // The faulty start keeps a well-formed header, so clients see a wrong offset rather
        // than a malformed range.
        response.set_header("Content-Range", "bytes " + std::to_string(claimed) + '-' +
                                                 std::to_string(range.end) + '/' +
                                                 std::to_string(total));
    } else {
        response.status = 200;
    }
    if (length == 0)
        return;
    streamFile(response, filePath, range.start, length, contentType, cutAfter);
}
