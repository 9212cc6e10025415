// Close combat: the swing clock and the chainsaw's engine; the katana's blade
// on props, panes and terrain; the blunt strike and the kick; the takedown and
// the stomp; crossbow bolts, thrown knives and carving a body part.
#include <cmath>

#include "player/combat/MeleeRules.h"
#include "player_test_support.h"
#include "voxel/Materials.h"

namespace {

// Weapon ids in the form setWeaponId takes; the rifle serves here just as something to change to,
// which cuts a swing or stops the chainsaw.
constexpr int kRifle = 2, kKatana = 6, kChainsaw = 7, kBat = 8, kHammer = 9;
constexpr float kStep = 0.002f;  // a fine frame to time the swing's hit

}  // namespace

// Fixture for the close-combat tests. Most of them call the strike, cut or hit directly instead of
// waiting for the swing clock, so the result can be read at once, before a frame lets anything
// fall, fade or be cleared away.
class MeleeWorld : public PlayerWorld {
protected:
    void SetUp() override {
        PlayerWorld::SetUp();
        // Seeded after the base set-up, so that random draws made there cannot shift the sequence
        // the test sees and each run repeats the same rolls.
        rng() = 0x2545F4914F6CDD1Dull;
        // Read once, so it holds while the player stays at P; a test that moves him has to ask for
        // the eye position again.
        eye = world->eyePosition();
    }

    // A cube of 8 voxels a side (0.05 m) of one material, static, centred at the point.
    VoxelObject& prop(const glm::vec3& centre, uint8_t material, bool pane = false) {
        // 8 voxels of 0.05 m make a cube 0.4 m wide, so a prop centred 0.9 m from the eye spans
        // 0.7 to 1.1 m, well inside the katana's reach of 0.15 to 2.1 m.
        VoxelObjectPtr object = makeVoxelObject();
        object->model.voxelSize = 0.05f;
        object->model.init(8, 8, 8);
        for (int x = 0; x < 8; ++x)
            for (int y = 0; y < 8; ++y)
                for (int z = 0; z < 8; ++z) object->model.setVoxel(x, y, z, material, glm::vec3(0.5f));
        // The pane flag is separate from the material: glass alone does not set it. Both flags are
        // set before the object is handed over to the world below.
        object->glassPane = pane;
        object->isStatic = true;
        BodySpec spec;
        spec.position = centre;
        spec.motionType = Motion::Static;
        spec.layer = Layers::NON_MOVING;
        return *world->addObject(std::move(object), spec);
    }

    // The hit of a ray from the eye at a point (the flight ray of a bolt or knife).
    RayHit rayAt(const glm::vec3& from, const glm::vec3& point) {
        RayHit hit;
        const glm::vec3 d = glm::normalize(point - from);
        // A miss fails the test but does not stop it, and the caller then gets a default hit.
        EXPECT_TRUE(world->physics.rayCast(from, d, 10.0f, hit, BodyFilter{}, 7u));
        return hit;
    }

    // The height counts from the feet, not the eye, so callers who want a level view pass the
    // eye's height less P.y.
    glm::vec3 ahead(float metres, float height) const { return glm::vec3(P.x, P.y + height, P.z - metres); }

    glm::vec3 eye{0.0f};
};

// ---------------------------------------------------------------------------
// The swing clock
// ---------------------------------------------------------------------------
TEST_F(MeleeWorld, EachSwingLandsOnceAtItsMomentAndMovesTheCombo) {
    // The expected steps count from melee mode 0. The bat goes back and forth between 0 and 2 and
    // skips 1, while the katana and the hammer go round all three.
    struct Case {
        int weapon;
        float hitTime;
        int steps[3];  // the combo step after each of three swings
    };
    const Case cases[] = {
        {kKatana, 0.048f, {1, 2, 0}},
        {kBat, 0.048f, {2, 0, 2}},
        {kHammer, 0.066f, {1, 2, 0}},
    };
    world->lookAtPoint(eye + glm::vec3(0.0f, 20.0f, -1.0f));  // nothing in reach
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        world->setWeaponId(c.weapon);
        run(1, kStep);
        world->setMeleeMode(0);
        for (int swing = 0; swing < 3; ++swing) {
            world->fireWeaponAs(c.weapon);
            // A negative meleeSwing means no swing is under way; from zero up it is the time since
            // the swing began.
            ASSERT_GE(world->shots.meleeSwing, 0.0f);
            int hits = 0;
            float hitAt = -1.0f;
            // The cap of 1000 steps is 2 seconds, so a swing that fails to end cannot hang the
            // test.
            for (int i = 0; i < 1000 && world->shots.meleeSwing >= 0.0f; ++i) {
                const bool before = world->shots.swingHit;
                run(1, kStep);
                // Counts each change of swingHit from false to true, so a swing that landed twice
                // would give 2 and fail.
                if (!before && world->shots.swingHit) {
                    ++hits;
                    hitAt = world->shots.meleeSwing;
                }
            }
            EXPECT_EQ(hits, 1);
            // The hit falls in the first frame that reaches its moment, so it may come up to one
            // step late: for the katana, from 0.048 to 0.050 s. The small allowance below covers
            // rounding in the summed steps.
            EXPECT_GE(hitAt, c.hitTime - 1e-4f);
            EXPECT_LT(hitAt, c.hitTime + kStep);
            EXPECT_EQ(world->body.meleeComboStep, c.steps[swing]);
        }
    }
}

TEST_F(MeleeWorld, ChangingWeaponsCutsTheSwingAndTheChainsawStartsAndStopsOnce) {
    world->setWeaponId(kKatana);
    run(2);
    world->fireWeaponAs(kKatana);
    world->setWeaponId(kRifle);
    // One frame is enough for the weapon change to cut the swing that was just begun.
    run(1);
    EXPECT_LT(world->shots.meleeSwing, 0.0f);

    played.clear();
    world->setWeaponId(kChainsaw);
    run(5);
    EXPECT_EQ(std::count(played.begin(), played.end(), Sfx::chainsaw_start), 1);
    EXPECT_TRUE(world->melee.chainsawLoopsOn);
    PlayerInput held;
    held.fireHeld = true;
    run(6, kFrame, held);  // revs 5 a second while the trigger is held
    // Six frames of a sixtieth of a second are 0.1 s, and 0.1 x 5 = 0.5.
    EXPECT_NEAR(world->melee.chainsawRev, 0.5f, 1e-3f);
    world->setWeaponId(kRifle);
    run(3);
    EXPECT_FALSE(world->melee.chainsawLoopsOn);
    // The sound list has not been cleared since the chainsaw came out, so this also shows that
    // neither holding the trigger nor putting the saw away played the start again.
    EXPECT_EQ(std::count(played.begin(), played.end(), Sfx::chainsaw_start), 1);
}

// ---------------------------------------------------------------------------
// The katana's blade
// ---------------------------------------------------------------------------
TEST(MeleeRules, TheKatanaBladeSparesTheNearTheBackAndTheFar) {
    const glm::vec3 f(0.0f, 0.0f, -1.0f);
    glm::vec3 d, n;
    melee::katanaBlade(f, 2, d, n);  // the flat swing: d to the right, n vertical
    // The plane's normal may point up or down, as both describe the same cut; the tolerance leaves
    // room for a slight tilt.
    EXPECT_NEAR(std::fabs(n.y), 1.0f, 0.05f);
    struct Case {
        glm::vec3 q;
        bool cut;
    };
    // Angles run from d toward the view direction. The point (1, 0, 0.5) lies at atan2(-0.5, 1) =
    // -0.46 rad, before the sweep begins, and (1, 0, 0.3) at -0.29 rad, just within it. The second
    // point is 0.11 m away, so its distance alone rules it out.
    const Case cases[] = {
        {glm::vec3(0.0f, 0.0f, -1.0f), true},     // straight ahead, in the plane
        {glm::vec3(0.1f, 0.0f, -0.05f), false},   // nearer than 0.15 m
        {glm::vec3(0.0f, 0.0f, -2.2f), false},    // beyond the 2.1 m reach
        {glm::vec3(1.0f, 0.0f, 0.5f), false},     // behind the start of the sweep (below -0.35 rad)
        {glm::vec3(1.0f, 0.0f, 0.3f), true},      // just inside it (-0.29 rad)
        {glm::vec3(0.0f, 0.1f, -1.0f), false},    // 0.1 m off the plane
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.q.x * 100 + c.q.z);
        EXPECT_EQ(melee::objectVoxelInBlade(melee::bladeCoordinates(c.q, f, d, n), 0.05f, 2.1f), c.cut);
    }
}

TEST_F(MeleeWorld, TheKatanaGlancesOffMetalCutsWoodAndShattersPanes) {
    world->setMeleeMode(2);
    world->lookAtPoint(ahead(2.0f, world->eyePosition().y - P.y));
    const glm::vec3 at = glm::vec3(eye.x, eye.y, eye.z - 0.9f);

    VoxelObject& metal = prop(at, MatMetal);
    // All 512 voxels of the cube. The wooden prop has the same shape, so this count serves as its
    // starting count too.
    const int solid = metal.model.countSolid();
    world->katanaCut();
    EXPECT_EQ(metal.model.countSolid(), solid);
    EXPECT_TRUE(heard(Sfx::metal_hit));
    EXPECT_GE(world->view.cameraShake, 0.2f);
    // The metal has to go, with a frame to settle it, before the wooden prop takes the same place;
    // otherwise the next cut would meet both.
    world->destroyObject(metal);
    run(1);

    played.clear();
    VoxelObject& wood = prop(at, MatWood);
    world->katanaCut();
    EXPECT_LT(wood.model.countSolid(), solid);
    EXPECT_GT(wood.model.countSolid(), 0);
    EXPECT_TRUE(heard(Sfx::wood_hit));
    EXPECT_FALSE(heard(Sfx::metal_hit));
    world->destroyObject(wood);
    run(1);

    VoxelObject& pane = prop(at, MatGlass, true);
    world->katanaCut();
    // A pane breaks as a whole instead of losing voxels. The flag is read with no frame in
    // between, because the object belongs to the world and the reference may not outlast its
    // removal.
    EXPECT_TRUE(pane.destroyed);
}

TEST_F(MeleeWorld, TheKatanaCutsAPlankWallButNotConcrete) {
    world->setMeleeMode(2);
    world->lookAtPoint(ahead(3.0f, world->eyePosition().y - P.y));
    const glm::vec3 lo(P.x - 1.0f, P.y + 0.1f, P.z - 1.3f), hi(P.x + 1.0f, P.y + 2.2f, P.z - 1.1f);

    // A reference to the live queue, not a copy: it shows what a cut asks for as long as no frame
    // runs in between to work through the requests.
    std::vector<StructureRegion>& checks = world->structures.structureQueue;

    const int concrete = fill(lo, hi, MatConcrete);
    rebuild();
    // Cleared after the wall is built, so that whatever is in the queue afterwards was put there
    // by the cut.
    checks.clear();
    world->katanaCut();
    EXPECT_EQ(count(lo, hi, MatConcrete), concrete);
    EXPECT_TRUE(played.empty());
    EXPECT_TRUE(checks.empty());

    // Concrete just behind the planks: wood alone bears no load, so only with a
    // structural neighbour does the cut's loose-terrain check reach the queue.
    fill(glm::vec3(lo.x, lo.y, lo.z - 0.3f), glm::vec3(hi.x, hi.y, lo.z - 0.05f), MatConcrete);
    // Wood replaces the concrete in the same box. The backing filled above starts behind lo.z, the
    // wall's far side, and so stays concrete, from 1.35 to 1.6 m ahead of the player.
    const int wood = fill(lo, hi, MatWood);
    rebuild();
    checks.clear();
    world->katanaCut();
    EXPECT_LT(count(lo, hi, MatWood), wood);
    EXPECT_TRUE(heard(Sfx::wood_hit));
    // The whole cut asks for one check, over the wall.
    ASSERT_EQ(checks.size(), 1u);
    // The cell in the middle of the wall must lie within the check's box, whose two corners both
    // count as inside.
    const glm::ivec3 wall = world->terrain.worldToCell((lo + hi) * 0.5f);
    EXPECT_TRUE(glm::all(glm::lessThanEqual(checks[0].min, wall)) && glm::all(glm::lessThanEqual(wall, checks[0].max)));
}

// ---------------------------------------------------------------------------
// The blunt strike and the kick
// ---------------------------------------------------------------------------
TEST(MeleeRules, TheHammerAlwaysStrikesOnTheFirstDiagonal) {
    const glm::vec3 R(1.0f, 0.0f, 0.0f), Up(0.0f, 1.0f, 0.0f);
    // Up and to the right, and already of unit length, as 0.64 + 0.36 = 1. The dot product with a
    // strike axis is then 1 just when both point the same way, whichever combo step is asked for.
    const glm::vec3 diagonal = glm::normalize(0.8f * Up + 0.6f * R);
    for (int step = 0; step < 3; ++step) {
        const glm::vec3 S = melee::strikeAxis(kHammer, step, R, Up);
        EXPECT_NEAR(glm::dot(S, diagonal), 1.0f, 1e-5f) << step;
    }
    EXPECT_NEAR(melee::strikeAxis(kBat, 1, R, Up).x, 1.0f, 1e-3f);  // the bat's second swing is flat
    EXPECT_LT(melee::strikeAxis(kKatana, 1, R, Up).x, 0.0f);        // others come from the upper left
}

TEST_F(MeleeWorld, ASwingAtNothingAndAKickAtTheSkyDoNothing) {
    world->lookAtPoint(eye + glm::vec3(0.0f, 20.0f, -1.0f));
    // An arbitrary mark: a strike that set its own damage source and did not put the old one back
    // would show at the end.
    world->weapons.damageSource = 42;
    const float shake = world->view.cameraShake;
    for (const int weapon : {kBat, kHammer}) {
        world->setWeaponId(weapon);
        world->meleeStrike();
    }
    world->kickNow();
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(world->view.cameraShake, shake);
    EXPECT_EQ(world->weapons.damageSource, 42);
}

TEST_F(MeleeWorld, ABatClubsAPersonAndThrowsTheTorso) {
    Person& person = spawnAt(P + glm::vec3(0.0f, 0.0f, -1.3f));
    tick(2);
    // Aimed after the ticks, at where the torso is by then, so that the strike does not depend on
    // how the body settled.
    world->lookAtPoint(partPosition(person, 2));
    world->setWeaponId(kBat);
    // Taken before the blow, because the test checks the change it makes to the view's pitch
    // velocity and not the total.
    const float pitchVelocity = world->view.kickPitchVelocity;
    world->meleeStrike();
    EXPECT_TRUE(heard(Sfx::bat_hit));
    EXPECT_GT(person.stun, 0.0f);
    EXPECT_GE(world->view.cameraShake, 0.3f);
    // The blow jars the view down and holds the moment.
    EXPECT_NEAR(world->view.kickPitchVelocity - pitchVelocity, -2.5f, 1e-4f);
    EXPECT_GE(world->time.hitStop, 0.07f);
}

TEST_F(MeleeWorld, AKickTakesAtMostTwoPlanksAndNothingFromConcrete) {
    world->lookAtPoint(ahead(3.0f, 0.9f));
    const glm::vec3 lo(P.x - 1.0f, P.y + 0.1f, P.z - 1.2f), hi(P.x + 1.0f, P.y + 2.2f, P.z - 0.95f);
    // The upper limit comes before the lower: wood loses one or two voxels to a kick, concrete
    // none, though the concrete still answers with a dull sound.
    struct Case {
        uint8_t material;
        int most, least;
        Sfx sound;
    };
    const Case cases[] = {{MatWood, 2, 1, Sfx::wood_hit}, {MatConcrete, 0, 0, Sfx::body_fall}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.material));
        played.clear();
        // The second round fills the same box again, hole included, so the count starts from a
        // whole wall each time.
        const int before = fill(lo, hi, c.material);
        rebuild();
        world->kickNow();
        const int removed = before - count(lo, hi, c.material);
        EXPECT_LE(removed, c.most);
        EXPECT_GE(removed, c.least);
        EXPECT_TRUE(heard(c.sound));
    }
}

TEST(MeleeRules, ADamagedDoorBreaksOffMoreOften) {
    struct Case {
        int now, built;
        float u;
        bool breaks;
    };
    // A door counts as damaged when fewer voxels remain than 85 % of its built count, rounded
    // down. With 99 built the limit is 84, so 84 left is still intact and a roll of 0.5 fails
    // against 22 %; an unrounded limit of 84.15 would make it damaged, and 0.5 would break it at
    // 60 %.
    const Case cases[] = {
        {79, 100, 0.59f, true}, {79, 100, 0.61f, false},  // lost more than 15 %: 60 %
        {85, 100, 0.21f, true}, {85, 100, 0.23f, false},  // intact enough: 22 %
        {84, 99, 0.5f, false},                            // 99 x 85 / 100 = 84 in whole voxels
    };
    for (const Case& c : cases) EXPECT_EQ(melee::doorBreaksOff(c.now, c.built, c.u), c.breaks) << c.now << " " << c.u;
    int broken = 0;
    // A generator of its own with a fixed seed. Over 4000 rolls at 60 % the share strays by about
    // 0.008, so the tolerance of 0.03 is nearly four times that.
    uint64_t state = 12345;
    for (int i = 0; i < 4000; ++i) broken += melee::doorBreaksOff(80, 100, rngFloat(state)) ? 1 : 0;
    EXPECT_NEAR(broken / 4000.0, 0.6, 0.03);
}

// ---------------------------------------------------------------------------
// The takedown and the stomp
// ---------------------------------------------------------------------------
TEST(MeleeRules, TakedownNeedsAnUnawareBackInViewAndReach) {
    const glm::vec2 v(0.0f, -1.0f);  // the player looks toward -z
    struct Case {
        glm::vec2 d;
        float heading;
        bool qualifies;
    };
    const float away = 3.14159f;  // faces -z, away from the player
    // Each refused case breaks one condition and keeps the others. The person off to the side, for
    // example, is 1.08 m away, within the 1.6 m reach, and has his back turned, so the view angle
    // alone refuses him.
    const Case cases[] = {
        {{0.0f, -1.0f}, away, true},
        {{0.0f, -1.0f}, 0.0f, false},    // faces the player
        {{0.9f, -0.6f}, away, false},    // off to the side: not looked at
        {{0.0f, -1.7f}, away, false},    // 1.7 m: out of reach
        {{0.0f, -0.04f}, away, false},   // closer than 5 cm
    };
    for (const Case& c : cases)
        EXPECT_EQ(melee::takedownQualifies(c.d, c.heading, v, 1.6f), c.qualifies) << c.d.x << "," << c.d.y;
}

TEST(MeleeRules, AStompReachesHeadsFromBelowTheFeetToJustAbove) {
    const glm::vec3 P(0.0f), E(0.0f, 1.6f, 0.0f);
    const glm::vec3 down = glm::normalize(glm::vec3(0.0f, -1.0f, -0.3f));
    struct Case {
        float headY;
        bool reach;
    };
    // Heights are measured from the feet, with limits at 0.8 m below and 0.6 m above; each limit
    // is tried 1 cm to either side.
    const Case cases[] = {{-0.79f, true}, {-0.81f, false}, {0.59f, true}, {0.61f, false}, {0.15f, true}};
    for (const Case& c : cases) {
        // The view falls 1 m for every 0.3 m forward, and this puts the head exactly on that line:
        // at height 0.15 it lies 1.45 x 0.3 = 0.435 m ahead. The aim is then perfect, and height
        // alone decides.
        const glm::vec3 H(0.0f, c.headY, -(E.y - c.headY) * 0.3f);
        EXPECT_EQ(melee::stompMiss(E, down, P, H) >= 0.0f, c.reach) << c.headY;
    }
    EXPECT_LT(melee::stompMiss(E, glm::vec3(0.0f, -0.4f, -0.9f), P, glm::vec3(0.0f, 0.2f, -0.5f)), 0.0f);  // not down enough
}

TEST_F(MeleeWorld, LookingDownRulesOutTheTakedownAndStompsTheCorpse) {
    Person& person = spawnAt(P + glm::vec3(0.0f, 0.0f, -0.9f));
    person.yaw = 3.14159f;  // back to the player
    tick(2);
    person.die(*world);
    tick(90);  // the corpse lies down
    // Part 3 is the head, which the lines below aim at; without it the test must stop here.
    ASSERT_NE(person.parts[3], nullptr);
    const glm::vec3 head = partPosition(person, 3);
    world->placePlayerLookingAt(glm::vec3(head.x, P.y, head.z + 0.6f), head);  // at the corpse's head
    world->lookAtPoint(head);
    // The set-up has to give a steep enough view, or the two answers below would prove nothing
    // about looking down.
    ASSERT_LT(world->viewDirection().y, -0.45f);
    EXPECT_FALSE(world->silentTakedown());
    EXPECT_TRUE(world->headStomp());
    EXPECT_EQ(world->stompCount(), 1);
    EXPECT_TRUE(heard(Sfx::bone_crack));
}

TEST_F(MeleeWorld, ATakedownNeedsAHeadOnTheShoulders) {
    Person& person = spawnAt(P + glm::vec3(0.0f, 0.0f, -1.0f));
    tick(2);
    person.yaw = 3.14159f;
    world->lookAtPoint(partPosition(person, 2));
    // Together with the turned back and the aim, this leaves the missing head as the reason for
    // the refusal; the next test has the same set-up with the head on, and there the takedown
    // works.
    ASSERT_TRUE(person.isUnaware());
    world->destroyObject(person.parts[3]);
    EXPECT_FALSE(world->silentTakedown());
    EXPECT_EQ(world->stealthKillCount(), 0);
}

TEST_F(MeleeWorld, ATakedownFromBehindKillsSilently) {
    Person& person = spawnAt(P + glm::vec3(0.0f, 0.0f, -1.0f));
    tick(2);
    person.yaw = 3.14159f;
    world->lookAtPoint(partPosition(person, 2));
    ASSERT_TRUE(person.isUnaware());
    // A mark that the takedown must leave in place once it is done, although it deals damage of
    // its own.
    world->weapons.damageSource = 42;
    world->player.pitch = -1.56f;  // straight down: no takedown
    EXPECT_FALSE(world->silentTakedown());
    // The refused attempt has not alerted him, so looking back at the torso is all it takes for
    // the second one to work.
    world->lookAtPoint(partPosition(person, 2));
    EXPECT_TRUE(world->silentTakedown());
    EXPECT_EQ(world->stealthKillCount(), 1);
    EXPECT_EQ(world->weapons.damageSource, 42);
    EXPECT_TRUE(heard(Sfx::katana_slice));
}

// ---------------------------------------------------------------------------
// Bolts, knives and crushing
// ---------------------------------------------------------------------------
TEST_F(MeleeWorld, ABoltPinsAThighToAWallCloseBehindOnly) {
    struct Case {
        float wallBehind;
        bool pinned;
    };
    const Case cases[] = {{2.0f, true}, {2.3f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wallBehind);
        Person& person = spawnAt(P + glm::vec3(0.0f, 0.0f, -3.0f));
        tick(2);
        const glm::vec3 thigh = partPosition(person, 11);  // the right thigh
        // The wall is 0.2 m thick and its centre is moved back by half of that, so its near face
        // is exactly wallBehind from the middle of the thigh.
        const BodyId wall = staticBox(glm::vec3(thigh.x, 1.0f, thigh.z - c.wallBehind - 0.1f), glm::vec3(2.0f, 2.0f, 0.1f));
        const glm::vec3 from = thigh + glm::vec3(0.0f, 0.0f, 2.0f);
        const RayHit hit = rayAt(from, thigh);
        const size_t pins = world->weaponSide.bodyPins.size(), objects = world->objects.size();
        world->crossbowBoltHit(glm::vec3(0.0f, 0.0f, -1.0f), hit);
        EXPECT_TRUE(person.dead || person.stun > 0.0f);
        // A pin comes with one new object in the world; when the wall is too far behind, neither
        // is added.
        EXPECT_EQ(world->weaponSide.bodyPins.size(), pins + (c.pinned ? 1 : 0));
        EXPECT_EQ(world->objects.size(), objects + (c.pinned ? 1 : 0));
        // The first wall must go before the second case: left standing 2.0 m behind, it would
        // still be near enough to pin the thigh.
        world->physics.removeBody(wall);
        world->removePerson(person);
        run(1);
    }
}

TEST_F(MeleeWorld, AKnifeKillsInTheHeadAndOnlyFellsInALimb) {
    struct Case {
        int part;
        bool dies;
    };
    const Case cases[] = {{3, true}, {11, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part);
        Person& person = spawnAt(P + glm::vec3(0.0f, 0.0f, -3.0f));
        tick(2);
        const glm::vec3 target = partPosition(person, c.part);
        const RayHit hit = rayAt(target + glm::vec3(0.0f, 0.0f, 2.0f), target);
        const size_t stuck = world->weaponSide.stuckWeapons.size();
        world->knifeHit(glm::vec3(0.0f, 0.0f, -1.0f), hit);
        EXPECT_EQ(person.dead, c.dies);
        // A hit in the head must also count as a brain kill, while the thigh just stuns; in both
        // cases the knife stays behind as a stuck weapon.
        if (c.dies) EXPECT_TRUE(person.brainKill);
        else EXPECT_GT(person.stun, 0.0f);
        EXPECT_EQ(world->weaponSide.stuckWeapons.size(), stuck + 1);
        world->removePerson(person);
        run(1);
    }
}

TEST_F(MeleeWorld, ABoltOrKnifeLeftInTheWorldSitsByItsTipAndIsALoosePiece) {
    struct Case {
        // The mass is compared for the loose pieces alone, so the 0 in the stuck rows stands for a
        // value that is not checked.
        const char* what;
        bool knife, stuck;
        float depth, mass;
        ObjectLayer layer;
    };
    const Case cases[] = {{"a bolt in a wall", false, true, 0.08f, 0.0f, Layers::NON_MOVING},
                          {"a bolt that fell out", false, false, 0.08f, 0.08f, Layers::MOVING},
                          {"a knife in a wall", true, true, 0.05f, 0.0f, Layers::NON_MOVING},
                          {"a knife that fell out", true, false, 0.05f, 0.3f, Layers::DEBRIS}};
    // A slanted direction with a part along each axis, so that a model turned the wrong way puts
    // its tip in the wrong place.
    const glm::vec3 d = glm::normalize(glm::vec3(1.0f, -0.2f, -1.0f));
    for (const Case& c : cases) {
        const glm::vec3 point = P + glm::vec3(0.0f, 2.0f, -3.0f);
        VoxelObject* o = c.knife ? world->addStuckKnife(point, d, c.stuck) : world->addStuckBolt(point, d, c.stuck);
        ASSERT_NE(o, nullptr) << c.what;
        EXPECT_TRUE(o->loosePiece) << c.what;
        EXPECT_FALSE(o->destructible) << c.what;
        EXPECT_EQ(world->physics.objectLayer(o->body), c.layer) << c.what;
        EXPECT_EQ(world->isDynamicBody(o->body), !c.stuck) << c.what;
        if (!c.stuck) {
            EXPECT_NEAR(world->physics.mass(o->body), c.mass, 1e-4f) << c.what;
        }
        // The model's -z end (its tip) lies `depth` past the point along the direction.
        const glm::mat4 T = world->physics.bodyTransform(o->body);
        // The model is centred on its body, so its tip is half its length along local -z. It is
        // measured before any frame runs, as a loose piece would start to fall.
        const float half = 0.5f * float(o->model.nz) * o->model.voxelSize;
        const glm::vec3 tip = glm::vec3(T * glm::vec4(0.0f, 0.0f, -half, 1.0f));
        EXPECT_LT(glm::length(tip - (point + c.depth * d)), 1e-3f) << c.what;
        if (c.knife) {
            EXPECT_EQ(o->weaponId, 15) << c.what;
            EXPECT_EQ(o->ammo, 1) << c.what;
        }
        world->destroyObject(*o);
        run(1);
    }
}

TEST_F(MeleeWorld, CarvingFleshThrowsFourteenChunksAndAMissingPartNothing) {
    Person& person = spawnAt(P + glm::vec3(0.0f, 0.0f, -3.0f));
    tick(2);
    VoxelObject& chest = *person.parts[2];
    // With every solid voxel made flesh, the number of chunks and the sound do not depend on what
    // the ball happens to cut through. Empty voxels are skipped so that the shape stays as it was.
    for (Voxel& v : chest.model.voxels)
        if (v.solid()) v.material = MatFlesh;
    const int before = chest.model.countSolid();
    const int chunks = world->particles.debrisCubeCount();
    world->carveBodyPart(person, 2, partPosition(person, 2), 0.1f);
    EXPECT_GE(before - chest.model.countSolid(), 30);
    EXPECT_EQ(world->particles.debrisCubeCount(), chunks + 14);
    EXPECT_TRUE(heard(Sfx::gore_splat));

    world->destroyObject(person.parts[5]);
    played.clear();
    // Read after the part is destroyed, so that any blood lost with it is not blamed on the
    // carving.
    const float blood = person.blood;
    // The point lies in the chest, which is still there, so the call must go by the missing part
    // it was given and not by whatever is near the point.
    world->carveBodyPart(person, 5, partPosition(person, 2), 0.2f);
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(person.blood, blood);
}
