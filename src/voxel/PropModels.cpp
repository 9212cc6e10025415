// Props, furniture and projectile models, painted cell by cell.
//
// "Shaded" parts take a hash-keyed factor per cell (Random.h): seeded parts use the
// builder's seed as key, the others a fixed key of their own below. Builders that
// scatter details draw from a local xorshift state so their layout follows the seed.
#include "voxel/PropModels.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <glm/common.hpp>

#include "voxel/Materials.h"
#include "voxel/Random.h"

namespace {

// Fixed shading keys of parts that take no seed (any constant will do; these are the
// game's look, so never change them).
constexpr uint32_t kKeyAmmoBox = 0x3A7C51E9u;
constexpr uint32_t kKeyMagazine = 0x5D21B8C3u;
constexpr uint32_t kKeyFuelPump = 0x9E4F0A67u;
constexpr uint32_t kKeyDeskPad = 0x17C3E2B5u;
constexpr uint32_t kKeyRocketFins = 0x6B8D93F1u;
constexpr uint32_t kKeyJavelinMidFins = 0x2F6A4C1Du;
constexpr uint32_t kKeyJavelinTailFins = 0xC45E7A29u;

// Salts for fillBox parts without a seed.
constexpr uint32_t kSaltBoltHead = 301, kSaltBoltShaft = 302, kSaltBoltFletching = 303;

// A seed as the builders hash it: the signed value's bit pattern.
uint32_t seedBits(int seed) { return uint32_t(seed); }

// Local generator seeded by a multiply-add of the signed seed.
uint64_t localState(int seed, int64_t mul, int64_t add) { return uint64_t(int64_t(seed) * mul + add); }

void start(VoxelModel& m, int nx, int ny, int nz, float voxelSize) {
    m.voxelSize = voxelSize;
    m.init(nx, ny, nz);
}

// Inclusive box shaded by a fixed key at any amplitude.
void shadedBox(VoxelModel& m, int x0, int y0, int z0, int x1, int y1, int z1, uint8_t material,
               const glm::vec3& colour, uint32_t key, float amplitude) {
    for (int z = z0; z <= z1; ++z)
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                m.setVoxel(x, y, z, material, shadeColor(colour, x, y, z, key, amplitude));
}

} // namespace

// ---------------------------------------------------------------------------
// Map props and prop templates
// ---------------------------------------------------------------------------
void buildExplosiveBarrelModel(VoxelModel& m, int seed) {
    start(m, 12, 18, 12, 0.05f);
    const glm::vec3 red(0.78f, 0.1f, 0.07f), darkRed(0.35f, 0.05f, 0.04f);
    const glm::vec3 yellow(0.95f, 0.78f, 0.1f), black(0.08f, 0.08f, 0.08f);
    for (int z = 0; z < 12; ++z) {
        for (int y = 0; y < 18; ++y) {
            for (int x = 0; x < 12; ++x) {
                const float d2 = (x - 5.5f) * (x - 5.5f) + (z - 5.5f) * (z - 5.5f);
                if (d2 > 34.81f) continue;
                glm::vec3 c = red;
                if (y == 2 || y == 15) c = darkRed;
                else if (y >= 7 && y <= 10) c = (((x + y + z) / 2) % 2 == 1) ? yellow : black;
                else if (y == 17 && d2 < 12.25f) c = darkRed;
                m.setVoxel(x, y, z, MatMetal, jitterColor(c, x, y, z, seedBits(seed), 0.08f));
            }
        }
    }
}

void buildWoodenCrateModel(VoxelModel& m, int n, float voxelSize, int seed) {
    start(m, n, n, n, voxelSize);
    const glm::vec3 edge(0.42f, 0.28f, 0.14f), plank(0.62f, 0.44f, 0.24f), gap(0.3f, 0.2f, 0.1f);
    auto outer = [n](int v) { return v <= 1 || v >= n - 2; };
    for (int z = 0; z < n; ++z) {
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                const int toFace = std::min({x, n - 1 - x, y, n - 1 - y, z, n - 1 - z});
                if (toFace > 1) continue;
                const int outerCount = int(outer(x)) + int(outer(y)) + int(outer(z));
                glm::vec3 c = plank;
                if (outerCount >= 2) c = edge;
                else if (y % 4 == 0) c = gap;
                m.setVoxel(x, y, z, MatWood, jitterColor(c, x, y, z, seedBits(seed), 0.1f));
            }
        }
    }
}

void buildStonePillarModel(VoxelModel& m, int n, int height, float voxelSize, int seed) {
    start(m, n, height, n, voxelSize);
    const glm::vec3 grey(0.55f, 0.55f, 0.53f);
    const uint32_t key = seedKey(seedBits(seed));
    for (int z = 0; z < n; ++z) {
        for (int y = 0; y < height; ++y) {
            const glm::vec3 row = (y % 6 == 0) ? grey * 0.8f : grey;
            for (int x = 0; x < n; ++x) {
                // Shading in 2 x 2 x 2 blocks reads as hewn stone rather than noise.
                const float u = voxelHash(x / 2, y / 2, z / 2, key);
                const glm::vec3 c = glm::clamp(row * (1.0f + 0.12f * (2.0f * u - 1.0f)), glm::vec3(0.0f), glm::vec3(1.0f));
                m.setVoxel(x, y, z, MatStone, c);
            }
        }
    }
}

void buildAmmoBoxModel(VoxelModel& m) {
    start(m, 10, 7, 6, 0.04f);
    const glm::vec3 olive(0.3f, 0.36f, 0.2f), dark(0.18f, 0.2f, 0.12f), band(0.9f, 0.75f, 0.15f);
    for (int z = 0; z < 6; ++z) {
        for (int y = 0; y <= 5; ++y) {
            for (int x = 0; x < 10; ++x) {
                glm::vec3 c = olive;
                if (y == 5) c = dark;
                else if (y == 3 && (z == 0 || z == 5)) c = band;
                m.setVoxel(x, y, z, MatMetal, shadeColor(c, x, y, z, kKeyAmmoBox, 0.06f));
            }
        }
    }
    for (int x = 3; x <= 6; ++x) m.setVoxel(x, 6, 2, MatMetal, dark);
}

// ---------------------------------------------------------------------------
// Mission-room furniture and goods
// ---------------------------------------------------------------------------
void buildChemicalDrumModel(VoxelModel& m, int seed) {
    start(m, 11, 16, 11, 0.05f);
    const glm::vec3 green(0.22f, 0.55f, 0.12f), darkGreen(0.12f, 0.3f, 0.07f);
    const glm::vec3 yellow(0.95f, 0.85f, 0.1f), black(0.06f, 0.06f, 0.06f);
    for (int z = 0; z < 11; ++z) {
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 11; ++x) {
                if ((x - 5) * (x - 5) + (z - 5) * (z - 5) > 29.16f) continue;
                const bool label = y == 7 && std::abs(x - 5) < 1.5f && z - 5 > 3.5f;
                glm::vec3 c = green;
                if (y == 15 || label) c = black;
                else if (y == 1 || y == 14) c = darkGreen;
                else if (y >= 6 && y <= 8) c = yellow;
                m.setVoxel(x, y, z, MatMetal, jitterColor(c, x, y, z, seedBits(seed), 0.08f));
            }
        }
    }
}

void buildSofaModel(VoxelModel& m, int seed) {
    start(m, 36, 16, 17, 0.05f);
    static const glm::vec3 kCovers[4] = {
        {0.45f, 0.3f, 0.22f}, {0.28f, 0.34f, 0.25f}, {0.5f, 0.2f, 0.18f}, {0.35f, 0.35f, 0.4f}};
    uint64_t state = localState(seed, 17, 3);
    const glm::vec3 k = kCovers[(rngStep(state) >> 16) & 3];
    const uint32_t s = seedBits(seed);

    m.fillBox(0, 1, 0, 35, 6, 16, MatCloth, 0.85f * k, s);        // base
    m.fillBox(3, 7, 5, 32, 8, 16, MatCloth, k, s + 1);            // seat cushions
    m.fillBox(0, 7, 0, 35, 15, 4, MatCloth, 0.92f * k, s + 2);    // backrest
    m.fillBox(0, 7, 0, 2, 11, 16, MatCloth, 0.8f * k, s + 3);     // arms
    m.fillBox(33, 7, 0, 35, 11, 16, MatCloth, 0.8f * k, s + 4);
    const glm::vec3 legWood(0.2f, 0.12f, 0.06f);
    for (const int x : {1, 33})
        for (const int z : {1, 14}) m.fillBox(x, 0, z, x + 1, 0, z + 1, MatWood, legWood, s + 5);
    for (uint32_t p = 0; p < 6; ++p) {
        const int x = 4 + int(rngMod(state, 27));
        const int z = 6 + int(rngMod(state, 9));
        m.fillBox(x, 8, z, x + 1, 8, z + 1, MatCloth, 0.55f * k, s + 10 + p); // worn patch
    }
    m.fillBox(17, 7, 5, 18, 8, 16, MatCloth, 0.7f * k, s + 16);   // seam between the cushions
}

void buildDeskModel(VoxelModel& m, int seed) {
    start(m, 24, 17, 14, 0.05f);
    const uint32_t s = seedBits(seed);
    m.fillBox(0, 13, 0, 23, 14, 13, MatWood, {0.45f, 0.3f, 0.16f}, s);
    for (const int x : {1, 21})
        for (const int z : {1, 11}) m.fillBox(x, 0, z, x + 1, 12, z + 1, MatWood, {0.3f, 0.19f, 0.1f}, s + 1);

    uint64_t state = localState(seed, 31, 7);
    for (uint32_t k = 0; k < 5; ++k) {
        const int x = 1 + int(rngMod(state, 15));
        const int z = 1 + int(rngMod(state, 8));
        m.fillBox(x, 15, z, x + 3, 15, z + 2, MatCloth, {0.93f, 0.93f, 0.9f}, s + 2 + k);
        if (rngFloat(state) < 0.5f) m.fillBox(x, 16, z, x + 3, 16, z + 2, MatCloth, {0.9f, 0.9f, 0.86f}, s + 9 + k);
    }
    for (uint32_t b = 0; b < 3; ++b) {
        const int x = 15 + int(rngMod(state, 6));
        const int z = 1 + int(rngMod(state, 10));
        m.fillBox(x, 15, z, x + 2, 15, z + 1, MatCloth, {0.35f, 0.55f, 0.3f}, s + 20 + b);
    }
    shadedBox(m, 19, 15, 10, 22, 15, 12, MatMetal, {0.08f, 0.08f, 0.09f}, kKeyDeskPad, 0.05f);
}

void buildMattressModel(VoxelModel& m, int seed) {
    start(m, 38, 4, 18, 0.05f);
    const uint32_t key = seedKey(seedBits(seed));
    for (int z = 0; z < 18; ++z) {
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 38; ++x) {
                glm::vec3 c = ((x / 4 + z / 4) % 2 == 1) ? glm::vec3(0.8f, 0.78f, 0.7f) : glm::vec3(0.74f, 0.72f, 0.64f);
                // Stains in 3 x 3 patches through the whole thickness (y is not hashed).
                if (voxelHash(x / 3, 0, z / 3, key) < 0.15f) c = c * 0.4f + glm::vec3(0.3f, 0.24f, 0.12f);
                m.setVoxel(x, y, z, MatCloth, shadeColor(c, x, y, z, key, 0.04f));
            }
        }
    }
}

void buildGoldBarsModel(VoxelModel& m, int seed) {
    start(m, 12, 6, 8, 0.04f);
    const glm::vec3 gold(0.95f, 0.72f, 0.18f);
    for (int l = 0; l < 3; ++l) {
        for (int i = 0; i < 3 - l; ++i) {
            const int x0 = 2 * l + 4 * i;
            const uint32_t salt = seedBits(seed) * 16u + uint32_t(l * 4 + i);
            m.fillBox(x0, 2 * l, 1, x0 + 3, 2 * l + 1, 6, MatMetal, gold, salt);
        }
    }
}

// ---------------------------------------------------------------------------
// Urban map and enemy helicopter
// ---------------------------------------------------------------------------
void buildFuelPumpModel(VoxelModel& m) {
    start(m, 10, 30, 7, 0.05f);
    const glm::vec3 grey(0.35f, 0.35f, 0.37f), red(0.75f, 0.08f, 0.06f), white(0.92f, 0.92f, 0.9f);
    const glm::vec3 green(0.2f, 0.8f, 0.45f), frame(0.05f, 0.05f, 0.06f);
    for (int z = 0; z < 7; ++z) {
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 10; ++x) {
                glm::vec3 c = y <= 1 ? grey : (y <= 24 ? red : white);
                if (z == 0 || z == 6) {
                    if (y >= 16 && y <= 21 && x >= 2 && x <= 7) {
                        const bool screen = y >= 18 && y <= 20 && x >= 3 && x <= 6;
                        c = screen ? green : frame;
                    } else if (y == 27 && x >= 2 && x <= 7) {
                        c = red;
                    }
                }
                m.setVoxel(x, y, z, MatMetal, shadeColor(c, x, y, z, kKeyFuelPump, 0.05f));
            }
        }
    }
}

void buildHelicopterModel(VoxelModel& m, const glm::vec3& colour, bool armed) {
    const int nx = armed ? 22 : 16;
    start(m, nx, 13, 56, 0.12f);
    const float centre = float(nx - 1) * 0.5f;
    const glm::vec3 dark(0.12f, 0.13f, 0.12f), glass(0.45f, 0.62f, 0.72f), redTip(0.6f, 0.1f, 0.08f);
    for (int z = 0; z < 56; ++z) {
        for (int y = 0; y < 13; ++y) {
            for (int x = 0; x < nx; ++x) {
                const float d = std::fabs(float(x) - centre);
                // The first rule that claims a cell wins: boom and fin, cabin, running
                // gear, then the armed version's weapons.
                if (z <= 25 && y >= 7 && y <= 9 && d <= 1.2f) {
                    m.setVoxel(x, y, z, MatMetal, 0.9f * colour);
                    continue;
                }
                if (z <= 4 && y >= 7 && y <= 12 && d <= 0.6f) {
                    m.setVoxel(x, y, z, MatMetal, 0.85f * colour);
                    continue;
                }
                const float halfWidth = z >= 49 ? 5.5f - 0.6f * float(z - 48) : 5.5f;
                if (z >= 26 && z <= 53 && y >= 3 && y <= 11 && d <= halfWidth) {
                    if (z >= 44 && y >= 7 && y <= 10) m.setVoxel(x, y, z, MatGlass, glass);
                    else m.setVoxel(x, y, z, MatMetal, colour * (0.9f + 0.1f * float((x + y + z) % 3)));
                    continue;
                }
                const bool skid = y == 0 && d >= 5.0f && d <= 6.0f && z >= 26 && z <= 52;
                const bool strut = y >= 1 && y <= 2 && d >= 5.0f && d <= 6.0f && (z == 30 || z == 46);
                const bool mast = y == 12 && d <= 1.0f && z >= 36 && z <= 40;
                if (skid || strut || mast) {
                    m.setVoxel(x, y, z, MatMetal, dark);
                    continue;
                }
                if (!armed) continue;
                if (y >= 4 && y <= 5 && d >= 6.0f && d <= 10.5f && z >= 34 && z <= 37) {
                    m.setVoxel(x, y, z, MatMetal, dark); // stub wings
                } else if (y >= 3 && y <= 5 && d >= 8.5f && d <= 10.5f && z >= 30 && z <= 42) {
                    m.setVoxel(x, y, z, MatMetal, z >= 41 ? redTip : 1.4f * dark); // rocket pods
                } else if (y >= 1 && y <= 2 && d <= 0.6f && z >= 50 && z <= 55) {
                    m.setVoxel(x, y, z, MatMetal, dark); // chin gun
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Projectiles and small parts meshed once at start
// ---------------------------------------------------------------------------
void buildCrossbowBoltModel(VoxelModel& m) {
    start(m, 2, 2, 30, 0.015f);
    m.fillBox(0, 0, 0, 1, 1, 2, MatMetal, {0.55f, 0.56f, 0.6f}, kSaltBoltHead);
    m.fillBox(0, 0, 3, 1, 1, 24, MatWood, {0.35f, 0.24f, 0.14f}, kSaltBoltShaft);
    m.fillBox(0, 0, 25, 1, 1, 29, MatCloth, {0.8f, 0.1f, 0.08f}, kSaltBoltFletching);
}

void buildMagazineModel(VoxelModel& m) {
    start(m, 3, 9, 4, 0.012f);
    shadedBox(m, 0, 0, 0, 2, 8, 3, MatMetal, {0.16f, 0.16f, 0.17f}, kKeyMagazine, 0.06f);
}

void buildSawBladeModel(VoxelModel& m) {
    start(m, 1, 15, 15, 0.02f);
    const glm::vec3 hub(0.2f, 0.2f, 0.22f), steel(0.75f, 0.77f, 0.8f);
    for (int z = 0; z < 15; ++z) {
        for (int y = 0; y < 15; ++y) {
            const float dy = float(y - 7), dz = float(z - 7);
            const float r = std::sqrt(dy * dy + dz * dz);
            const float a = std::atan2(dy, dz);
            // Twelve teeth: every 30 degrees the rim stands out for half the sector.
            const float rim = std::fmod(a + 3.1416f, 0.5236f) < 0.26f ? 7.3f : 6.4f;
            if (r > rim) continue;
            const glm::vec3 c = r < 2.2f ? hub : steel * ((y + z) % 3 == 0 ? 1.0f : 0.85f);
            m.setVoxel(0, y, z, MatMetal, c);
        }
    }
}

void buildRpgRocketModel(VoxelModel& m) {
    start(m, 14, 14, 52, 0.012f);
    m.paintWarhead(7.0f, 7.0f, 0);
    m.fillTube(7.0f, 7.0f, 20, 46, 1.9f, 1.9f, MatMetal, {0.3f, 0.3f, 0.28f}, 228, 0.0f);
    m.fillTube(7.0f, 7.0f, 47, 51, 1.6f, 2.2f, MatMetal, {0.12f, 0.12f, 0.12f}, 229, 0.0f);
    const glm::vec3 fin(0.12f, 0.12f, 0.12f);
    shadedBox(m, 0, 6, 40, 13, 7, 46, MatMetal, fin, kKeyRocketFins, 0.05f);
    shadedBox(m, 6, 0, 40, 7, 13, 46, MatMetal, fin, kKeyRocketFins, 0.05f);
}

void buildRpgWarheadModel(VoxelModel& m) {
    start(m, 10, 10, 20, 0.012f);
    m.paintWarhead(5.0f, 5.0f, 0);
}

void buildJavelinMissileModel(VoxelModel& m) {
    start(m, 16, 16, 56, 0.02f);
    m.fillTube(8.0f, 8.0f, 0, 2, 1.6f, 3.0f, MatGlass, {0.2f, 0.32f, 0.35f}, 244, 0.0f);
    m.fillTube(8.0f, 8.0f, 3, 50, 3.2f, 3.2f, MatMetal, {0.35f, 0.37f, 0.27f}, 245, 0.0f);
    m.fillTube(8.0f, 8.0f, 12, 12, 3.4f, 3.4f, MatMetal, {0.1f, 0.1f, 0.1f}, 246, 0.0f);
    m.fillTube(8.0f, 8.0f, 51, 55, 2.6f, 2.0f, MatMetal, {0.1f, 0.1f, 0.1f}, 247, 0.0f);
    const glm::vec3 midFin(0.28f, 0.296f, 0.216f), tailFin(0.1f, 0.1f, 0.1f);
    shadedBox(m, 0, 7, 20, 15, 8, 26, MatMetal, midFin, kKeyJavelinMidFins, 0.05f);
    shadedBox(m, 7, 0, 20, 8, 15, 26, MatMetal, midFin, kKeyJavelinMidFins, 0.05f);
    shadedBox(m, 1, 7, 44, 14, 8, 50, MatMetal, tailFin, kKeyJavelinTailFins, 0.05f);
    shadedBox(m, 7, 1, 44, 8, 14, 50, MatMetal, tailFin, kKeyJavelinTailFins, 0.05f);
}
