#pragma once

#include "engine/display/DisplayObjectContainer.h"

#include <vector>

class BoundMatrix;

// The container of an armature's shown slot displays. Its armature tells it which displays it
// placed at the bottom, in draw order, and where each keeps what drawing reads of it; while
// those children are where it was told, images among them are filled from that storage, one
// after another, without reaching into each object. Everything else draws as in any container,
// so the geometry is the same either way.
class ArmatureDisplay final : public DisplayObjectContainer {
    Q_OBJECT

public:
    struct Placed {
        const DisplayObject *object = nullptr;
        // Null: drawn as the object draws itself.
        const BoundMatrix *storage = nullptr;
    };
    using DisplayObjectContainer::DisplayObjectContainer;

    // Every placed object must stay alive and bound to its storage until the next call.
    void setPlaced(std::vector<Placed> placed) { m_placed = std::move(placed); }
    // Forgets them, as when a slot's display changed.
    void clearPlaced() { m_placed.clear(); }

protected:
    void render(DisplayBatcher &batcher, const RenderState &state) const override;

private:
    std::vector<Placed> m_placed;
};
