// The streamed maps' population: the keys and the parking rules as plain
// functions, then a headless city and desert: the passes' sweeps and caps, the
// counters of the street life and the food stall.
#include <algorithm>
#include <cmath>
#include <set>

#include "animals/Dog.h"
#include "animals/Quadruped.h"
#include "modes/OpenWorld.h"
#include "modes/StreetLife.h"
#include "world/world_test_support.h"

// ---------------------------------------------------------------------------
// Rules
// ---------------------------------------------------------------------------
TEST(OpenWorldRules, CellKeysRoundTripAndFarKeysAreErased) {
    // The last pair holds the largest and smallest int32_t. The smallest is written as a
    // subtraction because 2147483648 alone does not fit an int literal.
    const struct {
        int32_t x, z;
    } cells[] = {{0, 0}, {-1, -1}, {-1, 1}, {7, -8}, {2147483647, -2147483647 - 1}};
    for (const auto& c : cells) {
        const uint64_t key = openWorldKey(c.x, c.z);
        EXPECT_EQ(openWorldKeyX(key), c.x);
        EXPECT_EQ(openWorldKeyZ(key), c.z);
    }
    // Which half a coordinate sits in matters: if mirrored cells shared a key, marking one would
    // mark the other as well.
    EXPECT_NE(openWorldKey(-1, 0), openWorldKey(0, -1));

    // Cells of world points: 256 m squares from -2048 m.
    EXPECT_EQ(desertCell(-2048.0f), 0);
    // Just under zero, (2048 - 0.01) / 256 is 7.99996, which floors to 7; zero itself gives
    // exactly 8.
    EXPECT_EQ(desertCell(-0.01f), 7);
    EXPECT_EQ(desertCell(0.0f), 8);
    // West of the map, -52 / 256 is about -0.2. Flooring gives -1, while a plain cast would cut it
    // to 0 and merge the outside with the first cell.
    EXPECT_EQ(desertCell(-2100.0f), -1);

    // With the player in cell (-1, 0) the neighbours stay, the rest go.
    std::unordered_set<uint64_t> keys;
    // The reach is a square: diagonal neighbours such as (-2, -1) and (0, 1) stay. (1, 0) and (-1,
    // 2) are two cells off along a single axis, and that is enough to go.
    const struct {
        int32_t x, z;
        bool kept;
    } table[] = {{-1, 0, true}, {-2, -1, true}, {0, 1, true}, {1, 0, false}, {-1, 2, false}, {-3, -2, false}};
    for (const auto& row : table) keys.insert(openWorldKey(row.x, row.z));
    // One sweep over all six keys, with the player's cell as the middle and a reach of one cell.
    eraseFarKeys(keys, -1, 0, 1);
    for (const auto& row : table)
        EXPECT_EQ(keys.count(openWorldKey(row.x, row.z)) != 0, row.kept) << row.x << "," << row.z;
}

TEST(OpenWorldRules, BlocksParkTheSameWayOnEveryVisitAndNeverOnTheOuterRing) {
    int cars = 0, bikes = 0, empty = 0;
    for (int32_t z = 0; z < kCityBlocks; ++z) {
        for (int32_t x = 0; x < kCityBlocks; ++x) {
            // The slot comes from the block's coordinates alone, so no state has to be kept for a
            // block the player leaves and visits again.
            const TrafficSlot slot = trafficSlot(x, z);
            const bool ring = x == 0 || z == 0 || x == kCityBlocks - 1 || z == kCityBlocks - 1;
            ASSERT_EQ(slot.used, !ring) << x << "," << z;
            // Ring blocks only have to report themselves unused; their spot and kind are not
            // looked at, nor do they enter the counts.
            if (ring) continue;
            const TrafficSlot again = trafficSlot(x, z);
            EXPECT_EQ(again.spot, slot.spot);
            EXPECT_EQ(again.kind, slot.kind);
            // On the road strip 1.4 m before the block's plot, 4.5 to 13.5 m along it.
            const float plotX = 26.0f * float(x) - 516.0f, plotZ = 26.0f * float(z) - 516.0f;
            // Example: block 20 has its plot at 26 * 20 - 516 = 4, so the vehicle parks at z 2.6
            // with x between 8.5 and 17.5.
            EXPECT_FLOAT_EQ(slot.spot.z, plotZ - 1.4f);
            EXPECT_GE(slot.spot.x, plotX + 4.5f - 1e-3f);
            EXPECT_LE(slot.spot.x, plotX + 13.5f + 1e-3f);
            // The spawn point set on the vehicle lies in the block it frees.
            EXPECT_EQ(trafficKeyOfSpawn(glm::vec3(slot.spot.x, 1.0f, slot.spot.z + 1.6f)), openWorldKey(x, z));
            // Each comparison adds 0 or 1, so a block lands in exactly one of the three counters.
            cars += slot.kind == ParkedKind::Car;
            bikes += slot.kind == ParkedKind::Motorbike;
            empty += slot.kind == ParkedKind::Nothing;
        }
    }
    // About half the blocks stay empty, about one in twelve parks a motorbike.
    const int inner = (kCityBlocks - 2) * (kCityBlocks - 2);
    // The kinds are fixed per block, so these shares do not vary from run to run; the margins
    // allow for the spread of a finite number of blocks.
    EXPECT_NEAR(float(empty) / float(inner), 0.5f, 0.08f);
    EXPECT_NEAR(float(bikes) / float(inner), 0.08f, 0.03f);
    // Fails if a slot ever returns a kind other than these three.
    EXPECT_EQ(cars + bikes + empty, inner);
}

TEST(OpenWorldRules, PedestriansStandOnTheirBlocksSidewalk) {
    const glm::vec2 candidates[] = {{0.0f, 0.0f}, {-511.0f, 511.0f}, {100.3f, -250.7f}, {-13.0f, 12.99f}};
    // The draws cover the start of the unit range, a value close to its end, and 0.5 itself, where
    // side and axis switch over: 0.5 already counts as the second half.
    const float draws[] = {0.0f, 0.3f, 0.5f, 0.99f};
    for (const glm::vec2& c : candidates) {
        for (float along : draws) {
            for (float side : draws) {
                for (float axis : draws) {
                    const glm::vec2 p = sidewalkPoint(c, along, side, axis);
                    // The candidate only selects the block. The point may land elsewhere in it but
                    // must not slip into a neighbour, whichever draws are used.
                    EXPECT_EQ(cityBlock(p.x), cityBlock(c.x));
                    EXPECT_EQ(cityBlock(p.y), cityBlock(c.y));
                    // Inside the plot's square, on one of its two edge strips.
                    const float lx = p.x - (26.0f * float(cityBlock(c.x)) - 516.0f);
                    const float lz = p.y - (26.0f * float(cityBlock(c.y)) - 516.0f);
                    // The axis draw decides which way the strip runs: below 0.5 it follows x and
                    // the distance across is measured in z, otherwise the reverse.
                    const float across = axis < 0.5f ? lz : lx, alongPlot = axis < 0.5f ? lx : lz;
                    // The two strips mirror each other around 9 m: 0.6 on one side, 17.4 on the
                    // other.
                    EXPECT_NEAR(across, side < 0.5f ? 0.6f : 17.4f, 1e-3f);
                    // The limits along the strip, 1.6 and 16.4, mirror around 9 m too and keep
                    // people off the plot's corners. The slack absorbs float rounding at
                    // coordinates of several hundred metres.
                    EXPECT_GE(alongPlot, 1.6f - 1e-3f);
                    EXPECT_LE(alongPlot, 16.4f + 1e-3f);
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// The city
// ---------------------------------------------------------------------------
namespace {

// Starts every test on the streamed city, map kind 19, and drives its population by hand: pass()
// forces one round, while clearPeople() empties the streets and holds further rounds back.
class CityWorld : public HeadlessWorld {
protected:
    // The base set-up must come first, since newGame works on its world. A fatal failure here
    // makes gtest skip the test body, so no test runs on a map that does not stream.
    void SetUp() override {
        HeadlessWorld::SetUp();
        world->newGame(19, false);
        ASSERT_TRUE(world->terrain.streamed);
    }
    // One population pass now.
    void pass() {
        // With the timer at zero the round is due at once; otherwise a step of 0.01 s would mostly
        // pass without one.
        world->scenario.streamTimer = 0.0f;
        world->streamMetro(0.01f);
    }
    // The addresses serve only to tell newcomers from those already there; none is followed, so an
    // entry may outlive its person.
    std::set<const Person*> people() const {
        std::set<const Person*> out;
        for (const PersonPtr& p : world->people.list) out.insert(p.get());
        return out;
    }
    // Spawns one plain pedestrian at the point and hands back a reference, which holds until a
    // frame sweeps that person away.
    Person& spawnAt(const glm::vec3& point) {
        Person* p = world->spawnPerson(false, point, false, 0, -1);
        EXPECT_NE(p, nullptr);
        return *p;
    }
    // Everyone marked and swept by one frame.
    void clearPeople() {
        // removePerson only marks, so the list keeps its length while this loop walks it; the
        // frame below does the dropping.
        for (const PersonPtr& p : world->people.list) world->removePerson(*p);
        // Puts the next population round far off, or the sweeping frame could fill the street
        // again.
        world->scenario.streamTimer = 1000.0f;
        run(1);
    }
};

}  // namespace

// Runs forty rounds around a player who does not move and checks the newcomers after each one. The
// parked vehicles are checked once at the end, since their home position keeps the place they were
// given.
TEST_F(CityWorld, PedestriansComeNoNearerThan30MetresAndParkedTrafficBetween35And80) {
    const glm::vec3 centre = openWorldCentre(*world);
    int placedFree = 0;
    for (int i = 0; i < 40; ++i) {
        const std::set<const Person*> before = people();
        pass();
        for (const PersonPtr& p : world->people.list) {
            // Skips those who were there before this round, and those standing still, who belong
            // to the street life and are not held to the 30 m rule here.
            if (before.count(p.get()) != 0 || p->standingStill) continue;
            ++placedFree;
            EXPECT_GE(openWorldDistance(p->position, centre), 30.0f - 0.01f);
        }
    }
    // Without this the distance check could pass on a city that never added a walker.
    EXPECT_GT(placedFree, 0);
    int parked = 0;
    for (const auto& v : world->vehicles) {
        // Parked traffic gets a home height of exactly 1, which a float holds without rounding, so
        // comparing for equality is enough to pick it out.
        if (v->homePosition.y != 1.0f) continue;  // the start jeep and motorbike
        ++parked;
        // Takes back the 1.6 m between parking spot and spawn point, because the 35 to 80 m band
        // is measured from the spot.
        const glm::vec3 spot(v->homePosition.x, 0.0f, v->homePosition.z - 1.6f);
        const float d = openWorldDistance(spot, centre);
        EXPECT_GE(d, 35.0f);
        EXPECT_LE(d, 80.0f);
        // The block's key must stay marked while its vehicle exists, which keeps a later round
        // from parking a second one there.
        EXPECT_EQ(world->openWorld.streamedCells.count(trafficKeyOfSpawn(v->homePosition)), 1u);
    }
    EXPECT_GT(parked, 0);
}

// Two limits apply: 20 people walking freely and 48 people of both sorts together. The third row
// stays under both and shows that rounds do add walkers in this set-up.
TEST_F(CityWorld, NoPedestrianIsAddedAtTheCaps) {
    const glm::vec3 centre = openWorldCentre(*world);
    const struct {
        const char* name;
        int free, standing;
        bool adds;
    } table[] = {{"20 free", 20, 0, false}, {"48 in all", 0, 48, false}, {"few", 3, 3, true}};
    for (const auto& row : table) {
        clearPeople();
        // Forgets the blocks whose street life was set out during the previous row, so that the
        // rows do not depend on their order.
        world->openWorld.streetLifeBlocks.clear();
        for (int i = 0; i < row.free + row.standing; ++i) {
            // A line of people 2 m apart, 55 m off in z. With 48 of them x runs from -60 to 34,
            // which puts them between 55 and about 81 m from the player.
            Person& p = spawnAt(centre + glm::vec3(-60.0f + 2.0f * float(i), 0.3f, 55.0f));
            // The first ones walk and the rest stand; a row with free 0 therefore has standing
            // people only.
            p.standingStill = i >= row.free;
        }
        const size_t start = world->people.list.size();
        int addedFree = 0;
        for (int i = 0; i < 10; ++i) {
            pass();
            // Newcomers are found by index, from the old length on. That works because no frame
            // runs between the rounds, so the list only grows. Someone may be counted in several
            // rounds, but only zero or not zero matters.
            for (size_t k = start; k < world->people.list.size(); ++k) addedFree += !world->people.list[k]->standingStill;
        }
        EXPECT_EQ(addedFree > 0, row.adds) << row.name;
        // At 20 walkers standing people may still arrive, so only the walkers are counted there.
        // At 48 in all nobody may, and the length itself must hold.
        if (row.standing == 48) {
            EXPECT_EQ(world->people.list.size(), start) << row.name;
        }
    }
}

// Four people stand about 100 m out, where a plain pedestrian is swept. Only the walker has no tie
// to the player or a vehicle, so only he may go.
TEST_F(CityWorld, TheSweepSparesRidersTheRagdollBodyAndTheShield) {
    const glm::vec3 centre = openWorldCentre(*world);
    const glm::vec3 far = centre + glm::vec3(0.0f, 0.3f, 100.0f);
    Person& walker = spawnAt(far);
    Person& body = spawnAt(far + glm::vec3(2.0f, 0.0f, 0.0f));
    Person& shield = spawnAt(far + glm::vec3(4.0f, 0.0f, 0.0f));
    Person* rider = world->spawnRider(far + glm::vec3(8.0f, 0.0f, 0.0f), 0, 0);
    ASSERT_NE(rider, nullptr);
    // These references are what the sweep has to respect; nothing about the two people themselves
    // differs from the walker.
    world->player.playerRagdoll = Ref<Person>(&body);
    world->player.humanShield = Ref<Person>(&shield);
    pass();
    // The round only sets the mark. No frame follows, so the person still exists and the reference
    // can be read.
    EXPECT_TRUE(walker.removed);
    EXPECT_FALSE(body.removed);
    EXPECT_FALSE(shield.removed);
    EXPECT_FALSE(rider->removed);
    world->player.playerRagdoll.reset();
    world->player.humanShield.reset();
}

// removeVehicle leaves the vehicle the player drives, the tank (or the robot's
// car in the tank seat) and the robot's folded car; once left, it goes. The
// map's end takes them all.
TEST_F(CityWorld, RemovingAVehicleSparesTheDrivenAndTheRobotsCar) {
    const glm::vec3 centre = openWorldCentre(*world);
    // Compares addresses without following them, so it may also be asked about a vehicle that has
    // already been destroyed.
    const auto held = [&](const World::Vehicle* v) {
        return std::any_of(world->vehicles.begin(), world->vehicles.end(),
                           [&](const std::unique_ptr<World::Vehicle>& u) { return u.get() == v; });
    };
    World::Vehicle* car = world->spawnScriptJeep(centre + glm::vec3(6.0f, 0.0f, 0.0f), 0.0f, 0);
    World::Vehicle* tank = world->spawnTank(centre + glm::vec3(-8.0f, 0.0f, 0.0f), 0.0f);
    World::Vehicle* bike = world->spawnScriptMotorbike(centre + glm::vec3(0.0f, 0.0f, 14.0f), 0.0f);
    ASSERT_TRUE(car && tank && bike);
    world->drivenCar = Ref<World::Vehicle>(car);
    world->drivenTank = Ref<World::Vehicle>(tank);
    // An ordinary motorbike plays the folded car: being referred to by carForm is what protects
    // it, not its type.
    world->robot.carForm = Ref<World::Vehicle>(bike);
    const struct {
        World::Vehicle* vehicle;
        // Points at the live seat rather than a copy, to show that the refused removal has not
        // emptied it either.
        Ref<World::Vehicle>* seat;
        const char* name;
    } table[] = {{car, &world->drivenCar, "driven car"}, {tank, &world->drivenTank, "tank seat"},
                 {bike, &world->robot.carForm, "robot's car"}};
    for (const auto& row : table) {
        world->removeVehicle(*row.vehicle);
        EXPECT_TRUE(held(row.vehicle)) << row.name;
        EXPECT_TRUE(row.seat->refersTo(row.vehicle)) << row.name;
    }
    // Left, the car goes like any other; a far sweep still spares the rest.
    world->drivenCar.reset();
    // The same call that was refused above now works, because the seat was the only thing holding
    // the car. From here on the pointer may be compared but not followed.
    world->removeVehicle(*car);
    EXPECT_FALSE(held(car));
    // The tank and the motorbike are now about 200 m behind, so the round treats them as distant.
    world->teleportPlayer(centre + glm::vec3(0.0f, 0.5f, 200.0f));
    pass();
    EXPECT_TRUE(held(tank));
    EXPECT_TRUE(held(bike));
    // The map's end clears them all (and never spins on a refused one).
    const Ref<World::Vehicle> tankRef(tank), bikeRef(bike);
    world->newGame(2, false);
    EXPECT_EQ(tankRef.get(), nullptr);
    EXPECT_EQ(bikeRef.get(), nullptr);
    EXPECT_EQ(world->drivenTank.get(), nullptr);
    EXPECT_EQ(world->robot.carForm.get(), nullptr);
}

// Leaves the city a single counter and two possible customers. While the first occupies it the
// second must stay idle; once it is free, exactly one of them may claim it.
TEST_F(CityWorld, TwoCustomersNeverTakeOneCounter) {
    const glm::vec3 centre = openWorldCentre(*world);
    world->updateCityErrands(0.3f);  // builds the counters around the player
    OpenWorldState& state = world->openWorld;
    ASSERT_FALSE(state.errandSpots.empty());
    auto nearest = std::min_element(state.errandSpots.begin(), state.errandSpots.end(), [&](const auto& a, const auto& b) {
        return openWorldDistance(a.start, centre) < openWorldDistance(b.start, centre);
    });
    // A copy, because replacing the list two lines on destroys the element the iterator points at.
    const CityWorldPath counter = *nearest;
    // The counter must stand on loaded ground, or a refusal below could come from the terrain and
    // not from the other customer.
    ASSERT_TRUE(columnLoadedAt(world->terrain, counter.start));
    state.errandSpots = {counter};
    clearPeople();

    Person& first = spawnAt(counter.start + glm::vec3(5.0f, 0.0f, 0.0f));
    // Puts the first customer at the counter by hand: state 2, the counter's own x and z as the
    // spot, and a timer far longer than the 4 s simulated below.
    first.errandState = 2;
    first.errandSpot = glm::vec2(counter.start.x, counter.start.z);
    first.errandTimer = 1000.0f;
    first.standingStill = true;
    Person& second = spawnAt(counter.start + glm::vec3(-5.0f, 0.0f, 0.0f));
    // 400 steps of 0.01 s make 4 s, ample for the second person to be considered more than once.
    for (int i = 0; i < 400; ++i) world->updateCityErrands(0.01f);
    EXPECT_EQ(second.errandState, 0);

    // The first customer leaves the counter: both may go for it, one takes it.
    first.errandState = 0;
    first.standingStill = false;
    first.errandSpot = glm::vec2(0.0f);
    const glm::vec2 at(counter.start.x, counter.start.z);
    // Only the errands advance, not whole frames, so nobody walks and whoever claims the counter
    // is still in state 1 when counted.
    for (int i = 0; i < 400; ++i) world->updateCityErrands(0.01f);
    int heading = 0;
    for (const Person* p : {&first, &second}) {
        if (p->errandState != 1) continue;
        ++heading;
        // An errand uses ordinary wandering with the target placed on the counter, so the target
        // has to match it closely.
        EXPECT_EQ(p->behaviour, BehaviourWander);
        EXPECT_LT(glm::length(p->wanderPoint - at), 1e-4f);
    }
    EXPECT_EQ(heading, 1);
    // The tally kept for the errands must agree with the count made by hand.
    EXPECT_EQ(countErrands(*world).going, 1);
}

// Two people get the same start and the same 480 frames; only one is given an activity. The other
// shows that people do move under these conditions.
TEST_F(CityWorld, APersonAtAnActivityStaysAndFacesItsPoint) {
    clearPeople();
    const glm::vec3 centre = openWorldCentre(*world);
    Person& standing = spawnAt(centre + glm::vec3(6.0f, 0.3f, 6.0f));
    Person& loose = spawnAt(centre + glm::vec3(-6.0f, 0.3f, 6.0f));
    // Lets both drop to the ground and settle before their start positions are noted.
    run(30);
    const glm::vec2 face(standing.position.x + 3.0f, standing.position.z);
    standAtActivity(standing, face);
    const glm::vec3 standingStart = standing.position, looseStart = loose.position;
    // An expired timer makes the loose one choose a new behaviour straight away.
    loose.behaviourTimer = 0.0f;
    world->scenario.streamTimer = 1000.0f;  // no pass sends anyone off
    run(8 * 60);
    EXPECT_LT(openWorldDistance(standing.position, standingStart), 0.5f);
    // The point lies along +x, so the wanted yaw is atan2(3, 0), a quarter turn or 1.57. The
    // remainder folds away whole turns: a yaw of 7.85 counts as the same direction.
    EXPECT_NEAR(std::remainder(standing.targetYaw - std::atan2(3.0f, 0.0f), 6.2831853f), 0.0f, 0.4f);
    EXPECT_GT(openWorldDistance(loose.position, looseStart), 1.0f);  // the one without an activity wanders
}

// Drives updateFoodStand directly, with no frames in between, so its calls can be counted one by
// one.
TEST_F(CityWorld, TheFoodStallHealsFullyConsumesEAndComesBackAfter1200Calls) {
    clearPeople();
    const glm::vec3 here = world->playerPosition();
    Person& vendor = spawnAt(here + glm::vec3(1.5f, 0.0f, 0.0f));
    vendor.position = here + glm::vec3(1.5f, 0.0f, 0.0f);
    // All three flags are set by hand to make an ordinary pedestrian the stall keeper; the last
    // check shows that standingStill is really needed.
    vendor.staysAtSpot = true;
    vendor.vendor = true;
    vendor.standingStill = true;
    // Asks once with E not pressed and reports whether the prompt appeared. Every question is also
    // a call to the stall, so it moves the waiting time on by one step.
    const auto offered = [&](float health) {
        world->player.prompt.clear();
        world->player.hudHealth = health;
        PlayerInput idle;
        world->updateFoodStand(idle);
        return world->player.prompt == "[E] Comprar comida";
    };
    // The offer needs health below 99.5: at exactly 99.5 there is none, at 99.4 there is.
    EXPECT_FALSE(offered(99.5f));
    EXPECT_TRUE(offered(99.4f));

    PlayerInput buy;
    // The input is passed by reference and the stall clears the press, so the same key stroke
    // cannot trigger a second action.
    buy.interactPressed = true;
    world->player.hudHealth = 40.0f;
    world->player.prompt.clear();  // as every frame does before the offers
    world->updateFoodStand(buy);
    EXPECT_FALSE(buy.interactPressed);  // consumed
    EXPECT_FLOAT_EQ(world->player.hudHealth, 100.0f);

    // The bought call was the first; the 20 s run out by a fixed 1/60 a call, so
    // the offer returns after 1200 calls (a float step's rounding may add one).
    int calls = 1;
    while (calls < 1210 && !offered(40.0f)) ++calls;
    // 20 s * 60 = 1200 calls. The loop gives up at 1210, so an offer that never returns fails the
    // upper bound instead of hanging the test.
    EXPECT_GE(calls, 1200);
    EXPECT_LE(calls, 1202);

    // Not while the stall keeper is down or away.
    vendor.posture = PostureDown;
    // The waiting time is over and health is low, so only the keeper's posture can hold the offer
    // back. He is set upright again before the next check, to test one cause at a time.
    EXPECT_FALSE(offered(40.0f));
    vendor.posture = PostureUpright;
    vendor.standingStill = false;
    EXPECT_FALSE(offered(40.0f));
}

// ---------------------------------------------------------------------------
// The desert
// ---------------------------------------------------------------------------
namespace {

// The counterpart of CityWorld for the streamed desert, map kind 20.
class DesertWorld : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        world->newGame(20, false);
        ASSERT_TRUE(world->terrain.streamed);
    }
    // Forces one desert round by expiring the timer shared through the scenario, as the city
    // fixture does for its own.
    void pass() {
        world->scenario.streamTimer = 0.0f;
        world->streamOpenDesert(0.01f);
    }
};

}  // namespace

// Places horses at 60, 160 and 170 m and a dog at 180 m, then runs one round. The horse at 170 m
// stays although a nearer one goes, so it is the driven flag that counts.
TEST_F(DesertWorld, DistantAnimalsGoExceptTheDrivenAndADogsRecordIsLeftRemoved) {
    const glm::vec3 centre = openWorldCentre(*world);
    const QuadSpecies& horse = *horseSpecies();
    const auto at = [&](float dz) { return centre + glm::vec3(0.0f, 0.5f, dz); };
    const Ref<Quadruped> near(world->spawnQuadruped(horse, at(60.0f), 0.0f));
    const Ref<Quadruped> far(world->spawnQuadruped(horse, at(-160.0f), 0.0f));
    const Ref<Quadruped> driven(world->spawnQuadruped(horse, at(170.0f), 0.0f));
    Dog* dog = world->spawnDog(at(-180.0f), false);
    ASSERT_TRUE(near.get() && far.get() && driven.get() && dog != nullptr);
    // Taken before the round: the dog's record and its animal are separate objects, and the animal
    // goes first.
    const Ref<Quadruped> dogAnimal = dog->animal;
    dogAnimal.get()->driven = false;  // lying down: the brain holds no steering
    driven.get()->driven = true;
    pass();
    EXPECT_NE(near.get(), nullptr);
    EXPECT_EQ(far.get(), nullptr);
    EXPECT_NE(driven.get(), nullptr);
    EXPECT_EQ(dogAnimal.get(), nullptr);
    // The dog's tick meets its gone animal: the record is marked removed and
    // dropped, never reaching freed memory.
    const size_t dogs = world->animals.dogs.size();
    // Two frames leave room for the record to be marked in one and dropped in the next.
    run(2);
    EXPECT_EQ(world->animals.dogs.size(), dogs - 1);
}

// Both streamed maps start with the eye above water, whatever the last map left.
TEST_F(DesertWorld, TheStreamedMapsStartWithTheEyeAboveWater) {
    for (const int kind : {19, 20}) {
        // Sets the flag as a map left under water would, so newGame has to clear it itself.
        world->waterEffects.eyeUnderWater = true;
        world->newGame(kind, false);
        EXPECT_FALSE(world->waterEffects.eyeUnderWater) << kind;
        // A real frame works the eye's state out afresh, which shows that the start position
        // itself is dry.
        run(1);
        EXPECT_FALSE(world->isUnderwater()) << kind;
    }
}

// Finds a site near the start, then stands at three distances from it. The site's cell may be
// marked only from the middle one.
TEST_F(DesertWorld, SitesArePopulatedOnlyBetween30And95MetresOnceAPass) {
    // The start cell's neighbours: find a site and stand 20, 60 and 120 m from it.
    const int32_t cx = desertCell(2.0f), cz = desertCell(2.0f);
    glm::vec3 site(0.0f);
    int32_t kind = 0, sx = 0, sz = 0;
    // Kind 0 means a cell without a site. Both loops test it, so the search stops at the first hit
    // with site, sx and sz still describing that cell.
    for (int32_t dz = -1; dz <= 1 && kind == 0; ++dz)
        for (int32_t dx = -1; dx <= 1 && kind == 0; ++dx) {
            site = world->terrain.desertSitePoint(cx + dx, cz + dz, kind);
            sx = cx + dx;
            sz = cz + dz;
        }
    if (kind == 0) GTEST_SKIP() << "no site around the start of this seed";
    // Points from the site back to the start, so all three standing places lie on that side of it.
    const glm::vec3 toward = glm::normalize(glm::vec3(2.0f - site.x, 0.0f, 2.0f - site.z));
    // The distance that does populate comes last: the two refusals are tried on an empty site, and
    // its vehicles or animals are there for the final count.
    const struct {
        float distance;
        bool marked;
    } table[] = {{20.0f, false}, {120.0f, false}, {60.0f, true}};
    // Other cells can be marked too, so the keys are turned back into cells and only those with a
    // site are kept.
    const auto siteKeys = [&] {
        std::set<uint64_t> keys;
        for (uint64_t key : world->openWorld.streamedCells) {
            int32_t k = 0;
            world->terrain.desertSitePoint(openWorldKeyX(key), openWorldKeyZ(key), k);
            if (k != 0) keys.insert(key);
        }
        return keys;
    };
    for (const auto& row : table) {
        const glm::vec3 stand = site + toward * row.distance;
        world->teleportPlayer(glm::vec3(stand.x, world->terrain.groundBelow(stand + glm::vec3(0.0f, 20.0f, 0.0f)) + 0.1f, stand.z));
        world->terrain.streamAround(world->physics, world->playerPosition(), 1048576);
        // Forgets the site before each row, so a mark found afterwards was made from this
        // distance.
        world->openWorld.streamedCells.erase(openWorldKey(sx, sz));
        // Other sites in reach may come first, one a pass.
        for (int i = 0; i < 9; ++i) {
            const size_t before = siteKeys().size();
            pass();
            // The number may also fall when keys far from the player are erased, hence an upper
            // bound only.
            EXPECT_LE(siteKeys().size(), before + 1);
        }
        EXPECT_EQ(world->openWorld.streamedCells.count(openWorldKey(sx, sz)) != 0, row.marked) << row.distance;
    }
    // The site's vehicles or horses stand around its point.
    int around = 0;
    // Uses the physics body's position, since a vehicle may have rolled or settled since it was
    // placed.
    for (const auto& v : world->vehicles)
        around += openWorldDistance(world->physics.bodyPosition(v->bodyId), site) < 14.0f;
    for (const auto& a : world->animals.list) around += openWorldDistance(a->position, site) < 14.0f;
    EXPECT_GE(around, 2);
}
