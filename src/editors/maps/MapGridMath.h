// The arithmetic of a map's grid shared by the painter (map_elements.cpp) and
// the work bound (map_bounds.cpp): columns and rows of positions in metres,
// clipped so that any number gives an index near the grid, and the band of
// columns a wall, road or stair covers, walked one run of a row at a time.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "editors/maps/MapDoc.h"

namespace map_grid {

inline constexpr double kVoxel = 0.25;
inline constexpr int32_t kGroundRow = 8;  // the first row above the ground surface
inline constexpr int32_t kMapRows = 96;
// How far past the map's edge an element's numbers are kept: farther than any
// wall band, road or tree reaches into the grid from there.
inline constexpr float kMapMargin = 16.0f;
inline constexpr float kMaxThickness = 16.0f;
inline constexpr float kMaxHeight = 40.0f;

// The integer nearest to v, halves away from zero, held within [lo, hi].
inline int32_t nearestClipped(double v, int32_t lo, int32_t hi) {
    if (!(v >= double(lo))) return lo;  // NaN too
    if (v > double(hi)) return hi;
    return int32_t(std::round(v));
}

// floor(v) held within [lo, hi].
inline int32_t floorClipped(double v, int32_t lo, int32_t hi) {
    if (!(v >= double(lo))) return lo;
    if (v > double(hi)) return hi;
    return int32_t(std::floor(v));
}

struct Grid {
    int32_t nx = 0, ny = 0, nz = 0;
    double ox = 0.0, oz = 0.0;
    template <typename T>
    explicit Grid(const T& t) : nx(t.nx), ny(t.ny), nz(t.nz), ox(t.origin.x), oz(t.origin.z) {}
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

}  // namespace map_grid
