// The drone mission's level, pace, verdict and score rules.
#include "modes/DroneMissionRules.h"

#include <algorithm>
#include <cmath>

namespace drone_rules {

int startLevel(int requested, std::optional<float> storedBest) {
    if (requested >= 1) return requested;
    float best = storedBest.value_or(0.0f);
    if (!std::isfinite(best)) best = 0.0f;
    best = std::clamp(best, 0.0f, 999.0f);  // an edited file must not overflow the level
    return std::max(int(std::trunc(best)) + 1, 1);
}

// The extra +3 and second % 3 keep the result in 0 to 2 even for level 0, which gives 2, because
// hour() uses it as an array index.
int timeOfDay(int level) { return ((level - 1) % 3 + 3) % 3; }

float hour(int level) {
    static constexpr float kHours[3] = {15.5f, 18.9f, 23.6f};
    return kHours[timeOfDay(level)];
}

// Falls by 10 per level from 420 and reaches its floor of 300 at level 13.
float fuel(int level) { return std::max(420.0f - 10.0f * float(level - 1), 300.0f); }

float missileInterval(int level) { return std::max(34.0f - 3.0f * float(level - 1), 16.0f); }

int hostileCompounds(int level, int compounds) { return std::max(std::min(level + 2, compounds), 0); }

// Order decides ties: killing the last hostile wins even with four civilians dead or no fuel,
// provided nothing is still in the air.
Verdict judge(const HeadCount& c) {
    if (c.hostilesAlive <= 0 && c.projectilesInAir <= 0) return Success;
    if (c.civiliansDead >= 4) return TooManyCivilians;
    if (c.fuel <= 0.0f) return NoFuel;
    if (c.ammunitionLeft <= 0 && c.projectilesInAir <= 0) return NoAmmunition;
    return Running;
}

const char* reason(Verdict verdict) {
    switch (verdict) {
    case TooManyCivilians: return "Demasiadas bajas civiles";
    case NoFuel: return "Sin combustible: el dron vuelve a la base";
    case NoAmmunition: return "Sin munición";
    default: return "";
    }
}

// Five kills, one evasion, one civilian and a win with 100.7 fuel give 500 + 150 - 400 + 500 + 201
// = 951.
int score(int kills, int evaded, int civiliansDead, bool success, float fuelLeft) {
    int points = kills * 100 + evaded * 150 - civiliansDead * 400;
    if (success) points += 500 + int(std::trunc(2.0f * fuelLeft));
    return std::max(points, 0);
}

}  // namespace drone_rules
