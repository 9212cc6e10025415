// Pieces the two voxel meshers share (models and terrain chunks): the corner
// order of a face and the mask of a cell's exposed faces.
#pragma once
#include <cstdint>
#include <cstring>

#include "voxel/SolidBytes.h"

// Corner offsets (du, dv) per side: index 0 is the - side, 1 the + side.
constexpr int kCornerDu[2][4] = {{0, 1, 1, 0}, {0, 1, 1, 0}};
constexpr int kCornerDv[2][4] = {{1, 1, 0, 0}, {0, 0, 1, 1}};

// The faces of a solid cell that touch an empty neighbour, as bit 2 * axis + side
// (0 for an empty cell). p points at the cell in a padded 0/1 solid array whose
// strides along x, y and z are st[0] (always 1), st[1] and st[2].
inline unsigned exposedFaceMask(const uint8_t* p, const int st[3]) {
    const unsigned mask = unsigned(p[-1] ^ 1) | unsigned(p[1] ^ 1) << 1 | unsigned(p[-st[1]] ^ 1) << 2 |
                          unsigned(p[st[1]] ^ 1) << 3 | unsigned(p[-st[2]] ^ 1) << 4 | unsigned(p[st[2]] ^ 1) << 5;
    return mask & (*p ? 0x3Fu : 0u);
}

// exposedFaceMask of eight cells of a row at once: byte k of the result is the
// mask of cell p + k. The padded array must hold only 0 and 1; reads p[-1] to
// p[8] and eight cells each way along y and z.
inline uint64_t exposedFaceMasks8(const uint8_t* p, const int st[3]) {
    const auto load = [](const uint8_t* q) {
        uint64_t v;
        std::memcpy(&v, q, 8);
        return v;
    };
    const uint64_t solid = load(p);
    if (solid == 0) return 0;
    // Each open neighbour sets its one bit in the byte of its cell; no bit
    // reaches past bit 5, so no byte spills into the next.
    const uint64_t open = (load(p - 1) ^ kFlagWord) | (load(p + 1) ^ kFlagWord) << 1 |
                          (load(p - st[1]) ^ kFlagWord) << 2 | (load(p + st[1]) ^ kFlagWord) << 3 |
                          (load(p - st[2]) ^ kFlagWord) << 4 | (load(p + st[2]) ^ kFlagWord) << 5;
    return open & (solid * 0x3Fu);
}

// How many of eight cells' masks (a byte each, as exposedFaceMasks8 gives them)
// hold the face toward `dir`: each byte's bit is 0 or 1, so their sum lands in
// the top byte.
inline int facesToward8(uint64_t masks, int dir) {
    return int((((masks >> dir) & kFlagWord) * kFlagWord) >> 56);
}

// Occlusion levels (0 darkest .. 3 open) of the four corners of the face of
// cell p toward `dir` (bit 2 * axis + side), from the cells around its neighbour
// in the layer in front of the face; same padded array and strides as above.
// Forced inline: it runs for every face, and a call costs a model's mesh ~6 %.
[[gnu::always_inline]] inline void faceCornerOcclusion(const uint8_t* solid, int p, const int st[3], int dir, int level[4]) {
    const int a = dir >> 1, side = dir & 1;
    const int n = p + (side ? st[a] : -st[a]);
    const int su = st[(a + 1) % 3], sv = st[(a + 2) % 3];
    const int uNeg = solid[n - su], uPos = solid[n + su];
    const int vNeg = solid[n - sv], vPos = solid[n + sv];
    const int cNN = solid[n - su - sv], cPN = solid[n + su - sv];
    const int cNP = solid[n - su + sv], cPP = solid[n + su + sv];
    for (int c = 0; c < 4; ++c) {
        const int du = kCornerDu[side][c], dv = kCornerDv[side][c];
        const int s1 = du ? uPos : uNeg;
        const int s2 = dv ? vPos : vNeg;
        const int cc = du ? (dv ? cPP : cPN) : (dv ? cNP : cNN);
        level[c] = (s1 && s2) ? 0 : 3 - s1 - s2 - cc;
    }
}

// Writes the two triangles of a quad whose four corners start at `base`,
// split along the diagonal whose corners are brighter together (occlusion
// levels per corner), so occlusion gradients do not crease. Returns the
// position after the six indices.
inline uint32_t* emitQuadIndices(uint32_t* out, uint32_t base, const int level[4]) {
    if (level[0] + level[2] < level[1] + level[3]) {
        out[0] = base + 1; out[1] = base + 2; out[2] = base + 3;
        out[3] = base + 1; out[4] = base + 3; out[5] = base;
    } else {
        out[0] = base; out[1] = base + 1; out[2] = base + 2;
        out[3] = base; out[4] = base + 2; out[5] = base + 3;
    }
    return out + 6;
}
