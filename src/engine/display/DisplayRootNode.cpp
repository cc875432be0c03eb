#include "engine/display/DisplayRootNode.h"

#include "engine/display/DisplayBatcher.h"
#include "engine/display/DisplayMaterial.h"

#include <QQuickWindow>
#include <QSGGeometryNode>
#include <QSGTexture>

#include <cstring>

namespace {
// Pages not drawn for this many frames are released from the GPU.
constexpr quint64 pageKeepFrames = 120;

const QSGGeometry::AttributeSet &vertexLayout() {
    static const QSGGeometry::Attribute attributes[] = {
        QSGGeometry::Attribute::createWithAttributeType(0, 2, QSGGeometry::FloatType,
                                                        QSGGeometry::PositionAttribute),
        QSGGeometry::Attribute::createWithAttributeType(1, 2, QSGGeometry::FloatType,
                                                        QSGGeometry::TexCoordAttribute),
        QSGGeometry::Attribute::createWithAttributeType(2, 4, QSGGeometry::FloatType,
                                                        QSGGeometry::ColorAttribute),
        QSGGeometry::Attribute::createWithAttributeType(3, 4, QSGGeometry::FloatType,
                                                        QSGGeometry::UnknownAttribute),
    };
    static const QSGGeometry::AttributeSet set = {4, sizeof(DisplayVertex), attributes};
    return set;
}

QSGGeometryNode *newBatchNode() {
    auto *node = new QSGGeometryNode;
    auto *geometry = new QSGGeometry(vertexLayout(), 0, 0, QSGGeometry::UnsignedIntType);
    geometry->setDrawingMode(QSGGeometry::DrawTriangles);
    node->setGeometry(geometry);
    node->setMaterial(new DisplayMaterial);
    node->setFlags(QSGNode::OwnsGeometry | QSGNode::OwnsMaterial);
    return node;
}
} // namespace

DisplayRootNode::DisplayRootNode() = default;

DisplayRootNode::~DisplayRootNode() = default;

QSGTexture *DisplayRootNode::textureFor(QQuickWindow *window, const QImage &page) {
    CachedPage &cached = m_pages[page.cacheKey()];
    if (!cached.texture) {
        cached.image = page;
        cached.texture.reset(window->createTextureFromImage(page));
        if (cached.texture) {
            cached.texture->setFiltering(QSGTexture::Linear);
            cached.texture->setHorizontalWrapMode(QSGTexture::ClampToEdge);
            cached.texture->setVerticalWrapMode(QSGTexture::ClampToEdge);
        }
    }
    cached.lastUsedFrame = m_frame;
    return cached.texture.get();
}

void DisplayRootNode::dropUnusedPages() {
    for (auto it = m_pages.begin(); it != m_pages.end();) {
        if (m_frame - it->second.lastUsedFrame > pageKeepFrames)
            it = m_pages.erase(it);
        else
            ++it;
    }
}

void DisplayRootNode::update(QQuickWindow *window, const DisplayBatcher &batcher) {
    ++m_frame;
    int index = 0;
    QSGNode *child = firstChild();
    for (; index < batcher.batchCount(); ++index) {
        const DisplayBatch &batch = batcher.batch(index);
        auto *node = static_cast<QSGGeometryNode *>(child);
        if (!node) {
            node = newBatchNode();
            appendChildNode(node);
        }
        child = node->nextSibling();

        QSGGeometry *geometry = node->geometry();
        geometry->allocate(int(batch.vertices.size()), int(batch.indices.size()));
        std::memcpy(geometry->vertexData(), batch.vertices.data(),
                    batch.vertices.size() * sizeof(DisplayVertex));
        std::memcpy(geometry->indexData(), batch.indices.data(),
                    batch.indices.size() * sizeof(quint32));
        geometry->markVertexDataDirty();
        geometry->markIndexDataDirty();

        auto *material = static_cast<DisplayMaterial *>(node->material());
        material->setTexture(textureFor(window, batch.page));
        material->setBlend(batch.blend);
        node->markDirty(QSGNode::DirtyGeometry | QSGNode::DirtyMaterial);
    }
    while (child) {
        QSGNode *next = child->nextSibling();
        removeChildNode(child);
        delete child;
        child = next;
    }
    dropUnusedPages();
}
