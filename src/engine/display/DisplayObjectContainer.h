#pragma once

#include "engine/display/DisplayObject.h"

#include <QList>

// A display object with children, drawn in child order (index 0 at the bottom). It is the
// QObject parent of its children.
class DisplayObjectContainer : public DisplayObject {
    Q_OBJECT

public:
    explicit DisplayObjectContainer(QObject *parent = nullptr);
    ~DisplayObjectContainer() override;

    int numChildren() const { return int(m_children.size()); }
    const QList<DisplayObject *> &children() const { return m_children; }
    DisplayObject *childAt(int index) const;
    int childIndex(const DisplayObject *child) const;
    // True for this object itself and for every descendant.
    bool contains(const DisplayObject *object) const;

    // Adds `child` on top (or at `index`), first taking it from its current parent. Adding an
    // ancestor of this container, or the container itself, is refused with nullptr.
    DisplayObject *addChild(DisplayObject *child);
    DisplayObject *addChildAt(DisplayObject *child, int index);
    // The removed child is handed back without a QObject parent, unless disposed.
    DisplayObject *removeChild(DisplayObject *child, bool dispose = false);
    DisplayObject *removeChildAt(int index, bool dispose = false);

    void setChildIndex(DisplayObject *child, int index);

    QRectF bounds(const DisplayObject *targetSpace) const override;
    DisplayObject *hitTest(const QPointF &localPoint) override;

protected:
    void render(DisplayBatcher &batcher, const RenderState &state) const override;
    void disposeChildren() override;

private:
    friend class DisplayObject;
    void detach(DisplayObject *child);

    QList<DisplayObject *> m_children;
};

// The plain container that display trees are built of.
using Sprite = DisplayObjectContainer;
