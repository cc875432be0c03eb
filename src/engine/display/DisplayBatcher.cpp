#include "engine/display/DisplayBatcher.h"

#include "engine/display/Texture.h"

#include <algorithm>

const QImage &DisplayBatcher::whitePage() {
    static const QImage page = [] {
        QImage image(1, 1, QImage::Format_RGBA8888_Premultiplied);
        image.fill(Qt::white);
        return image;
    }();
    return page;
}

DisplayVertex *DisplayBatcher::appendQuad(const QImage &page, qint64 pageKey,
                                          const BlendMode &blend) {
    DisplayBatch &batch = batchFor(page, pageKey, blend, 4);
    const auto first = quint32(batch.vertices.size());
    batch.vertices.resize(first + 4);
    const size_t firstIndex = batch.indices.size();
    batch.indices.resize(firstIndex + 6);
    quint32 *index = batch.indices.data() + firstIndex;
    index[0] = first;
    index[1] = first + 1;
    index[2] = first + 2;
    index[3] = first;
    index[4] = first + 2;
    index[5] = first + 3;
    return batch.vertices.data() + first;
}

DisplayBatch &DisplayBatcher::startBatch(const QImage &page, qint64 pageKey,
                                         const BlendMode &blend) {
    if (size_t(m_count) == m_batches.size())
        m_batches.emplace_back();
    DisplayBatch &batch = m_batches[size_t(m_count++)];
    batch.page = page;
    batch.pageKey = pageKey;
    batch.blend = blend;
    batch.vertices.clear();
    batch.indices.clear();
    return batch;
}

void DisplayBatcher::addTexturedQuad(const Texture &texture, float left, float top, float right,
                                     float bottom, const RenderState &state) {
    const Affine2D &m = state.matrix;
    const Texture::Quad &quad = texture.quad();
    const ColorTransform &colour = state.colour;
    DisplayVertex *out = appendQuad(texture.page(), texture.pageKey(), state.blend);
    // Each edge coordinate is scaled once for the two corners on it; every corner still sums
    // its terms in the order Affine2D::mapX() and mapY() do, so the vertices are the same.
    const float aLeft = m.a * left, aRight = m.a * right, bLeft = m.b * left, bRight = m.b * right;
    const float cTop = m.c * top, cBottom = m.c * bottom, dTop = m.d * top, dBottom = m.d * bottom;
    out[0] =
        DisplayVertex::at(aLeft + cTop + m.tx, bLeft + dTop + m.ty, quad.u[0], quad.v[0], colour);
    out[1] =
        DisplayVertex::at(aRight + cTop + m.tx, bRight + dTop + m.ty, quad.u[1], quad.v[1], colour);
    out[2] = DisplayVertex::at(aRight + cBottom + m.tx, bRight + dBottom + m.ty, quad.u[2],
                               quad.v[2], colour);
    out[3] = DisplayVertex::at(aLeft + cBottom + m.tx, bLeft + dBottom + m.ty, quad.u[3], quad.v[3],
                               colour);
}

void DisplayBatcher::addTexturedQuad(const Texture &texture, const QRectF &localRect,
                                     const RenderState &state) {
    addTexturedQuad(texture, float(localRect.left()), float(localRect.top()),
                    float(localRect.right()), float(localRect.bottom()), state);
}

void DisplayBatcher::addTexture(const Texture &texture, const RenderState &state) {
    const Texture::Quad &quad = texture.quad();
    addTexturedQuad(texture, quad.left, quad.top, quad.right, quad.bottom, state);
}

void DisplayBatcher::addQuad(const QImage &page, const BlendMode &blend,
                             const DisplayVertex (&corners)[4]) {
    DisplayBatch &batch = batchFor(page, page.cacheKey(), blend, 4);
    const auto first = quint32(batch.vertices.size());
    batch.vertices.insert(batch.vertices.end(), std::begin(corners), std::end(corners));
    for (quint32 index : {0u, 1u, 2u, 0u, 2u, 3u})
        batch.indices.push_back(first + index);
}

DisplayVertex *DisplayBatcher::appendQuads(const QImage &page, const BlendMode &blend, int count) {
    count = std::clamp(count, 0, maximumQuadsPerBatch);
    DisplayBatch &batch = batchFor(page, page.cacheKey(), blend, size_t(count) * 4);
    const size_t firstVertex = batch.vertices.size();
    const size_t firstIndex = batch.indices.size();
    batch.vertices.resize(firstVertex + size_t(count) * 4);
    batch.indices.resize(firstIndex + size_t(count) * 6);
    quint32 *index = batch.indices.data() + firstIndex;
    for (auto corner = quint32(firstVertex); corner < batch.vertices.size(); corner += 4) {
        index[0] = corner;
        index[1] = corner + 1;
        index[2] = corner + 2;
        index[3] = corner;
        index[4] = corner + 2;
        index[5] = corner + 3;
        index += 6;
    }
    return batch.vertices.data() + firstVertex;
}

DisplayVertex *DisplayBatcher::appendTriangles(const QImage &page, const BlendMode &blend,
                                               int vertexCount,
                                               const std::vector<quint32> &triangles) {
    if (vertexCount <= 0 || vertexCount > maximumBatchVertices)
        return nullptr;
    DisplayBatch &batch = batchFor(page, page.cacheKey(), blend, size_t(vertexCount));
    const size_t firstVertex = batch.vertices.size();
    const size_t firstIndex = batch.indices.size();
    batch.vertices.resize(firstVertex + size_t(vertexCount));
    batch.indices.resize(firstIndex + triangles.size());
    const auto base = quint32(firstVertex);
    quint32 *index = batch.indices.data() + firstIndex;
    for (quint32 corner : triangles)
        *index++ = base + corner;
    return batch.vertices.data() + firstVertex;
}

void DisplayBatcher::clear() {
    m_count = 0;
}

int DisplayBatcher::quadCount() const {
    size_t indices = 0;
    for (int i = 0; i < m_count; ++i)
        indices += m_batches[size_t(i)].indices.size();
    return int(indices / 6);
}
