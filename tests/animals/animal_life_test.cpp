// Life, death and damage: scripted voxel losses and direct calls, and what the
// animal makes of them.
#include <functional>
#include <string>

#include "animals/QuadrupedModel.h"
#include "animals/animal_test_support.h"
#include "voxel/Materials.h"
#include "weapons/ThrownWeapons.h"

namespace {

// Empties `fraction` of one material's voxels in a part, as a bite through it would.
void removeMaterial(Quadruped& a, int part, uint8_t material, float fraction) {
    VoxelObject& o = *a.parts[size_t(part)];
    const int remove = int(std::ceil(float(countMaterial(o.model, material)) * fraction));
    int removed = 0;
    for (Voxel& v : o.model.voxels)
        if (removed < remove && v.material == material) {
            v = Voxel{};
            removed += 1;
        }
    o.solidCount -= removed;
}

}  // namespace

class AnimalLife : public AnimalWorld {
protected:
    int killsBooked(const char* name) const {
        int n = 0;
        for (const KillFeedEntry& e : world->feedback.killFeed) n += e.victim == name;
        return n;
    }
    // Sub-steps until the predicate holds; the seconds taken, or -1 past the limit.
    float secondsUntil(float limit, const std::function<bool()>& done) {
        for (int n = 0; n <= int(limit * 60.0f); ++n) {
            if (done()) return float(n) / 60.0f;
            tick(1);
        }
        return -1.0f;
    }
    // A spear arriving at the part along +x.
    void spear(Quadruped& a, int part) {
        FlyingSpear s;
        s.velocity = glm::vec3(20.0f, 0.0f, 0.0f);
        RayHit hit;
        hit.bodyId = a.parts[size_t(part)]->body;
        hit.point = partPosition(a, part);
        hit.userData = tagUserData(&a.parts[size_t(part)]->tag);
        world->spearHitsAnimal(s, glm::vec3(1.0f, 0.0f, 0.0f), hit, a);
    }
};

TEST_F(AnimalLife, BrainAndHeartLossesKillAtOnceAndAfterACountdown) {
    sendPlayerAway();
    Quadruped& brain = spawn(cowSpecies(), field(-4.0f, 0.0f));
    Quadruped& heart = spawn(deerSpecies(), field(4.0f, 0.0f));
    ASSERT_GT(brain.brainVoxels, 0);
    ASSERT_GT(heart.heartVoxels, 0);
    removeMaterial(brain, QuadHead, MatBrain, 0.6f);
    removeMaterial(heart, QuadChest, MatHeart, 0.6f);
    tick(1);
    EXPECT_TRUE(brain.dead);
    EXPECT_FALSE(heart.dead);
    EXPECT_GE(heart.deathCountdown, 1.4f);
    EXPECT_LE(heart.deathCountdown, 3.5f);
    const float t = secondsUntil(4.0f, [&] { return heart.dead; });
    EXPECT_GT(t, 1.3f);
    EXPECT_LT(t, 3.6f);
}

TEST_F(AnimalLife, AShotLegBreaksTheAnimalFallsBleedsAndNeverRises) {
    sendPlayerAway();
    Quadruped& deer = spawn(deerSpecies(), field(0.0f, 0.0f));
    deer.carvePart(*world, quadLegPart(2, 1), 0.5f);
    tick(2);
    EXPECT_TRUE(deer.brokenLeg[2]);
    EXPECT_TRUE(deer.limp);
    EXPECT_FALSE(deer.dead);
    tick(300);
    EXPECT_TRUE(deer.limp);
    EXPECT_GE(deer.bleeding, 0.035f);
    deer.health = 0.36f;
    EXPECT_GT(secondsUntil(5.0f, [&] { return deer.dead; }), 0.0f);
}

TEST_F(AnimalLife, KillsAreBookedUnlessGodModeOrAnotherAnimalsRecentBite) {
    sendPlayerAway();
    struct Case {
        const char* what;
        float bittenAgo;  // s before death; < 0 never bitten
        bool god;
        int booked;
    };
    const Case cases[] = {{"plain", -1.0f, false, 1}, {"god mode", -1.0f, true, 0},
                          {"bitten 11 s before", 11.0f, false, 0}, {"bitten 13 s before", 13.0f, false, 1}};
    float x = -6.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Quadruped& pig = spawn(pigSpecies(), field(x, 0.0f));
        x += 3.0f;
        pig.age = 20.0f;
        if (c.bittenAgo >= 0.0f) pig.lastBittenTime = pig.age - c.bittenAgo;
        world->god.godMode = c.god;
        const int before = killsBooked("Cerdo");
        pig.kill(*world);
        pig.kill(*world);  // a second death books nothing more
        world->god.godMode = false;
        EXPECT_EQ(killsBooked("Cerdo") - before, c.booked);
    }
}

TEST_F(AnimalLife, SpearsKillSmallAnimalsBreakLegsAndCutTheHeartCountdown) {
    sendPlayerAway();
    Quadruped& rabbit = spawn(rabbitSpecies(), field(-6.0f, 0.0f));
    Quadruped& deer = spawn(deerSpecies(), field(-2.0f, 0.0f));
    Quadruped& cow = spawn(cowSpecies(), field(3.0f, 0.0f));
    Quadruped& head = spawn(cowSpecies(), field(8.0f, 0.0f));
    spear(rabbit, quadLegPart(0, 1));
    spear(deer, quadLegPart(3, 0));
    spear(cow, QuadChest);
    spear(head, QuadHead);
    EXPECT_TRUE(rabbit.dead);  // under 15 kg any wound kills
    EXPECT_FALSE(deer.dead);
    EXPECT_TRUE(deer.brokenLeg[3]);
    EXPECT_TRUE(head.dead);
    EXPECT_GE(cow.deathCountdown, 0.79f);
    tick(6);
    spear(cow, QuadChest);
    EXPECT_LE(cow.deathCountdown, 0.8f);
    EXPECT_TRUE(deer.limp);
    EXPECT_GE(world->countSpearsInAnimals(), 3);
}

TEST_F(AnimalLife, BlastsThrowLightAnimalsHarderAndToppleFrozenStatues) {
    sendPlayerAway();
    Quadruped& rabbit = spawn(rabbitSpecies(), field(-8.0f, 0.0f));
    Quadruped& cow = spawn(cowSpecies(), field(8.0f, 0.0f));
    Quadruped& statue = spawn(deerSpecies(), field(0.0f, 8.0f));
    for (Quadruped* a : {&rabbit, &cow}) {
        const glm::vec3 centre = a->position + glm::vec3(0.0f, 0.6f * a->species->rearHeight, 0.0f);
        world->blastQuadrupeds(centre, 5.0f, 1.0f, false);
    }
    // At the centre: straight up at (4 + 2.5 + 13) times the mass factor.
    EXPECT_NEAR(rabbit.impulse.y, 19.5f * 1.5f, 0.01f);
    EXPECT_NEAR(cow.impulse.y, 19.5f * 0.25f, 0.01f);
    EXPECT_TRUE(rabbit.limp && cow.limp);

    statue.freeze(*world);
    EXPECT_TRUE(statue.dead && statue.frozen && !statue.limp);
    EXPECT_FALSE(world->physics.isDynamic(statue.parts[QuadChest]->body));
    EXPECT_FLOAT_EQ(statue.parts[QuadHead]->tint.z, 1.9f);
    tick(30);
    EXPECT_FALSE(statue.limp);  // a statue stands
    world->blastQuadrupeds(statue.position + glm::vec3(1.0f, 0.5f, 0.0f), 5.0f, 1.0f, true);
    tick(2);
    EXPECT_TRUE(statue.limp && statue.dead);
    EXPECT_TRUE(world->physics.isDynamic(statue.parts[QuadChest]->body));
    EXPECT_FLOAT_EQ(statue.parts[QuadHead]->tint.z, 1.9f);  // still icy
}

TEST_F(AnimalLife, LightningKillsWithKindsAndLetsTheAnimalUpWithout) {
    sendPlayerAway();
    Quadruped& struck = spawn(sheepSpecies(), field(-4.0f, 0.0f));
    Quadruped& stunned = spawn(sheepSpecies(), field(4.0f, 0.0f));
    struck.hurt(*world, 1.0f, 1);
    stunned.hurt(*world, 1.0f, 0);
    EXPECT_TRUE(struck.limp && stunned.limp);
    const float death = secondsUntil(2.0f, [&] { return struck.dead; });
    EXPECT_GT(death, 0.9f);
    EXPECT_LT(death, 1.2f);
    const float up = secondsUntil(6.0f, [&] { return !stunned.limp; });
    EXPECT_GT(up, 0.0f);
    EXPECT_FALSE(stunned.dead);
    // Getting up, the parts blend into the standing pose over 0.55 s.
    EXPECT_LT(stunned.getUpBlend, 0.1f);
    tick(34);
    EXPECT_FLOAT_EQ(stunned.getUpBlend, 1.0f);
    EXPECT_FALSE(world->physics.isDynamic(stunned.parts[QuadRear]->body));
}
