// The open desert: a streamed map of 512 x 512 columns whose every voxel column
// is a pure function of the seed and its coordinates. Dunes from value noise,
// rocky mesas, bare rock hills rising along the border, two dashed roads crossing
// at the centre, and per 1024-voxel cell at most one site (oasis, village, camp).
#include "terrain/DesertMap.h"

#include <algorithm>
#include <cmath>

#include "terrain/Terrain.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"

namespace {

constexpr uint32_t P1 = 73856093u;
constexpr uint32_t P2 = 83492791u;
constexpr uint32_t G = 2654435761u;

constexpr int32_t kColumnArea = kChunkSize * kChunkSize;
constexpr int32_t kDesertHeight = 96;
constexpr int32_t kDesertFloorDepth = 24;
constexpr int32_t kDesertRing = 28;
constexpr int32_t kRoadLevel = 24;        // voxels: the levelled road corridor
constexpr int32_t kRoadEnd = 380;         // border distance where the roads stop
constexpr int32_t kPadRadius = 96;        // flat ground around a site centre
constexpr int32_t kPadBlend = 48;

// Multiplication binds tighter than ^, so the three products are mixed last. Unsigned arithmetic
// makes the overflow wrap, which gives the same hash on every platform.
uint32_t cellHash(uint32_t seed, int32_t x, int32_t z) { return seed * G ^ uint32_t(z) * P2 ^ uint32_t(x) * P1; }
float unitOf(uint32_t h) { return hashUnit(hashMix(h)); }
// Does not clamp: t must already lie in 0..1, so the callers clamp first.
float smoothStep01(float t) { return (3.0f - 2.0f * t) * t * t; }

// One column of the 32 x 32 being written: bounds-checked writes at height y.
struct ColumnWriter {
    // Layers are stored bottom up, 32 x 32 bytes each, with x running fastest. Only y is checked;
    // lx and lz must be in 0..31. Writes above the map are dropped, so tall structures are cut off
    // there.
    uint8_t* column;
    int32_t lx, lz, ny;
    void set(int32_t y, uint8_t m) const {
        if (y >= 0 && y < ny) column[size_t(y) * kColumnArea + size_t(lz) * kChunkSize + size_t(lx)] = m;
    }
    // Both ends are included, and y0 > y1 writes nothing, which the tent ends in campColumn rely
    // on.
    void fill(int32_t y0, int32_t y1, uint8_t m) const {
        for (int32_t y = y0; y <= y1; ++y) set(y, m);
    }
};

// ---------------------------------------------------------------------------
// Site structures, per voxel column at (dx, dz) from the site centre
// ---------------------------------------------------------------------------
void oasisColumn(const ColumnWriter& w, const DesertSite& s, uint32_t seed, int32_t dx, int32_t dz, float d,
                 int32_t top) {
    if (d < 70.0f) w.set(top, MatGrass);
    if (d >= 5.0f && d < 7.5f) w.fill(s.sy + 1, s.sy + 3, MatStone);
    // Nine palms about 40 degrees (0.698 rad) apart, each with its own jitter. The hash takes the
    // site and k but not the column, so each voxel column recomputes the same palms and
    // neighbouring chunks agree without shared state. A change that mixes in dx or dz would tear
    // the trees apart.
    for (int32_t k = 0; k < 9; ++k) {
        const uint32_t e = uint32_t(s.sx + k) * P1 ^ uint32_t(s.sz) * P2 ^ seed * G;
        const float angle = 0.5f * unitOf(e ^ 212846293u) + 0.698f * float(k);
        const float radius = 22.0f + 40.0f * unitOf(e ^ 251545619u);
        const int32_t n = 18 + int32_t(9.0f * unitOf(e ^ 328944271u));
        const int32_t tx = int32_t(std::cos(angle) * radius), tz = int32_t(std::sin(angle) * radius);
        const int32_t fx = dx - tx, fz = dz - tz;
        if (fx == 0 && fz == 0) {
            w.fill(s.sy + 1, s.sy + n, MatWood);
            continue;
        }
        // Fronds along the eight compass and diagonal rays.
        if (!(fx == 0 || fz == 0 || std::abs(fx) == std::abs(fz))) continue;
        const int32_t m = std::max(std::abs(fx), std::abs(fz));
        if (m > 6) continue;
        // Integer division makes the fronds droop: with m = 1 the leaf is at n + 1, with 2 or 3 at
        // n, with 4 or 5 at n - 1 and with 6 at n - 2.
        w.set(s.sy + n - m / 2 + 1, MatLeaves);
        if (m <= 2) w.set(s.sy + n + 2, MatLeaves);
    }
}

void villageColumn(const ColumnWriter& w, const DesertSite& s, uint32_t seed, int32_t dx, int32_t dz, float d) {
    for (int32_t k = 0; k < 4; ++k) {
        const uint32_t e = uint32_t(s.sx + k) * P1 ^ uint32_t(s.sz) * P2 ^ seed * G;
        // The signs put one house in each quadrant. Centres lie at least 30 voxels out on both
        // axes and half sizes stay below 15, so houses cannot overlap, and the farthest corner
        // stays within the 96-voxel pad.
        const int32_t offX = (30 + int32_t(14.0f * unitOf(e ^ 406342923u))) * (k % 2 == 0 ? -1 : 1);
        const int32_t offZ = (30 + int32_t(14.0f * unitOf(e ^ 445042249u))) * (k < 2 ? -1 : 1);
        const int32_t hw = 9 + int32_t(5.0f * unitOf(e ^ 483741575u));
        const int32_t hd = 8 + int32_t(4.0f * unitOf(e ^ 522440901u));
        const int32_t rx = dx - offX, rz = dz - offZ;
        if (std::abs(rx) > hw || std::abs(rz) > hd) continue;
        w.set(s.sy, MatTile);
        // Cuts the +x +z corner. With hw = 10 and hd = 9 the corner sum is 19 and cells with rx +
        // rz above 10 fall, so the cut is the same size for any house.
        const bool broken = unitOf(e ^ 599839553u) > 0.5f && rx + rz > hw - 9 + hd;
        if (broken) continue;  // the fallen corner keeps only its floor
        // Columns beyond hw or hd were skipped above, so this gives walls two voxels thick.
        const bool wall = std::abs(rx) >= hw - 1 || std::abs(rz) >= hd - 1;
        if (wall) {
            // The door is in the wall that faces the village centre.
            const bool facesCentre = std::abs(rz) >= hd - 1 && (rz > 0) == (offZ < 0);
            const bool door = facesCentre && std::abs(rx) <= 2;
            const bool window = std::abs(rx) >= hw - 1 && std::abs(rz) <= 2;
            for (int32_t y = s.sy + 1; y <= s.sy + 11; ++y) {
                if (door && y <= s.sy + 8) continue;
                if (window && y >= s.sy + 4 && y <= s.sy + 8) continue;
                w.set(y, MatBrick);
            }
        }
        // The draw is the same for all columns of a house, so it has a whole roof or none. The
        // roof rests on the walls, which end at sy + 11.
        if (unitOf(e ^ 561140227u) > 0.4f) w.set(s.sy + 12, MatConcrete);
    }
    if (d < 3.0f) w.fill(s.sy + 1, s.sy + 3, MatStone);
}

void campColumn(const ColumnWriter& w, const DesertSite& s, uint32_t seed, int32_t dx, int32_t dz, float d) {
    for (int32_t k = 0; k < 3; ++k) {
        const uint32_t e = uint32_t(s.sx + k) * P1 ^ uint32_t(s.sz) * P2 ^ seed * G;
        const float angle = 0.6f * unitOf(e ^ 793336183u) + 2.094f * float(k);
        const int32_t tx = int32_t(34.0f * std::cos(angle)), tz = int32_t(34.0f * std::sin(angle));
        const int32_t rx = dx - tx, rz = dz - tz;
        if (std::abs(rx) > 8 || std::abs(rz) > 10) continue;
        // The ridge is at sy + 9 and drops one voxel per step, reaching sy + 1 at rx = 8, so the
        // cloth meets the ground without side walls.
        const int32_t roof = s.sy + 9 - std::abs(rx);  // a ridge roof along z
        w.set(roof, MatPaint);
        if (std::abs(rz) == 10 && std::abs(rx) > 2) w.fill(s.sy + 1, roof - 1, MatPaint);
        // Must follow the roof write: the pole reaches sy + 9 and replaces the ridge voxel at both
        // ends. The gap of |rx| <= 2 around it is the entrance.
        if (std::abs(rz) == 10 && rx == 0) w.fill(s.sy + 1, s.sy + 9, MatWood);
    }
    if (d >= 4.0f && d < 5.5f) w.set(s.sy + 1, MatStone);
    if (d < 3.0f) w.set(s.sy + 1, MatCharcoal);
    for (int32_t k = 0; k < 4; ++k) {
        const uint32_t e = uint32_t(s.sx + k) * P1 ^ uint32_t(s.sz) * P2 ^ seed * G;
        const int32_t ox = int32_t(60.0f * (unitOf(e ^ 986832813u) - 0.5f));
        const int32_t oz = int32_t(60.0f * (unitOf(e ^ 1025532139u) - 0.5f));
        // Drops a crate whose centre is within 10 voxels of the site centre, which keeps the fire
        // and its stone ring free. A camp can therefore have fewer than four.
        if (ox * ox + oz * oz <= 100) continue;
        if (std::abs(dx - ox) <= 1 && std::abs(dz - oz) <= 1) w.fill(s.sy + 1, s.sy + 3, MatWood);
    }
}

} // namespace

// ---------------------------------------------------------------------------
// Height and sites
// ---------------------------------------------------------------------------
float desertHeight(int32_t x, int32_t z, uint32_t seed, int32_t worldSize, bool& rock) {
    const float fx = float(x), fz = float(z);
    const int32_t s = int32_t(seed);
    // Noise from 0.3 to 0.75 is stretched to 0..1, so the dune factor below runs from 0.2 on flat
    // ground to 1.5. The mesa mask b does the same over only 0.035 of noise, which is what makes
    // mesa sides steep.
    const float a = std::clamp((valueNoise2D(0.0012f * fx, 0.0012f * fz, s + 3) - 0.3f) / 0.45f, 0.0f, 1.0f);
    const float b =
        std::clamp((valueNoise2D(0.0016f * fx + 71.0f, 0.0016f * fz + 13.0f, s + 11) - 0.74f) / 0.034999967f, 0.0f, 1.0f);
    const float A = smoothStep01(a), B = smoothStep01(b);
    const float p = valueNoise2D(0.011f * fx, 0.011f * fz, s + 7);
    const float q = valueNoise2D(0.0036f * fx, 0.0036f * fz, s + 5);
    const float r = valueNoise2D(0.01f * fx, 0.01f * fz, s + 13);
    // Dunes whose amplitude grows with A; mesas 16 to 22 voxels high where B is high.
    float h = ((p - 0.5f) * 3.0f + (q - 0.38f) * 14.0f) * (1.3f * A + 0.2f) + 24.0f + (6.0f * r + 16.0f) * B;
    // Stone starts a little way up the mesa side; the lowest few voxels of the slope keep their
    // sand.
    rock = B > 0.25f;
    // Bare rock hills rise over the last 400 voxels before the border.
    const int32_t t = std::min({x, z, worldSize - 1 - x, worldSize - 1 - z});
    // v goes from 0 at 400 voxels to 1 at the border, and the square keeps the inner edge gentle:
    // halfway, at 200, the rise is 15.5 plus up to 4 of noise. Stone begins about 320 voxels from
    // the border.
    if (t < 400) {
        const float v = 1.0f - float(t) / 400.0f;
        h += valueNoise2D(0.03f * fx, 0.03f * fz, s + 15) * 8.0f * v + 62.0f * v * v;
        if (v > 0.2f) rock = true;
    }
    // This is the natural height, before roads and pads. findDesertSite takes a site's level from
    // it, so that level does not depend on the pad built around it.
    return h;
}

bool findDesertSite(uint32_t seed, int32_t worldSize, int32_t cellX, int32_t cellZ, DesertSite& site) {
    // Cleared first, so every failing return leaves a default site and no stale data.
    site = DesertSite{};
    const int32_t cells = worldSize / kDesertCell;
    // Cells on the rim have no site, and negative or too large indices fail here too. With 16
    // cells a side, sites are possible in cells 1 to 14.
    if (cellX < 1 || cellZ < 1 || cellX >= cells - 1 || cellZ >= cells - 1) return false;
    const uint32_t h = cellHash(seed, cellX, cellZ);
    const float u = unitOf(h ^ 58048989u);
    // One draw decides both presence and kind: below 0.3 nothing, then oasis up to 0.55, village
    // up to 0.8, camp above. The rock and road tests below thin these shares further.
    if (u < 0.3f) return false;
    const int32_t kind = u < 0.55f ? DesertOasis : u < 0.8f ? DesertVillage : DesertCamp;
    // The centre stays at least 256 voxels from the cell's edges, more than the pad's 144 (96 +
    // 48). A pad thus never crosses into another cell, and fillDesertColumn needs to look up only
    // its own cell. Larger pads must keep to this margin.
    const int32_t sx = kDesertCell * cellX + 256 + int32_t(512.0f * unitOf(h ^ 96748315u));
    const int32_t sz = kDesertCell * cellZ + 256 + int32_t(512.0f * unitOf(h ^ 135447641u));
    bool rock = false;
    // Only the centre column is tested for rock. The 160 voxels to a road's centreline are the
    // pad's 144 plus the road's 16, so a pad cannot bend the asphalt.
    const float height = desertHeight(sx, sz, seed, worldSize, rock);
    // Sites keep off rock and clear of the roads.
    if (rock || std::abs(sx - worldSize / 2) < 160 || std::abs(sz - worldSize / 2) < 160) return false;
    site = DesertSite{kind, sx, sz, int32_t(std::floor(height))};
    return true;
}

// ---------------------------------------------------------------------------
// The column generator
// ---------------------------------------------------------------------------
void fillDesertColumn(uint32_t seed, int32_t worldSize, int32_t height, int32_t cx, int32_t cz, uint8_t* column) {
    const int32_t W = worldSize, half = worldSize / 2;
    DesertSite site;
    // One lookup serves the whole chunk column, because a cell is a whole number of chunks wide
    // and no chunk straddles two cells.
    const bool hasSite = findDesertSite(seed, W, kChunkSize * cx / kDesertCell, kChunkSize * cz / kDesertCell, site);

    for (int32_t lz = 0; lz < kChunkSize; ++lz) {
        for (int32_t lx = 0; lx < kChunkSize; ++lx) {
            const int32_t x = kChunkSize * cx + lx, z = kChunkSize * cz + lz;
            const ColumnWriter w{column, lx, lz, height};
            bool rock = false;
            float h = desertHeight(x, z, seed, W, rock);
            uint8_t surface = rock ? MatStone : MatSand;

            // Roads: the corridor is levelled to 24; the middle 31 voxels are road.
            const int32_t ax = std::abs(x - half), az = std::abs(z - half);
            const int32_t r = std::min(ax, az);
            const int32_t t = std::min({x, z, W - 1 - x, W - 1 - z});
            if (r < 64 && t > kRoadEnd) {
                // Up to r = 16 the ground is exactly level, and from 64 on it is natural. At r =
                // 40, s is 0.5 and the height lies halfway between 24 and the dune.
                const float s = smoothStep01(std::clamp(float(r - 16) / 48.0f, 0.0f, 1.0f));
                h = s * h + (1.0f - s) * float(kRoadLevel);
                if (r < 16) {
                    // Also clears rock, so the layer under the asphalt is sand even where the road
                    // cuts through a mesa.
                    rock = false;
                    surface = MatAsphalt;
                    const int32_t along = ax <= az ? z : x;  // the coordinate along the nearer road
                    // Dashes one voxel wide, eight long and eight apart: along = 400 gives 50,
                    // even, so paint; 408 gives 51, so asphalt.
                    if (r == 0 && (along / 8) % 2 == 0) surface = MatPaint;
                }
            }

            // The site's pad: flat within 96 voxels, blended out to 144.
            float d = 1.0e9f;
            // Runs after the road step, so where a pad overlaps the corridor's banks the pad's
            // level wins. Only the height changes; the surface material stays as chosen above.
            if (hasSite) {
                const float ddx = float(x - site.sx), ddz = float(z - site.sz);
                d = std::sqrt(ddx * ddx + ddz * ddz);
                if (d < float(kPadRadius + kPadBlend)) {
                    const float s = smoothStep01(std::clamp((d - float(kPadRadius)) / float(kPadBlend), 0.0f, 1.0f));
                    h = (1.0f - s) * float(site.sy) + s * h;
                }
            }

            // Ground: bedrock, stone, five voxels of sand, the surface.
            const int32_t top = std::min(std::max(int32_t(std::floor(h)), 2), height - 6);
            // top is held between 2 and height - 6, so the surface never replaces the bedrock.
            // Nothing is written above it here: those voxels keep what the buffer held, so it must
            // arrive cleared.
            w.set(0, MatBedrock);
            // With top = 24, layers 1 to 18 are stone and 19 to 23 sand; on rock all of them are
            // stone.
            for (int32_t y = 1; y < top; ++y) w.set(y, (rock || y < top - 5) ? MatStone : MatSand);
            w.set(top, surface);

            // Structures go in last, on the finished ground, and only where the pad is fully flat,
            // so they can build from site.sy without checking the terrain.
            if (!hasSite || d >= float(kPadRadius)) continue;
            const int32_t dx = x - site.sx, dz = z - site.sz;
            if (site.kind == DesertOasis) oasisColumn(w, site, seed, dx, dz, d, top);
            else if (site.kind == DesertVillage) villageColumn(w, site, seed, dx, dz, d);
            else if (site.kind == DesertCamp) campColumn(w, site, seed, dx, dz, d);
        }
    }
}

// ---------------------------------------------------------------------------
// Terrain entry points
// ---------------------------------------------------------------------------
void Terrain::generateDesert(uint32_t seed, int32_t columns) {
    // Kept so that desertSite can work out the same sites later, as no list of them is stored. The
    // reset matters as well: desertSite finds nothing while a city library is set.
    mapSeed = seed;
    cityLibrary.reset();
    glassIsStructural = true;
    const int32_t worldSize = std::max(columns, 1) * kChunkSize;
    initStreamed(columns, kDesertHeight, kDesertRing,
                 [seed, worldSize](int32_t cx, int32_t cz, uint8_t* column) {
                     fillDesertColumn(seed, worldSize, kDesertHeight, cx, cz, column);
                 },
                 kDesertFloorDepth);
}

bool Terrain::desertSite(int32_t cellX, int32_t cellZ, DesertSite& site, int32_t& kind) const {
    // nx stands in for the world size and has to equal the one given to the generator, since
    // borders, roads and site tests depend on it.
    const bool found = streamed && !cityLibrary && findDesertSite(mapSeed, nx, cellX, cellZ, site);
    if (!found) site = DesertSite{};
    kind = site.kind;
    return found;
}

glm::vec3 Terrain::desertSitePoint(int32_t cellX, int32_t cellZ, int32_t& kind) const {
    DesertSite site;
    // Without a site the result is the zero vector, which could also be a real position, so
    // callers should tell the cases apart by kind.
    if (!desertSite(cellX, cellZ, site, kind)) return glm::vec3(0.0f);
    // Half a voxel centres the point in x and z; sy + 1 is the top face of the ground voxel at sy.
    return {(float(site.sx) + 0.5f) * voxelSize + origin.x, float(site.sy + 1) * voxelSize + origin.y,
            (float(site.sz) + 0.5f) * voxelSize + origin.z};
}
