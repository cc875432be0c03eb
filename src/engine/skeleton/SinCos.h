#pragma once

#include <cmath>

// Sine and cosine of two angles at once, for the axes of a bone (rotation, and rotation plus
// skew): both angles go through the same inline instructions as the two lanes of a vector,
// where glibc's sincos takes one value at a time through a call.
struct SinCos {
    double sin0, sin1, cos0, cos1;

    [[gnu::always_inline]] static SinCos of(double angle0, double angle1) {
        // Within this the quarter-turn count stays exact in the reduction; NaN and infinities
        // fail the test too and take the library's way.
        constexpr double reducible = 1e6;
        if (!(std::abs(angle0) < reducible && std::abs(angle1) < reducible))
            return {std::sin(angle0), std::sin(angle1), std::cos(angle0), std::cos(angle1)};
        // Both angles in one SSE2 register; their sines and cosines come from one reduction.
        using Pair = double __attribute__((vector_size(16)));
        using Bits = long long __attribute__((vector_size(16)));
        const Pair x = {angle0, angle1};
        // Adding 1.5·2^52 rounds the count of quarter turns to an integer kept in the low
        // mantissa bits.
        constexpr double shift = 6755399441055744.0;
        const Pair shifted = x * 0.63661977236758134308 + shift;
        const Pair turns = shifted - shift;
        // π/2 in two parts, the first short enough that its products are exact.
        const Pair y = (x - turns * 1.57079632673412561417) - turns * 6.07710050650619224932e-11;
        const Pair y2 = y * y;
        // Polynomials to the 11th and 12th powers, fitted to the sine and cosine on [−π/4, π/4]
        // (Chebyshev fits, within 2e-14 there). Evaluated in pairs of terms (Estrin's scheme)
        // rather than nested, so that the chain of dependent operations stays short.
        const Pair y4 = y2 * y2;
        const Pair y8 = y4 * y4;
        const Pair s = y + y * y2 *
                               ((-0.16666666666663885933 + y2 * 0.0083333333310792230779) +
                                y4 * (-0.00019841266916985965554 + y2 * 2.7555990929565318647e-6) +
                                y8 * -2.4805636241834762561e-8);
        const Pair c = (1.0 + y2 * (-1.0 / 2)) +
                       y4 * ((0.041666666666664678604 + y2 * -0.0013888888887277342899) +
                             y4 * (0.000024801585210990515948 + y2 * -2.7556369695573006221e-7) +
                             y8 * 2.0700600483433117729e-9);
        // Odd quarters swap sine and cosine; the upper half turn negates the sine, and the
        // cosine a quarter later.
        const Bits quarter = (Bits)shifted - (Bits)Pair{shift, shift};
        const Bits odd = -(quarter & 1);
        const Bits sine = ((Bits)c & odd) | ((Bits)s & ~odd);
        const Bits cosine = ((Bits)s & odd) | ((Bits)c & ~odd);
        const Pair sines = (Pair)(sine ^ ((quarter & 2) << 62));
        const Pair cosines = (Pair)(cosine ^ (((quarter + 1) & 2) << 62));
        return {sines[0], sines[1], cosines[0], cosines[1]};
    }
};
