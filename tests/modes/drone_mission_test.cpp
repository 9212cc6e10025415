// The drone mission on a headless World: the set-up over the village's compounds,
// the weapons' cadence, a hostile brought down by the cannon and a level-1 mission won with its
// results and next level, the removed people, the enemy missile and the flares,
// the barrels on the ground and the thermal picture's heat, the target marker
// and the shots drawn as line boxes, where shots land and when the enemy answers.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "audio/Audio.h"
#include "modes/GameMode.h"
#include "world/world_test_support.h"

namespace {

constexpr int kVillage = 13;

class DroneMissionWorld : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        world->statsEnabled = true;
        world->selfTest.holdGodInput = true;
        world->newGame(kVillage, false);
    }
    DroneMission& mission() { return world->droneMission; }
    void frame(const GodInput& in = GodInput{}) {
        world->god.input = in;
        world->update(kFrame, PlayerInput{});
    }
    // The first hostile still alive in the World, or null.
    Person* livingHostile() {
        for (const Ref<Person>& ref : mission().hostiles)
            if (world->hasPerson(ref) && ref->isAlive()) return ref.get();
        return nullptr;
    }
};

}  // namespace

TEST_F(DroneMissionWorld, ALevelOneMissionPopulatesTheCompoundsAndFliesOverThem) {
    const int before = int(world->people.list.size());
    world->startDroneMission(true, -1);  // nothing stored: level 1
    const DroneMission& m = mission();
    ASSERT_TRUE(m.active);
    EXPECT_EQ(m.level, 1);
    EXPECT_TRUE(world->isGodMode());
    EXPECT_FLOAT_EQ(world->environment().hour, 15.5f);
    EXPECT_FLOAT_EQ(m.fuel, 420.0f);
    EXPECT_EQ(m.ammo, (std::array<int, 3>{320, 8, 2}));
    const int compounds = int(world->terrain.compounds.size());
    ASSERT_GE(compounds, 3);
    // Three hostile compounds of 3 to 7 (one more on a roof now and then).
    EXPECT_GE(m.hostilesTotal, 9);
    EXPECT_LE(m.hostilesTotal, 21);
    EXPECT_EQ(m.hostilesTotal + m.civiliansTotal, int(world->people.list.size()));
    EXPECT_EQ(m.civiliansTotal - before >= 2 * (compounds - 3), true);
    for (const Ref<Person>& ref : m.hostiles) EXPECT_EQ(ref->role, 2);
    // The drone circles 74 m up, 72 m out, and the World looks through it.
    EXPECT_NEAR(m.dronePos.y, 74.0f, 1e-4f);
    EXPECT_NEAR(glm::length(glm::vec2(m.dronePos.x, m.dronePos.z)), 72.0f, 1e-3f);
    EXPECT_TRUE(world->scenario.fixedCamera);
    EXPECT_EQ(world->scenario.fixedEye, m.dronePos);
    EXPECT_NEAR(world->options.fov, 34.0f, 1e-4f);
    EXPECT_EQ(m.thermalMode, 0);  // white-hot
    // Leaving the mission leaves god mode and the drone's camera.
    world->startDroneMission(false, 0);
    EXPECT_FALSE(world->isDroneMissionActive());
    EXPECT_FALSE(world->isGodMode());
    EXPECT_FALSE(world->scenario.fixedCamera);
}

// A script's aim point is where the camera looks, kept over the village.
TEST_F(DroneMissionWorld, TheAimPointSetByAScriptSteersTheCameraWithinTheVillage) {
    world->startDroneMission(true, -1);
    struct Case {
        glm::vec2 set;
        glm::vec2 kept;
    };
    const Case cases[] = {
        {{12.0f, -20.0f}, {12.0f, -20.0f}},
        {{90.0f, -75.0f}, {58.0f, -58.0f}},
        {{-200.0f, 58.0f}, {-58.0f, 58.0f}},
    };
    for (const Case& c : cases) {
        world->setDroneAimPoint(c.set);
        frame();
        EXPECT_EQ(world->droneAimPointXZ(), c.kept);
        const glm::vec3 view = glm::normalize(world->scenario.fixedTarget - world->scenario.fixedEye);
        const glm::vec3 toAim = glm::normalize(glm::vec3(c.kept.x, 0.0f, c.kept.y) - mission().dronePos);
        EXPECT_GT(glm::dot(view, toAim), 0.999f) << c.set.x << ", " << c.set.y;
    }
}

TEST_F(DroneMissionWorld, WeaponsFireAtTheirCadenceAndClickWhenTheyCannot) {
    world->startDroneMission(true, 2);
    DroneMission& m = mission();
    m.engaged = true;  // keep the first impact from timing the enemy's missile
    // The case counts shots, so each one is dropped as it leaves: their landing
    // among the compounds (walls and people blown apart) cost the physics twice
    // what the rest of the case does. Where shots land is the next cases' part.
    const auto fireFrame = [&](const GodInput& in) {
        frame(in);
        m.projectiles.clear();
    };
    GodInput hold;
    hold.primaryHeld = true;
    hold.primaryPressed = true;
    fireFrame(hold);
    hold.primaryPressed = false;
    for (int i = 0; i < 59; ++i) fireFrame(hold);  // one second held
    EXPECT_EQ(m.shotsFired[0], 10);  // every 0.085 s, that is every sixth 60 Hz frame
    struct Case {
        int weapon;
        int pressesOneSecondApart;  // a little over a second
        int fired;  // the missile waits 2 s, the bomb 6 s and has two
    };
    const Case cases[] = {{1, 3, 2}, {2, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        GodInput pick;
        pick.slot = c.weapon;
        fireFrame(pick);
        EXPECT_EQ(m.weapon, c.weapon);
        const int before = m.shotsFired[size_t(c.weapon)];
        for (int p = 0; p < c.pressesOneSecondApart; ++p) {
            GodInput press;
            press.primaryPressed = press.primaryHeld = true;
            fireFrame(press);
            GodInput held;
            held.primaryHeld = true;
            for (int i = 0; i < 62; ++i) fireFrame(held);  // holding never fires again
        }
        EXPECT_EQ(m.shotsFired[size_t(c.weapon)] - before, c.fired);
    }
    EXPECT_EQ(m.ammo[1], 8 - m.shotsFired[1]);
    EXPECT_EQ(m.ammo[2], 1);
}

TEST_F(DroneMissionWorld, AHostileFallsToCannonFireAndTheLastDownWinsTheMissionWithItsOwnResults) {
    world->startDroneMission(true, -1);
    DroneMission& m = mission();
    ASSERT_EQ(m.level, 1);
    GodInput fire;
    fire.primaryHeld = true;
    // The cannon brings the first hostile down. The others are killed outright:
    // shelling every compound brings the village's walls down, minutes of
    // debris under the sanitizers.
    const Ref<Person> first = m.hostiles.front();
    world->particles.debrisCap = 1;  // one loose chunk at a time: the shells' craters are not what is read
    for (int i = 0; i < 60 * 15 && world->hasPerson(first) && first->isAlive(); ++i) {
        m.aimX = first->position.x;
        m.aimZ = first->position.z;
        m.ammo[0] = std::max(m.ammo[0], 1);  // scripted fire never runs dry
        // Scripted fire lands on the target even when it ran under a roof.
        for (DroneProjectile& p : m.projectiles) p.target = first->bodyPosition(*world);
        frame(fire);
    }
    ASSERT_TRUE(!world->hasPerson(first) || !first->isAlive()) << "the cannon did not bring the hostile down";
    EXPECT_GT(m.shotsFired[0], 0);
    while (Person* target = livingHostile()) world->killPerson(target);
    for (int i = 0; i < 60 * 10 && m.outcome == 0; ++i) frame();  // the last shells land, then it ends
    ASSERT_EQ(m.outcome, 1) << m.reason << " kills " << m.kills << "/" << m.hostilesTotal;
    EXPECT_EQ(m.kills, m.hostilesTotal);
    EXPECT_EQ(m.hostilesAlive, 0);
    EXPECT_GT(m.score, 500);
    for (int i = 0; i < 120 && !world->isGameOver(); ++i) frame();
    ASSERT_TRUE(world->isGameOver());
    Results results;
    ASSERT_TRUE(world->buildResults(results));
    EXPECT_TRUE(results.won);
    std::vector<std::string> labels;
    for (const ResultRow& row : results.rows) labels.push_back(row.label);
    const std::vector<std::string> expected = {"Misión", "Puntos", "Hostiles eliminados", "Civiles muertos",
                                               "Tiempo", "Disparos de cañón", "Misiles lanzados", "Bombas lanzadas"};
    EXPECT_EQ(labels, expected);  // no common rows ("Bajas", "Tiempo" of the run...)
    EXPECT_EQ(results.rows[2].value, m.kills);
    EXPECT_EQ(results.rows[2].total, m.hostilesTotal);
    EXPECT_EQ(world->feedback.stats.get("dron_nivel"), 1.0);
    EXPECT_EQ(world->feedback.stats.get("dron_misiones"), 1.0);
    EXPECT_EQ(world->feedback.stats.get("dron_puntos_max"), double(m.score));
    // "Play again" starts the next level.
    world->god.input = GodInput{};
    PlayerInput confirm;
    confirm.restartPressed = true;
    world->update(kFrame, confirm);
    ASSERT_TRUE(world->isDroneMissionActive());
    EXPECT_EQ(mission().level, 2);
    EXPECT_EQ(mission().outcome, 0);
}

// A person taken out of the World reads as gone: a removed hostile counts as
// killed and a removed civilian as dead, even after the sweep frees them.
TEST_F(DroneMissionWorld, RemovedPeopleCountAsDeadForTheMission) {
    world->startDroneMission(true, 1);
    DroneMission& m = mission();
    ASSERT_GE(m.civiliansTotal, 1);
    const int hostiles = m.hostilesTotal;
    world->removePerson(*m.hostiles.front().get());
    world->removePerson(*m.civilians.front().get());
    world->purgeRemovedPeople();
    world->spawnPerson(false, glm::vec3(0.0f), false, 0, -1);  // may take a freed address
    world->droneHeadCount();
    EXPECT_EQ(m.hostilesAlive, hostiles - 1);
    EXPECT_EQ(m.kills, 1);
    EXPECT_EQ(m.civiliansDead, 1);
    EXPECT_EQ(m.outcome, 0);
}

TEST_F(DroneMissionWorld, FlaresDecoyOnlyAnArmedMissileAndTwoHitsBringTheDroneDown) {
    world->startDroneMission(true, 1);
    DroneMission& m = mission();
    auto launch = [&] {
        m.missileActive = true;
        m.missileDecoyed = false;
        m.missileTime = 0.0f;
        m.missileDuration = 5.2f;
        m.missileLaunch = m.missilePos = glm::vec3(0.0f, 1.7f, 0.0f);
    };
    GodInput flare;
    flare.spacePressed = true;
    // Fired in the first 0.8 s: the salvo is spent, the missile flies on and hits.
    launch();
    for (int i = 0; i < 12; ++i) frame();
    frame(flare);
    EXPECT_EQ(m.flares, 3);
    EXPECT_FALSE(m.missileDecoyed);
    const float fuel = m.fuel;
    for (int i = 0; i < 60 * 6 && m.missileActive; ++i) frame();
    EXPECT_EQ(m.hull, 1);
    EXPECT_NEAR(m.fuel, fuel - 60.0f - 5.0f, 1.0f);
    EXPECT_EQ(m.outcome, 0);
    // Fired after 0.8 s: it bursts among the flares within 0.9 s.
    launch();
    for (int i = 0; i < 60; ++i) frame();
    frame(flare);
    EXPECT_TRUE(m.missileDecoyed);
    for (int i = 0; i < 55 && m.missileActive; ++i) frame();
    EXPECT_FALSE(m.missileActive);
    EXPECT_EQ(m.evaded, 1);
    EXPECT_EQ(m.hull, 1);
    EXPECT_EQ(world->feedback.stats.get("dron_esquivados"), 1.0);
    // A second hit ends the mission.
    launch();
    for (int i = 0; i < 60 * 6 && m.missileActive; ++i) frame();
    EXPECT_EQ(m.hull, 0);
    EXPECT_EQ(m.outcome, 2);
    EXPECT_STREQ(m.reason, "El dron fue derribado");
}

// Where a shot lands: a shell kills outright whoever stands within 1.3 m of it
// on the ground plane (and 2.2 m in height), a step farther away survives; a
// bomb goes off with six more blasts queued in a ring 3.5 to 6.5 m around it
// over 0.43 s; the first impact of the mission times the enemy's missile.
TEST_F(DroneMissionWorld, AShellKillsWithinItsReachAndABombRingsItselfWithSixBlasts) {
    world->startDroneMission(true, 1);
    DroneMission& m = mission();
    const auto ground = [&](float x, float z) { return glm::vec3(x, world->terrain.groundBelow(glm::vec3(x, 40.0f, z)), z); };
    Person* near = world->spawnPerson(false, ground(50.0f, -50.0f), false, 0, -1);
    Person* far = world->spawnPerson(false, ground(52.65f, -50.0f), false, 0, -1);
    ASSERT_NE(near, nullptr);
    ASSERT_NE(far, nullptr);
    for (int i = 0; i < 10; ++i) frame();
    const glm::vec3 a = near->bodyPosition(*world), b = far->bodyPosition(*world);
    const glm::vec2 along = glm::normalize(glm::vec2(b.x - a.x, b.z - a.z));
    DroneProjectile shell;
    shell.weapon = 0;
    shell.target = glm::vec3(a.x + 1.25f * along.x, a.y + 2.0f, a.z + 1.25f * along.y);
    ASSERT_GT(glm::length(glm::vec2(b.x - shell.target.x, b.z - shell.target.z)), 1.35f);
    ASSERT_LT(std::abs(b.y - shell.target.y), 2.2f);
    EXPECT_FALSE(m.engaged);
    world->droneImpact(shell);
    EXPECT_FALSE(near->isAlive());
    EXPECT_TRUE(far->isAlive());
    EXPECT_TRUE(m.engaged);
    EXPECT_GE(m.missileTimer, 0.7f * m.missileInterval - 1e-3f);
    EXPECT_LE(m.missileTimer, m.missileInterval + 1e-3f);

    world->objectDamage.pendingExplosions.clear();
    DroneProjectile bomb;
    bomb.weapon = 2;
    bomb.target = ground(-50.0f, 50.0f);
    world->droneImpact(bomb);
    const std::vector<PendingExplosion>& ring = world->objectDamage.pendingExplosions;
    ASSERT_EQ(ring.size(), 6u);
    for (size_t i = 0; i < ring.size(); ++i) {
        SCOPED_TRACE(i);
        const float out = glm::length(glm::vec2(ring[i].position.x - bomb.target.x, ring[i].position.z - bomb.target.z));
        EXPECT_GE(out, 3.5f - 1e-3f);
        EXPECT_LE(out, 6.5f + 1e-3f);
        EXPECT_NEAR(ring[i].position.y, bomb.target.y + 0.4f, 1e-4f);
        EXPECT_NEAR(ring[i].delay, 0.08f + 0.07f * float(i), 1e-4f);
        EXPECT_FLOAT_EQ(ring[i].size, 1.4f);
    }
    EXPECT_FLOAT_EQ(m.shake, 1.0f);
    EXPECT_EQ(m.lastImpactPoint, bomb.target);
}

// The enemy answers only once the drone has struck, and only while two or more
// hostiles are alive to shoot.
TEST_F(DroneMissionWorld, TheEnemyMissileWaitsForTheFirstImpactAndTwoLivingHostiles) {
    world->startDroneMission(true, 1);
    DroneMission& m = mission();
    m.missileTimer = 0.0f;
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_FALSE(m.missileActive) << "no missile before the first impact";
    m.engaged = true;
    frame();
    ASSERT_TRUE(m.missileActive);
    bool fromAHostile = false;
    for (const Ref<Person>& ref : m.hostiles)
        fromAHostile = fromAHostile || glm::distance(ref->position + glm::vec3(0.0f, 1.7f, 0.0f), m.missileLaunch) < 0.5f;
    EXPECT_TRUE(fromAHostile);
    EXPECT_FLOAT_EQ(m.missileDuration, 5.2f);
    m.missileActive = false;
    Person* last = livingHostile();
    for (const Ref<Person>& ref : m.hostiles)
        if (world->hasPerson(ref) && ref->isAlive() && ref.get() != last) world->killPerson(ref.get());
    world->droneHeadCount();  // the count the enemy goes by, taken every 0.25 s
    m.missileTimer = 0.0f;
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(m.hostilesAlive, 1);
    EXPECT_FALSE(m.missileActive) << "one hostile left launches nothing";
    EXPECT_EQ(m.outcome, 0);
}

TEST_F(DroneMissionWorld, BodiesGlowAndCoolAndBarrelsGlowFaintly) {
    world->startDroneMission(true, 1);
    Person& hostile = *mission().hostiles.front().get();
    const VoxelObject* part = nullptr;
    for (VoxelObject* p : hostile.parts)
        if (p) part = p;
    ASSERT_NE(part, nullptr);
    EXPECT_FLOAT_EQ(world->thermalHeat(*part), 1.0f);
    hostile.die(*world);
    world->time.clock = 200.0f;
    struct Case {
        float deathTime;  // relative to now; NaN for none recorded
        float heat;
    };
    const float now = world->time.clock;
    const Case cases[] = {{0.0f, 0.85f}, {-45.0f, 0.3f}, {-90.0f, 0.3f}, {NAN, 0.4833f}};
    for (const Case& c : cases) {
        hostile.deathTime = std::isnan(c.deathTime) ? -1.0f : now + c.deathTime;
        EXPECT_NEAR(world->thermalHeat(*part), c.heat, 1e-3f);
    }
    int barrels = 0;
    for (const VoxelObjectPtr& object : world->objects) {
        if (!object || object->ownerPerson) continue;
        EXPECT_FLOAT_EQ(world->thermalHeat(*object), object->explosive ? 0.25f : 0.0f);
        barrels += object->explosive ? 1 : 0;
    }
    EXPECT_GT(barrels, 0);
}

// The barrel stands on the ground under the point: in a courtyard, and on a roof
// (a barrel stood at the height of the ground plane would sink into the house).
TEST_F(DroneMissionWorld, ABarrelStandsOnTheGroundUnderThePoint) {
    ASSERT_FALSE(world->terrain.compounds.empty());
    ASSERT_FALSE(world->terrain.compounds.front().houses.empty());
    const glm::vec3 roof = world->terrain.compounds.front().houses.front().point;
    ASSERT_GT(roof.y, 1.0f);
    const glm::vec3 points[] = {world->terrain.compounds.front().courtyardSpots.front(), roof};
    for (const glm::vec3& at : points) {
        const float ground = world->terrain.groundBelow(at + glm::vec3(0.0f, 1.0f, 0.0f));
        for (float raised : {0.0f, 3.0f}) {
            // A point given above the ground still lands the barrel on it.
            world->placeBarrel(at + glm::vec3(0.0f, raised, 0.0f));
            const VoxelObject& barrel = *world->objects.back();
            const float half = float(barrel.model.ny) * barrel.model.voxelSize * 0.5f;
            EXPECT_NEAR(world->physics.bodyPosition(barrel.body).y - half, ground + 0.01f, 1e-3f);
            EXPECT_TRUE(barrel.explosive);
        }
    }
}

// The marker frames the person nearest the aim on the ground, within 2.6 m
// across and less than 3.5 m above or below, and nobody once the mission is over
// or the person is behind the camera; a civilian reads unarmed, a hostile armed.
TEST_F(DroneMissionWorld, TheMarkerFramesOnlyThePersonUnderTheAim) {
    world->startDroneMission(true, 1);
    frame();
    DroneMission& m = mission();
    // A civilian of our own on open ground, with nobody else within 10 m.
    glm::vec3 spot(0.0f);
    float clearance = 0.0f;
    for (float z = -50.0f; z <= 50.0f; z += 5.0f)
        for (float x = -50.0f; x <= 50.0f; x += 5.0f) {
            float nearest = 1e9f;
            for (const PersonPtr& p : world->people.list)
                if (p) nearest = std::min(nearest, glm::length(glm::vec2(p->position.x - x, p->position.z - z)));
            if (nearest > clearance) {
                clearance = nearest;
                spot = glm::vec3(x, world->terrain.groundBelow(glm::vec3(x, 40.0f, z)), z);
            }
        }
    ASSERT_GT(clearance, 10.0f);
    Person* civilian = world->spawnPerson(false, spot, false, 0, -1);
    ASSERT_NE(civilian, nullptr);
    ASSERT_FALSE(civilian->canUseWeapon());
    const glm::vec3 at = civilian->position;
    // Looking down at the spot from the drone.
    const glm::mat4 view = glm::lookAt(m.dronePos, at, glm::vec3(0.0f, 1.0f, 0.0f));
    world->renderWalk.viewProj = glm::perspective(glm::radians(34.0f), 16.0f / 9.0f, 0.1f, 500.0f) * view;

    const struct Case {
        glm::vec3 aimOffset;
        int zoom;
        bool shown;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, 0, true},    {{2.5f, 0.0f, 0.0f}, 2, true},  {{-1.8f, 0.0f, 1.8f}, 3, true},
        {{2.7f, 0.0f, 0.0f}, 0, false},   {{0.0f, 3.4f, 0.0f}, 1, true},  {{0.0f, -3.6f, 0.0f}, 0, false},
        {{1.9f, 0.0f, -1.9f}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.aimOffset.x << " " << c.aimOffset.y << " " << c.aimOffset.z);
        m.designatedPoint = at + c.aimOffset;
        m.zoom = c.zoom;
        DroneTargetMarker marker;
        ASSERT_EQ(world->droneTargetMarker(marker), c.shown);
        if (!c.shown) continue;
        glm::vec2 chest;
        ASSERT_TRUE(world->worldToScreen(at + glm::vec3(0.0f, 0.9f, 0.0f), chest));
        EXPECT_NEAR(glm::distance(marker.screen, chest), 0.0f, 1e-5f);
        EXPECT_GE(marker.size, 0.012f);
        EXPECT_EQ(marker.identified, c.zoom > 1);
        EXPECT_FALSE(marker.armed);
    }

    // A hostile is armed, whatever he holds.
    Person& hostile = *m.hostiles.front().get();
    m.designatedPoint = hostile.position;
    world->renderWalk.viewProj = glm::perspective(glm::radians(34.0f), 16.0f / 9.0f, 0.1f, 500.0f) *
                                 glm::lookAt(m.dronePos, hostile.position, glm::vec3(0.0f, 1.0f, 0.0f));
    DroneTargetMarker marker;
    ASSERT_TRUE(world->droneTargetMarker(marker));
    EXPECT_TRUE(marker.armed);

    // Behind the camera, dead, or after the mission's end: nothing.
    m.designatedPoint = at;
    world->renderWalk.viewProj = glm::perspective(glm::radians(34.0f), 16.0f / 9.0f, 0.1f, 500.0f) *
                                 glm::lookAt(m.dronePos, 2.0f * m.dronePos - at, glm::vec3(0.0f, 1.0f, 0.0f));
    EXPECT_FALSE(world->droneTargetMarker(marker));
    world->renderWalk.viewProj = glm::perspective(glm::radians(34.0f), 16.0f / 9.0f, 0.1f, 500.0f) * view;
    ASSERT_TRUE(world->droneTargetMarker(marker));
    m.outcome = 1;
    EXPECT_FALSE(world->droneTargetMarker(marker));
    m.outcome = 0;
    civilian->die(*world);
    EXPECT_FALSE(world->droneTargetMarker(marker));
}

// The shots in flight and the enemy missile become glowing line boxes behind
// their heads, one box a shell or a bomb, two a missile (body and flame).
TEST_F(DroneMissionWorld, ShotsAndTheEnemyMissileAreDrawnAsLineBoxes) {
    std::vector<ModelInstance> boxes;
    world->drawDroneProjectiles(boxes);
    EXPECT_TRUE(boxes.empty()) << "no mission, nothing";
    world->startDroneMission(true, 1);
    DroneMission& m = mission();
    const struct Case {
        int weapon;
        float width;
        glm::vec4 headColour;  // of the box that ends at the head
        float length;
        size_t boxes;
    } cases[] = {
        {0, 0.07f, {1.0f, 0.85f, 0.5f, 3.0f}, 3.0f, 1},
        {1, 0.16f, {0.25f, 0.26f, 0.27f, 1.0f}, 1.6f, 2},
        {2, 0.34f, {0.25f, 0.26f, 0.27f, 1.0f}, 1.9f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weapon);
        DroneProjectile p;
        p.weapon = c.weapon;
        p.start = glm::vec3(10.0f, 70.0f, 0.0f);
        p.target = glm::vec3(-20.0f, 0.0f, 15.0f);
        p.position = glm::vec3(0.0f, 40.0f, 5.0f);
        m.projectiles = {p};
        boxes.clear();
        world->drawDroneProjectiles(boxes);
        ASSERT_EQ(boxes.size(), c.boxes);
        const glm::vec3 d = glm::normalize(p.target - p.start);
        const glm::vec3 centre(boxes[0].model[3]);
        EXPECT_NEAR(glm::distance(centre, p.position - 0.5f * c.length * d), 0.0f, 1e-3f);
        EXPECT_EQ(boxes[0].color, c.headColour);
        EXPECT_NEAR(glm::length(glm::vec3(boxes[0].model[0])), c.width, 1e-4f);
        if (c.boxes == 2) {
            EXPECT_EQ(boxes[1].color, glm::vec4(1.0f, 0.75f, 0.35f, 3.0f)) << "the missile's flame glows";
            EXPECT_NEAR(glm::distance(glm::vec3(boxes[1].model[3]), p.position - 2.25f * d), 0.0f, 1e-3f);
        }
    }
    m.projectiles.clear();
    m.missileActive = true;
    m.missileLaunch = glm::vec3(0.0f, 1.7f, 0.0f);
    m.missilePos = glm::vec3(5.0f, 30.0f, 5.0f);
    boxes.clear();
    world->drawDroneProjectiles(boxes);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].color, glm::vec4(1.0f, 0.8f, 0.4f, 3.0f));
    const glm::vec3 e = glm::normalize(m.dronePos - m.missileLaunch);
    EXPECT_NEAR(glm::distance(glm::vec3(boxes[0].model[3]), m.missilePos - 0.8f * e), 0.0f, 1e-3f);
}

TEST_F(DroneMissionWorld, StartedFromGodModeItFindsTheToolsEmptyAndHandsGodModeBack) {
    world->setGodMode(true);
    world->god.traps.push_back(GodTrap{});
    world->addCinemaKeyframe();
    world->addCinemaKeyframe();
    world->toggleCinemaPlayback();
    ASSERT_FALSE(world->people.list.empty());
    world->strikeLightning(world->people.list.front()->position);
    ASSERT_GT(world->electrocutedCount(), 0);
    world->god.furyCooldowns.push_back(FuryCooldown{Ref<Person>(world->people.list.front().get()), 1.0f});

    world->startDroneMission(true, -1);
    EXPECT_TRUE(world->isGodMode());
    EXPECT_EQ(world->trapCount(), 0);
    EXPECT_EQ(world->electrocutedCount(), 0);
    EXPECT_TRUE(world->god.furyCooldowns.empty());
    EXPECT_EQ(world->cinemaKeyframeCount(), 0);
    EXPECT_FALSE(world->isCinemaPlaying());

    world->startDroneMission(false, 0);
    EXPECT_FALSE(world->isGodMode());
    EXPECT_FALSE(world->scenario.fixedCamera);
}
