// The trench battlefield the trench-war mode builds for itself: a muddy field of
// 160 m with five zigzag trench lines (the player's at z = 58 m, the enemy's four
// toward -z), communication trenches, a cratered no-man's land, sandbag walls,
// covered dugouts, machine-gun emplacements, the enemy's headquarters bunker and
// trees along both sides. While it digs it fills the mode's `TrenchLayout`.
//
// Everything follows from the seed through the generator's own xorshift state.
// The column passes that do not draw run on every core.
#include <algorithm>
#include <cmath>
#include <vector>

#include "terrain/MapBuild.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr int32_t kSizeXZ = 640, kSizeY = 64;
constexpr float kVoxel = 0.25f;
constexpr float kHalf = 80.0f;
constexpr float kLineZ[5] = {58.0f, 26.0f, 2.0f, -22.0f, -46.0f};
constexpr float kLineReach = 42.0f;  // the lines stop at |x| = 42 m
constexpr float kEmplacementX[5] = {0.0f, -13.0f, 6.0f, -19.0f, 9.0f};
const glm::vec2 kHeadquarters(0.0f, -56.5f);

// Roofed dugouts of the enemy lines: {line, x from, x to}.
struct CoveredSection {
    int line = 0;
    float x0 = 0.0f, x1 = 0.0f;
};
constexpr CoveredSection kCovered[] = {
    {1, 6.0f, 10.0f}, {2, -12.0f, -8.0f}, {3, 20.0f, 24.0f}, {4, -26.0f, -22.0f}, {4, 14.0f, 18.0f}};

struct CommunicationTrench {
    float x = 0.0f, z0 = 0.0f, z1 = 0.0f;
    bool straight = false;
};
constexpr CommunicationTrench kCommunication[] = {
    {0.0f, 26.0f, 58.0f, true},    {-22.0f, 58.0f, 66.0f, false}, {22.0f, 58.0f, 66.0f, false},
    {-30.0f, 2.0f, 26.0f, false},  {0.0f, 2.0f, 26.0f, false},    {30.0f, 2.0f, 26.0f, false},
    {-15.0f, -22.0f, 2.0f, false}, {16.0f, -22.0f, 2.0f, false},  {-28.0f, -46.0f, -22.0f, false},
    {4.0f, -46.0f, -22.0f, false}, {30.0f, -46.0f, -22.0f, false}, {-32.0f, -58.0f, -46.0f, false},
    {32.0f, -58.0f, -46.0f, false}};

struct Crater {
    float radius = 0.0f, x = 0.0f, z = 0.0f, depth = 0.0f;
};

float fraction(float v) { return v - std::floor(v); }

// The zigzag centre of line j at x.
float lineCentre(int j, float x) {
    return kLineZ[j] + 1.25f * (4.0f * std::fabs(fraction((x + 5.0f * float(j)) / 16.0f) - 0.5f) - 1.0f);
}

float communicationCentre(const CommunicationTrench& c, float z) {
    return c.straight ? c.x : c.x + 4.0f * std::fabs(fraction(z / 12.0f) - 0.5f) - 1.0f;
}

// Distance from x to a covered section of `line` (0 inside it), or 1e9 without one.
float coveredDistance(int line, float x) {
    float best = 1e9f;
    for (const CoveredSection& c : kCovered) {
        if (c.line != line) continue;
        best = std::min(best, std::max({0.0f, c.x0 - x, x - c.x1}));
    }
    return best;
}

bool insideCovered(int line, float x) {
    for (const CoveredSection& c : kCovered) {
        if (c.line == line && x > c.x0 && x < c.x1) return true;
    }
    return false;
}

int32_t column(float c) { return nearestIndex((c + kHalf) / kVoxel); }
float columnCentre(int32_t i) { return (float(i) + 0.5f) * kVoxel - kHalf; }

// The battlefield under construction: the grid, the ground heights and the state.
struct TrenchBuild {
    Terrain& t;
    uint64_t r = 1;
    std::vector<int32_t> ground;

    int32_t& groundAt(int32_t x, int32_t z) { return ground[size_t(x) + size_t(t.nx) * size_t(z)]; }
    // Writes a box clamped to the grid; the bedrock layer is never touched.
    void fill(int32_t x0, int32_t x1, int32_t y0, int32_t y1, int32_t z0, int32_t z1, uint8_t m) {
        t.fillBox(x0, x1, std::max(y0, 1), y1, z0, z1, m);
    }
    void plantTrenchTree(int32_t x, int32_t z, bool burnt);
};

void TrenchBuild::plantTrenchTree(int32_t x, int32_t z, bool burnt) {
    const int32_t d = groundAt(std::clamp(x, 0, t.nx - 1), std::clamp(z, 0, t.nz - 1));
    const int32_t h = d + int32_t(rngMod(r, 9)) + (burnt ? 5 : 14);
    if (h + 7 >= t.ny) return;
    fill(x, x, d, h, z, z, burnt ? MatCharcoal : MatWood);
    if (burnt) {
        if (h - d > 7) fill(x, x + 2, h - 3, h - 3, z, z, MatCharcoal);
        return;
    }
    for (int32_t l = -4; l <= 4; ++l) {
        for (int32_t i = -5; i <= 5; ++i) {
            for (int32_t j = -5; j <= 5; ++j) {
                const int32_t vx = x + j, vy = h + l, vz = z + i;
                if (!t.isCellValid(vx, vy, vz) || t.rawCell(vx, vy, vz) != MatEmpty) continue;
                const uint32_t word = (uint32_t(l) * 19349663u) ^ (uint32_t(vz) * 83492791u) ^ (uint32_t(vx) * 73856093u) ^
                                      2415085369u;
                if (float(i * i + j * j) + 1.6f * float(l * l) < 16.0f + 10.0f * crownHash(word))
                    t.voxels[size_t(t.cellIndex(vx, vy, vz))] = MatLeaves;
            }
        }
    }
}

}  // namespace

void Terrain::generateTrenches(int32_t mapSeed, TrenchLayout& layout) {
    origin = glm::vec3(-kHalf, -6.0f, -kHalf);
    resize(kSizeXZ, kSizeY, kSizeXZ);
    clearGeneratorOutputs(mapSeed);
    layout = TrenchLayout{};

    TrenchBuild build{*this, uint64_t(int64_t(mapSeed)) * 6151ull + 11ull, {}};
    uint64_t& r = build.r;

    // Craters: the first fifty in no-man's land, the rest anywhere, none on a line.
    std::vector<Crater> craters;
    for (int candidate = 0; candidate < 600 && craters.size() < 90; ++candidate) {
        Crater c;
        c.radius = 1.6f + 1.9999999f * rngFloat(r);
        c.x = 104.0f * rngFloat(r) - 52.0f;
        const float u3 = rngFloat(r);
        c.z = craters.size() < 50 ? 30.0f + 24.0f * u3 : 128.0f * u3 - 64.0f;
        c.depth = c.radius * (0.26f + 0.10000002f * rngFloat(r));
        if (c.z > 26.0f && c.z < 58.0f && std::fabs(c.x) < c.radius + 2.5f) continue;
        if (glm::length(glm::vec2(c.x, c.z) - kHeadquarters) < 10.0f) continue;
        bool onLine = false;
        for (float z : kLineZ) onLine = onLine || std::fabs(c.z - z) < c.radius + 3.5f;
        if (!onLine) craters.push_back(c);
    }

    // Gentle ground, flat round the headquarters and rising to the border.
    std::vector<float> offsets(size_t(nx) * size_t(nz)), craterFactor(size_t(nx) * size_t(nz), 0.0f);
    forEachMapRow(nz, [&](int32_t k) {
        const float z = columnCentre(k);
        for (int32_t i = 0; i < nx; ++i) {
            const float x = columnCentre(i);
            const float a = std::clamp((glm::length(glm::vec2(x, z) - kHeadquarters) - 6.0f) / 5.0f, 0.0f, 1.0f);
            const float b = std::clamp((std::max(std::fabs(x), std::fabs(z)) - 68.0f) / 9.0f, 0.0f, 1.0f);
            const float n = fbmNoise2D(0.03f * x + 20.0f, 0.03f * z, seed, 3);
            offsets[size_t(i) + size_t(nx) * size_t(k)] = (n - 0.5f) * 1.1f * smoothUnit(a) + 6.0f * smoothUnit(b);
        }
    });
    for (const Crater& c : craters) {
        const float reach = c.radius + 1.0f;
        for (int32_t k = std::max(0, column(c.z - reach)); k <= std::min(nz - 1, column(c.z + reach)); ++k) {
            for (int32_t i = std::max(0, column(c.x - reach)); i <= std::min(nx - 1, column(c.x + reach)); ++i) {
                const float d = glm::length(glm::vec2(columnCentre(i) - c.x, columnCentre(k) - c.z));
                const size_t at = size_t(i) + size_t(nx) * size_t(k);
                if (d < c.radius) {
                    const float q = 1.0f - (d / c.radius) * (d / c.radius);
                    offsets[at] -= q * c.depth;
                    craterFactor[at] = std::max(craterFactor[at], q);
                } else if (d < c.radius + 0.8f) {
                    offsets[at] += 0.22f * (1.0f - (d - c.radius) / 0.8f);
                }
            }
        }
    }

    // Ground and trenches, column by column.
    build.ground.assign(size_t(nx) * size_t(nz), 0);
    const size_t layer = size_t(nx) * size_t(nz);
    forEachMapRow(nz, [&](int32_t k) {
        const float z = columnCentre(k);
        for (int32_t i = 0; i < nx; ++i) {
            const float x = columnCentre(i);
            const size_t at = size_t(i) + size_t(nx) * size_t(k);
            const int32_t g = std::clamp(nearestIndex(offsets[at] / kVoxel) + 24, 2, ny - 2);
            uint8_t* col = &voxels[at];
            // Features above a high column may reach past the grid's top.
            auto put = [&](int32_t y, uint8_t m) {
                if (y > 0 && y < ny) col[layer * size_t(y)] = m;
            };
            col[0] = MatBedrock;
            for (int32_t y = 1; y < g - 1; ++y) col[layer * size_t(y)] = g - 1 - y < 12 ? MatDirt : MatStone;
            uint8_t topMaterial = MatDirt;
            if (craterFactor[at] > 0.55f) {
                topMaterial = MatAsh;
            } else if (!(z > 21.0f && z < 63.0f) && craterFactor[at] <= 0.0f &&
                       fbmNoise2D(0.06f * x, 0.06f * z, seed + 3, 3) > 0.47f) {
                topMaterial = MatGrass;
            }
            col[layer * size_t(g - 1)] = topMaterial;
            int32_t groundHeight = g;

            // The nearest line or communication trench.
            float b = 1e9f, offset = 0.0f;
            int line = -1;
            if (std::fabs(x) <= kLineReach) {
                for (int j = 0; j < 5; ++j) {
                    const float kz = z - lineCentre(j, x);
                    if (std::fabs(kz) < b) b = std::fabs(kz), line = j, offset = kz;
                }
            }
            for (const CommunicationTrench& c : kCommunication) {
                if (z < c.z0 - 1.5f || z > c.z1 + 1.5f) continue;
                const float d = std::fabs(x - communicationCentre(c, z));
                if (d < b && d < 1.0f) b = d, line = -1;
            }
            if (b < 1.75f) {
                const int32_t segment = int32_t(std::floor((x + 40.0f) / 2.5f));
                const bool covered = line >= 0 && insideCovered(line, x);
                const bool parapet = line >= 0 && b >= 1.0f && (line == 0 ? offset < 0.0f : offset > 0.0f);
                const bool step = segment % 2 != 0 && coveredDistance(line, x) >= 2.5f;
                if (b < 1.0f) {
                    for (int32_t y = std::max(g - 8, 1); y < ny; ++y) col[layer * size_t(y)] = MatEmpty;
                    if (g - 9 > 0) {
                        const bool board = b < 0.5f && (i + k) % 4 != 0;
                        col[layer * size_t(g - 9)] = board ? MatWood : MatDirt;
                    }
                    groundHeight = g - 8;
                }
                if (parapet && step && !covered) {
                    const int32_t rise = std::min(1 + int32_t(10.0f * ((x + 40.0f) / 2.5f - float(segment))), 4);
                    const int32_t w = g - 8 + rise;
                    for (int32_t y = std::max(w, 1); y < ny; ++y) col[layer * size_t(y)] = MatEmpty;
                    if (w - 1 > 0) col[layer * size_t(w - 1)] = MatWood;
                    groundHeight = w;
                } else if (covered) {
                    if (b >= 1.0f)
                        for (int32_t y = g; y <= g + 2; ++y) put(y, MatWood);
                    put(g + 3, MatWood);
                    put(g + 4, MatDirt);
                } else if (parapet && segment % 2 == 0 && b < 1.5f) {
                    put(g, MatSand);
                    put(g + 1, MatSand);
                }
            }
            build.ground[at] = groundHeight;
        }
    });

    // The layout: line centres and one firing position per step segment.
    for (int j = 0; j < 5; ++j) {
        layout.lineCenters[j] = j == 0 ? glm::vec2(0.0f, 55.0f) : glm::vec2(0.0f, lineCentre(j, 0.0f));
        // On the floor where the line crosses x = 0 (the straight communication
        // trench meets line 0 there too).
        layout.lineSpawns[j] = glm::vec2(0.0f, lineCentre(j, 0.0f));
        for (int l = 1; l <= 31; l += 2) {
            const float x = 2.5f * float(l) - 38.25f;
            if (coveredDistance(j, x) < 3.5f) continue;
            layout.firingPositions[j].push_back(glm::vec2(x, lineCentre(j, x) + (j == 0 ? -1.35f : 1.35f)));
        }
    }

    // Machine-gun emplacements behind the enemy lines: a raised pad with a
    // sandbag horseshoe open toward the rear.
    for (int k = 1; k <= 4; ++k) {
        const float x = kEmplacementX[k], z = kLineZ[k] - 3.6f;
        const int32_t i0 = column(x - 1.25f), k0 = column(z - 1.25f);
        const int32_t G = build.groundAt(column(x), column(z));
        for (int32_t row = 0; row < 10; ++row) {
            for (int32_t c = 0; c < 10; ++c) {
                const int32_t ci = i0 + c, ck = k0 + row;
                if (!isCellValid(ci, 0, ck)) continue;
                int32_t& own = build.groundAt(ci, ck);
                build.fill(ci, ci, std::min(G, own), G + 1, ck, ck, MatDirt);
                own = G + 2;
                const bool rim = c < 2 || c > 7 || row > 7;
                if (rim && row >= 4) build.fill(ci, ci, G + 2, G + 3, ck, ck, MatSand);
            }
        }
        layout.emplacements[k].push_back(glm::vec3(x, 0.0f, z));
    }

    // The headquarters bunker, its door and firing slit toward the player's side.
    const int32_t x0 = column(-4.0f), x1 = column(4.0f), z0 = column(-59.0f), z1 = column(-54.0f);
    build.fill(x0, x1, 23, 35, z0, z1, MatConcrete);
    build.fill(x0 + 2, x1 - 2, 24, 33, z0 + 2, z1 - 2, MatEmpty);
    build.fill(x0 + 4, x0 + 8, 24, 32, z1 - 1, z1, MatEmpty);
    build.fill(x0 + 13, x1 - 4, 28, 30, z1 - 1, z1, MatEmpty);

    // Sandbag walls on the player's side of no-man's land.
    for (int n = 0; n < 14; ++n) {
        const float x = 80.0f * rngFloat(r) - 40.0f, z = 32.0f + 20.0f * rngFloat(r);
        const int32_t length = int32_t(rngMod(r, 9)) + 8;
        if (x > -6.0f && x < 2.0f) continue;
        const int32_t ci = column(x), ck = column(z);
        const int32_t w = build.groundAt(ci, ck);
        for (int32_t c = 0; c < length; ++c) {
            for (int32_t d = 0; d < 2; ++d) {
                if (!isCellValid(ci + c, 0, ck + d)) continue;
                build.fill(ci + c, ci + c, std::min(w, build.groundAt(ci + c, ck + d)), w + 2, ck + d, ck + d, MatSand);
            }
        }
    }

    // Rows of trees, some burnt, along both sides.
    for (float side : {-1.0f, 1.0f}) {
        for (float z = -66.0f; z < 66.0f;) {
            if (rngFloat(r) >= 0.15f) {
                const bool burnt = rngFloat(r) < 0.4f;
                const float x = side * (48.0f + 6.0f * rngFloat(r));
                build.plantTrenchTree(column(x), column(z), burnt);
            }
            z += 2.2f + 1.9999998f * rngFloat(r);
        }
    }

    // Burnt stumps in no-man's land.
    for (int n = 0; n < 20; ++n) {
        const float x = 88.0f * rngFloat(r) - 44.0f, z = 30.0f + 24.0f * rngFloat(r);
        if (std::fabs(x) <= 2.0f) continue;
        const int32_t s = int32_t(rngMod(r, 9));
        const int32_t ci = column(x), ck = column(z);
        const int32_t w = build.groundAt(ci, ck);
        if (w + s + 12 >= ny) continue;
        build.fill(ci, ci, w, w + s + 5, ck, ck, MatCharcoal);
        if (s > 2) build.fill(ci, ci + 2, w + s + 2, w + s + 2, ck, ck, MatCharcoal);
    }
    resetChunks();
}

void World::buildTrenchMap(TrenchLayout& layout) {
    const int32_t mapSeed = int32_t(drawMapSeed());
    terrain.generateTrenches(mapSeed, layout);
    terrain.rebuildAllChunks(physics);
}
