// Corpses at rest among fallen debris: a dead body lies still and sleeps as a
// whole, on the ground and pinned under a slab a few hundred times its mass (the
// slab's island sleeps with it), and a sleeping corpse still falls when the
// ground under it is dug away and still moves when shot or blasted. A corpse
// that goes nowhere while a limb flails on is stilled as a whole.
#include "structure_fixture.h"

#include "destruction/PieceRest.h"
#include "destruction/Structures.h"
#include "people/CorpseRest.h"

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
    // A slab of fallen floor 0.5 m thick and 1 m deep, about `length` long
    // across x, of concrete fragment, centred at `centre`, resting as a
    // collapse's fallen pieces rest.
    VoxelObject& slabAcross(const glm::vec3& centre, float length) {
        const int cells = int(std::ceil(length / 0.25f));
        VoxelObjectPtr object = makeVoxelObject();
        object->model = objecttest::block(cells, 2, 4, MatConcrete, 0.25f);
        BodySpec spec;
        spec.halfExtents = glm::vec3(0.125f * float(cells), 0.25f, 0.5f);
        spec.position = centre;
        spec.mass = voxelMass(cells * 2 * 4, 0.25f, kFragmentDensity);
        spec.friction = 0.8f;
        spec.restitution = 0.1f;
        spec.linearDamping = 0.05f;
        spec.angularDamping = 0.25f;
        VoxelObject* slab = world->addObject(std::move(object), spec);
        EXPECT_NE(slab, nullptr);
        slab->loosePiece = true;
        restLikeAFallenPiece(world->physics, slab->body);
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

// A lying corpse (parts of 1 to 14 kg) with a slab of fallen floor of 2.4 t
// over its chest, held up on both sides by rubble a little lower than the
// chest: the chest is pressed into the ground by a body over a hundred times
// its mass, as under a collapsed house. It must not jitter on under it for
// good: the corpse and the slab sleep together and stay asleep.
TEST_F(CorpseRest, ACorpsePinnedUnderAHeavySlabSleepsWithIt) {
    Person& p = corpseAt(glm::vec3(-3.0f, 0.0f, -3.0f));
    ASSERT_LT(timeToSleep(p, 10.0f), 6.0f);
    const glm::vec3 chest = partPosition(p, PartChest);
    float left = chest.x, right = chest.x;
    for (const glm::vec3& at : partPositions(p)) {
        left = std::min(left, at.x);
        right = std::max(right, at.x);
    }
    // Two blocks of rubble 0.4 m wide beside the body, 1 m long across the chest.
    const float top = chest.y + 0.04f;
    for (const float x : {left - 0.45f, right + 0.45f}) {
        BodySpec block;
        block.motionType = Motion::Static;
        block.layer = Layers::NON_MOVING;
        block.halfExtents = glm::vec3(0.2f, 0.5f * top, 0.5f);
        block.position = glm::vec3(x, 0.5f * top, chest.z);
        ASSERT_NE(world->physics.createBody(block), kInvalidBodyId);
    }
    VoxelObject& slab = slabAcross(glm::vec3(0.5f * (left + right), top + 0.3f, chest.z), right - left + 1.3f);
    EXPECT_GT(world->physics.mass(slab.body), 2000.0f);
    EXPECT_LT(timeToSleep(p, 10.0f, slab.body), 5.0f);
    const glm::vec3 slabAt = world->physics.bodyPosition(slab.body);
    EXPECT_GT(slabAt.y, top + 0.24f) << "the slab lies on the rubble and the body";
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
        {"a rifle shot through the head from the side",
         [this](const Person& p) {
             const glm::vec3 from = partPosition(p, PartHead) + glm::vec3(3.0f, 0.0f, 0.0f);
             world->traceShot(from, glm::vec3(-1.0f, 0.0f, 0.0f), from, weaponTable[2], nullptr, nullptr, 0.0f, 5.0f);
         },
         0.05f},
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

// The stay rule on its own, with three boxes on the ground for a corpse's parts
// (two of 8 kg and a foot of 1 kg): the foot flails, its speed set every frame
// as the ground's lift sets a foot pressed into it, so it never rests by drift.
// While the body goes nowhere it is stilled and put to sleep after the stay
// time; sliding off as a whole, it never is.
TEST(CorpseStay, ACorpseGoingNowhereWhileALimbFlailsIsStilled) {
    struct Case {
        const char* name;
        glm::vec3 slide;  // every part's speed, m/s
        bool stilled;
    };
    const Case cases[] = {
        {"a foot flails, the body stays", glm::vec3(0.0f), true},
        {"the whole body slides off at 0.6 m/s", glm::vec3(0.6f, 0.0f, 0.0f), false},
    };
    constexpr float kStep = 1.0f / 60.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Physics physics;
        ASSERT_TRUE(physics.init());
        BodySpec ground;
        ground.motionType = Motion::Static;
        ground.layer = Layers::NON_MOVING;
        ground.halfExtents = glm::vec3(20.0f, 0.5f, 20.0f);
        ground.position = glm::vec3(0.0f, -0.5f, 0.0f);
        physics.createBody(ground);
        std::vector<VoxelObjectPtr> owned;
        std::vector<VoxelObject*> parts;
        for (const float half : {0.1f, 0.1f, 0.05f}) {
            BodySpec spec;
            spec.halfExtents = glm::vec3(half);
            spec.position = glm::vec3(0.3f * float(parts.size()), half, 0.0f);
            owned.push_back(makeVoxelObject());
            owned.back()->body = physics.createBody(spec);
            parts.push_back(owned.back().get());
        }
        setCorpseRest(physics, parts, true);
        float stay = 0.0f;
        float stilledAt = -1.0f;
        for (int i = 1; i <= 240 && stilledAt < 0.0f; ++i) {
            for (const VoxelObject* part : parts)
                if (glm::length(c.slide) > 0.0f) physics.setLinearVelocity(part->body, c.slide);
            physics.setLinearVelocity(parts[2]->body, glm::vec3(0.0f, (i % 2 == 1 ? 2.0f : -2.0f), 0.0f));
            physics.step(kStep);
            settleCorpseParts(physics, parts, stay, kStep);
            bool awake = false;
            for (const VoxelObject* part : parts) awake = awake || physics.isActive(part->body);
            if (!awake) stilledAt = float(i) * kStep;
        }
        if (c.stilled) {
            EXPECT_GE(stilledAt, kCorpseStayTime);
            EXPECT_LT(stilledAt, kCorpseStayTime + 0.25f);
            for (const VoxelObject* part : parts) EXPECT_EQ(glm::length(physics.linearVelocity(part->body)), 0.0f);
        } else {
            EXPECT_LT(stilledAt, 0.0f) << "stilled at " << stilledAt << " s";
        }
        physics.shutdown();
    }
}
