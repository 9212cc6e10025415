// The war desert the war mode builds for itself: 240 m of sand with gentle
// dunes, up to nine dome-shaped hills, mountains along the border, a winding
// road from base to base, a town of up to sixteen houses in the middle, a
// concrete bunker for each army, scattered barricades and palms. It fills the
// mode's `WarLayout` with the two bases and the roof spots of the town.
//
// Everything follows from the seed through the generator's own xorshift state.
// The column passes do not draw and run on every core.
#include <algorithm>
#include <cmath>
#include <vector>

#include "terrain/MapBuild.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr int32_t kSizeXZ = 960, kSizeY = 96;
constexpr float kVoxel = 0.25f;
constexpr float kHalf = 120.0f;
constexpr float kBottom = -8.0f;

int32_t column(float c) { return nearestIndex((c + kHalf) / kVoxel); }
float columnCentre(int32_t i) { return (float(i) + 0.5f) * kVoxel - kHalf; }

struct Hill {
    float x = 0.0f, z = 0.0f, radius = 0.0f, height = 0.0f;
};

// A rectangle later features keep clear of: centre and half extents in metres.
struct KeepOut {
    float x = 0.0f, z = 0.0f, hx = 0.0f, hz = 0.0f;
};

bool hitsKeepOut(const std::vector<KeepOut>& boxes, float x, float z, float margin) {
    for (const KeepOut& k : boxes) {
        if (std::fabs(x - k.x) < k.hx + margin && std::fabs(z - k.z) < k.hz + margin) return true;
    }
    return false;
}

// Writes a box clamped to the grid; the bedrock layer is never touched.
void fillMapBox(Terrain& t, int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t z0, int32_t z1, uint8_t m) {
    t.fillBox(x0, x1, std::max(y0, 1), y1, z0, z1, m);
}

}  // namespace

// A house of 3.25 m storeys over grid columns x0..x1, z0..z1 (inclusive) on a
// concrete ground slab, with window holes, a doorway on `doorSide` (0 the z0
// face, 1 the z1 face, 2 the x0 face, 3 the x1 face) and a roof parapet.
RoofSpot buildWarHouse(Terrain& t, int32_t x0, int32_t x1, int32_t z0, int32_t z1, int32_t floors, uint8_t material,
                       int32_t doorSide) {
    fillMapBox(t, x0, x1, 31, 31, z0, z1, MatConcrete);
    for (int32_t i = 0; i < floors; ++i) {
        const int32_t b = 32 + 13 * i;
        fillMapBox(t, x0, x1, b, b + 10, z0, z0 + 1, material);
        fillMapBox(t, x0, x1, b, b + 10, z1 - 1, z1, material);
        fillMapBox(t, x0, x0 + 1, b, b + 10, z0, z1, material);
        fillMapBox(t, x1 - 1, x1, b, b + 10, z0, z1, material);
        fillMapBox(t, x0, x1, b + 11, b + 12, z0, z1, MatConcrete);
        for (int32_t p = x0 + 8; p - 3 < x1 - 6; p += 11) {
            fillMapBox(t, p - 3, p, b + 4, b + 7, z0, z0 + 1, MatEmpty);
            fillMapBox(t, p - 3, p, b + 4, b + 7, z1 - 1, z1, MatEmpty);
        }
        for (int32_t p = z0 + 8; p - 3 < z1 - 6; p += 11) {
            fillMapBox(t, x0, x0 + 1, b + 4, b + 7, p - 3, p, MatEmpty);
            fillMapBox(t, x1 - 1, x1, b + 4, b + 7, p - 3, p, MatEmpty);
        }
    }
    const int32_t mx = (x0 + x1) / 2, mz = (z0 + z1) / 2;
    switch (doorSide) {
        case 0: fillMapBox(t, mx - 2, mx + 2, 32, 40, z0, z0 + 1, MatEmpty); break;
        case 1: fillMapBox(t, mx - 2, mx + 2, 32, 40, z1 - 1, z1, MatEmpty); break;
        case 2: fillMapBox(t, x0, x0 + 1, 32, 40, mz - 2, mz + 2, MatEmpty); break;
        default: fillMapBox(t, x1 - 1, x1, 32, 40, mz - 2, mz + 2, MatEmpty); break;
    }
    const int32_t roof = 13 * floors + 32;
    fillMapBox(t, x0, x1, roof, roof + 1, z0, z0, material);
    fillMapBox(t, x0, x1, roof, roof + 1, z1, z1, material);
    fillMapBox(t, x0, x0, roof, roof + 1, z0, z1, material);
    fillMapBox(t, x1, x1, roof, roof + 1, z0, z1, material);
    const glm::vec3 spot(float(x0 + x1 + 1) / 2.0f * kVoxel + t.origin.x, float(roof) * kVoxel + t.origin.y,
                         float(z0 + z1 + 1) / 2.0f * kVoxel + t.origin.z);
    return RoofSpot{spot, float(floors)};
}

void Terrain::generateWarMap(int32_t mapSeed, WarLayout& layout) {
    origin = glm::vec3(-kHalf, kBottom, -kHalf);
    resize(kSizeXZ, kSizeY, kSizeXZ);
    clearGeneratorOutputs(mapSeed);
    layout = WarLayout{};

    uint64_t r = uint64_t(int64_t(mapSeed)) * 7919ull + 3ull;
    const float roadPhase = float(mapSeed % 7);
    auto roadX = [roadPhase](float z) { return 7.0f * std::sin(0.035f * z + roadPhase); };

    // Dome hills away from the town, the road and each other.
    std::vector<Hill> hills;
    for (int candidate = 0; candidate < 200 && hills.size() < 9; ++candidate) {
        Hill h;
        h.x = 176.0f * rngFloat(r) - 88.0f;
        h.z = 160.0f * rngFloat(r) - 80.0f;
        h.radius = 11.0f + 7.0f * rngFloat(r);
        h.height = 4.0f + 3.5f * rngFloat(r);
        if (std::sqrt(h.x * h.x + h.z * h.z) < h.radius + 46.0f || std::fabs(h.x) < h.radius + 12.0f) continue;
        bool crowded = false;
        for (const Hill& o : hills) crowded = crowded || glm::length(glm::vec2(h.x - o.x, h.z - o.z)) < h.radius + o.radius;
        if (!crowded) hills.push_back(h);
    }

    // Dunes and hills, flattened under the town, the bases and the road, with
    // mountains rising along the border.
    std::vector<float> offsets(size_t(nx) * size_t(nz));
    forEachMapRow(nz, [&](int32_t k) {
        const float z = columnCentre(k);
        for (int32_t i = 0; i < nx; ++i) {
            const float x = columnCentre(i);
            const float dunes = fbmNoise2D(0.018f * x + 40.0f, 0.018f * z, seed, 4);
            const float ripples = fbmNoise2D(0.07f * x, 0.07f * z, seed + 5, 3);
            float f = (dunes - 0.5f) * 6.5f + (ripples - 0.5f) * 1.1f;
            for (const Hill& h : hills) {
                const float n = glm::length(glm::vec2(x - h.x, z - h.z)) / h.radius;
                if (n < 2.2f) f += h.height * std::exp(-1.6f * n * n);
            }
            float flat = 1.0f - smoothUnit((std::sqrt(x * x + z * z) - 32.0f) / 14.0f);
            const float baseZ = std::fabs(z) - 96.0f;
            flat = std::max(flat, 1.0f - smoothUnit((std::sqrt(x * x + baseZ * baseZ) - 16.0f) / 12.0f));
            if (std::fabs(z) < 102.0f)
                flat = std::max(flat, 0.85f * (1.0f - smoothUnit((std::fabs(x - roadX(z)) - 3.5f) / 5.5f)));
            const float border = smoothUnit((std::max(std::fabs(x), std::fabs(z)) - 96.0f) / 19.0f);
            const float peaks = fbmNoise2D(0.045f * x, 0.045f * z, seed + 9, 4);
            offsets[size_t(i) + size_t(nx) * size_t(k)] =
                std::clamp((7.0f * peaks + 7.0f) * border + (1.0f - flat) * f, -3.5f, 15.0f);
        }
    });
    auto offsetOf = [&](int32_t i, int32_t k) {
        return offsets[size_t(std::clamp(i, 0, nx - 1)) + size_t(nx) * size_t(std::clamp(k, 0, nz - 1))];
    };

    // Columns: sand in patches of varying depth over dirt and stone; rock where steep or high.
    std::vector<int32_t> ground(size_t(nx) * size_t(nz));
    const size_t layer = size_t(nx) * size_t(nz);
    forEachMapRow(nz, [&](int32_t k) {
        for (int32_t i = 0; i < nx; ++i) {
            const float h = offsetOf(i, k);
            const int32_t g = std::clamp(nearestIndex(h / kVoxel) + 32, 2, ny - 2);
            const float dz = offsetOf(i, k + 1) - offsetOf(i, k - 1), dx = offsetOf(i + 1, k) - offsetOf(i - 1, k);
            const bool rocky = std::sqrt(dz * dz + dx * dx) > 0.42f || h > 7.5f;
            // Sand depth varies by patches of 5 x 5 columns.
            const uint32_t word =
                (uint32_t(i / 5) * 73856093u) ^ (uint32_t(seed) * 2654435761u) ^ (uint32_t(k / 5) * 83492791u);
            const int32_t sand = 3 + int32_t(3.0f * crownHash(word));
            uint8_t* col = &voxels[size_t(i) + size_t(nx) * size_t(k)];
            col[0] = MatBedrock;
            for (int32_t y = 1; y < g; ++y) {
                const int32_t depth = g - 1 - y;
                uint8_t m = MatStone;
                if (!rocky && depth < sand) {
                    m = MatSand;
                } else if (!rocky && depth < sand + 9) {
                    m = MatDirt;
                }
                col[layer * size_t(y)] = m;
            }
            ground[size_t(i) + size_t(nx) * size_t(k)] = g;
        }
    });
    auto groundAt = [&](int32_t i, int32_t k) {
        return ground[size_t(std::clamp(i, 0, nx - 1)) + size_t(nx) * size_t(std::clamp(k, 0, nz - 1))];
    };

    // The road, 6.25 m of asphalt with a dashed centre line.
    for (int32_t k = column(-102.0f); k <= column(102.0f); ++k) {
        const int32_t c = column(roadX(columnCentre(k)));
        for (int32_t i = std::max(0, c - 12); i <= std::min(nx - 1, c + 12); ++i) {
            const uint8_t m = i == c && (k / 8) % 2 == 0 ? MatPaint : MatAsphalt;
            voxels[size_t(cellIndex(i, groundAt(i, k) - 1, k))] = m;
        }
    }

    // The town: houses off the road and apart from each other, doors to the road.
    std::vector<KeepOut> keepOut;
    std::vector<KeepOut> houses;
    for (int attempt = 0; attempt < 400 && houses.size() < 16; ++attempt) {
        const float x = 54.0f * rngFloat(r) - 27.0f, z = 54.0f * rngFloat(r) - 27.0f;
        const float hx = 3.0f + 2.1999998f * rngFloat(r), hz = 3.0f + 2.1999998f * rngFloat(r);
        if (std::sqrt(x * x + z * z) + std::max(hx, hz) > 31.0f || std::fabs(x - roadX(z)) < hx + 5.0f) continue;
        bool crowded = false;
        for (const KeepOut& o : houses)
            crowded = crowded || (std::fabs(x - o.x) < hx + o.hx + 3.5f && std::fabs(z - o.z) < hz + o.hz + 3.5f);
        if (crowded) continue;
        houses.push_back(KeepOut{x, z, hx, hz});
        keepOut.push_back(KeepOut{x, z, hx, hz});
        const int32_t side = x > roadX(z) ? 2 : 3;
        uint8_t material = MatBrick;
        if (rngFloat(r) >= 0.4f) material = rngFloat(r) < 0.5f ? MatPlaster : MatConcrete;
        int32_t floors = 3;
        if (rngFloat(r) >= 0.2f) floors = rngFloat(r) < 0.45f ? 2 : 1;
        layout.roofSpots.push_back(
            buildWarHouse(*this, column(x - hx), column(x + hx), column(z - hz), column(z + hz), floors, material, side));
    }

    // The two bases: a bunker with its doorway toward the centre and two cover walls.
    for (int side = 0; side < 2; ++side) {
        const float sign = side == 0 ? 1.0f : -1.0f;
        layout.bases[side] = glm::vec3(0.0f, 0.0f, 96.0f * sign);
        const int32_t z0 = side == 0 ? column(105.0f) : column(-110.0f);
        const int32_t z1 = side == 0 ? column(110.0f) : column(-105.0f);
        fillMapBox(*this, 460, 500, 32, 43, z0, z1, MatConcrete);
        fillMapBox(*this, 462, 498, 32, 41, z0 + 2, z1 - 2, MatEmpty);
        const int32_t door = side == 0 ? z0 : z1 - 1;
        fillMapBox(*this, 468, 492, 32, 40, door, door + 1, MatEmpty);
        const int32_t row = column(88.0f * sign);
        fillMapBox(*this, column(-27.0f), column(-13.0f), 32, 37, row, row + 1, MatConcrete);
        fillMapBox(*this, column(13.0f), column(27.0f), 32, 37, row, row + 1, MatConcrete);
        keepOut.push_back(KeepOut{0.0f, 96.0f * sign, 28.0f, 18.0f});
    }

    // Barricades out in the desert.
    for (int attempt = 0; attempt < 70; ++attempt) {
        const float x = 184.0f * rngFloat(r) - 92.0f, z = 168.0f * rngFloat(r) - 84.0f;
        if (std::sqrt(x * x + z * z) < 34.0f || std::fabs(x - roadX(z)) < 7.0f || hitsKeepOut(keepOut, x, z, 4.0f)) continue;
        keepOut.push_back(KeepOut{x, z, 3.0f, 3.0f});
        const bool alongX = rngFloat(r) < 0.75f;
        const int32_t length = int32_t(rngMod(r, 11)) + 8;
        const int32_t extra = int32_t(rngMod(r, 3));
        const uint8_t material = rngFloat(r) < 0.6f ? MatConcrete : MatBrick;
        const int32_t ci = column(x), ck = column(z);
        const int32_t G = groundAt(ci, ck);
        for (int32_t o = -(length / 2); o <= length / 2; ++o) {
            for (int32_t d = 0; d < 2; ++d) {
                const int32_t i = alongX ? ci + o : ci + d, k = alongX ? ck + d : ck + o;
                if (!isCellValid(i, 0, k)) continue;
                fillMapBox(*this, i, i, std::min(G, groundAt(i, k)), G + extra + 3, k, k, material);
            }
        }
    }

    // Palms.
    for (int attempt = 0; attempt < 46; ++attempt) {
        const float x = 200.0f * rngFloat(r) - 100.0f, z = 200.0f * rngFloat(r) - 100.0f;
        if (std::fabs(x - roadX(z)) < 5.0f || hitsKeepOut(keepOut, x, z, 2.5f)) continue;
        keepOut.push_back(KeepOut{x, z, 1.5f, 1.5f});
        const int32_t ci = column(x), ck = column(z);
        const int32_t t = groundAt(ci, ck);
        const int32_t top = t + 18 + int32_t(rngMod(r, 9));
        if (top + 3 >= ny) continue;
        fillMapBox(*this, ci, ci, t, top, ck, ck, MatWood);
        for (int32_t k = 1; k <= 7; ++k) {
            const int32_t y = k <= 2 ? top + 1 : (k <= 5 ? top : top - 1);
            const int32_t a = k <= 3 ? 1 : 0;
            for (int32_t s : {-k, k}) {
                fillMapBox(*this, ci + s, ci + s, y, y, ck - a, ck + a, MatLeaves);
                fillMapBox(*this, ci - a, ci + a, y, y, ck + s, ck + s, MatLeaves);
            }
        }
        fillMapBox(*this, ci - 1, ci + 1, top + 1, top + 1, ck - 1, ck + 1, MatLeaves);
    }
    resetChunks();
}

void World::buildWarMap(WarLayout& layout) {
    const int32_t mapSeed = int32_t(drawMapSeed());
    terrain.generateWarMap(mapSeed, layout);
    terrain.rebuildAllChunks(physics);
}
