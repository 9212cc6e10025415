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
    uint8_t rowFaces[kChunkSize * kChunkSize];  // per chunk row (z, then y): any face in its masks
};

constexpr uint8_t kRowEmpty = 0, kRowMixed = 1, kRowFull = 2;

uint8_t& rowFill(PaddedChunk& p, int py, int pz) { return p.rowFill[pz + kPad * py]; }

uint8_t* padRow(PaddedChunk& p, int py, int pz) { return &p.solid[kPad * (pz + kPad * py)]; }

// Per face direction (dir = 2 * axis + side): the cell-corner offset of each of
// the four vertices on x, y, z, in the order the faces take their corners.
struct CornerTable {
    int offset[kTerrainFaceDirections][4][3];
};

constexpr CornerTable makeCornerTable() {
    CornerTable t{};
    for (int dir = 0; dir < kTerrainFaceDirections; ++dir) {
        const int a = dir >> 1, side = dir & 1, u = (a + 1) % 3, v = (a + 2) % 3;
        for (int c = 0; c < 4; ++c) {
            t.offset[dir][c][a] = side;
            t.offset[dir][c][u] = kCornerDu[side][c];
            t.offset[dir][c][v] = kCornerDv[side][c];
        }
    }
    return t;
}
constexpr CornerTable kCorners = makeCornerTable();

// A colour channel clamped to 0..1 as glm::clamp does it (the larger of the
// value and 0, then the smaller of that and 1), then scaled to a byte.
uint8_t colourByte(float c) {
    c = c < 0.0f ? 0.0f : c;
    c = 1.0f < c ? 1.0f : c;
    return uint8_t(c * 255.0f);
}

// Whether any voxel of the chunk itself is solid. Only the chunk's own voxels
// have faces, so a chunk of air needs none of its border read.
bool chunkHasSolid(const Terrain& t, int32_t x0, int32_t y0, int32_t z0) {
    const int countX = std::clamp(t.nx - x0, 0, kChunkSize);
    const int countY = std::clamp(t.ny - y0, 0, kChunkSize);
    const int countZ = std::clamp(t.nz - z0, 0, kChunkSize);
    if (countX == 0 || countY == 0 || countZ == 0) return false;
    if (t.streamed && !t.isChunkColumnLoaded(x0, z0)) return false;
    for (int y = 0; y < countY; ++y)
        for (int z = 0; z < countZ; ++z)
            if (anyNonZero(&t.voxels[size_t(t.cellIndex(x0, y0 + y, z0 + z))], countX)) return true;
    return false;
}

// Fills the padded flags of a chunk.
void fillPadded(const Terrain& t, const TerrainChunk& c, PaddedChunk& p) {
    const int32_t x0 = c.cx * kChunkSize, y0 = c.cy * kChunkSize, z0 = c.cz * kChunkSize;
    const int32_t insideX = std::clamp(t.nx - x0, 0, kChunkSize);
    const int32_t left = x0 - 1, right = x0 + kChunkSize;
    // Whether the columns a padded row reads are there: beside the chunk in x
    // (its border cells) and its own stretch, for the rows before the chunk in
    // z, inside it and after it. Border rows in z belong to the neighbouring
    // column, which may be absent.
    bool leftThere[3], midThere[3], rightThere[3];
    for (int band = 0; band < 3; ++band) {
        const int32_t gz = band == 0 ? z0 - 1 : band == 1 ? z0 : z0 + kChunkSize;
        const bool rowThere = gz >= 0 && gz < t.nz;
        leftThere[band] = rowThere && left >= 0 && (!t.streamed || t.isChunkColumnLoaded(left, gz));
        rightThere[band] = rowThere && right < t.nx && (!t.streamed || t.isChunkColumnLoaded(right, gz));
        midThere[band] = rowThere && insideX > 0 && (!t.streamed || t.isChunkColumnLoaded(x0, gz));
    }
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
            const int band = pz == 0 ? 0 : pz == kPad - 1 ? 2 : 1;
            row[0] = leftThere[band] && t.voxels[size_t(t.cellIndex(left, gy, gz))] != 0;
            row[kPad - 1] = rightThere[band] && t.voxels[size_t(t.cellIndex(right, gy, gz))] != 0;
            std::memset(row + 1, 0, kChunkSize);
            const int ends = row[0] + row[kPad - 1];
            if (ends != 0) fill = kRowMixed;
            if (!midThere[band]) continue;
            const uint8_t* src = &t.voxels[size_t(t.cellIndex(x0, gy, gz))];
            const int solidCount = solidFlags(src, row + 1, insideX);
            if (solidCount != 0) fill = ends == 2 && solidCount == kChunkSize ? kRowFull : kRowMixed;
        }
    }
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
    const int32_t x0 = chunk.cx * kChunkSize, y0 = chunk.cy * kChunkSize, z0 = chunk.cz * kChunkSize;
    if (!chunkHasSolid(*this, x0, y0, z0)) return empty();
    // The game library's per-thread scratch is "initial-exec" throughout: the
    // library is loaded with the program, so a thread reaches its copy without a
    // lookup call per use (the sanitizer build wraps that call at some cost).
    [[gnu::tls_model("initial-exec")]] thread_local PaddedChunk pad;
    fillPadded(*this, chunk, pad);

    const int countX = std::clamp(nx - x0, 0, kChunkSize);
    const int countY = std::clamp(ny - y0, 0, kChunkSize);
    const int countZ = std::clamp(nz - z0, 0, kChunkSize);
    // Neighbour strides per axis a = 0 (x), 1 (y), 2 (z) in the padded block.
    const int st[3] = {1, kPad * kPad, kPad};
    const uint8_t* solid = pad.solid;

    // First pass: the exposed faces of every voxel (bit 2a + side), eight voxels
    // at a time, counted per direction so the arrays are sized once; the second
    // pass visits only the voxels with a face. A row with no solid voxel, or a
    // full row between full rows, has no face. Mask bytes past the grid's end
    // come out 0: the padded flags there are empty.
    // The quads are grouped by direction (see kTerrainFaceDirections), so a draw
    // can leave out the directions that face away from the camera.
    size_t dirFaces[kTerrainFaceDirections] = {};
    for (int y = 0; y < countY; ++y) {
        for (int z = 0; z < countZ; ++z) {
            uint8_t& faces = pad.rowFaces[z + kChunkSize * y];
            faces = 0;
            const uint8_t fill = rowFill(pad, y + 1, z + 1);
            if (fill == kRowEmpty ||
                (fill == kRowFull && rowFill(pad, y, z + 1) == kRowFull && rowFill(pad, y + 2, z + 1) == kRowFull &&
                 rowFill(pad, y + 1, z) == kRowFull && rowFill(pad, y + 1, z + 2) == kRowFull))
                continue;
            const uint8_t* p = solid + (1 + st[2] * (z + 1) + st[1] * (y + 1));
            uint8_t* masks = &pad.faceMask[kChunkSize * (z + kChunkSize * y)];
            for (int x = 0; x < countX; x += 8) {
                const uint64_t m = exposedFaceMasks8(p + x, st);
                std::memcpy(masks + x, &m, 8);
                if (m == 0) continue;
                faces = 1;
                for (int dir = 0; dir < kTerrainFaceDirections; ++dir) dirFaces[dir] += size_t(facesToward8(m, dir));
            }
        }
    }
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
            if (!pad.rowFaces[z + kChunkSize * y]) continue;
            const uint8_t* masks = &pad.faceMask[kChunkSize * (z + kChunkSize * y)];
            const int rowBase = 1 + st[2] * (z + 1) + st[1] * (y + 1);
            const size_t gridRow = size_t(cellIndex(x0, y0 + y, z0 + z));
            for (int xw = 0; xw < countX; xw += 8) {
                uint64_t word;
                std::memcpy(&word, masks + xw, 8);
                // The voxels with a face in ascending x: the lowest nonzero byte first.
                while (word != 0) {
                    const int byte = __builtin_ctzll(word) >> 3;
                    word &= ~(uint64_t(0xFF) << (8 * byte));
                    const int x = xw + byte;
                    unsigned mask = masks[x];
                    const int local[3] = {x, y, z};
                    const int p = rowBase + x;
                    const uint8_t material = voxels[gridRow + size_t(x)];
                    const glm::vec3 colour = voxelColor(glm::ivec3(x0 + x, y0 + y, z0 + z), material);
                    // What the face's four corners share; position and brightness per corner.
                    MeshVertex corner{};
                    corner.color[0] = colourByte(colour.r);
                    corner.color[1] = colourByte(colour.g);
                    corner.color[2] = colourByte(colour.b);

                    // Bits in ascending order give the faces as -x, +x, -y, +y, -z, +z.
                    for (; mask != 0; mask &= mask - 1) {
                        const int dir = __builtin_ctz(mask);
                        const int a = dir >> 1, side = dir & 1;
                        int level[4];
                        faceCornerOcclusion(solid, p, st, dir, level);

                        corner.normal[0] = 0;
                        corner.normal[1] = 0;
                        corner.normal[2] = 0;
                        corner.normal[a] = int8_t(side ? 127 : -127);
                        MeshVertex* const vOut = vOutDir[dir];
                        for (int c = 0; c < 4; ++c) {
                            const int* off = kCorners.offset[dir][c];
                            corner.pos[0] = coord[0][local[0] + off[0]];
                            corner.pos[1] = coord[1][local[1] + off[1]];
                            corner.pos[2] = coord[2][local[2] + off[2]];
                            corner.ao = kTerrainAo[level[c]];
                            vOut[c] = corner;
                        }
                        vOutDir[dir] += 4;

                        iOutDir[dir] = emitQuadIndices(iOutDir[dir], baseDir[dir], level);
                        baseDir[dir] += 4;
                    }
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
