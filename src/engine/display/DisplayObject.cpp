#include "engine/display/DisplayObject.h"

#include "engine/display/DisplayObjectContainer.h"

#include <algorithm>
#include <cmath>

namespace {
bool nearlyEqual(qreal a, qreal b) {
    return std::abs(a - b) < 1e-9;
}
} // namespace

DisplayObject::DisplayObject(QObject *parent)
    : QObject(parent) {}

DisplayObject::~DisplayObject() {
    if (m_parent)
        m_parent->detach(this);
}

void DisplayObject::invalidateMatrix() {
    // A setter changes one component of the matrix last set, so the others must be known.
    ensureComponents();
    m_transformValid = false;
    m_matrixValid = false;
}

void DisplayObject::publishMatrix() {
    if (!m_bound)
        return;
    if (!m_matrixValid)
        updateMatrix();
    m_bound->m_matrix = m_matrix;
    m_bound->m_fresh = false;
}

void DisplayObject::bindMatrix(BoundMatrix *storage) {
    takeBoundMatrix();
    m_bound = storage;
    publishMatrix();
    publishDrawing();
}

void DisplayObject::publishDrawing() {
    if (!m_bound)
        return;
    m_bound->m_drawing = m_drawing;
    m_bound->m_quadTexture = quadTexture();
}

void DisplayObject::unbindMatrix() {
    takeBoundMatrix();
    m_bound = nullptr;
}

void DisplayObject::setX(qreal x) {
    invalidateMatrix();
    m_x = x;
    publishMatrix();
}

void DisplayObject::setY(qreal y) {
    invalidateMatrix();
    m_y = y;
    publishMatrix();
}

void DisplayObject::setPosition(qreal x, qreal y) {
    invalidateMatrix();
    m_x = x;
    m_y = y;
    publishMatrix();
}

void DisplayObject::setScaleX(qreal scale) {
    invalidateMatrix();
    m_scaleX = scale;
    publishMatrix();
}

void DisplayObject::setScaleY(qreal scale) {
    invalidateMatrix();
    m_scaleY = scale;
    publishMatrix();
}

void DisplayObject::setScale(qreal scale) {
    invalidateMatrix();
    m_scaleX = scale;
    m_scaleY = scale;
    publishMatrix();
}

void DisplayObject::setRotation(qreal radians) {
    invalidateMatrix();
    m_rotation = radians;
    publishMatrix();
}

void DisplayObject::setSkewX(qreal radians) {
    invalidateMatrix();
    m_skewX = radians;
    publishMatrix();
}

void DisplayObject::setSkewY(qreal radians) {
    invalidateMatrix();
    m_skewY = radians;
    publishMatrix();
}

void DisplayObject::setPivotX(qreal pivot) {
    invalidateMatrix();
    m_pivotX = pivot;
    publishMatrix();
}

void DisplayObject::setPivotY(qreal pivot) {
    invalidateMatrix();
    m_pivotY = pivot;
    publishMatrix();
}

void DisplayObject::setAlpha(qreal alpha) {
    m_alpha = std::clamp(alpha, 0.0, 1.0);
    updateDrawn();
}

void DisplayObject::setVisible(bool visible) {
    m_visible = visible;
    updateDrawn();
}

void DisplayObject::setTouchable(bool touchable) {
    m_touchable = touchable;
}

void DisplayObject::setColorTransform(const ColorTransform &transform) {
    m_colorTransform = transform;
    updateDrawn();
}

void DisplayObject::setBlendMode(std::optional<BlendMode> mode) {
    m_drawing.blend = mode;
    publishDrawing();
}

void DisplayObject::setName(const QString &name) {
    m_name = name;
}

void DisplayObject::removeFromParent(bool dispose) {
    if (m_parent)
        m_parent->removeChild(this, dispose);
    else if (dispose)
        this->dispose();
}

QTransform DisplayObject::transformationMatrix() const {
    takeBoundMatrix();
    if (m_transformValid)
        return m_transform;
    m_transformValid = true;
    if (!m_componentsValid) {
        m_transform = m_matrix.toTransform();
        return m_transform;
    }
    // Skew turns the x and y axes separately; rotation turns both.
    const qreal angleX = m_skewY + m_rotation;
    const qreal angleY = m_skewX + m_rotation;
    const qreal a = m_scaleX * std::cos(angleX);
    const qreal b = m_scaleX * std::sin(angleX);
    const qreal c = -m_scaleY * std::sin(angleY);
    const qreal d = m_scaleY * std::cos(angleY);
    m_transform = QTransform(a, b, c, d, m_x - m_pivotX * a - m_pivotY * c,
                             m_y - m_pivotX * b - m_pivotY * d);
    return m_transform;
}

void DisplayObject::updateMatrix() const {
    m_matrix = Affine2D::fromTransform(transformationMatrix());
    m_matrixValid = true;
}

void DisplayObject::setTransformationMatrix(const QTransform &matrix) {
    m_transform = matrix;
    m_transformValid = true;
    m_matrixValid = false;
    m_componentsValid = false;
    publishMatrix();
}

void DisplayObject::decomposeMatrix() const {
    const QTransform matrix = transformationMatrix();
    m_componentsValid = true;
    const qreal a = matrix.m11(), b = matrix.m12(), c = matrix.m21(), d = matrix.m22();
    m_x = matrix.dx();
    m_y = matrix.dy();
    m_pivotX = 0;
    m_pivotY = 0;
    m_scaleX = std::hypot(a, b);
    m_scaleY = std::hypot(c, d);
    const qreal angleX = std::atan2(b, a);
    const qreal angleY = std::atan2(-c, d);
    if (nearlyEqual(angleX, angleY)) {
        m_rotation = angleX;
        m_skewX = 0;
        m_skewY = 0;
    } else {
        m_rotation = 0;
        m_skewX = angleY;
        m_skewY = angleX;
    }
}

QTransform DisplayObject::transformationMatrixTo(const DisplayObject *targetSpace) const {
    if (targetSpace == this)
        return QTransform();
    if (targetSpace == m_parent && m_parent)
        return transformationMatrix();

    QTransform toTop;
    const DisplayObject *object = this;
    while (object) {
        if (object == targetSpace)
            return toTop;
        toTop = toTop * object->transformationMatrix();
        object = object->m_parent;
    }
    if (!targetSpace)
        return toTop;
    // The target is not an ancestor: go through the common top space.
    return toTop * targetSpace->transformationMatrixTo(nullptr).inverted();
}

QPointF DisplayObject::localToGlobal(const QPointF &localPoint) const {
    return globalTransform().map(localPoint);
}

QPointF DisplayObject::globalToLocal(const QPointF &globalPoint) const {
    return globalTransform().inverted().map(globalPoint);
}

QRectF DisplayObject::bounds(const DisplayObject *targetSpace) const {
    const QPointF origin = transformationMatrixTo(targetSpace).map(QPointF(0, 0));
    return QRectF(origin, QSizeF(0, 0));
}

qreal DisplayObject::width() const {
    return bounds(m_parent).width();
}

qreal DisplayObject::height() const {
    return bounds(m_parent).height();
}

void DisplayObject::setWidth(qreal width) {
    const qreal local = localBounds().width();
    if (local > 0)
        setScaleX(width / local);
}

void DisplayObject::setHeight(qreal height) {
    const qreal local = localBounds().height();
    if (local > 0)
        setScaleY(height / local);
}

DisplayObject *DisplayObject::hitTest(const QPointF &localPoint) {
    if (!m_visible || m_alpha <= 0 || !m_touchable || m_disposed)
        return nullptr;
    return hitsLocalPoint(localPoint) ? this : nullptr;
}

bool DisplayObject::hitsLocalPoint(const QPointF &) const {
    return false;
}

void DisplayObject::updateDrawn() {
    m_drawing.drawable = m_visible && !(m_alpha <= 0) && !m_disposed;
    m_drawing.colour = m_colorTransform;
    m_drawing.colour.alphaMultiplier *= float(m_alpha);
    m_drawing.plainColour = m_drawing.colour.isIdentity();
    publishDrawing();
}

void DisplayObject::render(DisplayBatcher &, const RenderState &) const {}

void DisplayObject::disposeChildren() {}

void DisplayObject::dispose() {
    if (m_disposed)
        return;
    m_disposed = true;
    updateDrawn();
    Q_EMIT disposed();
    removeFromParent();
    disposeChildren();
    deleteLater();
}
