#pragma once

#include "engine/display/Affine2D.h"
#include "engine/display/BlendMode.h"
#include "engine/display/ColorTransform.h"
#include "engine/display/RenderState.h"

#include <optional>

class Texture;

// What drawing reads of a display beside its matrix: whether it draws, its colour transform with
// its alpha folded in (and whether that changes nothing), and its own blend mode.
struct DisplayDrawing {
    bool drawable = true;
    bool plainColour = true;
    // None: the parent's.
    std::optional<BlendMode> blend;
    ColorTransform colour;

    // The state the display's geometry is drawn with, for its matrix `matrix`, on top of
    // `parentState`; false when it draws nothing.
    [[gnu::always_inline]] bool stateFor(const Affine2D &matrix, const RenderState &parentState,
                                         RenderState &state) const {
        if (!drawable)
            return false;
        state.matrix = matrix.then(parentState.matrix);
        // Beyond this no vertex lands anywhere drawable, and float vertices would turn to NaN.
        constexpr float MaxEntry = 1e15f;
        if (!state.matrix.isBoundedBy(MaxEntry))
            return false;
        // Most displays leave the colour alone, and their children then draw with their
        // parent's.
        state.colour = plainColour ? parentState.colour : colour.concatenated(parentState.colour);
        state.blend = blend.value_or(parentState.blend);
        return true;
    }
};

// A display's matrix kept in storage its owner lays out (see DisplayObject::bindMatrix()), so
// that an owner moving many displays every frame writes their matrices side by side instead of
// into each object. The display keeps a copy of what drawing reads of it here as well, so that
// the owner can fill its displays from this storage alone.
class BoundMatrix {
public:
    // As DisplayObject::setMatrix().
    void set(const Affine2D &matrix) {
        m_matrix = matrix;
        m_fresh = true;
    }

    // The display's matrix, as it is drawn.
    const Affine2D &matrix() const { return m_matrix; }
    const DisplayDrawing &drawing() const { return m_drawing; }
    // The texture the display draws over its quad as an image does, or null when it draws
    // anything else.
    const Texture *quadTexture() const { return m_quadTexture; }

private:
    friend class DisplayObject;
    Affine2D m_matrix;
    // Set by set() since the display last looked: its exact matrix and components are stale.
    bool m_fresh = false;
    const Texture *m_quadTexture = nullptr;
    DisplayDrawing m_drawing;
};
