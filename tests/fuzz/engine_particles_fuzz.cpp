// Any bytes as a Particle Designer configuration: parse, then emit and age for a few steps.
#include "FuzzQuiet.h"
#include "engine/display/Texture.h"
#include "engine/particles/ParticleSystem.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const auto texture = [] {
        QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        return Texture::fromImage(image, 1);
    }();
    std::unique_ptr<ParticleSystem> system(ParticleSystem::fromPex(
        QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)), texture));
    if (!system)
        return 0;
    system->start(1.0);
    for (int step = 0; step < 30; ++step)
        system->advanceTime(0.05);
    return 0;
}
