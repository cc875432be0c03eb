#pragma once

#include <cmath>

// Sine and cosine of two angles at once, to float precision, for the axes of a bone
// (rotation, and rotation plus skew): the four results are the lanes of one vector, computed
// inline by the same instructions. glibc's sincos, one value at a time in double, costs
// several times as much for precision the floats it feeds cannot keep.
struct SinCos {
    float sin0, sin1, cos0, cos1;

    static SinCos of(float angle0, float angle1) {
        // Within this the quarter-turn count stays exact in the reduction; NaN and infinities
        // fail the test too and take the library's way.
        constexpr float reducible = 65536.0f;
        if (!(std::abs(angle0) < reducible && std::abs(angle1) < reducible))
            return {std::sin(angle0), std::sin(angle1), std::cos(angle0), std::cos(angle1)};
        using Floats = float __attribute__((vector_size(16)));
        using Ints = int __attribute__((vector_size(16)));
        const Floats x = {angle0, angle1, angle0, angle1};
        // Adding 1.5·2^23 rounds the count of quarter turns to an integer kept in the low
        // mantissa bits.
        constexpr float shift = 12582912.0f;
        const Floats shifted = x * 0.636619772367581343f + shift;
        const Floats turns = shifted - shift;
        // π/2 in three parts, the first two short enough that their products are exact.
        const Floats y = ((x - turns * 1.5703125f) - turns * 4.837512969970703125e-4f) -
                         turns * 7.54978995489188216e-8f;
        const Floats y2 = y * y;
        // Minimax polynomials on [−π/4, π/4].
        const Floats s =
            y + y * y2 * (-1.6666654611e-1f + y2 * (8.3321608736e-3f + y2 * -1.9515295891e-4f));
        const Floats c = 1.0f - 0.5f * y2 +
                         y2 * y2 *
                             (4.166664568298827e-2f +
                              y2 * (-1.388731625493765e-3f + y2 * 2.443315711809948e-5f));
        // A cosine is the sine a quarter turn on; odd quarters swap the two, the upper half
        // turns the sign.
        const Ints quarter =
            ((Ints)shifted - (Ints)Floats{shift, shift, shift, shift}) + Ints{0, 0, 1, 1};
        const Ints swap = (quarter & 1) != 0;
        const Ints picked = ((Ints)c & swap) | ((Ints)s & ~swap);
        const Floats v = (Floats)(picked ^ ((quarter & 2) << 30));
        return {v[0], v[1], v[2], v[3]};
    }
};
