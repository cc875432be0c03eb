#pragma once

#include <cmath>

// Sine and cosine of two angles at once, to float precision, for the axes of a bone
// (rotation, and rotation plus skew). Inline and branch-free for the angles a pose holds, so
// that the two evaluations overlap; glibc's sincos costs several times as much for precision
// the floats it feeds cannot keep.
struct SinCos {
    float sin0, cos0, sin1, cos1;

    static SinCos of(float angle0, float angle1) {
        SinCos result;
        // Past this the quarter-turn count leaves the integers the reduction uses; NaN and
        // infinities fail the test too.
        constexpr float reducible = 1e6f;
        if (std::abs(angle0) < reducible && std::abs(angle1) < reducible) {
            reduced(angle0, result.sin0, result.cos0);
            reduced(angle1, result.sin1, result.cos1);
        } else {
            result.sin0 = std::sin(angle0);
            result.cos0 = std::cos(angle0);
            result.sin1 = std::sin(angle1);
            result.cos1 = std::cos(angle1);
        }
        return result;
    }

private:
    static void reduced(float angle, float &sine, float &cosine) {
        // Quarter turns taken off in double, so the remainder keeps float precision.
        constexpr double quarter = 1.57079632679489661923;
        const double t = double(angle) * (1.0 / quarter);
        const int turns = int(t + (t >= 0.0 ? 0.5 : -0.5));
        const auto y = float(double(angle) - double(turns) * quarter);
        const float y2 = y * y;
        // Minimax polynomials on [−π/4, π/4].
        const float s =
            y + y * y2 * (-1.6666654611e-1f + y2 * (8.3321608736e-3f + y2 * -1.9515295891e-4f));
        const float c = 1.0f - 0.5f * y2 +
                        y2 * y2 *
                            (4.166664568298827e-2f +
                             y2 * (-1.388731625493765e-3f + y2 * 2.443315711809948e-5f));
        const int quadrant = turns & 3;
        const float sinBase = quadrant & 1 ? c : s;
        const float cosBase = quadrant & 1 ? s : c;
        sine = quadrant & 2 ? -sinBase : sinBase;
        cosine = (quadrant + 1) & 2 ? -cosBase : cosBase;
    }
};
