// A headless World for the life-cycle and frame tests: initialised on a renderer
// that never met a GL context, so nothing is uploaded, on the flat test map.
#pragma once

#include <memory>

#include <gtest/gtest.h>

#include "render/Renderer.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "world/World.h"

constexpr float kFrame = 1.0f / 60.0f;

class HeadlessWorld : public ::testing::Test {
protected:
    void SetUp() override {
        // Every test starts the game's generators where a fresh process does, so a
        // test draws the same streams alone under CTest or after others in one run
        // (the looks-only one included: drops, sparks and stains follow from it).
        rng() = kGameRandomStart;
        resetFxRng();
        world = std::make_unique<World>();
        // The empty test map: small, quick to build and without props.
        world->scenario.mapKind = 2;
        ASSERT_TRUE(world->init(renderer));
    }
    void TearDown() override {
        world->shutdown();
        world.reset();
    }

    void run(int frames, float dt = kFrame, const PlayerInput& input = PlayerInput{}) {
        for (int i = 0; i < frames; ++i) world->update(dt, input);
    }

    // A dynamic box object with a body, as the registry would add it.
    VoxelObject& addBoxObject(const glm::vec3& position, bool isStatic = false) {
        VoxelObjectPtr object = makeVoxelObject();
        object->model.init(2, 2, 2);
        object->model.setVoxel(0, 0, 0, 1, glm::vec3(1.0f));
        BodySpec spec;
        spec.halfExtents = glm::vec3(0.2f);
        spec.position = position;
        spec.motionType = isStatic ? Motion::Static : Motion::Dynamic;
        spec.layer = isStatic ? Layers::NON_MOVING : Layers::MOVING;
        object->body = world->physics.createBody(spec);
        object->isStatic = isStatic;
        object->transform = world->physics.bodyTransform(object->body);
        world->objects.push_back(std::move(object));
        return *world->objects.back();
    }

    Renderer renderer;
    std::unique_ptr<World> world;
};
