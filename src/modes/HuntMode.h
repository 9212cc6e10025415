// The dawn hunt in the forest (map kind 18): five animals with the rifle.
// Each kill scores by distance and by how cleanly it was made (dead within
// 4 s of the first wound); wounded animals that escape cost points at the end.
// The hunt ends with the quota, the player's death or 5 s without cartridges.
// The animals are the forest's own wildlife; the mode places nothing.
#pragma once

#include "modes/GameMode.h"

struct QuadSpecies;

// ---- the hunt's rules, apart from the World -------------------------------------
// Game: anything but a rideable species or a predator that bites (a charging
// species, such as the boar, is game).
bool huntGame(const QuadSpecies& species);
// A kill's points: 250 clean or 100, plus 4 a metre up to 300.
int huntPoints(bool clean, float distance);
// Clean: dead within 4 s of the first wound (or never wounded before).
bool huntClean(float firstHitTime, float deathTime);
// The text as a printf format: its translation only when the translation's
// conversions are the Spanish text's, else the Spanish text itself.
const char* huntFormat(const char* spanish);

class HuntMode : public GameMode {
public:
    int prey = 0;
    int cleanShots = 0;
    int score = 0;
    int woundedEscaped = 0;
    float longestShot = 0.0f;
    float endTimer = 0.0f;
    float huntTime = 0.0f;
    float noAmmoTime = 0.0f;
    bool over = false;
    bool quotaFilled = false;

    void setup(World& world) override;
    void update(World& world, float dt) override;
    void adjustEnvironment(Environment& env) override;
    bool isOver() const override { return over && endTimer > 2.5f; }
    void results(World& world, Results& out) override;
    void hudLine(World& world, ModeHud& hud) override;
    bool allowsSupport() const override { return false; }
};
