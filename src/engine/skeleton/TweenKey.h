#pragma once

#include "engine/skeleton/KeyEasing.h"

#include <array>

// One key of a tweened timeline (a bone channel or a slot's colour). Positions are frames.
struct TweenKey {
    static constexpr int MaxValues = 8;

    double start = 0.0;
    // Frames to the next key; for the last key, frames to the end of the animation.
    double length = 0.0;
    KeyEasing easing;
    // Turns requested toward the next key: 0 = the shortest way, ±N = that direction.
    int clockwise = 0;
    std::array<double, MaxValues> values{};
    // The change toward the next key's values, worked out when the data is read: toward the
    // first key's for the last key (the wrap), and for angles along the way the keys ask for.
    std::array<double, MaxValues> toNext{};
};
