// Loose terrain and the structural re-check queue: what each loose piece becomes
// (chunks, fragments, one object, embers), which pieces count as anchored, the
// log line, and how damage in quick succession becomes one region.
#include "structure_fixture.h"

#include <functional>

namespace {

class LooseTerrain : public StructureWorld {
public:
    using StructureWorld::build;
    using StructureWorld::emptyBox;
};

// One loose-piece case: what is built, which cells a cut empties, and what falls.
struct LooseCase {
    const char* name;
    std::function<void(LooseTerrain&)> build;  // the structure, already cut when it returns
    glm::ivec3 cutLo, cutHi;                   // the cells handed to releaseLooseTerrain
    bool forced;
    size_t objectsBefore;  // the object list filled up to this many first
    int chunks, embers, objects, fragments;
    float objectMass;      // of the one loose object; 0: not checked
};

}  // namespace

TEST_F(LooseTerrain, EachPieceBecomesWhatItsSizeMaterialAndModeSay) {
    const auto pillar = [](uint8_t material) {
        return [material](LooseTerrain& w) {
            // 10 × 10 cells standing on the bedrock, cut through at layer 9: the
            // 20 layers above it (2000 cells) hang loose.
            w.build({20, 1, 20}, {29, 29, 29}, material);
            w.emptyBox({20, 9, 20}, {29, 9, 29});
        };
    };
    // A block with nothing under it: the bedrock below its footprint is taken away,
    // so only its own lowest layer decides whether it is anchored.
    const auto floating = [](glm::ivec3 lo, glm::ivec3 hi, uint8_t material) {
        return [lo, hi, material](LooseTerrain& w) {
            w.build({lo.x - 1, 0, lo.z - 1}, {hi.x + 1, 0, hi.z + 1}, MatEmpty);
            w.build(lo, hi, material);
        };
    };
    // A burning slab of 10 × 15 cells at layer 20, one cell short when asked.
    const auto slab = [](int cells) {
        return [cells](LooseTerrain& w) {
            w.build({30, 20, 30}, {39, 20, 44}, MatWood);
            if (cells < 150) w.emptyBox({39, 20, 44}, {39, 20, 44});
        };
    };
    const LooseCase cases[] = {
        // A shot leaves a two-voxel nub hanging from a wall by the cell it emptied.
        {"nub of two voxels", [](LooseTerrain& w) {
             w.build({10, 1, 10}, {10, 12, 30}, MatConcrete);
             w.build({11, 10, 20}, {13, 10, 20}, MatConcrete);
             w.emptyBox({11, 10, 20}, {11, 10, 20});
         }, {11, 10, 20}, {11, 10, 20}, false, 0, 2, 0, 0, 0, 0.0f},
        {"concrete pillar", pillar(MatConcrete), {20, 9, 20}, {29, 9, 29}, false, 0, -1, 0, 0, 16, 0.0f},
        {"wooden pillar", pillar(MatWood), {20, 9, 20}, {29, 9, 29}, false, 0, 0, 0, 1, 0, 56250.0f},
        {"piece reaching layer 1", floating({30, 1, 30}, {32, 3, 32}, MatWood), {33, 2, 31}, {33, 2, 31}, false, 0,
         0, 0, 0, 0, 0.0f},
        {"piece from layer 2", floating({30, 2, 30}, {32, 4, 32}, MatWood), {33, 3, 31}, {33, 3, 31}, false, 0, 0, 0,
         1, 0, 27.0f * 28.125f},
        {"3500 cells, normal", floating({5, 20, 5}, {39, 29, 14}, MatWood), {40, 25, 10}, {40, 25, 10}, false, 0, 0,
         0, 0, 0, 0.0f},
        {"3500 cells, forced", floating({5, 20, 5}, {39, 29, 14}, MatWood), {40, 25, 10}, {40, 25, 10}, true, 0, 0, 0,
         1, 0, 3500.0f * 28.125f},
        {"149 burning voxels", slab(149), {29, 20, 30}, {29, 20, 30}, true, 0, 0, 12, 0, 0, 0.0f},
        {"150 burning voxels", slab(150), {29, 20, 30}, {29, 20, 30}, true, 0, 0, 0, 1, 0, 150.0f * 28.125f},
        {"150 voxels with 451 objects", slab(150), {29, 20, 30}, {29, 20, 30}, true, 451, 0, 12, 0, 0, 0.0f},
    };
    for (const LooseCase& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.build(*this);
        fillObjects(c.objectsBefore);
        const size_t before = world->objects.size();
        const std::string out = printedBy([&] { world->releaseLooseTerrain(cellsOf(c.cutLo, c.cutHi), c.forced); });
        if (c.chunks >= 0) {
            EXPECT_EQ(chunks(), c.chunks);
        }
        EXPECT_EQ(embers(), c.embers);
        EXPECT_EQ(looseObjects(), c.objects);
        EXPECT_EQ(fragments(), c.fragments);
        EXPECT_EQ(world->objects.size() - before, size_t(c.objects + c.fragments));
        const bool fell = c.chunks > 0 || c.embers > 0 || c.objects > 0 || c.fragments > 0;
        EXPECT_EQ(out.find("Terreno: 1 pedazos sueltos") != std::string::npos, fell) << out;
        if (c.objectMass > 0.0f && !world->objects.empty()) {
            const VoxelObject& piece = *world->objects.back();
            EXPECT_NEAR(world->physics.mass(piece.body), c.objectMass, c.objectMass * 1e-4f);
            EXPECT_TRUE(world->physics.isDynamic(piece.body));
        }
    }
}

// A burnt-out cell lets a wooden slab of 150 cells fall as one object, and about
// one in eight of its voxels catches as it goes (a draw per flammable voxel).
TEST_F(LooseTerrain, AForcedPieceFallsAlightWithAboutAnEighthOfItsWoodBurning) {
    build({30, 20, 30}, {39, 20, 44}, MatWood);
    world->releaseLooseTerrain(cellsOf({29, 20, 30}, {29, 20, 30}), true);
    ASSERT_EQ(looseObjects(), 1);
    const VoxelObject& piece = *world->objects.back();
    const int burning = int(piece.burningVoxels.size());
    EXPECT_GE(burning, 6);   // 12 % of 150 is 18; the bounds are four deviations of the draw
    EXPECT_LE(burning, 34);
    EXPECT_EQ(world->fire.burningVoxelCount, burning);

    // A normal release of the same slab lights nothing.
    TearDown();
    SetUp();
    build({30, 20, 30}, {39, 20, 44}, MatWood);
    world->releaseLooseTerrain(cellsOf({29, 20, 30}, {29, 20, 30}), false);
    for (const VoxelObjectPtr& object : world->objects) EXPECT_TRUE(object->burningVoxels.empty());
}

TEST_F(LooseTerrain, APieceIsCutOutOfTheTerrainWithItsColoursAndTheLineCountsIt) {
    build({30, 6, 30}, {33, 8, 31}, MatBrick);  // 4 × 3 × 2 = 24 cells, longest 4
    const glm::vec3 colour = world->terrain.voxelColor({30, 6, 30}, MatBrick);
    const std::string out = printedBy([&] { world->releaseLooseTerrain(cellsOf({30, 5, 30}, {30, 5, 30}), false); });
    EXPECT_NE(out.find("Terreno: 1 pedazos sueltos (el mas grande 24 celdas, el mas largo 4)"), std::string::npos)
        << out;
    for (const glm::ivec3& c : cellsOf({30, 6, 30}, {33, 8, 31})) EXPECT_EQ(cell(c.x, c.y, c.z), 0);
    ASSERT_EQ(looseObjects(), 1);
    const VoxelModel& m = world->objects.back()->model;
    EXPECT_EQ(glm::ivec3(m.nx, m.ny, m.nz), glm::ivec3(4, 3, 2));
    EXPECT_NEAR(voxelColour(m.voxels[0]).r, colour.r, 1.0f / 255.0f);
    const glm::vec3 expected = world->terrain.origin + glm::vec3(32.0f, 7.5f, 31.0f) * 0.25f;
    EXPECT_NEAR(glm::length(world->physics.bodyPosition(world->objects.back()->body) - expected), 0.0f, 1e-4f);
}

// The longest loose piece so far: every released piece counts, chunks too,
// and a shorter one later leaves it.
TEST_F(LooseTerrain, TheLongestPieceReleasedSoFarIsKept) {
    EXPECT_EQ(world->longestLoosePiece(), 0);
    // A two-voxel nub that becomes chunks.
    build({10, 1, 10}, {10, 12, 30}, MatConcrete);
    build({11, 10, 20}, {13, 10, 20}, MatConcrete);
    world->releaseLooseTerrain(emptyBox({11, 10, 20}, {11, 10, 20}), false);
    ASSERT_EQ(chunks(), 2);
    EXPECT_EQ(world->longestLoosePiece(), 2);
    // A brick block 4 cells long that falls as one object.
    build({30, 6, 30}, {33, 8, 31}, MatBrick);
    world->releaseLooseTerrain(cellsOf({30, 5, 30}, {30, 5, 30}), false);
    EXPECT_EQ(world->longestLoosePiece(), 4);
    // A shorter block later leaves the longest as it was.
    build({40, 6, 40}, {42, 7, 40}, MatBrick);
    world->releaseLooseTerrain(cellsOf({40, 5, 40}, {40, 5, 40}), false);
    ASSERT_EQ(looseObjects(), 2);
    EXPECT_EQ(world->longestLoosePiece(), 4);
}

// ---------------------------------------------------------------------------
// The re-check queue
// ---------------------------------------------------------------------------
class RecheckQueue : public StructureWorld {
protected:
    void SetUp() override {
        StructureWorld::SetUp();
        build({10, 1, 20}, {30, 12, 21}, MatBrick);  // a wall standing on the bedrock
    }
    const std::vector<StructureRegion>& queue() const { return world->structures.structureQueue; }
    void hit(const glm::ivec3& c) { world->queueStructureCheck(emptyBox(c, c)); }
};

TEST_F(RecheckQueue, HitsOnOneBuildingInQuickSuccessionMakeOneRegionThatKeepsWaiting) {
    hit({15, 6, 20});
    ASSERT_EQ(queue().size(), 1u);
    EXPECT_FLOAT_EQ(queue()[0].delay, 0.3f);
    // The wall's box grown by one cell.
    EXPECT_EQ(queue()[0].min, glm::ivec3(9, 0, 19));
    EXPECT_EQ(queue()[0].max, glm::ivec3(31, 13, 22));
    for (int k = 0; k < 2; ++k) {
        world->updateStructures(0.08f);
        hit({18 + 3 * k, 7, 21});
        ASSERT_EQ(queue().size(), 1u);
        EXPECT_GE(queue()[0].delay, 0.25f);
    }
    EXPECT_TRUE(world->structures.structureJobs.empty());
    // Once older than a second a hit no longer pushes the start back.
    world->structures.structureQueue[0].age = 1.0f;
    world->structures.structureQueue[0].delay = 0.1f;
    hit({25, 5, 20});
    EXPECT_FLOAT_EQ(queue()[0].delay, 0.1f);
}

TEST_F(RecheckQueue, AnOverlappingRegionMergesOnlyWhileTheUnionStaysNarrow) {
    hit({15, 6, 20});
    ASSERT_EQ(queue().size(), 1u);
    const StructureRegion wall = queue()[0];
    struct Case {
        int zExtent;
        size_t regions;
    };
    for (const Case c : {Case{10, 1u}, Case{260, 2u}}) {
        SCOPED_TRACE(c.zExtent);
        world->structures.structureQueue.clear();
        world->structures.structureCache = StructureCache{};
        // A region along the wall's foot that overlaps it but holds no damage.
        queueRegion(wall.min, glm::ivec3(wall.min.x + 300, wall.min.y, wall.min.z + c.zExtent), 0.4f);
        hit({20, 8, 21});
        ASSERT_EQ(queue().size(), c.regions);
        if (c.regions == 1) {
            EXPECT_EQ(queue()[0].max, glm::ivec3(wall.min.x + 300, wall.max.y, wall.min.z + c.zExtent));
            EXPECT_GE(queue()[0].delay, 0.4f);
        }
    }
    EXPECT_TRUE(mergedRegionFits({0, 0, 0}, {300, 5, 10}));
    EXPECT_FALSE(mergedRegionFits({0, 0, 0}, {300, 5, 260}));
}

TEST_F(RecheckQueue, NothingIsQueuedAwayFromLoadBearingVoxelsOrWhenCollapseIsForbidden) {
    build({40, 1, 40}, {44, 6, 44}, MatWood);
    hit({42, 6, 42});
    EXPECT_TRUE(queue().empty()) << "wood bears no structural load";
    world->queueStructureCheck({});
    EXPECT_TRUE(queue().empty());

    world->selfTest.forbidCollapse = true;
    hit({15, 6, 20});
    EXPECT_TRUE(queue().empty());
    // Loose pieces still fall.
    build({30, 20, 30}, {32, 22, 32}, MatBrick);
    world->releaseLooseTerrain(cellsOf({30, 19, 30}, {30, 19, 30}), false);
    EXPECT_EQ(looseObjects(), 1);
    // Regions already queued are dropped by the next update.
    world->selfTest.forbidCollapse = false;
    hit({15, 6, 20});
    ASSERT_EQ(queue().size(), 1u);
    world->selfTest.forbidCollapse = true;
    world->updateStructures(kFrame);
    EXPECT_TRUE(queue().empty());
}

TEST_F(RecheckQueue, TheStructureBoxIsReusedForDamageNearTheLastOneForFiveSeconds) {
    hit({15, 6, 20});
    world->structures.structureQueue.clear();
    // The wall grows while the cache still holds the old box.
    build({31, 1, 20}, {40, 12, 21}, MatBrick);
    hit({16, 6, 20});
    ASSERT_EQ(queue().size(), 1u);
    EXPECT_EQ(queue()[0].max.x, 31) << "the cached box";
    world->structures.structureQueue.clear();
    world->time.clock += 5.0f;
    hit({17, 6, 20});
    ASSERT_EQ(queue().size(), 1u);
    EXPECT_EQ(queue()[0].max.x, 41) << "searched anew";
}
