#include "engine/display/DisplayObjectContainer.h"

#include "engine/EngineLogging.h"

DisplayObjectContainer::DisplayObjectContainer(QObject *parent)
    : DisplayObject(parent) {}

DisplayObjectContainer::~DisplayObjectContainer() {
    // Children are deleted as QObject children after this destructor; they must not call back
    // into a half-destroyed container.
    for (DisplayObject *child : std::as_const(m_children))
        child->m_parent = nullptr;
    m_children.clear();
}

DisplayObject *DisplayObjectContainer::childAt(int index) const {
    return index >= 0 && index < m_children.size() ? m_children.at(index) : nullptr;
}

int DisplayObjectContainer::childIndex(const DisplayObject *child) const {
    return int(m_children.indexOf(const_cast<DisplayObject *>(child)));
}

bool DisplayObjectContainer::contains(const DisplayObject *object) const {
    for (const DisplayObject *current = object; current; current = current->parent()) {
        if (current == this)
            return true;
    }
    return false;
}

DisplayObject *DisplayObjectContainer::addChild(DisplayObject *child) {
    return addChildAt(child, numChildren() - (child && child->parent() == this ? 1 : 0));
}

DisplayObject *DisplayObjectContainer::addChildAt(DisplayObject *child, int index) {
    if (!child || child->isDisposed())
        return nullptr;
    const DisplayObjectContainer *asContainer = qobject_cast<DisplayObjectContainer *>(child);
    if (asContainer && asContainer->contains(this)) {
        qCWarning(lcEngineDisplay) << "refusing to add a display object to its own subtree";
        return nullptr;
    }
    if (child->parent() == this) {
        setChildIndex(child, index);
        return child;
    }
    if (index < 0 || index > numChildren()) {
        qCWarning(lcEngineDisplay) << "child index" << index << "out of range";
        return nullptr;
    }
    if (child->parent())
        child->parent()->removeChild(child);
    m_children.insert(index, child);
    child->m_parent = this;
    child->QObject::setParent(this);
    return child;
}

void DisplayObjectContainer::detach(DisplayObject *child) {
    m_children.removeOne(child);
    child->m_parent = nullptr;
}

DisplayObject *DisplayObjectContainer::removeChild(DisplayObject *child, bool dispose) {
    if (!child || child->parent() != this)
        return nullptr;
    detach(child);
    child->QObject::setParent(nullptr);
    if (dispose)
        child->dispose();
    return child;
}

DisplayObject *DisplayObjectContainer::removeChildAt(int index, bool dispose) {
    return removeChild(childAt(index), dispose);
}

void DisplayObjectContainer::setChildIndex(DisplayObject *child, int index) {
    const int current = childIndex(child);
    if (current < 0 || index < 0 || index >= numChildren())
        return;
    m_children.move(current, index);
}

QRectF DisplayObjectContainer::bounds(const DisplayObject *targetSpace) const {
    if (m_children.isEmpty())
        return DisplayObject::bounds(targetSpace);
    QRectF united;
    bool first = true;
    for (const DisplayObject *child : m_children) {
        const QRectF childBounds = child->bounds(targetSpace);
        united = first ? childBounds : united.united(childBounds);
        first = false;
    }
    return united;
}

DisplayObject *DisplayObjectContainer::hitTest(const QPointF &localPoint) {
    if (!isVisible() || alpha() <= 0 || !isTouchable() || isDisposed())
        return nullptr;
    for (qsizetype i = m_children.size() - 1; i >= 0; --i) {
        DisplayObject *child = m_children.at(i);
        bool invertible = false;
        const QTransform toChild = child->transformationMatrix().inverted(&invertible);
        if (!invertible)
            continue;
        if (DisplayObject *hit = child->hitTest(toChild.map(localPoint)))
            return hit;
    }
    return nullptr;
}

void DisplayObjectContainer::render(DisplayBatcher &batcher, const RenderState &state) const {
    const qsizetype count = m_children.size();
    for (qsizetype i = 0; i < count; ++i) {
        // Children lie apart in memory: ask for the next one while this one draws.
        if (i + 1 < count)
            __builtin_prefetch(m_children.at(i + 1));
        m_children.at(i)->draw(batcher, state);
    }
}

void DisplayObjectContainer::disposeChildren() {
    // dispose() takes each child out of the list.
    while (!m_children.isEmpty())
        m_children.last()->dispose();
}
