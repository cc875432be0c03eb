#pragma once

#include "engine/display/DisplayBatcher.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Juggler.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <atomic>

class QQuickWindow;

// The Qt Quick item that shows a display tree. The tree is laid out in stage units
// (stageWidth × stageHeight) and scaled to the item; it is drawn through the scene graph with
// one geometry node per batch (page + blend mode).
//
// Frames: while the item is in a window and `running`, every frame of the window's animation
// step (on the GUI thread) advances the juggler by the real elapsed time, then emits
// enterFrame(seconds), and schedules the next frame. Tests call advanceFrame() directly.
class DisplayView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal stageWidth READ stageWidth WRITE setStageWidth NOTIFY stageWidthChanged)
    Q_PROPERTY(qreal stageHeight READ stageHeight WRITE setStageHeight NOTIFY stageHeightChanged)
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)

public:
    explicit DisplayView(QQuickItem *parent = nullptr);
    ~DisplayView() override;

    // The root of the tree; owned by the view.
    DisplayObjectContainer *root() const { return m_root; }
    // The display engine's real-time animation clock, advanced every frame.
    Juggler *juggler() const { return m_juggler; }

    qreal stageWidth() const { return m_stageWidth; }
    void setStageWidth(qreal width);
    qreal stageHeight() const { return m_stageHeight; }
    void setStageHeight(qreal height);
    bool isRunning() const { return m_running; }
    void setRunning(bool running);

    // Stage units ↔ item coordinates.
    QPointF mapToStage(const QPointF &itemPoint) const;
    QPointF mapFromStage(const QPointF &stagePoint) const;
    QTransform stageToItem() const;

    // The deepest display object under an item point, or nullptr.
    DisplayObject *hitTest(const QPointF &itemPoint) const;

    // One frame step: advances the juggler, emits enterFrame and asks for a repaint.
    void advanceFrame(double seconds);

    // Number of batches (draw calls) of the last painted frame.
    int lastBatchCount() const { return m_lastBatchCount; }
    // Frames in which the tree was drawn; a stopped view draws none.
    int paintCount() const { return m_paintCount; }

Q_SIGNALS:
    void enterFrame(double seconds);
    void stageWidthChanged();
    void stageHeightChanged();
    void runningChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;

private:
    void attachWindow(QQuickWindow *window);
    void onAfterAnimating();

    DisplayObjectContainer *m_root;
    Juggler *m_juggler;
    qreal m_stageWidth = 0;
    qreal m_stageHeight = 0;
    bool m_running = true;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_animatingConnection;
    QElapsedTimer m_frameTimer;
    DisplayBatcher m_batcher;
    int m_lastBatchCount = 0;
    std::atomic_int m_paintCount = 0;
};
