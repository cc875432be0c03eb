#pragma once

#include "engine/skeleton/DragonBonesData.h"
#include "engine/skeleton/TextureAtlasData.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QJsonDocument>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class Armature;
class Slot;
class Texture;

// Holds skeleton data and atlases under data names and builds armatures from them. Built
// armatures keep what they use alive, so clearing the factory never invalidates them.
class SkeletonFactory {
public:
    // Registers under `name` (empty: the data's own name), replacing data of that name.
    // Answers the registered data, or nullptr with a message in *error.
    const DragonBonesData *parseDragonBonesData(const QJsonDocument &document,
                                                const QString &name = {}, QString *error = nullptr);
    const DragonBonesData *parseDragonBonesData(const QByteArray &json, const QString &name = {},
                                                QString *error = nullptr);
    // Adds an atlas page under `name` (empty: the atlas's own name); a data name may have
    // several pages.
    const TextureAtlasData *parseTextureAtlasData(const QJsonDocument &document,
                                                  const QImage &image, const QString &name = {},
                                                  QString *error = nullptr);
    const TextureAtlasData *parseTextureAtlasData(const QByteArray &json, const QImage &image,
                                                  const QString &name = {},
                                                  QString *error = nullptr);

    const DragonBonesData *getDragonBonesData(const QString &name) const;
    QList<const TextureAtlasData *> getTextureAtlasData(const QString &name) const;
    // Looks in the atlases of `dataName` first, then in every other atlas.
    std::shared_ptr<const Texture> getTexture(const QString &textureName,
                                              const QString &dataName = {}) const;

    // A new armature with its nested armatures, or nullptr when no registered data (of
    // `dataName`, or of any name when it is empty) has an armature of that name. The caller
    // owns it and ends it with Armature::dispose(). Nested armatures start their default
    // actions; the root starts nothing (see Armature::defaultAnimationName()).
    Armature *buildArmature(const QString &armatureName, const QString &dataName = {}) const;

    void removeDragonBonesData(const QString &name);
    // Forgets all skeleton data and, with `disposeTextures`, every atlas and its image.
    void clear(bool disposeTextures = true);

private:
    const DragonBonesData *addDragonBonesData(std::optional<DragonBonesData> data,
                                              const QString &name);
    const TextureAtlasData *addTextureAtlasData(std::optional<TextureAtlasData> atlas,
                                                const QString &name);

    struct Build;
    Armature *build(Build &context, const ArmatureData &data, Armature *parent, Slot *parentSlot,
                    int depth) const;

    QHash<QString, std::shared_ptr<const DragonBonesData>> m_data;
    QHash<QString, QList<std::shared_ptr<const TextureAtlasData>>> m_atlases;
};
