#include "engine/skeleton/SkeletonFactory.h"

#include "engine/EngineLogging.h"
#include "engine/display/Image.h"
#include "engine/display/Mesh.h"
#include "engine/skeleton/Armature.h"
#include "engine/skeleton/Bone.h"
#include "engine/skeleton/SkeletonParser.h"
#include "engine/skeleton/Slot.h"

namespace {

// Nesting cycles are refused by the parser; these bound what a legal but hostile file can
// make one build allocate.
constexpr int MaxDepth = 32;
constexpr int MaxArmatures = 4096;

std::optional<BlendMode> blendModeOf(SlotData::BlendMode mode) {
    switch (mode) {
    case SlotData::BlendMode::Normal:
        return std::nullopt;
    case SlotData::BlendMode::Add:
        return BlendMode::add();
    case SlotData::BlendMode::Multiply:
        return BlendMode::multiply();
    case SlotData::BlendMode::Screen:
        return BlendMode::screen();
    case SlotData::BlendMode::Erase:
        return BlendMode{BlendMode::Factor::Zero, BlendMode::Factor::OneMinusSrcAlpha, true};
    }
    return std::nullopt;
}

// The blend mode a slot draws with. The reference renderers give every slot of a nested
// armature the blend mode of the slot showing it; they differ only on a host that blends
// normally, which here leaves the nested slots their own.
SlotData::BlendMode drawnBlendMode(const Slot &slot) {
    if (const Slot *host = slot.armature()->parentSlot()) {
        const SlotData::BlendMode hosted = drawnBlendMode(*host);
        if (hosted != SlotData::BlendMode::Normal)
            return hosted;
    }
    return slot.data().blendMode;
}

// Image space to display space: the pivot on the display's origin.
Affine2D imagePlacement(const DisplayData &display, const Texture &texture) {
    return Affine2D::translation(float(-display.pivot.x() * texture.frameWidth()),
                                 float(-display.pivot.y() * texture.frameHeight()));
}

} // namespace

struct SkeletonFactory::Build {
    std::shared_ptr<const DragonBonesData> data;
    QString dataName;
    int armatures = 0;
};

const DragonBonesData *SkeletonFactory::parseDragonBonesData(const QJsonDocument &document,
                                                             const QString &name, QString *error) {
    return addDragonBonesData(SkeletonParser::parse(document, error), name);
}

const DragonBonesData *SkeletonFactory::parseDragonBonesData(const QByteArray &json,
                                                             const QString &name, QString *error) {
    return addDragonBonesData(SkeletonParser::parse(json, error), name);
}

const DragonBonesData *SkeletonFactory::addDragonBonesData(std::optional<DragonBonesData> data,
                                                           const QString &name) {
    if (!data)
        return nullptr;
    const QString key = name.isEmpty() ? data->name : name;
    auto shared = std::make_shared<const DragonBonesData>(std::move(*data));
    m_data.insert(key, shared);
    return shared.get();
}

const TextureAtlasData *SkeletonFactory::parseTextureAtlasData(const QJsonDocument &document,
                                                               const QImage &image,
                                                               const QString &name,
                                                               QString *error) {
    return addTextureAtlasData(TextureAtlasData::fromJson(document, image, error), name);
}

const TextureAtlasData *SkeletonFactory::parseTextureAtlasData(const QByteArray &json,
                                                               const QImage &image,
                                                               const QString &name,
                                                               QString *error) {
    return addTextureAtlasData(TextureAtlasData::fromJson(json, image, error), name);
}

const TextureAtlasData *SkeletonFactory::addTextureAtlasData(std::optional<TextureAtlasData> atlas,
                                                             const QString &name) {
    if (!atlas)
        return nullptr;
    const QString key = name.isEmpty() ? atlas->name() : name;
    auto shared = std::make_shared<const TextureAtlasData>(std::move(*atlas));
    m_atlases[key].append(shared);
    return shared.get();
}

const DragonBonesData *SkeletonFactory::getDragonBonesData(const QString &name) const {
    return m_data.value(name).get();
}

QList<const TextureAtlasData *> SkeletonFactory::getTextureAtlasData(const QString &name) const {
    QList<const TextureAtlasData *> atlases;
    for (const auto &atlas : m_atlases.value(name))
        atlases.append(atlas.get());
    return atlases;
}

std::shared_ptr<const Texture> SkeletonFactory::getTexture(const QString &textureName,
                                                           const QString &dataName) const {
    for (const auto &atlas : m_atlases.value(dataName)) {
        if (auto texture = atlas->texture(textureName))
            return texture;
    }
    for (auto it = m_atlases.cbegin(); it != m_atlases.cend(); ++it) {
        if (it.key() == dataName)
            continue;
        for (const auto &atlas : it.value()) {
            if (auto texture = atlas->texture(textureName))
                return texture;
        }
    }
    return nullptr;
}

Armature *SkeletonFactory::buildArmature(const QString &armatureName,
                                         const QString &dataName) const {
    for (auto it = m_data.cbegin(); it != m_data.cend(); ++it) {
        if (!dataName.isEmpty() && it.key() != dataName)
            continue;
        if (const ArmatureData *armature = it.value()->armature(armatureName)) {
            Build context{it.value(), it.key()};
            return build(context, *armature, nullptr, nullptr, 0);
        }
    }
    qCWarning(lcEngineSkeleton) << "no skeleton data" << dataName << "has an armature"
                                << armatureName;
    return nullptr;
}

Armature *SkeletonFactory::build(Build &context, const ArmatureData &data, Armature *parent,
                                 Slot *parentSlot, int depth) const {
    ++context.armatures;
    auto *armature = new Armature(context.data, data, parent, parentSlot);
    for (Slot *slot : armature->m_slots) {
        for (const std::optional<DisplayData> &display : slot->data().displays) {
            Slot::DisplayEntry entry;
            entry.data = display ? &*display : nullptr;
            if (!display) {
                slot->m_displays.push_back(entry);
                continue;
            }
            switch (display->type) {
            case DisplayData::Type::Mesh: {
                const std::shared_ptr<const Texture> texture =
                    getTexture(display->path, context.dataName);
                if (!texture || display->mesh.triangles.empty()) {
                    qCWarning(lcEngineSkeleton) << "armature" << data.name << "slot" << slot->name()
                                                << "cannot draw mesh" << display->path;
                    break;
                }
                const MeshData &mesh = display->mesh;
                auto *object = new Mesh(texture, mesh.uvs, mesh.triangles);
                object->setName(slot->name());
                object->setBlendMode(blendModeOf(drawnBlendMode(*slot)));
                entry.object = object;
                entry.mesh = object;
                entry.deform.assign(size_t(mesh.deformSize()), 0.0f);
                // Skinned vertices come out in armature space, so the mesh sits at the origin.
                entry.local =
                    mesh.skinned ? Affine2D() : Affine2D::from(display->transform.matrix());
                break;
            }
            case DisplayData::Type::Image: {
                const std::shared_ptr<const Texture> texture =
                    getTexture(display->path, context.dataName);
                if (!texture) {
                    qCWarning(lcEngineSkeleton) << "armature" << data.name << "slot" << slot->name()
                                                << "has no texture" << display->path;
                    break;
                }
                auto *image = new Image(texture);
                image->setName(slot->name());
                image->setBlendMode(blendModeOf(drawnBlendMode(*slot)));
                entry.object = image;
                entry.local = imagePlacement(*display, *texture)
                                  .then(Affine2D::from(display->transform.matrix()));
                break;
            }
            case DisplayData::Type::Armature: {
                const ArmatureData *nested = context.data->armature(display->path);
                if (!nested || depth + 1 >= MaxDepth || context.armatures >= MaxArmatures) {
                    qCWarning(lcEngineSkeleton) << "armature" << data.name << "slot" << slot->name()
                                                << "cannot show nested armature" << display->path;
                    break;
                }
                Armature *child = build(context, *nested, armature, slot, depth + 1);
                entry.armature = child;
                entry.object = child->display();
                entry.local = Affine2D::from(display->transform.matrix());
                break;
            }
            case DisplayData::Type::BoundingBox:
                break;
            }
            slot->m_displays.push_back(entry);
        }
    }
    armature->initialize();
    return armature;
}

void SkeletonFactory::removeDragonBonesData(const QString &name) {
    m_data.remove(name);
}

void SkeletonFactory::clear(bool disposeTextures) {
    m_data.clear();
    if (disposeTextures)
        m_atlases.clear();
}
