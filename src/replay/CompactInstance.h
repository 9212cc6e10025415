// The 40-byte form in which a replay keeps one instanced box: the translation as
// floats, the rest of the transform and the colour as IEEE 754 half floats. Two
// compact instances are equal when their 40 bytes are; every byte is defined.
//
// floatToHalf rounds to nearest with ties away from zero, overflows to infinity and
// keeps NaN a NaN; halfToFloat is exact.
#pragma once
#include <cstdint>
#include <cstring>

#include "render/Mesh.h"

struct CompactInstance {
    float translation[3] = {0.0f, 0.0f, 0.0f};
    uint16_t linear[9] = {};  // columns 0, 1, 2 of the 3 x 3 part, x y z each
    uint16_t color[4] = {};   // r g b a
    uint16_t pad = 0;         // always zero, so byte equality is value equality
};
static_assert(sizeof(CompactInstance) == 40, "compact instances are 40 bytes");

inline bool operator==(const CompactInstance& a, const CompactInstance& b) {
    return std::memcmp(&a, &b, sizeof(CompactInstance)) == 0;
}

uint16_t floatToHalf(float value);
float halfToFloat(uint16_t half);

CompactInstance packInstance(const ModelInstance& instance);
ModelInstance unpackInstance(const CompactInstance& compact);
