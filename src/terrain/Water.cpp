// Lakes and open sea: set-up, the sinking level, draining, blood and queries.
#include "terrain/Water.h"
#include "terrain/WaterWaves.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <tuple>

#include "terrain/Terrain.h"

namespace {

constexpr float kSeedRadius = 0.6f;      // lake cells this close (in radii) fill at once
// Lake footprints are measured in radii, so one set of limits fits each size. A lake of 10 m
// radius seeds out to 6 m, may spread to 13.5 m, and is searched in a box reaching 15 m from its
// centre, which leaves room beyond the reach limit.
constexpr float kReachRadius = 1.35f;    // water never spreads beyond this many radii
constexpr float kSpillMargin = 0.06f;    // the level stays this far under the rim
constexpr float kSinkSpeed = 0.25f;      // metres per second
constexpr float kDrainRate = 0.12f;      // of a breached lake per second
constexpr float kStepInterval = 0.1f;    // seconds gathered before one update step
constexpr float kBloodLife = 120.0f;     // e-folding time of blood, seconds
constexpr int32_t kSeaCells = 192;
constexpr float kSeaCell = 0.5f;
constexpr float kSeaHalf = 48.0f;        // half of 192 x 0.5 m
// A whole number of 0.5 m cells (16), so a move of the sea grid is a shift by whole cells and
// blood needs no resampling.
constexpr float kSeaSnap = 8.0f;
// Corners differ by multiples of 8 m, and a diagonal step of 8 m by 8 m is only 11.3 m. The grid
// therefore stays put until one axis is at least 16 m off, which keeps a point hovering at a snap
// boundary from moving it back and forth.
constexpr float kSeaMoveDistance = 12.0f;

// Points outside the grid, or in a column that is not resident, count as open.
bool solidAt(const Terrain& t, float x, float y, float z) {
    const glm::ivec3 v = t.worldToCell(glm::vec3(x, y, z));
    return t.cellAt(v.x, v.y, v.z) != 0;
}

// Rounds the centre to the nearest multiple of 8 m, then steps back half the grid: 13 gives 16 and
// a corner at -32. Floor, unlike truncation, rounds the same way on the negative side: -5 gives -8
// and a corner at -56.
float snappedSeaCorner(float c) { return std::floor(c / kSeaSnap + 0.5f) * kSeaSnap - kSeaHalf; }

}  // namespace

// ---------------------------------------------------------------------------
// Set-up
// ---------------------------------------------------------------------------
void Water::clear() {
    // The level and the bounds keep their old values; the queries test `active` first, so these do
    // not show.
    active = false;
    waterCells.clear();
    floors.clear();
    blood.clear();
    ++revision;
    cellsX = cellsZ = 0;
    terrain = nullptr;
    openSea = false;
    seaDepth = 0.0f;
    lakes.clear();
    bloodChanged = false;
}

// Builds one cell grid around all the lakes, lowers the shared level until no rim spills, then
// marks the wet cells. The voxels must be final by now, since rims and floors are read from them.
// The terrain's address is kept for `update`, so it must stay in place while the lakes are active.
void Water::setupLakes(const Terrain& t, const std::vector<Lake>& lakeList, float startLevel) {
    // A map without lakes has no water; an empty list would leave a grid of nothing.
    if (lakeList.empty()) {
        clear();
        return;
    }
    lakes = lakeList;
    openSea = false;
    seaDepth = 0.0f;
    level = startLevel;
    tickTimer = 0.0f;
    cellSize = t.voxelSize;

    float boxMinX = std::numeric_limits<float>::max(), boxMinZ = boxMinX;
    float boxMaxX = -boxMinX, boxMaxZ = -boxMinX;
    for (const Lake& lake : lakes) {
        boxMinX = std::min(boxMinX, lake.x - 1.5f * lake.radius);
        boxMaxX = std::max(boxMaxX, lake.x + 1.5f * lake.radius);
        boxMinZ = std::min(boxMinZ, lake.z - 1.5f * lake.radius);
        boxMaxZ = std::max(boxMaxZ, lake.z + 1.5f * lake.radius);
    }
    // The grid's corner sits on a voxel corner, so cells and voxels line up.
    minX = std::floor((boxMinX - t.origin.x) / cellSize) * cellSize + t.origin.x;
    minZ = std::floor((boxMinZ - t.origin.z) / cellSize) * cellSize + t.origin.z;
    cellsX = int32_t(std::ceil((boxMaxX - minX) / cellSize)) + 1;
    cellsZ = int32_t(std::ceil((boxMaxZ - minZ) / cellSize)) + 1;
    maxX = minX + float(cellsX) * cellSize;
    maxZ = minZ + float(cellsZ) * cellSize;

    const size_t cells = size_t(cellsX) * size_t(cellsZ);
    waterCells.assign(cells, 0);
    floors.assign(cells, level);
    blood.assign(cells, 0.0f);
    terrain = &t;

    // Each lake's rim may lower the common level; later searches see it lowered.
    for (const Lake& lake : lakes) level = std::min(level, lakeSpillLevel(t, lake) - kSpillMargin);
    // Level and target start equal, so nothing sinks until `recheckLakes` finds a lower rim. The
    // cells are computed after this because wet or dry is judged against the final level.
    targetLevel = level;
    computeCells(t);
    active = true;
}

void Water::setupSingleLake(const Terrain& t, float x, float z, float radius, float startLevel) {
    Lake lake;
    lake.x = x;
    lake.z = z;
    lake.radius = radius;
    setupLakes(t, {lake}, startLevel);
}

// Clearing first empties the lake list and drops the terrain pointer, so the sinking and draining
// steps of `update` find nothing to do here. Each cell is marked as water so that blood runs
// through the same code as in lakes.
void Water::setupOpenSea(float seaLevel, float depth, float centreX, float centreZ) {
    clear();
    openSea = true;
    seaDepth = depth;
    level = targetLevel = seaLevel;
    tickTimer = 0.0f;
    cellSize = kSeaCell;
    cellsX = cellsZ = kSeaCells;
    minX = snappedSeaCorner(centreX);
    minZ = snappedSeaCorner(centreZ);
    maxX = minX + float(cellsX) * cellSize;
    maxZ = minZ + float(cellsZ) * cellSize;
    const size_t cells = size_t(cellsX) * size_t(cellsZ);
    waterCells.assign(cells, 1);
    floors.assign(cells, seaLevel - depth);
    blood.assign(cells, 0.0f);
    active = true;
}

// ---------------------------------------------------------------------------
// Spill height and water cells
// ---------------------------------------------------------------------------
float Water::lakeSpillLevel(const Terrain& t, const Lake& lake) const {
    const float r = lake.radius;
    const int32_t i0 = std::max(0, int32_t((lake.x - 1.5f * r - minX) / cellSize));
    const int32_t i1 = std::min(cellsX - 1, int32_t((lake.x + 1.5f * r - minX) / cellSize));
    const int32_t k0 = std::max(0, int32_t((lake.z - 1.5f * r - minZ) / cellSize));
    const int32_t k1 = std::min(cellsZ - 1, int32_t((lake.z + 1.5f * r - minZ) / cellSize));
    const int32_t w = i1 - i0 + 1, h = k1 - k0 + 1;
    // One metre above the level stands for "no way out". Callers take a minimum or look for a
    // lower rim, so this answer changes nothing for them. The test also keeps a zero radius out of
    // the division below.
    if (w <= 2 || h <= 2 || r <= 0.0f) return level + 1.0f;

    const size_t count = size_t(w) * size_t(h);
    std::vector<float> ground(count), rel(count);
    // For each cell, the lowest height the water must rise to before it gets there. This is a
    // shortest-path search in which a path costs its highest point instead of its sum.
    std::vector<float> best(count, std::numeric_limits<float>::infinity());
    using Entry = std::tuple<float, int32_t>;  // height, then local cell index
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;

    for (int32_t k = 0; k < h; ++k) {
        for (int32_t i = 0; i < w; ++i) {
            const int32_t c = i + w * k;
            const float cx = minX + (float(i0 + i) + 0.5f) * cellSize;
            const float cz = minZ + (float(k0 + k) + 0.5f) * cellSize;
            rel[size_t(c)] = std::hypot(cx - lake.x, cz - lake.z) / r;
            // A wall standing above the water line holds the water back.
            ground[size_t(c)] = solidAt(t, cx, level + 0.25f, cz) ? level + 1.0f
                                                                   : t.groundBelow(glm::vec3(cx, level + 0.3f, cz));
            // The search starts from the low cells in the middle of the lake. If there are none,
            // the queue stays empty and the lake counts as having no way out.
            if (rel[size_t(c)] < kSeedRadius && ground[size_t(c)] < level) {
                best[size_t(c)] = ground[size_t(c)];
                open.emplace(ground[size_t(c)], c);
            }
        }
    }

    // Water poured in rises until the lowest way out of the basin, where it escapes.
    while (!open.empty()) {
        const auto [height, c] = open.top();
        open.pop();
        // A queued entry cannot be lowered in place, so a better path adds a second one. The
        // outdated entry is dropped here.
        if (height > best[size_t(c)]) continue;
        const int32_t i = c % w, k = c / w;
        // Entries leave the queue lowest first, so the first cell at the reach limit or box edge
        // gives the lowest spill height. With a rim at 1.5 m and a notch at 1.2 m it returns 1.2,
        // and the caller's margin makes that 1.14. Stopping at the edge also keeps the four
        // neighbour indices below inside the arrays.
        if (rel[size_t(c)] >= kReachRadius || i == 0 || k == 0 || i == w - 1 || k == h - 1) return height;
        const int32_t neighbours[4] = {c - 1, c + 1, c - w, c + w};
        for (int32_t n : neighbours) {
            const float candidate = std::max(ground[size_t(n)], height);
            if (candidate < best[size_t(n)]) {
                best[size_t(n)] = candidate;
                open.emplace(candidate, n);
            }
        }
    }
    return level + 1.0f;
}

// Recomputes floors and wet cells from nothing, in two passes: first which cells could hold water
// at the current level, then a flood from the lake middles through those. It has to run after each
// change of level, drain or ground.
void Water::computeCells(const Terrain& t) {
    const size_t cells = size_t(cellsX) * size_t(cellsZ);
    candidates_.assign(cells, 0);
    floodStack_.clear();
    for (int32_t k = 0; k < cellsZ; ++k) {
        for (int32_t i = 0; i < cellsX; ++i) {
            const size_t c = size_t(i) + size_t(cellsX) * size_t(k);
            const float cx = minX + (float(i) + 0.5f) * cellSize;
            const float cz = minZ + (float(k) + 0.5f) * cellSize;
            float nearest = std::numeric_limits<float>::infinity();
            const Lake* lake = nullptr;
            for (const Lake& l : lakes) {
                // Distance counts in radii, so a cell goes to the lake it lies deepest in: 6 m
                // from the centre of a 10 m lake (0.6) beats 4 m from that of a 5 m lake (0.8). A
                // lake without a radius claims no cell.
                const float d = l.radius > 0.0f ? std::hypot(cx - l.x, cz - l.z) / l.radius
                                                : std::numeric_limits<float>::infinity();
                if (d < nearest) {
                    nearest = d;
                    lake = &l;
                }
            }
            floors[c] = t.groundBelow(glm::vec3(cx, level + 0.3f, cz));
            waterCells[c] = 0;
            if (lake == nullptr) continue;
            // Draining pulls the shore inwards: half drained, the reach is 0.675 radii, and fully
            // drained it is 0, which no cell passes. Water under 3 cm deep counts as dry.
            const bool candidate = nearest < kReachRadius * (1.0f - lake->drain) && floors[c] < level - 0.03f &&
                                   !solidAt(t, cx, level - 0.05f, cz);
            if (!candidate) continue;
            candidates_[c] = 1;
            if (nearest < kSeedRadius) {
                waterCells[c] = 1;
                floodStack_.push_back(int32_t(c));
            }
        }
    }

    // A single full lake with no low middle still fills every low enough cell.
    if (floodStack_.empty() && lakes.size() == 1 && lakes[0].drain <= 0.0f) {
        for (size_t c = 0; c < cells; ++c) waterCells[c] = candidates_[c];
    }

    // Only what joins a seed fills: a hollow apart from the lake stays dry.
    while (!floodStack_.empty()) {
        const int32_t c = floodStack_.back();
        floodStack_.pop_back();
        const int32_t i = c % cellsX, k = c / cellsX;
        const int32_t neighbours[4][2] = {{i - 1, k}, {i + 1, k}, {i, k - 1}, {i, k + 1}};
        for (const auto& n : neighbours) {
            if (n[0] < 0 || n[1] < 0 || n[0] >= cellsX || n[1] >= cellsZ) continue;
            const size_t nc = size_t(n[0]) + size_t(cellsX) * size_t(n[1]);
            if (!candidates_[nc] || waterCells[nc]) continue;
            // Marked when pushed, not when popped, so a cell enters the stack once.
            waterCells[nc] = 1;
            floodStack_.push_back(int32_t(nc));
        }
    }
    ++revision;
}

// To be called after the ground has changed. A single lake sinks to its new rim through
// `targetLevel`, and the minimum keeps a rim built up again from raising it. Several lakes share
// one level, so a leaking one cannot lower it for the others: it is marked breached and drains by
// itself. At level 2.0 that takes a rim below 1.85.
void Water::recheckLakes(const Terrain& t) {
    if (!active || openSea) return;
    for (Lake& lake : lakes) {
        const float rim = lakeSpillLevel(t, lake) - kSpillMargin;
        if (lakes.size() == 1) {
            targetLevel = std::min(targetLevel, rim);
        } else if (rim < level - 0.15f) {
            lake.breached = true;
        }
    }
    computeCells(t);
}

// ---------------------------------------------------------------------------
// Per frame
// ---------------------------------------------------------------------------
void Water::update(float dt) {
    if (!active) return;
    tickTimer += dt;
    if (tickTimer < kStepInterval) return;
    // The step covers all the time gathered, so a slow frame takes one longer step and the speeds
    // per second still hold.
    const float h = tickTimer;
    tickTimer = 0.0f;

    if (level > targetLevel && terrain) {
        // About 2.5 cm per 0.1 s step, stopping exactly at the target. The shore moves with the
        // level, hence the new cells each time.
        level = std::max(level - kSinkSpeed * h, targetLevel);
        computeCells(*terrain);
    }

    bool drained = false;
    for (Lake& lake : lakes) {
        if (!lake.breached || lake.drain >= 1.0f) continue;
        // A breached lake is empty after about 8.3 s; at 1 it is skipped, which ends the
        // recomputing.
        lake.drain = std::min(1.0f, lake.drain + kDrainRate * h);
        drained = true;
    }
    if (drained && terrain) computeCells(*terrain);

    spreadBlood(h);
}

void Water::spreadBlood(float h) {
    // Clean water stays clean: skip the whole grid when no cell has blood.
    if (std::none_of(blood.begin(), blood.end(), [](float b) { return b > 0.0f; })) return;

    const float decay = std::exp(-h / kBloodLife);
    const float reach = 0.5f / cellSize;
    // The share by which a cell moves towards its neighbours' mean in this step: 0.36 for 0.25 m
    // cells and 0.09 for 0.5 m cells at 0.1 s. The cap below 1 keeps a long step from overshooting
    // the mean.
    const float k = std::min(0.9f, 0.9f * h * reach * reach);
    // Neighbours are read from a copy, so the result does not depend on the scan order.
    bloodScratch_.assign(blood.begin(), blood.end());
    const std::vector<float>& old = bloodScratch_;

    bool changed = false;
    for (int32_t z = 0; z < cellsZ; ++z) {
        for (int32_t x = 0; x < cellsX; ++x) {
            const size_t c = size_t(x) + size_t(cellsX) * size_t(z);
            const bool border = x == 0 || z == 0 || x == cellsX - 1 || z == cellsZ - 1;
            float b = 0.0f;
            // Cells that fell dry lose their blood, and the sea grid's outermost cells stay clean.
            if (waterCells[c] && !(openSea && border)) {
                float sum = 0.0f;
                int n = 0;
                const int32_t neighbours[4][2] = {{x - 1, z}, {x + 1, z}, {x, z - 1}, {x, z + 1}};
                for (const auto& nb : neighbours) {
                    if (nb[0] < 0 || nb[1] < 0 || nb[0] >= cellsX || nb[1] >= cellsZ) continue;
                    const size_t nc = size_t(nb[0]) + size_t(cellsX) * size_t(nb[1]);
                    // Dry neighbours are left out of the mean instead of counting as zero, so the
                    // shore does not soak up blood.
                    if (!waterCells[nc]) continue;
                    sum += old[nc];
                    ++n;
                }
                b = old[c];
                if (n > 0) b += k * (sum / float(n) - old[c]);
                b *= decay;
                // Decay alone would approach zero without end; the cut-off lets the early exit
                // above take effect again.
                if (b < 0.002f) b = 0.0f;
            }
            // The old value counts too, so the step in which a cell turns clean is still reported.
            if (b > 0.0f || old[c] > 0.0f) changed = true;
            blood[c] = b;
        }
    }
    if (changed) bloodChanged = true;
}

void Water::recentre(float x, float z) {
    if (!active || !openSea) return;
    const float wantX = snappedSeaCorner(x), wantZ = snappedSeaCorner(z);
    if (std::hypot(wantX - minX, wantZ - minZ) < kSeaMoveDistance) return;

    // The blood stays where it is in the world while the grid moves under it.
    const int32_t si = int32_t(std::lround((wantX - minX) / cellSize));
    const int32_t sk = int32_t(std::lround((wantZ - minZ) / cellSize));
    bloodScratch_.assign(blood.begin(), blood.end());
    for (int32_t k = 0; k < cellsZ; ++k) {
        for (int32_t i = 0; i < cellsX; ++i) {
            // When the grid moves towards +x, a fixed place gets a lower index: after 16 m, new
            // cell 0 takes old cell 32. Cells that had no place in the old grid start clean.
            const int32_t oi = i + si, ok = k + sk;
            const bool inside = oi >= 0 && ok >= 0 && oi < cellsX && ok < cellsZ;
            blood[size_t(i) + size_t(cellsX) * size_t(k)] =
                inside ? bloodScratch_[size_t(oi) + size_t(cellsX) * size_t(ok)] : 0.0f;
        }
    }
    minX = wantX;
    minZ = wantZ;
    maxX = minX + float(cellsX) * cellSize;
    maxZ = minZ + float(cellsZ) * cellSize;
    bloodChanged = true;
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------
bool Water::cellOf(float x, float z, int32_t& i, int32_t& k) const {
    // Written as a negated "inside" test so that NaN coordinates are turned away before the
    // conversion to int.
    if (!(x >= minX && x < maxX && z >= minZ && z < maxZ)) return false;
    // Rounding just under the upper bound could give an index one too high, hence the clamp.
    i = std::min(cellsX - 1, int32_t((x - minX) / cellSize));
    k = std::min(cellsZ - 1, int32_t((z - minZ) / cellSize));
    return cellsX > 0 && cellsZ > 0;
}

bool Water::hasWaterAt(float x, float z) const {
    if (!active) return false;
    // The sea has no edge for this query; its grid only limits where blood is kept.
    if (openSea) return true;
    int32_t i = 0, k = 0;
    return cellOf(x, z, i, k) && waterCells[size_t(i) + size_t(cellsX) * size_t(k)] != 0;
}

float Water::depthAt(float x, float z) const {
    if (!active) return 0.0f;
    if (openSea) return seaDepth;
    int32_t i = 0, k = 0;
    if (!cellOf(x, z, i, k)) return 0.0f;
    const size_t c = size_t(i) + size_t(cellsX) * size_t(k);
    return waterCells[c] ? level - floors[c] : 0.0f;
}

float Water::submersion(const glm::vec3& p) const {
    if (!active) return 0.0f;
    // Points at or below the sea bed read 0, as do points above the surface.
    if (openSea) return (p.y < level && p.y > level - seaDepth) ? level - p.y : 0.0f;
    int32_t i = 0, k = 0;
    if (p.y >= level || !cellOf(p.x, p.z, i, k)) return 0.0f;
    const size_t c = size_t(i) + size_t(cellsX) * size_t(k);
    // A little below the floor still counts: a body lying on the lake bed.
    return (waterCells[c] && p.y >= floors[c] - 0.3f) ? level - p.y : 0.0f;
}

bool waterSurfaceHeightAt(const Water& water, const glm::vec3& point, float time, float& height) {
    if (!water.active || !water.hasWaterAt(point.x, point.z)) return false;
    const float amplitude = water.openSea ? 0.1f : 0.02f;
    const float x = point.x, z = point.z;
    // Two sines sum to at most 2, so with the factor 0.5 the surface stays within the amplitude:
    // 10 cm at sea, 2 cm on lakes. `height` is left untouched where there is no water.
    height = water.level + 0.5f * amplitude * (std::sin(0.19f * z - 0.5f * time + 0.07f * x) + std::sin(0.23f * x + 0.6f * time));
    return true;
}

bool Water::segmentHit(const glm::vec3& from, const glm::vec3& to, glm::vec3& out) const {
    // Level segments are turned away, which also keeps the division below from dividing by zero.
    if (!active || from.y == to.y) return false;
    // A positive product means both ends lie on the same side; an end exactly on the surface
    // counts as a crossing. From height 3 to 1 with the level at 2.5, `t` is 0.25. `out` is
    // written even when the crossing turns out to lie over dry ground.
    if ((from.y - level) * (to.y - level) > 0.0f) return false;
    const float t = (level - from.y) / (to.y - from.y);
    out = from + t * (to - from);
    return openSea || hasWaterAt(out.x, out.z);
}

float Water::bloodAt(const glm::vec3& p) const {
    int32_t i = 0, k = 0;
    if (!active || !cellOf(p.x, p.z, i, k)) return 0.0f;
    return blood[size_t(i) + size_t(cellsX) * size_t(k)];
}

void Water::addBlood(const glm::vec3& p, float amount) {
    int32_t ci = 0, ck = 0;
    if (!active || !cellOf(p.x, p.z, ci, ck)) return;
    // The splash reaches about half a metre: 2 cells each way on a 0.25 m grid (5 x 5), 1 on the
    // sea's (3 x 3).
    const int32_t r = std::max(1, int32_t(std::lround(0.5f / cellSize)));
    for (int32_t dk = -r; dk <= r; ++dk) {
        for (int32_t di = -r; di <= r; ++di) {
            const int32_t i = ci + di, k = ck + dk;
            if (i < 0 || k < 0 || i >= cellsX || k >= cellsZ) continue;
            const size_t c = size_t(i) + size_t(cellsX) * size_t(k);
            if (!waterCells[c]) continue;
            // The inner half gets triple weight: the middle 3 x 3 cells of a 5 x 5 splash, or just
            // the centre of a 3 x 3 one.
            const float weight = (2 * std::abs(di) <= r && 2 * std::abs(dk) <= r) ? 3.0f : 1.0f;
            blood[c] = std::min(1.0f, blood[c] + weight * amount);
        }
    }
    bloodChanged = true;
}

void Water::surfaceTriangles(std::vector<glm::vec2>& out) const {
    out.clear();
    if (!active || openSea) return;
    for (int32_t k = 0; k < cellsZ; ++k) {
        for (int32_t i = 0; i < cellsX; ++i) {
            if (!waterCells[size_t(i) + size_t(cellsX) * size_t(k)]) continue;
            const float x0 = minX + float(i) * cellSize, z0 = minZ + float(k) * cellSize;
            const float x1 = x0 + cellSize, z1 = z0 + cellSize;
            // Two triangles per wet cell, both wound the same way. The points are x and z only;
            // the height is the current `level`.
            out.insert(out.end(), {{x0, z0}, {x1, z1}, {x1, z0}, {x0, z0}, {x0, z1}, {x1, z1}});
        }
    }
}
