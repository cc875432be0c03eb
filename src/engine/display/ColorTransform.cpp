#include "engine/display/ColorTransform.h"

ColorTransform ColorTransform::concatenated(const ColorTransform &outer) const {
    ColorTransform result;
    result.redMultiplier = redMultiplier * outer.redMultiplier;
    result.greenMultiplier = greenMultiplier * outer.greenMultiplier;
    result.blueMultiplier = blueMultiplier * outer.blueMultiplier;
    result.alphaMultiplier = alphaMultiplier * outer.alphaMultiplier;
    result.redOffset = redOffset * outer.redMultiplier + outer.redOffset;
    result.greenOffset = greenOffset * outer.greenMultiplier + outer.greenOffset;
    result.blueOffset = blueOffset * outer.blueMultiplier + outer.blueOffset;
    result.alphaOffset = alphaOffset * outer.alphaMultiplier + outer.alphaOffset;
    return result;
}
