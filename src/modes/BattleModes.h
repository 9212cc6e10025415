// The two battles that build their own battlefield: the trench assault (map
// kinds 16 by day and 17 by night) and the open-field war (map kind 15).
//
// Both armies are people with a battle side (1 fights with the player, 2
// against). A soldier's orders are the people's marching fields: `homePoint` is
// its target spot, `marchesHome` the move order (given with `reachedHome`
// cleared), `reachedHome` the arrived flag and `hasHomeHeading` with
// `homeHeading` the hold flag and the facing it holds. `modeCounted` marks a
// death the mode has counted; `unarmedTime` counts toward the death of a
// soldier who can no longer fight. Each update walks the people once and
// allocates nothing per soldier.
#pragma once

#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "modes/GameMode.h"
#include "terrain/MapLayouts.h"

class Person;

// ---------------------------------------------------------------------------
// Shared rules
// ---------------------------------------------------------------------------
// A soldier's seconds toward death while unable to fight: 2 s more at each
// order tick; true once past 24 s.
bool disarmedSoldierExpires(float& unarmedTime);
// Gives a soldier a target spot with the move order; `hold` keeps it at the
// spot facing `yaw`.
void orderSoldier(Person& soldier, const glm::vec2& spot, bool hold, float yaw);

// ---------------------------------------------------------------------------
// Trench assault
// ---------------------------------------------------------------------------
class TrenchMode : public GameMode {
public:
    explicit TrenchMode(bool night);

    void setup(World& world) override;
    void update(World& world, float dt) override;
    void adjustEnvironment(Environment& environment) override;
    bool isOver() const override { return over && endTimer > 2.5f; }
    void results(World& world, Results& out) override;
    void hudLine(World& world, ModeHud& hud) override;
    bool buildsOwnMap() const override { return true; }
    bool allowsRespawn() const override { return true; }
    bool allowsReplay() const override { return true; }

    // The attacked line falls: its guns turn, the respawn moves up, the enemy
    // falls back; the fourth wins. Nothing once the battle is over.
    void captureTrench(World& world);
    void spawnAlly(World& world, bool atStart);
    // `spot` null: the next spot of the attacked line.
    void spawnEnemy(World& world, bool atStart, const glm::vec2* spot);
    void manGuns(World& world);
    void updateFlares(World& world, float dt);
    // The next firing spot of a line in turn; (0, the line's z) for a line
    // without spots.
    glm::vec2 nextSpot(int line);
    // The line under attack (line 4 once all are taken).
    int attackedLine() const { return currentLine < 4 ? currentLine : 4; }

    struct Flare {
        glm::vec3 position{0.0f};
        float age = 0.0f;
    };

    bool night = false;
    std::vector<Flare> flares;
    float flareTimer = 5.0f;
    int flaresLaunched = 0;
    // lineZ, the firing spots (`firingPositions`), the gun points
    // (`emplacements`), the per-line respawn points and the two rears.
    TrenchLayout layout;
    int alliesAlive = 0;
    int enemiesAlive = 0;
    int allyLosses = 0;
    int enemyLosses = 0;
    int currentLine = 1;  // the next enemy line to take; 5 after D
    int enemyReserve = 22;
    int spotCursor[5] = {};
    float reinforceTimer = 0.0f;
    float orderTimer = 0.0f;
    float endTimer = 0.0f;
    float battleTime = 0.0f;
    float holdTimer = 0.0f;
    bool over = false;
    bool won = false;
    bool playerWasDown = false;

    static constexpr int kLossLimit = 120;
    static constexpr int kSquad = 10;

private:
    void orderAlly(World& world, Person& ally, bool tick);
    void placeSpawnPoint(World& world, int line);
};

// ---------------------------------------------------------------------------
// War
// ---------------------------------------------------------------------------
// The reinforcements a side with `alive` soldiers gets at one call: up to two,
// never past forty.
int warReinforcements(int alive);

class WarMode : public GameMode {
public:
    WarMode() = default;

    void setup(World& world) override;
    void update(World& world, float dt) override;
    void adjustEnvironment(Environment& environment) override;
    bool isOver() const override { return over && endTimer > 2.5f; }
    void results(World& world, Results& out) override;
    void hudLine(World& world, ModeHud& hud) override;
    bool buildsOwnMap() const override { return true; }
    bool allowsRespawn() const override { return true; }
    bool allowsReplay() const override { return true; }

    // Side 0 the allies, 1 the enemies; `initial` for the opening armies.
    void spawnSoldier(World& world, int side, bool initial);
    bool won() const { return enemyLosses >= allyLosses; }

    WarLayout layout;
    int alliesAlive = 0;
    int enemiesAlive = 0;
    int allyLosses = 0;
    int enemyLosses = 0;
    int allyRiders = 0;
    int enemyRiders = 0;
    int enemySpecials = 0;
    float reinforceTimer = 0.0f;
    float orderTimer = 0.0f;
    float endTimer = 0.0f;
    float battleTime = 0.0f;
    bool over = false;
    bool playerWasDown = false;

    static constexpr int kArmy = 40;
    static constexpr int kLossLimit = 1000;
    static constexpr int kOpeningSpecials = 6;
    static constexpr int kSpecialWeapon = 23;  // the RPG-7
};
