#include "engine/audio/Mp3Decoder.h"

#include "engine/audio/Resampler.h"

#include <QFile>

#include <mpg123.h>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

struct HandleDeleter {
    void operator()(mpg123_handle *handle) const {
        mpg123_close(handle);
        mpg123_delete(handle);
    }
};
using Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

// A short first block lets playback start almost at once; later blocks are larger to keep the
// number of hand-overs to the event thread small.
constexpr qint64 FirstBlockFrames = 4096;
constexpr qint64 BlockFrames = 32768;

Handle openHandle(const QString &path, QString *error) {
    int code = MPG123_OK;
    Handle handle(mpg123_new(nullptr, &code));
    if (!handle) {
        *error = QStringLiteral("decoder unavailable: %1")
                     .arg(QString::fromUtf8(mpg123_plain_strerror(code)));
        return {};
    }
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_NO_FRANKENSTEIN, 0.0);
    // Every MPEG rate at its own value, so that gapless trimming stays exact; the resampler
    // converts rates afterwards.
    mpg123_format_none(handle.get());
    const long *rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open(handle.get(), QFile::encodeName(path).constData()) != MPG123_OK) {
        *error =
            QStringLiteral("cannot open: %1").arg(QString::fromUtf8(mpg123_strerror(handle.get())));
        return {};
    }
    return handle;
}

quint32 bigEndian32(const QByteArray &bytes, int at) {
    return quint32(uchar(bytes[at])) << 24 | quint32(uchar(bytes[at + 1])) << 16 |
           quint32(uchar(bytes[at + 2])) << 8 | quint32(uchar(bytes[at + 3]));
}

// Whether the file has all the bytes that the Xing/Info tag in its first frame counts: the
// layout of the ID3v2 header, the MPEG frame header and the tag, read here because libmpg123
// does not tell the tag's byte count. False when any of them is missing.
bool holdsTheTaggedBytes(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray id3 = file.read(10);
    qint64 start = 0;
    if (id3.size() == 10 && id3.startsWith("ID3")) {
        const auto syncSafe = [&](int i) { return qint64(uchar(id3[i]) & 0x7F); };
        const bool footer = uchar(id3[5]) & 0x10;
        start = 10 + (syncSafe(6) << 21 | syncSafe(7) << 14 | syncSafe(8) << 7 | syncSafe(9)) +
                (footer ? 10 : 0);
    }
    constexpr int HeaderBytes = 4;
    constexpr int LongestSideInfo = 32;
    constexpr int TagBytes = 16;
    if (!file.seek(start))
        return false;
    const QByteArray frame = file.read(HeaderBytes + LongestSideInfo + TagBytes);
    if (frame.size() < HeaderBytes)
        return false;
    const quint32 header = bigEndian32(frame, 0);
    if ((header >> 21) != 0x7FF)
        return false;
    const bool mpeg1 = ((header >> 19) & 3) == 3;
    const bool mono = ((header >> 6) & 3) == 3;
    const int tag = HeaderBytes + (mpeg1 ? (mono ? 17 : 32) : (mono ? 9 : 17));
    if (frame.size() < tag + 8)
        return false;
    const QByteArray name = frame.mid(tag, 4);
    if (name != "Xing" && name != "Info")
        return false;
    constexpr quint32 HasFrames = 0x1;
    constexpr quint32 HasBytes = 0x2;
    const quint32 flags = bigEndian32(frame, tag + 4);
    const int bytesAt = tag + 8 + ((flags & HasFrames) ? 4 : 0);
    if (!(flags & HasBytes) || frame.size() < bytesAt + 4)
        return false;
    return file.size() - start >= qint64(bigEndian32(frame, bytesAt));
}

} // namespace

void Mp3Decoder::decode(const QString &path, int outputRate, const std::atomic_bool &cancelled,
                        const Handler &handler) {
    QString error;
    const Handle handle = openHandle(path, &error);
    if (!handle) {
        handler.failed(error);
        return;
    }
    mpg123_handle *mh = handle.get();

    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(mh, &rate, &channels, &encoding) != MPG123_OK) {
        handler.failed(QStringLiteral("not an MP3 stream"));
        return;
    }
    // An encoder delay is only known from a LAME/Info header, whose frame count is then binding:
    // a file with fewer frames is broken. The frames are counted by a scan of the whole file,
    // except where that header's length can be taken as it is: the file holds every byte its
    // tag counts (and decoding still fails should the frames end early). Without such a header
    // the length is only an estimate from the bit rate, so the scan counts them.
    long encoderDelay = -1;
    double unused = 0.0;
    mpg123_getstate(mh, MPG123_ENC_DELAY, &encoderDelay, &unused);
    const off_t announced = mpg123_length(mh);
    const bool headerBinding = encoderDelay >= 0 && announced > 0;
    const bool scan = !headerBinding || !holdsTheTaggedBytes(path);
    if (scan && mpg123_scan(mh) != MPG123_OK) {
        handler.failed(
            QStringLiteral("frame scan failed: %1").arg(QString::fromUtf8(mpg123_strerror(mh))));
        return;
    }
    const off_t length = scan ? mpg123_length(mh) : announced;
    if (length <= 0) {
        handler.failed(QStringLiteral("no audio frames"));
        return;
    }
    if (headerBinding && length < announced) {
        handler.failed(
            QStringLiteral("truncated: %1 of %2 samples present").arg(length).arg(announced));
        return;
    }
    if (length > off_t(rate) * MaximumSeconds) {
        handler.failed(QStringLiteral("longer than %1 s").arg(MaximumSeconds));
        return;
    }
    Resampler resampler(int(rate), outputRate, channels);
    if (!resampler.isValid()) {
        handler.failed(QStringLiteral("cannot resample %1 Hz to %2 Hz").arg(rate).arg(outputRate));
        return;
    }
    handler.format(outputRate, channels, resampler.outputFrames(qint64(length)));

    const auto deliver = [&](std::vector<qint16> &&samples) {
        if (!resampler.isValid()) {
            handler.failed(QStringLiteral("resampling failed"));
            return false;
        }
        if (!samples.empty())
            handler.block(std::move(samples));
        return true;
    };
    qint64 blockFrames = FirstBlockFrames;
    qint64 decoded = 0;
    std::vector<qint16> block;
    while (!cancelled.load(std::memory_order_relaxed)) {
        block.resize(size_t(blockFrames * channels));
        size_t bytes = 0;
        const int result = mpg123_read(mh, block.data(), block.size() * sizeof(qint16), &bytes);
        // Never more than announced: the buffer was sized for that many frames.
        const qint64 frames = std::min(qint64(bytes / sizeof(qint16)) / channels, length - decoded);
        decoded += frames;
        block.resize(size_t(frames * channels));
        if (!deliver(resampler.process(std::exchange(block, {}))))
            return;
        blockFrames = BlockFrames;
        if (result == MPG123_DONE) {
            if (decoded < length) {
                handler.failed(QStringLiteral("truncated: %1 of %2 samples present")
                                   .arg(decoded)
                                   .arg(qint64(length)));
                return;
            }
            if (deliver(resampler.flush()))
                handler.finished();
            return;
        }
        if (result == MPG123_NEW_FORMAT) {
            long newRate = 0;
            int newChannels = 0;
            mpg123_getformat(mh, &newRate, &newChannels, &encoding);
            if (newRate != rate || newChannels != channels) {
                handler.failed(QStringLiteral("format changes within the stream"));
                return;
            }
        } else if (result != MPG123_OK) {
            handler.failed(
                QStringLiteral("decoding failed: %1").arg(QString::fromUtf8(mpg123_strerror(mh))));
            return;
        }
    }
}
