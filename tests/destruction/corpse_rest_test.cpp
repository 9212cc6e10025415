// Corpses at rest among fallen debris: a dead body lies still and sleeps as a
// whole, on the ground and pinned under a slab a few hundred times its mass (the
// slab's island sleeps with it), and a sleeping corpse still falls when the
// ground under it is dug away and still moves when shot or blasted.
#include "structure_fixture.h"

#include "destruction/Structures.h"

namespace {

class CorpseRest : public StructureWorld {
protected:
    // A civilian who dies standing at `feet` and is left to fall down.
    Person& corpseAt(const glm::vec3& feet) {
        Person& p = spawnAt(feet);
        p.die(*world);
        return p;
    }
    int awakeParts(const Person& p) const {
        int n = 0;
        for (const VoxelObject* part : p.parts)
            if (part != nullptr && world->physics.isActive(part->body)) ++n;
        return n;
    }
    // Seconds of World frames until the corpse and `also` (when given) sleep; a
    // large value when they do not within `limit`.
    float timeToSleep(const Person& p, float limit, BodyId also = kInvalidBodyId) {
        for (int i = 1; i <= int(limit * 60.0f); ++i) {
            run(1);
            const bool alsoAwake = also != kInvalidBodyId && world->physics.isActive(also);
            if (awakeParts(p) == 0 && !alsoAwake) return float(i) * kFrame;
        }
        return 1e9f;
    }
    std::vector<glm::vec3> partPositions(const Person& p) const {
        std::vector<glm::vec3> at;
        for (const VoxelObject* part : p.parts)
            if (part != nullptr) at.push_back(world->physics.bodyPosition(part->body));
        return at;
    }
    // The farthest any part has gone from `before`.
    float farthestMove(const Person& p, const std::vector<glm::vec3>& before) const {
        const std::vector<glm::vec3> now = partPositions(p);
        float most = 0.0f;
        for (size_t i = 0; i < now.size() && i < before.size(); ++i) most = std::max(most, glm::length(now[i] - before[i]));
        return most;
    }
    // A slab of fallen floor, 1.5 × 0.5 × 1 m of concrete fragment (1.4 t), as a
    // collapse leaves one, with its underside `gap` above `top`.
    VoxelObject& slabOver(const glm::vec3& top, float gap) {
        VoxelObjectPtr object = makeVoxelObject();
        object->model = objecttest::block(6, 2, 4, MatConcrete, 0.25f);
        VoxelObject* slab =
            world->addTerrainPiece(std::move(object), top + glm::vec3(0.0f, gap + 0.25f, 0.0f), PieceBody{kFragmentDensity, 0.8f, 0.25f});
        EXPECT_NE(slab, nullptr);
        slab->loosePiece = true;
        return *slab;
    }
    // A block of concrete 4 m square and 1 m high around (-3, -3), standing on the bedrock.
    void pedestal() { build(glm::ivec3(12, 1, 12), glm::ivec3(27, 4, 27), MatConcrete); }
    void digOutPedestal() {
        emptyBox(glm::ivec3(12, 1, 12), glm::ivec3(27, 4, 27));
        world->terrain.rebuildAllChunks(world->physics);
    }
};

}  // namespace

// Once the dying motors are slack and the body has come down, it sleeps within
// a few seconds and not a part moves after that.
TEST_F(CorpseRest, ACorpseOnFlatGroundSleepsAndStaysStill) {
    Person& p = corpseAt(glm::vec3(-3.0f, 0.0f, -3.0f));
    EXPECT_GT(awakeParts(p), 0);
    EXPECT_LT(timeToSleep(p, 10.0f), 6.0f);
    const std::vector<glm::vec3> asleep = partPositions(p);
    for (int i = 0; i < 180; ++i) {
        run(1);
        ASSERT_EQ(awakeParts(p), 0) << "stays asleep, frame " << i;
    }
    EXPECT_EQ(farthestMove(p, asleep), 0.0f);
}

// A slab of 1.4 t dropped onto a lying corpse (parts of 1 to 14 kg) presses its
// parts into the ground; they must not jitter on under it for good: the corpse
// and the slab sleep together, stay asleep, and the slab lies on the body.
TEST_F(CorpseRest, ACorpsePinnedUnderAHeavySlabSleepsWithIt) {
    Person& p = corpseAt(glm::vec3(-3.0f, 0.0f, -3.0f));
    ASSERT_LT(timeToSleep(p, 10.0f), 6.0f);
    const glm::vec3 chest = partPosition(p, PartChest);
    // From 0.1 m up it lands at 1.4 m/s: too slow to strike.
    VoxelObject& slab = slabOver(chest + glm::vec3(0.0f, 0.15f, 0.0f), 0.1f);
    EXPECT_GT(world->physics.mass(slab.body), 1000.0f);
    EXPECT_LT(timeToSleep(p, 10.0f, slab.body), 5.0f);
    const glm::vec3 slabAt = world->physics.bodyPosition(slab.body);
    EXPECT_GT(slabAt.y, 0.25f + 0.05f) << "the slab lies on the body, not on the ground";
    const std::vector<glm::vec3> asleep = partPositions(p);
    for (int i = 0; i < 120; ++i) {
        run(1);
        ASSERT_EQ(awakeParts(p), 0) << "stays asleep, frame " << i;
        ASSERT_FALSE(world->physics.isActive(slab.body)) << "stays asleep, frame " << i;
    }
    EXPECT_EQ(farthestMove(p, asleep), 0.0f);
}

// A sleeping corpse on a block of concrete: whatever disturbs it wakes it, and
// it moves as it would have awake.
TEST_F(CorpseRest, ASleepingCorpseWakesWhenUndermindedShotOrBlasted) {
    struct Case {
        const char* name;
        std::function<void(const Person&)> disturb;
        float moves;  // m, at least, by some part within a second
    };
    const Case cases[] = {
        {"the block under it dug away", [this](const Person&) { digOutPedestal(); }, 0.5f},
        {"a rifle shot into the chest from above",
         [this](const Person& p) {
             const glm::vec3 from = partPosition(p, PartChest) + glm::vec3(0.0f, 3.0f, 0.0f);
             world->traceShot(from, glm::vec3(0.0f, -1.0f, 0.0f), from, weaponTable[2], nullptr, nullptr, 0.0f, 5.0f);
         },
         0.01f},
        {"a grenade's blast beside it",
         [this](const Person& p) {
             world->explode(partPosition(p, PartPelvis) + glm::vec3(1.2f, 0.3f, 0.0f), 1.0f, false, 1.0f);
         },
         0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        pedestal();
        Person& p = corpseAt(glm::vec3(-3.0f, 1.0f, -3.0f));
        ASSERT_LT(timeToSleep(p, 10.0f), 6.0f);
        const std::vector<glm::vec3> asleep = partPositions(p);
        c.disturb(p);
        run(1);
        EXPECT_GT(awakeParts(p), 0) << "woken";
        run(59);
        EXPECT_GT(farthestMove(p, asleep), c.moves);
    }
}
