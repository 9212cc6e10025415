// What the World's frame reads of the map's hour and weather: the sun, the
// daylight, the ground's wetness and snow and the lighting record handed to the
// renderer; what the scripts and the environment panel set of them directly; and
// the upload of the map's static boxes after a build.
#include <algorithm>

#include "world/World.h"

namespace {

// 0..1; NaN becomes 0, so a bad value can never reach the shaders.
float unitAmount(float amount) { return amount > 0.0f ? std::min(amount, 1.0f) : 0.0f; }

}  // namespace

glm::vec3 World::sunDirection() const { return scenario.environment.sunDirection(); }

float World::daylight() const { return scenario.environment.daylight(); }

float World::wetness() const { return scenario.groundWetness; }

void World::setWetness(float amount) { scenario.groundWetness = unitAmount(amount); }

void World::setSnowCover(float amount) { scenario.groundSnow = unitAmount(amount); }

// The weather step strikes when its countdown runs out; the flag lets it do so
// whatever the storm.
void World::triggerLightning() {
    scenario.nextLightning = 0.0f;
    scenario.lightningForced = true;
}

void World::fillRenderEnv(RenderEnv& env, float flash) const { scenario.environment.renderEnv(env, flash); }

// The render walk uploads the list the next time it draws.
void World::uploadStaticInstances() { scenario.staticInstancesDirty = true; }
