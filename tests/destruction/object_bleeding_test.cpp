// Bleeding of voxel objects: the heartbeat of a living wound and of a cut
// artery, the trickle of the dead, how long a point lasts, and the creeping
// stains that only a person's part gets.
#include <cmath>

#include "object_fixture.h"

using namespace objecttest;

using ObjectBleeding = ObjectWorld;

TEST(BleedSpurt, RatesOfTheLivingTheArteryAndTheDead) {
    struct Case {
        const char* name;
        bool alive, artery;
        float frequency, peakRate, troughRate, peakSpeed, spread;
    };
    // A shot wound of strength 0.9 (the peak speed is (sqrt(0.9) + 1.2) × (peak factor + 0.6)).
    const float root = std::sqrt(0.9f) + 1.2f;
    const Case cases[] = {
        {"living", true, false, 1.5f, 2.05f, 0.25f, root * 1.4f, 0.25f},
        {"cut artery", true, true, 1.9f, 3.45f, 0.25f, root * 2.4f, 0.25f},
        {"dead", false, false, 0.0f, 0.35f, 0.35f, 0.5f, 0.6f},
        {"dead with a cut artery", false, true, 0.0f, 0.35f, 0.35f, 0.5f, 0.6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Phase 0: the heart beats hardest a quarter period after 0, rests half a period later.
        const float period = c.frequency > 0.0f ? 1.0f / c.frequency : 1.0f;
        const BleedSpurt peak = bleedSpurt(0.25f * period, 0, c.alive, c.artery, 0.9f);
        const BleedSpurt trough = bleedSpurt(0.75f * period, 0, c.alive, c.artery, 0.9f);
        EXPECT_FLOAT_EQ(peak.frequency, c.frequency);
        EXPECT_NEAR(peak.rate, c.peakRate, 1e-3f);
        EXPECT_NEAR(trough.rate, c.troughRate, 1e-3f);
        EXPECT_NEAR(peak.topSpeed, c.peakSpeed, 1e-3f);
        EXPECT_FLOAT_EQ(peak.spread, c.spread);
        // One beat later the same again.
        EXPECT_NEAR(bleedSpurt(1.25f * period, 0, c.alive, c.artery, 0.9f).rate, peak.rate, 1e-3f);
    }
    EXPECT_NEAR(bleedSpurt(0.25f / 1.9f, 0, true, true, 0.9f).topSpeed, 5.16f, 0.01f) << "about 5.2 m/s";
    // The phase shifts the beat: another object is at a different point of it.
    EXPECT_NE(bleedSpurt(0.1f, 0, true, false, 0.9f).rate, bleedSpurt(0.1f, 3, true, false, 0.9f).rate);
}

TEST(BleedSpurt, DropsOfASubStep) {
    // The dead trickle about dt × 0.9 × 30 × 0.35 ≈ 0.16 drops a sub-step.
    EXPECT_EQ(bleedDropCount(1.0f / 60.0f, 0.9f, 0.35f, 0.5f), 0);
    EXPECT_EQ(bleedDropCount(1.0f / 60.0f, 0.9f, 0.35f, 0.1f), 1);
    EXPECT_EQ(bleedDropCount(0.1f, 1.0f, 2.0f, 0.99f), 6);
    EXPECT_EQ(bleedDropCount(0.1f, 1.0f, 0.0f, 0.0f), 0);
    EXPECT_EQ(bleedDropCount(0.1f, -1.0f, 2.0f, 0.0f), 0);
}

TEST_F(ObjectBleeding, APropPieceTricklesForTwelveOverOnePointEightSecondsAndNeverStains) {
    // Skin that a person's part would stain.
    VoxelObject& piece = add(block(6, 6, 6, MatSkin, 0.05f, glm::vec3(0.9f, 0.7f, 0.6f)), glm::vec3(0.0f, 1.0f, 0.0f), true);
    piece.bleedPoints.push_back(BleedPoint{glm::vec3(0.0f, 0.15f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f), 0.9f, 12.0f});
    const std::vector<Voxel> before = piece.model.voxels;
    int steps = 0;
    int drops = 0;
    while (!piece.bleedPoints.empty() && steps < 1000) {
        world->tick(kFrame, PlayerInput{});
        ++steps;
        drops = std::max(drops, bloodParticles());
    }
    EXPECT_NEAR(float(steps) * kFrame, 12.0f / 1.8f, 2.0f * kFrame) << "about 6.7 s";
    EXPECT_GT(drops, 0) << "it spurts";
    EXPECT_EQ(piece.model.voxels, before) << "never stains";
}

TEST_F(ObjectBleeding, ALivingWoundLastsItsFullSecondsAndCreepsIntoTheClothes) {
    Person& person = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
    VoxelObject& chest = *person.parts[PartChest];
    chest.bleedPoints.push_back(BleedPoint{glm::vec3(0.0f, 0.05f, 0.12f), glm::vec3(0.0f, 0.0f, 1.0f), 0.9f, 1.0f});
    const std::vector<Voxel> before = chest.model.voxels;
    for (int i = 0; i < 57; ++i) world->tick(kFrame, PlayerInput{});
    EXPECT_EQ(chest.bleedPoints.size(), 1u) << "the living bleed the full second";
    EXPECT_NEAR(chest.bleedPoints[0].strength, 0.9f * std::pow(1.0f - kFrame * 0.12f, 57.0f), 1e-4f);
    for (int i = 0; i < 5; ++i) world->tick(kFrame, PlayerInput{});
    EXPECT_TRUE(chest.bleedPoints.empty());
    EXPECT_GT(bloodParticles(), 0);

    // Three stains in that second, each a skin, cloth or hair voxel turned toward blood.
    int stained = 0;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] == chest.model.voxels[i]) continue;
        ++stained;
        const uint8_t material = chest.model.voxels[i].material;
        EXPECT_TRUE(material == MatSkin || material == MatCloth || material == MatHair);
        EXPECT_LT(chest.model.voxels[i].g, before[i].g + 1);
    }
    EXPECT_GE(stained, 1);
    EXPECT_LE(stained, 3);
}

TEST_F(ObjectBleeding, TheDeadBleedOutFasterThanTheLiving) {
    Person& person = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
    person.die(*world);
    VoxelObject& thigh = *person.parts[PartLeftThigh];
    thigh.bleedPoints.push_back(BleedPoint{glm::vec3(0.0f), glm::vec3(1.0f, 0.0f, 0.0f), 0.9f, 1.8f});
    for (int i = 0; i < 59; ++i) world->tick(kFrame, PlayerInput{});
    EXPECT_EQ(thigh.bleedPoints.size(), 1u);
    for (int i = 0; i < 2; ++i) world->tick(kFrame, PlayerInput{});
    EXPECT_TRUE(thigh.bleedPoints.empty()) << "1.8 s of bleeding last one second on the dead";
}
