// The random event director, the pure fields and ramps of the disasters, and
// what the map build, the level reset and the sweep ask of them.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "destruction/Disasters.h"
#include "voxel/Random.h"
#include "world/World.h"

// On these map kinds the director can start only an earthquake. Any other value counts as open.
bool isEnclosedMapKind(int mapKind) {
    return mapKind == 1 || mapKind == 4 || mapKind == 8 || mapKind == 9 || mapKind == 12;
}

// Rises over the first 2 s and falls over the last 3 s; the clamp gives 0 outside the quake. With
// a duration of 14, 1 s gives 0.5 and 12.5 s gives min(6.25, 0.5) = 0.5.
float quakeIntensity(float elapsed, float duration) {
    return std::clamp(std::min(elapsed * 0.5f, (duration - elapsed) / 3.0f), 0.0f, 1.0f);
}

float blackHoleStrength(float age) {
    return std::clamp(std::min(age / 0.6f, (kBlackHoleLife - age) / 0.4f), 0.0f, 1.0f);
}

glm::vec3 blackHolePull(const glm::vec3& hole, const glm::vec3& point, float strength) {
    const glm::vec3 r = point - hole;
    // The floor of 0.25 prevents a division by zero at the centre. Closer than that, n is shorter
    // than a unit vector, so the inward pull fades to nothing at the hole itself.
    const float m = std::max(glm::length(r), 0.25f);
    const float k = strength * std::clamp(1.0f - m / kBlackHoleReach, 0.0f, 1.0f);
    // Without this exit the constant parts, 3 sideways and 4 inward, would act at any distance.
    if (k <= 0.0f) return glm::vec3(0.0f);
    const glm::vec3 n = r / m;
    // The small offset keeps the vector from being zero for a point straight above or below the
    // hole, where normalize would give NaN.
    const glm::vec3 t = glm::normalize(glm::vec3(n.z, 0.0f, -n.x) + glm::vec3(0.0001f));
    return t * (8.0f * k + 3.0f) - n * (20.0f * k + 4.0f) + glm::vec3(0.0f, 1.5f * k, 0.0f);
}

// Builds up over 3 s and dies down over the last 4 s: age 1.5 with 20 s left gives 0.5, and so
// does an old tornado with 2 s left.
float tornadoStrength(float age, float timeLeft) {
    return std::clamp(std::min(timeLeft * 0.25f, age / 3.0f), 0.0f, 1.0f);
}

glm::vec3 tornadoWind(const glm::vec3& base, const glm::vec3& point, float strength) {
    const float dx = point.x - base.x;
    const float dz = point.z - base.z;
    const float h = std::max(std::sqrt(dx * dx + dz * dz), 0.3f);
    const float k = strength * std::clamp(1.0f - h / kTornadoReach, 0.0f, 1.0f);
    if (k <= 0.0f) return glm::vec3(0.0f);
    const float q = std::clamp((point.y - base.y) / kTornadoTop, 0.0f, 1.0f);
    const float swirl = 20.0f * k + 6.0f;
    const float inflow = 9.0f * k + 3.0f;
    // Lift grows with the square of k, so it gathers near the axis: at the base k = 1 gives 14 and
    // k = 0.5 gives 3.5. At the top q is 1, the inflow is gone and the air sinks at 2.
    const float lift = 14.0f * k * k * (1.0f - q) - 2.0f * q;
    return glm::vec3(dz / h * swirl - dx / h * inflow * (1.0f - q), lift, -dx / h * swirl - dz / h * inflow * (1.0f - q));
}

bool tornadoTears(uint8_t material) {
    return material == 11 || material == 23 || material == 25 || material == 27;
}

// 0.8 within 8 m, 0.5 at 20 m, and never less than 0.1 however far away the impact is.
float meteorShake(float distance) { return std::clamp(1.0f - distance / 40.0f, 0.1f, 0.8f); }

// ---------------------------------------------------------------------------
// The director
// ---------------------------------------------------------------------------
void World::updateRandomEvents(float h) {
    DisasterState& d = disasters;
    // While this is false the timer stands still rather than running on. A shower counts until its
    // last meteor is gone, not just until its timer ends.
    const bool calm = (options.mutators & Mutator::Disasters) != 0 && !scenario.menuScene && !player.dead &&
                      !d.tornado.active && !d.quake.active && d.meteors.timer <= 0.0f && d.meteors.meteors.empty() &&
                      !d.gunship.active;
    if (!calm) return;
    d.eventTimer -= h;
    if (d.eventTimer > 0.0f) return;
    // Rearmed with 70 to 110 s before the draws, so four refused draws also cost a whole new wait.
    d.eventTimer = 70.0f + 40.0f * rngFloat(rng());
    const bool enclosed = isEnclosedMapKind(scenario.mapKind);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const uint32_t draw = uint32_t(rngStep(rng()) >> 16) & 3u;
        bool started = false;
        switch (draw) {
            case 0: started = !enclosed && startTornado(); break;
            case 1: started = startEarthquake(); break;
            case 2: started = !enclosed && startMeteorShower(); break;
            default: started = !enclosed && spawnGunship(); break;
        }
        if (started) return;
    }
}

// ---------------------------------------------------------------------------
// Map build, level reset and the sweep
// ---------------------------------------------------------------------------
void World::clearMeteorsAndBarricades() {
    disasters.meteors.meteors.clear();
    disasters.meteors.rocks.clear();
    disasters.meteors.timer = 0.0f;
    clearPlacedBarricades();
}

void World::clearBlackHolesAndTornado() {
    disasters.blackHoles.clear();
    disasters.tornado = Tornado{};
    if (audio) {
        audio->setLoop(Sfx::tornado, false, 1.0f, 1.0f);
        audio->setLoop(Sfx::blackhole, false, 1.0f, 1.0f);
    }
}

void World::calmEarthquake() {
    // The quake's stages lower this factor. Once the record below is cleared, updateEarthquake
    // returns early and would not restore it.
    terrain.loadCapacityFactor = options.terrainLoadCapacity;
    if (disasters.quake.active && audio) audio->setLoop(Sfx::earthquake, false, 1.0f, 1.0f);
    disasters.quake = Earthquake{};
}

void World::resetGunship() {
    if (disasters.gunship.active && audio) audio->setLoop(Sfx::helicopter, false, 1.0f, 1.0f);
    disasters.gunship = Gunship{};
}

void World::resetAirStrike() {
    disasters.airStrikes.clear();
    disasters.airStrikeCooldown = 0.0f;
}

void World::pruneSmoulderingRocks() {
    auto& rocks = disasters.meteors.rocks;
    // Reads the flag through each pointer, so it has to run while destroyed objects are still in
    // memory.
    rocks.erase(std::remove_if(rocks.begin(), rocks.end(),
                               [](const SmoulderingRock& r) { return r.object == nullptr || r.object->destroyed; }),
                rocks.end());
}

void World::pruneGunship() {
    if (disasters.gunship.body != nullptr && disasters.gunship.body->destroyed) {
        if (disasters.gunship.active && audio) audio->setLoop(Sfx::helicopter, false, 1.0f, 1.0f);
        disasters.gunship = Gunship{};
    }
}
