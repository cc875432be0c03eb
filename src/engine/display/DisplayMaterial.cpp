#include "engine/display/DisplayMaterial.h"

#include "engine/display/DisplayMaterialShader.h"

#include <QSGTexture>

#include <tuple>

DisplayMaterial::DisplayMaterial() {
    setFlag(Blending, true);
}

QSGMaterialType *DisplayMaterial::type() const {
    static QSGMaterialType type;
    return &type;
}

QSGMaterialShader *DisplayMaterial::createShader(QSGRendererInterface::RenderMode) const {
    return new DisplayMaterialShader;
}

int DisplayMaterial::compare(const QSGMaterial *other) const {
    const auto *that = static_cast<const DisplayMaterial *>(other);
    const auto key = [](const DisplayMaterial *material) {
        return std::make_tuple(material->m_texture ? material->m_texture->comparisonKey() : 0,
                               int(material->m_blend.source), int(material->m_blend.destination),
                               material->m_blend.premultipliedTint);
    };
    const auto mine = key(this);
    const auto theirs = key(that);
    if (mine == theirs)
        return 0;
    return mine < theirs ? -1 : 1;
}
