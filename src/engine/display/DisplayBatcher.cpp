#include "engine/display/DisplayBatcher.h"

#include <algorithm>

const QImage &DisplayBatcher::whitePage() {
    static const QImage page = [] {
        QImage image(1, 1, QImage::Format_RGBA8888_Premultiplied);
        image.fill(Qt::white);
        return image;
    }();
    return page;
}

DisplayBatch &DisplayBatcher::startBatch(const QImage &page, qint64 pageKey, BlendMode blend) {
    trimOpenBatch();
    if (size_t(m_count) == m_batches.size())
        m_batches.emplace_back();
    DisplayBatch &batch = m_batches[size_t(m_count++)];
    // The same key is the same image: copying it again would only count its references.
    if (batch.pageKey != pageKey || batch.page.isNull())
        batch.page = page;
    batch.pageKey = pageKey;
    batch.blend = blend;
    // The vectors keep last frame's length: overwritten from the start, trimmed when read.
    m_openVertices = 0;
    m_openIndices = 0;
    return batch;
}

void DisplayBatcher::growOpenBatch(DisplayBatch &batch, size_t vertices, size_t indices) {
    constexpr size_t MinimumVertices = 256;
    // batchFor() keeps the vertices of a batch within maximumBatchVertices.
    const size_t neededVertices = m_openVertices + vertices;
    if (neededVertices > batch.vertices.size())
        batch.vertices.resize(
            std::min(std::max({neededVertices, 2 * batch.vertices.size(), MinimumVertices}),
                     size_t(maximumBatchVertices)));
    const size_t neededIndices = m_openIndices + indices;
    if (neededIndices > batch.indices.size())
        batch.indices.resize(
            std::max({neededIndices, 2 * batch.indices.size(), MinimumVertices * 3 / 2}));
}

void DisplayBatcher::trimOpenBatch() const {
    if (m_count == 0)
        return;
    DisplayBatch &open = m_batches[size_t(m_count - 1)];
    open.vertices.resize(m_openVertices);
    open.indices.resize(m_openIndices);
}

void DisplayBatcher::addTexturedQuad(const Texture &texture, const QRectF &localRect,
                                     const RenderState &state) {
    addTexturedQuad(texture, float(localRect.left()), float(localRect.top()),
                    float(localRect.right()), float(localRect.bottom()), state);
}

DisplayVertex *DisplayBatcher::appendQuads(const QImage &page, const BlendMode &blend, int count) {
    count = std::clamp(count, 0, maximumQuadsPerBatch);
    const Room room = take(batchFor(page, page.cacheKey(), blend, size_t(count) * 4),
                           size_t(count) * 4, size_t(count) * 6);
    quint32 *index = room.indices;
    const quint32 end = room.firstVertex + quint32(count) * 4;
    for (quint32 corner = room.firstVertex; corner < end; corner += 4, index += 6)
        writeQuadIndices(index, corner);
    return room.vertices;
}

DisplayVertex *DisplayBatcher::appendTriangles(const QImage &page, const BlendMode &blend,
                                               int vertexCount,
                                               const std::vector<quint32> &triangles) {
    if (vertexCount <= 0 || vertexCount > maximumBatchVertices)
        return nullptr;
    const Room room = take(batchFor(page, page.cacheKey(), blend, size_t(vertexCount)),
                           size_t(vertexCount), triangles.size());
    // Four indices a step: a mesh's triangles are most of what it writes beside its vertices.
    using Lanes = quint32 __attribute__((vector_size(16)));
    const quint32 *corner = triangles.data();
    const size_t count = triangles.size();
    size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        Lanes four;
        std::memcpy(&four, corner + i, sizeof four);
        four += room.firstVertex;
        std::memcpy(room.indices + i, &four, sizeof four);
    }
    for (; i < count; ++i)
        room.indices[i] = room.firstVertex + corner[i];
    return room.vertices;
}

void DisplayBatcher::clear() {
    m_count = 0;
}

int DisplayBatcher::quadCount() const {
    trimOpenBatch();
    size_t indices = 0;
    for (int i = 0; i < m_count; ++i)
        indices += m_batches[size_t(i)].indices.size();
    return int(indices / 6);
}
