// What a map document's elements cost to paint, and holding their numbers to
// the map: the map reader bounds a document's work with these (see MapDoc.h).
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "editors/maps/MapDoc.h"
#include "editors/maps/MapGridMath.h"

using namespace map_grid;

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

bool mapWithinBounds(const MapDoc& doc, const MapElement& added) {
    const MapGrid grid = mapGridFor(doc.size);
    std::vector<MapElement> elements = doc.elements;
    elements.push_back(added);
    const int32_t openFrom = mapOpenRow(grid, elements);
    uint64_t cells = 0, faces = 0;
    for (const MapElement& e : elements) {
        const MapElementCost cost = mapElementCost(grid, e, openFrom);
        cells += cost.cells;
        faces += cost.faces;
    }
    return cells <= kMapPaintFactor * grid.cells() && faces <= kMaxMapFaces;
}
