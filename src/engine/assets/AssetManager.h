#pragma once

#include "engine/assets/TextureAtlas.h"
#include "engine/display/Texture.h"

#include <QHash>
#include <QObject>
#include <QReadWriteLock>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// Loads folders of images (PNG, JPEG) and Starling XML atlases for one scale factor: an image P
// pixels wide measures P / scale points. Images become textures named after their base name;
// an atlas is named after the base name of its imagePath and is cut from that image.
// Decoding runs on a worker thread; the completion callback runs on the manager's thread.
// Lookups may be made from any thread.
class AssetManager : public QObject {
    Q_OBJECT

public:
    explicit AssetManager(qreal scale, QObject *parent = nullptr);
    ~AssetManager() override;

    qreal scale() const { return m_scale; }

    // Queues every file of `folder` (not its sub-folders).
    void enqueue(const QString &folder);
    // Loads the queue; `onComplete` is called once, even when nothing could be loaded. Calls while
    // a load runs queue their callback for the end of that load's successor.
    void loadQueue(std::function<void()> onComplete);
    bool isLoading() const { return m_loading; }

    // A standalone texture first, then a region of any atlas.
    std::shared_ptr<const Texture> getTexture(const QString &name) const;
    std::shared_ptr<const TextureAtlas> getTextureAtlas(const QString &name) const;
    // All textures (standalone and of every atlas) whose names start with `prefix`, by name.
    std::vector<std::shared_ptr<const Texture>> getTextures(const QString &prefix = {}) const;
    QStringList getTextureNames(const QString &prefix = {}) const;
    QStringList atlasNames() const;

Q_SIGNALS:
    void queueLoaded();

private:
    struct LoadedFiles;
    static LoadedFiles loadFiles(const QStringList &folders);
    void finishLoad(LoadedFiles files);
    void startNextLoad();

    qreal m_scale;
    QStringList m_queue;
    bool m_loading = false;
    std::vector<std::function<void()>> m_runningCallbacks;
    std::vector<std::function<void()>> m_pendingCallbacks;
    bool m_pending = false;
    mutable QReadWriteLock m_lock;
    QHash<QString, std::shared_ptr<const Texture>> m_textures;
    QHash<QString, std::shared_ptr<const TextureAtlas>> m_atlases;
};
