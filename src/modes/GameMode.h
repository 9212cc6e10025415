// A scenario's rules: the World owns one GameMode (none in the sandbox), built
// by `makeGameMode` from the map kind and the wave flag when a scenario starts.
// The World asks it to set up (or build) the map, runs it once a frame, asks it
// what the other features may do, whether the run is over and for its results.
// A mode knows the World only through the arguments of its calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

class World;
struct Environment;
struct PlayerInput;

// How the results screen writes a row's value.
enum class ResultFormat : int32_t {
    Count = 0,    // "%d", to the nearest whole number
    Time = 1,     // "%d:%02d", whole seconds
    Percent = 2,  // "%.0f%%"
    Litres = 3,   // "%.1f L"
    Hours = 4,    // "%.1f h"
    OfTotal = 5,  // "%d / %d"
};

struct ResultRow {
    std::string label;  // translated
    double value = 0.0;
    ResultFormat format = ResultFormat::Count;
    bool highlight = false;
    double total = 0.0;  // OfTotal only
};

struct Results {
    bool won = false;
    std::string title;   // translated
    std::string reason;  // translated
    std::vector<ResultRow> rows;
    float sinceEnd = 0.0f;  // s since the run ended; the screen fades in from 0.6 s
    // Appends a row with the label translated and total 0.
    void addRow(std::string_view label, double value, ResultFormat format = ResultFormat::Count, bool highlight = false);
};

// What a mode's HUD line asks the HUD to draw.
struct ModeHud {
    struct Team {
        std::string name;
        int strength = 0;
        int losses = 0;
        float r = 1.0f, g = 1.0f, b = 1.0f;
    };
    struct Marker {
        glm::vec3 position{0.0f};
        std::string label;
        float r = 1.0f, g = 1.0f, b = 1.0f;
    };
    std::string title;
    std::vector<Team> teams;
    int progress = 0;
    int progressMax = 0;  // a bar is drawn from 1 on
    std::vector<Marker> markers;
};

class GameMode {
public:
    virtual ~GameMode() = default;
    virtual void setup(World& world) = 0;
    virtual void update(World& world, float dt) = 0;
    virtual void adjustEnvironment(Environment&) {}
    virtual bool isOver() const = 0;
    virtual void results(World& world, Results& out) = 0;
    virtual void hudLine(World&, ModeHud&) {}
    virtual void preUpdate(World&, PlayerInput&) {}
    virtual bool buildsOwnMap() const { return false; }
    virtual bool allowsRespawn() const { return false; }
    virtual bool allowsSupport() const { return true; }
    virtual bool allowsReplay() const { return false; }
    virtual bool isZombieMode() const { return false; }
    virtual bool allowsCollapse() const { return true; }
    virtual bool allowsEnemyMoves() const { return true; }
    virtual float craterScale() const { return 1.0f; }
};

// The mode of a scenario: with the wave flag a wave game (the hospital on map
// kind 12, the arena on 7, the night building elsewhere); without it the kinds'
// own modes as they are built; null is the sandbox.
std::unique_ptr<GameMode> makeGameMode(int mapKind, bool wave);
