// The city evacuation (map kind 11): a rescue helicopter lands on a rooftop a
// few blocks from the start once 240 s have passed; zombies come up the
// streets meanwhile. The player must climb to the roof marked by a red flare
// and be at the helipad before the helicopter leaves 45 s after landing; on
// board the player rides away with it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <glm/vec3.hpp>

#include "modes/GameMode.h"
#include "modes/ModeStatus.h"
#include "terrain/CityLibrary.h"

// ---- the evacuation's rules, apart from the World ---------------------------------------
inline constexpr float kEvacWait = 240.0f;          // s until the helicopter sets out
inline constexpr float kEvacApproach = 13.0f;       // s from setting out to landing
inline constexpr float kEvacRoofWait = 45.0f;       // s the helicopter waits on the roof
inline constexpr float kEvacBoardReach = 4.0f;      // m from the helipad, horizontally
inline constexpr float kEvacBoardHeight = 2.0f;     // m from its height
inline constexpr float kCityBlockMetres = 26.0f;

// 0 at the start, 1 when the helicopter is due.
float evacProgress(float countdown);
// Marked zombies alive at once: 10 at the start, 28 when the helicopter is due.
int evacZombieCap(float p);
float evacSpawnInterval(float p);
// The zombie type for two draws: 1 runner, 2 bloater, else 0.
int evacZombieType(float p, float runnerDraw, float bloaterDraw);
// The helicopter over its approach of `t` s from `helipad` + (80, 40, 80) to 1.4 m over the pad.
glm::vec3 evacApproachPosition(const glm::vec3& helipad, float t);
// Whether a player at `player` stands on the helipad: within 4 m across, 2 m in height.
bool evacCanBoard(const glm::vec3& player, const glm::vec3& helipad);

// The roof spots of block (bx, bz), emptied first; none outside the city.
using RoofSpotsOf = std::function<void(int32_t bx, int32_t bz, std::vector<CityWorldRoofSpot>& out)>;
struct HelipadChoice {
    glm::vec3 point{0.0f};
    int ring = 0;         // the block ring it was found in; 0 when it fell back
    bool fallback = false;
};
// The helipad: over the blocks 3 or 4 away from the start block (bx, bz) the
// roof of 2 floors or more with the best score random x 5 + floors x 10. With
// none there the ring widens one block at a time to the city's edge
// (`blocksX` x `blocksZ` blocks); with none in the whole city the highest roof
// found, and with no roof at all `fallback` itself.
HelipadChoice chooseHelipad(int32_t bx, int32_t bz, int32_t blocksX, int32_t blocksZ, const RoofSpotsOf& spots,
                            const glm::vec3& fallback, uint64_t& random);

class EvacMode : public GameMode {
public:
    EvacStatus status;

    EvacMode();
    void setup(World& world) override;
    void update(World& world, float dt) override;
    bool isOver() const override { return status.state >= 3 && status.endTimer > 0.8f; }
    void results(World& world, Results& out) override;
    bool isZombieMode() const override { return true; }

    void spawnZombies(World& world, float dt);
    void runEvacuation(World& world, float dt);

private:
    void reset();
};
