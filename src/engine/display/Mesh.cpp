#include "engine/display/Mesh.h"

#include "engine/display/DisplayBatcher.h"

#include <algorithm>

Mesh::Mesh(std::shared_ptr<const Texture> texture, const std::vector<float> &textureCoordinates,
           std::vector<quint32> triangles, QObject *parent)
    : DisplayObject(parent)
    , m_texture(std::move(texture))
    , m_positions(textureCoordinates.size() & ~size_t(1), 0.0f) {
    const size_t vertices = textureCoordinates.size() / 2;
    m_pageCoordinates.resize(vertices * 2);
    for (size_t i = 0; i < vertices; ++i) {
        const QPointF page = m_texture ? m_texture->pageCoordinate(textureCoordinates[2 * i],
                                                                   textureCoordinates[2 * i + 1])
                                       : QPointF();
        m_pageCoordinates[2 * i] = float(page.x());
        m_pageCoordinates[2 * i + 1] = float(page.y());
    }
    m_triangles.reserve(triangles.size());
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        if (triangles[i] < vertices && triangles[i + 1] < vertices && triangles[i + 2] < vertices)
            m_triangles.insert(m_triangles.end(), triangles.begin() + qsizetype(i),
                               triangles.begin() + qsizetype(i) + 3);
    }
}

QRectF Mesh::localVertexBounds() const {
    if (m_boundsValid)
        return m_bounds;
    m_boundsValid = true;
    if (m_positions.empty()) {
        m_bounds = QRectF();
        return m_bounds;
    }
    float left = m_positions[0], right = left, top = m_positions[1], bottom = top;
    for (size_t i = 2; i + 1 < m_positions.size(); i += 2) {
        left = std::min(left, m_positions[i]);
        right = std::max(right, m_positions[i]);
        top = std::min(top, m_positions[i + 1]);
        bottom = std::max(bottom, m_positions[i + 1]);
    }
    m_bounds = QRectF(QPointF(left, top), QPointF(right, bottom));
    return m_bounds;
}

QRectF Mesh::bounds(const DisplayObject *targetSpace) const {
    if (m_triangles.empty())
        return DisplayObject::bounds(targetSpace);
    return transformationMatrixTo(targetSpace).mapRect(localVertexBounds());
}

void Mesh::render(DisplayBatcher &batcher, const RenderState &state) const {
    if (!m_texture || m_triangles.empty())
        return;
    DisplayVertex *out =
        batcher.appendTriangles(m_texture->page(), state.blend, vertexCount(), m_triangles);
    if (!out)
        return;
    const Affine2D &m = state.matrix;
    const float a = m.a, b = m.b, c = m.c, d = m.d, tx = m.tx, ty = m.ty;
    const DisplayVertex::Colour colour(state.colour);
    const float *position = m_positions.data();
    const float *page = m_pageCoordinates.data();
    const int count = vertexCount();
    for (int i = 0; i < count; ++i, position += 2, page += 2) {
        const float x = position[0], y = position[1];
        DisplayVertex::write(out + i, a * x + c * y + tx, b * x + d * y + ty, page[0], page[1],
                             colour);
    }
}

bool Mesh::hitsLocalPoint(const QPointF &point) const {
    const auto cross = [](QPointF o, QPointF a, QPointF b) {
        return (a.x() - o.x()) * (b.y() - o.y()) - (a.y() - o.y()) * (b.x() - o.x());
    };
    const auto vertex = [this](quint32 index) {
        return QPointF(m_positions[2 * index], m_positions[2 * index + 1]);
    };
    for (size_t i = 0; i + 2 < m_triangles.size(); i += 3) {
        const QPointF p0 = vertex(m_triangles[i]), p1 = vertex(m_triangles[i + 1]),
                      p2 = vertex(m_triangles[i + 2]);
        const double d0 = cross(p0, p1, point), d1 = cross(p1, p2, point),
                     d2 = cross(p2, p0, point);
        const bool negative = d0 < 0 || d1 < 0 || d2 < 0;
        const bool positive = d0 > 0 || d1 > 0 || d2 > 0;
        if (!(negative && positive))
            return true;
    }
    return false;
}
