// Shots through voxel objects: the crater, the channel paid for by the
// material's hardness, tough rims, flesh that bleeds and bursts, what the
// knocked-out voxels become, the tissue count of a body part's wound, and the
// raw colour of a stump.
#include "object_fixture.h"

using namespace objecttest;

namespace {

// Keeps the weapon as a member, so that a scatterRemovedVoxels call after shoot() works with the
// same crater and gore values as the shot that knocked the voxels out.
class ObjectShots : public ObjectWorld {
protected:
    // A shot along -z through the middle of an object standing at `at`, from 1 m in front.
    ShotThroughResult shoot(VoxelObject& object, const glm::vec3& at, float crater, float penetration,
                            std::vector<RemovedVoxel>& removed, float goreChance = 0.5f) {
        weapon.crater = crater;
        weapon.gore = goreChance;
        // The shot starts on the +z side, so it enters at the highest z slice of the grid and
        // leaves at slice 0.
        return world->shootThroughObject(object, at + glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f, 0.0f, -1.0f), weapon,
                                         penetration, removed);
    }
    WeaponStats weapon;
};

// Solid voxels of a slice z = k within a distance band of the grid's middle line (x, y).
int solidInBand(const VoxelModel& m, int z, float from, float to) {
    int count = 0;
    for (int y = 0; y < m.ny; ++y)
        for (int x = 0; x < m.nx; ++x) {
            const float r = glm::length(glm::vec2(float(x) + 0.5f - m.nx * 0.5f, float(y) + 0.5f - m.ny * 0.5f));
            if (r > from && r <= to && m.voxels[size_t(m.index(x, y, z))].solid()) ++count;
        }
    return count;
}

}  // namespace

// Each solid step behind the crater costs half the material's hardness. The shot goes on while
// penetration remains and stops inside once it is used up.
TEST_F(ObjectShots, ABulletPaysForItsChannelByTheMaterial) {
    struct Case {
        const char* name;
        uint8_t material;
        int depth;
        float crater, penetration;
        bool exits;
        float left;  // penetration left when it stays inside; below zero when it went out with some
    };
    // The last number is compared only when the bullet stays inside. The weak bullet ends at 3 - 1
    // - 1 - 1 = 0, the metal plate at 3 - 4 = -1: the last step is charged in full, so the rest
    // can fall below zero. The -1 of the rifle is just a filler.
    const Case cases[] = {
        // Wood (hardness 2) costs 1 a solid step: a 12-voxel crate is crossed with 30.
        {"rifle through a crate", MatWood, 12, 2.0f, 30.0f, true, -1.0f},
        // ...and a bullet of 3 stops after three solid steps.
        {"weak bullet in a crate", MatWood, 12, 2.0f, 3.0f, false, 0.0f},
        // Metal (hardness 8): the first solid step after the crater costs 4.
        {"metal plate", MatMetal, 6, 1.0f, 3.0f, false, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec3 at(0.0f, 3.0f, 0.0f);
        // The blocks of earlier cases still stand at the same place. They do not get in the way,
        // because the shot is worked out on the one object passed in.
        VoxelObject& object = add(block(12, 12, c.depth, c.material), at, true);
        std::vector<RemovedVoxel> removed;
        const ShotThroughResult r = shoot(object, at, c.crater, c.penetration, removed);
        EXPECT_TRUE(r.hit);
        EXPECT_EQ(bool(r.exited), c.exits);
        if (c.exits) {
            EXPECT_GT(r.penetrationLeft, 0.0f);
        } else {
            EXPECT_FLOAT_EQ(r.penetrationLeft, c.left);
        }
        EXPECT_FALSE(removed.empty());
        EXPECT_TRUE(object.bleedPoints.empty()) << "no blood from wood or metal";
        EXPECT_TRUE(object.meshDirty);
        // For the 12-voxel crate this is 0.3 - 0.025 = 0.275 m in front of the object's centre,
        // for the 6-voxel plate 0.125 m.
        EXPECT_NEAR(r.entryPoint.z, at.z + c.depth * 0.05f * 0.5f - 0.025f, 1e-4f) << "the centre of the first voxel";
        for (const RemovedVoxel& v : removed) EXPECT_EQ(v.material, c.material);
    }
}

TEST_F(ObjectShots, TheChannelBehindTheCraterIsNarrower) {
    const glm::vec3 at(0.0f, 3.0f, 0.0f);
    VoxelObject& crate = add(block(12, 12, 12, MatWood), at, true);
    std::vector<RemovedVoxel> removed;
    const ShotThroughResult r = shoot(crate, at, 2.0f, 30.0f, removed);
    ASSERT_TRUE(r.exited);
    // Mid-depth, the channel has radius max(0.6 × 2, 0.9) = 1.2: its core is gone
    // (wood holds only at the rim), nothing beyond it is touched.
    const VoxelModel& m = crate.model;
    // The entry crater is centred at 11.5 on the z axis and has radius 2, so it reaches down to
    // the centre of slice 9. The slices 3 to 8 show the channel alone.
    for (int z = 3; z <= 8; ++z) {
        EXPECT_EQ(solidInBand(m, z, -1.0f, 0.35f * 1.2f), 0) << z;
        // Compared with an untouched block. Four of the 144 voxels in a slice lie 0.71 from the
        // middle line and the next ones 1.58, so 140 voxels have to be left.
        EXPECT_EQ(solidInBand(m, z, 1.25f, 100.0f), solidInBand(block(12, 12, 12, MatWood), z, 1.25f, 100.0f)) << z;
    }
    // No blood: chunks or dust only.
    int budget = 1000;
    // The budget is passed by reference and loses one for each chunk thrown, which is why the
    // amount spent equals the number of chunks.
    world->scatterRemovedVoxels(crate, removed, glm::vec3(0.0f, 0.0f, -1.0f), r, weapon, budget);
    EXPECT_EQ(bloodParticles(), 0);
    EXPECT_EQ(1000 - budget, chunks());
}

TEST_F(ObjectShots, AMissChangesNothing) {
    VoxelObject& crate = add(block(6, 6, 6, MatWood), glm::vec3(0.0f, 3.0f, 0.0f), true);
    const VoxelModel before = crate.model;
    std::vector<RemovedVoxel> removed;
    // The crate is 0.3 m wide, so a ray 2 m to the side passes it clearly.
    const ShotThroughResult r = shoot(crate, glm::vec3(2.0f, 3.0f, 0.0f), 2.0f, 30.0f, removed);
    EXPECT_FALSE(r.hit);
    EXPECT_TRUE(removed.empty());
    EXPECT_EQ(crate.model.voxels, before.voxels);
}

TEST_F(ObjectShots, FleshShotThroughBleedsAtBothEndsAndBursts) {
    // The drop counts below are exact and hold only for a blood multiplier of 1.
    ASSERT_EQ(world->particles.bloodMultiplier, 1);
    const glm::vec3 at(0.0f, 3.0f, 0.0f);
    VoxelObject& meat = add(block(10, 10, 10, MatFlesh), at, true);
    std::vector<RemovedVoxel> removed;
    const ShotThroughResult r = shoot(meat, at, 1.0f, 50.0f, removed, 1.0f);
    ASSERT_TRUE(r.exited);
    // A shot that passes through leaves two bleeding points, the entry first and then the exit.
    // Each normal points out of the flesh, so they face opposite ways, and the exit bleeds harder.
    ASSERT_EQ(meat.bleedPoints.size(), 2u);
    const BleedPoint& entry = meat.bleedPoints[0];
    const BleedPoint& exit = meat.bleedPoints[1];
    EXPECT_FLOAT_EQ(entry.strength, 0.9f);
    EXPECT_FLOAT_EQ(entry.seconds, 12.0f);
    EXPECT_NEAR(entry.localNormal.z, 1.0f, 1e-5f) << "out of the entry, against the shot";
    EXPECT_FLOAT_EQ(exit.strength, 1.3f);
    EXPECT_FLOAT_EQ(exit.seconds, 12.0f);
    EXPECT_NEAR(exit.localNormal.z, -1.0f, 1e-5f);
    EXPECT_GT(entry.localPoint.z, exit.localPoint.z);

    // Every knocked-out voxel a chunk (gore chance 1, budget enough): the only
    // drops are the two bursts, 14 at the entry and 35 at the exit.
    int budget = 100000;
    world->scatterRemovedVoxels(meat, removed, glm::vec3(0.0f, 0.0f, -1.0f), r, weapon, budget);
    EXPECT_EQ(bloodParticles(), 14 + 35);
    EXPECT_EQ(chunks(), int(removed.size()));
    EXPECT_TRUE(world->particles.debris.back()->flesh);

    // With no chunks allowed every flesh voxel may spurt a drop instead.
    world->particles.clear();
    // A budget of zero rules out chunks from the start. The same removed voxels are scattered
    // again on a cleared particle system, so anything above the 49 burst drops comes from the
    // voxels themselves.
    int none = 0;
    world->scatterRemovedVoxels(meat, removed, glm::vec3(0.0f, 0.0f, -1.0f), r, weapon, none);
    EXPECT_EQ(chunks(), 0);
    EXPECT_GT(bloodParticles(), 14 + 35);
}

TEST_F(ObjectShots, ACraterOfRadiusZeroTakesTheVoxelHitAndBleedsWithoutATint) {
    const glm::vec3 at(0.0f, 3.0f, 0.0f);
    VoxelObject& meat = add(block(6, 6, 6, MatFlesh), at, true);
    const VoxelModel before = meat.model;
    std::vector<RemovedVoxel> removed;
    // With no penetration the shot ends where it hits: one voxel goes, and there is an entry wound
    // but no exit wound.
    const ShotThroughResult r = shoot(meat, at, 0.0f, 0.0f, removed);
    EXPECT_TRUE(r.hit);
    EXPECT_EQ(removed.size(), 1u);
    EXPECT_EQ(meat.bleedPoints.size(), 1u);
    for (size_t i = 0; i < before.voxels.size(); ++i) {
        const Voxel& a = before.voxels[i];
        const Voxel& b = meat.model.voxels[i];
        // The voxel that was knocked out has no colour left to compare.
        if (!b.solid()) continue;
        EXPECT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << "flesh keeps its colour: " << i;
    }
}

TEST_F(ObjectShots, ToughConcreteHoldsAtTheRimAboutThreeTimesInFour) {
    // Whether a rim voxel holds is drawn at random. A fixed generator state gives the same draws
    // in each run.
    rng() = 0xC0C0A;
    VoxelObject& slab = add(block(16, 16, 16, MatConcrete), glm::vec3(0.0f, 3.0f, 0.0f), true);
    // Centre and radius are in grid units, so the sphere sits in the middle of the 16-voxel slab
    // and stays 2 voxels away from its faces.
    const glm::vec3 centre(8.0f);
    const float radius = 6.0f;
    std::vector<RemovedVoxel> removed;
    world->carveObjectSphere(slab, world->physics.bodyTransform(slab.body), centre, radius, false, removed);
    int core = 0, rim = 0, rimKept = 0, outside = 0;
    const VoxelModel& m = slab.model;
    for (int z = 0; z < 16; ++z)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const float d = glm::length(glm::vec3(x, y, z) + glm::vec3(0.5f) - centre);
                const bool solid = m.voxels[size_t(m.index(x, y, z))].solid();
                // The core counts voxels that stayed and the outside counts voxels that went, so
                // both must come out as zero. The core ends at 0.35 × 6 = 2.1 voxels.
                if (d <= 0.35f * radius) core += solid ? 1 : 0;
                else if (d <= radius) {
                    ++rim;
                    rimKept += solid ? 1 : 0;
                } else outside += solid ? 0 : 1;
            }
    EXPECT_EQ(core, 0) << "the core always goes";
    EXPECT_EQ(outside, 0);
    // The rim holds roughly 870 voxels, so chance alone moves the share by about 0.015. The
    // tolerance of 0.05 is more than three times that.
    EXPECT_NEAR(float(rimKept) / float(rim), 0.75f, 0.05f) << rimKept << " of " << rim;
    // Each hole must be reported exactly once, since the removed list is what chunks, dust and
    // wounds are made from.
    EXPECT_EQ(int(removed.size()), 16 * 16 * 16 - m.countSolid());
}

TEST_F(ObjectShots, ABloodRingStainsTheSkinAroundAFleshCrater) {
    VoxelModel skin = block(9, 9, 9, MatSkin, 0.05f, glm::vec3(0.9f, 0.7f, 0.6f));
    VoxelObject& object = add(skin, glm::vec3(0.0f, 3.0f, 0.0f), true);
    std::vector<RemovedVoxel> removed;
    // The flag before the list turns the blood ring on; the concrete slab above is carved without
    // it. The sphere is centred on voxel (4, 4, 4).
    world->carveObjectSphere(object, world->physics.bodyTransform(object.body), glm::vec3(4.5f), 1.0f, true, removed);
    const Voxel& ring = object.model.voxels[size_t(object.model.index(6, 4, 4))];  // 1.5 voxels out
    // Its centre is 4 voxels from the crater's, beyond the ring, so it must keep its green of 0.7
    // × 255 = 178.5, cut to 178.
    const Voxel& far = object.model.voxels[size_t(object.model.index(8, 4, 4))];
    EXPECT_TRUE(ring.solid());
    EXPECT_LT(ring.g, 150) << "reddened toward (0.35, 0.02, 0.02)";
    EXPECT_EQ(far.g, uint8_t(0.7f * 255.0f));
}

// What a voxel counts as depends on its material, on the part it belongs to and on where it or the
// hit point lies. Each case knocks out one chosen voxel and checks all the counts and flags, so a
// voxel counted under a wrong heading shows up too.
TEST_F(ObjectShots, AWoundInABodyPartIsCountedByTissue) {
    Person& person = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
    struct Case {
        const char* name;
        int part;
        glm::vec3 cell;  // grid coordinates of the voxel knocked out
        uint8_t material;
        // As a fraction, the same numbers fit parts of different sizes; it is multiplied by the
        // part's half size before use.
        glm::vec3 hitLocal;  // the hit point in the part's frame, as a fraction of its half size
        int bone, skull, spine, lung, organ, gut;
        bool brain, heart, neck;
    };
    // Bone of the head or the spine counts twice, once as bone and once under its own heading,
    // while a rib is only bone. MatOrgan means lung in the chest and organ in the abdomen. Flesh
    // sets the artery flag only near the neck: high on the chest at 0.1 of the half width, but not
    // at 0.8.
    const Case cases[] = {
        {"skull", PartHead, {2.5f, 2.5f, 2.5f}, MatBone, {0.0f, 0.9f, 0.0f}, 1, 1, 0, 0, 0, 0, false, false, false},
        {"brain", PartHead, {2.5f, 2.5f, 2.5f}, MatBrain, {0.0f, 0.9f, 0.0f}, 0, 0, 0, 0, 0, 0, true, false, false},
        {"throat from below", PartHead, {2.5f, 0.5f, 2.5f}, MatFlesh, {0.0f, -0.6f, 0.0f}, 0, 0, 0, 0, 0, 0, false, false, true},
        {"spine", PartChest, {-1.0f, 4.5f, 1.5f}, MatBone, {0.0f, 0.0f, -0.9f}, 1, 0, 1, 0, 0, 0, false, false, false},
        {"rib", PartChest, {0.5f, 4.5f, 1.5f}, MatBone, {0.0f, 0.0f, 0.9f}, 1, 0, 0, 0, 0, 0, false, false, false},
        {"lung", PartChest, {2.5f, 4.5f, 4.5f}, MatOrgan, {0.0f, 0.0f, 0.9f}, 0, 0, 0, 1, 0, 0, false, false, false},
        {"neck from the chest", PartChest, {-1.0f, 4.5f, 4.5f}, MatFlesh, {0.1f, 0.7f, 0.9f}, 0, 0, 0, 0, 0, 0, false, false, true},
        {"shoulder", PartChest, {0.5f, 4.5f, 4.5f}, MatFlesh, {0.8f, 0.7f, 0.9f}, 0, 0, 0, 0, 0, 0, false, false, false},
        {"kidney", PartAbdomen, {2.5f, 2.5f, 2.5f}, MatOrgan, {0.0f, 0.0f, 0.9f}, 0, 0, 0, 0, 1, 0, false, false, false},
        {"guts and heart", PartAbdomen, {2.5f, 2.5f, 2.5f}, MatGuts, {0.0f, 0.0f, 0.9f}, 0, 0, 0, 0, 0, 1, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VoxelObject& object = *person.parts[size_t(c.part)];
        const VoxelModel& m = object.model;
        // A negative x counts from the grid's middle.
        const glm::vec3 cell(c.cell.x < 0.0f ? m.nx * 0.5f : c.cell.x, c.cell.y, c.cell.z);
        const glm::mat4 T = world->physics.bodyTransform(object.body);
        // Removed voxels carry world positions, so the cell goes through the part's current
        // transform. assessWoundVoxels has to map it back to tell the middle of the grid from its
        // edge.
        std::vector<RemovedVoxel> removed{RemovedVoxel{transformPoint(T, gridToLocal(m, cell)), glm::vec3(0.5f), c.material}};
        // The extra heart voxel shows that one wound can hold several tissues: two tissue voxels,
        // one of them gut, and the heart flag set.
        if (std::string(c.name) == "guts and heart") removed.push_back(RemovedVoxel{removed[0].position, glm::vec3(0.5f), MatHeart});
        const glm::vec3 hitPoint = transformPoint(T, c.hitLocal * modelHalfSize(m));
        BodyHit hit;
        hit.boneVoxels = 99;  // the counts are written, not added to
        hit.direction = glm::vec3(1.0f, 0.0f, 0.0f);
        hit.force = 0.7f;
        hit.blast = true;
        world->assessWoundVoxels(object, removed, hitPoint, hit);
        EXPECT_EQ(hit.direction, glm::vec3(1.0f, 0.0f, 0.0f)) << "the caller's blow stays";
        EXPECT_EQ(hit.force, 0.7f);
        EXPECT_TRUE(hit.blast);
        EXPECT_EQ(hit.part, c.part);
        EXPECT_EQ(hit.tissueVoxels, int(removed.size()));
        EXPECT_EQ(hit.boneVoxels, c.bone);
        EXPECT_EQ(hit.skullVoxels, c.skull);
        EXPECT_EQ(hit.spineVoxels, c.spine);
        EXPECT_EQ(hit.lungVoxels, c.lung);
        EXPECT_EQ(hit.organVoxels, c.organ);
        EXPECT_EQ(hit.gutVoxels, c.gut);
        EXPECT_EQ(hit.brainHit, c.brain);
        EXPECT_EQ(hit.heartHit, std::string(c.name) == "guts and heart");
        EXPECT_EQ(hit.arteryHit, c.neck);
        // The hit point went in as a world position and must come back in the part's own frame.
        EXPECT_NEAR(glm::length(hit.localPoint - c.hitLocal * modelHalfSize(m)), 0.0f, 1e-4f);
    }
}

// The colour depends on material and distance: bone turns pale, flesh turns red, other materials
// stay as they are. The wood sits right beside the cut, so only its material can spare it.
TEST_F(ObjectShots, AStumpTurnsRawAroundTheCut) {
    VoxelModel m = block(9, 9, 9, MatFlesh, 0.05f, glm::vec3(0.8f, 0.6f, 0.5f));
    m.setVoxel(4, 4, 4, MatBone, glm::vec3(0.5f));
    m.setVoxel(4, 4, 5, MatWood, glm::vec3(0.5f));
    VoxelObject& limb = add(m, glm::vec3(0.0f, 3.0f, 0.0f), true);
    // Cleared by hand, so that the check below proves paintStump asks for a new mesh.
    limb.meshDirty = false;
    world->paintStump(limb, glm::vec3(0.0f));  // the grid centre, inside voxel (4, 4, 4)
    const auto colour = [&](int x, int y, int z) { return voxelColour(limb.model.voxels[size_t(limb.model.index(x, y, z))]); };
    EXPECT_TRUE(limb.meshDirty);
    EXPECT_NEAR(colour(4, 4, 4).r, 0.9f, 0.01f) << "bone at the cut turns bone-white";
    // The object was given a copy of the model, so m still holds the unpainted colours.
    EXPECT_EQ(colour(4, 4, 5), voxelColour(m.voxels[size_t(m.index(4, 4, 5))])) << "wood is not flesh";
    EXPECT_LT(colour(3, 4, 4).g, 0.2f) << "flesh next to it turns raw red";
    // This corner is 4 × √3, about 6.9 voxels, from the cut.
    EXPECT_EQ(colour(8, 8, 8), voxelColour(m.voxels[size_t(m.index(8, 8, 8))])) << "beyond 2.6 voxels nothing changes";
}
