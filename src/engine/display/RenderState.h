#pragma once

#include "engine/display/BlendMode.h"
#include "engine/display/ColorTransform.h"

#include <QTransform>

// What a display object is drawn with once its ancestors are taken into account: the matrix
// from its local space to stage units, its colour (alpha folded into the alpha multiplier) and
// its blend mode.
struct RenderState {
    QTransform matrix;
    ColorTransform colour;
    BlendMode blend;
};
