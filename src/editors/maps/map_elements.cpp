// Painting a map document's elements into the terrain grid: walls, slabs,
// roads, holes, stairs and the palms, trees and lamp poles that stand in the
// voxels (what each costs to paint is in map_bounds.cpp). Every write lands inside the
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
#include "editors/maps/MapGridMath.h"
#include "terrain/Terrain.h"

namespace {

using namespace map_grid;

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

