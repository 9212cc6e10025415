// The drone mission's numbers that depend only on the level and the head count:
// where a new mission starts, its hour, fuel and enemy-missile pace, how many
// compounds turn hostile, the verdict of a head count and the score.
#pragma once

#include <optional>

namespace drone_rules {

// The level a mission starts at: `requested` when it is 1 or more, else the one
// after the best stored ("dron_nivel", which players can edit: held to 0..999, so
// levels run from 1 to 1000).
int startLevel(int requested, std::optional<float> storedBest);

int timeOfDay(int level);   // 0 afternoon, 1 dusk, 2 night, in turn
float hour(int level);      // 15.5, 18.9 or 23.6
float fuel(int level);      // s; 420 less 10 per level, never under 300
float missileInterval(int level);  // s; 34 less 3 per level, never under 16
int hostileCompounds(int level, int compounds);

// What a head count decides.
enum Verdict : int { Running = 0, Success = 1, TooManyCivilians, NoFuel, NoAmmunition };
struct HeadCount {
    int hostilesAlive = 0;
    int civiliansDead = 0;
    float fuel = 0.0f;
    int ammunitionLeft = 0;  // over the three weapons
    int projectilesInAir = 0;
};
// The failures in their order; the last hostile's death decides even when
// civilians died in the same count.
Verdict judge(const HeadCount& count);
// The Spanish reason shown for a failed verdict; empty for the others.
const char* reason(Verdict verdict);

int score(int kills, int evaded, int civiliansDead, bool success, float fuelLeft);

// Flares decoy an enemy missile only once it has flown this long.
constexpr float kFlareArmTime = 0.8f;
inline bool flaresDecoy(float missileTime, bool decoyed) { return missileTime > kFlareArmTime && !decoyed; }

}  // namespace drone_rules
