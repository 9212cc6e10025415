// Half-float conversion and the packing of instanced boxes for replays.
#include "replay/CompactInstance.h"

namespace {

uint32_t floatBits(float f) {
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

float bitsToFloat(uint32_t bits) {
    float f = 0.0f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

} // namespace

uint16_t floatToHalf(float value) {
    const uint32_t bits = floatBits(value);
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
    const uint32_t magnitude = bits & 0x7FFFFFFFu;

    if (magnitude > 0x7F800000u) {
        // NaN: keep the top payload bits and force a quiet NaN so it never turns into infinity.
        return static_cast<uint16_t>(sign | 0x7E00u | ((magnitude >> 13) & 0x3FFu));
    }
    // 65520 lies half-way between the largest half (65504) and the next step, and
    // ties go away from zero: everything from there on overflows.
    if (magnitude >= 0x477FF000u) return static_cast<uint16_t>(sign | 0x7C00u);

    if (magnitude >= 0x38800000u) {  // at least 2^-14: a normal half
        const uint32_t exponent = (magnitude >> 23) - 112u;
        const uint32_t mantissa = magnitude & 0x7FFFFFu;
        uint32_t half = (exponent << 10) | (mantissa >> 13);
        if (mantissa & 0x1000u) ++half;  // the first dropped bit set: half-way or above, round up
        return static_cast<uint16_t>(sign | half);
    }
    if (magnitude < 0x33000000u) return sign;  // below 2^-25: nearer to zero than to 2^-24

    // A subnormal half counts steps of 2^-24.
    const uint32_t exponent = magnitude >> 23;
    const uint32_t mantissa = (magnitude & 0x7FFFFFu) | 0x800000u;
    const uint32_t shift = 126u - exponent;  // 14..24
    uint32_t half = mantissa >> shift;
    if ((mantissa >> (shift - 1u)) & 1u) ++half;
    return static_cast<uint16_t>(sign | half);
}

float halfToFloat(uint16_t half) {
    const uint32_t sign = static_cast<uint32_t>(half & 0x8000u) << 16;
    const uint32_t exponent = (half >> 10) & 0x1Fu;
    uint32_t mantissa = half & 0x3FFu;
    if (exponent == 0x1Fu) return bitsToFloat(sign | 0x7F800000u | (mantissa << 13));
    if (exponent != 0) return bitsToFloat(sign | ((exponent + 112u) << 23) | (mantissa << 13));
    if (mantissa == 0) return bitsToFloat(sign);
    // Subnormal: normalise into a float exponent.
    uint32_t e = 113u;
    while ((mantissa & 0x400u) == 0) {
        mantissa <<= 1;
        --e;
    }
    return bitsToFloat(sign | (e << 23) | ((mantissa & 0x3FFu) << 13));
}

CompactInstance packInstance(const ModelInstance& instance) {
    CompactInstance c;
    c.translation[0] = instance.model[3][0];
    c.translation[1] = instance.model[3][1];
    c.translation[2] = instance.model[3][2];
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row) c.linear[column * 3 + row] = floatToHalf(instance.model[column][row]);
    for (int k = 0; k < 4; ++k) c.color[k] = floatToHalf(instance.color[k]);
    return c;
}

ModelInstance unpackInstance(const CompactInstance& c) {
    ModelInstance out;
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 3; ++row) out.model[column][row] = halfToFloat(c.linear[column * 3 + row]);
        out.model[column][3] = 0.0f;
    }
    out.model[3] = glm::vec4(c.translation[0], c.translation[1], c.translation[2], 1.0f);
    for (int k = 0; k < 4; ++k) out.color[k] = halfToFloat(c.color[k]);
    return out;
}
