// Turns a voxel model into triangles: one quad per exposed cell face, no merging,
// with per-corner ambient occlusion from the three cells in front of each corner.
//
// The model box is centred on the origin. Faces of a cell come in the order -x, +x,
// -y, +y, -z, +z; a quad is split along the diagonal that keeps the darker corners
// apart so occlusion gradients do not crease.
#include "voxel/VoxelModel.h"


namespace {

// Brightness for occlusion levels 0..3: trunc({0.42, 0.62, 0.82, 1.0} * 255).
constexpr uint8_t kAoBrightness[4] = {107, 158, 209, 255};

// Occupancy of the grid with a one-cell empty border, so neighbour and occlusion
// reads need no bounds tests. Kept per thread and reused to avoid allocating per call.
struct PaddedOccupancy {
    std::vector<uint8_t> solid;
    int stride[3] = {1, 0, 0};

    void build(const VoxelModel& m) {
        const int px = m.nx + 2, py = m.ny + 2, pz = m.nz + 2;
        stride[0] = 1;
        stride[1] = px;
        stride[2] = px * py;
        solid.assign(size_t(px) * size_t(py) * size_t(pz), 0);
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

// Corner offsets (du, dv) per side: index 0 is the - side, 1 the + side.
constexpr int kCornerDu[2][4] = {{0, 1, 1, 0}, {0, 1, 1, 0}};
constexpr int kCornerDv[2][4] = {{1, 1, 0, 0}, {0, 0, 1, 1}};

} // namespace

void VoxelModel::buildMesh(std::vector<MeshVertex>& vertices, std::vector<uint32_t>& indices) const {
    vertices.clear();
    indices.clear();
    if (nx < 1 || ny < 1 || nz < 1 || voxels.size() != size_t(nx) * size_t(ny) * size_t(nz)) return;

    thread_local PaddedOccupancy occ;
    occ.build(*this);
    const uint8_t* solid = occ.solid.data();
    const int* st = occ.stride;

    // Count the exposed faces first so the arrays are sized once.
    size_t faces = 0;
    for (int z = 0; z < nz; ++z) {
        for (int y = 0; y < ny; ++y) {
            const uint8_t* p = solid + 1 + st[1] * (y + 1) + st[2] * (z + 1);
            for (int x = 0; x < nx; ++x, ++p) {
                if (!*p) continue;
                faces += size_t(6 - p[-1] - p[1] - p[-st[1]] - p[st[1]] - p[-st[2]] - p[st[2]]);
            }
        }
    }
    if (faces == 0) return;
    vertices.resize(faces * 4);
    indices.resize(faces * 6);
    MeshVertex* vOut = vertices.data();
    uint32_t* iOut = indices.data();
    uint32_t base = 0;

    const float s = voxelSize;
    const float half[3] = {float(nx) * s * 0.5f, float(ny) * s * 0.5f, float(nz) * s * 0.5f};

    for (int z = 0; z < nz; ++z) {
        for (int y = 0; y < ny; ++y) {
            const int row = 1 + st[1] * (y + 1) + st[2] * (z + 1);
            const Voxel* cells = &voxels[size_t(nx) * size_t(y + ny * z)];
            for (int x = 0; x < nx; ++x) {
                const int p = row + x;
                if (!solid[p]) continue;
                const int k[3] = {x, y, z};
                const Voxel& cell = cells[x];
                for (int a = 0; a < 3; ++a) {
                    const int u = (a + 1) % 3, v = (a + 2) % 3;
                    for (int side = 0; side < 2; ++side) {
                        const int sign = side ? 1 : -1;
                        const int n = p + sign * st[a];
                        if (solid[n]) continue;

                        // The eight cells around the neighbour in the layer in front of the face.
                        const int su = st[u], sv = st[v];
                        const int uNeg = solid[n - su], uPos = solid[n + su];
                        const int vNeg = solid[n - sv], vPos = solid[n + sv];
                        const int cNN = solid[n - su - sv], cPN = solid[n + su - sv];
                        const int cNP = solid[n - su + sv], cPP = solid[n + su + sv];

                        int level[4];
                        for (int c = 0; c < 4; ++c) {
                            const int du = kCornerDu[side][c], dv = kCornerDv[side][c];
                            const int s1 = du ? uPos : uNeg;
                            const int s2 = dv ? vPos : vNeg;
                            const int cc = du ? (dv ? cPP : cPN) : (dv ? cNP : cNN);
                            level[c] = (s1 && s2) ? 0 : 3 - s1 - s2 - cc;
                        }

                        float corner[3];
                        corner[a] = float(k[a] + side) * s - half[a];
                        for (int c = 0; c < 4; ++c) {
                            corner[u] = float(k[u] + kCornerDu[side][c]) * s - half[u];
                            corner[v] = float(k[v] + kCornerDv[side][c]) * s - half[v];
                            MeshVertex& out = vOut[c];
                            out.pos[0] = corner[0];
                            out.pos[1] = corner[1];
                            out.pos[2] = corner[2];
                            out.normal[0] = out.normal[1] = out.normal[2] = 0;
                            out.normal[a] = int8_t(sign * 127);
                            out.pad = 0;
                            out.color[0] = cell.r;
                            out.color[1] = cell.g;
                            out.color[2] = cell.b;
                            out.ao = kAoBrightness[level[c]];
                        }
                        vOut += 4;

                        if (level[0] + level[2] < level[1] + level[3]) {
                            iOut[0] = base + 1; iOut[1] = base + 2; iOut[2] = base + 3;
                            iOut[3] = base + 1; iOut[4] = base + 3; iOut[5] = base;
                        } else {
                            iOut[0] = base; iOut[1] = base + 1; iOut[2] = base + 2;
                            iOut[3] = base; iOut[4] = base + 2; iOut[5] = base + 3;
                        }
                        iOut += 6;
                        base += 4;
                    }
                }
            }
        }
    }
}
