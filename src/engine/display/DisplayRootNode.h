#pragma once

#include <QImage>
#include <QSGTransformNode>

#include <memory>
#include <unordered_map>

class DisplayBatcher;
class QQuickWindow;
class QSGTexture;

// The scene-graph side of a DisplayView: one geometry node per batch under a transform from
// stage units to item coordinates, and the uploaded pages. Lives on the render thread.
class DisplayRootNode : public QSGTransformNode {
public:
    DisplayRootNode();
    ~DisplayRootNode() override;

    void update(QQuickWindow *window, const DisplayBatcher &batcher);

private:
    struct CachedPage {
        QImage image;
        std::unique_ptr<QSGTexture> texture;
        quint64 lastUsedFrame = 0;
    };
    QSGTexture *textureFor(QQuickWindow *window, const QImage &page);
    void dropUnusedPages();

    std::unordered_map<qint64, CachedPage> m_pages;
    quint64 m_frame = 0;
};
