// The city block builder: one block of the streamed city's library, built in a
// scratch 96^3 terrain and copied out as voxel columns. A building block holds one
// to four plots of apartments or shops, a park has paths, trees, benches and
// kiosks, a car park bays, a wall and a booth; every block stands on a raised
// pavement with four street lamps. Everything is deterministic in the block seed.
#include <algorithm>

#include "terrain/Terrain.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"

namespace {

// The interior keeps a margin of 12 voxels on each side. The margin gets the ground layers, but
// the final copy reads the interior alone, so anything built in the margin is lost.
constexpr int32_t kSide = 96;      // scratch grid side
constexpr int32_t kInner0 = 12;    // the block interior is 12..83
constexpr int32_t kInner1 = 83;
// Twelve layers of room and two of slab. Floor j starts at layer 14 * j + 3, so floor 0 stands on
// layer 3 and floor 1 on layer 17.
constexpr int32_t kStorey = 14;    // voxels per floor
constexpr int32_t kPaletteSize = kCityBlockInterior * kCityBlockInterior;

// Writes into the scratch grid; everything outside it is dropped.
struct Scratch {
    Terrain& t;
    void set(int32_t x, int32_t y, int32_t z, uint8_t m) const {
        if (x < 0 || y < 0 || z < 0 || x >= kSide || y >= kSide || z >= kSide) return;
        t.voxels[size_t(t.cellIndex(x, y, z))] = m;
    }
    uint8_t get(int32_t x, int32_t y, int32_t z) const { return t.cellAt(x, y, z); }
    // Inclusive box.
    void box(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t z0, int32_t z1, uint8_t m) const {
        // A box whose upper bound lies below its lower bound writes nothing. Later boxes overwrite
        // earlier ones, MatEmpty included, so openings have to be cut after the walls they go
        // through.
        for (int32_t y = y0; y <= y1; ++y)
            for (int32_t z = z0; z <= z1; ++z)
                for (int32_t x = x0; x <= x1; ++x) set(x, y, z, m);
    }
};

// The block's private xorshift64 stream.
struct BlockRandom {
    uint64_t r;
    uint64_t next() { return rngStep(r); }
    // Takes 24 bits, which a float holds exactly, so the result runs from 0 up to but not
    // including 1.
    float unit() { return float((next() >> 16) & 0xFFFFFFu) * (1.0f / 16777216.0f); }
};

// A path from scratch coordinates, stored block-local.
CityPath scratchPath(int32_t sx, int32_t sz, int32_t ex, int32_t ez, int32_t kind) {
    return {sx - kInner0, sz - kInner0, ex - kInner0, ez - kInner0, kind};
}

// Footprint in scratch coordinates, both ends inclusive: 16 to 45 is 30 voxels wide.
struct Plot {
    int32_t x0 = 0, x1 = 0, z0 = 0, z1 = 0;
};

// ---------------------------------------------------------------------------
// Park and car park
// ---------------------------------------------------------------------------
void buildPark(const Scratch& s, BlockRandom& rnd, std::vector<CityPath>& paths) {
    s.box(15, 80, 2, 2, 15, 80, MatGrass);
    s.box(44, 50, 2, 2, kInner0, kInner1, MatTile);
    s.box(kInner0, kInner1, 2, 2, 44, 50, MatTile);
    s.box(38, 56, 2, 2, 38, 56, MatTile);
    s.box(21, 35, 2, 2, 59, 75, MatTile);
    s.box(59, 73, 2, 2, 19, 39, MatTile);
    s.box(45, 49, 3, 5, 45, 49, MatStone);  // the monument
    s.box(46, 48, 6, 14, 46, 48, MatStone);
    buildCityKiosk(s.t, 28, 64, paths);
    buildCityKiosk(s.t, 66, 25, paths);
    // Both numbers are drawn before any test, so every attempt uses two draws whether or not a
    // tree is planted. Twelve is therefore an upper limit on the trees, not their count.
    for (int attempt = 0; attempt < 12; ++attempt) {
        const int32_t u = int32_t((rnd.next() >> 16) % 53u);
        const int32_t v = int32_t((rnd.next() >> 16) % 53u);
        // Trees keep off the central square and the two pads.
        if (std::abs(u - 26) <= 11 || std::abs(v - 26) <= 11) continue;
        // The test above rejects the whole cross of paths, leaving four corners, and this one
        // removes the two corners with kiosks. Trees end up with x and z both in 21..35 or both in
        // 59..73.
        if ((u <= 21 && v > 30) || (u >= 31 && v <= 23)) continue;
        plantCityTree(s.t, u + 21, v + 21);
    }
    s.box(43, 51, 3, 4, 33, 34, MatWood);  // benches
    s.box(43, 51, 3, 4, 61, 62, MatWood);
    s.box(33, 34, 3, 4, 43, 51, MatWood);
    s.box(61, 62, 3, 4, 43, 51, MatWood);
    // Already block-local, so scratchPath is not applied: (30, 42) is scratch (42, 54), on the
    // central square. The pair joins the same two points in opposite directions.
    paths.push_back({30, 42, 33, 42, 2});
    paths.push_back({33, 42, 30, 42, 2});
}

// Draws nothing from the random stream, so the layout built here is the same for every block seed.
void buildCarPark(const Scratch& s, std::vector<CityPath>& paths) {
    s.box(14, 81, 2, 2, 14, 81, MatAsphalt);
    for (int32_t x = 20; x <= 70; x += 10) {
        s.box(x, x, 2, 2, 16, 34, MatPaint);
        s.box(x, x, 2, 2, 61, 79, MatPaint);
    }
    s.box(13, 82, 3, 5, 13, 13, MatBrick);
    s.box(13, 82, 3, 5, 82, 82, MatBrick);
    s.box(13, 13, 3, 5, 13, 82, MatBrick);
    s.box(82, 82, 3, 5, 13, 82, MatBrick);
    // Cut after the four walls, which would otherwise fill the openings again.
    s.box(13, 13, 3, 5, 39, 55, MatEmpty);  // gateways
    s.box(82, 82, 3, 5, 39, 55, MatEmpty);
    // The attendant's booth.
    s.box(16, 25, 3, 12, 16, 16, MatBrick);
    s.box(16, 25, 3, 12, 24, 24, MatBrick);
    s.box(16, 16, 3, 12, 16, 24, MatBrick);
    s.box(25, 25, 3, 12, 16, 24, MatBrick);
    s.box(16, 25, 13, 13, 16, 24, MatConcrete);
    s.box(25, 25, 3, 10, 18, 21, MatEmpty);
    s.box(18, 22, 6, 9, 24, 24, MatGlass);
    // The canopy covers z 41 to 50, inside the aisle from 35 to 60 that the two rows of bay lines
    // leave free.
    buildCityKiosk(s.t, 47, 45, paths);
}

// ---------------------------------------------------------------------------
// Buildings
// ---------------------------------------------------------------------------
struct PlotStyle {
    int32_t floors = 1;
    uint8_t wall = MatConcrete;
    uint8_t palette = 0;
    // True puts the entrance in the z1 face, false in an x face.
    bool back = false;
    bool shop = false;
};

// Windows of one floor: 5 x 5, glass in the outer layer and air behind it.
void cutWindows(const Scratch& s, const Plot& p, int32_t b, bool shopGround) {
    const int32_t y0 = b + 4, y1 = b + 8;
    // A plot from 16 to 45 gets windows at 20 and 30; 40 fails the test, which keeps the glass
    // away from the corner.
    for (int32_t k = 0; p.x0 + 4 + 10 * k < p.x1 - 5; ++k) {
        const int32_t wx0 = p.x0 + 4 + 10 * k, wx1 = wx0 + 4;
        // On a plot 30 voxels wide no window reaches x0 + 23, so its z0 face stays blank. A plot
        // from 16 to 79 gets four there, starting at 40.
        if (wx0 >= p.x0 + 23) {  // the stair sits behind the first stretch of the z0 face
            s.box(wx0, wx1, y0, y1, p.z0, p.z0, MatGlass);
            s.box(wx0, wx1, y0, y1, p.z0 + 1, p.z0 + 1, MatEmpty);
        }
        // A shop's ground floor gets its larger front openings in buildPlot instead.
        if (!shopGround) {
            s.box(wx0, wx1, y0, y1, p.z1, p.z1, MatGlass);
            s.box(wx0, wx1, y0, y1, p.z1 - 1, p.z1 - 1, MatEmpty);
        }
    }
    // Starts 12 voxels in because the two stair lanes take up z0 + 2 to z0 + 9.
    for (int32_t k = 0; p.z0 + 12 + 10 * k < p.z1 - 5; ++k) {
        const int32_t wz0 = p.z0 + 12 + 10 * k, wz1 = wz0 + 4;
        s.box(p.x0, p.x0, y0, y1, wz0, wz1, MatGlass);
        s.box(p.x0 + 1, p.x0 + 1, y0, y1, wz0, wz1, MatEmpty);
        s.box(p.x1, p.x1, y0, y1, wz0, wz1, MatGlass);
        s.box(p.x1 - 1, p.x1 - 1, y0, y1, wz0, wz1, MatEmpty);
    }
}

// Furniture is placed from the x1 side and the partition starts at x0 + 21, since the stair
// occupies x0 + 3 to x0 + 16.
void furnishApartment(const Scratch& s, const Plot& p, int32_t b) {
    const int32_t x0 = p.x0, x1 = p.x1, z0 = p.z0, z1 = p.z1;
    s.box(x0 + 21, x1 - 2, b, b + 10, z0 + 16, z0 + 16, MatPlaster);  // partition
    s.box(x0 + 25, x0 + 28, b, b + 8, z0 + 16, z0 + 16, MatEmpty);    // its doorway
    s.box(x1 - 10, x1 - 3, b, b, z0 + 2, z0 + 6, MatWood);            // bed
    s.box(x1 - 10, x1 - 3, b + 1, b + 1, z0 + 2, z0 + 6, MatPaint);
    s.box(x1 - 3, x1 - 2, b, b + 8, z0 + 9, z0 + 13, MatWood);        // wardrobe
    s.box(x1 - 11, x1 - 7, b + 3, b + 3, z0 + 22, z0 + 25, MatWood);  // table
    for (const int32_t lx : {x1 - 11, x1 - 7})
        for (const int32_t lz : {z0 + 22, z0 + 25}) s.box(lx, lx, b, b + 2, lz, lz, MatWood);
    s.box(x1 - 10, x1 - 9, b, b + 1, z0 + 20, z0 + 20, MatWood);  // chairs
    s.box(x1 - 10, x1 - 9, b, b + 1, z0 + 27, z0 + 27, MatWood);
    // Only plots running the full depth of the block, 16 to 79, pass this; those of the four-plot
    // layout are 29 or 30 deep.
    if (z1 - z0 > 34) {  // sofa
        s.box(x0 + 5, x0 + 12, b, b + 1, z1 - 5, z1 - 3, MatPaint);
        s.box(x0 + 5, x0 + 12, b + 2, b + 3, z1 - 3, z1 - 3, MatPaint);
    }
}

// Uses fixed layers from 3 upward, so it fits floor 0 only. The caller ensures that through
// shopGround.
void furnishShop(const Scratch& s, const Plot& p, int32_t cx, std::vector<CityPath>& paths) {
    const int32_t x0 = p.x0, x1 = p.x1, z0 = p.z0, z1 = p.z1;
    s.box(cx + 6, x1 - 4, 3, 6, z1 - 11, z1 - 10, MatWood);  // counter
    s.box(cx + 8, x1 - 6, 7, 7, z1 - 11, z1 - 10, MatTile);
    for (const int32_t y : {5, 8, 11}) {
        s.box(x1 - 3, x1 - 2, y, y, z1 - 22, z1 - 14, MatWood);
        s.box(x0 + 23, x1 - 6, y, y, z0 + 2, z0 + 3, MatWood);
    }
    s.box(x1 - 3, x1 - 2, 3, 12, z1 - 23, z1 - 23, MatWood);
    s.box(x1 - 3, x1 - 2, 3, 12, z1 - 13, z1 - 13, MatWood);
    // Middle of the stretch right of the entrance: cx 30 and x1 45 give 38. The first path leads
    // from behind the counter out to the street, the other two from the street inward. With z1 at
    // 79, z1 + 4 is 83, the last interior row.
    const int32_t d = (cx + x1 + 2) / 2;
    paths.push_back(scratchPath(d, z1 - 14, d, z1 + 4, 0));
    paths.push_back(scratchPath(d - 3, z1 + 2, d, z1 - 14, 1));
    paths.push_back(scratchPath(d + 4, z1 + 2, d, z1 - 14, 1));
}

void buildFloor(const Scratch& s, const Plot& p, const PlotStyle& st, int32_t j, int32_t cx,
                std::vector<CityPath>& paths) {
    const int32_t b = kStorey * j + 3;
    const int32_t x0 = p.x0, x1 = p.x1, z0 = p.z0, z1 = p.z1;
    const bool shopGround = st.shop && j == 0;
    // Walls two voxels thick, then the slab (the top floor's is the roof).
    s.box(x0, x1, b, b + 11, z0, z0 + 1, st.wall);
    s.box(x0, x1, b, b + 11, z1 - 1, z1, st.wall);
    s.box(x0, x0 + 1, b, b + 11, z0, z1, st.wall);
    s.box(x1 - 1, x1, b, b + 11, z0, z1, st.wall);
    s.box(x0, x1, b + 12, b + 13, z0, z1, MatConcrete);
    cutWindows(s, p, b, shopGround);

    // A stair of 14 steps and its hole in the slab above, alternating per floor.
    const bool even = j % 2 == 0;
    // Step o is a solid column o + 1 voxels high. Even floors climb toward +x in the lane at z0 +
    // 2, odd floors toward -x in the lane at z0 + 6, so each flight begins beside the end of the
    // one below and stands on uncut slab.
    for (int32_t o = 0; o < 14; ++o) {
        const int32_t x = even ? x0 + 3 + o : x0 + 16 - o;
        const int32_t za = even ? z0 + 2 : z0 + 6;
        s.box(x, x, b, b + o, za, za + 3, MatConcrete);
    }
    const int32_t za = even ? z0 + 2 : z0 + 6;
    const int32_t hx0 = even ? x0 + 7 : x0 + 3;
    // The hole starts above the fifth step, to leave headroom for the climb. The top floor gets
    // one as well, which opens the roof to the stair.
    s.box(hx0, hx0 + 9, b + 12, b + 13, za, za + 3, MatEmpty);

    if (shopGround) furnishShop(s, p, cx, paths);
    else furnishApartment(s, p, b);
}

// The order of the draws is part of the result: adding, removing or moving one changes the rest of
// this plot and every plot built after it in the block.
void buildPlot(const Scratch& s, const Plot& p, int32_t maxFloors, BlockRandom& rnd, CityLibraryBlock& out) {
    PlotStyle st;
    st.floors = int32_t((rnd.next() >> 16) % uint64_t(maxFloors)) + 1;
    if (rnd.unit() < 0.12f) {
        // A plain building: concrete, or brick when low and the draw says so.
        st.palette = 0;
        // The material draw happens only for plain buildings of one or two floors; taller ones
        // take concrete without using a number.
        st.wall = st.floors > 2 ? MatConcrete : (rnd.unit() < 0.6f ? MatBrick : MatConcrete);
    } else {
        st.palette = uint8_t(((rnd.next() >> 16) % 10u) + 1u);
        st.wall = MatConcrete;
    }
    // Cells outside the plots keep the 0 set in buildCityBlock, the same value a plain building
    // gets.
    for (int32_t z = p.z0; z <= p.z1; ++z)
        for (int32_t x = p.x0; x <= p.x1; ++x)
            out.palette[size_t((z - kInner0) * kCityBlockInterior + (x - kInner0))] = st.palette;
    // With the layouts in buildBuildings this is false only for the two plots at z 16 to 45 of the
    // four-plot layout.
    st.back = p.z1 >= 77 || p.z0 > 18;
    // The draw comes last, so plots that cannot be shops do not consume a number.
    st.shop = st.back && p.z1 >= 77 && p.x1 - p.x0 > 26 && rnd.unit() < 0.6f;
    const int32_t cx = (p.x0 + p.x1) / 2;
    const int32_t F = st.floors;

    for (int32_t j = 0; j < F; ++j) buildFloor(s, p, st, j, cx, out.paths);

    // Pillars every 16 voxels inside.
    for (int32_t x = p.x0 + 15; x <= p.x1 - 15; x += 16)
        for (int32_t z = p.z0 + 15; z <= p.z1 - 15; z += 16) s.box(x - 1, x + 1, 3, kStorey * F + 2, z - 1, z + 1, MatConcrete);

    // Entrance: street side for back plots, else the side toward the block's edge.
    if (st.back) {
        s.box(cx - 3, cx + 2, 3, 11, p.z1 - 1, p.z1, MatEmpty);
    } else {
        const int32_t zm = (p.z0 + p.z1) / 2;
        // A plot ending before 77 opens through its x0 wall, one reaching the far side through its
        // x1 wall.
        const int32_t fx0 = p.x1 < 77 ? p.x0 : p.x1 - 1;
        s.box(fx0, fx0 + 1, 3, 11, zm + 2, zm + 7, MatEmpty);
    }

    if (st.shop) {
        // Openings are up to eight wide with four voxels of wall between them. For x 16 to 79, cx
        // is 47 and they cover 52..59 and 64..71; for 16 to 45 a single one is clipped to 35..41.
        for (int32_t l = cx + 5; l + 6 <= p.x1 - 4; l += 12)
            s.box(l, std::min(l + 7, p.x1 - 4), 5, 11, p.z1 - 1, p.z1, MatEmpty);
        s.box(cx - 4, p.x1 - 3, 12, 12, p.z1 + 1, p.z1 + 3, MatPaint);  // awning
    } else {
        s.box(p.x1 - 1, p.x1, 3, 11, p.z1 - 12, p.z1 - 8, MatEmpty);  // side door
    }

    // Roof: a landing spot, a parapet and maybe a machine box.
    const int32_t roof = kStorey * F;
    // The height is block-local too, counted from scratch layer 2. Two floors give roof 28: the
    // slab fills layers 29 and 30, the first free layer is 31, and 31 - 2 is the stored 29.
    out.roofSpots.push_back({cx - kInner0, roof + 1, (p.z0 + p.z1) / 2 - kInner0, F});
    s.box(p.x0, p.x1, roof + 3, roof + 5, p.z0, p.z0, st.wall);
    s.box(p.x0, p.x1, roof + 3, roof + 5, p.z1, p.z1, st.wall);
    s.box(p.x0, p.x0, roof + 3, roof + 5, p.z0, p.z1, st.wall);
    s.box(p.x1, p.x1, roof + 3, roof + 5, p.z0, p.z1, st.wall);
    if (rnd.unit() < 0.6f) s.box(p.x1 - 9, p.x1 - 4, roof + 3, roof + 8, p.z1 - 9, p.z1 - 4, MatMetal);
}

void buildBuildings(const Scratch& s, BlockRandom& rnd, CityLibraryBlock& out) {
    const uint32_t a = uint32_t(rnd.next() >> 16) % 3u;
    std::vector<Plot> plots;
    if (a == 0) {
        plots = {{16, 79, 16, 79}};
    } else if (a == 1) {
        plots = {{16, 45, 16, 79}, {49, 79, 16, 79}};
    } else {
        plots = {{16, 45, 16, 45}, {16, 45, 49, 79}, {49, 79, 16, 45}, {49, 79, 49, 79}};
    }
    // Six floors is the most the grid can hold: the machine box then ends at layer 92 of 0..95,
    // while a seventh floor's slab would start at 99 and be dropped.
    const int32_t maxFloors = a == 2 ? 4 : 6;
    for (const Plot& p : plots) buildPlot(s, p, maxFloors, rnd, out);
}

} // namespace

// ---------------------------------------------------------------------------
// Furniture
// ---------------------------------------------------------------------------
void plantCityTree(Terrain& scratch, int32_t a, int32_t b) {
    const Scratch s{scratch};
    s.box(a, a + 1, 3, 16, b, b + 1, MatWood);
    for (int32_t i = -5; i <= 5; ++i) {
        for (int32_t j = -6; j <= 6; ++j) {
            for (int32_t k = -6; k <= 6; ++k) {
                const int32_t x = a + k, y = 18 + i, z = b + j;
                if (x < 13 || x > 82 || z < 13 || z > 82) continue;
                // Leaves fill empty cells only, so the trunk and anything already built remain.
                if (s.get(x, y, z) != 0) continue;
                // The ragged edge comes from a hash of the position, not from the block's stream,
                // so planting a tree does not shift later draws.
                const uint32_t h = hashMix(uint32_t(i) * 19349663u ^ uint32_t(z) * 83492791u ^
                                           uint32_t(x) * 73856093u ^ 2415085369u);
                // A flattened ball. If the hash gives 0.5 the limit is 36: at the middle layer an
                // offset of (5, 3) sums to 34 and gets a leaf, while (6, 0) reaches 36 and does
                // not.
                if (30.0f + 12.0f * hashUnit(h) > float(j * j + k * k) + 1.6f * float(i * i)) s.set(x, y, z, MatLeaves);
            }
        }
    }
}

void buildCityKiosk(Terrain& scratch, int32_t a, int32_t b, std::vector<CityPath>& paths) {
    const Scratch s{scratch};
    s.box(a - 5, a + 5, 3, 5, b + 2, b + 3, MatWood);
    s.box(a - 5, a - 4, 3, 5, b - 2, b + 3, MatWood);
    s.box(a + 4, a + 5, 3, 5, b - 2, b + 3, MatWood);
    s.box(a - 3, a + 3, 6, 6, b + 2, b + 3, MatTile);
    for (const int32_t px : {a - 5, a + 5})
        for (const int32_t pz : {b - 3, b + 3}) s.box(px, px, 3, 11, pz, pz, MatMetal);
    s.box(a - 6, a + 6, 12, 12, b - 4, b + 5, MatPaint);
    // One path leads from the stand out past the counter; the other two lead in to it.
    paths.push_back(scratchPath(a, b, a, b + 8, 0));
    paths.push_back(scratchPath(a - 2, b + 7, a, b, 1));
    paths.push_back(scratchPath(a + 3, b + 8, a, b, 1));
}

// ---------------------------------------------------------------------------
// One library block
// ---------------------------------------------------------------------------
void buildCityBlock(Terrain& scratch, uint64_t blockSeed, int kind, CityLibraryBlock& out) {
    // A fresh dense grid: nothing carries over from the previous block.
    scratch.streamed = false;
    scratch.uploadMeshes = false;
    scratch.origin = glm::vec3(0.0f);
    scratch.chunks.clear();
    scratch.resize(kSide, kSide, kSide);
    out = CityLibraryBlock{};
    out.palette.assign(size_t(kPaletteSize), 0);
    BlockRandom rnd{blockSeed * 9973u + 17u};
    // Zero is a fixed point of xorshift: the stream would return zeros forever.
    if (rnd.r == 0) rnd.r = 1;
    const Scratch s{scratch};

    // Ground, the raised pavement and four street lamps.
    s.box(0, kSide - 1, 0, 0, 0, kSide - 1, MatBedrock);
    s.box(0, kSide - 1, 1, 1, 0, kSide - 1, MatAsphalt);
    s.box(kInner0, kInner1, 2, 2, kInner0, kInner1, MatConcrete);
    for (const int32_t lx : {14, 81})
        for (const int32_t lz : {14, 81}) {
            s.box(lx, lx, 3, 20, lz, lz, MatMetal);
            s.box(lx - 1, lx + 1, 20, 20, lz - 1, lz + 1, MatMetal);
        }

    // Any kind other than 1 or 2 becomes a building block, and only that branch adds roof spots or
    // non-zero palette entries.
    if (kind == 1) buildPark(s, rnd, out.paths);
    else if (kind == 2) buildCarPark(s, out.paths);
    else buildBuildings(s, rnd, out);

    scratch.chunks.clear();
    // Both passes run on the finished voxels and before the height scan, so whatever they change
    // is measured and copied as well.
    scratch.addSupportPillars(nullptr, {});
    scratch.propUnsupportedSpans();

    // Height: the highest non-empty layer of the interior, counted from y = 2.
    int32_t top = -1;
    for (int32_t y = kSide - 1; y >= 0 && top < 0; --y)
        for (int32_t z = kInner0; z <= kInner1 && top < 0; ++z)
            for (int32_t x = kInner0; x <= kInner1; ++x)
                if (s.get(x, y, z) != 0) {
                    top = y;
                    break;
                }
    // Layers 2 to top make top - 1 layers: a top of 20, the lamp heads, gives 19. The max turns an
    // empty interior, where top stays -1, into 0.
    out.height = std::max(top - 1, 0);
    // Each column is stored as one contiguous run from the bottom up, x varying next, then z. With
    // height 19, the column at x 1, z 0 occupies entries 19 to 37, and its entry 0 is scratch
    // layer 2, the pavement.
    out.columns.assign(size_t(kPaletteSize) * size_t(out.height), 0);
    for (int32_t z = 0; z < kCityBlockInterior; ++z)
        for (int32_t x = 0; x < kCityBlockInterior; ++x)
            for (int32_t l = 0; l < out.height; ++l)
                out.columns[size_t(z * kCityBlockInterior + x) * size_t(out.height) + size_t(l)] =
                    s.get(x + kInner0, l + 2, z + kInner0);
}
