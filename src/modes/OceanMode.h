// The open-sea hunt (map kind 21): the player starts at the helm of the first
// submarine and goes down after the monster. The mode only guides and keeps
// score: depth hints, the objective and the depth on the HUD, and the end when
// the player dies, telling whether the monster swallowed the player, the hull
// gave way or the player drowned. There is no victory and no support.
//
// It reads the monster (ocean/Leviathan.h) and the submarines
// (ocean/Submarines.h) through their per-World records.
#pragma once

#include "modes/GameMode.h"

// How an open-sea run ended, as the log and the results name it.
enum class OceanEnding : int { Drowned = 0, Swallowed = 1, HullGaveWay = 2 };

// The monster's jaws win over the hull: dying inside them after the hull gave way
// is still a swallowing.
OceanEnding oceanEnding(bool swallowed, bool hullGaveWay);
// The eye's depth under the open sea's surface; 0 off the open sea or above it.
float oceanEyeDepth(const World& world);

class OceanMode : public GameMode {
public:
    float huntTime = 0.0f;
    float maxDepth = 0.0f;
    float endTimer = 0.0f;
    int hintStage = 0;  // 0..3
    bool over = false;
    bool swallowed = false;
    bool hullGaveWay = false;

    void setup(World& world) override;
    void update(World& world, float dt) override;
    bool isOver() const override { return over && endTimer > 3.2f; }
    void results(World& world, Results& out) override;
    void hudLine(World& world, ModeHud& hud) override;
    bool allowsSupport() const override { return false; }
};
