#pragma once

#include <QtGlobal>

#include <bit>
#include <cmath>

// Sine and cosine of one angle in a few multiplications and without a branch, so that the
// particle loops run as vectors (the library's sincosf cost a quarter of a particle frame).
// The angle is reduced to the nearest quarter turn, then both series are summed; the error
// stays below that of the float angle itself. Angles beyond a million radians give bounded
// nonsense rather than NaN.
inline void sineCosine(float angle, float &sine, float &cosine) {
    // Adding 1.5 · 2^23 rounds to a whole number of quarter turns, which then sits in the low
    // bits of the sum.
    constexpr float roundingShift = 12582912.0f;
    constexpr auto halfPi = float(M_PI / 2);
    constexpr auto halfPiRest = float(M_PI / 2 - double(halfPi));
    const float shifted = angle * float(2 / M_PI) + roundingShift;
    const auto turn = std::bit_cast<quint32>(shifted);
    const float quarters = shifted - roundingShift;
    const float r =
        std::min(std::max(angle - quarters * halfPi - quarters * halfPiRest, -0.8f), 0.8f);
    const float r2 = r * r;
    const float s =
        r + r * r2 * (-1.0f / 6 + r2 * (1.0f / 120 + r2 * (-1.0f / 5040 + r2 * (1.0f / 362880))));
    const float c =
        1.0f + r2 * (-0.5f + r2 * (1.0f / 24 + r2 * (-1.0f / 720 +
                                                     r2 * (1.0f / 40320 - r2 * (1.0f / 3628800)))));
    // The quadrant swaps and signs the two series.
    const quint32 odd = quint32(0) - (turn & 1);
    const auto sBits = std::bit_cast<quint32>(s);
    const auto cBits = std::bit_cast<quint32>(c);
    const quint32 sineBits = (sBits & ~odd) | (cBits & odd);
    const quint32 cosineBits = (cBits & ~odd) | (sBits & odd);
    sine = std::bit_cast<float>(sineBits ^ ((turn & 2) << 30));
    cosine = std::bit_cast<float>(cosineBits ^ (((turn + 1) & 2) << 30));
}
