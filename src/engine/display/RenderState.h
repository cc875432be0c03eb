#pragma once

#include "engine/display/Affine2D.h"
#include "engine/display/BlendMode.h"
#include "engine/display/ColorTransform.h"

// What a display object is drawn with once its ancestors are taken into account: the matrix
// from its local space to stage units, its colour (alpha folded into the alpha multiplier) and
// its blend mode.
struct RenderState {
    Affine2D matrix;
    ColorTransform colour;
    BlendMode blend;
};
