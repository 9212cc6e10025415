// The pool step against a plain, slow model of its rules, bit for bit: a map for
// the index, the terrain's own accessors for every voxel, each transfer looked up
// when it is made. Run side by side over many steps on terraces with ledges, a
// pit, walls, a small cap, rain, carving, fresh blood and finally water, and on
// the demolition house at the full cap. Any change to the step that moves a
// single bit of an amount, colour, age, position, array order or stain fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "destruction/BloodPools.h"
#include "terrain/Terrain.h"
#include "terrain/Water.h"
#include "terrain/terrain_fixture.h"
#include "voxel/Random.h"

namespace {

// The rules written out as plainly as they read, with nothing cached.
class PlainPools {
public:
    explicit PlainPools(int32_t capacity) : cap(capacity) {}

    int32_t add(int32_t x, int32_t y, int32_t z, float amount, const glm::vec3& color) {
        const auto it = index.find({x, y, z});
        if (it == index.end()) {
            if (int32_t(pools.size()) >= cap) return -1;
            BloodPool p;
            p.x = x;
            p.y = y;
            p.z = z;
            p.amount = amount;
            p.color = color;
            pools.push_back(p);
            index[{x, y, z}] = int32_t(pools.size()) - 1;
            return int32_t(pools.size()) - 1;
        }
        BloodPool& p = pools[size_t(it->second)];
        const float total = p.amount + amount;
        if (total > 1e-6f) {
            p.color.x = (p.amount * p.color.x + amount * color.x) / total;
            p.color.y = (p.amount * p.color.y + amount * color.y) / total;
            p.color.z = (p.amount * p.color.z + amount * color.z) / total;
        }
        p.amount = total;
        p.age = std::min(p.age, 5.0f);
        return it->second;
    }

    void remove(int32_t i) {
        index.erase({pools[size_t(i)].x, pools[size_t(i)].y, pools[size_t(i)].z});
        if (i != int32_t(pools.size()) - 1) {
            pools[size_t(i)] = pools.back();
            index[{pools[size_t(i)].x, pools[size_t(i)].y, pools[size_t(i)].z}] = i;
        }
        pools.pop_back();
    }

    float amountAt(int32_t x, int32_t y, int32_t z) const {
        const auto it = index.find({x, y, z});
        return it == index.end() ? 0.0f : pools[size_t(it->second)].amount;
    }

    void update(float dt, const Terrain& t, const Water* water, float rain, DriedStainList& dried) {
        accumulator += dt;
        if (accumulator < 0.05f || pools.empty()) return;
        const float h = std::min(accumulator, 0.2f);
        accumulator = 0.0f;
        auto solid = [&](int32_t x, int32_t y, int32_t z) { return t.cellAt(x, y, z) != 0; };
        struct Move {
            int32_t source, x, y, z;
            float amount;
        };
        std::vector<Move> moves;
        std::vector<float> outflow(pools.size(), 0.0f);
        const int32_t dx[4] = {1, -1, 0, 0}, dz[4] = {0, 0, 1, -1};
        for (size_t i = 0; i < pools.size(); ++i) {
            BloodPool& p = pools[i];
            p.age += h;
            const float e = p.amount;  // depths compared as amounts
            if (e <= 0.15625f) continue;
            std::vector<Move> targets;
            std::vector<float> weights;
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                const int32_t nx = p.x + dx[k], nz = p.z + dz[k];
                if (!t.isCellValid(nx, p.y, nz) || solid(nx, p.y, nz)) continue;
                if (solid(nx, p.y - 1, nz)) {
                    const float d = amountAt(nx, p.y, nz);
                    if (e <= d) continue;
                    targets.push_back({int32_t(i), nx, p.y, nz, 0.0f});
                    weights.push_back((e - d) / e);
                } else {
                    int32_t floor = -1;
                    for (int32_t level = p.y - 2; level >= std::max(p.y - 7, 1); --level) {
                        if (solid(nx, level, nz)) {
                            floor = level;
                            break;
                        }
                    }
                    if (floor < 0) continue;
                    targets.push_back({int32_t(i), nx, floor + 1, nz, 0.0f});
                    weights.push_back(3.0f);
                }
                sum += weights.back();
            }
            if (targets.empty()) continue;
            const float flow = (e - 0.15625f) * std::min(5.0f * h, 0.9f) * std::min(sum / 2.0f, 1.0f);
            for (size_t k = 0; k < targets.size(); ++k) {
                targets[k].amount = flow * weights[k] / sum;
                moves.push_back(targets[k]);
            }
            outflow[i] += flow;
        }
        for (size_t i = 0; i < outflow.size(); ++i) pools[i].amount -= outflow[i];
        for (const Move& m : moves) add(m.x, m.y, m.z, m.amount, pools[size_t(m.source)].color);
        const float s = t.voxelSize;
        for (int32_t i = int32_t(pools.size()) - 1; i >= 0; --i) {
            BloodPool& p = pools[size_t(i)];
            if (!solid(p.x, p.y - 1, p.z) || solid(p.x, p.y, p.z)) {
                remove(i);
                continue;
            }
            const glm::vec3 f =
                glm::vec3((float(p.x) + 0.5f) * s, float(p.y) * s, (float(p.z) + 0.5f) * s) + t.origin;
            if (water != nullptr && water->submersion(f + glm::vec3(0.0f, 0.01f, 0.0f)) > 0.0f) {
                remove(i);
                continue;
            }
            const bool old = p.age > 40.0f;
            if (old) p.amount -= (25.0f * rain + 1.0f) * 0.0035f * h;
            if (p.amount < 0.002f || (old && p.amount < 0.012f)) {
                if (old && rain < 0.3f) dried.push_back(DriedStain{f, p.color * 0.55f});
                remove(i);
            }
        }
    }

    int32_t cap;
    std::vector<BloodPool> pools;
    std::map<std::tuple<int32_t, int32_t, int32_t>, int32_t> index;
    float accumulator = 0.0f;
};

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool sameBits(const glm::vec3& a, const glm::vec3& b) {
    return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

// Both sides hold the same pools in the same array order with the same bits, and
// the same stains.
void expectSame(const BloodPools& step, const PlainPools& plain, const DriedStainList& stepDried,
                const DriedStainList& plainDried, const char* when) {
    ASSERT_EQ(step.pools.size(), plain.pools.size()) << when;
    for (size_t i = 0; i < step.pools.size(); ++i) {
        const BloodPool& a = step.pools[i];
        const BloodPool& b = plain.pools[i];
        ASSERT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z && sameBits(a.amount, b.amount) &&
                    sameBits(a.color, b.color) && sameBits(a.age, b.age))
            << when << ": pool " << i << " at (" << a.x << ", " << a.y << ", " << a.z << ") amount " << a.amount
            << " age " << a.age << "; the rules give (" << b.x << ", " << b.y << ", " << b.z << ") amount "
            << b.amount << " age " << b.age;
        ASSERT_EQ(step.find(a.x, a.y, a.z), int32_t(i)) << when;
    }
    ASSERT_EQ(stepDried.size(), plainDried.size()) << when;
    for (size_t i = 0; i < stepDried.size(); ++i) {
        ASSERT_TRUE(sameBits(stepDried[i].position, plainDried[i].position) &&
                    sameBits(stepDried[i].color, plainDried[i].color))
            << when << ": stain " << i;
    }
}

// 40 x 24 x 40 voxels: a floor at level 4 with a walled yard and a pit three deep
// (too deep to run into: the search stops above level 1); a terrace at level 8 for
// x >= 20 (a drop of four onto the floor); a tower to level 16 on the terrace (a
// drop of eight: nothing runs off it); a one-voxel sill at level 12 beside it.
void buildTerraces(Terrain& t) {
    terraintest::makeGrid(t, 40, 24, 40);
    auto fill = [&](int x0, int x1, int y0, int y1, int z0, int z1) {
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                for (int z = z0; z <= z1; ++z) terraintest::set(t, x, y, z, 13);
    };
    fill(0, 39, 0, 3, 0, 39);
    fill(20, 39, 4, 7, 0, 39);
    fill(30, 35, 8, 15, 2, 7);
    fill(29, 29, 8, 11, 4, 4);  // the sill's post: a floor at level 12, one voxel wide
    fill(10, 10, 4, 6, 5, 15);  // yard walls
    fill(4, 10, 4, 6, 15, 15);
    for (int y = 1; y <= 3; ++y) terraintest::set(t, 6, y, 8, 0);  // the pit
}

}  // namespace

TEST(BloodPoolStep, FollowsTheRulesBitForBitOnTerracesThroughCapRainCarvingAndWater) {
    Terrain terrain;
    buildTerraces(terrain);
    BloodPools pools;
    pools.cap = 420;
    PlainPools plain(420);
    DriedStainList dried, plainDried;

    // Every floor voxel of the grid, shuffled by a fixed generator.
    std::vector<glm::ivec3> sites;
    for (int y = 1; y < terrain.ny; ++y)
        for (int z = 0; z < terrain.nz; ++z)
            for (int x = 0; x < terrain.nx; ++x)
                if (terrain.cellAt(x, y, z) == 0 && terrain.cellAt(x, y - 1, z) != 0) sites.push_back({x, y, z});
    uint64_t state = 0x5EEDull;
    for (size_t i = sites.size() - 1; i > 0; --i) std::swap(sites[i], sites[size_t(rngStep(state) % (i + 1))]);
    sites.push_back({29, 12, 4});  // the sill
    auto bleed = [&](size_t count) {
        for (size_t i = 0; i < count && !sites.empty(); ++i) {
            const glm::ivec3 v = sites.back();
            sites.pop_back();
            const float amount = rngRange(state, 0.05f, 2.5f);
            const glm::vec3 color(rngRange(state, 0.3f, 0.8f), rngRange(state, 0.0f, 0.1f), rngRange(state, 0.0f, 0.1f));
            ASSERT_EQ(pools.add(v.x, v.y, v.z, amount, color), plain.add(v.x, v.y, v.z, amount, color));
        }
    };
    bleed(250);
    pools.pools[size_t(pools.find(29, 12, 4))].amount = 3.0f;  // deep enough to run off its sill
    plain.pools[size_t(plain.index[{29, 12, 4}])].amount = 3.0f;

    auto run = [&](int steps, float dt, float rain, const Water* water, const char* when) {
        for (int i = 0; i < steps; ++i) {
            pools.update(dt, terrain, water, rain, dried);
            plain.update(dt, terrain, water, rain, plainDried);
            expectSame(pools, plain, dried, plainDried, when);
            if (::testing::Test::HasFatalFailure()) return;
        }
    };
    run(40, 0.05f, 0.0f, nullptr, "spreading");
    run(30, 0.02f, 0.0f, nullptr, "short frames");
    run(5, 0.5f, 0.0f, nullptr, "long frames");
    bleed(400);  // past the cap: the rest are refused on both sides
    EXPECT_EQ(pools.count(), 420);
    run(60, 0.07f, 0.0f, nullptr, "at the cap");
    // Carve the floor under one pool and fill the voxel of another.
    const BloodPool a = pools.pools[3], b = pools.pools[7];
    terraintest::set(terrain, a.x, a.y - 1, a.z, 0);
    terraintest::set(terrain, b.x, b.y, b.z, 13);
    run(3, 0.05f, 0.0f, nullptr, "carved");
    run(150, 0.2f, 0.0f, nullptr, "drying");
    run(60, 0.2f, 0.6f, nullptr, "heavy rain");
    bleed(120);  // fresh blood, partly on old pools
    run(100, 0.2f, 0.1f, nullptr, "light rain");
    Water water;
    water.setupOpenSea(1.3f, 10.0f, 2.0f, 2.0f);  // floods the floor, not the terrace
    run(2, 0.05f, 0.0f, &water, "flooded");

    // The run went through what it claims to.
    EXPECT_FALSE(dried.empty());
    EXPECT_GT(pools.count(), 10);
}

// The benchmark's scene: 7,000 pools round the demolition house, at the cap.
TEST(BloodPoolStep, FollowsTheRulesBitForBitAtTheCapRoundTheDemolitionHouse) {
    Terrain terrain;
    terrain.uploadMeshes = false;
    std::vector<glm::vec3> places;
    terrain.generateDemolition(places);
    // Every voxel that could hold a pool, nearest to the house's middle (64, 88) first.
    std::vector<glm::ivec3> sites;
    for (int y = 8; y < terrain.ny; ++y)
        for (int z = 38; z <= 138; ++z)
            for (int x = 14; x <= 114; ++x)
                if (terrain.cellAt(x, y, z) == 0 && terrain.cellAt(x, y - 1, z) != 0) sites.push_back({x, y, z});
    auto far = [](const glm::ivec3& v) { return (v.x - 64) * (v.x - 64) + (v.z - 88) * (v.z - 88); };
    std::stable_sort(sites.begin(), sites.end(),
                     [&](const glm::ivec3& a, const glm::ivec3& b) { return far(a) < far(b); });
    BloodPools pools;
    PlainPools plain(pools.cap);
    uint64_t state = 0xB100Du;
    for (size_t i = 0; i < sites.size() && pools.count() < pools.cap; ++i) {
        const float amount = rngRange(state, 0.2f, 0.6f);
        pools.add(sites[i].x, sites[i].y, sites[i].z, amount, glm::vec3(0.6f, 0.02f, 0.02f));
        plain.add(sites[i].x, sites[i].y, sites[i].z, amount, glm::vec3(0.6f, 0.02f, 0.02f));
    }
    ASSERT_EQ(pools.count(), pools.cap);
    DriedStainList dried, plainDried;
    for (int i = 0; i < 12; ++i) {
        pools.update(BloodPools::kStepInterval, terrain, nullptr, 0.0f, dried);
        plain.update(BloodPools::kStepInterval, terrain, nullptr, 0.0f, plainDried);
        expectSame(pools, plain, dried, plainDried, "round the house");
        if (HasFatalFailure()) return;
    }
}
