// A headless World for the robot form's tests: the player's character settled
// on the flat test map, statistics recorded, and every sound that starts heard
// (the engine is never opened, so nothing plays).
#pragma once

#include <algorithm>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "audio/Audio.h"
#include "world/world_test_support.h"

class RobotWorld : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        world->feedback.recordStats = true;
        world->feedback.stats = StatsStore{};
        audio.hook = [this](Sfx id, std::optional<glm::vec3>, float, bool) { heard.push_back(id); };
        world->setAudio(&audio);
        // Let the player's character settle on the ground first.
        run(20);
    }
    void TearDown() override {
        world->setAudio(nullptr);
        HeadlessWorld::TearDown();
    }
    PlayerInput kick() const {
        PlayerInput in;
        in.kickPressed = true;
        return in;
    }
    // Frames until the fold or the unfold has run its course.
    void transform() {
        world->update(kFrame, kick());
        run(70);
    }
    int timesHeard(Sfx id) const { return int(std::count(heard.begin(), heard.end(), id)); }
    // A static box the character meets, as a wall, a step or a ramp.
    BodyId addStaticBox(const glm::vec3& centre, const glm::vec3& halfExtents,
                        const glm::quat& rotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) {
        BodySpec spec;
        spec.halfExtents = halfExtents;
        spec.position = centre;
        spec.rotation = rotation;
        spec.motionType = Motion::Static;
        spec.layer = Layers::NON_MOVING;
        return world->physics.createBody(spec);
    }

    Audio audio;
    std::vector<Sfx> heard;
};
