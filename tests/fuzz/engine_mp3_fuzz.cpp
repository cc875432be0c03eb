// Any bytes as an MP3 file: the decoder reports its format first and then exactly one ending.
#include "FuzzQuiet.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/Mp3Decoder.h"

#include <QTemporaryFile>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QTemporaryFile file;
    if (!file.open())
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();

    int formats = 0, endings = 0;
    bool blockBeforeFormat = false;
    Mp3Decoder::Handler handler;
    handler.format = [&](int, int, qint64) { ++formats; };
    handler.block = [&](std::vector<qint16> &&) { blockBeforeFormat |= formats == 0; };
    handler.finished = [&] { ++endings; };
    handler.failed = [&](const QString &) { ++endings; };
    const std::atomic_bool cancelled = false;
    Mp3Decoder::decode(file.fileName(), AudioMixer::SampleRate, cancelled, handler);
    if (endings != 1 || formats > 1 || blockBeforeFormat)
        std::abort();
    return 0;
}
