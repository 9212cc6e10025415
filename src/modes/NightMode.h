// Survival until dawn in the forest (map kind 6): the night runs from 22:00 to
// 06:00 of game time in 420 real seconds; zombies come one by one and in
// hordes that grow with the night, wolves join the hordes from the second
// part, the abomination comes at 04:00, and at dawn every zombie left burns.
// Dying ends the night.
#pragma once

#include "modes/GameMode.h"
#include "modes/ModeStatus.h"

// ---- the night's schedule, apart from the World --------------------------------------
// Progress through the night, 0 at 22:00 .. 1 at 06:00.
float nightProgress(float elapsedHours);
// How many zombies may stand at once: 8 at dusk, 22 at dawn.
int nightZombieCap(float p);
// Seconds to the next single zombie and to the next horde.
float nightSpawnInterval(float p);
float nightHordeInterval(float p);
// Zombies of a horde: 6 at dusk, 13 just before dawn.
int nightHordeSize(float p);
// Whether wolves may come with a horde (never up to progress 0.2).
bool nightWolvesJoin(float p);
// The zombie type for a draw r.
int nightZombieType(float p, float r);

class NightMode : public GameMode {
public:
    NightStatus status;

    void setup(World& world) override;
    void update(World& world, float dt) override;
    bool isOver() const override { return status.state != 0 && status.endTimer > 1.0f; }
    void results(World& world, Results& out) override;
    bool isZombieMode() const override { return true; }
    void spawnZombie(World& world, float angle, bool horde);
};
