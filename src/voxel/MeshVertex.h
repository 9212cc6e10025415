// The one vertex layout of every mesh in the game, CPU side, with no GL dependency.
//
// 20 bytes, no gaps: position (3 floats, metres), face normal (3 signed bytes, the
// face's axis +-127, then a zero pad byte), colour R, G, B and ambient-occlusion
// brightness (4 unsigned bytes). The renderer binds attribute 0 = 3 floats at 0,
// attribute 1 = 3 normalised signed bytes at 12, attribute 2 = 4 normalised unsigned
// bytes at 16, stride 20. Indices are 32-bit, three per counter-clockwise triangle.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct MeshVertex {
    float pos[3];
    int8_t normal[3];
    uint8_t pad;
    uint8_t color[3];
    uint8_t ao;
};

static_assert(sizeof(MeshVertex) == 20, "MeshVertex must stay 20 bytes");
static_assert(offsetof(MeshVertex, normal) == 12, "normal at byte 12");
static_assert(offsetof(MeshVertex, color) == 16, "colour at byte 16");
static_assert(offsetof(MeshVertex, ao) == 19, "brightness at byte 19");

// A mesh on the CPU: what the mesher fills and the renderer uploads.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
};
