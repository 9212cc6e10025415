// The underwater scooter: taking it, its loop and bubbles, and drawing it in the
// diver's hands and stowed on the trawlers.
//
// The held flag and the drive power are the player's (`PlayerState::onScooter`,
// `scooterThrottle`); the swimming step pulls the diver along the view while
// the power is up, and the breath lasts longer while it is held.
#include <algorithm>
#include <cmath>
#include <optional>

#include <glm/gtc/matrix_transform.hpp>

#include "aircraft/BoatModels.h"
#include "aircraft/Boats.h"
#include "aircraft/ScooterStep.h"
#include "audio/Audio.h"
#include "render/Renderer.h"
#include "voxel/Random.h"
#include "world/World.h"

void setScooterActive(World& world, bool on) {
    PlayerState& player = world.player;
    if (on && !player.onScooter) {
        if (world.audio) world.audio->play(Sfx::grab, std::nullopt, 0.7f, 0.1f, 1.0f);
        world.showMessage("SCOOTER SUBACUATICO: buceando, [W] te arrastra hacia donde miras", {0.95f, 0.75f, 0.2f}, 0.5f);
        player.flashlightOn = true;
        player.onScooter = true;
        return;
    }
    player.onScooter = on;
    if (!on) player.scooterThrottle = 0.0f;
}

void updateScooter(World& world, float dt) {
    PlayerState& player = world.player;
    const float power = player.scooterThrottle;
    if (world.audio) {
        const bool running = power > 0.05f && !player.dead;
        world.audio->setLoop(Sfx::scooter_loop, running, running ? 0.55f * power : 1.0f, running ? 0.8f + 0.3f * power : 1.0f);
    }
    if (player.onScooter && player.dead) player.scooterThrottle = 0.0f;

    // Air bubbles from the diver's face while the scooter pulls under water.
    if (player.scooterThrottle <= 0.3f || !world.waterEffects.eyeUnderWater) return;
    uint64_t& state = rng();
    if (rngFloat(state) >= 40.0f * dt) return;
    const glm::vec3 f = world.viewDirection(), eye = world.eyePosition();
    const glm::vec3 u1 = randomUnitVector(state), u2 = randomUnitVector(state);
    const float r1 = rngFloat(state), r2 = rngFloat(state), r3 = rngFloat(state), r4 = rngFloat(state);
    const glm::vec3 position = eye + 0.15f * f + 0.08f * u2 - glm::vec3(0.0f, 0.35f, 0.0f);
    const glm::vec3 velocity = -(1.0f + 1.5f * r1) * f + glm::vec3(0.0f, 0.3f + 0.6f * r2, 0.0f) + 0.3f * u1;
    world.particles.spawnParticle(position, velocity, {0.8f, 0.92f, 0.96f}, 0.008f + 0.012f * r3, false, -0.25f, false,
                                  0.4f + 0.5f * r4);
}

void drawScooter(World& world, Renderer& renderer) {
    BoatState& boats = boatState(world);
    const PlayerState& player = world.player;
    if (boats.list.empty() && !player.onScooter) return;
    if (boats.scooterMesh.indexCount == 0) {
        VoxelModel model;
        boats.scooterOffset = buildScooterModel(model);
        MeshData data;
        model.buildMesh(data);
        boats.scooterMesh.upload(data.vertices, data.indices);
    }
    if (!player.onScooter) {
        // Stowed on every trawler, lying along its deck.
        const glm::mat4 stowed = glm::rotate(glm::translate(glm::mat4(1.0f), kTrawlerScooterSpot), 1.5708f, {1.0f, 0.0f, 0.0f}) *
                                 glm::translate(glm::mat4(1.0f), boats.scooterOffset);
        for (const std::unique_ptr<Boat>& boat : boats.list) {
            if (boat->type != BoatKind::Trawler || !boatAfloat(world, *boat)) continue;
            renderer.drawMesh(boats.scooterMesh, boat->object->transform * stowed, glm::vec3(1.0f));
        }
        return;
    }
    if (player.dead || boats.boarded || world.drivenTank || world.drivenCar || world.god.godMode) return;
    // In the diver's hands: ahead and below on land, nearer the eye under water.
    const glm::vec3 f = world.viewDirection();
    const glm::vec3 s = glm::normalize(glm::vec3(f.z - 0.0001f, 0.0f, -f.x));
    const glm::vec3 u = glm::cross(f, s);
    const float w = std::clamp(world.water.submersion(world.playerPosition()) / 1.2f, 0.0f, 1.0f);
    const float ahead = 0.62f * w + 0.35f * (1.0f - w);
    const float drop = 0.62f * (1.0f - w) + 0.34f * w;
    const float wobble = 0.012f * player.scooterThrottle * std::sin(31.0f * world.time.clock);
    const glm::vec3 p = world.eyePosition() + ahead * f - drop * u + wobble * u;
    glm::mat4 frame(1.0f);
    frame[0] = glm::vec4(s, 0.0f);
    frame[1] = glm::vec4(u, 0.0f);
    frame[2] = glm::vec4(f, 0.0f);
    frame[3] = glm::vec4(p, 1.0f);
    renderer.drawMesh(boats.scooterMesh, frame * glm::translate(glm::mat4(1.0f), boats.scooterOffset), glm::vec3(1.0f));
}
