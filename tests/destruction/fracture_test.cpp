// Fracture into fragments: how many pieces a set of cells breaks into, which
// pieces crumble, a World too full for new objects, the rumble, shake and dust
// of a collapse, bedrock that stays, and fragments thrown by a blast.
#include "structure_fixture.h"

namespace {

class Fracture : public StructureWorld {
protected:
    // A block of concrete cells standing on the bedrock, listed.
    VoxelList block(const glm::ivec3& lo, const glm::ivec3& hi, uint8_t material = MatConcrete) {
        // Both corners belong to the block: from (20, 1, 20) to (29, 10, 29) it is 10 x 10 x 10 =
        // 1000 cells.
        build(lo, hi, material);
        return cellsOf(lo, hi);
    }
    float fragmentSpeed(const VoxelObject& o) const { return glm::length(world->physics.linearVelocity(o.body)); }
};

}  // namespace

TEST_F(Fracture, TheCellsBreakIntoOnePiecePerShareUpToTheCap) {
    struct Case {
        glm::ivec3 hi;  // from (20, 1, 20)
        int perFragment, cap, pieces;
    };
    // The share is rounded down: 1000 / 120 gives 8. 50 / 90 would give 0, but a set makes at
    // least one piece. The cap comes last and cuts 8 to 5.
    const Case cases[] = {
        {{29, 10, 29}, 120, 160, 8},  // 1000 cells
        {{29, 10, 29}, 120, 5, 5},
        {{29, 5, 20}, 90, 160, 1},    // 50 cells: the whole set is one piece
        {{29, 10, 29}, 1, 6, 6},      // below 2 a fragment counts as 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.perFragment * 1000 + c.cap);
        TearDown();
        SetUp();
        const VoxelList cells = block({20, 1, 20}, c.hi);
        EXPECT_EQ(fragmentCount(int(cells.size()), c.perFragment, c.cap), c.pieces);
        world->fractureCells(cells, c.perFragment, std::nullopt, 0.0f, true, c.cap);
        EXPECT_EQ(fragments(), c.pieces);
        EXPECT_EQ(chunks(), 0);
        // The cells must leave the terrain as the pieces are made, or the same material would
        // exist twice.
        for (const glm::ivec3& v : cells) ASSERT_EQ(cell(v.x, v.y, v.z), 0);
        for (const VoxelObjectPtr& o : world->objects) {
            if (!o->crushes) continue;
            EXPECT_TRUE(o->loosePiece && o->playerCaused);
            EXPECT_FLOAT_EQ(o->crushCooldown, 0.15f);
            // Mass follows the number of solid cells in a piece, so 125 cells weigh about 3,711.
            // The tolerance grows with the count as well.
            EXPECT_NEAR(world->physics.mass(o->body), float(o->solidCount) * 29.6875f, 0.01f * o->solidCount);
            EXPECT_EQ(world->physics.objectLayer(o->body), Layers::MOVING);
        }
    }
    EXPECT_EQ(fragmentCount(1000, 120, 160), 8);
    EXPECT_EQ(fragmentCount(50, 90, 160), 1);
}

TEST_F(Fracture, TwoCellsCrumbleAndThreeMakeAPiece) {
    const VoxelList two = block({20, 1, 20}, {21, 1, 20});
    // Two cells at two per fragment still make one piece by count; it is the piece's size, under
    // three cells, that turns it into loose chunks instead of an object.
    world->fractureCells(two, 2, std::nullopt, 0.0f, false, 160);
    EXPECT_EQ(fragments(), 0);
    EXPECT_LE(chunks(), 2);
    EXPECT_EQ(cell(20, 1, 20), 0);
    EXPECT_EQ(cell(21, 1, 20), 0);

    const VoxelList three = block({30, 1, 20}, {32, 1, 20});
    world->fractureCells(three, 3, std::nullopt, 0.0f, false, 160);
    ASSERT_EQ(fragments(), 1);
    EXPECT_FALSE(world->objects.back()->playerCaused);
    EXPECT_EQ(world->objects.back()->solidCount, 3);
}

TEST_F(Fracture, AFullWorldMakesNoNewObjectAndLeavesAboutOneChunkInTen) {
    fillObjects(901);
    const VoxelList cells = block({20, 1, 20}, {29, 5, 29});  // 500 cells
    // By count alone, 500 / 45 would make 11 pieces. With 901 objects present none may be added,
    // yet the cells must still vanish from the terrain.
    world->fractureCells(cells, 45, std::nullopt, 0.0f, false, 160);
    EXPECT_EQ(world->objects.size(), 901u);
    // One in ten of 500 cells is about 50; the wide bounds leave room for chance.
    EXPECT_GE(chunks(), 25);
    EXPECT_LE(chunks(), 80);
    for (const glm::ivec3& v : cells) ASSERT_EQ(cell(v.x, v.y, v.z), 0);
}

TEST_F(Fracture, ACollapseRumblesShakesAndDustsByItsSizeAndDistance) {
    struct Case {
        int cells;
        float eyeDistance;
        Sfx sound;
        float volume, shake;
        int dust;
    };
    // The dust values fit 20 plus one for every 12 cells, up to 260: 60 cells give 25, 1500 give
    // 145, and 3000 would give 270 and are cut. Distance takes away only the shake, not the volume
    // or the dust.
    const Case cases[] = {
        {60, 0.0f, Sfx::rubble_hit, 0.568f, 0.29f, 25},
        {3000, 0.0f, Sfx::collapse, 1.0f, 1.2f, 260},
        {3000, 40.0f, Sfx::collapse, 1.0f, 0.0f, 260},
        {1500, 0.0f, Sfx::collapse, 1.0f, 1.2f, 145},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cells);
        const CollapseEffect e = collapseEffect(c.cells, c.eyeDistance);
        EXPECT_EQ(e.sound, c.sound);
        EXPECT_NEAR(e.volume, c.volume, 1e-4f);
        EXPECT_NEAR(e.shake, c.shake, 1e-4f);
        EXPECT_EQ(e.dust, c.dust);
    }

    // On the World: 60 cells of brick, the camera looking at them from 5 m.
    const VoxelList cells = block({20, 1, 20}, {29, 6, 20}, MatBrick);
    const glm::vec3 centre = world->terrain.voxelCenter(glm::ivec3(25, 3, 20));
    world->setFixedCamera(true, centre + glm::vec3(0.0f, 0.0f, 5.0f), centre);
    // The distance is measured from the eye the World really uses, rather than taken as the 5 m
    // asked for.
    const float distance = glm::length(world->eyePosition() - centre);
    world->fractureCells(cells, 45, std::nullopt, 0.0f, false, 160);
    const CollapseEffect expected = collapseEffect(60, distance);
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].id, Sfx::rubble_hit);
    EXPECT_NEAR(heard[0].volume, expected.volume, 1e-4f);
    // The tolerance is wider here because the centre is a cell near the middle of the wall, half a
    // cell off its true centre in x and y, so the World may measure a slightly different distance.
    EXPECT_NEAR(world->view.cameraShake, expected.shake, 0.02f);
    EXPECT_EQ(world->particleCount(), 25);
}

TEST_F(Fracture, BedrockAndEmptyCellsStayOutOfIt) {
    VoxelList cells = cellsOf({20, 0, 20}, {22, 0, 22});  // bedrock
    for (const glm::ivec3& v : cellsOf({20, 5, 20}, {22, 5, 22})) cells.push_back(v);  // air
    // One cell per fragment and a high cap would allow many pieces, so the zero below is due to
    // the cells themselves.
    world->fractureCells(cells, 1, std::nullopt, 0.0f, false, 160);
    EXPECT_EQ(cell(21, 0, 21), MatBedrock);
    EXPECT_EQ(fragments(), 0);
    EXPECT_TRUE(heard.empty()) << "nothing broke: no sound";
    EXPECT_EQ(world->particleCount(), 0);
}

TEST_F(Fracture, ABlastThrowsFragmentsOutwardFasterNearItAndQuietly) {
    const glm::vec3 blast = world->terrain.voxelCenter(glm::ivec3(20, 4, 20));
    // Each block has 27 cells, fewer than the 100 per fragment asked for below, so each stays one
    // piece and its speed can be compared directly.
    const VoxelList nearCells = block({21, 3, 20}, {23, 5, 22});  // centre about 0.6 m away
    const VoxelList farCells = block({40, 3, 20}, {42, 5, 22});   // about 5 m away
    world->fractureCells(nearCells, 100, blast, 10.0f, true, 45);
    world->fractureCells(farCells, 100, blast, 10.0f, true, 45);
    ASSERT_EQ(fragments(), 2);
    // Fragments are appended to the object list in the order of the two calls, so the near piece
    // is last but one.
    const VoxelObject& nearPiece = *world->objects[world->objects.size() - 2];
    const VoxelObject& farPiece = *world->objects.back();
    // The near piece must reach at least 10 x 1.2 x 0.6 = 7.2 and the far one at most 10 x 0.3 x
    // 1.1 = 3.3, so the ranges cannot overlap. The last factors leave room for random spread.
    EXPECT_GE(fragmentSpeed(nearPiece), 10.0f * 1.2f * 0.6f - 0.01f);
    EXPECT_LE(fragmentSpeed(farPiece), 10.0f * 0.3f * 1.1f + 0.01f);
    const glm::vec3 out = world->physics.linearVelocity(nearPiece.body);
    EXPECT_GT(out.x, 0.0f) << "away from the blast";
    EXPECT_GT(glm::length(world->physics.angularVelocity(nearPiece.body)), 3.9f);
    // With a blast point given, the fracture adds no sound, dust or shake, unlike the collapses
    // above that pass none.
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(world->particleCount(), 0);
    EXPECT_FLOAT_EQ(world->view.cameraShake, 0.0f);
    EXPECT_FLOAT_EQ(blastSpeedFactor(1.0f), 1.2f);
    EXPECT_FLOAT_EQ(blastSpeedFactor(3.25f), 0.3f);
}
