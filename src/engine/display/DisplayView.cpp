#include "engine/display/DisplayView.h"

#include "engine/display/DisplayRootNode.h"
#include "engine/display/FramePacer.h"

#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <utility>

DisplayView::DisplayView(QQuickItem *parent)
    : QQuickItem(parent)
    , m_root(new DisplayObjectContainer(this))
    , m_juggler(new Juggler(this)) {
    setFlag(ItemHasContents, true);
    m_lookAgain.setSingleShot(true);
    m_lookAgain.setTimerType(Qt::PreciseTimer);
    connect(&m_lookAgain, &QTimer::timeout, this, &DisplayView::onLookAgain);
    connect(this, &QQuickItem::visibleChanged, this, [this] { lookAgain(0); });
    // A signal rather than itemChange(): an item built with a parent joins its window inside the
    // base constructor, before this class's overrides exist.
    connect(this, &QQuickItem::windowChanged, this, &DisplayView::attachWindow);
    attachWindow(window());
}

DisplayView::~DisplayView() {
    // The base destructor leaves the window and says so, after this class's members are gone.
    disconnect(this, nullptr, this, nullptr);
    disconnect(m_frameConnection);
}

void DisplayView::setStageWidth(qreal width) {
    if (qFuzzyCompare(m_stageWidth, width))
        return;
    m_stageWidth = width;
    update();
    Q_EMIT stageWidthChanged();
}

void DisplayView::setStageHeight(qreal height) {
    if (qFuzzyCompare(m_stageHeight, height))
        return;
    m_stageHeight = height;
    update();
    Q_EMIT stageHeightChanged();
}

void DisplayView::setRunning(bool running) {
    if (m_running == running)
        return;
    m_running = running;
    m_moving = false;
    lookAgain(0);
    Q_EMIT runningChanged();
}

QTransform DisplayView::stageToItem() const {
    // Without a stage size the tree is laid out in item coordinates.
    const qreal sx = m_stageWidth > 0 ? width() / m_stageWidth : 1.0;
    const qreal sy = m_stageHeight > 0 ? height() / m_stageHeight : 1.0;
    return QTransform::fromScale(sx, sy);
}

QPointF DisplayView::mapToStage(const QPointF &itemPoint) const {
    return stageToItem().inverted().map(itemPoint);
}

QPointF DisplayView::mapFromStage(const QPointF &stagePoint) const {
    return stageToItem().map(stagePoint);
}

DisplayObject *DisplayView::hitTest(const QPointF &itemPoint) const {
    bool invertible = false;
    const QTransform toRoot = m_root->transformationMatrix().inverted(&invertible);
    if (!invertible)
        return nullptr;
    return m_root->hitTest(toRoot.map(mapToStage(itemPoint)));
}

void DisplayView::advanceFrame(double seconds) {
    m_juggler->advanceTime(seconds);
    Q_EMIT enterFrame(seconds);
    update();
}

void DisplayView::setFrameDemand(FrameDemand demand) {
    m_frameDemand = std::move(demand);
    lookAgain(0);
}

bool DisplayView::wantsFrames() const {
    return m_juggler->count() > 0 || (m_frameDemand && m_frameDemand());
}

void DisplayView::attachWindow(QQuickWindow *window) {
    disconnect(m_frameConnection);
    m_window = window;
    m_moving = false;
    m_pacer = FramePacer::of(window);
    if (m_pacer) {
        m_frameConnection =
            connect(m_pacer, &FramePacer::frameStarting, this, &DisplayView::onFrameStarting);
        update();
    }
    lookAgain(0);
}

bool DisplayView::canMove() const {
    return m_window && m_running && isVisible();
}

void DisplayView::onFrameStarting(double seconds) {
    if (!canMove() || !wantsFrames()) {
        if (std::exchange(m_moving, false))
            lookAgain(FramePacer::FrameInterval);
        return;
    }
    // The first frame after a pause starts the clock afresh.
    advanceFrame(std::exchange(m_moving, true) ? seconds : 0.0);
    m_pacer->requestFrame();
}

void DisplayView::lookAgain(double seconds) {
    if (!canMove() || m_moving) {
        m_lookAgain.stop();
        return;
    }
    m_lookAgain.start(int(std::ceil(seconds * 1000)));
}

void DisplayView::onLookAgain() {
    if (!canMove())
        return;
    if (wantsFrames())
        m_pacer->requestFrame();
    else
        lookAgain(FramePacer::FrameInterval);
}

QSGNode *DisplayView::updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *) {
    auto *node = static_cast<DisplayRootNode *>(oldNode);
    if (!node)
        node = new DisplayRootNode;
    node->setMatrix(QMatrix4x4(stageToItem()));
    m_batcher.clear();
    m_root->draw(m_batcher, RenderState());
    node->update(window(), m_batcher);
    m_lastBatchCount = m_batcher.batchCount();
    ++m_paintCount;
    return node;
}
