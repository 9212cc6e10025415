// Turns a voxel model into triangles: one quad per exposed cell face, no merging,
// with per-corner ambient occlusion from the three cells in front of each corner.
//
// The model box is centred on the origin. Faces of a cell come in the order -x, +x,
// -y, +y, -z, +z; a quad is split along the diagonal that keeps the darker corners
// apart so occlusion gradients do not crease.
#include "voxel/VoxelModel.h"

#include <cstring>

#include "voxel/FaceMask.h"

namespace {

// Brightness for occlusion levels 0..3: trunc({0.42, 0.62, 0.82, 1.0} * 255).
constexpr uint8_t kAoBrightness[4] = {107, 158, 209, 255};

// Occupancy of the grid with a one-cell empty border, so neighbour and occlusion
// reads need no bounds tests. Kept per thread and reused to avoid allocating per call.
// The face masks are found eight cells at a time, so the array ends in a few
// spare empty bytes that the last row's words read.
constexpr size_t kWordSlack = 16;

struct PaddedOccupancy {
    std::vector<uint8_t> solid;
    int stride[3] = {1, 0, 0};

    void build(const VoxelModel& m) {
        const int px = m.nx + 2, py = m.ny + 2, pz = m.nz + 2;
        stride[0] = 1;
        stride[1] = px;
        stride[2] = px * py;
        solid.assign(size_t(px) * size_t(py) * size_t(pz) + kWordSlack, 0);
        const Voxel* src = m.voxels.data();
        for (int z = 0; z < m.nz; ++z) {
            for (int y = 0; y < m.ny; ++y) {
                uint8_t* dst = &solid[size_t(1 + px * ((y + 1) + py * (z + 1)))];
                for (int x = 0; x < m.nx; ++x) dst[x] = src[x].material != 0;
                src += m.nx;
            }
        }
    }
};

// Per face direction (dir = 2 * axis + side): the cell-corner offset of each of the
// four vertices on x, y, z, and the normal.
struct FaceTable {
    int corner[6][4][3];
    int8_t normal[6][3];
};

constexpr FaceTable makeFaceTable() {
    FaceTable t{};
    for (int dir = 0; dir < 6; ++dir) {
        const int a = dir / 2, side = dir % 2, u = (a + 1) % 3, v = (a + 2) % 3;
        for (int c = 0; c < 4; ++c) {
            t.corner[dir][c][a] = side;
            t.corner[dir][c][u] = kCornerDu[side][c];
            t.corner[dir][c][v] = kCornerDv[side][c];
        }
        t.normal[dir][a] = int8_t(side ? 127 : -127);
    }
    return t;
}
constexpr FaceTable kFaces = makeFaceTable();

} // namespace

void VoxelModel::buildMesh(std::vector<MeshVertex>& vertices, std::vector<uint32_t>& indices) const {
    vertices.clear();
    indices.clear();
    if (nx < 1 || ny < 1 || nz < 1 || voxels.size() != size_t(nx) * size_t(ny) * size_t(nz)) return;

    [[gnu::tls_model("initial-exec")]] thread_local PaddedOccupancy occ;
    occ.build(*this);
    const uint8_t* solid = occ.solid.data();
    const int st[3] = {occ.stride[0], occ.stride[1], occ.stride[2]};

    // First pass: a mask of exposed faces per cell (bit dir = 2 * axis + side),
    // eight cells at a time, so the arrays are sized once and the second pass
    // visits only the cells with a face. Mask rows start on whole words; the
    // bytes of a row's last word past its end are cleared (their flags belong
    // to the border and the next row).
    const int maskRow = (nx + 7) & ~7;
    [[gnu::tls_model("initial-exec")]] thread_local std::vector<uint8_t> faceMaskStore;
    faceMaskStore.resize(size_t(maskRow) * size_t(ny) * size_t(nz));
    uint8_t* faceMask = faceMaskStore.data();
    size_t faces = 0;
    for (int z = 0; z < nz; ++z) {
        for (int y = 0; y < ny; ++y) {
            const uint8_t* p = solid + 1 + st[1] * (y + 1) + st[2] * (z + 1);
            uint8_t* masks = faceMask + size_t(maskRow) * size_t(y + ny * z);
            for (int x = 0; x < nx; x += 8) {
                uint64_t m = exposedFaceMasks8(p + x, st);
                if (nx - x < 8) m &= (uint64_t(1) << (8 * (nx - x))) - 1;
                std::memcpy(masks + x, &m, 8);
                if (m != 0)
                    for (int dir = 0; dir < 6; ++dir) faces += size_t(facesToward8(m, dir));
            }
        }
    }
    if (faces == 0) return;
    vertices.resize(faces * 4);
    indices.resize(faces * 6);
    MeshVertex* vOut = vertices.data();
    uint32_t* iOut = indices.data();
    uint32_t base = 0;

    // Corner coordinates per axis, computed once: corner * s - half, so faces of
    // neighbouring cells share bit-identical positions.
    [[gnu::tls_model("initial-exec")]] thread_local std::vector<float> coordStore;
    coordStore.resize(size_t(nx + ny + nz + 3));
    float* coord[3] = {coordStore.data(), coordStore.data() + nx + 1, coordStore.data() + nx + ny + 2};
    const int counts[3] = {nx, ny, nz};
    for (int a = 0; a < 3; ++a) {
        const float half = float(counts[a]) * voxelSize * 0.5f;
        for (int i = 0; i <= counts[a]; ++i) coord[a][i] = float(i) * voxelSize - half;
    }
    const float* cx = coord[0];
    const float* cy = coord[1];
    const float* cz = coord[2];

    for (int z = 0; z < nz; ++z) {
        for (int y = 0; y < ny; ++y) {
            const int row = 1 + st[1] * (y + 1) + st[2] * (z + 1);
            const Voxel* cells = &voxels[size_t(nx) * size_t(y + ny * z)];
            const uint8_t* masks = faceMask + size_t(maskRow) * size_t(y + ny * z);
            for (int xw = 0; xw < nx; xw += 8) {
                uint64_t word;
                std::memcpy(&word, masks + xw, 8);
                // The cells with a face in ascending x: the lowest nonzero byte first.
                for (; word != 0; word &= ~(uint64_t(0xFF) << (__builtin_ctzll(word) & ~7))) {
                    const int x = xw + (__builtin_ctzll(word) >> 3);
                    const int p = row + x;
                    const Voxel& cell = cells[x];
                    // Bits in ascending order give the faces as -x, +x, -y, +y, -z, +z.
                    for (unsigned mask = masks[x]; mask != 0; mask &= mask - 1) {
                        const int dir = __builtin_ctz(mask);
                        int level[4];
                        faceCornerOcclusion(solid, p, st, dir, level);

                        const int8_t* normal = kFaces.normal[dir];
                        for (int c = 0; c < 4; ++c) {
                            const int* off = kFaces.corner[dir][c];
                            MeshVertex& out = vOut[c];
                            out.pos[0] = cx[x + off[0]];
                            out.pos[1] = cy[y + off[1]];
                            out.pos[2] = cz[z + off[2]];
                            out.normal[0] = normal[0];
                            out.normal[1] = normal[1];
                            out.normal[2] = normal[2];
                            out.pad = 0;
                            out.color[0] = cell.r;
                            out.color[1] = cell.g;
                            out.color[2] = cell.b;
                            out.ao = kAoBrightness[level[c]];
                        }
                        vOut += 4;

                        iOut = emitQuadIndices(iOut, base, level);
                        base += 4;
                    }
                }
            }
        }
    }
}
