#include "engine/display/DisplayView.h"

#include "engine/display/DisplayRootNode.h"

#include <QQuickWindow>

#include <algorithm>
#include <cmath>
#include <utility>

DisplayView::DisplayView(QQuickItem *parent)
    : QQuickItem(parent)
    , m_root(new DisplayObjectContainer(this))
    , m_juggler(new Juggler(this)) {
    setFlag(ItemHasContents, true);
    m_pacer.setSingleShot(true);
    m_pacer.setTimerType(Qt::PreciseTimer);
    connect(&m_pacer, &QTimer::timeout, this, &DisplayView::onPace);
    connect(this, &QQuickItem::visibleChanged, this, [this] { pace(0); });
    // A signal rather than itemChange(): an item built with a parent joins its window inside the
    // base constructor, before this class's overrides exist.
    connect(this, &QQuickItem::windowChanged, this, &DisplayView::attachWindow);
    attachWindow(window());
}

DisplayView::~DisplayView() = default;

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
    m_frameTimer.invalidate();
    m_fixedStep.reset();
    pace(0);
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
    m_stepsThisFrame = m_fixedStep.frame(seconds);
    m_juggler->advanceTime(seconds);
    Q_EMIT enterFrame(seconds);
    update();
}

void DisplayView::setFrameDemand(FrameDemand demand) {
    m_frameDemand = std::move(demand);
    pace(0);
}

bool DisplayView::wantsFrames() const {
    return m_juggler->count() > 0 || (m_frameDemand && m_frameDemand());
}

void DisplayView::attachWindow(QQuickWindow *window) {
    if (m_window)
        disconnect(m_animatingConnection);
    m_window = window;
    m_frameTimer.invalidate();
    m_fixedStep.reset();
    m_frameAsked = false;
    m_pacer.stop();
    if (window) {
        // afterAnimating is emitted on the GUI thread once per frame, before synchronisation.
        m_animatingConnection =
            connect(window, &QQuickWindow::afterAnimating, this, &DisplayView::onAfterAnimating);
        update();
        pace(0);
    }
}

void DisplayView::pace(double seconds) {
    if (!m_window || !m_running || !isVisible() || m_frameAsked) {
        m_pacer.stop();
        return;
    }
    m_pacer.start(int(std::ceil(seconds * 1000)));
}

void DisplayView::onPace() {
    if (!m_window || !m_running || !isVisible())
        return;
    if (!wantsFrames()) {
        // Still: nothing is drawn, and the time until something moves again is not a frame's.
        m_idle = true;
        pace(FrameInterval);
        return;
    }
    if (std::exchange(m_idle, false)) {
        m_frameTimer.invalidate();
        m_fixedStep.reset();
    }
    const double seconds = m_frameTimer.isValid() ? double(m_frameTimer.nsecsElapsed()) / 1e9 : 0.0;
    m_frameTimer.restart();
    // The repaint asks the window for a frame; the next one is paced from when it is made.
    advanceFrame(seconds);
    m_frameAsked = true;
}

void DisplayView::onAfterAnimating() {
    if (!std::exchange(m_frameAsked, false))
        return;
    const double sinceLast =
        m_frameTimer.isValid() ? double(m_frameTimer.nsecsElapsed()) / 1e9 : 0.0;
    pace(std::max(0.0, m_fixedStep.untilDue() - sinceLast));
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
