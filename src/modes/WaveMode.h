// The endless zombie waves: growing waves of zombies, soldiers, shield bearers,
// dogs and juggernauts, a short break with the shop between them, until the
// player dies. Three variants: 0 the night building, 1 the hospital (no armed
// enemies, patients, the abomination every fifth wave), 2 the gore arena
// (enemies through its gates before the crowd, the gunship every fifth wave,
// weapons dropped after each cleared wave).
#pragma once

#include <glm/vec3.hpp>

#include "modes/GameMode.h"
#include "modes/ModeStatus.h"

struct Person;

// ---------------------------------------------------------------------------
// The wave rules, apart from the World
// ---------------------------------------------------------------------------
// Enemies of wave w: 7, 10, 13, ...
int waveEnemyCount(int wave);
// Seconds between two spawns in wave w: 2.2 - 0.15 w, never below 0.5.
float waveSpawnInterval(int wave);
// Whether the next spawn of wave w is its juggernaut: from wave 3, every third
// wave, once (the caller then records w as the last juggernaut wave).
bool juggernautTurn(int wave, int lastJuggernautWave);
// The zombie type of an unarmed enemy of the building and the hospital for a draw r.
int roomZombieType(int wave, float r);
// The arena's zombie type for a draw r, with the fast (a) and fat (b) thresholds.
int arenaZombieType(int wave, float a, float b, float r);
// Points of a wave enemy's death before the style factor.
int waveKillPoints(bool juggernaut, bool armed, bool headKill);
// The arena's leash: the seconds a body is out of the arena grow (or reset
// inside); true once it has been out too long (15 s in a gateway, 3 s elsewhere).
bool outsideArena(const glm::vec3& position, float& timer, float dt);
// Where an enemy comes on a map with neither rooms nor gates: on the ground at a
// bearing and distance drawn from u and v (0..1), 25 to 34 m from the player,
// kept `margin` inside a square map of that half size.
glm::vec3 ringSpawnPoint(const glm::vec3& player, float u, float v, float halfMapSize, float margin);

// ---------------------------------------------------------------------------
// The mode
// ---------------------------------------------------------------------------
class WaveMode : public GameMode {
public:
    explicit WaveMode(int variant);

    void setup(World& world) override;
    void update(World& world, float dt) override;
    bool isOver() const override { return status.state == 2; }
    void results(World& world, Results& out) override;
    bool isZombieMode() const override { return true; }

    int variant() const { return variant_; }
    WaveStatus status;

    void startWave(World& world);
    void spawnEnemy(World& world);
    void completeWave(World& world);

private:
    void countKills(World& world);
    void leashArena(World& world, float dt);
    int aliveEnemies(const World& world) const;
    glm::vec3 roomSpawnPoint(World& world) const;

    int variant_ = 0;
};
