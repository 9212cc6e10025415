// Sine and cosine for the code that builds thousands of box instances a frame
// (fish, the seaplane's moving parts), where two library calls per part would
// cost more than the part itself. Plain arithmetic without branches or calls, so
// a loop over many angles is done several lanes at once. Within a couple of
// float ulps of std::sin and std::cos.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

struct SinCos {
    float s, c;
};

// sin r and cos r for |r| <= π/4 (beyond it the error grows quickly): the two
// short series alone. Hinged parts and lamp swings turn within this range.
inline SinCos smallSinCos(float r) {
    const float r2 = r * r;
    const float s = r + r * r2 * (-1.6666654611e-1f + r2 * (8.3321608736e-3f + r2 * -1.9515295891e-4f));
    const float c = 1.0f - 0.5f * r2 +
                    r2 * r2 * (4.166664568298827e-2f + r2 * (-1.388731625493765e-3f + r2 * 2.443315711809948e-5f));
    return {s, c};
}

// sin and cos of k·π/2 + r from those of r.
inline SinCos quarterTurns(const SinCos& v, int32_t k) {
    uint32_t s, c;
    std::memcpy(&s, &v.s, 4);
    std::memcpy(&c, &v.c, 4);
    const uint32_t odd = 0u - uint32_t(k & 1);  // all ones in quarters 1 and 3: sin and cos trade places
    const uint32_t sOut = ((c & odd) | (s & ~odd)) ^ (uint32_t(k & 2) << 30);      // negative in quarters 2, 3
    const uint32_t cOut = ((s & odd) | (c & ~odd)) ^ (uint32_t((k + 1) & 2) << 30);  // negative in quarters 1, 2
    SinCos out;
    std::memcpy(&out.s, &sOut, 4);
    std::memcpy(&out.c, &cOut, 4);
    return out;
}

// x with every bit cleared when |x| is above the bound's bit pattern (also
// infinities and NaN): such arguments count as 0.
inline float zeroBeyond(float x, uint32_t boundBits) {
    uint32_t bits;
    std::memcpy(&bits, &x, 4);
    bits &= (bits & 0x7FFFFFFFu) <= boundBits ? 0xFFFFFFFFu : 0u;
    std::memcpy(&x, &bits, 4);
    return x;
}

// sin x and cos x for any angle: x = k·π/2 + r with |r| <= π/4 (reduced in
// double, so it stays exact far out), the series of r, then the
// quarter turn k by swapping and flipping signs. Past ±1.5·10^7 a float holds no
// angle any more; such arguments, infinities and NaN count as 0. The choices are
// made on the bits: float comparisons would keep a loop from running lanes at once.
inline SinCos sinCos(float x) {
    x = zeroBeyond(x, 0x4B64E1C0u);  // |x| <= 1.5e7
    const double q = double(x) * 0.63661977236758134;  // 2/π
    const int32_t k = int32_t(q + std::copysign(0.5, q));
    const float r = float(double(x) - double(k) * 1.5707963267948966);
    return quarterTurns(smallSinCos(r), k);
}

// sinCos reduced in float arithmetic, which runs twice as many lanes at once as
// the reduction in double: within a few float ulps of std::sin and std::cos up
// to |x| = 10^5; beyond, its error grows with the spacing of floats around x
// (about |x|·6·10^-8 rad), the uncertainty such an argument carries anyway.
// Past ±2^22 rad, infinities and NaN count as 0. For angles that grow with
// time, like the wiggle of a fish that has swum for hours.
inline SinCos floatSinCos(float x) {
    x = zeroBeyond(x, 0x4A800000u);  // |x| <= 2^22
    const float q = x * 0.63661977f;                     // 2/π
    const float k = (q + 12582912.0f) - 12582912.0f;     // q to the nearest integer (1.5·2^23 added and taken)
    // π/2 in three parts, the first two short enough that k times them is exact.
    const float r = ((x - k * 1.5703125f) - k * 4.837512969970703125e-4f) - k * 7.54978995489188216e-8f;
    return quarterTurns(smallSinCos(r), int32_t(k));
}

// atan2(y, x) without the library call, for angles read once a frame where the
// call costs more than the rest of the work around it (the cockpit view's
// roll). The ratio of the smaller to the larger of |x| and |y| is brought
// within tan(π/8) of 0 or 1, a short odd series gives its angle, and the octant
// is restored. Within 3·10^-7 rad of the exact angle everywhere. Both zero,
// infinities and NaN go to the library, which has the rules for them.
inline float fastAtan2(float y, float x) {
    constexpr float kPi = 3.14159265358979f, kHalfPi = 1.57079632679490f, kQuarterPi = 0.785398163397448f;
    const float ax = std::fabs(x), ay = std::fabs(y);
    const float hi = ax > ay ? ax : ay, lo = ax > ay ? ay : ax;
    if (!(hi > 0.0f) || !(hi <= 3.4028235e38f)) return std::atan2(y, x);
    float t = lo / hi, base = 0.0f;
    if (t > 0.41421356f) {  // tan(π/8): turn the angle back by π/4
        t = (t - 1.0f) / (t + 1.0f);
        base = kQuarterPi;
    }
    const float z = t * t;
    float a = base + ((((8.05374449538e-2f * z - 1.38776856032e-1f) * z + 1.99777106478e-1f) * z -
                       3.33329491539e-1f) * z * t + t);
    if (ay > ax) a = kHalfPi - a;
    if (x < 0.0f) a = kPi - a;
    return std::signbit(y) ? -a : a;
}
