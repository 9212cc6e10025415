// A headless World on the flat test map for the people tests, with helpers to
// spawn a person, run frames and look at its bodies.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/world_test_support.h"

class PeopleWorld : public HeadlessWorld {
protected:
    // A civilian (or the given kind) standing at the point, built by the spawner.
    Person& spawnAt(const glm::vec3& point, int preset = -1, bool zombie = false, int zombieKind = 0,
                    bool soldier = false) {
        Person* person = world->spawnPerson(zombie, point, soldier, zombieKind, preset);
        EXPECT_NE(person, nullptr);
        return *person;
    }

    // A person built from a given look, as the spawner would.
    Person& buildFrom(const PersonLook& look, const glm::vec3& point = glm::vec3(0.0f, 0.02f, 4.0f), float yaw = 0.0f) {
        auto person = std::make_unique<Person>();
        person->build(*world, point, yaw, look, world->people.personSerial++);
        world->people.list.push_back(std::move(person));
        return *world->people.list.back();
    }

    void tick(int steps) {
        for (int i = 0; i < steps; ++i) world->tick(kFrame, PlayerInput{});
    }

    glm::vec3 partPosition(const Person& p, int part) const { return world->physics.bodyPosition(p.parts[size_t(part)]->body); }
    bool partDynamic(const Person& p, int part) const { return world->physics.isDynamic(p.parts[size_t(part)]->body); }
};
