#include "engine/display/Image.h"

#include "engine/display/DisplayBatcher.h"

Image::Image(std::shared_ptr<const Texture> texture, QObject *parent)
    : DisplayObject(parent) {
    setTexture(std::move(texture));
}

void Image::setTexture(std::shared_ptr<const Texture> texture) {
    m_texture = std::move(texture);
    quadTextureChanged();
    if (m_texture && !m_texture->pivot().isNull()) {
        setPivotX(m_texture->pivot().x());
        setPivotY(m_texture->pivot().y());
    }
}

QRectF Image::bounds(const DisplayObject *targetSpace) const {
    if (!m_texture)
        return DisplayObject::bounds(targetSpace);
    return transformationMatrixTo(targetSpace).mapRect(m_texture->quadRect());
}

void Image::render(DisplayBatcher &batcher, const RenderState &state) const {
    if (m_texture)
        batcher.addTexture(*m_texture, state);
}

bool Image::hitsLocalPoint(const QPointF &localPoint) const {
    return m_texture && m_texture->quadRect().contains(localPoint);
}
