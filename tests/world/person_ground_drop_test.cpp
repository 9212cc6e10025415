// A person whose floor gives way: his body's parts, moved kinematically after
// him, must not hit what they touch at the speed of a teleport.
#include "world_test_support.h"

#include <algorithm>

#include "voxel/Materials.h"

namespace {

class PersonGroundDrop : public HeadlessWorld {
protected:
    // A brick platform `height` m above the ground around `centre`, 2 m square and 0.5 m thick.
    void buildPlatform(const glm::vec3& centre, float height) {
        Terrain& t = world->terrain;
        const glm::ivec3 a = t.worldToCell(centre + glm::vec3(-1.0f, height - 0.5f, -1.0f));
        const glm::ivec3 b = t.worldToCell(centre + glm::vec3(1.0f, height - 0.01f, 1.0f));
        for (int y = a.y; y <= b.y; ++y)
            for (int z = a.z; z <= b.z; ++z)
                for (int x = a.x; x <= b.x; ++x) {
                    ASSERT_TRUE(t.isCellValid(x, y, z));
                    t.voxels[size_t(t.cellIndex(x, y, z))] = MatBrick;
                    cells.push_back({x, y, z});
                }
        t.rebuildAllChunks(world->physics, 1);
    }
    void removePlatform() {
        for (const glm::ivec3& c : cells) world->terrain.removeVoxel(c);
        world->terrain.rebuildChangedChunks(world->physics);
    }
    float fastestPart(const Person& person) const {
        float fastest = 0.0f;
        for (const VoxelObject* part : person.parts)
            if (part != nullptr && !part->destroyed)
                fastest = std::max(fastest, glm::length(world->physics.linearVelocity(part->body)));
        return fastest;
    }
    std::vector<glm::ivec3> cells;
};

}  // namespace

// The floor under a standing person vanishes 4 m above the ground: he comes
// down onto it, and his parts never move at more than a fall's speed on the way.
TEST_F(PersonGroundDrop, APersonWhoseFloorVanishesComesDownAtAFallsSpeed) {
    const glm::vec3 spot = world->playerPosition() + glm::vec3(6.0f, 0.0f, 6.0f);
    const float ground = world->terrain.heightAt(spot.x, spot.z);
    buildPlatform(glm::vec3(spot.x, ground, spot.z), 4.0f);
    Person* person = world->spawnPerson(false, glm::vec3(spot.x, ground + 4.0f, spot.z), false, 0, -1);
    ASSERT_NE(person, nullptr);
    run(60);
    ASSERT_NEAR(person->position.y, ground + 4.0f, 0.3f) << "stands on the platform";

    removePlatform();
    float fastest = 0.0f;
    for (int i = 0; i < 120; ++i) {
        run(1);
        fastest = std::max(fastest, fastestPart(*person));
    }
    EXPECT_NEAR(person->position.y, ground, 0.3f) << "down on the ground";
    EXPECT_LT(fastest, 15.0f) << "the parts' speed on the way down, m/s";
}
