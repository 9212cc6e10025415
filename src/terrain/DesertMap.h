// The open desert's column generator and its sites: every voxel column is a pure
// function of the map seed and its coordinates (dunes, mesas, border hills, two
// crossing roads, and at most one oasis, village or camp per 1024-voxel cell), so
// a column that leaves the ring unchanged is simply generated again.
#pragma once
#include <cstdint>

constexpr int32_t kDesertCell = 1024;  // voxels per side of a site cell

enum DesertSiteKind : int32_t { DesertNoSite = 0, DesertOasis = 1, DesertVillage = 2, DesertCamp = 3 };

// A site: kind, centre voxel column and ground height (voxels).
struct DesertSite {
    int32_t kind = DesertNoSite;
    int32_t sx = 0, sz = 0, sy = 0;
};

// Ground height in voxels of column (x, z) of a desert worldSize voxels square,
// and whether the column is bare rock.
float desertHeight(int32_t x, int32_t z, uint32_t seed, int32_t worldSize, bool& rock);

// The site of a cell; false (site kind 0) when the cell has none.
bool findDesertSite(uint32_t seed, int32_t worldSize, int32_t cellX, int32_t cellZ, DesertSite& site);

// The desert's column generator: column (cx, cz) into a zeroed buffer indexed
// x + 32 z + 1024 y, `height` voxels high.
void fillDesertColumn(uint32_t seed, int32_t worldSize, int32_t height, int32_t cx, int32_t cz, uint8_t* column);
