// Species records and part models: built in code, the same for one seed, with
// the organs inside that decide sudden death.
#include <array>
#include <cmath>

#include <gtest/gtest.h>

#include "animals/AnimalKinds.h"
#include "animals/QuadrupedModel.h"
#include "voxel/Materials.h"
#include "voxel/VoxelModel.h"

namespace {

// Builds part models for the ten species and checks flags, part masses, voxel materials and
// colours. The species tests loop over this one table, while the others pick single species for
// edge cases such as tiny parts, antlers or missing callbacks. A model test fills a VoxelModel
// through buildQuadrupedPartModel with a fixed seed, then counts or locates materials in its voxel
// array, so a failure repeats on the next run.
const std::array<const QuadSpecies*, 10> kAll = {rabbitSpecies(), ratSpecies(),  catSpecies(),  cowSpecies(),
                                                 pigSpecies(),    sheepSpecies(), boarSpecies(), bearSpecies(),
                                                 deerSpecies(),   horseSpecies()};

// Starts inverted, lo at 1048576 and hi at -1048576, so the first add sets both corners to that
// voxel. With nothing added it stays inverted, lo above hi.
struct Box {
    glm::ivec3 lo{1 << 20}, hi{-(1 << 20)};
    void add(int x, int y, int z) {
        lo = glm::min(lo, glm::ivec3(x, y, z));
        hi = glm::max(hi, glm::ivec3(x, y, z));
    }
};

Box materialBox(const VoxelModel& m, uint8_t material) {
    Box b;
    for (int z = 0; z < m.nz; ++z)
        for (int y = 0; y < m.ny; ++y)
            for (int x = 0; x < m.nx; ++x)
                if (m.voxels[size_t(m.index(x, y, z))].material == material) b.add(x, y, z);
    return b;
}

}  // namespace

TEST(AnimalSpecies, OnlyTheHorseRidesOnlyTheBoarChargesOnlyTheBearHuntsAnimals) {
    for (const QuadSpecies* s : kAll) {
        SCOPED_TRACE(s->name);
        // Species are told apart by address, so each accessor has to return the same record on
        // every call.
        EXPECT_EQ(s->rideable != 0, s == horseSpecies());
        EXPECT_EQ(s->charges != 0, s == boarSpecies());
        EXPECT_EQ(s->huntsAnimals != 0, s == bearSpecies());
        EXPECT_EQ(s->aggressive != 0, s == boarSpecies() || s == bearSpecies());
        float sum = 0.0f;
        for (int part = 0; part < kQuadParts; ++part) sum += s->partMass(part);
        // The tolerance is half the missing share: for a mass of 500 the parts must sum to 499
        // within 0.5, so shares adding up to the full 500 fail.
        EXPECT_NEAR(sum, 0.998f * s->mass, 1e-3f * s->mass);
    }
}

TEST(AnimalModel, OneSeedGivesOneModelVoxelForVoxel) {
    for (const QuadSpecies* s : kAll) {
        for (int part = 0; part < kQuadParts; ++part) {
            VoxelModel a, b;
            buildQuadrupedPartModel(a, *s, part, 4242u);
            buildQuadrupedPartModel(b, *s, part, 4242u);
            ASSERT_EQ(a.voxels, b.voxels) << s->name << " part " << part;
            EXPECT_GT(a.countSolid(), 0) << s->name << " part " << part;
        }
    }
    // Antlers come with half of the seeds: among 40 deer both kinds appear.
    int antlered = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        VoxelModel head;
        buildQuadrupedPartModel(head, *deerSpecies(), QuadHead, seed);
        // First of the extra rows on top of the head. The scan begins two rows higher, so bone at
        // or just above the skull's top is not taken for an antler.
        const int top = head.ny - deerSpecies()->headExtraRows;
        int bone = 0;
        for (int z = 0; z < head.nz; ++z)
            for (int y = top + 2; y < head.ny; ++y)
                for (int x = 0; x < head.nx; ++x) bone += head.voxels[size_t(head.index(x, y, z))].material == MatBone;
        // Adds one per head, however many bone voxels it has.
        antlered += bone > 0;
    }
    EXPECT_GT(antlered, 5);
    EXPECT_LT(antlered, 35);
}

TEST(AnimalModel, TinyPartsKeepTwoVoxelsAndARatsHeadHasNoBrain) {
    VoxelModel neck, head, tail;
    buildQuadrupedPartModel(neck, *ratSpecies(), QuadNeck, 7u);
    EXPECT_EQ(glm::ivec3(neck.nx, neck.ny, neck.nz), glm::ivec3(3, 4, 2));
    buildQuadrupedPartModel(head, *ratSpecies(), QuadHead, 7u);
    EXPECT_EQ(countMaterial(head, MatBrain), 0);
    // A tail of thickness 0 is still two voxels thick.
    buildQuadrupedPartModel(tail, *deerSpecies(), QuadTail, 7u);
    EXPECT_EQ(tail.nx, 2);
    EXPECT_EQ(tail.ny, 2);
    // A larger head keeps its brain inside the skin.
    buildQuadrupedPartModel(head, *cowSpecies(), QuadHead, 7u);
    // The rat's head left this model without brain voxels, so those counted here come from the
    // cow's build.
    EXPECT_GT(countMaterial(head, MatBrain), 0);
}

TEST(AnimalModel, EveryChestHoldsHeartVoxelsWrappedInLungs) {
    for (const QuadSpecies* s : kAll) {
        SCOPED_TRACE(s->name);
        VoxelModel chest;
        buildQuadrupedPartModel(chest, *s, QuadChest, 99u);
        const int heart = countMaterial(chest, MatHeart);
        const int lungs = countMaterial(chest, MatOrgan);
        // Stops here without a heart: the inverted empty box would pass the containment check
        // below.
        ASSERT_GT(heart, 0);
        EXPECT_GT(lungs, heart);
        const Box h = materialBox(chest, MatHeart), l = materialBox(chest, MatOrgan);
        // Shared bounds pass, so the boxes alone do not prove the heart is enclosed; the neighbour
        // check below covers its six faces.
        EXPECT_TRUE(glm::all(glm::lessThanEqual(l.lo, h.lo)) && glm::all(glm::greaterThanEqual(l.hi, h.hi)));
        // No heart voxel touches the outside: the skin is one voxel and lungs or flesh lie between.
        for (int z = 0; z < chest.nz; ++z)
            for (int y = 0; y < chest.ny; ++y)
                for (int x = 0; x < chest.nx; ++x) {
                    if (chest.voxels[size_t(chest.index(x, y, z))].material != MatHeart) continue;
                    EXPECT_TRUE(chest.solidAt(x + 1, y, z) && chest.solidAt(x - 1, y, z) && chest.solidAt(x, y + 1, z) &&
                                chest.solidAt(x, y - 1, z) && chest.solidAt(x, y, z + 1) && chest.solidAt(x, y, z - 1));
                }
    }
}

TEST(AnimalModel, ASpeciesWithoutCallbacksGetsPlainSkin) {
    // A copy, so clearing the callbacks leaves the shared pig record intact for other tests.
    QuadSpecies plain = *pigSpecies();
    plain.color = nullptr;
    plain.decorate = nullptr;
    VoxelModel m;
    buildQuadrupedPartModel(m, plain, QuadRear, 3u);
    // The middle of the bottom row, an outer voxel and therefore skin.
    const Voxel& corner = m.voxels[size_t(m.index(m.nx / 2, 0, m.nz / 2))];
    ASSERT_EQ(corner.material, MatSkin);
    // The cast truncates: 127.5 becomes 127, and the green below comes to 102.
    EXPECT_EQ(corner.r, uint8_t(0.5f * 255.0f));
    EXPECT_EQ(corner.g, uint8_t(0.4f * 255.0f));
}
