// Bodies fallen off the map: a corpse and a loose fragment far below the grid
// are taken away and every reference to them reads null after the sweep; the
// living, props and anything short of the removal depth stay; and a corpse and a
// fragment pushed over the map's edge are gone within a few seconds of frames.
#include <algorithm>
#include <vector>

#include "destruction/FallenBodies.h"
#include "destruction/object_fixture.h"

namespace {

class FallenBodies : public ObjectWorld {
protected:
    // Moves every part of the person by the same offset, so that its highest
    // part's centre lands at `top` and its middle at (x, z).
    void placePerson(Person& p, float x, float z, float top) {
        float highest = -1.0e9f;
        glm::vec3 middle(0.0f);
        int count = 0;
        for (const VoxelObject* part : p.parts) {
            if (part == nullptr) continue;
            const glm::vec3 at = world->physics.bodyPosition(part->body);
            highest = std::max(highest, at.y);
            middle += at;
            ++count;
        }
        middle /= float(std::max(count, 1));
        const glm::vec3 offset(x - middle.x, top - highest, z - middle.z);
        for (const VoxelObject* part : p.parts)
            if (part != nullptr) world->physics.setPosition(part->body, world->physics.bodyPosition(part->body) + offset);
    }
    Person& corpse(const glm::vec3& at) {
        Person& p = spawnAt(at);
        p.die(*world);
        return p;
    }
    VoxelObject& fragment(const glm::vec3& at) {
        VoxelObject& piece = add(objecttest::block(4, 4, 4, MatConcrete), at);
        piece.loosePiece = true;
        return piece;
    }
    std::vector<Ref<VoxelObject>> partRefs(const Person& p) const {
        std::vector<Ref<VoxelObject>> refs;
        for (VoxelObject* part : p.parts)
            if (part != nullptr) refs.emplace_back(part);
        return refs;
    }
    static bool allGone(const std::vector<Ref<VoxelObject>>& refs) {
        return std::none_of(refs.begin(), refs.end(), [](const Ref<VoxelObject>& r) { return bool(r); });
    }
    float gridBottom() const { return world->terrain.origin.y; }
    void sweep() {
        world->purgeRemovedObjects();
        world->purgeRemovedPeople();
    }
};

}  // namespace

TEST_F(FallenBodies, OnlyTheDeadAndTheLooseFarBelowTheGridAreTakenAway) {
    ASSERT_FLOAT_EQ(fallenBodyFloor(*world), gridBottom() - kFallenBodyDepth);
    struct Case {
        const char* name;
        float depth;  // of the highest point, below the grid's bottom
        bool taken;
    };
    const Case cases[] = {
        {"just under the grid", 1.0f, false},
        {"short of the removal depth", kFallenBodyDepth - 5.0f, false},
        {"past the removal depth", kFallenBodyDepth + 5.0f, true},
    };
    float x = -60.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float top = gridBottom() - c.depth;
        Person& dead = corpse(glm::vec3(10.0f, 0.0f, 4.0f));
        placePerson(dead, x, 0.0f, top);
        Person& alive = spawnAt(glm::vec3(12.0f, 0.0f, 4.0f));
        placePerson(alive, x, 5.0f, top);
        VoxelObject& piece = fragment(glm::vec3(x, top, 10.0f));
        VoxelObject& prop = add(objecttest::block(4, 4, 4, MatWood), glm::vec3(x, top, 15.0f));
        x -= 5.0f;

        const Ref<Person> deadRef(&dead), aliveRef(&alive);
        const std::vector<Ref<VoxelObject>> deadParts = partRefs(dead);
        const Ref<VoxelObject> pieceRef(&piece), propRef(&prop);
        EXPECT_EQ(removeFallenBodies(*world), c.taken ? 2 : 0);
        sweep();
        EXPECT_EQ(!deadRef, c.taken);
        EXPECT_EQ(allGone(deadParts), c.taken) << "the corpse's parts go with it";
        EXPECT_EQ(!pieceRef, c.taken);
        EXPECT_TRUE(aliveRef) << "the living stay";
        EXPECT_TRUE(propRef) << "props stay";
        if (!c.taken) {
            EXPECT_TRUE(deadRef->dead && deadRef->hasAnyPart()) << "untouched";
        }
        world->removeAllPeople();
        world->destroyObject(pieceRef.get());
        world->destroyObject(propRef.get());
        sweep();
    }
}

TEST_F(FallenBodies, ACorpseWithAPartAboveTheRemovalDepthStaysWhole) {
    Person& dead = corpse(glm::vec3(10.0f, 0.0f, 4.0f));
    placePerson(dead, -60.0f, 0.0f, fallenBodyFloor(*world) - 1.0f);
    VoxelObject& head = *dead.parts[PartHead];
    world->physics.setPosition(head.body, glm::vec3(-60.0f, fallenBodyFloor(*world) + 1.0f, 0.0f));
    const Ref<Person> ref(&dead);
    EXPECT_EQ(removeFallenBodies(*world), 0);
    sweep();
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->parts[PartHead], &head);
}

// Over the edge of the 64 m test map: the fall from the floor to the removal
// depth takes some 3.4 s, and the sweep runs once a second.
TEST_F(FallenBodies, ACorpseAndAFragmentPushedOverTheEdgeAreGoneWithinSeconds) {
    const float edge = world->terrain.origin.x + float(world->terrain.nx) * world->terrain.voxelSize;
    Person& dead = corpse(glm::vec3(edge - 2.0f, 0.0f, 4.0f));
    placePerson(dead, edge + 2.0f, 4.0f, 1.5f);
    for (const VoxelObject* part : dead.parts)
        if (part != nullptr) world->physics.setLinearVelocity(part->body, glm::vec3(3.0f, 0.0f, 0.0f));
    VoxelObject& piece = fragment(glm::vec3(edge + 2.0f, 1.0f, -4.0f));
    world->physics.setLinearVelocity(piece.body, glm::vec3(3.0f, 0.0f, 0.0f));

    const Ref<Person> deadRef(&dead);
    const std::vector<Ref<VoxelObject>> deadParts = partRefs(dead);
    const Ref<VoxelObject> pieceRef(&piece);
    bool sawUnderTheGrid = false;
    int frames = 0;
    for (; frames < 8 * 60 && (deadRef || pieceRef); ++frames) {
        if (const VoxelObject* p = pieceRef.get(); p != nullptr && !p->destroyed)
            sawUnderTheGrid = sawUnderTheGrid || world->physics.bodyPosition(p->body).y < gridBottom();
        run(1);
    }
    EXPECT_TRUE(sawUnderTheGrid) << "nothing caught them past the edge";
    EXPECT_FALSE(deadRef) << "after " << frames << " frames";
    EXPECT_TRUE(allGone(deadParts));
    EXPECT_FALSE(pieceRef) << "after " << frames << " frames";
    // At 3 s the fall has covered some 44 m: they were left alone under the grid
    // until they had passed the removal depth.
    EXPECT_GT(frames, 3 * 60);
    for (const PersonPtr& p : world->people.list) EXPECT_NE(p.get(), &dead);
}
