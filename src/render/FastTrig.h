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

// sin x and cos x for any angle: x = k·π/2 + r with |r| <= π/4 (reduced in
// double, so it stays exact far out), the series of r, then the
// quarter turn k by swapping and flipping signs. Past ±1.5·10^7 a float holds no
// angle any more; such arguments, infinities and NaN count as 0. The choices are
// made on the bits: float comparisons would keep a loop from running lanes at once.
inline SinCos sinCos(float x) {
    uint32_t bits;
    std::memcpy(&bits, &x, 4);
    const uint32_t inRange = (bits & 0x7FFFFFFFu) <= 0x4B64E1C0u ? 0xFFFFFFFFu : 0u;  // |x| <= 1.5e7
    bits &= inRange;
    std::memcpy(&x, &bits, 4);
    const double q = double(x) * 0.63661977236758134;  // 2/π
    const int32_t k = int32_t(q + std::copysign(0.5, q));
    const float r = float(double(x) - double(k) * 1.5707963267948966);
    const SinCos v = smallSinCos(r);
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
