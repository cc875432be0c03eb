#pragma once

class AssetManager;
class QQmlEngine;

// The views' image providers on the loaded texture set: "image://atlas/<atlas>/<texture>" for
// any texture and "image://icons/<texture>" for the small badges of the atlas "asset".
class ImageProviders {
public:
    ImageProviders() = delete;

    // The engine owns the providers; `assets` must outlive it.
    static void install(QQmlEngine &engine, AssetManager &assets);
};
