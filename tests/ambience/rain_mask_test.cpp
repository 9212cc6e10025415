// The rain mask the lit pass reads to keep rain off roofed ground: when it is
// built, how often it may be rebuilt while the terrain changes, and that on a
// streamed map it covers the resident ring and follows the ring's loads.
#include <algorithm>
#include <cmath>
#include <vector>

#include "world/RainMask.h"
#include "world/world_test_support.h"

namespace {

class RainMaskWorld : public HeadlessWorld {
protected:
    // One drawn frame's turn, as the render walk takes it.
    void drawn() { refreshRainMask(*world); }
    int builds() const { return world->weather.rainMaskBuilds; }
    // The mask's height over the voxel column (j along x, i along z) of its grid.
    float maskAt(int32_t j, int32_t i) const {
        const WeatherState& w = world->weather;
        return w.rainMask[size_t(j) + size_t(w.rainMaskColumns) * size_t(i)];
    }
    // Flips one voxel high above the ground: a change of solidity each call.
    void editTerrain(int k) {
        Terrain& t = world->terrain;
        const glm::ivec3 v(t.nx / 2, t.ny - 2, t.nz / 2);
        t.voxels[size_t(t.cellIndex(v.x, v.y, v.z))] = uint8_t(k % 2 == 0 ? 1 : 0);
        t.markDirty(v, true);
    }
    // Calls `n` drawn frames editing the terrain in each; returns the calls that rebuilt.
    std::vector<int> drawnWithEdits(int n) {
        std::vector<int> rebuilt;
        for (int k = 0; k < n; ++k) {
            editTerrain(k);
            const int before = builds();
            drawn();
            if (builds() != before) rebuilt.push_back(k);
        }
        return rebuilt;
    }
};

}  // namespace

TEST_F(RainMaskWorld, ItWaitsForWetOrSnowyGroundWithTheWetOptionOn) {
    struct Case {
        const char* name;
        float wetness, snow;
        bool wetOption;
        bool built;
    };
    const Case cases[] = {
        {"dry and snowless", 0.0f, 0.0f, true, false},
        {"barely damp", 0.009f, 0.009f, true, false},
        {"wet", 0.5f, 0.0f, true, true},
        {"snowy", 0.0f, 0.3f, true, true},
        {"wet with the option off", 0.5f, 0.3f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world->weather.rainMask.clear();
        world->weather.rainMaskBuilds = 0;
        world->scenario.groundWetness = c.wetness;
        world->scenario.groundSnow = c.snow;
        world->options.wetEnabled = c.wetOption;
        drawnWithEdits(300);  // the terrain changes all along
        EXPECT_EQ(builds() > 0, c.built);
        EXPECT_EQ(world->weather.rainMask.empty(), !c.built);
    }
}

TEST_F(RainMaskWorld, WhileTheTerrainChangesItIsRebuiltAtMostOnceIn120FramesAndCatchesUpAfter) {
    world->scenario.groundWetness = 0.6f;
    const std::vector<int> rebuilt = drawnWithEdits(400);
    ASSERT_GE(rebuilt.size(), 3u);
    EXPECT_EQ(rebuilt.front(), 0);  // the first wet frame builds it
    for (size_t i = 1; i < rebuilt.size(); ++i) {
        EXPECT_GE(rebuilt[i] - rebuilt[i - 1], 120);
        EXPECT_LE(rebuilt[i] - rebuilt[i - 1], 121);
    }

    // A roof put up over a patch of open ground: the edits stop, and the mask
    // picks it up once the gap has run out, then stays as it is.
    Terrain& t = world->terrain;
    const int32_t j = t.nx / 3, i = t.nz / 3;
    const float ground = t.heightAt((float(j) + 0.5f) * t.voxelSize + t.origin.x, (float(i) + 0.5f) * t.voxelSize + t.origin.z);
    const int32_t roofY = t.ny - 4;
    t.voxels[size_t(t.cellIndex(j, roofY, i))] = 1;
    t.markDirty(glm::ivec3(j, roofY, i), true);
    for (int32_t k = 0; k < 9; ++k) {  // posts of nine heights in a row, one with a gap under its top
        const int32_t y = 10 + 4 * k;
        t.voxels[size_t(t.cellIndex(j + 3 + k, y, i))] = 2;
        if (k != 4) t.voxels[size_t(t.cellIndex(j + 3 + k, y - 1, i))] = 2;
    }
    const int before = builds();
    for (int k = 0; k < 121; ++k) drawn();
    EXPECT_EQ(builds(), before + 1);
    const float roof = float(roofY + 1) * t.voxelSize + t.origin.y;
    EXPECT_FLOAT_EQ(maskAt(j, i), roof);
    EXPECT_GT(roof, ground);
    for (int k = 0; k < 300; ++k) drawn();
    EXPECT_EQ(builds(), before + 1);  // nothing changed since

    // Every column holds the ground's height there, roofed or open.
    ASSERT_EQ(world->weather.rainMaskColumns, t.nx);
    ASSERT_EQ(world->weather.rainMaskRows, t.nz);
    int wrong = 0;
    for (int32_t z = 0; z < t.nz; ++z)
        for (int32_t x = 0; x < t.nx; ++x)
            wrong += maskAt(x, z) != t.heightAt((float(x) + 0.5f) * t.voxelSize + t.origin.x,
                                                (float(z) + 0.5f) * t.voxelSize + t.origin.z);
    EXPECT_EQ(wrong, 0);
}

TEST_F(RainMaskWorld, DropsLandOnTheGroundWhetherTheMaskIsCurrentOrBehindTheTerrain) {
    Environment& env = world->scenario.environment;
    env.rain = 1.0f;
    env.snow = 0.0f;
    world->scenario.groundWetness = 0.8f;
    Terrain& t = world->terrain;
    const glm::vec3 eye = world->eyePosition();
    // A roof over half the drops' box, put up before the mask is built.
    const glm::ivec3 a = t.worldToCell(eye + glm::vec3(-16.0f, 3.0f, -16.0f));
    const glm::ivec3 b = t.worldToCell(eye + glm::vec3(0.0f, 3.0f, 16.0f));
    for (int32_t z = std::max(a.z, 0); z <= std::min(b.z, t.nz - 1); ++z)
        for (int32_t x = std::max(a.x, 0); x <= std::min(b.x, t.nx - 1); ++x) t.voxels[size_t(t.cellIndex(x, a.y, z))] = 1;
    t.markDirty(a, true);
    drawn();
    const auto groundsWrong = [&] {
        int wrong = 0;
        for (const WeatherDrop& drop : world->weather.drops) wrong += drop.ground != t.heightAt(drop.x, drop.z);
        return wrong;
    };
    world->updateWeatherParticles(0.0f, eye);  // fills the drops, moves none
    ASSERT_FALSE(world->weather.drops.empty());
    EXPECT_EQ(groundsWrong(), 0);

    // The roof comes down while the mask still shows it: new drops fall to the floor.
    for (int32_t z = std::max(a.z, 0); z <= std::min(b.z, t.nz - 1); ++z)
        for (int32_t x = std::max(a.x, 0); x <= std::min(b.x, t.nx - 1); ++x) t.voxels[size_t(t.cellIndex(x, a.y, z))] = 0;
    t.markDirty(a, true);
    world->weather.drops.clear();
    world->updateWeatherParticles(0.0f, eye);  // fills the drops, moves none
    EXPECT_EQ(groundsWrong(), 0);
}

TEST_F(RainMaskWorld, OnAStreamedMapItCoversTheResidentRingAndFollowsItsLoads) {
    world->newGame(20, false);  // the open desert
    Terrain& t = world->terrain;
    ASSERT_TRUE(t.streamed);
    world->scenario.groundWetness = 0.6f;
    const float s = t.voxelSize;
    const int32_t ring = t.ringColumns * 32;
    // The mask cell over the world point's column, checked against the ground there.
    const auto expectMatchesGround = [&](const glm::vec3& p) {
        const int32_t j = int32_t(std::floor((p.x - t.origin.x) / s)) - t.ringMinColumnX * 32;
        const int32_t i = int32_t(std::floor((p.z - t.origin.z) / s)) - t.ringMinColumnZ * 32;
        ASSERT_TRUE(j >= 0 && j < ring && i >= 0 && i < ring) << j << ", " << i;
        EXPECT_FLOAT_EQ(maskAt(j, i), t.heightAt(p.x, p.z));
        EXPECT_GT(maskAt(j, i), t.origin.y);  // resident ground, not the empty default
    };

    drawn();
    ASSERT_EQ(builds(), 1);
    EXPECT_EQ(world->weather.rainMaskColumns, ring);
    EXPECT_EQ(world->weather.rainMaskRows, ring);
    const glm::vec3 start = world->playerPosition();
    expectMatchesGround(start);

    // The ring moves 60 m along +x: new columns load, and once the gap has run
    // out the mask is rebuilt over the ring where it now lies.
    const int32_t loads = t.columnLoads;
    const int32_t minX = t.ringMinColumnX;
    const glm::vec3 ahead = start + glm::vec3(60.0f, 0.0f, 0.0f);
    t.streamAround(world->physics, ahead, 100000);
    ASSERT_NE(t.columnLoads, loads);
    ASSERT_NE(t.ringMinColumnX, minX);
    drawn();
    EXPECT_EQ(builds(), 1);  // still inside the gap
    for (int k = 0; k < 120; ++k) drawn();
    EXPECT_EQ(builds(), 2);
    expectMatchesGround(ahead);
    expectMatchesGround(ahead + glm::vec3(25.0f, 0.0f, -10.0f));
}
