#include "engine/audio/Mp3Decoder.h"

#include "engine/audio/Resampler.h"

#include <QFile>

#include <mpg123.h>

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
    // An encoder delay is only known from a LAME/Info header, whose frame count is then binding.
    long encoderDelay = -1;
    double unused = 0.0;
    mpg123_getstate(mh, MPG123_ENC_DELAY, &encoderDelay, &unused);
    const off_t announced = mpg123_length(mh);
    if (mpg123_scan(mh) != MPG123_OK) {
        handler.failed(
            QStringLiteral("frame scan failed: %1").arg(QString::fromUtf8(mpg123_strerror(mh))));
        return;
    }
    const off_t scanned = mpg123_length(mh);
    if (scanned <= 0) {
        handler.failed(QStringLiteral("no audio frames"));
        return;
    }
    if (encoderDelay >= 0 && scanned < announced) {
        handler.failed(
            QStringLiteral("truncated: %1 of %2 samples present").arg(scanned).arg(announced));
        return;
    }
    if (scanned > off_t(rate) * MaximumSeconds) {
        handler.failed(QStringLiteral("longer than %1 s").arg(MaximumSeconds));
        return;
    }
    Resampler resampler(int(rate), outputRate, channels);
    if (!resampler.isValid()) {
        handler.failed(QStringLiteral("cannot resample %1 Hz to %2 Hz").arg(rate).arg(outputRate));
        return;
    }
    handler.format(outputRate, channels, resampler.outputFrames(qint64(scanned)));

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
    std::vector<qint16> block;
    while (!cancelled.load(std::memory_order_relaxed)) {
        block.resize(size_t(blockFrames * channels));
        size_t bytes = 0;
        const int result = mpg123_read(mh, block.data(), block.size() * sizeof(qint16), &bytes);
        block.resize(bytes / sizeof(qint16));
        if (!deliver(resampler.process(std::exchange(block, {}))))
            return;
        blockFrames = BlockFrames;
        if (result == MPG123_DONE) {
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
