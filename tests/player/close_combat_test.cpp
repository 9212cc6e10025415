// The player's close combat on a headless World: who can be grabbed as a human
// shield, his team holding its fire, smashes into a wall and the floor, the
// pistol grab, grenades thrown back, heavy punches to the head, the guard, and
// the machete: its blade on terrain, the stuck blade's tug schedule, walking
// away, a weapon switch, and limbs torn out by the pull-out.
#include <memory>
#include <vector>

#include "animals/AnimalKinds.h"
#include "animals/Quadruped.h"
#include "player/combat/MeleeRules.h"
#include "player/player_test_support.h"
#include "voxel/Materials.h"

namespace {

// These are the ids that setWeaponId takes. kMachete also indexes weaponView.weaponGrip in a
// third-person test below, so it cannot be renumbered as a local label.
constexpr int kPistol = 0, kRifle = 2, kFists = 22, kMachete = 29;
constexpr int kHostage = 5, kTerrorist = 2;

// Takes a plain function pointer, so the lambdas handed to it cannot capture. The input starts at
// its defaults, so only the key set here is down, and the next bare frame() lets it go again.
PlayerInput pressed(void (*set)(PlayerInput&)) {
    PlayerInput input;
    set(input);
    return input;
}

}  // namespace

// Fixture of all the tests here. Most of them skip the animation leading up to a moment: they
// write the live combat state or call one World step directly, then read counters and state back.
// Counters add up within a test, so loops compare them with a value taken before the action.
class CloseCombat : public PlayerWorld {
protected:
    void SetUp() override {
        // The base setup goes first, so the two settings below are laid over its result and not
        // overwritten by it.
        PlayerWorld::SetUp();
        world->options.announcerOn = true;
        world->weapons.ownedWeapons.fill(true);
    }

    // A person standing still `distance` m ahead (-z), looked at in the chest.
    Person& inFront(float distance = 1.1f, int preset = kHostage, bool zombie = false) {
        Person& p = spawnAt(P + glm::vec3(0.0f, 0.0f, -distance), preset, zombie);
        // The chest position is read after these ticks, so the aim meets the body where it stands
        // by then and not in its spawn pose.
        tick(2);
        world->lookAtPoint(partPosition(p, PartChest));
        return p;
    }
    // The target has the eye's own height, so the pitch is zero wherever the player stands. Tests
    // use it to undo the chest aim that inFront leaves behind.
    void lookLevel() { world->lookAtPoint(world->eyePosition() + glm::vec3(0.0f, 0.0f, -5.0f)); }
    void frame(const PlayerInput& input = PlayerInput{}) { world->update(kFrame, input); }
    void clearPeople() {
        // The pointers are copied out first, because removing people while walking people.list
        // could invalidate the loop. A Person& from inFront must not be used after this call.
        std::vector<Person*> all;
        for (const auto& p : world->people.list) all.push_back(p.get());
        for (Person* p : all) world->removePerson(*p);
        run(1);
    }
    // Both accessors return references into the World, so writing through them, as with
    // shield().holdTime, changes what the next call reads.
    HumanShieldState& shield() { return world->closeCombat.shield; }
    StuckMachete& machete() { return world->closeCombat.machete; }
};

// ---------------------------------------------------------------------------
// Human shield
// ---------------------------------------------------------------------------
TEST_F(CloseCombat, ShieldCandidates) {
    const struct {
        const char* what;
        void (*prepare)(World&, Person&);
        bool grabbed;
    } cases[] = {
        {"standing", [](World&, Person&) {}, true},
        {"dead", [](World& w, Person& p) { p.die(w); }, true},
        {"frozen", [](World&, Person& p) { p.frozen = true; }, false},
        {"head cut off", [](World& w, Person& p) { p.dismember(w, PartHead); }, false},
    };
    for (const auto& c : cases) {
        Person& p = inFront();
        c.prepare(*world, p);
        // The aim is taken again after the change, so a row is decided by the state it sets up and
        // not by a chest that left the line of sight.
        world->lookAtPoint(partPosition(p, PartChest));
        // The query is checked apart from the grab, since both must agree. Comparing with &p makes
        // sure that the candidate is this person and not just anyone.
        EXPECT_EQ(world->humanShieldCandidate() == &p, c.grabbed) << c.what;
        EXPECT_EQ(world->grabHumanShield(), c.grabbed) << c.what;
        world->releaseHumanShield(false);
        clearPeople();
    }
    // Two of the four rows can be grabbed, so the counter takes in successful grabs only, and
    // releasing does not lower it.
    EXPECT_EQ(shield().grabCount, 2);
}

// A held person who loses his head, walks out of reach or is taken out of the
// World is let go by the next frame, without a throw.
TEST_F(CloseCombat, AHeldPersonWhoCanNoLongerBeHeldIsLetGo) {
    const struct {
        const char* what;
        void (*change)(World&, Person&);
    } cases[] = {
        {"head cut off", [](World& w, Person& p) { p.dismember(w, PartHead); }},
        {"out of reach", [](World& w, Person& p) {
             // The remaining parts all shift by the same 4 m, so the pose stays whole and only the
             // distance changes, from roughly 1 m ahead to roughly 5 m. Parts already lost are
             // null and skipped.
             for (VoxelObject* part : p.parts)
                 if (part != nullptr)
                     w.physics.setPosition(part->body, w.physics.bodyPosition(part->body) + glm::vec3(0.0f, 0.0f, -4.0f), true);
         }},
        {"removed from the world", [](World& w, Person& p) { w.removePerson(p); }},
    };
    world->setWeaponId(kFists);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Person& p = inFront();
        ASSERT_TRUE(world->grabHumanShield());
        // One ordinary frame passes with the person held. This shows that the hold survives an
        // update by itself, so the release below comes from the change.
        frame();
        ASSERT_TRUE(world->player.humanShield.refersTo(&p)) << "held before the change";
        c.change(*world, p);
        frame();
        // The player's handle is tested and not p, which may already be gone in the row that
        // removes him from the World.
        EXPECT_FALSE(world->player.humanShield);
        // A negative smashTime means that no smash is running. It is also the value left once a
        // wall or floor smash has finished.
        EXPECT_LT(shield().smashTime, 0.0f);
        clearPeople();
    }
}

TEST_F(CloseCombat, HeldPersonsTeamHoldsFireForThreeAndAHalfSecondsZombiesNever) {
    world->setWeaponId(kFists);
    Person& held = inFront(1.1f, kTerrorist);
    Person& mate = spawnAt(P + glm::vec3(3.0f, 0.0f, -8.0f), kTerrorist);
    Person& zombie = spawnAt(P + glm::vec3(-3.0f, 0.0f, -8.0f), -1, true);
    Person& civilian = spawnAt(P + glm::vec3(0.0f, 0.0f, -9.0f), 0);
    world->lookAtPoint(partPosition(held, PartChest));
    ASSERT_TRUE(world->grabHumanShield());
    EXPECT_TRUE(world->holdsShieldOfTeam(mate));
    // The zombie and the civilian are asked while the hold is still fresh, so their answer comes
    // from who they are and not from the time limit.
    EXPECT_FALSE(world->holdsShieldOfTeam(zombie));
    EXPECT_FALSE(world->holdsShieldOfTeam(civilian));
    // The hold time is written directly, with no frame in between to advance it. At 3.49 s the
    // team still holds its fire and at exactly 3.5 s it no longer does, so the limit itself is
    // excluded.
    shield().holdTime = 3.49f;
    EXPECT_TRUE(world->holdsShieldOfTeam(mate));
    shield().holdTime = 3.5f;
    EXPECT_FALSE(world->holdsShieldOfTeam(mate));
}

TEST_F(CloseCombat, FistsKeyWithThePistolGrabsAndKeepsThePistol) {
    world->setWeaponId(kPistol);
    Person& p = inFront();
    // The same key has two meanings. With a person in reach it grabs him and leaves the weapon
    // alone; the second half of the test presses it with nobody there.
    frame(pressed([](PlayerInput& in) { in.fistsPressed = true; }));
    EXPECT_TRUE(world->player.humanShield.refersTo(&p));
    EXPECT_EQ(world->weapons.weaponId, kPistol);
    // With nobody in reach the key draws the fists, and draws the pistol back.
    world->releaseHumanShield(false);
    clearPeople();
    frame(pressed([](PlayerInput& in) { in.fistsPressed = true; }));
    EXPECT_EQ(world->weapons.weaponId, kFists);
    // A frame without the key separates the two presses, so the second one arrives as a new press.
    frame();
    frame(pressed([](PlayerInput& in) { in.fistsPressed = true; }));
    EXPECT_EQ(world->weapons.weaponId, kPistol);
}

TEST_F(CloseCombat, FloorSmashReleasesWallSmashKeeps) {
    for (const bool wall : {true, false}) {
        world->setWeaponId(kFists);
        BodyId box = kInvalidBodyId;
        // The box is centred 1.8 m ahead, behind the person at 1.0 m, so he is between the player
        // and the wall. The floor round has no box, and kInvalidBodyId marks that there is nothing
        // to remove.
        if (wall) box = staticBox(P + glm::vec3(0.0f, 1.3f, -1.8f), glm::vec3(2.0f, 1.3f, 0.1f));
        Person& p = inFront(1.0f);
        ASSERT_TRUE(world->grabHumanShield());
        // inFront leaves the view on the chest. Levelling it gives both rounds the same aim, so
        // wall or floor is decided by the box alone.
        lookLevel();
        run(20);
        ASSERT_TRUE(world->player.humanShield.refersTo(&p));
        const int before = shield().smashCount;
        frame(pressed([](PlayerInput& in) { in.kickPressed = true; }));
        // Read right after the frame with the kick, because the kind of smash is settled when it
        // starts, well before it lands.
        EXPECT_EQ(shield().smashIntoWall, wall);
        // Thirty frames let the smash run to its end. The view is set level before each one, so
        // the aim stays the same throughout.
        for (int i = 0; i < 30; ++i) {
            lookLevel();
            frame();
        }
        // Exactly one more: the smash must land, and it must not count again on later frames.
        EXPECT_EQ(shield().smashCount, before + 1) << wall;
        EXPECT_EQ(bool(world->player.humanShield), wall) << wall;
        EXPECT_LT(shield().smashTime, 0.0f);
        // After a wall smash the person is still held, so he has to be let go before he is removed
        // and the next round begins.
        world->releaseHumanShield(false);
        clearPeople();
        if (box != kInvalidBodyId) world->physics.removeBody(box);
    }
}

TEST_F(CloseCombat, ThrowBackTakesTheNearestHostileLiveGrenadeAndGivesItFuse) {
    // The list owns the grenade and the caller gets a plain pointer. It stays valid as more are
    // added, because only the unique_ptr moves and not the Grenade, until the list is cleared at
    // the end.
    const auto grenadeAt = [&](const glm::vec3& point, bool enemy, bool exploded) {
        BodySpec spec;
        spec.halfExtents = glm::vec3(0.04f);
        spec.position = point;
        spec.motionType = Motion::Dynamic;
        spec.layer = Layers::DEBRIS;
        auto g = std::make_unique<Grenade>();
        g->bodyId = world->physics.createBody(spec);
        g->enemy = enemy;
        g->exploded = exploded;
        g->fuse = 0.3f;
        world->weaponSide.liveGrenades.push_back(std::move(g));
        return world->weaponSide.liveGrenades.back().get();
    };
    // Each of the other three fails for one reason. spent and ours are the closest, 0.3 m to the
    // side, but one has exploded and the other is not hostile. far is hostile and live, but at 2.5
    // m it loses to near at 0.8 m.
    Grenade* far = grenadeAt(P + glm::vec3(0.0f, 0.2f, -2.5f), true, false);
    Grenade* spent = grenadeAt(P + glm::vec3(0.3f, 0.2f, 0.0f), true, true);
    Grenade* ours = grenadeAt(P + glm::vec3(-0.3f, 0.2f, 0.0f), false, false);
    Grenade* near = grenadeAt(P + glm::vec3(0.0f, 0.2f, -0.8f), true, false);
    PlayerInput input;
    // Without the key the call only makes the offer: the prompt appears and nothing is thrown.
    world->throwBackGrenade(input);
    EXPECT_EQ(world->player.prompt, "[E] Devolver la granada");
    EXPECT_EQ(shield().grenadesReturned, 0);
    input.interactPressed = true;
    world->player.prompt.clear();  // as every frame does before the offers
    world->throwBackGrenade(input);
    EXPECT_EQ(shield().grenadesReturned, 1);
    EXPECT_FALSE(near->enemy);
    // The fuse was 0.3 s when the grenade was made, so the throw leaves it more time to travel.
    // The check on ours below shows that other fuses are not touched.
    EXPECT_FLOAT_EQ(near->fuse, 0.9f);
    // The velocity is projected on the view direction, so a fast grenade flying the wrong way
    // would not pass.
    EXPECT_GT(glm::dot(world->physics.linearVelocity(near->bodyId), world->viewDirection()), 10.0f);
    for (const Grenade* other : {far, spent}) EXPECT_TRUE(other->enemy);
    EXPECT_FLOAT_EQ(ours->fuse, 0.3f);
    // Thrown back, it no longer counts as incoming: nothing else is near.
    world->physics.setPosition(near->bodyId, P + glm::vec3(0.0f, 0.2f, -0.5f));
    world->player.prompt.clear();
    // interactPressed is still set, so a grenade that qualified would be thrown. near is now
    // closer than before but no longer hostile, and far, still hostile at 2.5 m, is not taken
    // either, so the count stays at 1.
    world->throwBackGrenade(input);
    EXPECT_EQ(shield().grenadesReturned, 1);
    // The bodies go first, because their ids are stored only in the grenades that the next line
    // destroys.
    for (const auto& g : world->weaponSide.liveGrenades) world->physics.removeBody(g->bodyId);
    world->weaponSide.liveGrenades.clear();
}

// ---------------------------------------------------------------------------
// Fists
// ---------------------------------------------------------------------------
TEST_F(CloseCombat, HeavyPunchToTheHeadBurstsItOnlyAtFullStrength) {
    world->setWeaponId(kFists);
    // A chunk hanging before the face is what the fist meets first; the blow
    // still lands on the head behind it, which stood until the blow felled it.
    const struct {
        float strength;
        bool chunkInFront;
        int bursts;
    } cases[] = {{1.0f, false, 1}, {0.6f, false, 0}, {1.0f, true, 1}, {0.6f, true, 0}};
    for (const auto& c : cases) {
        Person& p = inFront(1.0f);
        const glm::vec3 head = partPosition(p, PartHead);
        world->lookAtPoint(head);
        if (c.chunkInFront) {
            const glm::vec3 eye = world->eyePosition();
            // The chunk hangs on the line from the eye to the head, 0.35 m out, so a punch aimed
            // at the head has to meet it first.
            world->particles.spawnDebris(eye + 0.35f * glm::normalize(head - eye), glm::vec3(0.0f),
                                         glm::vec3(0.5f), 0.02f, true);
        }
        const int landed = world->punchHits();
        const int before = world->punchHeadBursts();
        // Starting the clock by hand gives the punch an exact strength, and punchHit can then be
        // called at once without playing the swing.
        startPunchClock(world->closeCombat.fists.clock, true, c.strength, false);
        world->punchHit();
        // One hit is counted in every row. A strength of 0.6 still lands and only fails to burst
        // the head, and the chunk in front does not add a hit of its own.
        EXPECT_EQ(world->punchHits(), landed + 1) << c.strength << " chunk " << c.chunkInFront;
        EXPECT_EQ(world->punchHeadBursts() - before, c.bursts) << c.strength << " chunk " << c.chunkInFront;
        clearPeople();
    }
}

TEST_F(CloseCombat, GuardParriesBlocksOrLetsTheBlowThrough) {
    world->setWeaponId(kFists);
    Person& attacker = inFront(1.2f, kTerrorist);
    const glm::vec3 fromFront(0.0f, 0.0f, 1.0f);  // attacker toward the player
    FistsState& fists = world->closeCombat.fists;
    // The guard is up in every row, so its age and the blow's direction decide. Raised for 0.1 s
    // it parries, and for 1.0 s it only blocks. From behind, even a fresh guard moves neither
    // counter.
    const struct {
        const char* what;
        bool guard;
        float blockTime;
        glm::vec3 direction;
        bool announcer;
        int parries, blocks;
        bool message;
    } cases[] = {
        {"fresh guard", true, 0.1f, fromFront, true, 1, 0, true},
        {"fresh guard, announcer off", true, 0.1f, fromFront, false, 1, 0, false},
        {"old guard", true, 1.0f, fromFront, true, 0, 1, false},
        {"from behind", true, 0.1f, -fromFront, true, 0, 0, false},
    };
    for (const auto& c : cases) {
        fists.blocking = c.guard;
        fists.blockTime = c.blockTime;
        world->options.announcerOn = c.announcer;
        // Cleared for each row, since the message of an earlier parry would otherwise still be
        // there when a row expects none.
        world->feedback.hudMessages.clear();
        const int parries = fists.parryCount, blocks = fists.blockedCount;
        world->parryMeleeAttack(attacker, 10.0f, c.direction);
        EXPECT_EQ(fists.parryCount - parries, c.parries) << c.what;
        EXPECT_EQ(fists.blockedCount - blocks, c.blocks) << c.what;
        EXPECT_EQ(!world->feedback.hudMessages.empty(), c.message) << c.what;
    }
}

TEST_F(CloseCombat, ParryCostsNothingBlockAQuarterBehindInFull) {
    world->setWeaponId(kFists);
    Person& attacker = inFront(1.2f, kTerrorist);
    world->options.realisticDamage = false;
    FistsState& fists = world->closeCombat.fists;
    // Health and the hurt cooldown are reset before each blow, so the three losses are independent
    // and the order of the calls does not matter.
    const auto loss = [&](float blockTime, const glm::vec3& direction) {
        world->player.hudHealth = 100.0f;
        world->view.playerHitCooldown = 0.0f;
        fists.blocking = true;
        fists.blockTime = blockTime;
        world->parryMeleeAttack(attacker, 20.0f, direction);
        return 100.0f - world->player.hudHealth;
    };
    const float parried = loss(0.1f, glm::vec3(0.0f, 0.0f, 1.0f));
    const float blocked = loss(1.0f, glm::vec3(0.0f, 0.0f, 1.0f));
    const float behind = loss(0.1f, glm::vec3(0.0f, 0.0f, -1.0f));
    EXPECT_FLOAT_EQ(parried, 0.0f);
    EXPECT_GT(behind, 0.0f);
    // The block is compared with the unguarded loss and not with the 20 passed in, so scaling of
    // the damage elsewhere does not matter. If the blow from behind costs 20, the block must cost
    // between 4 and 6.
    EXPECT_NEAR(blocked, 0.25f * behind, 0.05f * behind);
}

// ---------------------------------------------------------------------------
// Machete
// ---------------------------------------------------------------------------
TEST_F(CloseCombat, BladeOnTerrainSticksInWoodGlancesOffStoneCutsThroughLeaves) {
    world->setWeaponId(kMachete);
    Terrain& t = world->terrain;
    // State 1 is a blade stuck fast and state 2 a blade on its way back, which is also how a
    // glance off stone ends. A cell value of 0 is air, so the first two rows have a single layer.
    const struct {
        const char* what;
        uint8_t nearCell, farCell;
        int state, sticks, glances;
    } cases[] = {
        {"wood", MatWood, 0, 1, 1, 0},
        {"stone", MatStone, 0, 2, 0, 1},
        {"leaves before wood", MatLeaves, MatWood, 1, 1, 0},
    };
    for (const auto& c : cases) {
        world->resetStuckMachete();
        world->shots.swingHit = false;
        // A copy and not a reference: it keeps the counters from before the swing while machete()
        // goes on changing.
        const StuckMachete counts = machete();
        // A column of cells 1 m (and 1.25 m) ahead at eye height.
        const glm::vec3 eye = world->eyePosition();
        const glm::ivec3 nearCell = t.worldToCell(eye + glm::vec3(0.0f, 0.0f, -1.0f));
        const glm::ivec3 farCell = nearCell + glm::ivec3(0, 0, -1);
        // Each layer is 13 by 13 cells, about 3.25 m across at 0.25 m a cell, so the blade meets
        // the material wherever its arc crosses the layer.
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx) {
                const glm::ivec3 a = nearCell + glm::ivec3(dx, dy, 0), b = farCell + glm::ivec3(dx, dy, 0);
                setMapVoxel(t, true, a.x, a.y, a.z, c.nearCell);
                setMapVoxel(t, true, b.x, b.y, b.z, c.farCell);
            }
        // The cells were only written so far. The changed chunks are rebuilt with the physics
        // world before the sweep, so that both agree on the terrain.
        t.rebuildChangedChunks(world->physics, 1);
        lookLevel();
        world->sweepBlade(0.0f, 0.45f * kMacheteSwing, kMacheteSwing, kMacheteStartAngle, kMacheteEndAngle);
        EXPECT_EQ(machete().state, c.state) << c.what;
        EXPECT_EQ(machete().woodSticks - counts.woodSticks, c.sticks) << c.what;
        EXPECT_EQ(machete().glances - counts.glances, c.glances) << c.what;
        EXPECT_TRUE(world->shots.swingHit) << c.what;
        if (c.nearCell == MatLeaves) {
            int leaves = 0;
            for (int dy = -6; dy <= 6; ++dy)
                for (int dx = -6; dx <= 6; ++dx) leaves += t.cellAt(nearCell.x + dx, nearCell.y + dy, nearCell.z) == MatLeaves;
            // The layer began with 169 leaf cells, so any smaller count proves that the blade cut
            // some on its way to the wood.
            EXPECT_LT(leaves, 13 * 13) << "leaves were cut";
        }
        for (int dy = -6; dy <= 6; ++dy)
            for (int dx = -6; dx <= 6; ++dx) {
                const glm::ivec3 a = nearCell + glm::ivec3(dx, dy, 0), b = farCell + glm::ivec3(dx, dy, 0);
                setMapVoxel(t, true, a.x, a.y, a.z, 0);
                setMapVoxel(t, true, b.x, b.y, b.z, 0);
            }
        t.rebuildChangedChunks(world->physics, 1);
    }
}

TEST_F(CloseCombat, StuckBladeComesOutOnItsTugSchedule) {
    world->setWeaponId(kMachete);
    int singles = 0, doubles = 0;
    for (uint64_t seed = 11; seed < 31; ++seed) {
        world->resetStuckMachete();
        uint64_t copy = seed;
        // Drawn from a copy of the seed, so this schedule starts from the same random state that
        // stickMachete finds in rng().
        const TugSchedule expected = drawTugSchedule(copy);
        // Nothing may draw a random number between this line and stickMachete, or the blade's
        // schedule would no longer match the expected one.
        rng() = seed;
        world->stickMachete(nullptr, world->eyePosition() + glm::vec3(0.0f, -0.3f, -0.9f), false, 1.0f,
                            glm::vec3(1.0f, 0.0f, 0.0f));
        ASSERT_FLOAT_EQ(machete().nextTugTime, expected.nextTugTime);
        const int tugsBefore = machete().tugs;
        float t = 0.0f;
        // The blade should free itself with no input. The 3 s limit makes a blade that never comes
        // out fail the check below instead of looping forever.
        while (machete().state == 1 && t < 3.0f) {
            frame();
            t += kFrame;
        }
        EXPECT_EQ(machete().state, 2);
        // The tug that frees the blade is not counted: one needed tug leaves the counter
        // unchanged, and two raise it by 1.
        EXPECT_EQ(machete().tugs - tugsBefore, expected.tugsNeeded - 1);
        if (expected.tugsNeeded == 1) {
            singles += 1;
            EXPECT_NEAR(t, expected.nextTugTime, 0.03f);
        } else {
            doubles += 1;
            // The second tug follows the first by 0.28 to 0.4 s, with 0.03 s of slack for the
            // frame step. With a first tug at 0.5 s, the blade must come out between 0.75 and 0.93
            // s.
            EXPECT_GE(t, expected.nextTugTime + 0.28f - 0.03f);
            EXPECT_LE(t, expected.nextTugTime + 0.4f + 0.03f);
        }
    }
    // Makes sure that the twenty seeds reached both branches; otherwise one of the timing rules
    // would pass untested.
    EXPECT_GT(singles, 0);
    EXPECT_GT(doubles, 0);
}

// The machete held in a body shows its stuck blade: the swing plane takes the
// blade's own angle, and the pull-out turns it toward the next swing's axis.
TEST_F(CloseCombat, AStuckMacheteHoldsItsBladeAngleAndThePullOutTurnsTowardTheNextSwing) {
    world->setWeaponId(kMachete);
    world->body.meleeComboStep = 0;
    world->shots.meleeSwing = -1.0f;
    // Gives the blade's angle in the swing plane: 0 along the axis, positive toward forward. The
    // axis comes back through the parameter, because the plane itself turns during the pull-out.
    const auto bladeAngle = [&](glm::vec3& axis) {
        glm::vec3 forward, blade, normal;
        world->meleeSwingPose(axis, forward, blade, normal);
        return std::atan2(glm::dot(blade, forward), glm::dot(blade, axis));
    };
    glm::vec3 axis;
    EXPECT_NEAR(bladeAngle(axis), -0.3f, 1e-4f) << "free and at rest";
    const glm::vec3 first = melee::swingBladeDirection(0), second = melee::swingBladeDirection(1);

    machete().state = 1;
    machete().bladeAngle = 1.2f;
    machete().tugTimer = -1.0f;
    // At clock 0 the tremble of a stuck blade adds nothing, which is why the angle can be checked
    // to 1e-4 here.
    world->time.clock = 0.0f;
    EXPECT_NEAR(bladeAngle(axis), 1.2f, 1e-4f);
    EXPECT_NEAR(glm::distance(axis, first), 0.0f, 1e-4f);

    // Half-way out of the rebound, and all the way.
    machete().state = 2;
    machete().reboundFrom = 1.2f;
    machete().reboundTime = 0.3f;
    // stateTime equals reboundTime, so the rebound is complete: the blade has its rest angle
    // again, now about the axis of combo step 1.
    machete().stateTime = 0.3f;
    EXPECT_NEAR(bladeAngle(axis), -0.3f, 1e-4f);
    EXPECT_NEAR(glm::distance(axis, glm::normalize(second)), 0.0f, 1e-4f) << "turned to the next swing";
    machete().stateTime = 0.15f;
    // Only the bounds are checked here. The exact halfway value is pinned in the first-person test
    // further down.
    const float midway = bladeAngle(axis);
    EXPECT_GT(midway, -0.3f);
    EXPECT_LT(midway, 1.2f);
    EXPECT_GT(glm::dot(axis, first), 0.0f);
    EXPECT_GT(glm::dot(axis, second), 0.0f);
    machete().state = 0;
}

TEST_F(CloseCombat, TheThirdPersonBodysStuckMachetePointsAtWhereItIsStuck) {
    world->setWeaponId(kMachete);
    world->player.thirdPerson = true;
    world->view.thirdPersonBlend = 1.0f;
    lookLevel();
    ASSERT_TRUE(world->meleeSwingActive());
    // Taken before the blade sticks, because a stuck blade draws the hand toward it.
    const glm::vec3 hand = world->playerHandPoint();
    // Stuck low and to the side, well away from where the swing's pose points the blade.
    const glm::vec3 stuckAt = hand + glm::vec3(0.6f, -0.5f, -0.7f);
    world->stickMachete(nullptr, stuckAt, false, 1.0f, glm::vec3(1.0f, 0.0f, 0.0f));
    ASSERT_EQ(machete().state, 1);
    // The model's blade runs along its -z axis, from the grip toward the tip.
    const glm::mat4 T = world->meleeSwingTransform();
    // The third column of the matrix is where the model's z axis ends up. Negating it gives the
    // blade's direction, and normalizing removes any scale.
    const glm::vec3 blade = -glm::normalize(glm::vec3(T[2]));
    // The grip is a point in model space, so it needs w = 1 for the translation to apply.
    const glm::vec3 grip = glm::vec3(T * glm::vec4(world->weaponView.weaponGrip[kMachete], 1.0f));
    const glm::vec3 toStuck = glm::normalize(stuckAt - grip);
    EXPECT_GT(glm::dot(blade, toStuck), 0.99f);
}

TEST_F(CloseCombat, WalkingAwayTearsTheBladeOutAtOnceAndASwitchClearsItSilently) {
    world->setWeaponId(kMachete);
    // At 2.6 m the blade counts as left behind, and the very next frame frees it with no tug. The
    // other terrain tests stick it about 0.9 m ahead, where it holds.
    world->stickMachete(nullptr, world->eyePosition() + glm::vec3(0.0f, 0.0f, -2.6f), false, 1.0f, glm::vec3(1.0f, 0, 0));
    frame();
    EXPECT_EQ(machete().state, 2);
    EXPECT_EQ(machete().tugs, 0);

    world->resetStuckMachete();
    // A marker value: the weapon switch has to clear the stuck blade but keep the running
    // counters.
    machete().glances = 3;
    world->stickMachete(nullptr, world->eyePosition() + glm::vec3(0.0f, 0.0f, -0.9f), false, 1.0f, glm::vec3(1.0f, 0, 0));
    world->setWeaponId(kRifle);
    // Cleared after sticking and switching, so only sounds made by the frame that lets the blade
    // go can fail the check.
    played.clear();
    frame();
    EXPECT_EQ(machete().state, 0);
    EXPECT_EQ(machete().part.get(), nullptr);
    EXPECT_EQ(machete().glances, 3);
    for (const Sfx id : {Sfx::wood_hit, Sfx::flesh_hit, Sfx::katana_swing, Sfx::blood_squirt}) EXPECT_FALSE(heard(id));
}

TEST_F(CloseCombat, StuckBladeHasItsOwnAngleInFirstPerson) {
    world->setWeaponId(kMachete);
    world->stickMachete(nullptr, world->eyePosition() + glm::vec3(0.3f, 0.4f, -0.9f), false, 1.0f, glm::vec3(1.0f, 0, 0));
    ASSERT_EQ(machete().state, 1);
    const float stuckAt = machete().bladeAngle;
    // The swing's rest angle is -0.3: a blade that froze there would pass no row below.
    ASSERT_GT(std::fabs(stuckAt + 0.3f), 0.3f);
    const auto poseAngle = [&] {
        glm::vec3 axis, forward, blade, normal;
        world->meleeSwingPose(axis, forward, blade, normal);
        // The angle below is measured against axis and forward, and it is a true angle only while
        // those two are perpendicular.
        EXPECT_NEAR(glm::dot(axis, forward), 0.0f, 1e-4f);
        return std::atan2(glm::dot(blade, forward), glm::dot(blade, axis));
    };
    // A negative tugTimer means that no tug is playing. The rebound blends evenly from
    // reboundFrom, 0.9, to the rest angle of -0.3, so halfway is 0.45 - 0.15 = 0.30. The stuck
    // rows allow just over the largest tremble, 0.020.
    const struct {
        const char* what;
        int state;
        float tugTimer, stateTime;
        float expected, tolerance;
    } cases[] = {
        // The tremble is at most 0.012 + 0.008 rad.
        {"stuck", 1, -1.0f, 0.0f, stuckAt, 0.021f},
        {"halfway through a tug: dipped 0.16", 1, 0.09f, 0.0f, stuckAt - 0.16f, 0.021f},
        {"rebound starts where the blade was", 2, -1.0f, 0.0f, 0.9f, 1e-4f},
        {"rebound halfway", 2, -1.0f, 0.15f, 0.5f * 0.9f - 0.5f * 0.3f, 1e-4f},
        {"rebound ends at rest", 2, -1.0f, 0.3f, -0.3f, 1e-4f},
    };
    for (const auto& c : cases) {
        machete().state = c.state;
        machete().tugTimer = c.tugTimer;
        machete().stateTime = c.stateTime;
        machete().reboundFrom = 0.9f;
        machete().reboundTime = 0.3f;
        EXPECT_NEAR(poseAngle(), c.expected, c.tolerance) << c.what;
    }
    // It trembles: the angle moves with the clock.
    machete().state = 1;
    machete().tugTimer = -1.0f;
    float lo = 10.0f, hi = -10.0f;
    for (int i = 0; i < 20; ++i) {
        // The twenty samples cover about a quarter of a second, from 0 to 0.247 s, with the clock
        // set by hand so that nothing else in the World moves.
        world->time.clock = 0.013f * float(i);
        lo = std::min(lo, poseAngle());
        hi = std::max(hi, poseAngle());
    }
    EXPECT_GT(hi - lo, 0.01f);
}

TEST_F(CloseCombat, ThirdPersonHandFollowsTheStuckBladeAndComesBack) {
    world->setWeaponId(kMachete);
    world->view.thirdPersonBlend = 1.0f;
    const glm::mat4 free = world->meleeSwingTransform();
    const glm::vec3 point = world->eyePosition() + glm::vec3(0.6f, -0.4f, -1.6f);
    world->stickMachete(nullptr, point, false, 1.0f, glm::vec3(1.0f, 0, 0));
    ASSERT_EQ(machete().state, 1);
    const glm::mat4 stuck = world->meleeSwingTransform();
    // The blade (along -z of the transform) points at the stuck point, and the
    // hand is drawn towards it (up to 0.45 m).
    const glm::vec3 hand(stuck[3]);
    EXPECT_GT(glm::dot(-glm::normalize(glm::vec3(stuck[2])), glm::normalize(point - hand)), 0.98f);
    // The free pose was taken before sticking, so this measures how far the hand itself went
    // toward the point: at least 0.3 m.
    EXPECT_GT(glm::distance(glm::vec3(free[3]), point) - glm::distance(hand, point), 0.3f);
    // At the end of the rebound the pose is the free rest pose of the next
    // combo step, which the swing moves on to once the blade is free.
    machete().state = 2;
    machete().reboundTime = 0.3f;
    machete().stateTime = 0.3f;
    machete().worldPoint = point;
    const glm::mat4 back = world->meleeSwingTransform();
    machete().state = 0;
    // Moves on to the next combo step by hand, with the blade free, to get the pose that the
    // finished rebound must already match. A difference would show as a jump.
    world->setMeleeMode(world->body.meleeComboStep + 1);
    const glm::mat4 next = world->meleeSwingTransform();
    // The bottom row is left out because it is constant in a transform of this kind. The fourth
    // column is the position, so the hand's place is compared too.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r) EXPECT_NEAR(back[c][r], next[c][r], 1e-3f) << c << "," << r;
}

TEST_F(CloseCombat, BladeInARemovedBodyComesOutQuietly) {
    world->setWeaponId(kMachete);
    Person& p = inFront(0.9f);
    VoxelObject* chest = p.parts[size_t(PartChest)];
    ASSERT_NE(chest, nullptr);
    world->stickMachete(chest, partPosition(p, PartChest), true, 1.0f, glm::vec3(1.0f, 0, 0));
    ASSERT_TRUE(world->stuckPartAlive());
    played.clear();
    world->removePerson(p);
    run(2);  // the sweep deletes the parts; the blade is let go the frame after
    EXPECT_EQ(machete().state, 2);
    EXPECT_FLOAT_EQ(machete().reboundTime, 0.3f);
    // Both handles have to read as empty once the body is gone. The raw chest pointer and p are
    // not used after the removal.
    EXPECT_EQ(machete().part.get(), nullptr);
    EXPECT_EQ(machete().person.get(), nullptr);
    for (const Sfx id : {Sfx::wood_hit, Sfx::flesh_hit, Sfx::blood_squirt}) EXPECT_FALSE(heard(id));
}

TEST_F(CloseCombat, ForearmNeedingFourBlowsIsTornOffByTheFourthPullOutThePelvisNever) {
    world->setWeaponId(kMachete);
    const struct {
        int part;
        int blows;
        bool severed;
    } cases[] = {{PartLeftForearm, 4, true}, {PartPelvis, 1, false}};
    for (const auto& c : cases) {
        Person& p = inFront(0.9f);
        VoxelObject* part = p.parts[size_t(c.part)];
        ASSERT_NE(part, nullptr);
        // Sets the number of blows by hand. The pelvis needs just one, so its row reaches the
        // number at once and still must not come off.
        part->bladeHitsToStick = c.blows;
        for (int blow = 1; blow <= c.blows; ++blow) {
            // Eye and target are read again for each blow, because the pull-out and the tick after
            // it can move the person.
            const glm::vec3 eye = world->eyePosition();
            const glm::vec3 target = partPosition(p, c.part);
            const glm::vec3 D = glm::normalize(target - eye);
            RayHit hit;
            const uint32_t mask = (1u << Layers::MOVING);
            IgnoreBodiesFilter others;
            // The other parts are ignored so that the ray reaches the wanted part even when an arm
            // or the chest is in front of it.
            for (const VoxelObject* o : p.parts)
                if (o != nullptr && o != part) others.ignore(o->body);
            ASSERT_TRUE(world->physics.rayCast(eye, D, 3.0f, hit, others, mask)) << blow;
            world->resetStuckMachete();
            const int cuts = machete().fleshCuts;
            ASSERT_TRUE(world->bladeHit(hit, eye, D, glm::vec3(1.0f, 0.0f, 0.0f), 1.0f)) << blow;
            EXPECT_EQ(machete().fleshCuts, cuts + 1);
            ASSERT_EQ(machete().state, 1) << blow;
            // The blow only marks the limb. For the forearm, blows 1 to 3 leave the mark off and
            // the fourth sets it, while the joint holds until the pull-out.
            EXPECT_EQ(machete().severOnPull, c.severed && blow == c.blows) << blow;
            world->pullOutMachete();
            EXPECT_EQ(p.partJointed[size_t(c.part)], !(c.severed && blow == c.blows)) << blow;
            tick(1);
        }
        clearPeople();
    }
    // One sever over both rows: the forearm's fourth pull-out counted once, and the pelvis added
    // nothing.
    EXPECT_EQ(machete().severs, 1);
}

// An animal's coat is flesh under the blade: a furred part bleeds and holds
// the blade as flesh, where the same hair on a prop only takes it like wood.
TEST_F(CloseCombat, TheMacheteCutsAnAnimalsFurAsFlesh) {
    world->setWeaponId(kMachete);
    Quadruped* deer = world->spawnQuadruped(*deerSpecies(), P + glm::vec3(0.0f, 0.0f, -1.4f), 0.0f);
    ASSERT_NE(deer, nullptr);
    tick(2);
    VoxelObject* part = deer->parts[size_t(QuadRear)];
    ASSERT_NE(part, nullptr);
    // Every filled voxel becomes hair, so the blade meets fur wherever the ray lands. Empty voxels
    // stay empty and the shape does not change.
    for (Voxel& v : part->model.voxels)
        if (v.material != 0) v.material = 9;  // hair
    const glm::vec3 eye = world->eyePosition();
    const glm::vec3 D = glm::normalize(world->physics.bodyPosition(part->body) - eye);
    RayHit hit;
    IgnoreBodiesFilter others;
    for (const VoxelObject* o : deer->parts)
        if (o != nullptr && o != part) others.ignore(o->body);
    ASSERT_TRUE(world->physics.rayCast(eye, D, 3.0f, hit, others, 0xffu));
    // The ray's mask is wide, so this confirms that it stopped on the animal's part and not on
    // something else in the way.
    ASSERT_EQ(hit.bodyId, part->body);
    world->resetStuckMachete();
    ASSERT_TRUE(world->bladeHit(hit, eye, D, glm::vec3(1.0f, 0.0f, 0.0f), 1.0f));
    // Both counters are needed, since the machete ends up stuck in flesh and in wood alike. They
    // start at zero here because each test has its own World.
    EXPECT_EQ(machete().fleshCuts, 1);
    EXPECT_EQ(machete().woodSticks, 0);
    EXPECT_EQ(machete().state, 1);
    EXPECT_TRUE(machete().inFlesh);
}
