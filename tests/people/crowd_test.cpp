// A crowd on the hills for half a minute of game time: civilians wander,
// zombies chase the standing player; nobody leaves the map or sinks into the
// ground, no value goes bad, and every zombie ends nearer the player.
#include <cmath>

#include "people_test_support.h"

namespace {

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

class CrowdWorld : public PeopleWorld {};

// The hills' 12 m wall at z = -18 stands between several zombies and the player:
// they must slide along it and go round, not stall against it.
TEST_F(CrowdWorld, ThirtyCiviliansAndTenZombiesOnTheHillsFor30Seconds) {
    world->scenario.mapKind = 0;
    world->resetLevel();
    world->removeAllPeople();
    for (int i = 0; i < 30; ++i) ASSERT_NE(world->spawnPerson(false, std::nullopt, false, 0, KindCivilian), nullptr);
    std::vector<Person*> zombies;
    for (int i = 0; i < 10; ++i) zombies.push_back(world->spawnPerson(true, std::nullopt, false, ZombiePlain, -1));
    // Measured from where the player stood at the start: the mob shoves the
    // standing player (and the hills' jeep) metres about and may kill it, so a
    // zombie still rounding the wall at the end can be nearer that spot yet
    // farther from wherever the player was pushed to.
    const glm::vec3 player = world->playerPosition();
    auto distance = [&](const Person* p) {
        return glm::length(glm::vec2(p->position.x - player.x, p->position.z - player.z));
    };
    std::vector<float> startDistance;
    for (const Person* z : zombies) startDistance.push_back(distance(z));

    const float limit = world->scenario.halfMapSize - 1.0f + 1e-3f;
    for (int second = 0; second < 30; ++second) {
        run(60);
        for (const PersonPtr& p : world->people.list) {
            ASSERT_TRUE(finite(p->position) && std::isfinite(p->yaw) && std::isfinite(p->speed)) << second;
            EXPECT_LE(std::fabs(p->position.x), limit);
            EXPECT_LE(std::fabs(p->position.z), limit);
            if (p->isStanding()) { EXPECT_GT(p->position.y, world->terrain.heightAt(p->position.x, p->position.z) - 0.3f) << second; }
            for (const VoxelObject* part : p->parts)
                if (part != nullptr) { ASSERT_TRUE(finite(world->physics.bodyPosition(part->body))) << second; }
        }
    }
    for (size_t i = 0; i < zombies.size(); ++i) {
        ASSERT_TRUE(world->hasPerson(Ref<Person>(zombies[i])));
        EXPECT_LT(distance(zombies[i]), startDistance[i]) << i;
    }
}
