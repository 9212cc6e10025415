// Life, death and damage: scripted voxel losses and direct calls, and what the
// animal makes of them.
#include <functional>
#include <string>

#include "animals/QuadrupedModel.h"
#include "animals/animal_test_support.h"
#include "audio/Audio.h"
#include "voxel/Materials.h"
#include "weapons/ThrownWeapons.h"

namespace {

// Empties `fraction` of one material's voxels in a part, as a bite through it would.
void removeMaterial(Quadruped& a, int part, uint8_t material, float fraction) {
    VoxelObject& o = *a.parts[size_t(part)];
    // Rounds up, so at least the asked share goes: 0.6 of 7 voxels is 4.2 and removes 5.
    const int remove = int(std::ceil(float(countMaterial(o.model, material)) * fraction));
    int removed = 0;
    for (Voxel& v : o.model.voxels)
        if (removed < remove && v.material == material) {
            v = Voxel{};
            removed += 1;
        }
    // The voxels were written directly, so the object's count of solid ones has to be lowered by
    // hand to match.
    o.solidCount -= removed;
}

}  // namespace

// Shared tools for the life tests: a record of the sounds started, a count of booked kills, a wait
// measured in simulated seconds and a ready-made spear hit.
class AnimalLife : public AnimalWorld {
protected:
    // The world holds a pointer to this fixture's audio member, so it is detached first, while
    // both still exist; the base class clears up after that.
    void TearDown() override {
        world->setAudio(nullptr);
        AnimalWorld::TearDown();
    }
    // From here on every sound started is noted in `played`.
    void listen() {
        // Notes only the id and ignores where and how loud. Tests clear `played` themselves when
        // earlier sounds must not count.
        audio.hook = [this](Sfx id, std::optional<glm::vec3>, float, bool) { played.push_back(id); };
        world->setAudio(&audio);
    }
    Audio audio;
    std::vector<Sfx> played;

    // Counts every entry with that victim name, earlier ones included, so callers compare the
    // counts before and after.
    int killsBooked(const char* name) const {
        int n = 0;
        for (const KillFeedEntry& e : world->feedback.killFeed) n += e.victim == name;
        return n;
    }
    // Sub-steps until the predicate holds; the seconds taken, or -1 past the limit.
    float secondsUntil(float limit, const std::function<bool()>& done) {
        // The condition is tested before each tick: 0 means it already held, and a limit of 4 s
        // allows 240 ticks.
        for (int n = 0; n <= int(limit * 60.0f); ++n) {
            if (done()) return float(n) / 60.0f;
            tick(1);
        }
        // Negative, so a caller that expects more than 0 fails on a timeout too.
        return -1.0f;
    }
    // A spear arriving at the part along +x.
    void spear(Quadruped& a, int part) {
        // Builds the hit by hand at the part's own position and skips the flight, so the chosen
        // part is struck for certain.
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
    // The losses are shares of these counts, so an animal without brain or heart voxels would make
    // the test meaningless.
    ASSERT_GT(brain.brainVoxels, 0);
    ASSERT_GT(heart.heartVoxels, 0);
    removeMaterial(brain, QuadHead, MatBrain, 0.6f);
    removeMaterial(heart, QuadChest, MatHeart, 0.6f);
    // A single tick is enough for the animal to notice both losses: the brain kills now, the heart
    // only starts its countdown.
    tick(1);
    EXPECT_TRUE(brain.dead);
    EXPECT_FALSE(heart.dead);
    EXPECT_GE(heart.deathCountdown, 1.4f);
    EXPECT_LE(heart.deathCountdown, 3.5f);
    // The limit lies above the longest countdown of 3.5 s. The bounds below are 0.1 s wider than
    // the countdown's own range, which leaves room for whole ticks.
    const float t = secondsUntil(4.0f, [&] { return heart.dead; });
    EXPECT_GT(t, 1.3f);
    EXPECT_LT(t, 3.6f);
}

TEST_F(AnimalLife, AShotLegBreaksTheAnimalFallsBleedsAndNeverRises) {
    sendPlayerAway();
    Quadruped& deer = spawn(deerSpecies(), field(0.0f, 0.0f));
    // Carves the middle segment of leg 2 and calls nothing that breaks the leg or knocks the deer
    // down; both must follow from the lost voxels within two ticks.
    deer.carvePart(*world, quadLegPart(2, 1), 0.5f);
    tick(2);
    EXPECT_TRUE(deer.brokenLeg[2]);
    EXPECT_TRUE(deer.limp);
    EXPECT_FALSE(deer.dead);
    // 5 s more, time in which an unhurt animal could have risen.
    tick(300);
    EXPECT_TRUE(deer.limp);
    EXPECT_GE(deer.bleeding, 0.035f);
    deer.health = 0.36f;
    // The answer is above 0 only if the deer was alive at the start of the wait and died during
    // it: 0 would mean dead already, -1 still alive after 5 s.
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
    // The two bitten rows lie either side of 12 s: a bite 11 s old still takes the kill from the
    // player, one 13 s old no longer does.
    const Case cases[] = {{"plain", -1.0f, false, 1}, {"god mode", -1.0f, true, 0},
                          {"bitten 11 s before", 11.0f, false, 0}, {"bitten 13 s before", 13.0f, false, 1}};
    float x = -6.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Quadruped& pig = spawn(pigSpecies(), field(x, 0.0f));
        x += 3.0f;
        // Old enough for the bite to lie in the pig's own past: 20 - 13 gives a bite at age 7.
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
    // One spear for each outcome: a leg wound kills the rabbit but only breaks the deer's leg, a
    // head wound kills the cow, and a chest wound starts a countdown.
    spear(rabbit, quadLegPart(0, 1));
    spear(deer, quadLegPart(3, 0));
    spear(cow, QuadChest);
    spear(head, QuadHead);
    EXPECT_TRUE(rabbit.dead);  // under 15 kg any wound kills
    EXPECT_FALSE(deer.dead);
    EXPECT_TRUE(deer.brokenLeg[3]);
    EXPECT_TRUE(head.dead);
    EXPECT_GE(cow.deathCountdown, 0.79f);
    // 0.1 s for the deer to fall on its broken leg; the cow's countdown runs on meanwhile.
    tick(6);
    spear(cow, QuadChest);
    // However long the first spear had left the cow, the second allows at most 0.8 s.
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
        // The blast goes off at 0.6 of the hip height, inside the body, where no sideways
        // direction is left and the throw is purely upward.
        const glm::vec3 centre = a->position + glm::vec3(0.0f, 0.6f * a->species->rearHeight, 0.0f);
        world->blastQuadrupeds(centre, 5.0f, 1.0f, false);
    }
    // At the centre: straight up at (4 + 2.5 + 13) times the mass factor.
    EXPECT_NEAR(rabbit.impulse.y, 19.5f * 1.5f, 0.01f);
    // The mass factor is 1.5 for the rabbit and 0.25 for the cow, so the same blast gives 29.25
    // upward to one and 4.875 to the other.
    EXPECT_NEAR(cow.impulse.y, 19.5f * 0.25f, 0.01f);
    EXPECT_TRUE(rabbit.limp && cow.limp);

    statue.freeze(*world);
    EXPECT_TRUE(statue.dead && statue.frozen && !statue.limp);
    // Freezing kills without going limp: the bodies are not dynamic, so the dead deer keeps its
    // pose.
    EXPECT_FALSE(world->physics.isDynamic(statue.parts[QuadChest]->body));
    EXPECT_FLOAT_EQ(statue.parts[QuadHead]->tint.z, 1.9f);
    tick(30);
    EXPECT_FALSE(statue.limp);  // a statue stands
    // Set off 1 m to the side. The statue turns into a ragdoll, and its death and tint must
    // outlast the change.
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
    // The two calls differ only in the last argument: with 1 the sheep dies about a second later,
    // with 0 it gets up again.
    struck.hurt(*world, 1.0f, 1);
    stunned.hurt(*world, 1.0f, 0);
    EXPECT_TRUE(struck.limp && stunned.limp);
    const float death = secondsUntil(2.0f, [&] { return struck.dead; });
    EXPECT_GT(death, 0.9f);
    EXPECT_LT(death, 1.2f);
    // This wait starts after the first one, so the time counts from the struck sheep's death and
    // not from the blow. More than 0 means the stunned sheep was still down then.
    const float up = secondsUntil(6.0f, [&] { return !stunned.limp; });
    EXPECT_GT(up, 0.0f);
    EXPECT_FALSE(stunned.dead);
    // Getting up, the parts blend into the standing pose over 0.55 s.
    EXPECT_LT(stunned.getUpBlend, 0.1f);
    // 34 ticks are 0.567 s, just past the 0.55 s blend; then the bodies follow the pose again and
    // are no longer dynamic.
    tick(34);
    EXPECT_FLOAT_EQ(stunned.getUpBlend, 1.0f);
    EXPECT_FALSE(world->physics.isDynamic(stunned.parts[QuadRear]->body));
}

// ---------------------------------------------------------------------------
// Vehicles
// ---------------------------------------------------------------------------
TEST_F(AnimalLife, ACarKnocksDownKillsOrOnlyTopplesAFrozenStatue) {
    sendPlayerAway();
    listen();
    struct Case {
        const char* what;
        bool frozen, kill;
        bool dead, queued;  // dead afterwards; a knock-back queued
    };
    // The statue's row expects death without a killing blow because freezing has already killed
    // the pig. It topples, but no knock-back is queued.
    const Case cases[] = {{"knocked over", false, false, false, true},
                          {"run down", false, true, true, true},
                          {"frozen statue", true, false, true, false}};
    const glm::vec3 car(9.0f, 0.0f, 0.0f);
    float x = -6.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Quadruped& pig = spawn(pigSpecies(), field(x, 0.0f));
        x += 5.0f;
        if (c.frozen) pig.freeze(*world);
        // Cleared after the freeze, so only sounds started by the car are judged.
        played.clear();
        // No tick follows, so the queued impulse can be read before the physics uses it up.
        pig.hitByVehicle(*world, car, c.kill, false);
        EXPECT_TRUE(pig.limp);
        EXPECT_EQ(pig.dead, c.dead);
        EXPECT_EQ(pig.impulsePending, c.queued);
        const bool cried = std::find(played.begin(), played.end(), Sfx(pigSpecies()->hurtSound)) != played.end();
        EXPECT_EQ(cried, !c.frozen) << "a statue does not cry";
        if (c.queued) {
            // The queued impulse is the car's velocity itself, not scaled by the pig's mass.
            EXPECT_EQ(pig.impulse, car);
            EXPECT_TRUE(pig.impulseToss);
        }
        if (!c.dead) {
            EXPECT_GE(pig.downTimer, 3.5f);
            EXPECT_GE(pig.pain, 40.0f);
            EXPECT_TRUE(pig.alarmed);
            // The threat is placed one second of the car's travel behind the pig, here 9 m back
            // along x, so a later flight leads away from where the car came.
            EXPECT_EQ(pig.threat, pig.position - car);
        }
        if (c.frozen) {
            EXPECT_FLOAT_EQ(pig.parts[QuadHead]->tint.z, 1.9f) << "keeps its icy tint";
        }
    }
}

TEST_F(AnimalLife, ACarCutsAHorseInTwoWithRawCutFacesOnBothHalves) {
    sendPlayerAway();
    listen();
    Quadruped& horse = spawn(horseSpecies(), field(0.0f, 0.0f));
    // Without this the check after the hit could pass on a horse whose halves were never joined.
    ASSERT_NE(horse.joints[QuadChest], kInvalidConstraintId);
    // Copies, because the hit recolours the live models in place and the test compares voxel by
    // voxel.
    const VoxelModel chestBefore = horse.parts[QuadChest]->model;
    const VoxelModel rearBefore = horse.parts[QuadRear]->model;
    // The last argument asks for the cut; the call before the table's cases in the test above
    // passes false and leaves the body whole.
    horse.hitByVehicle(*world, glm::vec3(0.0f, 0.0f, 25.0f), true, true);
    EXPECT_EQ(horse.joints[QuadChest], kInvalidConstraintId) << "nothing joins the halves";
    EXPECT_NE(std::find(played.begin(), played.end(), Sfx::blood_squirt), played.end());
    EXPECT_NE(std::find(played.begin(), played.end(), Sfx::bone_crack), played.end());

    // Only voxels at the cut face change colour, to bone or raw red; none is
    // removed and no material changes.
    struct Half {
        const char* what;
        const VoxelModel& before;
        const VoxelObject& after;
        float faceZ;  // the cut face in grid units: the chest's back, the rear body's front
    };
    // The halves met where the chest's z = 0 layer touches the rear body's last layer, so the face
    // is at 0 for one and at nz for the other.
    const Half halves[] = {{"chest", chestBefore, *horse.parts[QuadChest], 0.0f},
                           {"rear", rearBefore, *horse.parts[QuadRear], float(rearBefore.nz)}};
    for (const Half& h : halves) {
        SCOPED_TRACE(h.what);
        const VoxelModel& after = h.after.model;
        ASSERT_EQ(after.voxels.size(), h.before.voxels.size());
        EXPECT_TRUE(h.after.meshDirty);
        int raw = 0;
        for (int z = 0; z < after.nz; ++z)
            for (int y = 0; y < after.ny; ++y)
                for (int x = 0; x < after.nx; ++x) {
                    const size_t i = size_t(after.index(x, y, z));
                    const Voxel &was = h.before.voxels[i], &is = after.voxels[i];
                    // Checked for every voxel before the unchanged ones are skipped, so a removed
                    // or swapped voxel anywhere in either half fails.
                    EXPECT_EQ(was.material, is.material);
                    const bool recoloured = was.r != is.r || was.g != is.g || was.b != is.b;
                    if (!recoloured) continue;
                    // Distance in voxels from the centre of the cut face.
                    const float dz = float(z) + 0.5f - h.faceZ;
                    // Adding 0.5 measures from voxel centres. With even sizes the nearest centre
                    // is half a voxel off on each axis, which makes d = 0.87 and still falls under
                    // the 0.9 limit below.
                    const float dx = float(x) + 0.5f - 0.5f * float(after.nx), dy = float(y) + 0.5f - 0.5f * float(after.ny);
                    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
                    EXPECT_LE(d, 2.61f) << "recoloured away from the cut";
                    if (d > 0.9f) continue;  // nearly the full raw colour within 0.9 voxels
                    raw += 1;
                    const glm::vec3 c = glm::vec3(is.r, is.g, is.b) / 255.0f;
                    if (is.material == MatBone) {
                        EXPECT_NEAR(c.r, 0.89f, 0.03f);
                    } else {
                        // Flesh varies in its red but has hardly any green, so the check is a
                        // range where bone has one pale value.
                        EXPECT_GE(c.r, 0.39f);
                        EXPECT_LE(c.r, 0.61f);
                        EXPECT_LE(c.g, 0.11f);
                    }
                }
        // The colour checks run only on recoloured voxels, so a cut that painted nothing would
        // otherwise pass them all.
        EXPECT_GT(raw, 0) << "the face's centre is raw";
    }
}

// ---------------------------------------------------------------------------
// Knock-downs by disasters and god tools
// ---------------------------------------------------------------------------
TEST_F(AnimalLife, BlackHolesTornadoesAndGodRopesKnockAnimalsDown) {
    sendPlayerAway();
    struct Case {
        const char* what;
        std::function<void(Quadruped&)> strike;
    };
    // Starts 3 m above the chest's body, so a ray cast straight down meets the animal.
    const auto fromAbove = [](const Quadruped& a, const World& w) {
        return w.physics.bodyPosition(a.parts[QuadChest]->body) + glm::vec3(0.0f, 3.0f, 0.0f);
    };
    const glm::vec3 down(0.0f, -1.0f, 0.0f);
    const Case cases[] = {
        {"black hole", [&](Quadruped& a) {
             world->spawnBlackHole(a.position + glm::vec3(3.0f, 0.0f, 0.0f));
             // Updated by hand for a single frame, so nothing but the hole can have thrown the
             // sheep down.
             world->updateBlackHoles(kFrame);
         }},
        {"tornado", [&](Quadruped& a) {
             // A fatal assert leaves only this lambda; the loop goes on and the limp check then
             // fails as well.
             ASSERT_TRUE(world->startTornado());
             world->disasters.tornado.age = 10.0f;  // full strength
             world->disasters.tornado.position = a.position + glm::vec3(4.0f, 0.0f, 0.0f);
             world->updateTornado(kFrame);
         }},
        {"god hang", [&](Quadruped& a) {
             // The last argument picks the kind of rope: 0 hangs, 1, used in the next test, nails.
             world->godHangOrNail(fromAbove(a, *world), down, 0);
             EXPECT_EQ(world->ropeCount(), 1) << "the limp part takes the rope";
         }},
        {"god tether", [&](Quadruped& a) {
             world->startGodTether(fromAbove(a, *world), down);
             EXPECT_TRUE(world->god.tether.active) << "the limp part takes the tether";
         }},
    };
    // No time passes between the cases, so one case's vortex leaves the next sheep alone.
    float x = -5.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Quadruped& sheep = spawn(sheepSpecies(), field(x, 0.0f));
        x += 3.0f;
        ASSERT_FALSE(sheep.limp);
        c.strike(sheep);
        EXPECT_TRUE(sheep.limp);
        EXPECT_FALSE(sheep.dead);
        EXPECT_GE(sheep.downTimer, 1.9f);
    }
}

TEST_F(AnimalLife, AnAnimalNailedInGodModeStaysDown) {
    sendPlayerAway();
    world->god.godMode = true;
    Quadruped& nailed = spawn(sheepSpecies(), field(-3.0f, 0.0f));
    Quadruped& loose = spawn(sheepSpecies(), field(3.0f, 0.0f));
    const glm::vec3 above = world->physics.bodyPosition(nailed.parts[QuadChest]->body) + glm::vec3(0.0f, 3.0f, 0.0f);
    world->godHangOrNail(above, glm::vec3(0.0f, -1.0f, 0.0f), 1);
    ASSERT_EQ(world->ropeCount(), 1);
    // The sheep beside it is the control: its rising shows that 8 s is long enough and that god
    // mode alone keeps nothing down.
    loose.knockDown(*world, 3.0f);
    tick(60 * 8);
    EXPECT_TRUE(nailed.limp) << "a nailed animal never gets up";
    EXPECT_FALSE(loose.limp) << "a knocked-down sheep is up again within 8 s";
}

TEST_F(AnimalLife, AnAnimalHeldByAHandATetherOrATieDoesNotGetUp) {
    sendPlayerAway();
    struct Case {
        const char* what;
        std::function<void(BodyId)> hold;
        bool staysDown;
    };
    // Each row writes the god tools' state directly, so getting up has to consult all three kinds
    // of hold. The first row shows the sheep does rise when free.
    const Case cases[] = {
        {"nothing holds it", [](BodyId) {}, false},
        {"a god hand", [&](BodyId b) { world->god.hands[1].active = true, world->god.hands[1].body = b; }, true},
        {"the tether", [&](BodyId b) { world->god.tether.active = true, world->god.tether.body = b; }, true},
        {"a tie", [&](BodyId b) {
             RopeTie tie;
             tie.body = b;
             world->god.ropeTies.push_back(tie);
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Quadruped& sheep = spawn(sheepSpecies(), field(0.0f, 0.0f));
        // Half a second down against 5 s of waiting, so only a hold can explain a sheep that is
        // still limp.
        sheep.knockDown(*world, 0.5f);
        // Held by a leg, as a rope round it would hold it.
        c.hold(sheep.parts[size_t(quadLegPart(0, 2))]->body);
        tick(60 * 5);
        EXPECT_EQ(sheep.limp, c.staysDown);
        // All holds are dropped before the bodies go, so none names a removed body or carries over
        // to the next sheep, which spawns on the same spot.
        world->god.hands[1] = GodHand{};
        world->god.tether = GodTether{};
        world->god.ropeTies.clear();
        sheep.removeBodies(*world);
        world->purgeRemovedObjects();
    }
}
