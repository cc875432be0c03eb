#pragma once

#include "engine/display/DisplayObject.h"
#include "engine/display/Texture.h"

#include <memory>

// A textured quad. Its local origin is the top-left of the texture's frame; the drawn (trimmed)
// part, which is also its bounds and hit area, is Texture::quadRect(). The texture's pivot, if
// any, becomes the image's pivot.
class Image : public DisplayObject {
    Q_OBJECT

public:
    explicit Image(std::shared_ptr<const Texture> texture, QObject *parent = nullptr);

    const std::shared_ptr<const Texture> &texture() const { return m_texture; }
    void setTexture(std::shared_ptr<const Texture> texture);
    // Smoothing is always on; pixel snapping is not offered.

    QRectF bounds(const DisplayObject *targetSpace) const override;

protected:
    void render(DisplayBatcher &batcher, const RenderState &state) const override;
    bool hitsLocalPoint(const QPointF &localPoint) const override;
    const Texture *quadTexture() const override { return m_texture.get(); }

private:
    std::shared_ptr<const Texture> m_texture;
};
