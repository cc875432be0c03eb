#pragma once

#include "engine/display/DisplayObject.h"
#include "engine/display/Texture.h"

#include <QtGlobal>

#include <memory>
#include <vector>

// Textured triangles: a texture's drawn part mapped onto vertices the owner moves. Positions
// are local x, y pairs; texture coordinates are fractions (0–1) of the texture's upright
// drawn part, one pair per vertex. Triangles naming a vertex that does not exist are
// dropped when the mesh is made, so what is drawn is always whole.
class Mesh : public DisplayObject {
    Q_OBJECT

public:
    Mesh(std::shared_ptr<const Texture> texture, const std::vector<float> &textureCoordinates,
         std::vector<quint32> triangles, QObject *parent = nullptr);

    const std::shared_ptr<const Texture> &texture() const { return m_texture; }
    int vertexCount() const { return int(m_pageCoordinates.size() / 2); }
    const std::vector<quint32> &triangles() const { return m_triangles; }
    // vertexCount() pairs; write them, then call positionsChanged().
    std::vector<float> &positions() { return m_positions; }
    const std::vector<float> &positions() const { return m_positions; }
    void positionsChanged() { m_boundsValid = false; }

    QRectF bounds(const DisplayObject *targetSpace) const override;

protected:
    void render(DisplayBatcher &batcher, const RenderState &state) const override;
    // On a triangle, not merely inside the bounds: a cape's empty corners do not catch touches.
    bool hitsLocalPoint(const QPointF &localPoint) const override;

private:
    QRectF localVertexBounds() const;

    std::shared_ptr<const Texture> m_texture;
    std::vector<float> m_pageCoordinates;
    std::vector<quint32> m_triangles;
    std::vector<float> m_positions;
    mutable QRectF m_bounds;
    mutable bool m_boundsValid = false;
};
