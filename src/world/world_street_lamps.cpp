// Street lamps and the stormy hospital's lamps: the map's street lamps light the
// streets at dusk and break when a shot passes within reach of one (sparks,
// glass, a short flash and "faroles" counted); on the stormy night map a thunder
// clap every 15 to 30 s sets the lamps flickering for a second or two, while
// every third lamp flickers all the time. Broken lamps never change.
#include <algorithm>

#include "audio/Audio.h"
#include "voxel/FxRandom.h"
#include "world/World.h"

namespace {

constexpr float kLampReach = 0.55f;  // m from a shot's path to the lamp head
constexpr int kStormyNightMap = 12;
constexpr float kFlickerRate = 14.0f;  // chances a second to flip a flickering lamp

}  // namespace

void World::appendStreetLampLights(std::vector<PointLight>& lights) const {
    for (const glm::vec3& lamp : scenario.streetLamps) {
        PointLight light;
        light.pos = lamp + glm::vec3(0.0f, 0.3f, 0.0f);  // just over the lamp head
        light.color = glm::vec3(1.0f, 0.78f, 0.45f) * 3.4f;
        light.radius = 12.0f;
        lights.push_back(light);
    }
}

// The ceiling lamps of the indoor maps and their switches. A switch and the
// lamps of its room share one circuit: the switch reads as lit while any whole
// lamp of the circuit is on, and flipping it sets every whole lamp of the
// circuit to the opposite of what the switch read. A broken lamp stays dark.
namespace {

const LightSwitch* switchOf(const BodyTag& tag) {
    return tag.kind == BodyKind::LightSwitch ? static_cast<const LightSwitch*>(tag.owner) : nullptr;
}

}  // namespace

bool World::lampCircuitLit(int32_t circuit) const {
    for (const std::unique_ptr<RoomLight>& lamp : indoor.roomLights) {
        if (lamp && lamp->room == circuit && lamp->on && !lamp->broken) return true;
    }
    return false;
}

bool World::lightSwitchLit(const BodyTag& tag) const {
    const LightSwitch* plate = switchOf(tag);
    return plate != nullptr && lampCircuitLit(plate->room);
}

void World::flipLightSwitch(const BodyTag& tag, bool lit) {
    const LightSwitch* plate = switchOf(tag);
    if (plate == nullptr) return;
    for (const std::unique_ptr<RoomLight>& lamp : indoor.roomLights) {
        if (lamp && lamp->room == plate->room && !lamp->broken) lamp->on = !lit;
    }
}

void World::appendLampLights(std::vector<PointLight>& lights) const {
    for (const std::unique_ptr<RoomLight>& lamp : indoor.roomLights) {
        if (!lamp || !lamp->on || lamp->broken) continue;
        PointLight light;
        light.pos = lamp->pos - glm::vec3(0.0f, 0.15f, 0.0f);
        light.color = glm::vec3(1.0f, 0.82f, 0.55f) * 2.4f;
        light.radius = 7.5f;
        lights.push_back(light);
    }
}

int World::firstStreetLampNear(const glm::vec3& from, const glm::vec3& to, float reach) const {
    const float length = glm::length(to - from);
    if (!(length >= 0.01f)) return -1;
    const glm::vec3 u = (to - from) / length;
    const std::vector<glm::vec3>& lamps = scenario.streetLamps;
    for (size_t i = 0; i < lamps.size(); ++i) {
        const glm::vec3 closest = from + std::clamp(glm::dot(lamps[i] - from, u), 0.0f, length) * u;
        if (glm::length(lamps[i] - closest) <= reach) return int(i);
    }
    return -1;
}

// One lamp at most breaks per shot: the first in list order within reach.
void World::shootStreetLamps(const glm::vec3& from, const glm::vec3& to) {
    const int hit = firstStreetLampNear(from, to, kLampReach);
    if (hit < 0) return;
    const glm::vec3 p = scenario.streetLamps[size_t(hit)];
    for (int i = 0; i < 16; ++i) {
        const glm::vec3 velocity = randomUnitVector(fxRng()) * rngRange(fxRng(), 1.0f, 4.0f);
        particles.spawnParticle(p, velocity, glm::vec3(1.0f, 0.85f, 0.45f), rngRange(fxRng(), 0.008f, 0.018f), false, 1.0f,
                                true, rngRange(fxRng(), 0.2f, 0.6f));
    }
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 velocity = randomUnitVector(fxRng()) * rngRange(fxRng(), 0.5f, 2.0f) - glm::vec3(0.0f, 1.0f, 0.0f);
        particles.spawnParticle(p, velocity, glm::vec3(0.85f, 0.9f, 0.95f), rngRange(fxRng(), 0.01f, 0.02f), false, 1.0f,
                                false, 0.0f);
    }
    addLight(p, glm::vec3(6.0f, 4.8f, 3.0f), 6.0f, 0.1f);
    if (audio) audio->play(Sfx::glass_break, p, 0.8f, 0.1f);
    scenario.streetLamps.erase(scenario.streetLamps.begin() + hit);
    scenario.brokenStreetLamps += 1;
    addStat("faroles", nullptr);
}

void World::updateStormFlicker(float dt) {
    if (scenario.mapKind != kStormyNightMap || scenario.menuScene) return;
    weather.thunderTimer -= dt;
    if (weather.thunderTimer <= 0.0f) {
        weather.thunderTimer = rngRange(fxRng(), 15.0f, 30.0f);
        weather.flickerWindow = rngRange(fxRng(), 1.0f, 2.2f);
        if (audio) audio->play(Sfx::thunder, std::nullopt, 0.4f, 0.1f);
    }
    weather.flickerWindow = std::max(weather.flickerWindow - dt, 0.0f);
    const std::vector<std::unique_ptr<RoomLight>>& lamps = indoor.roomLights;
    for (size_t i = 0; i < lamps.size(); ++i) {
        RoomLight* lamp = lamps[i].get();
        if (!lamp || lamp->broken) continue;
        if (i % 3 != 1 && weather.flickerWindow <= 0.0f) continue;
        if (rngFloat(fxRng()) < kFlickerRate * dt) lamp->on = !lamp->on;
    }
}
