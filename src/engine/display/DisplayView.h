#pragma once

#include "engine/display/DisplayBatcher.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Juggler.h"

#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <functional>

class FramePacer;
class QQuickWindow;

// The Qt Quick item that shows a display tree. The tree is laid out in stage units
// (stageWidth × stageHeight) and scaled to the item; it is drawn through the scene graph with
// one geometry node per batch (page + blend mode).
//
// Frames: the view moves on with the frames of its window's FramePacer, which lets at most one
// through per FrameInterval of real time, shared by everything on the window. While the item is
// visible and `running` and something on it moves (the juggler holds an animatable, or the
// frame demand says so), each frame advances the juggler by the real time since the previous
// one, emits enterFrame(seconds) and asks for the next frame; each such frame is one fixed
// step of the scene, so frames the window is late with slow the scene down. While nothing
// moves the view draws nothing and only looks again once per interval. Tests call
// advanceFrame() directly as their frame source, or drive a FramePacer on a clock of theirs.
class DisplayView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal stageWidth READ stageWidth WRITE setStageWidth NOTIFY stageWidthChanged)
    Q_PROPERTY(qreal stageHeight READ stageHeight WRITE setStageHeight NOTIFY stageHeightChanged)
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)

public:
    // Whether something besides the juggler's animatables still moves.
    using FrameDemand = std::function<bool()>;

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

    // One frame, one fixed step, `seconds` of real time after the previous one: advances the
    // juggler, emits enterFrame and asks for a repaint and the next frame.
    void advanceFrame(double seconds);
    void setFrameDemand(FrameDemand demand);
    bool wantsFrames() const;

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
    void onFrameStarting(double seconds);
    bool canMove() const;
    // While still: looks again after `seconds` whether something moves.
    void lookAgain(double seconds);
    void onLookAgain();

    DisplayObjectContainer *m_root;
    Juggler *m_juggler;
    qreal m_stageWidth = 0;
    qreal m_stageHeight = 0;
    bool m_running = true;
    QPointer<QQuickWindow> m_window;
    QPointer<FramePacer> m_pacer;
    QMetaObject::Connection m_frameConnection;
    QTimer m_lookAgain;
    FrameDemand m_frameDemand;
    // The view moved on with the window's previous frame.
    bool m_moving = false;
    DisplayBatcher m_batcher;
    int m_lastBatchCount = 0;
    std::atomic_int m_paintCount = 0;
};
