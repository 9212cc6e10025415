// Chunk meshes: one quad per visible voxel face, in world coordinates, with
// per-corner ambient occlusion read from the whole grid (so chunk borders show
// no seams) and the voxel's procedural colour.
//
// The bottom of the world is never drawn; faces toward the grid's sides and top
// are. Corner order and the quad split follow the model mesher: the positive face
// takes its corners (0,0), (1,0), (1,1), (0,1) in its plane, the negative face the
// reverse, and the quad is cut along the diagonal whose corners are brighter
// together, so occlusion gradients do not crease.
#include "voxel/FaceMask.h"
#include "voxel/SolidBytes.h"
#include "terrain/Terrain.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kPad = kChunkSize + 2;  // the chunk with a one-voxel border
constexpr int kPadCells = kPad * kPad * kPad;

// The terrain's own brightness per occlusion level: trunc({0.45, 0.64, 0.83, 1} * 255).
constexpr uint8_t kTerrainAo[4] = {114, 163, 211, 255};

// Solid flags of the chunk and its border, x fastest, then z, then y. Below the
// world counts as solid (no bottom faces, occluding); beyond the grid's sides and
// top, and in columns that are not resident, as empty. Kept per thread.
struct PaddedChunk {
    uint8_t solid[kPadCells];
    uint8_t faceMask[kChunkSize * kChunkSize * kChunkSize];
    uint8_t rowFill[kPad * kPad];  // per padded row (z, then y): kRowEmpty, kRowMixed or kRowFull
};

constexpr uint8_t kRowEmpty = 0, kRowMixed = 1, kRowFull = 2;

uint8_t& rowFill(PaddedChunk& p, int py, int pz) { return p.rowFill[pz + kPad * py]; }

uint8_t* padRow(PaddedChunk& p, int py, int pz) { return &p.solid[kPad * (pz + kPad * py)]; }

uint8_t borderCell(const Terrain& t, int32_t x, int32_t y, int32_t z) {
    if (y < 0) return 1;
    if (x < 0 || z < 0 || x >= t.nx || z >= t.nz || y >= t.ny) return 0;
    return t.rawCell(x, y, z) != 0;
}

// Fills the padded flags; false when the chunk holds no solid voxel.
bool fillPadded(const Terrain& t, const TerrainChunk& c, PaddedChunk& p) {
    const int32_t x0 = c.cx * kChunkSize, y0 = c.cy * kChunkSize, z0 = c.cz * kChunkSize;
    const int32_t insideX = std::clamp(t.nx - x0, 0, kChunkSize);
    bool any = false;
    for (int py = 0; py < kPad; ++py) {
        const int32_t gy = y0 + py - 1;
        for (int pz = 0; pz < kPad; ++pz) {
            const int32_t gz = z0 + pz - 1;
            uint8_t* row = padRow(p, py, pz);
            uint8_t& fill = rowFill(p, py, pz);
            if (gy < 0) {
                std::memset(row, 1, kPad);
                fill = kRowFull;
                continue;
            }
            fill = kRowEmpty;
            if (gy >= t.ny || gz < 0 || gz >= t.nz) {
                std::memset(row, 0, kPad);
                continue;
            }
            row[0] = borderCell(t, x0 - 1, gy, gz);
            row[kPad - 1] = borderCell(t, x0 + kChunkSize, gy, gz);
            std::memset(row + 1, 0, kChunkSize);
            const int ends = row[0] + row[kPad - 1];
            if (ends != 0) fill = kRowMixed;
            // Border rows in z belong to the neighbouring column, which may be absent.
            if (insideX == 0 || (t.streamed && !t.isChunkColumnLoaded(x0, gz))) continue;
            const uint8_t* src = &t.voxels[size_t(t.cellIndex(x0, gy, gz))];
            const int solidCount = solidFlags(src, row + 1, insideX);
            const uint8_t seen = solidCount != 0;
            if (seen) fill = ends == 2 && solidCount == kChunkSize ? kRowFull : kRowMixed;
            // Border rows belong to neighbours; only the chunk's own voxels count.
            if (py >= 1 && py <= kChunkSize && pz >= 1 && pz <= kChunkSize && seen) any = true;
        }
    }
    return any;
}

} // namespace

void Terrain::buildChunkMesh(int chunkIndex, std::vector<MeshVertex>& vertices, std::vector<uint32_t>& indices) const {
    // The arrays are sized to the faces below without being emptied first: every
    // element is written, and growing from the last chunk's size clears only the
    // elements it adds.
    const auto empty = [&] {
        vertices.clear();
        indices.clear();
    };
    if (chunkIndex < 0 || size_t(chunkIndex) >= chunks.size()) return empty();
    const TerrainChunk& chunk = chunks[size_t(chunkIndex)];
    // The game library's per-thread scratch is "initial-exec" throughout: the
    // library is loaded with the program, so a thread reaches its copy without a
    // lookup call per use (the sanitizer build wraps that call at some cost).
    [[gnu::tls_model("initial-exec")]] thread_local PaddedChunk pad;
    if (!fillPadded(*this, chunk, pad)) return empty();

    const int32_t x0 = chunk.cx * kChunkSize, y0 = chunk.cy * kChunkSize, z0 = chunk.cz * kChunkSize;
    const int countX = std::clamp(nx - x0, 0, kChunkSize);
    const int countY = std::clamp(ny - y0, 0, kChunkSize);
    const int countZ = std::clamp(nz - z0, 0, kChunkSize);
    // Neighbour strides per axis a = 0 (x), 1 (y), 2 (z) in the padded block.
    const int st[3] = {1, kPad * kPad, kPad};
    const uint8_t* solid = pad.solid;

    // First pass: the exposed faces of every voxel (bit 2a + side), so the arrays
    // are sized once and buried voxels cost one test in the second pass.
    // A row with no solid voxel, or a full row between full rows, has no face.
    uint32_t maskCount[64] = {};
    for (int y = 0; y < countY; ++y) {
        for (int z = 0; z < countZ; ++z) {
            const uint8_t* p = solid + (1 + st[2] * (z + 1) + st[1] * (y + 1));
            uint8_t* masks = &pad.faceMask[kChunkSize * (z + kChunkSize * y)];
            const uint8_t fill = rowFill(pad, y + 1, z + 1);
            if (fill == kRowEmpty ||
                (fill == kRowFull && rowFill(pad, y, z + 1) == kRowFull && rowFill(pad, y + 2, z + 1) == kRowFull &&
                 rowFill(pad, y + 1, z) == kRowFull && rowFill(pad, y + 1, z + 2) == kRowFull)) {
                std::memset(masks, 0, size_t(countX));
                maskCount[0] += uint32_t(countX);
                continue;
            }
            for (int x = 0; x < countX; ++x, ++p) {
                const unsigned mask = *p ? exposedFaceMask(p, st) : 0u;
                masks[x] = uint8_t(mask);
                ++maskCount[mask];
            }
        }
    }
    // The quads are grouped by direction (see kTerrainFaceDirections), so a draw
    // can leave out the directions that face away from the camera.
    size_t dirFaces[kTerrainFaceDirections] = {};
    for (unsigned mask = 1; mask < 64; ++mask)
        for (int dir = 0; dir < kTerrainFaceDirections; ++dir)
            if (mask & (1u << dir)) dirFaces[dir] += maskCount[mask];
    size_t faces = 0;
    MeshVertex* vOutDir[kTerrainFaceDirections];
    uint32_t* iOutDir[kTerrainFaceDirections];
    uint32_t baseDir[kTerrainFaceDirections];
    for (int dir = 0; dir < kTerrainFaceDirections; ++dir) {
        baseDir[dir] = uint32_t(faces * 4);
        faces += dirFaces[dir];
    }
    if (faces == 0) return empty();
    vertices.resize(faces * 4);
    indices.resize(faces * 6);
    for (int dir = 0; dir < kTerrainFaceDirections; ++dir) {
        vOutDir[dir] = vertices.data() + baseDir[dir];
        iOutDir[dir] = indices.data() + baseDir[dir] / 4 * 6;
    }

    // Corner coordinates origin + voxelSize * (voxel + e), per axis, once.
    float coord[3][kChunkSize + 1];
    const int32_t first[3] = {x0, y0, z0};
    for (int a = 0; a < 3; ++a)
        for (int i = 0; i <= kChunkSize; ++i) coord[a][i] = origin[a] + voxelSize * float(first[a] + i);

    for (int y = 0; y < countY; ++y) {
        for (int z = 0; z < countZ; ++z) {
            const uint8_t* masks = &pad.faceMask[kChunkSize * (z + kChunkSize * y)];
            const int rowBase = 1 + st[2] * (z + 1) + st[1] * (y + 1);
            const size_t gridRow = size_t(cellIndex(x0, y0 + y, z0 + z));
            for (int x = 0; x < countX; ++x) {
                unsigned mask = masks[x];
                if (mask == 0) continue;
                const int local[3] = {x, y, z};
                const int p = rowBase + x;
                const uint8_t material = voxels[gridRow + size_t(x)];
                const glm::vec3 colour =
                    glm::clamp(voxelColor(glm::ivec3(x0 + x, y0 + y, z0 + z), material), glm::vec3(0.0f), glm::vec3(1.0f));
                const uint8_t rgb[3] = {uint8_t(colour.r * 255.0f), uint8_t(colour.g * 255.0f), uint8_t(colour.b * 255.0f)};

                // Bits in ascending order give the faces as -x, +x, -y, +y, -z, +z.
                for (; mask != 0; mask &= mask - 1) {
                    const int dir = __builtin_ctz(mask);
                    const int a = dir >> 1, side = dir & 1;
                    const int u = (a + 1) % 3, v = (a + 2) % 3;
                    int level[4];
                    faceCornerOcclusion(solid, p, st, dir, level);

                    MeshVertex* const vOut = vOutDir[dir];
                    for (int c = 0; c < 4; ++c) {
                        int corner[3];
                        corner[a] = local[a] + side;
                        corner[u] = local[u] + kCornerDu[side][c];
                        corner[v] = local[v] + kCornerDv[side][c];
                        MeshVertex& out = vOut[c];
                        out.pos[0] = coord[0][corner[0]];
                        out.pos[1] = coord[1][corner[1]];
                        out.pos[2] = coord[2][corner[2]];
                        out.normal[0] = 0;
                        out.normal[1] = 0;
                        out.normal[2] = 0;
                        out.normal[a] = int8_t(side ? 127 : -127);
                        out.pad = 0;
                        out.color[0] = rgb[0];
                        out.color[1] = rgb[1];
                        out.color[2] = rgb[2];
                        out.ao = kTerrainAo[level[c]];
                    }
                    vOutDir[dir] += 4;

                    iOutDir[dir] = emitQuadIndices(iOutDir[dir], baseDir[dir], level);
                    baseDir[dir] += 4;
                }
            }
        }
    }
}

void terrainFaceStarts(const std::vector<MeshVertex>& vertices, FaceGroups& starts) {
    const size_t quads = vertices.size() / 4;
    const auto directionOf = [&vertices](size_t quad) {
        const int8_t* n = vertices[quad * 4].normal;
        const int axis = n[0] != 0 ? 0 : (n[1] != 0 ? 1 : 2);
        return 2 * axis + (n[axis] > 0 ? 1 : 0);
    };
    // The quads are sorted by direction: each start is a binary search.
    for (int dir = 0; dir < kTerrainFaceDirections; ++dir) {
        size_t lo = 0, hi = quads;
        while (lo < hi) {
            const size_t mid = lo + (hi - lo) / 2;
            if (directionOf(mid) < dir) lo = mid + 1;
            else hi = mid;
        }
        starts[dir] = uint32_t(lo * 6);
    }
    starts[kTerrainFaceDirections] = uint32_t(quads * 6);
}
