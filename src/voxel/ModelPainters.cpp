// The primitives the model builders paint with.
//
// Cell-index painters (weapons, props, projectiles): inclusive boxes, tubes along z
// and the rocket warhead, each cell shaded +-5 % by the hash keyed with a salt.
// Placed-grid painters (vehicles, boats, aircraft): shapes given in metres in the
// builder's own space, rasterised into a grid laid over a box, each cell shaded to
// 93..100 % of the colour by `voxelJitter`; `paintShaped` (ShapedPainters.h) paints
// by a caller's shape rule, `carveCylinderX` empties a cylinder across x.
#include "voxel/VoxelModel.h"
#include "voxel/ShapedPainters.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/geometric.hpp>

#include "voxel/Materials.h"
#include "voxel/Random.h"

// ---------------------------------------------------------------------------
// Cell-index painters
// ---------------------------------------------------------------------------
void VoxelModel::fillBox(int x0, int y0, int z0, int x1, int y1, int z1, uint8_t material,
                         const glm::vec3& colour, uint32_t salt) {
    // Cells outside the grid are skipped, so clip the loops to it.
    const int xa = std::max(x0, 0), xb = std::min(x1, nx - 1);
    // A box wholly outside the grid, or one with its corners swapped, leaves a start above its end
    // on some axis, and the loops paint nothing.
    const int ya = std::max(y0, 0), yb = std::min(y1, ny - 1);
    const int za = std::max(z0, 0), zb = std::min(z1, nz - 1);
    for (int z = za; z <= zb; ++z)
        for (int y = ya; y <= yb; ++y)
            for (int x = xa; x <= xb; ++x)
                setVoxel(x, y, z, material, jitterColor(colour, x, y, z, salt, 0.05f));
}

// Paints a tube or cone whose axis runs along z at (cx, cy), measured in cells. The radius goes
// linearly from r0 in layer z0 to r1 in layer z1, both layers included; an `inner` above 0 leaves
// the core unpainted.
void VoxelModel::fillTube(float cx, float cy, int z0, int z1, float r0, float r1, uint8_t material,
                          const glm::vec3& colour, uint32_t salt, float inner) {
    if (z1 < z0) return;
    // The clipped range drives the loop alone; the radius still uses the unclipped z0 and z1, so a
    // tube cut off by the grid keeps its taper.
    const int za = std::max(z0, 0), zb = std::min(z1, nz - 1);
    for (int z = za; z <= zb; ++z) {
        // A single layer would divide 0 by 0, so it takes r0. For 1.6 to 4.6 over z0 = 3 to z1 =
        // 10, layer 6 gets 1.6 + 3 * 3 / 7, about 2.89.
        const float radius = (z1 == z0) ? r0 : r0 + (r1 - r0) * float(z - z0) / float(z1 - z0);
        for (int y = 0; y < ny; ++y) {
            for (int x = 0; x < nx; ++x) {
                // Measured from the cell's centre: with cx = 5 the axis lies between cells 4 and
                // 5, each 0.5 away, and the tube comes out symmetric.
                const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
                const float d = std::sqrt(dx * dx + dy * dy);
                if (d < inner || d > radius) continue;
                setVoxel(x, y, z, material, jitterColor(colour, x, y, z, salt, 0.05f));
            }
        }
    }
}

// Builds 20 layers, z0 to z0 + 19: tip, widening cone, straight body, band and narrowing tail. A
// distinct salt per part keys its shading separately.
void VoxelModel::paintWarhead(float cx, float cy, int z0) {
    const glm::vec3 tip(0.55f, 0.56f, 0.5f), olive(0.27f, 0.33f, 0.2f), darkOlive(0.2f, 0.25f, 0.15f);
    fillTube(cx, cy, z0, z0 + 2, 0.8f, 1.4f, MatMetal, tip, 211, 0.0f);
    fillTube(cx, cy, z0 + 3, z0 + 10, 1.6f, 4.6f, MatMetal, olive, 212, 0.0f);
    fillTube(cx, cy, z0 + 11, z0 + 15, 4.6f, 4.6f, MatMetal, olive, 213, 0.0f);
    // Recolours a layer the body has already painted (z0 + 11 to z0 + 15), so it has to come after
    // it.
    fillTube(cx, cy, z0 + 13, z0 + 13, 4.7f, 4.7f, MatMetal, darkOlive, 214, 0.0f);
    fillTube(cx, cy, z0 + 16, z0 + 19, 3.6f, 2.0f, MatMetal, darkOlive, 215, 0.0f);
}

// ---------------------------------------------------------------------------
// Placed-grid painters
// ---------------------------------------------------------------------------
namespace {

constexpr uint32_t kPlacedShadeKey = 2528090685u;

// Nearest integer, halves away from zero.
int nearest(float v) { return int(std::lround(v)); }

// The clamp matters for caller colours outside 0..1, which the jitter factor alone would not bring
// back into range.
void paintPlacedCell(VoxelModel& m, int x, int y, int z, const glm::vec3& colour, uint8_t material) {
    m.setVoxel(x, y, z, material, glm::clamp(colour * voxelJitter(x, y, z), glm::vec3(0.0f), glm::vec3(1.0f)));
}

} // namespace

// Depends on the cell indices alone, so repainting a cell gives it the same shade factor again. A
// hash of 0.5 gives 0.965.
float voxelJitter(int i, int j, int k) { return voxelHash(i, j, k, kPlacedShadeKey) * 0.07f + 0.93f; }

glm::vec3 partCentre(const PlacedModel& placed) {
    const VoxelModel& m = placed.model;
    return placed.origin + glm::vec3(float(m.nx), float(m.ny), float(m.nz)) * m.voxelSize * 0.5f;
}

// Works outwards from the grid's middle rather than up from its origin. With 4 cells of 0.1 about
// zero, cell 0 lies at (0.5 - 2) * 0.1 = -0.15 and cell 3 at +0.15. The indices are not checked
// against the grid.
glm::vec3 placedCellCentre(const PlacedModel& placed, int x, int y, int z) {
    const VoxelModel& m = placed.model;
    const glm::vec3 half = 0.5f * glm::vec3(float(m.nx), float(m.ny), float(m.nz));
    glm::vec3 middle = partCentre(placed);
    // A grid laid symmetric about zero keeps its mirror cells exactly opposite.
    for (int i = 0; i < 3; ++i)
        if (std::fabs(middle[i]) < 1e-4f * m.voxelSize) middle[i] = 0.0f;
    return middle + (glm::vec3(float(x), float(y), float(z)) + 0.5f - half) * m.voxelSize;
}

// Turns a box in the builder's space into half-open cell ranges, first up to but not including
// last, clipped to the grid. Returns false when some axis has no cells; the arrays may then be
// partly unset and must not be used.
bool placedCellRange(const PlacedModel& target, const glm::vec3& lo, const glm::vec3& hi, int first[3], int last[3]) {
    const VoxelModel& m = target.model;
    const float s = m.voxelSize;
    const int counts[3] = {m.nx, m.ny, m.nz};
    for (int i = 0; i < 3; ++i) {
        // Clamp in float before the cast so a far-away box cannot overflow an int.
        // A face on a cell boundary, give or take rounding, takes no cell beyond it.
        const float l = std::floor((lo[i] - target.origin[i]) / s + 1e-3f);
        // Partly covered cells count. With cells of 0.1, a box from 0.2 to 0.5 past the origin
        // takes cells 2 to 4, while one reaching 0.52 takes cell 5 too.
        const float h = std::ceil((hi[i] - target.origin[i]) / s - 1e-3f);
        first[i] = l > 0.0f ? int(std::min(l, float(counts[i]))) : 0;
        last[i] = h < float(counts[i]) ? int(std::max(h, 0.0f)) : counts[i];
        if (first[i] >= last[i]) return false;
    }
    return true;
}

// Empties the cells inside both the box lo..hi and the cylinder. The axis runs along x, so
// centre.x plays no part.
void carveCylinderX(PlacedModel& target, const glm::vec3& lo, const glm::vec3& hi, const glm::vec3& centre,
                    float radius) {
    int first[3], last[3];
    if (!placedCellRange(target, lo, hi, first, last)) return;
    VoxelModel& m = target.model;
    for (int z = first[2]; z < last[2]; ++z)
        for (int y = first[1]; y < last[1]; ++y) {
            // The distance to the axis is the same for a whole row along x, so one test at x = 0
            // decides the row.
            const glm::vec3 c = placedCellCentre(target, 0, y, z);
            const float dy = c.y - centre.y, dz = c.z - centre.z;
            if (std::sqrt(dy * dy + dz * dz) >= radius) continue;
            // Writes the material directly and leaves the cell's other data alone. The index needs
            // no check because placedCellRange has already clipped it.
            for (int x = first[0]; x < last[0]; ++x) m.voxels[size_t(x + m.nx * (y + m.ny * z))].material = 0;
        }
}

// The grid starts exactly at `min`, but its far side may miss `max` by up to half a cell: 1.04 at
// a voxel size of 0.1 becomes 10 cells. An axis never gets fewer than one cell. voxelSize must be
// above zero.
PlacedModel VoxelModel::initBounds(const glm::vec3& min, const glm::vec3& max, float voxelSize) {
    PlacedModel placed;
    placed.origin = min;
    placed.model.voxelSize = voxelSize;
    int counts[3];
    for (int i = 0; i < 3; ++i) counts[i] = std::max(nearest((max[i] - min[i]) / voxelSize), 1);
    placed.model.init(counts[0], counts[1], counts[2]);
    return placed;
}

// Rounds both faces to the nearest cell boundary, unlike placedCellRange, which takes in partly
// covered cells. Two boxes at least a cell thick that share a face therefore meet without gap or
// overlap.
void VoxelModel::paintBox(PlacedModel& target, const glm::vec3& a, const glm::vec3& b,
                          const glm::vec3& colour, uint8_t material) {
    VoxelModel& m = target.model;
    const float s = m.voxelSize;
    const int counts[3] = {m.nx, m.ny, m.nz};
    int lo[3], hi[3];
    for (int i = 0; i < 3; ++i) {
        lo[i] = nearest((a[i] - target.origin[i]) / s);
        // Keeps thin plates visible: 0.21 to 0.23 with cells of 0.1 rounds to 2 and 2, and still
        // fills cell 2. This must precede the clipping, or a box wholly below the grid would be
        // widened into cell 0.
        hi[i] = std::max(nearest((b[i] - target.origin[i]) / s), lo[i] + 1);
        // Clip to the grid; cells outside it are skipped anyway.
        lo[i] = std::max(lo[i], 0);
        hi[i] = std::min(hi[i], counts[i]);
    }
    for (int z = lo[2]; z < hi[2]; ++z)
        for (int y = lo[1]; y < hi[1]; ++y)
            for (int x = lo[0]; x < hi[0]; ++x) paintPlacedCell(m, x, y, z, colour, material);
}

// Paints the cells whose centres lie within `radius` of the segment a to b, which gives round
// ends. The radius is used as given, so a very thin rod can miss cell centres and leave gaps.
void paintRod(PlacedModel& target, const glm::vec3& a, const glm::vec3& b, float radius, const glm::vec3& colour,
              uint8_t material) {
    PaintSegment seg;
    seg.radius = radius;
    seg.a = a;
    seg.d = b - a;
    // The floor avoids dividing by zero when a equals b; the rod then becomes a ball around a.
    seg.lengthSq = std::max(glm::dot(seg.d, seg.d), 1e-8f);
    seg.colour = colour;
    const glm::vec3 boxMin = glm::min(a, b) - glm::vec3(seg.radius);
    const glm::vec3 boxMax = glm::max(a, b) + glm::vec3(seg.radius);
    VoxelModel::paintNearSegment(target, boxMin, boxMax, seg, material);
}

void VoxelModel::paintCapsule(PlacedModel& target, const glm::vec3& a, const glm::vec3& b, float radius,
                              const glm::vec3& colour, uint8_t material) {
    // Just over half a cell, so a thin line running along the face between two rows, 0.5 cells
    // from the centres on either side, still paints them. With cells of 0.1 the least radius is
    // 0.055.
    paintRod(target, a, b, std::max(radius, 0.55f * target.model.voxelSize), colour, material);
}

void VoxelModel::paintNearSegment(PlacedModel& target, const glm::vec3& boxMin, const glm::vec3& boxMax,
                                  const PaintSegment& seg, uint8_t material) {
    VoxelModel& m = target.model;
    const float s = m.voxelSize;
    int lo[3], hi[3];
    if (!placedCellRange(target, boxMin, boxMax, lo, hi)) return;
    for (int z = lo[2]; z < hi[2]; ++z) {
        for (int y = lo[1]; y < hi[1]; ++y) {
            for (int x = lo[0]; x < hi[0]; ++x) {
                const glm::vec3 c = target.origin + (glm::vec3(float(x), float(y), float(z)) + 0.5f) * s;
                // Position of the nearest point along the segment, 0 at a and 1 at b. For a
                // segment from x = 0 to 2 and a cell at x = 3, 6 / 4 = 1.5 is clamped to 1, so the
                // distance is taken from b.
                const float t = std::clamp(glm::dot(c - seg.a, seg.d) / seg.lengthSq, 0.0f, 1.0f);
                const glm::vec3 off = c - (seg.a + t * seg.d);
                if (glm::length(off) <= seg.radius) paintPlacedCell(m, x, y, z, seg.colour, material);
            }
        }
    }
}
