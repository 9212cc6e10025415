// The ground under the player's feet: footsteps that follow the floor's
// material (terrain or an object lying on it), bloody prints and a carved
// part's blood on an upper floor, getting up from the ragdoll on the real floor,
// and the height of a hill, an overhang and a crate top.
#include <algorithm>
#include <cmath>

#include "player/player_test_support.h"
#include "voxel/Materials.h"

namespace {

class GroundWorld : public PlayerWorld {
protected:
    // The floor's top layer (y = -0.25 .. 0) under a square around (x, z).
    void paintFloor(float x, float z, float half, uint8_t material) {
        fill(glm::vec3(x - half, -0.1f, z - half), glm::vec3(x + half, -0.1f, z + half), material);
    }
    // A slab one voxel thick whose top lies at `top`, over a square around (x, z).
    void slab(float x, float z, float half, float top, uint8_t material) {
        fill(glm::vec3(x - half, top - 0.1f, z - half), glm::vec3(x + half, top - 0.1f, z + half), material);
    }
    // A wooden box of 0.5 m lying at rest with its top at `top`.
    VoxelObject& woodenBox(const glm::vec3& base, float top) {
        VoxelObjectPtr object = makeVoxelObject();
        object->model.voxelSize = 0.1f;
        object->model.init(5, 5, 5);
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 5; ++y)
                for (int z = 0; z < 5; ++z) object->model.setVoxel(x, y, z, MatWood, glm::vec3(0.5f, 0.3f, 0.2f));
        BodySpec spec;
        spec.position = glm::vec3(base.x, top - 0.25f, base.z);
        spec.motionType = Motion::Static;
        spec.layer = Layers::NON_MOVING;
        return *world->addObject(std::move(object), spec);
    }
    void standAt(const glm::vec3& feet) {
        world->player.character->setPosition(feet);
        world->player.velocity = glm::vec3(0.0f);
    }
    // The stains added since `from` (each print is a sole and a heel).
    std::vector<glm::vec3> stainsSince(size_t from) const {
        std::vector<glm::vec3> out;
        const auto& stains = world->particles.stains;
        for (size_t i = from; i < stains.size(); ++i) out.push_back(glm::vec3(stains[i].model[3]));
        return out;
    }
};

TEST_F(GroundWorld, FootstepsFollowTheMaterialUnderTheFoot) {
    struct Case {
        const char* name;
        uint8_t material;
        Sfx step;
    };
    const Case cases[] = {
        {"wood", MatWood, Sfx::step_wood},          {"grass", MatGrass, Sfx::step_grass},
        {"leaves", MatLeaves, Sfx::step_grass},     {"dirt", MatDirt, Sfx::step_dirt},
        {"stone", MatStone, Sfx::step_dirt},        {"ash", MatAsh, Sfx::step_dirt},
        {"concrete", MatConcrete, Sfx::step_hard},  {"white floor", MatWhiteFloor, Sfx::step_hard},
    };
    float x = -20.0f;
    for (const Case& c : cases) {
        paintFloor(x, -20.0f, 0.5f, c.material);
        EXPECT_EQ(world->footstepSound(glm::vec3(x, 0.0f, -20.0f)), c.step) << c.name;
        x += 3.0f;
    }
    // On a wooden box lying on the white floor the step is wooden.
    woodenBox(glm::vec3(10.0f, 0.0f, -20.0f), 0.5f);
    EXPECT_EQ(world->footstepSound(glm::vec3(10.0f, 0.5f, -20.0f)), Sfx::step_wood);
    EXPECT_EQ(world->footstepSound(glm::vec3(12.0f, 0.0f, -20.0f)), Sfx::step_hard) << "beside it, the floor";
}

TEST_F(GroundWorld, WalkingOnGrassSoundsLikeGrass) {
    paintFloor(P.x, P.z, 10.0f, MatGrass);
    rebuild();
    PlayerInput walk;
    walk.moveZ = 1.0f;
    hold(90, walk);
    EXPECT_TRUE(heard(Sfx::step_grass));
    EXPECT_FALSE(heard(Sfx::step_hard));
}

TEST_F(GroundWorld, RainWetsStepsOnOpenGroundButNotUnderAnUpperFloor) {
    world->scenario.environment.rain = 1.0f;
    slab(5.0f, 5.0f, 2.0f, 3.0f, MatConcrete);  // an upper floor over (5, 5)
    int wetOutside = 0, wetInside = 0;
    for (int i = 0; i < 200; ++i) {
        wetOutside += world->footstepSound(glm::vec3(-5.0f, 0.0f, -5.0f)) == Sfx::step_wet;
        wetInside += world->footstepSound(glm::vec3(5.0f, 0.0f, 5.0f)) == Sfx::step_wet;
    }
    EXPECT_GT(wetOutside, 80) << "about six in ten";
    EXPECT_LT(wetOutside, 160);
    EXPECT_EQ(wetInside, 0);
}

TEST_F(GroundWorld, BloodyPrintsFollowAHillAndAWoodenPlatform) {
    // Walking -z from P: a hill rising one voxel a metre, or a wooden platform 0.3 m high.
    struct Case {
        const char* name;
        bool hill;
        float lowest, highest;  // the prints' heights
    };
    const Case cases[] = {{"up a hill", true, 0.0f, 0.75f}, {"onto a wooden platform", false, 0.3f, 0.3f}};
    for (const Case& c : cases) {
        if (c.hill) {
            for (int k = 0; k < 6; ++k)  // step k + 1 covers z <= P.z - 0.5 - k
                fill(glm::vec3(P.x - 2.0f, 0.1f + 0.25f * float(k), P.z - 12.0f),
                     glm::vec3(P.x + 2.0f, 0.1f + 0.25f * float(k), P.z - 0.6f - float(k)), MatGrass);
            rebuild();
        } else {
            fill(glm::vec3(P.x - 2.0f, 0.1f, P.z - 12.0f), glm::vec3(P.x + 2.0f, 2.0f, P.z - 0.6f), 0);  // no hill
            rebuild();
            VoxelObjectPtr object = makeVoxelObject();
            object->model.voxelSize = 0.1f;
            object->model.init(40, 3, 100);
            for (int x = 0; x < 40; ++x)
                for (int y = 0; y < 3; ++y)
                    for (int z = 0; z < 100; ++z) object->model.setVoxel(x, y, z, MatWood, glm::vec3(0.5f, 0.3f, 0.2f));
            BodySpec spec;
            spec.position = glm::vec3(P.x, 0.15f, P.z - 5.6f);  // from z = P.z - 0.6 to P.z - 10.6
            spec.motionType = Motion::Static;
            spec.layer = Layers::NON_MOVING;
            world->addObject(std::move(object), spec);
        }
        standAt(P + glm::vec3(0.0f, 0.05f, 0.0f));
        run(10);
        world->player.footprintBlood = 1.0f;
        world->player.footprintColor = glm::vec3(0.5f, 0.02f, 0.02f);
        world->player.footprintDistance = 0.0f;
        const size_t before = world->particles.stains.size();
        PlayerInput walk;
        walk.moveZ = 1.0f;
        hold(60, walk);
        const std::vector<glm::vec3> prints = stainsSince(before);
        ASSERT_GE(prints.size(), 4u) << c.name;
        float low = 1e9f, high = -1e9f;
        for (const glm::vec3& p : prints) {
            if (p.z > P.z - 1.0f) continue;  // the first prints before the slope or platform
            low = std::min(low, p.y);
            high = std::max(high, p.y);
            // On a step's top (each stain sits a few millimetres up), never between steps.
            if (c.hill) {
                EXPECT_NEAR(p.y, std::round(p.y * 4.0f) / 4.0f, 0.01f) << c.name;
            }
        }
        EXPECT_NEAR(low, c.lowest + (c.hill ? 0.25f : 0.0f), 0.3f) << c.name;
        EXPECT_GE(high, c.highest - 0.02f) << c.name;
        EXPECT_LE(high, c.highest + 0.3f) << c.name;
        if (!c.hill) {
            for (const glm::vec3& p : prints)
                if (p.z < P.z - 1.0f) {
                    EXPECT_NEAR(p.y, 0.3f, 0.02f) << "on the platform, not the floor under it";
                }
        }
    }
}

TEST_F(GroundWorld, BloodyPrintsLieOnAnUpperFloor) {
    const float top = 3.0f;
    slab(P.x, P.z - 4.0f, 5.0f, top, MatConcrete);
    rebuild();
    standAt(glm::vec3(P.x, top + 0.05f, P.z));
    run(20);
    ASSERT_NEAR(world->playerPosition().y, top, 0.1f) << "the player stands on the upper floor";
    world->player.footprintBlood = 1.0f;
    world->player.footprintColor = glm::vec3(0.5f, 0.02f, 0.02f);
    const size_t before = world->particles.stains.size();
    PlayerInput walk;
    walk.moveZ = 1.0f;
    hold(60, walk);
    ASSERT_GT(world->player.footprintCount, 0);
    const std::vector<glm::vec3> prints = stainsSince(before);
    ASSERT_FALSE(prints.empty());
    for (const glm::vec3& p : prints) EXPECT_NEAR(p.y, top, 0.05f);
}

TEST_F(GroundWorld, ACarvedPartBleedsOntoTheFloorItLiesOn) {
    const float top = 3.0f;
    slab(P.x, P.z - 4.0f, 3.0f, top, MatConcrete);
    rebuild();
    Person& person = spawnAt(glm::vec3(P.x, top + 0.05f, P.z - 4.0f));
    tick(2);
    const size_t before = world->particles.stains.size();
    const glm::vec3 at = partPosition(person, 2);
    world->carveBodyPart(person, 2, at, 0.1f);
    const std::vector<glm::vec3> splats = stainsSince(before);
    ASSERT_FALSE(splats.empty());
    const bool onFloor = std::any_of(splats.begin(), splats.end(), [&](const glm::vec3& s) {
        return std::abs(s.y - top) < 0.05f && std::abs(s.x - at.x) < 0.01f && std::abs(s.z - at.z) < 0.01f;
    });
    EXPECT_TRUE(onFloor) << "the pool splat lies on the upper floor under the part";
}

TEST_F(GroundWorld, GettingUpFromTheRagdollStandsOnTheFloorUnderIt) {
    const float top = 3.0f;
    slab(P.x, P.z, 4.0f, top, MatConcrete);
    rebuild();
    standAt(glm::vec3(P.x, top + 0.05f, P.z));
    run(10);
    world->ragdollPlayer(glm::vec3(P.x, top + 1.0f, P.z), glm::vec3(1.0f, 0.5f, 0.0f));
    ASSERT_TRUE(world->player.playerRagdoll);
    for (int i = 0; i < 400 && world->player.playerRagdoll; ++i) world->update(kFrame, PlayerInput{});
    ASSERT_FALSE(world->player.playerRagdoll);
    EXPECT_NEAR(world->playerPosition().y, top + 0.05f, 0.1f);
    run(30);
    EXPECT_NEAR(world->playerPosition().y, top, 0.1f) << "still up there, not inside the floor below";
}

}  // namespace
