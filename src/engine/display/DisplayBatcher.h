#pragma once

#include "engine/display/BlendMode.h"
#include "engine/display/RenderState.h"
#include "engine/display/Texture.h"

#include <QImage>
#include <QRectF>

#include <cstring>

#include <memory>
#include <utility>
#include <vector>

// One vertex as the display shader reads it: stage position, page coordinate, colour
// multiplier and colour offset (unpremultiplied, 0–1).
struct DisplayVertex {
    float x, y;
    float u, v;
    float r, g, b, a;
    float redOffset, greenOffset, blueOffset, alphaOffset;

    using Lanes = float __attribute__((vector_size(16)));
    // A colour transform as the two 16-byte halves of every vertex it tints.
    struct Colour {
        Lanes multiplier, offset;
        explicit Colour(const ColorTransform &c)
            : multiplier{c.redMultiplier, c.greenMultiplier, c.blueMultiplier, c.alphaMultiplier}
            , offset{c.redOffset, c.greenOffset, c.blueOffset, c.alphaOffset} {}
    };
    // Three 16-byte stores, since stores are what a fill is made of.
    static void write(DisplayVertex *out, float x, float y, float u, float v,
                      const Colour &colour) {
        write(out, Lanes{x, y, u, v}, colour);
    }
    // `place` holds x, y, u, v.
    static void write(DisplayVertex *out, const Lanes &place, const Colour &colour) {
        char *bytes = reinterpret_cast<char *>(out);
        std::memcpy(bytes, &place, sizeof place);
        std::memcpy(bytes + sizeof place, &colour.multiplier, sizeof colour.multiplier);
        std::memcpy(bytes + 2 * sizeof place, &colour.offset, sizeof colour.offset);
    }
};
static_assert(sizeof(DisplayVertex) == 3 * sizeof(DisplayVertex::Lanes));

// Leaves appended vertices uninitialised: they are written right after, every frame.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    template <class U>
    void construct(U *pointer) noexcept {
        ::new (static_cast<void *>(pointer)) U;
    }
    template <class U, class... Args>
    void construct(U *pointer, Args &&...args) {
        ::new (static_cast<void *>(pointer)) U(std::forward<Args>(args)...);
    }
};

// Consecutive triangles that share one page and one blend mode: one draw call.
struct DisplayBatch {
    QImage page;
    // page.cacheKey(), compared for every quad.
    qint64 pageKey = 0;
    BlendMode blend;
    std::vector<DisplayVertex, UninitialisedAllocator<DisplayVertex>> vertices;
    std::vector<quint32, UninitialisedAllocator<quint32>> indices;
};

// Collects the geometry of a display tree in draw order, merging neighbours that share a page
// and a blend mode. Draw order is kept: a change of page or blend starts a new batch.
class DisplayBatcher {
public:
    // Keeps every batch within what 16-bit-indexed backends can draw in one call, too.
    static constexpr int maximumBatchVertices = 65532;
    static constexpr int maximumQuadsPerBatch = maximumBatchVertices / 4;

    // The whole upright texture drawn over `localRect`, in the local space of `state.matrix`.
    void addTexturedQuad(const Texture &texture, const QRectF &localRect, const RenderState &state);
    // The texture over its own Texture::quadRect(), as an image draws it. Inline, with what it
    // calls, so that a loop over many images keeps its state in registers.
    [[gnu::always_inline]] void addTexture(const Texture &texture, const RenderState &state) {
        const Texture::Quad &quad = texture.quad();
        addTexturedQuad(texture, quad.left, quad.top, quad.right, quad.bottom, state);
    }
    // Room for `count` quads (at most maximumQuadsPerBatch) of one page and blend, each indexed
    // as the triangles 0-1-2 and 0-2-3; the caller writes four corners per quad from the
    // returned vertex on, in stage units: top-left, top-right, bottom-right, bottom-left.
    DisplayVertex *appendQuads(const QImage &page, const BlendMode &blend, int count);
    // Room for `vertexCount` vertices of one page and blend drawn as `triangles` (indices
    // relative to the first of them, all below vertexCount), for meshes; the caller writes the
    // vertices. Null when a mesh exceeds what one batch may hold.
    DisplayVertex *appendTriangles(const QImage &page, const BlendMode &blend, int vertexCount,
                                   const std::vector<quint32> &triangles);

    // Forgets the geometry but keeps the storage for the next frame.
    void clear();
    int batchCount() const { return m_count; }
    const DisplayBatch &batch(int index) const {
        trimOpenBatch();
        return m_batches[size_t(index)];
    }
    int quadCount() const;

    // A 1×1 white page, for untextured geometry.
    static const QImage &whitePage();

private:
    // The last batch when it shares the page and blend and has room, else a new one: asked for
    // every quad, so the common answer is inline.
    // The blend mode goes by value: a reference would keep a filling loop's whole state in
    // memory.
    DisplayBatch &batchFor(const QImage &page, qint64 pageKey, BlendMode blend,
                           size_t extraVertices) {
        if (m_count > 0) {
            DisplayBatch &last = m_batches[size_t(m_count - 1)];
            if (last.pageKey == pageKey && last.blend == blend &&
                m_openVertices + extraVertices <= size_t(maximumBatchVertices)) [[likely]]
                return last;
        }
        return startBatch(page, pageKey, blend);
    }
    // Cold, like growOpenBatch(): a filling loop keeps its values in registers past them.
    [[gnu::cold]] DisplayBatch &startBatch(const QImage &page, qint64 pageKey, BlendMode blend);
    // Room for `vertices` vertices and `indices` indices at the end of the open (last) batch.
    // Its vectors are grown ahead in large steps and trimmed to what was written when the
    // batch is read or closed, so a quad costs no resize() of its own.
    struct Room {
        DisplayVertex *vertices;
        quint32 *indices;
        quint32 firstVertex;
    };
    Room take(DisplayBatch &batch, size_t vertices, size_t indices) {
        if (m_openVertices + vertices > batch.vertices.size() ||
            m_openIndices + indices > batch.indices.size()) [[unlikely]]
            growOpenBatch(batch, vertices, indices);
        const Room room{batch.vertices.data() + m_openVertices,
                        batch.indices.data() + m_openIndices, quint32(m_openVertices)};
        m_openVertices += vertices;
        m_openIndices += indices;
        return room;
    }
    [[gnu::cold]] void growOpenBatch(DisplayBatch &batch, size_t vertices, size_t indices);
    void trimOpenBatch() const;
    // The two triangles of the quad whose top-left corner is vertex `first`: 0-1-2 and 0-2-3,
    // written as one 16-byte and one 8-byte store, since stores are what a fill is made of.
    static void writeQuadIndices(quint32 *index, quint32 first) {
        using Lanes = quint32 __attribute__((vector_size(16)));
        using Pair = quint32 __attribute__((vector_size(8)));
        const Lanes head = Lanes{0, 1, 2, 0} + first;
        const Pair tail = Pair{2, 3} + first;
        std::memcpy(index, &head, sizeof head);
        std::memcpy(index + 4, &tail, sizeof tail);
    }
    [[gnu::always_inline]] DisplayVertex *appendQuad(const QImage &page, qint64 pageKey,
                                                     BlendMode blend) {
        const Room room = take(batchFor(page, pageKey, blend, 4), 4, 6);
        writeQuadIndices(room.indices, room.firstVertex);
        return room.vertices;
    }
    [[gnu::always_inline]] void addTexturedQuad(const Texture &texture, float left, float top,
                                                float right, float bottom,
                                                const RenderState &state) {
        const Affine2D &m = state.matrix;
        const Texture::Quad &quad = texture.quad();
        const DisplayVertex::Colour colour(state.colour);
        DisplayVertex *out = appendQuad(texture.page(), texture.pageKey(), state.blend);
        // The top and the bottom edge, each as the x, y of its two corners, worked out in
        // lanes: every corner still sums its terms in the order Affine2D::mapX() and mapY() do,
        // so the vertices are the same as corner by corner.
        using Lanes = DisplayVertex::Lanes;
        const Lanes across = Lanes{m.a, m.b, m.a, m.b} * Lanes{left, left, right, right};
        const Lanes down{m.c, m.d, m.c, m.d};
        const Lanes shift{m.tx, m.ty, m.tx, m.ty};
        // Top-left, top-right; bottom-left, bottom-right.
        const Lanes topEdge = across + down * top + shift;
        const Lanes bottomEdge = across + down * bottom + shift;
        const Lanes topPage{quad.u[0], quad.v[0], quad.u[1], quad.v[1]};
        const Lanes bottomPage{quad.u[3], quad.v[3], quad.u[2], quad.v[2]};
        DisplayVertex::write(out, __builtin_shufflevector(topEdge, topPage, 0, 1, 4, 5), colour);
        DisplayVertex::write(out + 1, __builtin_shufflevector(topEdge, topPage, 2, 3, 6, 7),
                             colour);
        DisplayVertex::write(out + 2, __builtin_shufflevector(bottomEdge, bottomPage, 2, 3, 6, 7),
                             colour);
        DisplayVertex::write(out + 3, __builtin_shufflevector(bottomEdge, bottomPage, 0, 1, 4, 5),
                             colour);
    }

    // Batches are read only through batch() and quadCount(), which trim the open one first.
    mutable std::vector<DisplayBatch> m_batches;
    int m_count = 0;
    // What was written of the open batch; its vectors may be longer until trimmed.
    size_t m_openVertices = 0;
    size_t m_openIndices = 0;
};
