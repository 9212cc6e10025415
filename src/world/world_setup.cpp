// World set-up and shut-down: what needs the physics system or the GPU is
// created once by `init` and released by `shutdown`, before main tears the
// renderer and the window down.
#include <cstdio>

#include "world/World.h"

namespace {

// The player's capsule: 80 kg, pushes with at most 300 N, walks slopes up to
// 50°, radius 0.3 m, cylinder half height 0.6 m, its centre 0.9 m above the feet.
CharacterSettings playerCharacterSettings() {
    CharacterSettings settings;
    settings.mass = 80.0f;
    settings.maxStrength = 300.0f;
    settings.maxSlopeAngle = glm::radians(50.0f);
    settings.radius = 0.3f;
    settings.halfHeight = 0.6f;
    settings.shapeOffsetY = 0.9f;
    settings.supportingHeight = 0.3f;
    return settings;
}

const glm::vec3 kCharacterStart(0.0f, 0.05f, 14.0f);

}  // namespace

bool World::init(Renderer& renderer) {
    physics.init();
    createSharedMeshes(renderer);
    player.character = std::make_shared<CharacterController>(physics, playerCharacterSettings(), kCharacterStart);
    buildFlatGround();
    return true;
}

void World::shutdown() {
    if (!physics.isInitialised()) return;
    releaseSharedMeshes();
    for (BodyId id : scenario.extraBodies) physics.removeBody(id);
    scenario.extraBodies.clear();
    player.character.reset();
    physics.shutdown();
}

// The statistics store is written by main through its own save; the World has
// nothing further to write until it keeps the store itself.
// Written only when statistics are recorded in this run and something changed.
void World::saveStats() {
    if (feedback.recordStats && feedback.stats.dirty()) feedback.stats.save(feedback.statsPath);
}

void World::createSharedMeshes(Renderer&) {}
void World::releaseSharedMeshes() {}

void World::buildFlatGround() {
    staticTag.kind = BodyKind::StaticMap;
    staticTag.owner = nullptr;
    BodySpec ground;
    ground.halfExtents = glm::vec3(256.0f, 0.5f, 256.0f);
    ground.position = glm::vec3(0.0f, -0.5f, 0.0f);
    ground.motionType = Motion::Static;
    ground.layer = Layers::NON_MOVING;
    ground.userData = tagUserData(&staticTag);
    const BodyId id = physics.createBody(ground);
    if (id != kInvalidBodyId) scenario.extraBodies.push_back(id);
    player.character->setPosition(kCharacterStart);
}
