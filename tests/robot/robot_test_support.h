// The robot's moves on the headless flat map: the player (facing -z) with a
// counting sound engine, statistics on, and helpers that place the palms and
// fill the hands the way the grabs do.
#pragma once

#include <cmath>
#include <string>

#include "player/player_test_support.h"
#include "app/localization.h"
#include "people/TearOff.h"
#include "robot/RobotMoves.h"

class RobotMovesWorld : public PlayerWorld {
protected:
    void SetUp() override {
        PlayerWorld::SetUp();
        world->feedback.recordStats = true;
        world->feedback.stats = StatsStore{};
        rng() = 0x9E3779B97F4A7C15ull;
    }

    double stat(const char* name) const { return world->feedback.stats.get(name); }
    using PlayerWorld::count;
    int count(Sfx id) const { return int(std::count(played.begin(), played.end(), id)); }
    bool said(const char* word) const {
        for (const HudMessage& m : world->feedback.hudMessages)
            if (m.text == tr(word)) return true;
        return false;
    }

    // Puts the palm of hand 0 (right) or 1 (left) at the point.
    void setPalm(int hand, const glm::vec3& palm) {
        const size_t part = hand == 0 ? size_t(RobotRightHand) : size_t(RobotLeftHand);
        world->robot.partRotations[part] = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
        world->robot.partPositions[part] = palm - robot::kPalmOffset;
    }

    // A person standing on the floor at the offset from the player's feet.
    Person& standAt(const glm::vec3& offset) { return spawnAt(P + offset); }

    // Fills a hand as a grab does, without the grab's search.
    void hold(int hand, Person& person, int part, const glm::vec3& grabPoint = glm::vec3(0.0f)) {
        person.addStun(*world, 4.0f);
        RobotHand& h = world->robot.hands[size_t(hand)];
        h = RobotHand{};
        h.active = true;
        h.bodyId = person.parts[size_t(part)]->body;
        h.person = Ref<Person>(&person);
        h.part = part;
        h.grabPoint = grabPoint;
        h.target = h.previousTarget = robot::gripPoint(*world, hand);
    }

    // Physics sub-steps only: the frame's walker does not move the palms.
    void steps(int n) {
        for (int i = 0; i < n; ++i) world->tick(kFrame, PlayerInput{});
    }

    float speedOf(BodyId body) const { return glm::length(world->physics.linearVelocity(body)); }
    int attachedCount(const Person& person) const {
        int n = 0;
        for (int part = 1; part < kPersonParts; ++part) n += person.partJointed[size_t(part)] ? 1 : 0;
        return n;
    }
};
