#include "engine/assets/AssetManager.h"

#include "engine/EngineLogging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QtConcurrent/QtConcurrentRun>

using namespace Qt::StringLiterals;

struct AssetManager::LoadedFiles {
    // Base name → decoded, premultiplied image.
    QHash<QString, QImage> images;
    // Atlas XML texts with the file they came from, for messages.
    QList<QPair<QString, QByteArray>> atlases;
};

AssetManager::AssetManager(qreal scale, QObject *parent)
    : QObject(parent)
    , m_scale(scale > 0 ? scale : 1.0) {}

AssetManager::~AssetManager() = default;

void AssetManager::enqueue(const QString &folder) {
    m_queue.append(folder);
}

void AssetManager::loadQueue(std::function<void()> onComplete) {
    if (m_loading) {
        m_pending = true;
        if (onComplete)
            m_pendingCallbacks.push_back(std::move(onComplete));
        return;
    }
    if (onComplete)
        m_runningCallbacks.push_back(std::move(onComplete));
    startNextLoad();
}

void AssetManager::startNextLoad() {
    m_loading = true;
    const QStringList folders = std::exchange(m_queue, {});
    auto *watcher = new QFutureWatcher<LoadedFiles>(this);
    connect(watcher, &QFutureWatcher<LoadedFiles>::finished, this, [this, watcher] {
        watcher->deleteLater();
        finishLoad(watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(&AssetManager::loadFiles, folders));
}

AssetManager::LoadedFiles AssetManager::loadFiles(const QStringList &folders) {
    LoadedFiles files;
    for (const QString &folder : folders) {
        const QDir dir(folder);
        if (!dir.exists()) {
            qCWarning(lcEngineAssets) << "asset folder" << folder << "does not exist";
            continue;
        }
        const QFileInfoList entries = dir.entryInfoList(QDir::Files, QDir::Name);
        for (const QFileInfo &entry : entries) {
            const QString suffix = entry.suffix().toLower();
            if (suffix == u"png" || suffix == u"jpg" || suffix == u"jpeg") {
                QImageReader reader(entry.filePath());
                QImage image = reader.read();
                if (image.isNull()) {
                    qCWarning(lcEngineAssets)
                        << "cannot decode" << entry.filePath() << ":" << reader.errorString();
                    continue;
                }
                files.images.insert(entry.completeBaseName(),
                                    image.convertToFormat(QImage::Format_RGBA8888_Premultiplied));
            } else if (suffix == u"xml") {
                QFile file(entry.filePath());
                if (!file.open(QIODevice::ReadOnly)) {
                    qCWarning(lcEngineAssets) << "cannot read" << entry.filePath();
                    continue;
                }
                files.atlases.append({entry.filePath(), file.readAll()});
            }
        }
    }
    return files;
}

void AssetManager::finishLoad(LoadedFiles files) {
    QHash<QString, std::shared_ptr<const Texture>> textures;
    for (auto it = files.images.cbegin(); it != files.images.cend(); ++it)
        textures.insert(it.key(), Texture::fromImage(it.value(), m_scale));

    // Atlases come after the images: each is cut from the image its imagePath names.
    QHash<QString, std::shared_ptr<const TextureAtlas>> atlases;
    for (const auto &[path, xml] : std::as_const(files.atlases)) {
        const std::optional<QString> imagePath = TextureAtlas::readImagePath(xml);
        if (!imagePath) {
            qCWarning(lcEngineAssets) << path << "is not a texture atlas";
            continue;
        }
        const QString name = QFileInfo(*imagePath).completeBaseName();
        const auto image = files.images.constFind(name);
        if (image == files.images.constEnd()) {
            qCWarning(lcEngineAssets) << "atlas" << path << "names a missing image" << *imagePath;
            continue;
        }
        QString error;
        auto atlas = TextureAtlas::fromXml(xml, *image, m_scale, &error);
        if (!atlas) {
            qCWarning(lcEngineAssets) << "atlas" << path << "refused:" << error;
            continue;
        }
        atlases.insert(name, std::move(atlas));
    }

    {
        QWriteLocker locker(&m_lock);
        m_textures.insert(textures);
        m_atlases.insert(atlases);
    }

    const std::vector<std::function<void()>> callbacks = std::exchange(m_runningCallbacks, {});
    if (m_pending) {
        m_pending = false;
        m_runningCallbacks = std::exchange(m_pendingCallbacks, {});
        startNextLoad();
    } else {
        m_loading = false;
    }
    Q_EMIT queueLoaded();
    for (const auto &callback : callbacks)
        callback();
}

std::shared_ptr<const Texture> AssetManager::getTexture(const QString &name) const {
    QReadLocker locker(&m_lock);
    if (auto texture = m_textures.value(name))
        return texture;
    for (const auto &atlas : m_atlases) {
        if (auto texture = atlas->getTexture(name))
            return texture;
    }
    return nullptr;
}

std::shared_ptr<const TextureAtlas> AssetManager::getTextureAtlas(const QString &name) const {
    QReadLocker locker(&m_lock);
    return m_atlases.value(name);
}

QStringList AssetManager::getTextureNames(const QString &prefix) const {
    QReadLocker locker(&m_lock);
    QStringList names;
    for (auto it = m_textures.cbegin(); it != m_textures.cend(); ++it) {
        if (it.key().startsWith(prefix))
            names.append(it.key());
    }
    for (const auto &atlas : m_atlases)
        names.append(atlas->getNames(prefix));
    names.removeDuplicates();
    TextureAtlas::sortNames(names);
    return names;
}

std::vector<std::shared_ptr<const Texture>> AssetManager::getTextures(const QString &prefix) const {
    std::vector<std::shared_ptr<const Texture>> textures;
    for (const QString &name : getTextureNames(prefix))
        textures.push_back(getTexture(name));
    return textures;
}

QStringList AssetManager::atlasNames() const {
    QReadLocker locker(&m_lock);
    QStringList names = m_atlases.keys();
    names.sort();
    return names;
}
