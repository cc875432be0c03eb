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

DisplayBatch &DisplayBatcher::batchFor(const QImage &page, qint64 pageKey, const BlendMode &blend,
                                       size_t extraVertices) {
    if (m_count > 0) {
        DisplayBatch &last = m_batches[size_t(m_count - 1)];
        if (last.pageKey == pageKey && last.blend == blend &&
            last.vertices.size() + extraVertices <= size_t(maximumBatchVertices)) {
            return last;
        }
    }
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

void DisplayBatcher::addTexturedQuad(const Texture &texture, float left, float top, float right,
                                     float bottom, const RenderState &state) {
    const Affine2D &m = state.matrix;
    const Texture::Quad &quad = texture.quad();
    const ColorTransform &colour = state.colour;
    DisplayVertex *out = appendQuad(texture.page(), texture.pageKey(), state.blend);
    const float xs[4] = {left, right, right, left};
    const float ys[4] = {top, top, bottom, bottom};
    for (int i = 0; i < 4; ++i) {
        out[i] = DisplayVertex::at(m.mapX(xs[i], ys[i]), m.mapY(xs[i], ys[i]), quad.u[i], quad.v[i],
                                   colour);
    }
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
