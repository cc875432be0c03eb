// Any bytes as a Starling XML atlas and as a skeleton atlas JSON over a small page.
#include "FuzzQuiet.h"
#include "engine/assets/TextureAtlas.h"
#include "engine/skeleton/TextureAtlasData.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    silenceQtMessages();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static const QImage page = [] {
        QImage image(64, 32, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::red);
        return image;
    }();
    const QByteArray input(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const auto atlas = TextureAtlas::fromXml(input, page, 2))
        for (const QString &name : atlas->getNames())
            (void)atlas->getTexture(name)->toImage();
    QString error;
    (void)TextureAtlasData::fromJson(input, page, &error);
    return 0;
}
