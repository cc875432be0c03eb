#include "engine/skeleton/ArmatureDisplay.h"

#include "engine/display/BoundMatrix.h"
#include "engine/display/DisplayBatcher.h"

#include <algorithm>

void ArmatureDisplay::render(DisplayBatcher &batcher, const RenderState &state) const {
    const QList<DisplayObject *> &shown = children();
    const qsizetype placed = std::min(shown.size(), qsizetype(m_placed.size()));
    qsizetype i = 0;
    for (; i < placed; ++i) {
        const Placed &each = m_placed[size_t(i)];
        // Someone moved the children: the rest draw themselves.
        if (shown.at(i) != each.object)
            break;
        const Texture *texture = each.storage ? each.storage->quadTexture() : nullptr;
        RenderState drawn;
        if (!texture)
            each.object->draw(batcher, state);
        else if (each.storage->drawing().stateFor(each.storage->matrix(), state, drawn))
            batcher.addTexture(*texture, drawn);
    }
    for (; i < shown.size(); ++i)
        shown.at(i)->draw(batcher, state);
}
