#include "ImageProviders.h"

#include "elements/home/IconImageProvider.h"
#include "engine/assets/AtlasImageProvider.h"

#include <QQmlEngine>

void ImageProviders::install(QQmlEngine &engine, AssetManager &assets) {
    engine.addImageProvider(QStringLiteral("atlas"), new AtlasImageProvider(&assets));
    engine.addImageProvider(QStringLiteral("icons"), new IconImageProvider(assets));
}
