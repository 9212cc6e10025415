// Vehicle damage, the explosion and the per-frame update: crashes, run-overs,
// the alarm and the fire.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "people/Person.h"
#include "vehicles/DrivingRules.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "vehicles/VehicleTypes.h"
#include "world/VehiclePhysics.h"
#include "world/world_test_support.h"

using namespace vehicles;

namespace {
const glm::vec3 kSpot(-14.0f, 0.0f, -14.0f);
constexpr uint8_t kGlass = 27;

int countMaterial(const VoxelModel& m, bool glass) {
    int n = 0;
    for (const Voxel& v : m.voxels)
        if (v.material != 0 && (v.material == kGlass) == glass) ++n;
    return n;
}

// Turns the voxels of the model's top layer into glass: a window to break.
void glazeTop(VoxelModel& m) {
    int top = -1;
    for (int y = m.ny - 1; y >= 0 && top < 0; --y)
        for (int i = 0; i < m.nx * m.nz && top < 0; ++i)
            if (m.solidAt(i % m.nx, y, i / m.nx)) top = y;
    for (int z = 0; z < m.nz; ++z)
        for (int x = 0; x < m.nx; ++x)
            if (m.solidAt(x, top, z)) m.voxels[size_t(m.index(x, top, z))].material = kGlass;
}
}  // namespace

using VehicleDamage = HeadlessWorld;

TEST_F(VehicleDamage, TankIndirectDamageAndTheParkedCarsAlarm) {
    World& w = *world;
    World::Vehicle* tank = w.spawnTank(kSpot, 0.0f);
    ASSERT_NE(tank, nullptr);
    w.damageVehicle(*tank, 60.0f, true);
    EXPECT_FLOAT_EQ(tank->health, 40.0f);
    tank->health = 100.0f;
    w.damageVehicle(*tank, 60.0f, false);
    EXPECT_FLOAT_EQ(tank->health, 91.0f);
    EXPECT_EQ(tank->alarmTime, 0.0f) << "a tank has no alarm";

    World::Vehicle* bike = w.spawnScriptMotorbike(kSpot + glm::vec3(10, 0, 0), 0.0f);
    World::Vehicle* parked = w.spawnScriptCar(kAuto, kSpot + glm::vec3(0, 0, 10), 0.0f, 1);
    World::Vehicle* driven = w.spawnScriptCar(kAuto, kSpot + glm::vec3(10, 0, 10), 0.0f, 1);
    ASSERT_TRUE(bike && parked && driven);
    w.enterVehicle(*driven);
    for (World::Vehicle* v : {bike, parked, driven}) w.damageVehicle(*v, 5.0f);
    EXPECT_EQ(bike->alarmTime, 0.0f);
    EXPECT_EQ(driven->alarmTime, 0.0f);
    EXPECT_EQ(parked->alarmTime, 18.0f);
    EXPECT_TRUE(w.vehicleAlarmRunning(*parked));
    parked->alarmTime = 10.0f;
    w.damageVehicle(*parked, 5.0f);
    EXPECT_EQ(parked->alarmTime, 10.0f) << "a running alarm is not restarted";
    EXPECT_EQ(w.countCarAlarms(), 1);
    EXPECT_FLOAT_EQ(parked->health, 90.0f);
}

TEST_F(VehicleDamage, WithoutABlastOnlyGlassGoes) {
    World& w = *world;
    World::Vehicle* car = w.spawnScriptCar(kAuto, kSpot, 0.0f, 1);
    ASSERT_NE(car, nullptr);
    VoxelModel& m = car->body->model;
    glazeTop(m);
    const int glass = countMaterial(m, true);
    const int metal = countMaterial(m, false);
    ASSERT_GT(glass, 0);
    car->body->meshDirty = false;
    const glm::vec3 top = w.physics.bodyPosition(car->bodyId) + glm::vec3(0.0f, 0.8f, 0.0f);
    w.breakVehicleVoxels(*car, top, 0.6f, false);
    EXPECT_LT(countMaterial(m, true), glass);
    EXPECT_EQ(countMaterial(m, false), metal) << "no metal voxel removed";
    EXPECT_TRUE(car->body->meshDirty);
    // With a blast, the metal near its centre tears (in the bonnet: the cabin
    // around the body's origin is open).
    const glm::vec3 bonnet(w.physics.bodyTransform(car->bodyId) * glm::vec4(0.0f, -0.4f, 1.6f, 1.0f));
    w.breakVehicleVoxels(*car, bonnet, 0.6f, true);
    EXPECT_LT(countMaterial(m, false), metal);
    // Far away: nothing in reach, nothing marked.
    car->body->meshDirty = false;
    w.breakVehicleVoxels(*car, top + glm::vec3(0, 20, 0), 0.6f, true);
    EXPECT_FALSE(car->body->meshDirty);
}

// A blast takes 110 r (1 - d / reach) off a car in reach and tears its metal
// close in; a wreck beside it is left as it lies.
TEST_F(VehicleDamage, ABlastHurtsAndBreaksACarInReachAndLeavesAWreckAlone) {
    World& w = *world;
    // A car and a wreck bonnet to bonnet, the blast between them, 2 m from each:
    // close enough for both to tear (nothing moves them before the blast).
    World::Vehicle* car = w.spawnScriptCar(kAuto, kSpot, 0.0f, 1);
    ASSERT_NE(car, nullptr);
    const glm::vec3 a = w.physics.bodyPosition(car->bodyId);
    const glm::vec3 ahead = glm::normalize(glm::vec3(w.physics.bodyTransform(car->bodyId) * glm::vec4(0.0f, 0.0f, 1.0f, 0.0f)));
    World::Vehicle* wreck = w.spawnScriptCar(kAuto, kSpot + 4.0f * ahead, 3.14159265f, 1);
    ASSERT_NE(wreck, nullptr);
    wreck->destroyed = true;
    wreck->health = 0.0f;
    const glm::vec3 point = 0.5f * (a + w.physics.bodyPosition(wreck->bodyId));
    const float d = glm::distance(a, point);
    ASSERT_LT(d, 0.4f * 5.5f);
    ASSERT_LT(glm::distance(w.physics.bodyPosition(wreck->bodyId), point), 0.4f * 5.5f);
    const int carVoxels = countMaterial(car->body->model, false);
    const int wreckVoxels = countMaterial(wreck->body->model, false);
    const float health = car->health;

    w.blastVehicles(point, 1.0f, 5.5f);
    EXPECT_NEAR(car->health, health - 110.0f * (1.0f - d / 5.5f), 1e-3f);
    EXPECT_LT(countMaterial(car->body->model, false), carVoxels) << "torn close in";
    EXPECT_EQ(countMaterial(wreck->body->model, false), wreckVoxels);
    EXPECT_EQ(wreck->health, 0.0f);

    // Out of reach: nothing.
    const float left = car->health;
    w.blastVehicles(a + glm::vec3(0.0f, 0.0f, 9.0f), 1.0f, 5.5f);
    EXPECT_EQ(car->health, left);
}

TEST_F(VehicleDamage, ExplodingActsOnceAndThrowsTheDriverOut) {
    World& w = *world;
    w.feedback.recordStats = true;
    World::Vehicle* car = w.spawnScriptCar(kAuto, kSpot, 0.0f, 1);
    ASSERT_NE(car, nullptr);
    w.enterVehicle(*car);
    w.player.armour = 0.0f;
    w.player.hudHealth = 100.0f;
    w.options.immortal = true;
    w.explodeVehicle(*car);
    EXPECT_TRUE(car->destroyed);
    EXPECT_EQ(car->health, 0.0f);
    EXPECT_EQ(car->fireTime, 0.0f);
    EXPECT_FALSE(w.drivenCar) << "thrown out";
    EXPECT_EQ(w.feedback.stats.get("autos_volados"), 1.0);
    EXPECT_EQ(w.physics.driverInput(car->simulation.id()).brake, 1.0f);
    w.explodeVehicle(*car);
    EXPECT_EQ(w.feedback.stats.get("autos_volados"), 1.0) << "a wreck does not explode again";
    w.damageVehicle(*car, 50.0f);
    EXPECT_EQ(car->health, 0.0f) << "a wreck takes no damage";
}

TEST_F(VehicleDamage, ExplodingADrivenTankSetsTheDriverBesideIt) {
    World& w = *world;
    World::Vehicle* tank = w.spawnTank(kSpot, 0.0f);
    ASSERT_NE(tank, nullptr);
    w.enterVehicle(*tank);
    ASSERT_EQ(w.drivenTank.get(), tank);
    w.options.immortal = true;
    w.explodeVehicle(*tank);
    EXPECT_FALSE(w.drivenTank);
    const glm::vec3 hull = w.physics.bodyPosition(tank->bodyId);
    const glm::vec3 at = w.playerPosition();
    EXPECT_NEAR(glm::length(glm::vec2(at.x - hull.x, at.z - hull.z)), 1.6f, 0.3f);
}

TEST_F(VehicleDamage, CrashTable) {
    const struct {
        int kind;  // car type, or -1 for the motorbike
        float deltaV;
        float damage;
        bool thrown;
    } cases[] = {
        {kJeep, 8.0f, 9.6f, false}, {kAuto, 8.0f, 12.8f, false}, {kAuto, 7.0f, 11.2f, false},
        {kJeep, 7.0f, 0.0f, false}, {-1, 6.0f, 13.2f, false},    {-1, 7.5f, 16.5f, true},
    };
    for (const auto& c : cases) {
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        World& w = *world;
        World::Vehicle* v = c.kind < 0 ? w.spawnScriptMotorbike(kSpot, 0.0f) : w.spawnScriptCar(c.kind, kSpot, 0.0f, 1);
        ASSERT_NE(v, nullptr);
        w.enterVehicle(*v);
        w.player.armour = 0.0f;
        const float health = w.player.hudHealth;
        w.physics.setLinearVelocity(v->bodyId, glm::vec3(0.0f));
        v->lastVelocity = glm::vec3(0.0f, 0.0f, c.deltaV);
        w.updateOneVehicle(*v, kFrame);
        EXPECT_NEAR(100.0f - v->health, c.damage, 1e-3f) << c.kind << " dv " << c.deltaV;
        EXPECT_EQ(!w.drivenCar, c.thrown) << c.kind << " dv " << c.deltaV;
        if (c.kind < 0 && !c.thrown) {
            EXPECT_EQ(w.player.hudHealth, health) << "no rider damage from the bike's crash";
        }
        EXPECT_EQ(v->lastVelocity, glm::vec3(0.0f));
    }
}

TEST_F(VehicleDamage, NoCrashFromASlowStartOrWithinTheCooldown) {
    World& w = *world;
    World::Vehicle* car = w.spawnScriptCar(kAuto, kSpot, 0.0f, 1);
    ASSERT_NE(car, nullptr);
    w.physics.setLinearVelocity(car->bodyId, glm::vec3(0.0f, 0.0f, -4.9f));
    car->lastVelocity = glm::vec3(0.0f, 0.0f, 4.9f);
    w.updateOneVehicle(*car, kFrame);
    EXPECT_EQ(car->health, 100.0f) << "slower than 5 m/s before";
    w.physics.setLinearVelocity(car->bodyId, glm::vec3(0.0f));
    car->lastVelocity = glm::vec3(0.0f, 0.0f, 10.0f);
    car->crashCooldown = 0.3f;
    w.updateOneVehicle(*car, kFrame);
    EXPECT_EQ(car->health, 100.0f) << "within 0.35 s of the last crash";
    // A car's crash is measured on the ground plane only.
    car->crashCooldown = 0.0f;
    car->lastVelocity = glm::vec3(0.0f, -10.0f, 0.0f);
    w.updateOneVehicle(*car, kFrame);
    EXPECT_EQ(car->health, 100.0f) << "a fall onto the wheels is no crash";
}

TEST_F(VehicleDamage, FallingOutComesHomeWithoutACrash) {
    World& w = *world;
    World::Vehicle* car = w.spawnScriptCar(kAuto, kSpot, 0.7f, 1);
    ASSERT_NE(car, nullptr);
    w.physics.setPosition(car->bodyId, glm::vec3(0.0f, w.terrain.origin.y - 13.0f, 0.0f));
    w.physics.setLinearVelocity(car->bodyId, glm::vec3(0.0f, -30.0f, 0.0f));
    car->lastVelocity = glm::vec3(0.0f, -30.0f, 20.0f);
    w.updateOneVehicle(*car, kFrame);
    EXPECT_NEAR(glm::distance(w.physics.bodyPosition(car->bodyId), car->homePosition), 0.0f, 1e-4f);
    EXPECT_EQ(car->lastVelocity, glm::vec3(0.0f));
    EXPECT_EQ(w.physics.linearVelocity(car->bodyId), glm::vec3(0.0f));
    const glm::vec3 f = w.physics.bodyRotation(car->bodyId) * glm::vec3(0, 0, 1);
    EXPECT_NEAR(std::atan2(f.x, f.z), 0.7f, 1e-4f);
    w.updateOneVehicle(*car, kFrame);
    EXPECT_EQ(car->health, 100.0f);
}

TEST_F(VehicleDamage, RunOversSparePeopleInTheBoxAndCountOnce) {
    World& w = *world;
    World::Vehicle* pickup = w.spawnScriptCar(kPickup, kSpot, 0.0f, 1);
    ASSERT_NE(pickup, nullptr);
    const glm::vec3 p = w.physics.bodyPosition(pickup->bodyId);
    const CarType& row = carType(kPickup);
    const glm::vec3 boxCentre = 0.5f * (row.cargoBoxMin + row.cargoBoxMax);
    Person* inBox = w.spawnPersonAs(glm::vec3(p.x + boxCentre.x, 0.0f, p.z + boxCentre.z), 0);
    Person* ahead = w.spawnPersonAs(glm::vec3(p.x, 0.0f, p.z + 2.4f), 0);
    ASSERT_TRUE(inBox && ahead);
    const glm::vec3 v(0.0f, 0.0f, 5.0f);
    w.runOverPeople(*pickup, p, v, 5.0f, false);
    ASSERT_EQ(pickup->recentPeopleHits.size(), 1u);
    EXPECT_EQ(pickup->recentPeopleHits[0].first.get(), ahead);
    w.runOverPeople(*pickup, p, v, 5.0f, false);
    EXPECT_EQ(pickup->recentPeopleHits.size(), 1u) << "hit once within 0.8 s";
}

// Where a struck body flies decides what it meets next, so the throw draws on the
// game's generator: the same run-over throws the body the same way whatever the
// looks-only source holds.
TEST_F(VehicleDamage, ARunOversThrowDoesNotHangOnTheLooksOnlySource) {
    World& w = *world;
    World::Vehicle* car = w.spawnScriptCar(kAuto, kSpot, 0.0f, 1);
    ASSERT_NE(car, nullptr);
    const glm::vec3 p = w.physics.bodyPosition(car->bodyId);
    const glm::vec3 v(0.0f, 0.0f, 12.0f);
    std::array<std::array<glm::vec3, kPersonParts>, 2> thrown{};
    const uint64_t game = 0x2545F4914F6CDD1Dull;
    for (int run = 0; run < 2; ++run) {
        Person* victim = w.spawnPersonAs(glm::vec3(p.x, 0.0f, p.z + 2.4f), 0);
        ASSERT_NE(victim, nullptr);
        car->recentPeopleHits.clear();
        rng() = game;
        fxRng().counter = run == 0 ? 0u : 977u;
        w.runOverPeople(*car, p, v, 12.0f, false);
        ASSERT_EQ(car->recentPeopleHits.size(), 1u) << "run " << run;
        for (int part = 0; part < kPersonParts; ++part) {
            const VoxelObject* o = victim->parts[size_t(part)];
            if (o != nullptr && w.physics.isValid(o->body)) thrown[size_t(run)][size_t(part)] = w.physics.linearVelocity(o->body);
        }
        w.removePerson(*victim);
    }
    for (int part = 0; part < kPersonParts; ++part) {
        EXPECT_LT(glm::distance(thrown[0][size_t(part)], thrown[1][size_t(part)]), 1e-5f) << "part " << part;
        EXPECT_GT(glm::length(thrown[0][size_t(part)]), 1.0f) << "part " << part << " was thrown";
    }
}

// Which cells a blast tears out of a body is its shape (and what breaks off it
// later): the same game draws take the same cells, whatever the looks-only
// source (which the sounds also draw from) has done meanwhile.
TEST_F(VehicleDamage, ABlastsHolesDoNotHangOnTheLooksOnlySource) {
    World& w = *world;
    std::array<std::vector<uint8_t>, 2> left;
    for (int run = 0; run < 2; ++run) {
        World::Vehicle* car = w.spawnScriptCar(kAuto, kSpot + glm::vec3(10.0f * float(run), 0.0f, 0.0f), 0.0f, 1);
        ASSERT_NE(car, nullptr);
        const VoxelModel& m = car->body->model;
        const glm::vec3 bonnet(w.physics.bodyTransform(car->bodyId) * glm::vec4(0.0f, -0.4f, 1.6f, 1.0f));
        rng() = 0x2545F4914F6CDD1Dull;
        fxRng().counter = run == 0 ? 0u : 977u;
        w.breakVehicleVoxels(*car, bonnet, 0.6f, true);
        for (const Voxel& v : m.voxels) left[size_t(run)].push_back(v.material);
    }
    ASSERT_EQ(left[0].size(), left[1].size());
    EXPECT_TRUE(left[0] == left[1]) << "the same cells are torn out";
}

// Someone who walks into a parked car shoves it away from himself: the car
// rolling off is not running him over, while one rolling at him is.
TEST_F(VehicleDamage, RunOversHitOnlyWhatLiesAheadOfTheMotion) {
    World& w = *world;
    World::Vehicle* car = w.spawnScriptCar(kAuto, kSpot, 0.0f, 1);
    ASSERT_NE(car, nullptr);
    const glm::vec3 p = w.physics.bodyPosition(car->bodyId);
    Person* pusher = w.spawnPersonAs(glm::vec3(p.x, 0.0f, p.z - 2.4f), 0);
    ASSERT_NE(pusher, nullptr);
    w.runOverPeople(*car, p, glm::vec3(0.0f, 0.0f, 4.0f), 4.0f, false);
    EXPECT_TRUE(car->recentPeopleHits.empty()) << "rolling away from him";
    w.runOverPeople(*car, p, glm::vec3(0.0f, 0.0f, -4.0f), 4.0f, false);
    ASSERT_EQ(car->recentPeopleHits.size(), 1u) << "rolling at him";
    EXPECT_EQ(car->recentPeopleHits[0].first.get(), pusher);
}

// The frame update checks every car against the crowd from one reading of the
// bodies: each car still hits the person in its own path, a later car in the
// list as well as the first, and nobody standing between the lanes.
TEST_F(VehicleDamage, RunOversInTheFrameUpdateHitEachCarsOwnVictim) {
    World& w = *world;
    const glm::vec3 lane(6.0f, 0.0f, 0.0f);
    World::Vehicle* first = w.spawnScriptCar(kAuto, kSpot, 0.0f, 1);
    World::Vehicle* second = w.spawnScriptCar(kJeep, kSpot + lane, 0.0f, 2);
    ASSERT_TRUE(first && second);
    run(20);  // settle on the wheels
    const glm::vec3 a = w.physics.bodyPosition(first->bodyId);
    const glm::vec3 b = w.physics.bodyPosition(second->bodyId);
    Person* aheadOfFirst = w.spawnPersonAs(glm::vec3(a.x, 0.0f, a.z + 2.4f), 0);
    Person* aheadOfSecond = w.spawnPersonAs(glm::vec3(b.x, 0.0f, b.z + 2.6f), 0);
    Person* between = w.spawnPersonAs(glm::vec3(0.5f * (a.x + b.x), 0.0f, a.z + 1.0f), 0);
    Person* behind = w.spawnPersonAs(glm::vec3(a.x, 0.0f, a.z - 3.2f), 0);
    ASSERT_TRUE(aheadOfFirst && aheadOfSecond && between && behind);
    for (World::Vehicle* car : {first, second}) w.physics.setLinearVelocity(car->bodyId, glm::vec3(0.0f, 0.0f, 6.0f));
    run(1);
    ASSERT_EQ(first->recentPeopleHits.size(), 1u);
    EXPECT_EQ(first->recentPeopleHits[0].first.get(), aheadOfFirst);
    ASSERT_EQ(second->recentPeopleHits.size(), 1u);
    EXPECT_EQ(second->recentPeopleHits[0].first.get(), aheadOfSecond);
}

TEST_F(VehicleDamage, FireTimeline) {
    World& w = *world;
    World::Vehicle* car = w.spawnScriptCar(kAuto, kSpot, 0.0f, 1);
    ASSERT_NE(car, nullptr);
    car->health = 14.0f;
    const float dt = 0.1f;
    float t = 0.0f;
    while (!car->destroyed && t < 20.0f) {
        w.updateOneVehicle(*car, dt);
        t += dt;
    }
    EXPECT_TRUE(car->destroyed);
    EXPECT_NEAR(t, 6.1f, 0.15f) << "6 s of burning";
    EXPECT_GT(car->alarmTime, 0.0f) << "a burning parked car wails";
    float wreck = 0.0f;
    while (car->fireTime < 25.0f && wreck < 40.0f) {
        w.updateOneVehicle(*car, dt);
        wreck += dt;
    }
    EXPECT_NEAR(wreck, 25.0f, 0.15f);
    EXPECT_EQ(car->alarmTime, 0.0f) << "a wreck's alarm stops";
}

// The kill of a run-over goes to the driver as "atropellados"; a car nobody
// drives credits nobody.
TEST_F(VehicleDamage, ARunOverKillCountsForTheDriverOnly) {
    for (const bool driven : {true, false}) {
        if (!driven) {
            TearDown();
            SetUp();
        }
        World& w = *world;
        w.feedback.recordStats = true;
        World::Vehicle* car = w.spawnScriptCar(kJeep, kSpot, 0.0f, 1);
        ASSERT_NE(car, nullptr);
        run(20);  // settle on the wheels
        if (driven) w.enterVehicle(*car);
        const glm::vec3 a = w.physics.bodyPosition(car->bodyId);
        Person* zombie = w.spawnPersonAs(glm::vec3(a.x, 0.0f, a.z + 6.0f), 0);
        ASSERT_NE(zombie, nullptr);
        zombie->isZombie = true;
        w.physics.setLinearVelocity(car->bodyId, glm::vec3(0.0f, 0.0f, 14.0f));
        run(60);
        EXPECT_TRUE(zombie->dead) << "driven " << driven;
        EXPECT_EQ(w.feedback.stats.get("atropellados"), driven ? 1.0 : 0.0) << "driven " << driven;
        EXPECT_EQ(w.feedback.stats.get("bajas"), driven ? 1.0 : 0.0) << "driven " << driven;
        w.feedback.recordStats = false;  // no stats file from a test
    }
}

// What a crash sets off beyond the damage: a hard knock opens a VAN's rear
// doors (and tells the driver when bodies ride in the back), and with
// "Autos kamikaze" on any crash above 7 m/s blows the vehicle up.
TEST_F(VehicleDamage, CrashOpensTheVansDoorsAndTheKamikazeMutatorBlowsUp) {
    const struct {
        bool kamikaze;
        float deltaV;
        bool doorsOpen, message, destroyed;
    } cases[] = {
        {false, 9.0f, true, true, false},
        {false, 8.0f, false, false, false},
        {true, 7.5f, false, false, true},
        {true, 6.8f, false, false, false},
    };
    for (const auto& c : cases) {
        if (&c != cases) {
            TearDown();
            SetUp();
        }
        World& w = *world;
        if (c.kamikaze) w.setMutators(w.mutators() | (1u << 10));
        World::Vehicle* van = w.spawnScriptCar(kVan, kSpot, 0.0f, 1);
        ASSERT_NE(van, nullptr);
        Person* body = w.spawnPersonAs(kSpot + glm::vec3(8.0f, 0.0f, 0.0f), 0);
        ASSERT_NE(body, nullptr);
        van->cargo.emplace_back(body);
        w.enterVehicle(*van);
        ASSERT_FALSE(van->rearDoorsOpen);
        const size_t messages = w.feedback.hudMessages.size();
        w.physics.setLinearVelocity(van->bodyId, glm::vec3(0.0f));
        van->lastVelocity = glm::vec3(0.0f, 0.0f, c.deltaV);
        w.updateOneVehicle(*van, kFrame);
        EXPECT_EQ(van->rearDoorsOpen, c.doorsOpen) << "dv " << c.deltaV;
        bool shown = false;
        for (size_t i = messages; i < w.feedback.hudMessages.size(); ++i)
            shown = shown || w.feedback.hudMessages[i].text == "SE ABRIERON LAS PUERTAS DE ATRAS";
        EXPECT_EQ(shown, c.message) << "dv " << c.deltaV;
        EXPECT_EQ(van->destroyed, c.destroyed) << "kamikaze " << c.kamikaze << " dv " << c.deltaV;
    }
}

// The player's car: its glass is out of the driver's view while he sits in
// it and back when he leaves; an alarm that wails stops the moment he drives.
TEST_F(VehicleDamage, TheDrivenCarHidesItsGlassAndSilencesItsAlarm) {
    World& w = *world;
    World::Vehicle* car = w.spawnScriptCar(kAuto, kSpot, 0.0f, 1);
    ASSERT_NE(car, nullptr);
    w.damageVehicle(*car, 5.0f);
    ASSERT_GT(car->alarmTime, 0.0f);
    w.updateOneVehicle(*car, kFrame);
    EXPECT_GT(car->alarmTime, 0.0f) << "parked: it keeps wailing";
    EXPECT_FALSE(car->glassHidden);
    w.enterVehicle(*car);
    w.view.thirdPersonBlend = 0.0f;
    w.updateOneVehicle(*car, kFrame);
    EXPECT_EQ(car->alarmTime, 0.0f);
    EXPECT_TRUE(car->glassHidden);
    w.leaveVehicle(false, glm::vec3(0.0f));
    w.updateOneVehicle(*car, kFrame);
    EXPECT_FALSE(car->glassHidden);
}
