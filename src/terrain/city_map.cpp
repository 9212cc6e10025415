// The streamed city: a grid of 104-voxel block cells (a 72-voxel interior and
// streets around it) closed by a border wall. Buildings are not generated per
// column: once per seed a library of 17 blocks is built and checked for support,
// and each block cell shows one of them, picked and turned by a hash, so the
// column generator only copies bytes. The library also answers what the rest of
// the game asks of the city: facade colours, pedestrian paths, roof spots and
// street-lamp points.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "terrain/CityRoofs.h"
#include "terrain/Terrain.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"

namespace {

// Voxels in one horizontal layer of a chunk column, and so the stride from a cell to the one
// directly above it.
constexpr int32_t kColumnArea = kChunkSize * kChunkSize;
constexpr int32_t kCityHeight = 96;
// Layers 0 and 1 hold bedrock and asphalt. The column fill and the roof query write this offset as
// a plain 2, so changing the constant alone moves neither of them.
constexpr int32_t kCityFloorDepth = 2;
constexpr int32_t kCityRing = 28;
constexpr int32_t kBorderWall = 6;     // voxels of wall along the city's edge
constexpr int32_t kBorderTop = 39;
constexpr int32_t kScratchSide = 96;   // the block builder's grid
constexpr int32_t kLampHeight = 21;    // voxels above the world floor

bool insideInterior(int32_t local) { return local >= 0 && local < kCityBlockInterior; }

// Street paint of world column (x, z) with block-local (lx, lz): centre dashes and
// the crossings near the block ends; intersections stay plain.
uint8_t streetMaterial(int32_t x, int32_t z, int32_t lx, int32_t lz) {
    // Exactly one axis inside the interior means a stretch of street between two blocks. With both
    // outside it is an intersection, which falls through to asphalt.
    const bool alongZ = insideInterior(lz) && !insideInterior(lx);
    const bool alongX = insideInterior(lx) && !insideInterior(lz);
    if (alongZ) {
        // Cell boundaries run down the middle of the streets, so the line is one voxel wide, 8
        // voxels painted and 8 bare. It is measured in world z, which keeps the rhythm unbroken
        // from block to block.
        if (x % kCityBlockCell == 0 && (z / 8) % 2 == 0) return MatPaint;
        // Distance to the nearer end of the block: lz 70 gives min(70, 1) = 1, the first crossing
        // row. Row 0 stays bare, and so does everything past 5.
        const int32_t end = std::min(lz, kCityBlockInterior - 1 - lz);
        if (end >= 1 && end <= 5 && (x / 2) % 2 == 0) return MatPaint;
    } else if (alongX) {
        if (z % kCityBlockCell == 0 && (x / 8) % 2 == 0) return MatPaint;
        const int32_t end = std::min(lx, kCityBlockInterior - 1 - lx);
        if (end >= 1 && end <= 5 && (z / 2) % 2 == 0) return MatPaint;
    }
    return MatAsphalt;
}

} // namespace

// ---------------------------------------------------------------------------
// Block choice and turns
// ---------------------------------------------------------------------------
CityBlockChoice cityBlockChoice(uint32_t seed, int32_t bx, int32_t bz) {
    // The column fill and the queries both call this instead of storing a map of blocks, so they
    // agree only while they pass the same seed and block coordinates. The products wrap in 32 bits
    // by design.
    const uint32_t h = hashMix(seed * 2654435761u ^ uint32_t(bz) * 83492791u ^ uint32_t(bx) * 73856093u ^ 135447641u);
    // Through single-precision floats on purpose: the round trip can lose one.
    const volatile float unit = float((h ^ (h >> 15)) & 0xFFFFu) / 65535.0f;
    // The cast truncates, so a rounding loss shows up as a value one lower, which can change both
    // block and turn. For v = 100 the result is block 100 % 17 = 15 and 100 / 31 = 3 quarter
    // turns.
    const uint32_t v = uint32_t(unit * 65535.0f);
    return {int32_t(v % uint32_t(kCityLibrarySize)), int32_t((v / 31u) & 3u)};
}

// Each step is a quarter turn that keeps the point within 0..71: one turn takes (10, 20) to (20,
// 61). Both new values are computed before either is stored, since each needs the old pair.
void cityLocalToLibrary(int32_t rotation, int32_t& x, int32_t& z) {
    for (int32_t k = 0; k < (rotation & 3); ++k) {
        const int32_t nxv = z, nzv = kCityBlockInterior - 1 - x;
        x = nxv;
        z = nzv;
    }
}

// The exact inverse of cityLocalToLibrary for the same rotation: one turn takes (20, 61) back to
// (10, 20). If one changes the other must follow, or paths and roof spots drift away from the
// voxels.
void cityLibraryToLocal(int32_t rotation, int32_t& x, int32_t& z) {
    for (int32_t k = 0; k < (rotation & 3); ++k) {
        const int32_t nxv = kCityBlockInterior - 1 - z, nzv = x;
        x = nxv;
        z = nzv;
    }
}

// ---------------------------------------------------------------------------
// The column generator
// ---------------------------------------------------------------------------
void fillMetroColumn(const CityLibrary& library, uint32_t seed, int32_t worldSize, int32_t height, int32_t cx,
                     int32_t cz, uint8_t* column) {
    // Only solid cells are written. Whatever no rule below touches keeps the value the caller's
    // buffer came with.
    for (int32_t lz = 0; lz < kChunkSize; ++lz) {
        for (int32_t lx = 0; lx < kChunkSize; ++lx) {
            const int32_t x = kChunkSize * cx + lx, z = kChunkSize * cz + lz;
            uint8_t* base = column + size_t(lz) * kChunkSize + size_t(lx);
            auto set = [&](int32_t y, uint8_t m) {
                // Layers beyond the column's height are dropped here, so a block that is too tall
                // is cut off rather than written past the buffer.
                if (y >= 0 && y < height) base[size_t(y) * kColumnArea] = m;
            };
            set(0, MatBedrock);

            // The wall is tested first and takes precedence over any street or block beneath it.
            if (x < kBorderWall || z < kBorderWall || x >= worldSize - kBorderWall || z >= worldSize - kBorderWall) {
                for (int32_t y = 1; y <= kBorderTop; ++y) set(y, MatConcrete);
                continue;
            }
            const int32_t bx = x / kCityBlockCell, bz = z / kCityBlockCell;
            // Negative, or 72 and above, on a street; 0..71 within a block.
            int32_t localX = x % kCityBlockCell - kCityBlockMargin, localZ = z % kCityBlockCell - kCityBlockMargin;
            if (!insideInterior(localX) || !insideInterior(localZ)) {
                set(1, streetMaterial(x, z, localX, localZ));
                continue;
            }
            set(1, MatAsphalt);
            if (library.empty()) continue;
            const CityBlockChoice choice = cityBlockChoice(seed, bx, bz);
            // The modulo keeps the index valid even if the library holds fewer blocks than
            // cityBlockChoice counts on.
            const CityLibraryBlock& block = library[size_t(choice.index) % library.size()];
            cityLocalToLibrary(choice.rotation, localX, localZ);
            // Each library column is a contiguous vertical run of block.height bytes. For (20, 61)
            // and height 50 it starts at (61 * 72 + 20) * 50 = 220600.
            const size_t first = size_t(localZ * kCityBlockInterior + localX) * size_t(block.height);
            if (first + size_t(block.height) > block.columns.size()) continue;
            for (int32_t l = 0; l < block.height; ++l) {
                const uint8_t m = block.columns[first + size_t(l)];
                // Block layer 0 lands on y 2, just above the asphalt. Zero bytes are skipped,
                // leaving the cell as it was.
                if (m != 0) set(l + 2, m);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Building the library and entering streamed mode
// ---------------------------------------------------------------------------
void Terrain::generateMetro(uint32_t seed, int32_t blocks) {
    // The queries pick blocks with mapSeed while the generator uses its captured seed, so the two
    // must be equal.
    mapSeed = seed;
    glassIsStructural = false;
    cityLibrary.reset();

    auto library = std::make_shared<CityLibrary>();
    library->resize(kCityLibrarySize);
    {
        // One scratch terrain serves all the blocks in turn and is freed at the end of this scope,
        // before the streamed world is set up.
        auto scratch = std::make_unique<Terrain>();
        // The blocks are built and checked as the city will judge them: glass
        // carries nothing. A fresh terrain counts glass as load-bearing, and every
        // window would then cut its wall's section capacity to glass's.
        scratch->glassIsStructural = false;
        for (int32_t i = 0; i < kCityLibrarySize; ++i) {
            // Neighbouring city seeds share no block seed: seed 5 gives 655 to 671, and seed 6
            // starts at 786.
            const uint64_t blockSeed = uint64_t(seed) * 131u + uint64_t(i);
            // Blocks 0 to 13 are kind 0, 14 and 15 kind 1, and 16 kind 2.
            const int kind = i <= 13 ? 0 : i <= 15 ? 1 : 2;
            CityLibraryBlock& block = (*library)[size_t(i)];
            buildCityBlock(*scratch, blockSeed, kind, block);

            glm::ivec3 lo(0), hi(kScratchSide - 1);
            VoxelList unsupported;
            float maxRatio = 0.0f;
            // The result is only reported; a block with unsupported voxels stays in the library.
            scratch->findUnsupported(lo, hi, unsupported, &maxRatio);
            if (!unsupported.empty())
                std::printf("Ciudad: la manzana %d de la biblioteca tiene %d voxels sin apoyo (carga maxima %.0f%%, alto %d)\n",
                            int(i), int(unsupported.size()), double(maxRatio) * 100.0, int(block.height));
        }
    }

    // At least one block, rounded down to whole chunk columns. If that cuts the last cell short,
    // blockInsideWorld leaves it out of the queries.
    const int32_t columns = std::max(blocks, 1) * kCityBlockCell / kChunkSize;
    const int32_t worldSize = columns * kChunkSize;
    CityLibraryRef shared = library;
    initStreamed(columns, kCityHeight, kCityRing,
                 [shared, seed, worldSize](int32_t cx, int32_t cz, uint8_t* column) {
                     fillMetroColumn(*shared, seed, worldSize, kCityHeight, cx, cz, column);
                 },
                 kCityFloorDepth);
    // The generator works from its own captured reference and never reads this member, so a later
    // reset of the member does not free blocks it is still using.
    cityLibrary = std::move(shared);
    glassIsStructural = false;
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------
bool Terrain::cityBlockAt(int32_t x, int32_t z, int32_t& libraryIndex, int32_t& localX, int32_t& localZ) const {
    // On false the three outputs are left untouched. On true, localX and localZ are in the
    // library's orientation, not the world's.
    if (!cityLibrary || cityLibrary->empty()) return false;
    if (x < 0 || z < 0 || x >= nx || z >= nz) return false;
    int32_t lx = x % kCityBlockCell - kCityBlockMargin, lz = z % kCityBlockCell - kCityBlockMargin;
    if (!insideInterior(lx) || !insideInterior(lz)) return false;
    const CityBlockChoice choice = cityBlockChoice(mapSeed, x / kCityBlockCell, z / kCityBlockCell);
    cityLocalToLibrary(choice.rotation, lx, lz);
    libraryIndex = choice.index;
    localX = lx;
    localZ = lz;
    return true;
}

namespace {

// World x or z of a block-local column's centre.
float blockColumnCentre(const Terrain& t, int32_t block, int32_t local, float originAxis) {
    return (float(kCityBlockCell * block + kCityBlockMargin + local) + 0.5f) * t.voxelSize + originAxis;
}

// The whole cell must fit: with nx = 208, bx 1 passes because 2 * 104 = 208, and bx 2 fails.
bool blockInsideWorld(const Terrain& t, int32_t bx, int32_t bz) {
    return bx >= 0 && bz >= 0 && (bx + 1) * kCityBlockCell <= t.nx && (bz + 1) * kCityBlockCell <= t.nz;
}

} // namespace

void Terrain::cityBlockPaths(int32_t bx, int32_t bz, std::vector<CityWorldPath>& out) const {
    out.clear();
    if (!cityLibrary || cityLibrary->empty() || !blockInsideWorld(*this, bx, bz)) return;
    const CityBlockChoice choice = cityBlockChoice(mapSeed, bx, bz);
    const CityLibraryBlock& block = (*cityLibrary)[size_t(choice.index) % cityLibrary->size()];
    // Three voxels up is the top face of the block's layer 0, which sits on y 2.
    const float y = origin.y + 3.0f * voxelSize;
    for (const CityPath& p : block.paths) {
        int32_t sx = p.startX, sz = p.startZ, ex = p.endX, ez = p.endZ;
        cityLibraryToLocal(choice.rotation, sx, sz);
        cityLibraryToLocal(choice.rotation, ex, ez);
        CityWorldPath w;
        w.start = {blockColumnCentre(*this, bx, sx, origin.x), y, blockColumnCentre(*this, bz, sz, origin.z)};
        w.end = {blockColumnCentre(*this, bx, ex, origin.x), y, blockColumnCentre(*this, bz, ez, origin.z)};
        w.kind = p.kind;
        out.push_back(w);
    }
}

void Terrain::cityRoofSpots(int32_t bx, int32_t bz, std::vector<CityWorldRoofSpot>& out) const {
    out.clear();
    if (!cityLibrary || cityLibrary->empty() || !blockInsideWorld(*this, bx, bz)) return;
    const CityBlockChoice choice = cityBlockChoice(mapSeed, bx, bz);
    const CityLibraryBlock& block = (*cityLibrary)[size_t(choice.index) % cityLibrary->size()];
    for (const CityRoofSpot& s : block.roofSpots) {
        int32_t x = s.x, z = s.z;
        cityLibraryToLocal(choice.rotation, x, z);
        CityWorldRoofSpot w;
        // The 2 is the same lift the column fill gives block layers, so the two must change
        // together.
        w.point = {blockColumnCentre(*this, bx, x, origin.x), origin.y + float(s.y + 2) * voxelSize,
                   blockColumnCentre(*this, bz, z, origin.z)};
        w.floors = s.floors;
        out.push_back(w);
    }
}

void listResidentCityRoofs(Terrain& t) {
    if (!t.cityLibrary || t.cityLibrary->empty() || !t.streamed) return;
    // The list is rebuilt from nothing on each call, but without a streamed city the early return
    // above keeps the old one.
    t.roofSpots.clear();
    const int32_t n = t.ringColumns;
    // The ring can reach past the world's low edge, so negative coordinates are clamped before the
    // division.
    const int32_t bx0 = std::max(t.ringMinColumnX * kChunkSize, 0) / kCityBlockCell;
    const int32_t bz0 = std::max(t.ringMinColumnZ * kChunkSize, 0) / kCityBlockCell;
    // Minus one gives the last voxel inside the ring: an end at 208 yields block 207 / 104 = 1,
    // not 2. Blocks past the high edge need no clamp, as cityRoofSpots returns none for them.
    const int32_t bx1 = std::max((t.ringMinColumnX + n) * kChunkSize - 1, 0) / kCityBlockCell;
    const int32_t bz1 = std::max((t.ringMinColumnZ + n) * kChunkSize - 1, 0) / kCityBlockCell;
    std::vector<CityWorldRoofSpot> spots;
    for (int32_t bz = bz0; bz <= bz1; ++bz) {
        for (int32_t bx = bx0; bx <= bx1; ++bx) {
            t.cityRoofSpots(bx, bz, spots);
            for (const CityWorldRoofSpot& s : spots) {
                const glm::ivec3 cell = t.worldToCell(s.point);
                if (!t.isChunkColumnLoaded(cell.x, cell.z)) continue;  // a roof not there yet holds nobody
                t.roofSpots.push_back(RoofSpot{s.point, float(s.floors)});
            }
        }
    }
}

void Terrain::cityLampPoints(const glm::vec3& point, float radius, std::vector<glm::vec3>& out) const {
    out.clear();
    if (!cityLibrary || !std::isfinite(radius) || radius <= 0.0f) return;
    const glm::ivec3 cell = worldToCell(point);
    // Division rounding down, since the point may lie outside the world: cells -1 and -104 give
    // block -1, and -105 gives -2. Plain division would put -1 in block 0.
    const int32_t pbx = cell.x >= 0 ? cell.x / kCityBlockCell : -1 - (-1 - cell.x) / kCityBlockCell;
    const int32_t pbz = cell.z >= 0 ? cell.z / kCityBlockCell : -1 - (-1 - cell.z) / kCityBlockCell;
    const float cellMetres = float(kCityBlockCell) * voxelSize;
    // The cap keeps the cast to an integer in range for huge radii. The extra block covers a point
    // near its cell's edge: a radius of 1.5 cells searches 2 blocks each way.
    const int32_t reach = int32_t(std::min(radius / cellMetres, 1000.0f)) + 1;
    // Centres of voxels 18 and 85 of the cell. They mirror each other, 18.5 + 85.5 = 104, so the
    // four lamps fall on the same spots whatever the block's turn.
    const float offsets[2] = {18.5f, 85.5f};
    const float y = origin.y + float(kLampHeight) * voxelSize;
    for (int32_t bz = pbz - reach; bz <= pbz + reach; ++bz) {
        for (int32_t bx = pbx - reach; bx <= pbx + reach; ++bx) {
            if (!blockInsideWorld(*this, bx, bz)) continue;
            for (const float ox : offsets) {
                for (const float oz : offsets) {
                    const glm::vec3 lamp((float(kCityBlockCell * bx) + ox) * voxelSize + origin.x, y,
                                         (float(kCityBlockCell * bz) + oz) * voxelSize + origin.z);
                    const float dx = lamp.x - point.x, dz = lamp.z - point.z;
                    // Distance is horizontal only, so the height of the point plays no part, and a
                    // lamp exactly at the radius is left out.
                    if (dx * dx + dz * dz < radius * radius) out.push_back(lamp);
                }
            }
        }
    }
}
