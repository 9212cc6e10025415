// Disasters: the fields and ramps, the random event director, the earthquake,
// meteors, black holes and the tornado, on the small hand-built terrain of the
// structure tests (a bedrock floor whose top is at 0 m).
#include <cmath>

#include "destruction/Disasters.h"
#include "destruction/QuakeRegion.h"
#include "structure_fixture.h"
#include "voxel/VoxelModel.h"

using namespace objecttest;

namespace {

// Shared scene for the director, quake, meteor, black hole and tornado tests. They call the update
// function of the disaster under test themselves instead of running whole frames, so time passes
// only for the part they step, and much of the state is written straight into world->disasters to
// reach a given moment at once.
class Disasters : public StructureWorld {
protected:
    void SetUp() override {
        StructureWorld::SetUp();
        // The tests on "catastrofes" read their counts back from this record through stat().
        world->feedback.recordStats = true;
        // The tornado's start position depends on this size: it is held 6 m inside the edge, which
        // leaves 2 m either side of the middle.
        world->scenario.halfMapSize = 8.0f;
    }
    // Steps the earthquake alone. The 1e-4 margin stops rounding in the summed t from adding a
    // step; otherwise the time covered may exceed the request by less than one dt. The callers
    // therefore stop a little short of a threshold or go clearly past it.
    void quakeSteps(float seconds, float dt = kFrame) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt) world->updateEarthquake(dt);
    }
    // The text must match exactly. Every message still in the list counts, so a match does not
    // tell when it was shown.
    bool showed(const std::string& text) const {
        for (const HudMessage& m : world->feedback.hudMessages)
            if (m.text == text) return true;
        return false;
    }
    // The value is a running total, so the tests take it before and after and compare the
    // difference.
    double stat(const char* name) const { return world->feedback.stats.get(name); }
    // A dynamic box object of 0.4 m at the point, optionally a vehicle's body.
    VoxelObject& looseBox(const glm::vec3& at, bool vehicle = false) {
        VoxelObject& o = add(block(8, 8, 8, MatWood), at);
        o.vehicleBody = vehicle;
        return o;
    }
    glm::vec3 velocityOf(const VoxelObject& o) const { return world->physics.linearVelocity(o.body); }
};

}  // namespace

// ---------------------------------------------------------------------------
// Fields and ramps
// ---------------------------------------------------------------------------
TEST(DisasterFields, BlackHolePullSwirlsDrawsInAndLifts) {
    // The centre lies off the origin on all three axes, so a pull that forgot to subtract it would
    // give wrong numbers.
    const glm::vec3 hole(1.0f, 2.0f, 3.0f);
    // 5.5 m is half of the 11 m reach, so the falloff is 1 - 5.5 / 11 = 0.5 and the lift 1.5 * 0.5
    // = 0.75. The point lies on +x, which makes -x the inward direction and -z the
    // counter-clockwise one.
    const glm::vec3 v = blackHolePull(hole, hole + glm::vec3(5.5f, 0.0f, 0.0f), 1.0f);
    EXPECT_NEAR(v.x, -14.0f, 1e-3f) << "inflow";
    EXPECT_NEAR(v.z, -7.0f, 1e-2f) << "swirl, counter-clockwise from above";
    EXPECT_NEAR(v.y, 0.75f, 1e-3f) << "lift";
    for (float d : {11.0f, 12.0f, 40.0f})
        EXPECT_EQ(blackHolePull(hole, hole + glm::vec3(0.0f, 0.0f, d), 1.0f), glm::vec3(0.0f)) << d;
    // Closer than 0.25 m the strength is that of 0.25 m (the lift shows it), and
    // the very centre gives a finite push.
    const glm::vec3 atQuarter = blackHolePull(hole, hole + glm::vec3(0.25f, 0.0f, 0.0f), 1.0f);
    const glm::vec3 closer = blackHolePull(hole, hole + glm::vec3(0.05f, 0.0f, 0.0f), 1.0f);
    // Without the 0.25 m floor the lift at 0.05 m would be 1.5 * (1 - 0.05 / 11) = 1.493 against
    // 1.466, a gap of 0.027 that the 0.01 tolerance would catch.
    EXPECT_NEAR(closer.y, atQuarter.y, 1e-2f) << "closer than 0.25 m counts as 0.25 m";
    EXPECT_NEAR(atQuarter.y, 1.5f * (1.0f - 0.25f / 11.0f), 1e-2f);
    // The offset is zero here, so there is no direction to normalise; a plain division by the
    // length would give NaN, which would then spread into the velocity of the pulled body.
    const glm::vec3 centre = blackHolePull(hole, hole, 1.0f);
    EXPECT_TRUE(std::isfinite(centre.x) && std::isfinite(centre.y) && std::isfinite(centre.z));
    EXPECT_EQ(blackHolePull(hole, hole + glm::vec3(3.0f, 0.0f, 0.0f), 0.0f), glm::vec3(0.0f));
}

TEST(DisasterFields, TornadoWindPushesDownAtTheTopAndStopsAtThirteenMetres) {
    const glm::vec3 base(2.0f, 1.0f, -3.0f);
    const glm::vec3 top = tornadoWind(base, base + glm::vec3(4.0f, 28.0f, 0.0f), 1.0f);
    EXPECT_NEAR(top.y, -2.0f, 1e-5f);
    EXPECT_NEAR(top.x, 0.0f, 1e-5f) << "no inflow at the top (the point lies on +x)";
    // 20 * (1 - 4 / 13) + 6 is about 19.85 m/s, along -z because the point lies on +x, the same
    // turning sense as the black hole's swirl.
    EXPECT_NEAR(top.z, -(20.0f * (1.0f - 4.0f / 13.0f) + 6.0f), 1e-3f) << "only the swirl";
    // The wind 40 m up has the same downward speed as at 28 m: the height profile stops changing
    // at the top instead of running on.
    const glm::vec3 higher = tornadoWind(base, base + glm::vec3(4.0f, 40.0f, 0.0f), 1.0f);
    EXPECT_NEAR(higher.y, -2.0f, 1e-5f);
    // At 13 m the falloff term is zero, but the constant 6 of the swirl would still be left, so a
    // zero wind here needs a cut-off by distance and not just the falloff.
    for (float d : {13.0f, 14.0f, 30.0f})
        EXPECT_EQ(tornadoWind(base, base + glm::vec3(0.0f, 2.0f, d), 1.0f), glm::vec3(0.0f)) << d;
    const glm::vec3 low = tornadoWind(base, base + glm::vec3(4.0f, 0.0f, 0.0f), 1.0f);
    EXPECT_LT(low.x, 0.0f) << "inflow near the ground";
    EXPECT_GT(low.y, 0.0f) << "lift near the ground";
}

TEST(DisasterFields, StrengthCurves) {
    struct Row {
        float t, hole;
    };
    // The rows fit a rise over the first 0.6 s, full strength until 4.6 s and a fall to zero at 5
    // s: 0.3 / 0.6 = 0.5 going up and 0.2 / 0.4 = 0.5 coming down.
    for (Row r : {Row{0.3f, 0.5f}, Row{0.6f, 1.0f}, Row{2.0f, 1.0f}, Row{4.6f, 1.0f}, Row{4.8f, 0.5f},
                  Row{5.0f, 0.0f}, Row{0.0f, 0.0f}})
        EXPECT_NEAR(blackHoleStrength(r.t), r.hole, 1e-4f) << r.t;
    struct QuakeRow {
        float t, intensity;
    };
    // The rows fit a 2 s rise and a 3 s fall that ends at 14 s, so 12.5 s gives 1.5 / 3 = 0.5. The
    // window pane test relies on these two crossings of 0.5.
    for (QuakeRow r : {QuakeRow{1.0f, 0.5f}, QuakeRow{2.0f, 1.0f}, QuakeRow{7.0f, 1.0f}, QuakeRow{11.0f, 1.0f},
                       QuakeRow{12.5f, 0.5f}, QuakeRow{14.0f, 0.0f}, QuakeRow{0.0f, 0.0f}})
        EXPECT_NEAR(quakeIntensity(r.t, kQuakeDuration), r.intensity, 1e-4f) << r.t;
    // The arguments are the age and the time left, and the weaker of the two ramps shows: 1.5 s of
    // a 3 s rise gives 0.5, and 2 s left of a 4 s fall gives 0.5.
    EXPECT_NEAR(tornadoStrength(1.5f, 40.0f), 0.5f, 1e-5f);
    EXPECT_NEAR(tornadoStrength(10.0f, 2.0f), 0.5f, 1e-5f);
    EXPECT_NEAR(tornadoStrength(10.0f, 30.0f), 1.0f, 1e-5f);
}

TEST(DisasterFields, MeteorShakeByDistance) {
    struct Row {
        float distance, shake;
    };
    // The rows fit 1 - distance / 40 held between 0.1 and 0.8: 30 m gives 0.25, 36 m just reaches
    // 0.1, and 2 m would give 0.95 but is cut to 0.8.
    for (Row r : {Row{2.0f, 0.8f}, Row{0.0f, 0.8f}, Row{30.0f, 0.25f}, Row{36.0f, 0.1f}, Row{80.0f, 0.1f}})
        EXPECT_NEAR(meteorShake(r.distance), r.shake, 1e-5f) << r.distance;
}

TEST(DisasterFields, MeteorModelIsRepeatablePerSeedAndStaysInsideItsRadius) {
    VoxelModel a, b, c;
    buildMeteorModel(a, 42);
    buildMeteorModel(b, 42);
    buildMeteorModel(c, 43);
    ASSERT_EQ(a.nx, 12);
    EXPECT_FLOAT_EQ(a.voxelSize, 0.06f);
    int solid = 0, differ = 0, glowing = 0;
    for (int z = 0; z < 12; ++z) {
        for (int y = 0; y < 12; ++y) {
            for (int x = 0; x < 12; ++x) {
                const Voxel& va = a.voxels[size_t(a.index(x, y, z))];
                const Voxel& vb = b.voxels[size_t(b.index(x, y, z))];
                const Voxel& vc = c.voxels[size_t(c.index(x, y, z))];
                EXPECT_EQ(va.material, vb.material);
                // Compared before empty voxels are skipped, so a voxel that is solid for one seed
                // and empty for the other counts as a difference in outline.
                if (va.material != vc.material) ++differ;
                if (!va.solid()) continue;
                ++solid;
                EXPECT_EQ(va.material, MatStone);
                // 5.5 is the middle of indices 0 to 11. The factor 1.2 on y makes height count for
                // more, so the rock is flatter than it is wide: 6.6 sideways is 5.5 voxels upward.
                const float dx = float(x) - 5.5f, dy = 1.2f * (float(y) - 5.5f), dz = float(z) - 5.5f;
                EXPECT_LE(std::sqrt(dx * dx + dy * dy + dz * dz), 6.6f + 1e-4f) << x << "," << y << "," << z;
            }
        }
    }
    // Glow is judged by the colour alone: a red above 229.5 of 255 on a solid voxel. The material
    // is MatStone for the glowing ones too.
    for (const Voxel& v : a.voxels)
        if (v.solid() && v.r > 0.9f * 255.0f) ++glowing;
    EXPECT_GT(solid, 400);
    EXPECT_GT(differ, 0) << "another seed gives another outline";
    EXPECT_GT(glowing, 0) << "some voxels glow";
}

TEST(DisasterFields, TheFunnelIsSixHundredAndNineCubes) {
    Tornado t;
    t.active = true;
    t.strength = 1.0f;
    std::vector<ModelInstance> cubes;
    appendTornadoFunnel(t, cubes);
    EXPECT_EQ(cubes.size(), 609u);
    t.active = false;
    // Emptied first, so that the 609 cubes of the active funnel cannot be taken for something the
    // second call added.
    cubes.clear();
    appendTornadoFunnel(t, cubes);
    EXPECT_TRUE(cubes.empty());
}

TEST(DisasterFields, AirStrikeRefusals) {
    struct Row {
        const char* name;
        AirStrikeAsk ask;
        AirStrikeRefusal expected;
    };
    // The default request has to be an acceptable one, as the first row checks; the other rows are
    // built from it and would prove nothing if it were refused already.
    AirStrikeAsk fine;
    // Takes a copy for each row, so a change made for one row does not reach the next.
    auto with = [&](auto change) {
        AirStrikeAsk a = fine;
        change(a);
        return a;
    };
    // Rows that expect a refusal for lack of support or for the cooldown also carry stock, so an
    // empty stock cannot be the cause of the result.
    const Row rows[] = {
        {"allowed with no stock outside zombie modes", fine, AirStrikeRefusal::None},
        {"dead", with([](AirStrikeAsk& a) { a.dead = true; }), AirStrikeRefusal::Dead},
        {"menu scene", with([](AirStrikeAsk& a) { a.menuScene = true; }), AirStrikeRefusal::MenuScene},
        {"mode without support", with([](AirStrikeAsk& a) { a.modeRunning = true; a.modeAllowsSupport = false; a.stock = 5; }),
         AirStrikeRefusal::NoSupport},
        {"mode with support", with([](AirStrikeAsk& a) { a.modeRunning = true; }), AirStrikeRefusal::None},
        {"cooldown", with([](AirStrikeAsk& a) { a.cooldown = 0.1f; a.stock = 3; }), AirStrikeRefusal::Cooldown},
        {"zombie mode without stock", with([](AirStrikeAsk& a) { a.zombieMode = true; }), AirStrikeRefusal::NoStock},
        {"zombie mode with stock", with([](AirStrikeAsk& a) { a.zombieMode = true; a.stock = 1; }), AirStrikeRefusal::None},
        {"in a tank", with([](AirStrikeAsk& a) { a.inTank = true; }), AirStrikeRefusal::InTank},
    };
    for (const Row& r : rows) EXPECT_EQ(airStrikeRefusal(r.ask), r.expected) << r.name;
    // Each of the three flags is enough on its own to refuse the gunship, and with none set it is
    // allowed.
    EXPECT_TRUE(gunshipRefused(false, false, true)) << "during an evacuation";
    EXPECT_TRUE(gunshipRefused(true, false, false));
    EXPECT_TRUE(gunshipRefused(false, true, false));
    EXPECT_FALSE(gunshipRefused(false, false, false));
}

// ---------------------------------------------------------------------------
// The director
// ---------------------------------------------------------------------------
TEST_F(Disasters, DirectorOffStartsNothingAndKeepsTheTimer) {
    world->setMutators(0);
    const float before = world->disasters.eventTimer;
    // 6000 steps of 0.1 s are 600 s, far beyond the 80 s first wait, so a director that ignored
    // the mutator would have started something.
    for (int i = 0; i < 6000; ++i) world->updateRandomEvents(0.1f);
    EXPECT_FLOAT_EQ(world->disasters.eventTimer, before);
    EXPECT_FALSE(world->isEarthquake() || world->isTornado() || world->meteorShowerActive() ||
                 world->isGunshipActive());
}

TEST_F(Disasters, TheFirstDisasterComesAfterEightySecondsAndANewGameKeepsTheCount) {
    // A fixed seed makes the drawn disaster and the next wait the same on every run.
    rng() = 0x1234567u;
    world->setMutators(Mutator::Disasters);
    EXPECT_FLOAT_EQ(world->disasters.eventTimer, 80.0f) << "set when the World is built";
    // 500 steps of 0.1 s take 50 s off the 80 s.
    for (int i = 0; i < 500; ++i) world->updateRandomEvents(0.1f);
    EXPECT_NEAR(world->disasters.eventTimer, 30.0f, 1e-3f);
    world->newGame(2, false);
    // Set again after the new game, so that the director is certainly on for the rest of the
    // count.
    world->setMutators(Mutator::Disasters);
    EXPECT_NEAR(world->disasters.eventTimer, 30.0f, 1e-3f) << "a new game does not restart the count";
    // 29.9 of the remaining 30 s pass, which leaves about 0.1 s and must not start anything yet.
    for (int i = 0; i < 299; ++i) world->updateRandomEvents(0.1f);
    EXPECT_FALSE(world->isEarthquake() || world->isTornado() || world->meteorShowerActive() ||
                 world->isGunshipActive());
    // Slightly more than the 0.1 s left, so that the rounding built up over some 800 subtractions
    // cannot keep the timer above zero.
    world->updateRandomEvents(0.11f);
    // The timer has run out and been drawn anew, between 70 and 110 s.
    EXPECT_GE(world->disasters.eventTimer, 70.0f);
    EXPECT_LT(world->disasters.eventTimer, 110.0f);
}

TEST_F(Disasters, DirectorTimerFreezesWhileDeadInTheMenuOrDuringADisaster) {
    // The conditions are set one at a time and cleared again before the next, so each check has a
    // single possible cause. The timer stays at 10 until the last step, where nothing holds it.
    world->setMutators(Mutator::Disasters);
    world->disasters.eventTimer = 10.0f;
    world->player.dead = true;
    world->updateRandomEvents(1.0f);
    EXPECT_FLOAT_EQ(world->disasters.eventTimer, 10.0f) << "dead";
    world->player.dead = false;
    world->scenario.menuScene = true;
    world->updateRandomEvents(1.0f);
    EXPECT_FLOAT_EQ(world->disasters.eventTimer, 10.0f) << "menu scene";
    world->scenario.menuScene = false;
    ASSERT_TRUE(world->startEarthquake());
    world->updateRandomEvents(1.0f);
    EXPECT_FLOAT_EQ(world->disasters.eventTimer, 10.0f) << "a quake runs";
    // Overwriting the state ends the quake at once, without stepping it to its end.
    world->disasters.quake = Earthquake{};
    // No shower was started, so its timer is not what holds the director here: the meteor in the
    // list is enough.
    world->disasters.meteors.meteors.push_back(Meteor{});
    world->updateRandomEvents(1.0f);
    EXPECT_FLOAT_EQ(world->disasters.eventTimer, 10.0f) << "a meteor still flies";
    world->disasters.meteors.meteors.clear();
    world->updateRandomEvents(1.0f);
    EXPECT_FLOAT_EQ(world->disasters.eventTimer, 9.0f);
}

TEST_F(Disasters, OnAnEnclosedMapOnlyEarthquakesStartAndOtherDrawsWasteTries) {
    rng() = 0xBADC0DEu;
    world->setMutators(Mutator::Disasters);
    world->scenario.mapKind = 4;
    int quakes = 0;
    const int cycles = 200;
    for (int i = 0; i < cycles; ++i) {
        // Less than one step is left, so every call of the loop is a complete cycle of the
        // director with its tries.
        world->disasters.eventTimer = 0.01f;
        world->updateRandomEvents(0.1f);
        EXPECT_FALSE(world->isTornado() || world->meteorShowerActive() || world->isGunshipActive());
        if (world->isEarthquake()) {
            ++quakes;
            // A quake left running would freeze the timer, and the remaining cycles would draw
            // nothing.
            world->disasters.quake = Earthquake{};
        }
    }
    // A cycle starts nothing with probability (3/4)^4, about 0.32.
    EXPECT_GT(quakes, cycles / 2);
    EXPECT_LT(quakes, cycles * 9 / 10);
}

// ---------------------------------------------------------------------------
// Earthquake
// ---------------------------------------------------------------------------
TEST_F(Disasters, QuakeCutsTheLoadCapacityInStagesAndRestoresIt) {
    // The second round starts from the cardboard base of 0.55, which shows that the stages scale
    // the base in force and that the end restores that base and not 1.
    for (bool cardboard : {false, true}) {
        world->setMutators(cardboard ? Mutator::CardboardBuildings : 0u);
        const float base = cardboard ? 0.55f : 1.0f;
        world->terrain.loadCapacityFactor = base;
        // Anything queued earlier would upset the counts of one and three regions below.
        world->structures.structureQueue.clear();
        ASSERT_TRUE(world->startEarthquake());
        EXPECT_FALSE(world->startEarthquake()) << "one at a time";
        EXPECT_TRUE(showed("¡TERREMOTO!"));
        // Taken while the quake is already running: the statistic goes up when it ends, not when
        // it starts.
        const double before = stat("catastrofes");
        // Stops just short of the first stage at 3 s; the next 0.1 s steps over it.
        quakeSteps(2.95f);
        EXPECT_FLOAT_EQ(world->terrain.loadCapacityFactor, base);
        quakeSteps(0.1f);
        EXPECT_NEAR(world->terrain.loadCapacityFactor, base * 0.8f, 1e-5f) << cardboard;
        ASSERT_EQ(world->structures.structureQueue.size(), 1u);
        const StructureRegion& region = world->structures.structureQueue.back();
        EXPECT_EQ(region.min, glm::ivec3(0));
        EXPECT_EQ(region.max, glm::ivec3(1048576));
        EXPECT_FLOAT_EQ(region.delay, 0.05f);
        EXPECT_FALSE(region.playerCaused);
        quakeSteps(3.5f);
        // The stages replace one another and do not multiply: the second is 0.65 of the base, not
        // 0.8 * 0.65 = 0.52 of it.
        EXPECT_NEAR(world->terrain.loadCapacityFactor, base * 0.65f, 1e-5f);
        quakeSteps(3.5f);
        EXPECT_NEAR(world->terrain.loadCapacityFactor, base * 0.55f, 1e-5f);
        EXPECT_EQ(world->structures.structureQueue.size(), 3u) << "a whole-map region per stage";
        // The sounds heard are not cleared between the two rounds, so three creaks per quake make
        // six by the end of the second.
        EXPECT_EQ(heardCount(Sfx::struct_creak), cardboard ? 6 : 3);
        // Brings the total to just over 14 s, past the quake's end, where the base capacity has to
        // come back.
        quakeSteps(4.0f);
        EXPECT_FALSE(world->isEarthquake());
        EXPECT_FLOAT_EQ(world->terrain.loadCapacityFactor, base);
        EXPECT_EQ(stat("catastrofes") - before, 1.0);
    }
}

TEST(QuakeRegion, TheWholeGridOfAFixedMapAndTheColumnsAroundThePlayerOfAStreamedOne) {
    Terrain fixed;
    // A default terrain is not streamed, so the region is the same whole-map box that the quake
    // queues on the test map.
    const StructureRegion whole = quakeStageRegion(fixed);
    EXPECT_EQ(whole.min, glm::ivec3(0));
    EXPECT_EQ(whole.max, glm::ivec3(1048576));
    EXPECT_FLOAT_EQ(whole.delay, 0.05f);

    Terrain streamed;
    streamed.streamed = true;
    // The player stands in the middle of the ring, 28 / 2 = 14 columns from its lowest one: 10 +
    // 14 = 24 on x and -13 + 14 = 1 on z.
    streamed.ringColumns = 28;
    streamed.ringMinColumnX = 10;   // the player in column 24
    streamed.ringMinColumnZ = -13;  // the player in column 1, at the world's edge
    const StructureRegion box = quakeStageRegion(streamed);
    // The box runs from two columns below the player's to one above, at 32 cells each: columns 22
    // to 25 on x, cells 704 to 831. On z it would begin at column -1, which is held at 0, and it
    // ends with column 2, cell 95.
    EXPECT_EQ(box.min, glm::ivec3(22 * 32, 0, 0));
    EXPECT_EQ(box.max.x, 26 * 32 - 1);
    EXPECT_EQ(box.max.z, 3 * 32 - 1);
    EXPECT_GE(box.max.y, 255) << "every height";
}

TEST_F(Disasters, AQuakeCutShortByANewMapLeavesTheBaseCapacity) {
    world->setMutators(Mutator::CardboardBuildings);
    world->terrain.loadCapacityFactor = 0.55f;
    ASSERT_TRUE(world->startEarthquake());
    quakeSteps(7.0f);
    // After 7 s the second stage is in force: 0.55 * 0.65 = 0.3575.
    EXPECT_NEAR(world->terrain.loadCapacityFactor, 0.3575f, 1e-5f);
    // The quake is dropped in mid-run, so the reset itself has to put the capacity back; otherwise
    // the next map would start with weakened buildings.
    world->resetLevel();
    EXPECT_FALSE(world->isEarthquake());
    EXPECT_FLOAT_EQ(world->terrain.loadCapacityFactor, 0.55f);
}

TEST_F(Disasters, WindowPanesBurstOnlyWhileTheQuakeIsStrong) {
    std::vector<VoxelObject*> panes;
    for (int i = 0; i < 24; ++i) {
        VoxelObject& pane = add(block(6, 6, 1, MatGlass), glm::vec3(-6.0f + 0.5f * float(i), 2.0f, -6.0f), true);
        pane.glassPane = true;
        // The pointers are read again after panes have burst, so destroyed objects must not be
        // swept away during the test; it steps the earthquake and nothing else.
        panes.push_back(&pane);
    }
    auto broken = [&] {
        return int(std::count_if(panes.begin(), panes.end(), [](const VoxelObject* p) { return p->destroyed; }));
    };
    ASSERT_TRUE(world->startEarthquake());
    // The intensity at 0.98 s is about 0.49, just under the 0.5 that panes need to burst.
    quakeSteps(0.98f);
    EXPECT_EQ(broken(), 0) << "intensity up to 0.5";
    // Reaches about 12.53 s, where the falling intensity is again about 0.49, so the whole strong
    // part of the quake lies within this call.
    quakeSteps(11.55f);
    const int during = broken();
    EXPECT_GT(during, 0);
    // Ends near 13.93 s, before the quake is over at 14 s: panes are spared here because it is
    // weak, not because it has stopped.
    quakeSteps(1.4f);
    EXPECT_EQ(broken(), during) << "intensity back to 0.5 or less";
}

TEST_F(Disasters, QuakeKicksVehiclesAnywhereAndOtherObjectsOnlyNearTheGround) {
    // With no gravity, any velocity found below comes from the quake's kick.
    world->physics.setGravity(glm::vec3(0.0f));
    VoxelObject& low = looseBox(glm::vec3(-3.0f, 0.5f, 0.0f));
    VoxelObject& high = looseBox(glm::vec3(0.0f, 0.9f, 0.0f));
    VoxelObject& car = looseBox(glm::vec3(3.0f, 5.0f, 0.0f), true);
    VoxelObject& pinned = looseBox(glm::vec3(-3.0f, 0.3f, 3.0f));
    // At 0.3 m it is well within the height for kicks, so the static flag is what spares it.
    pinned.isStatic = true;
    ASSERT_TRUE(world->startEarthquake());
    // Jumps into the stretch of full intensity, so that a single step is enough to see the kicks.
    world->disasters.quake.elapsed = 5.0f;
    world->updateEarthquake(kFrame);
    EXPECT_GT(glm::length(velocityOf(low)), 0.01f) << "0.5 m above the ground: kicked";
    EXPECT_EQ(velocityOf(high), glm::vec3(0.0f)) << "more than 0.6 m above the ground";
    EXPECT_GT(glm::length(velocityOf(car)), 0.01f) << "a vehicle body 5 m up is still kicked";
    EXPECT_EQ(velocityOf(pinned), glm::vec3(0.0f));
}

// A slab on thin plaster posts carries itself at full capacity, and gives way
// once the quake has cut the capacity.
TEST_F(Disasters, AWeakStructureStandsUntilTheQuakeWeakensIt) {
    world->selfTest.fixedStep = true;  // analyses are collected on fixed frames, as in the test runs
    build({20, 1, 20}, {20, 8, 20}, MatPlaster);
    build({27, 1, 20}, {27, 8, 20}, MatPlaster);
    build({20, 1, 27}, {20, 8, 27}, MatPlaster);
    build({27, 1, 27}, {27, 8, 27}, MatPlaster);
    // The slab is 12 by 12 cells and 3 thick, and reaches two cells past the posts on every side;
    // the four posts are one cell thick and 8 high.
    build({18, 9, 18}, {29, 11, 29}, MatConcrete);
    float maxLoad = 0.0f;
    // maxLoad is filled in by the call and kept for the failure messages, to show how close to
    // breaking the structure stood.
    const int unsupported = world->countUnsupportedVoxels(maxLoad);
    ASSERT_EQ(unsupported, 0) << "it must stand at full capacity (peak load " << maxLoad << ")";
    // Control run: the same whole-map region that a quake stage queues, but with the capacity
    // uncut. It shows that the later collapse comes from the lower capacity and not from the check
    // itself.
    world->structures.structureQueue.push_back(StructureRegion{glm::ivec3(0), glm::ivec3(1048576), 0.0f, false, 0.0f});
    // Runs until the analysis has nothing pending, but for no more than 240 frames.
    for (int i = 0; i < 240 && world->pendingStructureWork() > 0; ++i) world->updateStructures(kFrame);
    EXPECT_EQ(cell(24, 11, 24), MatConcrete) << "a check at full capacity leaves it";

    ASSERT_TRUE(world->startEarthquake());
    // Covers the 14 s of the quake and 240 frames more, so that a check queued by the last stage
    // can still finish. Both updates are needed: the first cuts the capacity and queues the
    // regions, the second works through them.
    for (int i = 0; i < int(14.0f / kFrame) + 240; ++i) {
        world->updateEarthquake(kFrame);
        world->updateStructures(kFrame);
        if (cell(24, 11, 24) != MatConcrete) break;
    }
    EXPECT_NE(cell(24, 11, 24), MatConcrete) << "the slab fell at peak load " << maxLoad;

}

// ---------------------------------------------------------------------------
// Meteors
// ---------------------------------------------------------------------------
TEST_F(Disasters, AMeteorPathEndingUndergroundExplodesAtTheMeteor) {
    ASSERT_TRUE(world->startMeteorShower());
    EXPECT_FALSE(world->startMeteorShower()) << "the timer still runs";
    EXPECT_TRUE(showed("¡LLUVIA DE METEORITOS!"));
    // With the shower's time at zero the meteors in the list are the ones put there by hand.
    world->disasters.meteors.timer = 0.0f;
    Meteor m;
    m.position = glm::vec3(-2.5f, -0.8f, 1.5f);  // 0.8 m into the floor, nothing to hit below
    m.velocity = glm::vec3(0.0f);  // no ray: only the depth test can stop it
    m.size = 0.8f;
    world->disasters.meteors.meteors.push_back(m);
    world->updateMeteors(kFrame);
    EXPECT_EQ(world->meteorImpactCount(), 1);
    EXPECT_TRUE(world->disasters.meteors.meteors.empty());
    ASSERT_EQ(world->disasters.meteors.rocks.size(), 1u);
    // The rock has to lie under the meteor's own x and z, although no ray gave a point of impact.
    const glm::vec3 at = world->physics.bodyPosition(world->disasters.meteors.rocks[0].object->body);
    EXPECT_NEAR(at.x, -2.5f, 1e-4f);
    EXPECT_NEAR(at.z, 1.5f, 1e-4f);
    EXPECT_EQ(world->firePuddleCount(), 0) << "size 0.8 leaves no fire";

    Meteor flying;
    flying.position = glm::vec3(0.0f, 6.0f, 0.0f);
    flying.velocity = glm::vec3(0.0f, -1.0f, 0.0f);
    world->disasters.meteors.meteors.push_back(flying);
    world->updateMeteors(kFrame);
    EXPECT_EQ(world->meteorImpactCount(), 1) << "a meteor in the open flies on";
    // At 1 m/s downward, one frame lowers it by kFrame metres.
    EXPECT_NEAR(world->disasters.meteors.meteors[0].position.y, 6.0f - kFrame, 1e-4f);
    EXPECT_TRUE(world->meteorShowerActive()) << "active while one still flies";
}

TEST_F(Disasters, BigMeteoritesLeaveFireAndAreEnlargedStaticAndHalfBuried) {
    struct Row {
        float size;
        bool fire;
        float voxel;
    };
    // The sizes bracket two limits: fire begins between 0.9 and 1.05, and the enlarging of the
    // voxels between 1.05 and 1.3, where they grow to 0.06 * 1.3 = 0.078 m.
    for (Row r : {Row{0.9f, false, 0.06f}, Row{1.05f, true, 0.06f}, Row{1.3f, true, 0.06f * 1.3f}}) {
        const int pools = world->firePuddleCount();
        const glm::vec3 point(-4.0f + 3.0f * r.size, 0.1f, 2.0f);
        VoxelObject* rock = world->meteorImpact(point, r.size);
        ASSERT_NE(rock, nullptr);
        // The puddles of earlier rows are still there, so the number from before the impact is
        // subtracted.
        EXPECT_EQ(world->firePuddleCount() - pools, r.fire ? 1 : 0) << r.size;
        EXPECT_NEAR(rock->model.voxelSize, r.voxel, 1e-5f) << r.size;
        EXPECT_TRUE(rock->isStatic);
        EXPECT_FALSE(rock->destructible);
        EXPECT_TRUE(rock->loosePiece);
        const float half = 0.5f * float(rock->model.ny) * rock->model.voxelSize;
        const glm::vec3 at = world->physics.bodyPosition(rock->body);
        // For 12 voxels of 0.06 m, half is 0.36 m: the centre rests at 0.216 m and the underside
        // 0.144 m below the floor. The height is taken from the floor and not from the impact
        // point, which was given at 0.1 m.
        EXPECT_NEAR(at.y, 0.6f * half, 1e-3f) << "40 % of it under the floor at 0 m";
    }
    EXPECT_EQ(world->meteorImpactCount(), 3);
}

TEST_F(Disasters, ShowerCountsTheStatisticOnceWhenItsTimeRunsOut) {
    ASSERT_TRUE(world->startMeteorShower());
    const double before = stat("catastrofes");
    // About 18.5 s in steps of 0.05 s, enough for the shower's time to run out.
    for (int i = 0; i < int(18.5f / 0.05f); ++i) world->updateMeteors(0.05f);
    EXPECT_EQ(stat("catastrofes") - before, 1.0);
    // Meteors still falling plus those that have struck are the ones launched, so the sum does not
    // depend on how long each one flies.
    EXPECT_GT(world->disasters.meteors.meteors.size() + size_t(world->meteorImpactCount()), 10u)
        << "a meteor every 0.4 to 1.3 s";
}

// ---------------------------------------------------------------------------
// Black holes and the tornado
// ---------------------------------------------------------------------------
TEST_F(Disasters, AFifthBlackHolePushesOutTheOldestWithoutABlast) {
    // They differ in x, so the position of the front one tells which was removed: with four kept,
    // the hole at x = 0 is gone and the one at x = 1 is the oldest.
    for (int i = 0; i < 5; ++i) world->spawnBlackHole(glm::vec3(float(i), 0.0f, 0.0f));
    EXPECT_EQ(world->blackHoleCount(), 4);
    // Unlike blackHoleCount, this total keeps counting holes that are already gone.
    EXPECT_EQ(world->blackHoleOpenedCount(), 5);
    EXPECT_FLOAT_EQ(world->disasters.blackHoles.front().position.x, 1.0f);
    // A hole hangs 1.2 m above the point it was opened at.
    EXPECT_FLOAT_EQ(world->disasters.blackHoles.front().position.y, 1.2f);
    EXPECT_EQ(heardCount(Sfx::blackhole_end), 0);
    EXPECT_TRUE(showed("SINGULARIDAD"));
}

TEST_F(Disasters, BlackHolesPullCollapseAndSwitchTheirLoopOff) {
    world->physics.setGravity(glm::vec3(0.0f));
    // Level with the hole, which opens 1.2 m above the given point, so the pull inward is along
    // -x.
    VoxelObject& near = looseBox(glm::vec3(3.0f, 1.2f, 0.0f));
    VoxelObject& far = looseBox(glm::vec3(7.5f, 6.0f, 7.5f));  // 11.6 m from the hole
    world->spawnBlackHole(glm::vec3(0.0f));
    for (int i = 0; i < 60; ++i) world->updateBlackHoles(kFrame);
    EXPECT_LT(velocityOf(near).x, -1.0f) << "drawn in";
    EXPECT_EQ(velocityOf(far), glm::vec3(0.0f)) << "beyond 11 m";
    // With the first 60 frames this makes 310, just over the 5 s that a hole lasts.
    for (int i = 0; i < 250; ++i) world->updateBlackHoles(kFrame);
    EXPECT_EQ(world->blackHoleCount(), 0);
    EXPECT_EQ(heardCount(Sfx::blackhole_end), 1);
}

TEST_F(Disasters, TheTornadoTearsOnlyWoodLeavesCharcoalAndGlass) {
    // Walls one cell thick standing on the floor around the base, 9 m high, of
    // five materials in turn: each stands on its own, so tearing one leaves the
    // others in place.
    const uint8_t kinds[5] = {MatWood, MatStone, MatGlass, MatConcrete, MatLeaves};
    // The material follows x % 5, so x = 20 is wood, 21 stone, 22 glass, 23 concrete and 24
    // leaves, and so on up to 43.
    for (int x = 20; x <= 43; ++x) build({x, 1, 20}, {x, 36, 43}, kinds[x % 5]);
    auto count = [&](uint8_t material) {
        int n = 0;
        for (int y = 1; y <= 36; ++y)
            for (int z = 20; z <= 43; ++z)
                for (int x = 20; x <= 43; ++x) n += cell(x, y, z) == material;
        return n;
    };
    const int stone = count(MatStone), concrete = count(MatConcrete);
    // The tornado is set up by hand instead of started, so that its place and strength are known.
    Tornado& t = world->disasters.tornado;
    t.active = true;
    t.position = glm::vec3(0.0f, 0.0f, 0.0f);
    t.strength = 1.0f;
    int torn = 0;
    for (int pass = 0; pass < 30; ++pass) {
        const int n = world->tearTerrainInTornado();
        // A pass has a budget of 14 cells, however many lie within reach.
        EXPECT_LE(n, 14);
        torn += n;
    }
    EXPECT_GT(torn, 20);
    EXPECT_EQ(count(MatStone), stone);
    EXPECT_EQ(count(MatConcrete), concrete);
    EXPECT_GT(world->structures.structureQueue.size(), 0u) << "torn cells join the re-check queue";

    // Below strength 0.5 nothing is torn, above it at most 14 every 0.12 s.
    const int wood = count(MatWood) + count(MatGlass) + count(MatLeaves);
    t.age = 0.3f;  // strength 0.1, 0.43 a second later
    // Far from the end, so that the fading of the last seconds does not lower the strength; the
    // age alone sets it.
    t.timeLeft = 50.0f;
    for (int i = 0; i < 60; ++i) world->updateTornado(kFrame);
    EXPECT_EQ(count(MatWood) + count(MatGlass) + count(MatLeaves), wood);
    t.position = glm::vec3(0.0f);
    t.age = 10.0f;
    const int before = count(MatWood) + count(MatGlass) + count(MatLeaves);
    for (int i = 0; i < 60; ++i) {
        // updateTornado moves the funnel, so it is put back every frame to keep it over the walls.
        t.position = glm::vec3(0.0f);
        world->updateTornado(kFrame);
    }
    const int gone = before - (count(MatWood) + count(MatGlass) + count(MatLeaves));
    EXPECT_GT(gone, 0);
    // 1 / 0.12 is about 8.3, so at most nine passes fit into the second: 126 cells.
    EXPECT_LE(gone, 14 * 9) << "one pass per 0.12 s over one second";
}

TEST_F(Disasters, TheTornadoStartsTowardThePlayerPushesAndEnds) {
    world->physics.setGravity(glm::vec3(0.0f));
    ASSERT_TRUE(world->startTornado());
    EXPECT_FALSE(world->startTornado());
    EXPECT_TRUE(showed("¡TORNADO!"));
    Tornado& t = world->disasters.tornado;
    EXPECT_LE(std::abs(t.position.x), 2.0f + 1e-4f) << "held 6 m inside the 8 m half map";
    EXPECT_LE(std::abs(t.position.z), 2.0f + 1e-4f);
    VoxelObject& box = looseBox(t.position + glm::vec3(3.0f, 1.0f, 0.0f));
    // 240 frames are 4 s, past the 3 s the tornado needs to reach full strength.
    for (int i = 0; i < 240; ++i) world->updateTornado(kFrame);
    EXPECT_GT(world->tornadoLiftCount(), 0);
    EXPECT_GT(glm::length(velocityOf(box)), 1.0f);
    const double before = stat("catastrofes");
    // Less than one frame is left, so the next update has to end it and count the statistic.
    t.timeLeft = 0.01f;
    world->updateTornado(kFrame);
    EXPECT_FALSE(world->isTornado());
    EXPECT_EQ(stat("catastrofes") - before, 1.0);
}

// The tornado run's count of people around the funnel leaves the dead out; the
// victims' count of the disaster keeps them. Scene: around a funnel at
// (-6, 0, -6), a civilian standing 3 m away, one knocked down 5 m away, a corpse
// held 4 m up 6 m away and a civilian 17 m away (out of reach).
TEST_F(Disasters, PeopleNearTheTornadoAreTheLivingWithinElevenMetres) {
    world->physics.setGravity(glm::vec3(0.0f));  // the corpse stays up where it was put
    Tornado& t = world->disasters.tornado;
    // Started at -1 so that the zeros checked below must have been written by the call, even with
    // no tornado active.
    int near = -1, ragdolled = -1;
    float highest = -1.0f;
    world->peopleNearTornado(near, ragdolled, highest);
    EXPECT_EQ(near, 0);
    EXPECT_EQ(ragdolled, 0);
    EXPECT_EQ(highest, 0.0f) << "no tornado, nobody near";

    Person* standing = world->spawnPerson(false, glm::vec3(-3.0f, 0.0f, -6.0f), false, 0, -1);
    Person* downed = world->spawnPerson(false, glm::vec3(-6.0f, 0.0f, -1.0f), false, 0, -1);
    Person* corpse = world->spawnPerson(false, glm::vec3(0.0f, 4.0f, -6.0f), false, 0, -1);
    Person* far = world->spawnPerson(false, glm::vec3(6.0f, 0.0f, 6.0f), false, 0, -1);
    ASSERT_TRUE(standing && downed && corpse && far);
    // A push of zero knocks the person down without throwing them out of place.
    world->pushPerson(downed, glm::vec3(0.0f));
    world->killPerson(corpse);
    ASSERT_TRUE(standing->isStanding());
    ASSERT_FALSE(downed->isStanding());

    t.active = true;
    t.position = glm::vec3(-6.0f, 0.0f, -6.0f);
    world->peopleNearTornado(near, ragdolled, highest);
    EXPECT_EQ(near, 2) << "the standing and the downed civilian";
    EXPECT_EQ(ragdolled, 1) << "the downed civilian";
    EXPECT_GT(highest, 0.3f) << "a body's height above the base";
    EXPECT_LT(highest, 2.0f) << "the corpse 4 m up is not counted";
    int count = 0, down = 0;
    float lift = 0.0f;
    world->tornadoVictims(count, down, lift);
    EXPECT_EQ(count, 3) << "the victims' count keeps the corpse";
    // The downed civilian and the corpse; the corpse held 4 m up also sets the lift below.
    EXPECT_EQ(down, 2);
    EXPECT_GT(lift, 4.0f);

    // Just inside 11 m of the standing one's body counts; just beyond does not.
    const glm::vec3 body = standing->bodyPosition(*world);
    // Measured from where the body really is, since it need not be exactly at the spawn point and
    // the rows differ by just 0.03 m.
    const struct {
        float distance;
        int expected;
    } rows[] = {{10.99f, 1}, {11.02f, 0}};
    for (const auto& row : rows) {
        // The funnel goes to the +x side, about 15 m from the downed civilian and 12 m from the
        // far one, so the standing one alone decides the count.
        t.position = glm::vec3(body.x + row.distance, 0.0f, body.z);
        world->peopleNearTornado(near, ragdolled, highest);
        EXPECT_EQ(near, row.expected) << row.distance;
    }
}
