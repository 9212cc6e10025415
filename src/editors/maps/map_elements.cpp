// Painting a map document's elements into the terrain grid: walls, slabs,
// roads, holes, stairs and the palms, trees and lamp poles that stand in the
// voxels, and what each element costs to paint. Every write lands inside the
// grid and above row 0, as setMapVoxel would have it. Map files come from
// players, so every coordinate is clipped to the grid in floating point before
// it becomes an index: no loop covers more than the grid, whatever the numbers,
// and a wall's loop visits only the columns near its band, so the work of an
// element follows the cells it paints.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "editors/maps/MapDoc.h"
#include "terrain/Terrain.h"

namespace {

constexpr double kVoxel = 0.25;
constexpr int32_t kGroundRow = 8;  // the first row above the ground surface
constexpr int32_t kMapRows = 96;
// How far past the map's edge an element's numbers are kept: farther than any
// wall band, road or tree reaches into the grid from there.
constexpr float kMapMargin = 16.0f;
constexpr float kMaxThickness = 16.0f;
constexpr float kMaxHeight = 40.0f;

// The integer nearest to v, halves away from zero, held within [lo, hi].
int32_t nearestClipped(double v, int32_t lo, int32_t hi) {
    if (!(v >= double(lo))) return lo;  // NaN too
    if (v > double(hi)) return hi;
    return int32_t(std::round(v));
}

// floor(v) held within [lo, hi].
int32_t floorClipped(double v, int32_t lo, int32_t hi) {
    if (!(v >= double(lo))) return lo;
    if (v > double(hi)) return hi;
    return int32_t(std::floor(v));
}

struct Grid {
    int32_t nx = 0, ny = 0, nz = 0;
    double ox = 0.0, oz = 0.0;
    explicit Grid(const Terrain& t) : nx(t.nx), ny(t.ny), nz(t.nz), ox(t.origin.x), oz(t.origin.z) {}
    explicit Grid(const MapGrid& g) : nx(g.nx), ny(g.ny), nz(g.nz), ox(g.origin.x), oz(g.origin.z) {}
    // Column of an x (or z) position, from -2 to n + 1 for any number.
    int32_t colX(double x) const { return floorClipped((x - ox) / kVoxel + 0.5, -2, nx + 1); }
    int32_t colZ(double z) const { return floorClipped((z - oz) / kVoxel + 0.5, -2, nz + 1); }
    // Row of a height in metres, from -2 to ny + 1.
    int32_t row(double y) const { return nearestClipped(y / kVoxel + kGroundRow, -2, ny + 1); }
    // A count of 0.25 m steps in a length, at least one and never past the grid's height.
    int32_t steps(double metres) const { return std::max(nearestClipped(metres / kVoxel, 1, ny + 2), 1); }
    // Rows lo..hi as written: inside the grid and above row 0.
    int32_t rowsWritten(int32_t lo, int32_t hi) const { return std::max(0, std::min(hi, ny - 1) - std::max(lo, 1) + 1); }
};

// A wall's, road's or stair's band: the columns within r of the segment
// (x0, z0)–(x1, z1), square ends reaching r past both points.
struct Band {
    double x0, z0, dx, dz, lengthSq, length, ux, uz, r;
    bool hasLength;
    int32_t i0, i1, k0, k1;  // the box of columns that can be in it

    Band(const Grid& grid, const MapElement& e, double radius)
        : x0(e.a.x), z0(e.a.z), dx(double(e.b.x) - e.a.x), dz(double(e.b.z) - e.a.z), r(radius) {
        const double x1 = e.b.x, z1 = e.b.z;
        i0 = std::max(grid.colX(std::min(x0, x1) - r) - 1, 0);
        i1 = std::min(grid.nx - 1, grid.colX(std::max(x0, x1) + r) + 1);
        k0 = std::max(grid.colZ(std::min(z0, z1) - r) - 1, 0);
        k1 = std::min(grid.nz - 1, grid.colZ(std::max(z0, z1) + r) + 1);
        lengthSq = dx * dx + dz * dz;
        length = std::sqrt(lengthSq);
        hasLength = lengthSq > 1e-6 && std::isfinite(lengthSq);
        ux = hasLength ? dx / length : 1.0;
        uz = hasLength ? dz / length : 0.0;
    }

    // Whether the column whose corner sits at (qx, qz) is in the band; t is the
    // position along the segment.
    bool holds(double qx, double qz, double& t) const {
        t = hasLength ? std::clamp(((qx - x0) * dx + (qz - z0) * dz) / lengthSq, 0.0, 1.0) : 0.0;
        const double across = (qz - (z0 + t * dz)) * ux - (qx - (x0 + t * dx)) * uz;
        const double along = (qx - x0) * ux + (qz - z0) * uz;
        const double reach = hasLength ? std::min(length, std::max(along, 0.0)) : 0.0;
        return std::fabs(across) <= r && std::fabs(along - reach) <= r;
    }

    // The columns of row k that can be in the band, a column wider on each side
    // than the band's edges: the band is convex, so they are one run. Empty when lo > hi.
    void rowRun(const Grid& grid, int32_t k, int32_t& lo, int32_t& hi) const {
        const double qz = grid.oz + kVoxel * k + 0.01;
        double a = -1e300, b = 1e300;  // the corner x, from a to b
        const auto keep = [&](double coefficient, double offset, double low, double high) {
            // low <= offset + coefficient * (qx - x0) <= high
            if (std::fabs(coefficient) < 1e-9) {
                if (offset < low - 1e-6 || offset > high + 1e-6) b = -1e300;
                return;
            }
            double u = (low - offset) / coefficient, v = (high - offset) / coefficient;
            if (u > v) std::swap(u, v);
            a = std::max(a, x0 + u);
            b = std::min(b, x0 + v);
        };
        const double reachEnd = hasLength ? length : 0.0;
        keep(ux, (qz - z0) * uz, -r, reachEnd + r);
        keep(-uz, (qz - z0) * ux, -r, r);
        lo = i0;
        hi = i1;
        if (a > b) {
            hi = lo - 1;
            return;
        }
        const double first = std::ceil((a - grid.ox - 0.01) / kVoxel) - 1.0;
        const double last = std::floor((b - grid.ox - 0.01) / kVoxel) + 1.0;
        if (first > double(lo)) lo = first > double(i1) ? i1 + 1 : int32_t(first);
        if (last < double(hi)) hi = last < double(i0) ? i0 - 1 : int32_t(last);
    }
};

// `act(i, k, t, length)` for each column of the band, t the position along it.
template <typename Act>
void segmentColumns(const Terrain& terrain, const MapElement& e, double r, Act&& act) {
    const Grid grid(terrain);
    const Band band(grid, e, r);
    for (int32_t k = band.k0; k <= band.k1; ++k) {
        int32_t lo = 0, hi = -1;
        band.rowRun(grid, k, lo, hi);
        for (int32_t i = lo; i <= hi; ++i) {
            const double qx = terrain.origin.x + kVoxel * i + 0.01;
            const double qz = terrain.origin.z + kVoxel * k + 0.01;
            double t = 0.0;
            if (band.holds(qx, qz, t)) act(i, k, t, band.hasLength ? band.length : 0.0);
        }
    }
}

// Rows lo..hi of one column, clipped to the grid.
void fillColumn(Terrain& terrain, bool mark, int32_t i, int32_t k, int32_t lo, int32_t hi, uint8_t material) {
    lo = std::max(lo, 1);
    hi = std::min(hi, terrain.ny - 1);
    if (lo > hi) return;
    if (mark || terrain.streamed || i < 0 || k < 0 || i >= terrain.nx || k >= terrain.nz) {
        for (int32_t y = lo; y <= hi; ++y) setMapVoxel(terrain, mark, i, y, k, material);
        return;
    }
    // A map built from scratch: the bytes alone, one layer apart.
    const size_t layer = size_t(terrain.nx) * size_t(terrain.nz);
    uint8_t* cell = terrain.voxels.data() + size_t(terrain.cellIndex(i, lo, k));
    for (int32_t y = lo; y <= hi; ++y, cell += layer) *cell = material;
}

// The box of columns i0..i1, k0..k1 and rows y0..y1, clipped to the grid: a
// slab or a hole. A map built from scratch takes whole runs of a row at once.
void fillBox(Terrain& terrain, bool mark, int32_t i0, int32_t i1, int32_t k0, int32_t k1, int32_t y0, int32_t y1,
             uint8_t material) {
    i0 = std::max(i0, 0);
    i1 = std::min(i1, terrain.nx - 1);
    k0 = std::max(k0, 0);
    k1 = std::min(k1, terrain.nz - 1);
    y0 = std::max(y0, 1);
    y1 = std::min(y1, terrain.ny - 1);
    if (i0 > i1 || k0 > k1 || y0 > y1) return;
    if (mark || terrain.streamed) {
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t k = k0; k <= k1; ++k)
                for (int32_t i = i0; i <= i1; ++i) setMapVoxel(terrain, mark, i, y, k, material);
        return;
    }
    const size_t run = size_t(i1 - i0 + 1);
    const bool wholeRows = i0 == 0 && i1 == terrain.nx - 1;
    for (int32_t y = y0; y <= y1; ++y) {
        uint8_t* first = terrain.voxels.data() + size_t(terrain.cellIndex(i0, y, k0));
        if (wholeRows) {
            std::memset(first, material, run * size_t(k1 - k0 + 1));
            continue;
        }
        for (int32_t k = k0; k <= k1; ++k, first += terrain.nx) std::memset(first, material, run);
    }
}

// A value in 0..1 that depends only on the column, so a map builds the same every time.
float positionHash(int32_t x, int32_t z, uint32_t salt) {
    uint32_t h = (uint32_t(z) * 83492791u) ^ (uint32_t(x) * 73856093u) ^ salt;
    h = (h ^ (h >> 13)) * 1540483477u;
    return float((h ^ (h >> 15)) & 0xFFFFu) / 65535.0f;
}

float crownHash(int32_t x, int32_t z, int32_t dy) {
    uint32_t h = (uint32_t(x) * 73856093u) ^ (uint32_t(z) * 83492791u) ^ (uint32_t(dy) * 19349663u) ^ 2415085369u;
    h = (h ^ (h >> 13)) * 1540483477u;
    return float((h ^ (h >> 15)) & 0xFFFFu) / 65535.0f;
}

void paintPalm(Terrain& terrain, bool mark, int32_t x, int32_t z, int32_t base) {
    const int32_t top = base + 20 + int32_t(std::floor(7.0f * positionHash(x, z, 341877160u)));
    fillColumn(terrain, mark, x, z, base, top, MatWood);
    for (int32_t s = 1; s <= 7; ++s) {
        const int32_t y = s <= 2 ? top + 1 : s <= 5 ? top : top - 1;
        const int32_t w = s <= 3 ? 1 : 0;
        for (int32_t d : {-1, 1}) {
            for (int32_t j = -w; j <= w; ++j) {
                setMapVoxel(terrain, mark, x + d * s, y, z + j, MatLeaves);
                setMapVoxel(terrain, mark, x + j, y, z + d * s, MatLeaves);
            }
            if (s <= 5) {
                setMapVoxel(terrain, mark, x + d * s, y, z + d * s, MatLeaves);
                setMapVoxel(terrain, mark, x + d * s, y, z - d * s, MatLeaves);
            }
        }
    }
    for (int32_t dz = -1; dz <= 1; ++dz) {
        for (int32_t dx = -1; dx <= 1; ++dx) setMapVoxel(terrain, mark, x + dx, top + 1, z + dz, MatLeaves);
    }
}

void paintTree(Terrain& terrain, bool mark, int32_t x, int32_t z, int32_t base) {
    const int32_t h = 12 + int32_t(std::floor(5.0f * positionHash(x, z, 520594476u)));
    for (int32_t dz = 0; dz <= 1; ++dz) {
        for (int32_t dx = 0; dx <= 1; ++dx) fillColumn(terrain, mark, x + dx, z + dz, base, base + h, MatWood);
    }
    // The crown fills only empty voxels.
    for (int32_t dy = -5; dy <= 5; ++dy) {
        const int32_t y = base + h + 2 + dy;
        if (y < 0 || y >= terrain.ny) continue;
        for (int32_t dz = -6; dz <= 6; ++dz) {
            for (int32_t dx = -6; dx <= 6; ++dx) {
                const int32_t cx = x + dx, cz = z + dz;
                if (cx < 0 || cz < 0 || cx >= terrain.nx || cz >= terrain.nz) continue;
                const float r = crownHash(cx, cz, dy);
                if (float(dx * dx + dz * dz) + 1.6f * float(dy * dy) >= 30.0f + 12.0f * r) continue;
                if (terrain.cellAt(cx, y, cz) == 0) setMapVoxel(terrain, mark, cx, y, cz, MatLeaves);
            }
        }
    }
}

}  // namespace

void rasterizeMapElement(Terrain& terrain, const MapElement& e, bool mark) {
    const Grid grid(terrain);
    const uint8_t material = uint8_t(e.material);
    switch (e.kind) {
        case MapElementKind::Wall: {
            const double r = std::max(double(e.thickness) / 2.0, 0.125);
            const int32_t base = grid.row(e.a.y);
            const int32_t top = base + grid.steps(e.height) - 1;
            segmentColumns(terrain, e, r, [&](int32_t i, int32_t k, double, double) {
                fillColumn(terrain, mark, i, k, base, top, material);
            });
            break;
        }
        case MapElementKind::Slab: {
            const int32_t i0 = std::max(grid.colX(std::min(e.a.x, e.b.x)), 0);
            const int32_t i1 = std::min(grid.colX(std::max(e.a.x, e.b.x)), terrain.nx) - 1;
            const int32_t k0 = std::max(grid.colZ(std::min(e.a.z, e.b.z)), 0);
            const int32_t k1 = std::min(grid.colZ(std::max(e.a.z, e.b.z)), terrain.nz) - 1;
            const int32_t top = grid.row(e.a.y) - 1;
            const int32_t bottom = top + 1 - grid.steps(e.height);
            fillBox(terrain, mark, i0, i1, k0, k1, bottom, top, material);
            break;
        }
        case MapElementKind::Road: {
            const double r = std::max(double(e.thickness) / 2.0, 1.0);
            segmentColumns(terrain, e, r, [&](int32_t i, int32_t k, double, double) {
                setMapVoxel(terrain, mark, i, kGroundRow - 1, k, MatAsphalt);
            });
            if (e.thickness >= 4.0f) {
                // The centre line: 2 m dashes and 2 m gaps from the first point.
                segmentColumns(terrain, e, 0.125, [&](int32_t i, int32_t k, double t, double length) {
                    if (std::fmod(t * length, 4.0) < 2.0) setMapVoxel(terrain, mark, i, kGroundRow - 1, k, MatPaint);
                });
            }
            break;
        }
        case MapElementKind::Hole: {
            const int32_t i0 = grid.colX(std::min(e.a.x, e.b.x));
            const int32_t i1 = std::max(i0, grid.colX(std::max(e.a.x, e.b.x)) - 1);
            const int32_t k0 = grid.colZ(std::min(e.a.z, e.b.z));
            const int32_t k1 = std::max(k0, grid.colZ(std::max(e.a.z, e.b.z)) - 1);
            const int32_t y0 = grid.row(std::min(e.a.y, e.b.y));
            const int32_t y1 = std::max(grid.row(std::max(e.a.y, e.b.y)) - 1, y0);
            fillBox(terrain, mark, i0, i1, k0, k1, y0, y1, 0);
            break;
        }
        case MapElementKind::Stairs: {
            const double r = std::max(double(e.thickness) / 2.0, 0.25);
            const int32_t base = grid.row(e.a.y);
            const int32_t steps = grid.steps(e.height);
            segmentColumns(terrain, e, r, [&](int32_t i, int32_t k, double t, double) {
                const int32_t n = std::clamp(int32_t(std::floor(double(steps) * t)) + 1, 1, steps);
                fillColumn(terrain, mark, i, k, base, base + n - 1, material);
            });
            break;
        }
        case MapElementKind::Prop: {
            // A palm or tree standing well outside the map leaves no leaves on its edge.
            const double fx = (double(e.a.x) - terrain.origin.x) / kVoxel, fz = (double(e.a.z) - terrain.origin.z) / kVoxel;
            if (!(fx > -16.0 && fz > -16.0 && fx < terrain.nx + 16.0 && fz < terrain.nz + 16.0)) break;
            const int32_t x = grid.colX(e.a.x), z = grid.colZ(e.a.z), base = grid.row(e.a.y);
            if (e.key == PropKind::Palm) paintPalm(terrain, mark, x, z, base);
            if (e.key == PropKind::Tree) paintTree(terrain, mark, x, z, base);
            if (e.key == PropKind::Lamp) fillColumn(terrain, mark, x, z, base, base + 17, MatMetal);
            break;
        }
        default: break;  // people, cars, crates and barrels are not voxels
    }
}

// ---------------------------------------------------------------------------
// The grid of a document and what its elements cost
// ---------------------------------------------------------------------------
MapGrid mapGridFor(float size) {
    // The document's size to the nearest 8 m, between 40 m and 320 m. A size that
    // is not a number (a damaged file) gives the smallest map.
    const double metres = std::isfinite(size) ? std::clamp(double(size), 0.0, 1.0e6) : 0.0;
    const int32_t largest = int32_t(320.0 / kVoxel);
    const int32_t n = std::clamp(32 * int32_t(std::lround(metres / kVoxel / 32.0)), 160, largest);
    MapGrid grid;
    grid.nx = grid.nz = n;
    grid.ny = kMapRows;
    grid.origin = glm::vec3(-float(n) * float(kVoxel) / 2.0f, -float(kGroundRow) * float(kVoxel),
                            -float(n) * float(kVoxel) / 2.0f);
    return grid;
}

namespace {

// Clips the segment a–b (on x and z) to the square [lo, hi]^2, keeping its
// direction; false when it misses the square. A point cut on an axis takes the
// square's edge there exactly, so a line along an axis stays on it whatever the
// length it came with.
bool clipSegment(glm::vec3& a, glm::vec3& b, float lo, float hi) {
    const double p[2] = {a.x, a.z};
    const double d[2] = {double(b.x) - a.x, double(b.z) - a.z};
    double t0 = 0.0, t1 = 1.0;
    int axis0 = -1, axis1 = -1;
    double edge0 = 0.0, edge1 = 0.0;
    for (int axis = 0; axis < 2; ++axis) {
        if (d[axis] == 0.0) {
            if (p[axis] < lo || p[axis] > hi) return false;
            continue;
        }
        const bool rising = d[axis] > 0.0;
        const double enter = rising ? lo : hi, leave = rising ? hi : lo;
        const double u = (enter - p[axis]) / d[axis], v = (leave - p[axis]) / d[axis];
        if (u > t0) t0 = u, axis0 = axis, edge0 = enter;
        if (v < t1) t1 = v, axis1 = axis, edge1 = leave;
    }
    if (t0 > t1) return false;
    const auto point = [&](double t, int axis, double edge) {
        double q[2];
        for (int i = 0; i < 2; ++i) q[i] = i == axis ? edge : std::clamp(p[i] + t * d[i], double(lo), double(hi));
        return glm::vec2(float(q[0]), float(q[1]));
    };
    const glm::vec2 first = axis0 >= 0 ? point(t0, axis0, edge0) : glm::vec2(a.x, a.z);
    const glm::vec2 last = axis1 >= 0 ? point(t1, axis1, edge1) : glm::vec2(b.x, b.z);
    a.x = first.x;
    a.z = first.y;
    b.x = last.x;
    b.z = last.y;
    return true;
}

// Faces between the runs [a0, a1] and [b0, b1] of two neighbouring rows: the
// columns in one and not the other.
uint64_t runDifference(int32_t a0, int32_t a1, int32_t b0, int32_t b1) {
    const int64_t la = std::max(0, a1 - a0 + 1), lb = std::max(0, b1 - b0 + 1);
    const int64_t both = std::max(0, std::min(a1, b1) - std::max(a0, b0) + 1);
    return uint64_t(la + lb - 2 * both);
}

// What a band paints in plan: its columns, the faces its sides show per row of
// height, the rows of the grid it crosses and the columns its box spans.
struct BandCost {
    uint64_t columns = 0, sides = 0, rows = 0, span = 0;
};

BandCost bandCost(const Grid& grid, const MapElement& e, double r) {
    const Band band(grid, e, r);
    BandCost cost;
    cost.span = uint64_t(std::max(0, band.i1 - band.i0 + 1));
    int32_t prevLo = 0, prevHi = -1;
    for (int32_t k = band.k0; k <= band.k1 + 1; ++k) {
        int32_t lo = 0, hi = -1;
        if (k <= band.k1) {
            // The run's own ends, as the painter decides them.
            band.rowRun(grid, k, lo, hi);
            const double qz = grid.oz + kVoxel * k + 0.01;
            double t = 0.0;
            while (lo <= hi && !band.holds(grid.ox + kVoxel * lo + 0.01, qz, t)) ++lo;
            while (hi >= lo && !band.holds(grid.ox + kVoxel * hi + 0.01, qz, t)) --hi;
        }
        if (hi >= lo) {
            cost.columns += uint64_t(hi - lo + 1);
            cost.sides += 2;
            ++cost.rows;
        }
        cost.sides += runDifference(prevLo, prevHi, lo, hi);
        prevLo = lo;
        prevHi = hi;
    }
    return cost;
}


}  // namespace

bool clampMapElement(const MapGrid& grid, MapElement& e) {
    const float half = float(grid.nx) * float(kVoxel) / 2.0f + kMapMargin;
    const float bottom = grid.origin.y - kMapMargin;
    const float top = grid.origin.y + float(grid.ny) * float(kVoxel) + kMapMargin;
    e.a.y = std::clamp(e.a.y, bottom, top);
    e.b.y = std::clamp(e.b.y, bottom, top);
    e.height = std::clamp(e.height, 0.0f, kMaxHeight);
    e.thickness = std::clamp(e.thickness, 0.0f, kMaxThickness);
    switch (e.kind) {
        case MapElementKind::Wall:
        case MapElementKind::Road:
        case MapElementKind::Stairs: return clipSegment(e.a, e.b, -half, half);
        default:
            for (glm::vec3* p : {&e.a, &e.b}) {
                p->x = std::clamp(p->x, -half, half);
                p->z = std::clamp(p->z, -half, half);
            }
            return true;
    }
}

namespace {

// Rows y0..y1 of a shape whose plan has `columns` columns and `sides` side
// faces per row: the faces it can show between two cells at or above row
// `openFrom`. Rows under it are solid whatever is painted, so a face touching
// them lies on the ground's top or on the grid's side below it, which every
// map of that size shows anyway.
uint64_t prismFaces(const Grid& grid, int32_t y0, int32_t y1, uint64_t columns, uint64_t sides, int32_t openFrom) {
    y0 = std::max(y0, 1);
    y1 = std::min(y1, grid.ny - 1);
    const int32_t low = std::max(y0, openFrom);
    if (low > y1 || columns == 0) return 0;
    uint64_t faces = columns;                   // the top
    if (low > openFrom) faces += columns;       // the bottom, over open rows
    faces += sides * uint64_t(y1 - low + 1);
    return faces;
}

}  // namespace

int32_t mapOpenRow(const MapGrid& mapGrid, const std::vector<MapElement>& elements) {
    const Grid grid(mapGrid);
    int32_t open = kGroundRow;
    for (const MapElement& e : elements) {
        if (e.kind != MapElementKind::Hole) continue;
        const int32_t y0 = grid.row(std::min(e.a.y, e.b.y));
        open = std::min(open, std::max(y0, 1));
    }
    return open;
}

MapElementCost mapElementCost(const MapGrid& mapGrid, const MapElement& e, int32_t openFrom) {
    const Grid grid(mapGrid);
    MapElementCost cost;
    // Every face of the painted terrain that is not the ground's lies on the
    // surface of the last element that painted one of its two cells (each
    // element leaves all its cells solid, or all empty), so the sum bounds them.
    switch (e.kind) {
        case MapElementKind::Wall:
        case MapElementKind::Stairs: {
            const bool wall = e.kind == MapElementKind::Wall;
            const double r = std::max(double(e.thickness) / 2.0, wall ? 0.125 : 0.25);
            const int32_t base = grid.row(e.a.y);
            const int32_t top = base + grid.steps(e.height) - 1;
            const uint64_t rows = uint64_t(grid.rowsWritten(base, top));
            const BandCost band = bandCost(grid, e, r);
            cost.cells = band.columns * rows;
            cost.faces = prismFaces(grid, base, top, band.columns, band.sides, openFrom);
            // A stair's risers: its height grows along every row and column line
            // that crosses it, by at most its rows on each.
            if (!wall && cost.faces != 0) cost.faces += rows * (band.rows + band.span);
            break;
        }
        case MapElementKind::Road: {
            const BandCost band = bandCost(grid, e, std::max(double(e.thickness) / 2.0, 1.0));
            cost.cells = 2 * band.columns;  // the asphalt and the centre line over it
            cost.faces = prismFaces(grid, kGroundRow - 1, kGroundRow - 1, band.columns, band.sides, openFrom);
            break;
        }
        case MapElementKind::Slab:
        case MapElementKind::Hole: {
            const bool slab = e.kind == MapElementKind::Slab;
            int32_t i0 = grid.colX(std::min(e.a.x, e.b.x)), i1 = grid.colX(std::max(e.a.x, e.b.x)) - 1;
            int32_t k0 = grid.colZ(std::min(e.a.z, e.b.z)), k1 = grid.colZ(std::max(e.a.z, e.b.z)) - 1;
            int32_t y0 = 0, y1 = 0;
            if (slab) {
                y1 = grid.row(e.a.y) - 1;
                y0 = y1 + 1 - grid.steps(e.height);
            } else {
                i1 = std::max(i1, i0);
                k1 = std::max(k1, k0);
                y0 = grid.row(std::min(e.a.y, e.b.y));
                y1 = std::max(grid.row(std::max(e.a.y, e.b.y)) - 1, y0);
            }
            const uint64_t a = uint64_t(std::max(0, std::min(i1, grid.nx - 1) - std::max(i0, 0) + 1));
            const uint64_t b = uint64_t(std::max(0, std::min(k1, grid.nz - 1) - std::max(k0, 0) + 1));
            const uint64_t c = uint64_t(grid.rowsWritten(y0, y1));
            cost.cells = a * b * c;
            // A hole's faces are the solid cells around it, a slab's its own.
            cost.faces = prismFaces(grid, y0, y1, a * b, 2 * (a + b), openFrom);
            break;
        }
        case MapElementKind::Prop: {
            // A tree's trunk and crown, a palm's trunk and fronds, a lamp's pole: at
            // most these many voxels, each showing at most its six faces.
            const uint64_t cells = e.key == PropKind::Tree ? 2048 : e.key == PropKind::Palm ? 256 : e.key == PropKind::Lamp ? 18 : 0;
            cost.cells = cells;
            cost.faces = 6 * cells;
            break;
        }
        default: break;
    }
    return cost;
}
