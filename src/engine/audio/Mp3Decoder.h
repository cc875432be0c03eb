#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <vector>

// Decodes an MP3 file with libmpg123 into 16-bit PCM blocks at a given output rate (resampled
// with libsoxr where the file's rate differs) and the file's channel count. Runs on a worker
// thread; the handler's functions are called on that thread in order:
// `format` once, then `block` repeatedly, then exactly one of `finished` or `failed` (or none
// when cancelled). The announced length is exact for variable bit rates too: a frame scan
// precedes decoding unless the file's LAME/Info header gives the length and the file holds all
// the bytes its tag counts, and a file shorter than its own header declares counts as broken.
class Mp3Decoder {
public:
    struct Handler {
        std::function<void(int sampleRate, int channelCount, qint64 frameCount)> format;
        std::function<void(std::vector<qint16> &&interleaved)> block;
        std::function<void()> finished;
        std::function<void(const QString &reason)> failed;
    };

    // Longer tracks are refused rather than decoded into memory.
    static constexpr int MaximumSeconds = 3600;

    static void decode(const QString &path, int outputRate, const std::atomic_bool &cancelled,
                       const Handler &handler);
};
