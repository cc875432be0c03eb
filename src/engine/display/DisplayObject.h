#pragma once

#include "engine/display/Affine2D.h"
#include "engine/display/BlendMode.h"
#include "engine/display/BoundMatrix.h"
#include "engine/display/ColorTransform.h"
#include "engine/display/RenderState.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <optional>

class DisplayBatcher;
class DisplayObjectContainer;
class Texture;

// A node of the display tree: a transform (position, scale, skew, rotation in radians,
// pivot), opacity, a colour transform, visibility and a blend mode. Lengths are stage units
// (points); y points down and positive rotation turns clockwise.
//
// Ownership: a container owns its children (it is their QObject parent). Removing a child hands
// it back to the caller with no QObject parent. dispose() removes the object from its parent,
// disposes its children and deletes it later, so it may be called from any callback.
class DisplayObject : public QObject {
    Q_OBJECT

public:
    explicit DisplayObject(QObject *parent = nullptr);
    ~DisplayObject() override;

    qreal x() const {
        ensureComponents();
        return m_x;
    }
    void setX(qreal x);
    qreal y() const {
        ensureComponents();
        return m_y;
    }
    void setY(qreal y);
    void setPosition(qreal x, qreal y);
    qreal scaleX() const {
        ensureComponents();
        return m_scaleX;
    }
    void setScaleX(qreal scale);
    qreal scaleY() const {
        ensureComponents();
        return m_scaleY;
    }
    void setScaleY(qreal scale);
    void setScale(qreal scale);
    qreal rotation() const {
        ensureComponents();
        return m_rotation;
    }
    void setRotation(qreal radians);
    qreal skewX() const {
        ensureComponents();
        return m_skewX;
    }
    void setSkewX(qreal radians);
    qreal skewY() const {
        ensureComponents();
        return m_skewY;
    }
    void setSkewY(qreal radians);
    qreal pivotX() const {
        ensureComponents();
        return m_pivotX;
    }
    void setPivotX(qreal pivot);
    qreal pivotY() const {
        ensureComponents();
        return m_pivotY;
    }
    void setPivotY(qreal pivot);

    qreal alpha() const { return m_alpha; }
    void setAlpha(qreal alpha);
    bool isVisible() const { return m_visible; }
    void setVisible(bool visible);
    bool isTouchable() const { return m_touchable; }
    void setTouchable(bool touchable);
    const ColorTransform &colorTransform() const { return m_colorTransform; }
    void setColorTransform(const ColorTransform &transform);
    // None: inherit the parent's mode (normal at the top of the tree).
    std::optional<BlendMode> blendMode() const { return m_drawing.blend; }
    void setBlendMode(std::optional<BlendMode> mode);

    QString name() const { return m_name; }
    void setName(const QString &name);

    DisplayObjectContainer *parent() const { return m_parent; }
    void removeFromParent(bool dispose = false);

    // Local space to the parent's space.
    QTransform transformationMatrix() const;
    // Sets position, scale, skew and rotation from a matrix (the pivot becomes 0); the matrix is
    // kept exactly, and taken apart into those components only when one of them is read or
    // set, so that figures moved by matrices every frame never pay for it.
    void setTransformationMatrix(const QTransform &matrix);
    // The same matrix in floats, as it is drawn.
    const Affine2D &matrix() const {
        if (m_bound)
            return m_bound->m_matrix;
        if (!m_matrixValid)
            updateMatrix();
        return m_matrix;
    }
    // As setTransformationMatrix(), in floats: how figures set their displays every frame.
    void setMatrix(const Affine2D &matrix) {
        m_matrix = matrix;
        m_matrixValid = true;
        m_transformValid = false;
        m_componentsValid = false;
        if (m_bound) {
            m_bound->m_matrix = matrix;
            m_bound->m_fresh = false;
        }
    }
    // From now on the matrix lives in `storage`, which starts as the current matrix and must
    // outlive the binding: BoundMatrix::set() is setMatrix(), and every setter writes through
    // to it, as does every change to what drawing reads. Everything reads the same values as
    // without a binding.
    void bindMatrix(BoundMatrix *storage);
    // Takes the matrix back from the storage.
    void unbindMatrix();
    // Local space to the space of `targetSpace` (nullptr: the space of the topmost ancestor's
    // parent, i.e. stage units when the tree hangs in a DisplayView).
    QTransform transformationMatrixTo(const DisplayObject *targetSpace) const;
    QTransform globalTransform() const { return transformationMatrixTo(nullptr); }
    QPointF localToGlobal(const QPointF &localPoint) const;
    QPointF globalToLocal(const QPointF &globalPoint) const;

    // Axis-aligned bounds in the space of `targetSpace` (nullptr as above). An object that
    // draws nothing has an empty rectangle at its origin.
    virtual QRectF bounds(const DisplayObject *targetSpace) const;
    QRectF localBounds() const { return bounds(this); }
    QRectF globalBounds() const { return bounds(nullptr); }
    // Size in the parent's space; setting it changes the scale.
    qreal width() const;
    void setWidth(qreal width);
    qreal height() const;
    void setHeight(qreal height);

    // The deepest object under `localPoint` (in this object's space), or nullptr. Invisible,
    // fully transparent and untouchable objects and their subtrees are never hit.
    virtual DisplayObject *hitTest(const QPointF &localPoint);

    // Adds this object's geometry, on top of its parent's state, unless it is invisible or fully
    // transparent.
    void draw(DisplayBatcher &batcher, const RenderState &parentState) const {
        RenderState state;
        if (drawnState(parentState, state))
            render(batcher, state);
    }
    // The state draw() renders with on top of `parentState`, or false when the object draws
    // nothing.
    bool drawnState(const RenderState &parentState, RenderState &state) const {
        return m_drawing.stateFor(matrix(), parentState, state);
    }

    void dispose();
    bool isDisposed() const { return m_disposed; }

Q_SIGNALS:
    // Emitted once, at the start of dispose(), while the object is still intact.
    void disposed();

protected:
    // The geometry of this object alone (containers draw their children), with `state` already
    // combined with this object's own transform, colour and blend mode.
    virtual void render(DisplayBatcher &batcher, const RenderState &state) const;
    // Whether `localPoint` lies on this object's own drawn area; containers ask their children.
    virtual bool hitsLocalPoint(const QPointF &localPoint) const;
    virtual void disposeChildren();
    // The texture this object draws over its quad as an image does (see
    // BoundMatrix::quadTexture()); null for any other geometry.
    virtual const Texture *quadTexture() const { return nullptr; }
    // After quadTexture() changed.
    void quadTextureChanged() { publishDrawing(); }

private:
    friend class DisplayObjectContainer;
    void invalidateMatrix();
    // After a setter: a bound matrix is kept current.
    void publishMatrix();
    // Takes a matrix set into the binding since the last look.
    void takeBoundMatrix() const {
        if (m_bound && m_bound->m_fresh) {
            m_bound->m_fresh = false;
            m_matrix = m_bound->m_matrix;
            m_matrixValid = true;
            m_transformValid = false;
            m_componentsValid = false;
        }
    }
    void ensureComponents() const {
        takeBoundMatrix();
        if (!m_componentsValid)
            decomposeMatrix();
    }
    void decomposeMatrix() const;
    void updateMatrix() const;
    // After visibility, alpha, the colour transform or disposal changed.
    void updateDrawn();
    // Keeps a bound storage's copy of what drawing reads current.
    void publishDrawing();

    // What the per-frame setMatrix() writes and draw() reads first, within the object's first
    // cache line. The components, the exact matrix and the float matrix: whichever was set
    // last is valid, the others follow from it when asked for. While bound, the float matrix
    // is always valid and equal to the binding's unless that is fresh.
    mutable Affine2D m_matrix;
    mutable bool m_matrixValid = true;
    mutable bool m_transformValid = true;
    mutable bool m_componentsValid = true;
    bool m_visible = true;
    bool m_touchable = true;
    bool m_disposed = false;
    BoundMatrix *m_bound = nullptr;
    // What draw() reads beside the matrix, kept from the fields below; its flags and blend
    // mode within the first line too, since draw() reads them for every object.
    DisplayDrawing m_drawing;
    qreal m_alpha = 1;
    DisplayObjectContainer *m_parent = nullptr;
    ColorTransform m_colorTransform;
    mutable QTransform m_transform;
    mutable qreal m_x = 0, m_y = 0;
    mutable qreal m_scaleX = 1, m_scaleY = 1;
    mutable qreal m_rotation = 0, m_skewX = 0, m_skewY = 0;
    mutable qreal m_pivotX = 0, m_pivotY = 0;
    QString m_name;
};
