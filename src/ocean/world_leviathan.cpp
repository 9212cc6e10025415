// The sea monster's sub-step: the deep's ambience, the scenario start and the
// catch, with the hold of a caught player (ocean/Leviathan.h).
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "aircraft/Boats.h"
#include "audio/Audio.h"
#include "ocean/Leviathan.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr float kSnoutReach = 4.6f;  // head centre to the tip of the snout, metres

}  // namespace

void spawnLeviathan(World& world, LeviathanState state, float offset) {
    if (!world.water.openSea) return;
    Leviathan& monster = leviathanState(world);
    monster = Leviathan{};
    monster.active = true;
    monster.state = state;
    monster.timer = 90.0f;
    monster.hunting = state != LeviathanState::Stalk;
    const glm::vec3 p = world.playerPosition();
    if (state == LeviathanState::Dive || state == LeviathanState::Ram) {
        monster.head = glm::vec3(p.x + 1.5f, kOceanSeaLevel - offset, p.z + 1.0f);
        monster.dir = glm::vec3(0.0f, 1.0f, 0.0f);
        monster.right = glm::vec3(1.0f, 0.0f, 0.0f);
        monster.speed = 10.0f;
    } else {
        monster.head = glm::vec3(p.x + offset, 411.0f, p.z);
        monster.dir = state == LeviathanState::Circle ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(-1.0f, 0.0f, 0.0f);
        monster.speed = 8.0f;
    }
    monster.passes = state == LeviathanState::Pass ? 1 : 2;
    buildStraightSpine(monster.spine, monster.head, monster.dir);
    updateLeviathanBody(monster);
}

void catchPlayer(World& world) {
    leaveBoatNow(world);
    Leviathan& monster = leviathanState(world);
    monster.playerCaught = true;
    monster.killDealt = false;
    monster.catchTime = 0.0f;

    const glm::vec3 q = world.playerPosition() + glm::vec3(0.0f, 1.0f, 0.0f);
    if (world.audio) {
        world.audio->play(Sfx::bone_crack, std::nullopt, 1.0f, 0.05f, 1.0f);
        world.audio->play(Sfx::gore_splat, std::nullopt, 1.0f, 0.05f, 1.0f);
    }
    world.particles.spawnBlood(q, glm::vec3(0.0f, 1.0f, 0.0f), 70, 1.0f, 1.5f, 7.0f);
    uint64_t& state = rng();
    for (int stain = 0; stain < 6; ++stain) {
        glm::vec3 n;
        float lengthSq;
        do {
            n = glm::vec3(rngRange(state, -1.0f, 1.0f), rngRange(state, -1.0f, 1.0f), rngRange(state, -1.0f, 1.0f));
            lengthSq = glm::dot(n, n);
        } while (lengthSq <= 1e-4f || lengthSq > 1.0f);
        world.water.addBlood(q + 1.5f * n / std::sqrt(lengthSq), 0.6f);
    }
    world.view.cameraShake = std::min(world.view.cameraShake + 1.0f, 1.0f);
    world.view.fovKick = std::min(world.view.fovKick + 8.0f, 12.0f);
}

void World::updateLeviathan(float dt) {
    Leviathan& monster = leviathanState(*this);
    if (!water.openSea) {
        if (audio) audio->setLoop(Sfx::sea_deep, false, 1.0f, 1.0f);
        return;
    }
    const glm::vec3 target = god.godMode ? god.cameraEye : playerPosition();
    water.recentre(target.x, target.z);  // the sea's window follows the player
    if (audio && !scenario.menuScene) {
        const float depthGain = waterEffects.eyeUnderWater ? 0.85f : 0.3f;
        audio->setLoop(Sfx::sea_deep, true, (1.0f - 0.9f * monster.hush) * depthGain, 1.0f);
    }
    if (!monster.active) return;

    monster.sonarTime = std::max(monster.sonarTime - dt, 0.0f);
    monster.stateTime += dt;
    monster.groanTimer -= dt;

    // Holding a caught player in the jaws: the bite lands at 0.3 s and kills
    // anyone the game lets die; the jaws let go at 1.2 s.
    if (monster.catchTime < 0.0f) return;
    monster.catchTime += dt;
    if (!god.godMode) teleportPlayer(monster.head + kSnoutReach * monster.dir - glm::vec3(0.0f, 1.0f, 0.0f));
    if (monster.catchTime > 0.3f && !monster.killDealt) {
        monster.killDealt = true;
        damagePlayer(400.0f, monster.dir, target + glm::vec3(0.0f, 1.0f, 0.0f), true);
        const bool spared = selfTest.playerInvulnerable || options.immortal || god.godMode || robotMode;
        if (!player.dead && !spared) {
            player.hudHealth = 0.0f;
            player.dead = true;
            player.respawnTimer = 3.0f;
            if (audio) audio->play(Sfx::death_groan, std::nullopt, 1.0f, 0.05f, 1.0f);
        }
    }
    if (monster.catchTime > 1.2f) monster.catchTime = -1.0f;
}
