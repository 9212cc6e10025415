// A headless World on the flat test map for the animal tests: spawning by
// species, stepping the physics sub-step, and reading part bodies.
#pragma once

#include <gtest/gtest.h>

#include "animals/Quadruped.h"
#include "world/world_test_support.h"

class AnimalWorld : public HeadlessWorld {
protected:
    // An animal standing at the point (on the ground below it), facing +z.
    Quadruped& spawn(const QuadSpecies* species, const glm::vec3& point, float heading = 0.0f) {
        Quadruped* animal = world->spawnQuadruped(*species, point, heading);
        EXPECT_NE(animal, nullptr);
        return *animal;
    }

    // A point on the ground `ahead` metres in front of the player, far enough
    // from the player that timid animals do not see him when he is moved away.
    glm::vec3 field(float x, float z) const { return glm::vec3(x, 0.0f, z); }

    // The player far away, behind a corner of the map, so the brains ignore him.
    void sendPlayerAway() {
        const float h = world->scenario.halfMapSize - 3.0f;
        if (world->player.character) world->player.character->setPosition(glm::vec3(-h, 1.0f, -h));
    }

    void tick(int steps) {
        for (int i = 0; i < steps; ++i) world->tick(kFrame, PlayerInput{});
    }
    // Sub-steps with the object sweep after each, as the frame runs them.
    void tickAndSweep(int steps) {
        for (int i = 0; i < steps; ++i) {
            world->tick(kFrame, PlayerInput{});
            world->purgeRemovedObjects();
        }
    }

    glm::vec3 partPosition(const Quadruped& a, int part) const { return world->physics.bodyPosition(a.parts[size_t(part)]->body); }
    bool allPartsAsleep(const Quadruped& a) const {
        for (const VoxelObject* p : a.parts)
            if (p != nullptr && world->physics.isActive(p->body)) return false;
        return true;
    }
};
