// Building an animal part's voxel model: size, flesh shape, bone, organs, skin,
// decoration, in that order (see QuadrupedModel.h).
#include "animals/QuadrupedModel.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "animals/AnimalKinds.h"
#include "voxel/Materials.h"
#include "voxel/VoxelModel.h"

namespace {

const glm::vec3 kFleshColour(0.55f, 0.1f, 0.1f);
const glm::vec3 kBoneColour(0.9f, 0.88f, 0.8f);
const glm::vec3 kPlainSkin(0.5f, 0.4f, 0.3f);

bool isLegPart(int part) { return part >= QuadFirstLeg; }

// The part's size in metres (x, y, z).
glm::vec3 partSize(const QuadSpecies& s, int part) {
    const float t = s.legThickness;
    switch (part) {
        case QuadRear: return {s.bodyWidth, s.bodyHeight, 0.5f * s.bodyLength + s.rearOverhang};
        case QuadChest: return {0.95f * s.bodyWidth, 1.05f * s.bodyHeight, 0.5f * s.bodyLength + s.frontOverhang};
        case QuadNeck: return {s.neckThickness, 1.2f * s.neckThickness, s.neckLength};
        case QuadHead: return {s.headWidth, s.headHeight, s.headLength};
        case QuadTail: {
            const float w = std::max(s.tailThickness, 2.0f * s.voxelSize);
            return {w, w, s.tailLength};
        }
        default: break;
    }
    // Leg parts come in runs of three counted from QuadFirstLeg: upper leg, lower leg, foot, then
    // the next leg. Offset 4 gives 4 % 3 = 1, the second leg's lower part.
    switch ((part - QuadFirstLeg) % 3) {
        case 0: return {1.5f * t, s.upperLegLength, 1.8f * t};
        case 1: return {t, s.lowerLegLength, t};
        default: return {t, s.footLength, 1.1f * t};
    }
}

int voxelCount(float metres, float voxel) {
    const int n = int(std::lround(metres / voxel));
    // Rounded counts of 0, 1 and 2 all become 2, so each axis has at least two cells. The
    // divisions by nx, nyB and nz and the nx / 2 - 1 bone column below rely on that.
    return n < 3 ? 2 : n;
}

// Decides whether one cell of the box stays flesh. u and v run from -1 to 1 across the width and
// height, w from 0 at the back to 1 at the front.
bool keepFlesh(int part, float u, float v, float w) {
    if (part == QuadHead && w > 0.55f) {
        // k grows from 0 to 1 along the front 45 % of the head, narrowing it. At w = 0.775, k is
        // 0.5 and only cells with v up to 0.45 and |u| up to 0.775 remain.
        const float k = (w - 0.55f) / 0.45f;
        if (v > 1.0f - 1.1f * k || std::abs(u) > 1.0f - 0.45f * k) return false;
    }
    // Slopes the top of the rump down towards the tail end: at w = 0 everything above v = 0.45
    // goes, at w = 0.25 nothing does.
    if (part == QuadRear && w < 0.25f && v > 1.0f - 2.2f * (0.25f - w)) return false;
    // Cuts the underside of the chest away towards the front: at w = 0.9 the cells below v = -0.7
    // go, at w = 1 those below -0.4.
    if (part == QuadChest && w > 0.8f && v < 3.0f * (w - 0.8f) - 1.0f) return false;
    // The fourth powers give a box with rounded edges: u = v = 0.85 sums to about 1.04 and stays,
    // u = v = 0.9 sums to about 1.31 and goes. Parts numbered after QuadHead keep the full box.
    if (part <= QuadHead) return u * u * u * u + v * v * v * v <= 1.05f;
    return true;
}

// Recolours a cell only while it is still flesh. Whichever material claims a cell first therefore
// keeps it, and cells cut away by keepFlesh are not filled again, so the order of the calls
// matters.
void setIfFlesh(VoxelModel& m, int x, int y, int z, uint8_t material, const glm::vec3& colour) {
    if (!m.inside(x, y, z)) return;
    Voxel& v = m.voxels[size_t(m.index(x, y, z))];
    if (v.material != MatFlesh) return;
    m.setVoxel(x, y, z, material, colour);
}

uint32_t skinNoiseHash(int part, uint32_t seed, int x, int y, int z) {
    // Unsigned arithmetic wraps by definition, so the same part, seed and cell give the same value
    // on each build.
    uint32_t h = uint32_t(part) * 4133701011u - seed * 1640531535u;
    h ^= uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(z) * 83492791u;
    h ^= h >> 13;
    h *= 1540483477u;
    return h;
}

}  // namespace

void paintOrganBox(VoxelModel& m, int baseRows, const glm::vec2& x, const glm::vec2& y, const glm::vec2& z,
                   uint8_t material, const glm::vec3& colour) {
    // Fractions are cut down to cell indices and the upper one is excluded: 0.25 to 0.75 of 10
    // cells covers 2 to 6. On a tiny part a range can be empty, as 0.1 to 0.45 of 2 cells is.
    const int x0 = int(x[0] * float(m.nx)), x1 = int(x[1] * float(m.nx));
    const int y0 = int(y[0] * float(baseRows)), y1 = int(y[1] * float(baseRows));
    const int z0 = int(z[0] * float(m.nz)), z1 = int(z[1] * float(m.nz));
    for (int k = z0; k < z1; ++k)
        for (int j = y0; j < y1; ++j)
            for (int i = x0; i < x1; ++i) setIfFlesh(m, i, j, k, material, colour);
}

int countMaterial(const VoxelModel& m, uint8_t material) {
    int n = 0;
    for (const Voxel& v : m.voxels) n += v.material == material ? 1 : 0;
    return n;
}

void buildQuadrupedPartModel(VoxelModel& m, const QuadSpecies& s, int part, uint32_t seed) {
    // 1. Size.
    const glm::vec3 size = partSize(s, part);
    const int nx = voxelCount(size.x, s.voxelSize);
    const int nyB = voxelCount(size.y, s.voxelSize);
    const int nz = voxelCount(size.z, s.voxelSize);
    // The head's extra rows sit above the flesh. The flesh loop stops at nyB and the skin pass
    // only repaints solid cells, so these rows are left to the decorate callback.
    const int ny = part == QuadHead ? nyB + s.headExtraRows : nyB;
    m.voxelSize = s.voxelSize;
    m.init(nx, ny, nz);

    // 2. Flesh.
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < nyB; ++y)
            for (int x = 0; x < nx; ++x) {
                // Cell centres are sampled, which keeps the shape symmetric: with nx = 4, u takes
                // the values -0.75, -0.25, 0.25 and 0.75.
                const float u = 2.0f * (float(x) + 0.5f) / float(nx) - 1.0f;
                const float v = 2.0f * (float(y) + 0.5f) / float(nyB) - 1.0f;
                const float w = (float(z) + 0.5f) / float(nz);
                if (keepFlesh(part, u, v, w)) m.setVoxel(x, y, z, MatFlesh, kFleshColour);
            }

    // 3. Bone: a spine along the body parts, neck and head; a core down the legs.
    if (part <= QuadHead) {
        const int row = part == QuadHead ? nyB / 2 : 3 * nyB / 4;
        for (int z = 0; z < nz; ++z) {
            setIfFlesh(m, nx / 2 - 1, row, z, MatBone, kBoneColour);
            setIfFlesh(m, nx / 2, row, z, MatBone, kBoneColour);
        }
    } else if (isLegPart(part)) {
        // The core is two cells wide, or one cell when the leg is at most three wide: nx = 6 gives
        // columns 2 and 3, nx = 3 gives only column 1.
        const int xa = nx <= 3 ? nx / 2 : nx / 2 - 1;
        const int za = nz <= 3 ? nz / 2 : nz / 2 - 1;
        for (int y = 0; y < ny; ++y)
            for (int z = za; z <= nz / 2; ++z)
                for (int x = xa; x <= nx / 2; ++x) setIfFlesh(m, x, y, z, MatBone, kBoneColour);
    }

    // 4. Organs: the heart first, the lungs in the flesh left around it.
    if (part == QuadChest) {
        // The heart's box lies wholly inside the lungs' box, so with the two calls swapped no
        // flesh would be left for the heart.
        paintOrganBox(m, nyB, {0.38f, 0.62f}, {0.25f, 0.5f}, {0.45f, 0.7f}, MatHeart, {0.5f, 0.05f, 0.08f});
        paintOrganBox(m, nyB, {0.25f, 0.75f}, {0.25f, 0.65f}, {0.25f, 0.75f}, MatOrgan, {0.6f, 0.25f, 0.3f});
    } else if (part == QuadRear) {
        paintOrganBox(m, nyB, {0.25f, 0.75f}, {0.15f, 0.65f}, {0.3f, 0.95f}, MatGuts, {0.75f, 0.45f, 0.45f});
    } else if (part == QuadHead) {
        paintOrganBox(m, nyB, {0.25f, 0.75f}, {0.45f, 0.85f}, {0.1f, 0.45f}, MatBrain, {0.85f, 0.6f, 0.62f});
    }

    // 5. Skin: every solid voxel with an empty or outside neighbour.
    static const int kNeighbours[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    std::vector<int> skin;
    for (int z = 0; z < nz; ++z)
        for (int y = 0; y < ny; ++y)
            for (int x = 0; x < nx; ++x) {
                if (!m.solidAt(x, y, z)) continue;
                for (const auto& d : kNeighbours)
                    if (!m.solidAt(x + d[0], y + d[1], z + d[2])) {
                        // The break after this stores a cell once, however many of its sides are
                        // open.
                        skin.push_back(m.index(x, y, z));
                        break;
                    }
            }
    for (const int cell : skin) {
        // Takes the index apart again, x running fastest, then y, then z. With nx = 4 and ny = 5,
        // cell 47 is x = 3, y = 1, z = 2. It must match the layout of VoxelModel::index.
        const int x = cell % nx, y = (cell / nx) % ny, z = cell / (nx * ny);
        glm::vec3 colour = kPlainSkin;
        if (s.color != nullptr) {
            const uint32_t h = skinNoiseHash(part, seed, x, y, z);
            // Maps 16 bits of the hash to the range -1 to 1: 0 gives -1 and 65535 gives 1.
            const float noise = 2.0f * float((h ^ (h >> 15)) & 0xFFFFu) / 65535.0f - 1.0f;
            const glm::vec3 uvw((float(x) + 0.5f) / float(nx), (float(y) + 0.5f) / float(nyB), (float(z) + 0.5f) / float(nz));
            s.color(colour, part, uvw, noise, seed);
        }
        // Skin replaces any material on the surface, so the ends of a spine or leg core are
        // covered as well.
        m.setVoxel(x, y, z, MatSkin, colour);
    }

    // 6. Decoration.
    if (s.decorate != nullptr) s.decorate(m, part, seed, s);
}
