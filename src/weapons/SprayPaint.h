// The spray can's palette and the cell key of a paint tile on terrain.
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

inline constexpr int kSprayColours = 11;
inline constexpr int kPaintInstanceLimit = 60000;

// Palette entry ((i mod 11) + 11) mod 11: every integer maps to a colour.
glm::vec3 sprayColor(int index);

// The face a hit normal paints: axis of its largest component (x, then y, then
// z on ties) and sign (1 when positive).
struct PaintFace {
    int axis = 0;
    int sign = 0;
};
PaintFace paintFace(const glm::vec3& normal);

// The key of the 2 cm cell (5 cm deep along the face's axis) the point paints on
// that face: bit 0 set, bits 1..3 the face code, then 20 bits per coordinate.
uint64_t paintCellKey(const glm::vec3& point, const glm::vec3& normal);
