#pragma once

// A colour change applied to the unpremultiplied colour of every drawn pixel:
// result = colour × multiplier + offset, per channel, all in the range 0–1 (an offset of 1 is
// the 255 of an 8-bit channel).
struct ColorTransform {
    float redMultiplier = 1.0f;
    float greenMultiplier = 1.0f;
    float blueMultiplier = 1.0f;
    float alphaMultiplier = 1.0f;
    float redOffset = 0.0f;
    float greenOffset = 0.0f;
    float blueOffset = 0.0f;
    float alphaOffset = 0.0f;

    bool isIdentity() const { return *this == ColorTransform(); }

    // This transform applied first, then `outer` (the transform of an enclosing display).
    ColorTransform concatenated(const ColorTransform &outer) const {
        return {redMultiplier * outer.redMultiplier,
                greenMultiplier * outer.greenMultiplier,
                blueMultiplier * outer.blueMultiplier,
                alphaMultiplier * outer.alphaMultiplier,
                redOffset * outer.redMultiplier + outer.redOffset,
                greenOffset * outer.greenMultiplier + outer.greenOffset,
                blueOffset * outer.blueMultiplier + outer.blueOffset,
                alphaOffset * outer.alphaMultiplier + outer.alphaOffset};
    }

    friend bool operator==(const ColorTransform &, const ColorTransform &) = default;
};
