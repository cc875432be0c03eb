#pragma once

#include "engine/display/DisplayBatcher.h"
#include "engine/display/DisplayObjectContainer.h"
#include "engine/display/Juggler.h"
#include "engine/time/FixedStep.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <atomic>
#include <functional>

class QQuickWindow;

// The Qt Quick item that shows a display tree. The tree is laid out in stage units
// (stageWidth × stageHeight) and scaled to the item; it is drawn through the scene graph with
// one geometry node per batch (page + blend mode).
//
// Frames: while the item is in a window, visible and `running`, and something on it moves (the
// juggler holds an animatable, or the frame demand says so), the view asks the window for a
// frame once per FrameInterval of real time at most, and only after the previous one was made:
// a display that draws faster, or one without vsync, draws no more often, and frames the
// window is late with slow the view down. Each frame advances the juggler by the real elapsed
// time, decides whether it takes the fixed step (stepsThisFrame()), then emits
// enterFrame(seconds). While nothing moves the view draws nothing and only looks again once per
// interval. Tests call advanceFrame() directly as their frame source.
class DisplayView : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal stageWidth READ stageWidth WRITE setStageWidth NOTIFY stageWidthChanged)
    Q_PROPERTY(qreal stageHeight READ stageHeight WRITE setStageHeight NOTIFY stageHeightChanged)
    Q_PROPERTY(bool running READ isRunning WRITE setRunning NOTIFY runningChanged)

public:
    // The fixed step's real time: the display runs at 60 frames per second.
    static constexpr double FrameInterval = 1.0 / 60;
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

    // One frame, `seconds` of real time after the previous one: decides the fixed step,
    // advances the juggler, emits enterFrame and asks for a repaint.
    void advanceFrame(double seconds);
    // Whether the current frame advances fixed-step clocks: at most once per frame, and no
    // more than once per FrameInterval of the frames' real time.
    bool stepsThisFrame() const { return m_stepsThisFrame; }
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
    void onAfterAnimating();
    void onPace();
    void pace(double seconds);

    DisplayObjectContainer *m_root;
    Juggler *m_juggler;
    qreal m_stageWidth = 0;
    qreal m_stageHeight = 0;
    bool m_running = true;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_animatingConnection;
    QElapsedTimer m_frameTimer;
    QTimer m_pacer;
    FixedStep m_fixedStep{FrameInterval};
    FrameDemand m_frameDemand;
    bool m_stepsThisFrame = false;
    // A frame was asked of the window and has not been made yet.
    bool m_frameAsked = false;
    bool m_idle = false;
    DisplayBatcher m_batcher;
    int m_lastBatchCount = 0;
    std::atomic_int m_paintCount = 0;
};
