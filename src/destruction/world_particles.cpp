// The World's particle system (`World::particles`): where the World sets it up,
// feeds it its options, wind and camera, empties it with every map and level
// reset, steps it in the sub-step and draws it. The system itself is
// destruction/ParticleSystem.h.
//
// Order in the World: `init` step 3 (`initParticles`, after the physics);
// `applySettings` (`applyParticleOptions`); every map build and level reset
// (`clearParticles`, then `applyParticleWind` once the map's weather is set);
// frame update step 16 (`updateParticleCamera` hands the camera over and takes the
// lens blood); sub-step after the physics step and the projectiles
// (`updateParticles`); render walk step 13 (`uploadParticleInstances`), the shadow
// pass (debris only) and the lit pass (everything); shut-down (`resetParticles`,
// before the physics goes).
#include "render/Renderer.h"
#include "world/World.h"

// ---------------------------------------------------------------------------
// Set-up, options and resets
// ---------------------------------------------------------------------------
void World::initParticles(Renderer& renderer) {
    particles.init(renderer, physics);
    particles.terrain = &terrain;
    particles.water = &water;
    initBloodPoolMesh(renderer);
}

// The caps are the gore level's (`goreBudget`); the mutators set gravity, rainbow
// blood and the blood multiplier.
void World::applyParticleOptions() {
    particles.gravityScale = options.gravityScale;
    particles.rainbowBlood = options.rainbowBlood;
    particles.bloodMultiplier = int32_t(options.bloodMultiplier);
    particles.debrisCap = options.gore.debrisCap;
    particles.particleCap = options.gore.particleCap;
    particles.stainCap = options.gore.stainCap;
    particles.particles.reserve(size_t(std::max(particles.particleCap, 0)));  // spawning never reallocates
}

void World::clearParticles() { particles.clear(); }

void World::resetParticles() { particles.reset(); }

// The wind has no vertical part for the embers.
void World::applyParticleWind() { particles.wind = glm::vec3(scenario.wind.x, 0.0f, scenario.wind.z); }

// ---------------------------------------------------------------------------
// Frame and sub-step
// ---------------------------------------------------------------------------
void World::setParticleCamera(const glm::vec3& eye, const glm::vec3& direction) {
    particles.eyePosition = eye;
    particles.viewDirection = direction;
}

float World::takeScreenBlood() {
    const float amount = particles.screenBlood;
    particles.screenBlood = 0.0f;
    return amount;
}

void World::spawnSmokeParticle(const glm::vec3& position, const glm::vec3& velocity, const glm::vec3& colour, float size,
                               float gravity, float life) {
    particles.spawnParticle(position, velocity, colour, size, false, gravity, false, life);
}

void World::updateParticles(float dt) { particles.update(dt, scenario.obstacleBoxes); }

void World::addSplat(const glm::vec3& point, const glm::vec3& normal, float size, std::optional<glm::vec3> colour) {
    particles.addSplat(point, normal, size, colour);
}

// The player's prints: scale 1.
void World::addFootprint(const glm::vec3& point, const glm::vec3& direction, const glm::vec3& colour) {
    particles.addFootprint(point, direction, colour, 1.0f);
}

int World::particleCount() const { return particles.particleCount(); }
int World::debrisCubeCount() const { return particles.debrisCubeCount(); }

// ---------------------------------------------------------------------------
// Render walk
// ---------------------------------------------------------------------------
void World::uploadParticleInstances() { particles.uploadInstances(); }

// Debris chunks cast shadows; the cars and the evacuation helicopter follow.
void World::drawShadowFeatures(Renderer& renderer) {
    particles.draw(renderer, true);
    drawVehicleShadows(renderer);
    drawEvacHelicopter(renderer);
}

void World::drawParticlesAndTools(Renderer& renderer, const CameraView& camera, bool thermal) {
    particles.draw(renderer, false);
    drawToolsAndVehicles(renderer, camera, thermal);
}

void World::spawnBlood(const glm::vec3& point, const glm::vec3& direction, int count, float spread, float minSpeed,
                       float maxSpeed, std::optional<glm::vec3> tint) {
    particles.spawnBlood(point, direction, count, spread, minSpeed, maxSpeed, tint);
}
