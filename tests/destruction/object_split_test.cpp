// Splitting voxel objects: which group stays, what the others become (a loose
// object on the debris layer, chunks, embers), a body part that keeps its joint
// or is severed, children that lose their hold, and the new shape on a body
// that keeps its mass.
#include "object_fixture.h"
#include "world/VoxelShape.h"

using namespace objecttest;

namespace {

// Splits carved voxel objects through world->splitObject and checks both sides of the result. Each
// test builds a model or spawns a person, carves a gap so the solid voxels fall into separate
// groups, calls splitObject, then reads the surviving object, the end of the world's object list
// and the particles. Size decides which group stays, except on a body part, where the joint
// decides. Split-off pieces are found through newest(), which relies on new objects being
// appended, so the tests compare the list size before trusting it.
class ObjectSplit : public ObjectWorld {
protected:
    VoxelObject* newest() const { return world->objects.back().get(); }
    int embers() const {
        return int(std::count_if(world->particles.particles.begin(), world->particles.particles.end(),
                                 [](const Particle& p) { return p.fire; }));
    }
};

// Voxel centres of the model within `reach` voxels of a grid point.
int voxelsNear(const VoxelModel& m, const glm::vec3& point, float reach) {
    int n = 0;
    for (int i = 0; i < m.cellCount(); ++i) {
        // The index runs along x first, then y, then z, and the half moves from the cell's corner
        // to its centre. With nx = 4 and ny = 3, cell 17 is x = 1, y = 1, z = 1, so its centre is
        // (1.5, 1.5, 1.5).
        const glm::vec3 c(float(i % m.nx) + 0.5f, float((i / m.nx) % m.ny) + 0.5f, float(i / (m.nx * m.ny)) + 0.5f);
        if (m.voxels[size_t(i)].solid() && glm::length(c - point) < reach) ++n;
    }
    return n;
}

}  // namespace

TEST_F(ObjectSplit, TheLargerHalfStaysAndTheOtherFallsAwayAsALoosePiece) {
    for (const bool largerFirst : {true, false}) {
        SCOPED_TRACE(largerFirst ? "larger half first" : "larger half second");
        // 21 × 5 × 5 voxels cut at one column: halves of 300 and 200.
        VoxelModel m = block(21, 5, 5, MatWood);
        // Gap 12 leaves columns 0..11 (300 voxels) and 13..20 (200); gap 8 leaves 0..7 (200) and
        // 9..20 (300). Running both shows that size picks the group that stays, not its place in
        // the grid.
        const int gap = largerFirst ? 12 : 8;
        carve(m, [&](int x, int, int) { return x == gap; });
        VoxelObject& crate = add(m, glm::vec3(0.0f, 3.0f, 0.0f));
        world->physics.setLinearVelocity(crate.body, glm::vec3(5.0f, 0.0f, 0.0f));
        const float mass = world->physics.mass(crate.body);
        const size_t before = world->objects.size();

        world->splitObject(crate);
        EXPECT_EQ(crate.solidCount, 300);
        EXPECT_EQ(crate.model.countSolid(), 300);
        EXPECT_TRUE(crate.meshDirty);
        EXPECT_FLOAT_EQ(world->physics.mass(crate.body), mass) << "the body keeps its mass";
        // What stays is a full block again, so one box covers it; a shape left over from before
        // the split would still span the gap.
        EXPECT_EQ(shapeBoxCount(world->physics.shape(crate.body)), 1);
        ASSERT_EQ(world->objects.size(), before + 1);

        const VoxelObject& piece = *newest();
        EXPECT_EQ(piece.solidCount, 200);
        EXPECT_EQ(piece.model.nx, 8);
        EXPECT_TRUE(piece.loosePiece);
        EXPECT_TRUE(piece.bleedPoints.empty());
        EXPECT_EQ(world->physics.objectLayer(piece.body), Layers::DEBRIS);
        EXPECT_TRUE(world->physics.isDynamic(piece.body));
        EXPECT_FALSE(world->physics.isContinuous(piece.body));
        // 200 voxels of 0.05 m make 0.025 m³, which at 1100 kg/m³ is 27.5 kg. The piece gets a
        // mass of its own although the crate's is not reduced.
        EXPECT_NEAR(world->physics.mass(piece.body), 200 * 0.05f * 0.05f * 0.05f * 1100.0f, 1e-3f);
        // Where the half was in the crate, carried along with the crate's velocity.
        const float centreX = ((largerFirst ? 13.0f : 0.0f) + 4.0f) * 0.05f - 21 * 0.05f * 0.5f;
        // The crate's body sits at the middle of its 21 columns, x = 0.525 m in the grid. The
        // piece's middle is at column 17 or 4, so it must appear at +0.325 or -0.325 m.
        EXPECT_NEAR(world->physics.bodyPosition(piece.body).x, centreX, 1e-4f);
        // The piece leaves with the crate's 5 m/s plus a push of 0.6 m/s. Only the length of the
        // push is checked, not its direction.
        EXPECT_NEAR(glm::length(world->physics.linearVelocity(piece.body) - glm::vec3(5.0f, 0.0f, 0.0f)), 0.6f, 1e-3f);
    }
}

TEST_F(ObjectSplit, SmallPiecesByTheirSize) {
    struct Case {
        const char* name;
        int voxels;       // the piece cut off a 20 × 5 × 5 block's far end, along x
        int chunks;       // debris chunks it becomes
        bool object;      // a loose object of its own
        bool continuous;  // swept collision for the object
    };
    // The rows straddle two limits: from 2 to 3 voxels a piece turns from one chunk per voxel into
    // an object, and from 39 to 40 the object loses its swept collision.
    const Case cases[] = {
        {"one voxel", 1, 1, false, false},
        {"two voxels", 2, 2, false, false},
        {"three voxels", 3, 0, true, true},
        {"39 voxels", 39, 0, true, true},
        {"40 voxels", 40, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The chunk count below is absolute, so chunks from the previous case have to go first.
        world->particles.clear();
        VoxelModel m = block(30, 5, 5, MatStone);
        // The piece: the first c.voxels cells of columns 25..29, cut off at column 24.
        int left = c.voxels;
        // The lambda keeps state: left counts down as cells are visited. The cells it keeps must
        // touch each other, or the far end would break into several pieces and the counts below
        // would not hold.
        carve(m, [&](int x, int, int) {
            if (x == 24) return true;
            if (x < 25) return false;
            if (left > 0) {
                --left;
                return false;
            }
            return true;
        });
        VoxelObject& object = add(m, glm::vec3(0.0f, 3.0f, 0.0f));
        const size_t before = world->objects.size();
        world->splitObject(object);
        EXPECT_EQ(object.solidCount, 24 * 25);
        EXPECT_EQ(chunks(), c.chunks);
        ASSERT_EQ(world->objects.size(), before + (c.object ? 1 : 0));
        // Without a new object, newest() would return the object that was just split.
        if (c.object) {
            EXPECT_EQ(world->physics.isContinuous(newest()->body), c.continuous);
        }
    }
}

TEST_F(ObjectSplit, BurningSplintersGoUpInAFewEmbers) {
    VoxelModel plank = block(40, 3, 10, MatWood);
    carve(plank, [](int x, int y, int) { return x == 36 || (x > 36 && y > 0); });  // a splinter of 3 × 1 × 10
    VoxelObject& burning = add(plank, glm::vec3(0.0f, 3.0f, 0.0f));
    // One entry on the whole plank is enough to make its splinter burn up; the splinter needs no
    // burning voxel listed separately.
    burning.burningVoxels.push_back(BurningVoxel{0, 0.0f, 5.0f});
    const size_t before = world->objects.size();
    world->splitObject(burning);
    EXPECT_EQ(embers(), 6);
    EXPECT_EQ(world->objects.size(), before) << "the splinter vanishes";
    EXPECT_EQ(burning.model.countSolid(), 36 * 3 * 10);

    // A World crowded with objects sends even a large burning piece up in embers.
    for (int i = 0; i < 451; ++i) add(block(1, 1, 1, MatStone), glm::vec3(float(i % 30) * 0.3f, 6.0f, float(i / 30) * 0.3f));
    world->particles.clear();
    VoxelModel beam = block(40, 5, 5, MatWood);
    carve(beam, [](int x, int, int) { return x == 35; });  // 4 × 5 × 5 = 100 voxels off
    VoxelObject& big = add(beam, glm::vec3(0.0f, 3.0f, 4.0f));
    big.burningVoxels.push_back(BurningVoxel{0, 0.0f, 5.0f});
    // Counted after the beam is added, so an equal count later means that its 100-voxel piece did
    // not become an object.
    const size_t crowd = world->objects.size();
    world->splitObject(big);
    EXPECT_EQ(embers(), 6);
    EXPECT_EQ(world->objects.size(), crowd);
}

TEST_F(ObjectSplit, AnObjectWithNothingLeftIsDestroyed) {
    VoxelObject& object = add(block(3, 3, 3, MatWood));
    carve(object.model, [](int, int, int) { return true; });
    // The object is only marked: the reference is read again on the next line, so splitObject must
    // not free it.
    world->splitObject(object);
    EXPECT_TRUE(object.destroyed);
}

TEST_F(ObjectSplit, AForearmKeepsTheGroupAtItsElbowEvenWhenSmaller) {
    Person& person = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
    VoxelObject& forearm = *person.parts[PartLeftForearm];
    VoxelModel& m = forearm.model;
    glm::vec3 pivot;
    ASSERT_TRUE(person.jointPivot(PartLeftForearm, pivot));
    const glm::vec3 elbow = localToGrid(m, pivot);
    // Cut across the long axis (y) a third of the way from the elbow.
    const bool elbowAtTop = elbow.y > m.ny * 0.5f;
    // With ny = 9 and the elbow at the top, row 6 is cut: rows 7..8 stay with the elbow and 0..5
    // go with the hand. With the elbow at the bottom, row 3 is cut, leaving rows 0..2 and 4..8.
    const int cutRow = elbowAtTop ? m.ny - m.ny / 3 : m.ny / 3;
    carve(m, [&](int, int y, int) { return y == cutRow; });
    int elbowSide = 0, handSide = 0;
    for (int i = 0; i < m.cellCount(); ++i) {
        if (!m.voxels[size_t(i)].solid()) continue;
        const int y = (i / m.nx) % m.ny;
        ((y > cutRow) == elbowAtTop ? elbowSide : handSide) += 1;
    }
    // Precondition of the test: if the elbow side were the larger one, the ordinary size rule
    // would keep it too and the joint rule would go untested.
    ASSERT_LT(elbowSide, handSide);

    world->splitObject(forearm);
    EXPECT_TRUE(person.partJointed[PartLeftForearm]) << "still on its elbow";
    EXPECT_EQ(forearm.solidCount, elbowSide);
    const VoxelObject& hand = *newest();
    EXPECT_EQ(hand.solidCount, handSide);
    EXPECT_EQ(hand.ownerPerson, nullptr);
    ASSERT_EQ(hand.bleedPoints.size(), 1u);
    // The wound grows with the piece up to 60 voxels: 30 voxels give 1.2, and 60 or more give 1.8.
    EXPECT_FLOAT_EQ(hand.bleedPoints[0].strength, float(std::min(handSide, 60)) * 0.02f + 0.6f);
    EXPECT_FLOAT_EQ(hand.bleedPoints[0].seconds, 6.0f);
    EXPECT_EQ(hand.bleedPoints[0].localNormal, glm::vec3(0.0f, 1.0f, 0.0f));
}

TEST_F(ObjectSplit, PartsThatLoseTheirJointVoxelsComeOff) {
    struct Case {
        const char* name;
        int part;     // the part that loses voxels
        int severed;  // the part that comes off
    };
    const Case cases[] = {
        {"a thigh cut away at the hip", PartLeftThigh, PartLeftThigh},
        {"an upper arm without its elbow", PartRightUpperArm, PartRightForearm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Person& person = spawnAt(glm::vec3(0.0f, 0.0f, 4.0f));
        VoxelObject& object = *person.parts[size_t(c.part)];
        glm::vec3 joint;
        // A part hangs on its own pivot, but it also carries the joints of its children. The thigh
        // loses its own pivot, while the upper arm loses the point where the forearm attaches.
        if (c.severed == c.part) ASSERT_TRUE(person.jointPivot(c.part, joint));
        else ASSERT_TRUE(person.jointPointOnParent(c.severed, joint));
        const glm::vec3 at = localToGrid(object.model, joint);
        carve(object.model, [&](int x, int y, int z) { return glm::length(glm::vec3(x, y, z) + glm::vec3(0.5f) - at) < 4.0f; });
        // The check radius is smaller than the 4 voxels carved, so no voxel is left around the
        // joint. Some of the part must still remain, or it would be destroyed instead of severed.
        ASSERT_EQ(voxelsNear(object.model, at, 3.5f), 0);
        ASSERT_GT(object.model.countSolid(), 0);

        world->splitObject(object);
        EXPECT_FALSE(person.partJointed[size_t(c.severed)]);
        EXPECT_NE(person.parts[size_t(c.severed)], nullptr) << "a severed part stays the person's";
        EXPECT_FALSE(object.destroyed);
        if (c.severed != c.part) {
            EXPECT_TRUE(person.partJointed[size_t(c.part)]) << "the arm itself still hangs on";
        }
    }
}
