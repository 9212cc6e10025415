// What the World's frame reads of the map's hour and weather: the sun, the
// daylight and the lighting record handed to the renderer; and the upload of
// the map's static boxes after a build.
#include "world/World.h"

glm::vec3 World::sunDirection() const { return scenario.environment.sunDirection(); }

float World::daylight() const { return scenario.environment.daylight(); }

void World::fillRenderEnv(RenderEnv& env, float flash) const { scenario.environment.renderEnv(env, flash); }

// The render walk uploads the list the next time it draws.
void World::uploadStaticInstances() { scenario.staticInstancesDirty = true; }
