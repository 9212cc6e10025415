// The police on the urban block: crimes and their joining, officers' and
// civilians' witness, the neighbours' call, losing a star, the dispatch and the
// maps where all of it is off. The map's own people are removed first; the
// police step is called directly so nobody walks or flees meanwhile.
#include <algorithm>
#include <string>

#include "people_test_support.h"
#include "world/WorldRules.h"

namespace {

// The urban block takes seconds to build (its structural pass), so the suite
// builds it once and every test borrows it. What the tests change (people, the
// police car, the police record, the gunship, the clock, the roof list, where
// the player stands, the statistics, the game's generator) goes back to the
// built state before each test. A test that changes the map itself says so,
// and the next test builds the block again. The first test to need it builds
// it, so a test run alone builds it once.
class PoliceWorld : public PeopleWorld {
protected:
    struct Built {
        Renderer renderer;
        std::unique_ptr<World> world;
        uint64_t random = 0;
        size_t vehicles = 0;
        size_t objects = 0;
        PoliceState police;
        WorldTime time;
        std::vector<RoofSpot> roofSpots;
        glm::vec3 playerAt{0.0f};
        bool recordStats = false;
        StatsStore stats;
    };
    static inline std::unique_ptr<Built> built;

    // The urban block as a fresh process starts it, without the map's own people
    // and what they left.
    static void buildUrbanBlock() {
        if (!built) built = std::make_unique<Built>();
        rng() = kGameRandomStart;
        auto w = std::make_unique<World>();
        w->scenario.mapKind = 2;
        if (!w->init(built->renderer)) return;
        w->newGame(10, false);
        for (const PersonPtr& p : w->people.list) w->removePerson(*p);
        w->purgeRemovedPeople();
        w->purgeRemovedObjects();
        built->random = rng();
        built->vehicles = w->vehicles.size();
        built->objects = w->objects.size();
        built->police = w->police;
        built->time = w->time;
        built->roofSpots = w->terrain.roofSpots;
        built->playerAt = w->player.character->position();
        built->recordStats = w->feedback.recordStats;
        built->stats = w->feedback.stats;
        built->world = std::move(w);
    }
    static void TearDownTestSuite() {
        if (built && built->world) built->world->shutdown();
        built.reset();
    }

    void SetUp() override {
        if (!built || !built->world) buildUrbanBlock();
        ASSERT_TRUE(built->world) << "the urban block did not build";
        world = std::move(built->world);
        for (const PersonPtr& p : world->people.list) world->removePerson(*p);
        world->purgeRemovedPeople();
        while (world->vehicles.size() > built->vehicles) world->removeVehicle(*world->vehicles.back());
        ASSERT_EQ(world->vehicles.size(), built->vehicles);
        // The gunship five stars call in, with its body.
        world->disasters.gunship = Gunship{};
        for (size_t i = built->objects; i < world->objects.size(); ++i)
            if (world->objects[i]) world->destroyObject(*world->objects[i]);
        world->purgeRemovedObjects();
        ASSERT_EQ(world->objects.size(), built->objects);
        world->police = built->police;
        world->time = built->time;
        world->terrain.roofSpots = built->roofSpots;
        world->player.character->setPosition(built->playerAt);
        world->player.character->setLinearVelocity(glm::vec3(0.0f));
        world->feedback.recordStats = built->recordStats;
        world->feedback.stats = built->stats;
        world->feedback.hudMessages.clear();
        rng() = built->random;
        player = world->playerPosition();
    }
    void TearDown() override {
        if (spoilt && world) {
            world->shutdown();
            world.reset();
        } else if (built) {
            built->world = std::move(world);
        }
    }

    // For a test that digs into the map or replaces it: the block goes with it.
    void spoilsTheMap() { spoilt = true; }

    Person& civilianAt(const glm::vec3& point) {
        Person& p = spawnAt(point, KindCivilian);
        p.role = 0;
        p.isPolice = false;
        return p;
    }
    Person& officerAt(const glm::vec3& point) {
        Person* p = world->spawnPoliceOfficer(point, 0);
        EXPECT_NE(p, nullptr);
        return *p;
    }
    // The police step alone for `seconds`, at 0.1 s.
    void police(float seconds) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.1f) {
            world->time.clock += 0.1f;
            world->updatePolice(0.1f);
        }
    }
    // No dispatch or special units during a test that only watches the level.
    void holdDispatch() {
        world->police.policeSpawnTimer = 1e6f;
        world->police.specialUnitTimer = 1e6f;
    }
    bool saidMessage(const std::string& text) const {
        return std::any_of(world->feedback.hudMessages.begin(), world->feedback.hudMessages.end(),
                           [&](const HudMessage& m) { return m.text == text; });
    }
    int livingOfficers() const {
        int n = 0;
        for (const PersonPtr& p : world->people.list) n += (p->isPolice && !p->dead) ? 1 : 0;
        return n;
    }

    glm::vec3 player{0.0f};
    bool spoilt = false;
};

TEST_F(PoliceWorld, ShotsWithin4SecondsJoinOneCrimeAndALaterShotStartsANewOne) {
    const glm::vec3 far = player + glm::vec3(0.0f, 0.0f, 3.0f);
    world->reportCrime(far, 0.3f, true);
    world->time.clock += 3.0f;
    world->reportCrime(far, 0.45f, true);
    ASSERT_EQ(world->police.crimes.size(), 1u);
    EXPECT_FLOAT_EQ(world->police.crimes[0].severity, 0.45f);  // the strongest report
    world->time.clock += 4.05f;
    world->reportCrime(far, 0.3f, true);
    EXPECT_EQ(world->police.crimes.size(), 2u);
    // A death is a crime of its own, even inside the window.
    world->reportCrime(far, 1.0f, false);
    EXPECT_EQ(world->police.crimes.size(), 3u);
    EXPECT_EQ(world->police.crimeCounter, 3);
}

TEST_F(PoliceWorld, ThePlayersShotsReportOneContinuingCrimeAndNoise) {
    holdDispatch();
    // Shot at the sky, so the block stays as the next test expects it; the view
    // and the held weapon are put back after.
    const float pitch = world->player.pitch;
    const int held = world->weapons.weaponId;
    world->player.pitch = 1.2f;
    world->fireWeaponAs(0);  // the pistol
    ASSERT_EQ(world->police.crimes.size(), 1u);
    EXPECT_FLOAT_EQ(world->police.crimes[0].severity, 0.3f);
    EXPECT_NEAR(world->police.gunfireNoise, 0.03f, 1e-6f);
    world->time.clock += 1.0f;
    world->fireWeaponAs(0);
    EXPECT_EQ(world->police.crimes.size(), 1u);  // joined: the shots continue one crime
    EXPECT_NEAR(world->police.gunfireNoise, 0.06f, 1e-6f);
    world->player.pitch = pitch;
    world->weapons.weaponId = held;
}

TEST_F(PoliceWorld, AnOfficerRaisesAtOnceAndACivilianCallsAfter6To11Seconds) {
    holdDispatch();
    const glm::vec3 scene = player + glm::vec3(3.0f, 0.0f, 0.0f);

    // A civilian alone: nothing until it calls.
    Person& civilian = civilianAt(scene + glm::vec3(2.0f, 0.0f, 0.0f));
    world->reportCrime(scene, 0.6f, true);
    EXPECT_GE(civilian.callPoliceTime, 6.0f);
    EXPECT_LT(civilian.callPoliceTime, 11.0f);
    EXPECT_TRUE(saidMessage("TE VIERON: 1 TESTIGOS"));
    const float callIn = civilian.callPoliceTime;
    police(callIn - 0.15f);
    EXPECT_FLOAT_EQ(world->police.wantedLevel, 0.0f);
    police(0.3f);
    EXPECT_FLOAT_EQ(world->police.wantedLevel, 0.6f);
    EXPECT_TRUE(saidMessage("UN TESTIGO LLAMO A LA POLICIA"));

    // An officer's sight reports a new crime at once; the civilian's later call
    // about that crime changes nothing.
    officerAt(scene + glm::vec3(-2.0f, 0.0f, 0.0f));
    world->time.clock += 5.0f;
    world->reportCrime(scene, 0.3f, true);
    EXPECT_NEAR(world->police.wantedLevel, 0.9f, 1e-5f);
    police(12.0f);
    EXPECT_NEAR(world->police.wantedLevel, 0.9f, 1e-5f);
}

TEST_F(PoliceWorld, ACivilianKilledInAnOfficersSightAddsAFullStar) {
    holdDispatch();
    Person& victim = civilianAt(player + glm::vec3(4.0f, 0.0f, 0.0f));
    officerAt(player + glm::vec3(4.0f, 0.0f, 3.0f));
    Person& oldDeath = civilianAt(player + glm::vec3(-4.0f, 0.0f, 0.0f));
    oldDeath.dead = true;
    oldDeath.playerHitTime = world->time.clock - 9.0f;  // not the player's doing any more
    victim.dead = true;
    victim.playerHitTime = world->time.clock;
    police(0.1f);
    EXPECT_TRUE(victim.crimeDeathNoted);
    EXPECT_FALSE(oldDeath.crimeDeathNoted);
    EXPECT_EQ(world->wantedStars(), 1);
    police(1.0f);
    EXPECT_EQ(world->wantedStars(), 1);  // noted once
}

TEST_F(PoliceWorld, ThirtyOddQuickShotsBringTheNeighboursCall) {
    holdDispatch();
    for (int i = 0; i < 33; ++i) world->addGunfireNoise(0.03f);
    police(0.1f);
    EXPECT_EQ(world->wantedStars(), 0);
    for (int i = 0; i < 2; ++i) world->addGunfireNoise(0.03f);
    police(0.1f);
    EXPECT_EQ(world->wantedStars(), 1);
    EXPECT_FLOAT_EQ(world->police.gunfireNoise, 0.25f);
    EXPECT_TRUE(saidMessage("LOS VECINOS LLAMARON POR EL RUIDO"));
    police(10.0f);
    EXPECT_FLOAT_EQ(world->police.gunfireNoise, 0.0f);  // 0.07 a second fades it
}

TEST_F(PoliceWorld, AStarDropsPerFifteenSecondsUnseen) {
    holdDispatch();
    world->police.wantedLevel = 4.7f;
    police(14.9f);
    EXPECT_FLOAT_EQ(world->police.wantedLevel, 4.7f);
    police(0.3f);
    EXPECT_FLOAT_EQ(world->police.wantedLevel, 3.0f);  // whole stars from here

    world->police.wantedLevel = 1.0f;
    world->police.unseenTime = 0.0f;
    police(15.2f);
    EXPECT_EQ(world->wantedStars(), 0);
    EXPECT_TRUE(saidMessage("PERDIERON TU RASTRO"));

    // Seen by an officer, the clock stays at 0.
    world->police.wantedLevel = 2.0f;
    officerAt(player + glm::vec3(5.0f, 0.0f, 0.0f));  // along the street, in plain sight
    police(20.0f);
    EXPECT_EQ(world->wantedStars(), 2);
    EXPECT_TRUE(world->police.policeSeesPlayer);
}

TEST_F(PoliceWorld, TheLevelStaysWithin0And5AndTheRecordOnlyGrows) {
    holdDispatch();
    world->feedback.recordStats = true;
    world->feedback.stats.set("busqueda_max", 4.0);
    world->raiseWanted(2.0f);
    EXPECT_EQ(world->feedback.stats.get("busqueda_max"), 4.0);
    EXPECT_TRUE(saidMessage("BUSCADO **"));
    world->raiseWanted(9.0f);
    EXPECT_FLOAT_EQ(world->police.wantedLevel, 5.0f);
    EXPECT_EQ(world->feedback.stats.get("busqueda_max"), 5.0);
    world->raiseWanted(-7.0f);
    EXPECT_FLOAT_EQ(world->police.wantedLevel, 0.0f);
    EXPECT_EQ(world->feedback.stats.get("busqueda_max"), 5.0);

    // With the HUD's popups off the stars still rise, without the banner.
    world->feedback.hudMessages.clear();
    world->options.announcerOn = false;
    world->raiseWanted(1.0f);
    world->options.announcerOn = true;
    EXPECT_EQ(world->wantedStars(), 1);
    EXPECT_TRUE(world->feedback.hudMessages.empty());
}

TEST_F(PoliceWorld, TheWitnessMessageCountsEveryCallerAtMostEvery3Seconds) {
    holdDispatch();
    const glm::vec3 scene = player + glm::vec3(3.0f, 0.0f, 0.0f);
    civilianAt(scene + glm::vec3(1.0f, 0.0f, 0.0f));
    world->reportCrime(scene, 0.3f, false);
    EXPECT_TRUE(saidMessage("TE VIERON: 1 TESTIGOS"));
    world->feedback.hudMessages.clear();

    world->time.clock += 1.0f;
    civilianAt(scene + glm::vec3(0.0f, 0.0f, 1.5f));
    world->reportCrime(scene, 0.3f, false);
    EXPECT_TRUE(world->feedback.hudMessages.empty());

    world->time.clock += 2.5f;
    civilianAt(scene + glm::vec3(0.0f, 0.0f, -1.5f));
    world->reportCrime(scene, 0.3f, false);
    EXPECT_TRUE(saidMessage("TE VIERON: 3 TESTIGOS"));
}

TEST_F(PoliceWorld, TheDispatchKeepsTheTableOfOfficersAlongTheStreets) {
    const int officers[6] = {0, 1, 2, 4, 6, 9};
    const int cars[6] = {0, 0, 1, 1, 2, 2};
    for (int s = 0; s <= 5; ++s) {
        EXPECT_EQ(dispatchOfficersFor(s), officers[s]) << s;
        EXPECT_EQ(dispatchCarsFor(s), cars[s]) << s;
    }

    // One star: one pistol officer 26..42 m away, then no more while it lives.
    rng() = 0x5EED;  // the spot's draws, fixed
    world->police.specialUnitTimer = 1e6f;
    world->police.wantedLevel = 1.0f;
    police(0.1f);
    ASSERT_EQ(world->police.officersSpawned, 1);
    const Person& officer = *world->people.list.back();
    EXPECT_TRUE(officer.isPolice);
    EXPECT_TRUE(officer.huntsPlayer);
    EXPECT_EQ(officer.weaponId, 0);
    const float flat = glm::length(glm::vec2(officer.position.x - player.x, officer.position.z - player.z));
    EXPECT_GE(flat, 26.0f - 0.5f);
    EXPECT_LE(flat, 42.0f + 0.5f);
    police(20.0f);
    EXPECT_EQ(livingOfficers(), 1);

    // Two stars want a police car first: a police jeep with an officer on
    // either side of it, the second with the shotgun loadout.
    const size_t vehiclesBefore = world->vehicles.size();
    world->police.wantedLevel = 2.0f;
    world->police.policeSpawnTimer = 0.0f;
    police(0.1f);
    EXPECT_EQ(world->police.officersSpawned, 3);
    EXPECT_GT(world->police.policeSpawnTimer, 4.0f);
    ASSERT_EQ(world->vehicles.size(), vehiclesBefore + 1);
    const World::Vehicle& car = *world->vehicles.back();
    EXPECT_TRUE(car.police);
    const glm::vec3 carAt = glm::vec3(world->physics.bodyTransform(car.bodyId)[3]);
    for (size_t i = world->people.list.size() - 2; i < world->people.list.size(); ++i) {
        const Person& p = *world->people.list[i];
        EXPECT_TRUE(p.isPolice);
        EXPECT_NEAR(glm::length(glm::vec2(p.position.x - carAt.x, p.position.z - carAt.z)), 1.8f, 0.6f) << i;
    }
    EXPECT_EQ(world->people.list.back()->weaponId, 1);
    // The car is there now: the next call sends no second one.
    world->police.policeSpawnTimer = 0.0f;
    police(0.1f);
    EXPECT_EQ(world->vehicles.size(), vehiclesBefore + 1);
}

TEST_F(PoliceWorld, AnOfficerTakesItsOwnCollisionGroupAndLoadout) {
    for (int loadout : {0, 1, 2}) {
        const int serial = world->people.personSerial;
        Person* p = world->spawnPoliceOfficer(player + glm::vec3(float(loadout) * 2.0f, 0.0f, 6.0f), loadout);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->collisionGroup, serial);
        EXPECT_EQ(world->people.personSerial, serial + 1);
        EXPECT_EQ(p->weaponId, loadout);
        EXPECT_TRUE(p->isPolice);
    }
}

TEST_F(PoliceWorld, AtThreeStarsAMarksmanPostsOnARoofOfTwoFloorsOrMore) {
    // The urban block lists its roofs; one of two floors or more takes the marksman.
    const std::vector<RoofSpot> roofs = world->terrain.roofSpots;
    ASSERT_FALSE(roofs.empty());
    const auto tall = std::find_if(roofs.begin(), roofs.end(), [](const RoofSpot& r) { return r.floors >= 2.0f; });
    ASSERT_NE(tall, roofs.end());
    const RoofSpot roof = *tall;
    // Only that roof, and the player 25 m from it on the street level.
    world->terrain.roofSpots = {roof};
    const glm::vec3 stand(roof.point.x + 25.0f, 0.0f, roof.point.z);
    world->player.character->setPosition(glm::vec3(stand.x, world->terrain.groundBelow(stand + glm::vec3(0, 1, 0)) + 0.05f, stand.z));
    world->police.policeSpawnTimer = 1e6f;
    world->raiseWanted(3.0f);
    world->police.specialUnitTimer = 0.0f;
    police(0.1f);
    const Person* marksman = nullptr;
    for (const PersonPtr& p : world->people.list)
        if (p->isPolice && p->isGuard) marksman = p.get();
    ASSERT_NE(marksman, nullptr);
    EXPECT_FALSE(marksman->huntsPlayer);
    const glm::vec3 at = world->personPosition(marksman);
    EXPECT_LE(std::abs(at.x - roof.point.x), 2.01f);
    EXPECT_LE(std::abs(at.z - roof.point.z), 2.01f);
    EXPECT_GT(at.y, roof.point.y - 0.3f) << "on the roof, not in the street";

    // A roof too low, or one too near, takes nobody.
    for (const RoofSpot& bad : {RoofSpot{roof.point, 1.0f}, RoofSpot{world->playerPosition(), 3.0f}}) {
        for (const PersonPtr& p : world->people.list) world->removePerson(*p);
        world->purgeRemovedPeople();
        world->terrain.roofSpots = {bad};
        world->police.specialUnitTimer = 0.0f;
        police(0.1f);
        for (const PersonPtr& p : world->people.list) EXPECT_FALSE(p->isPolice && p->isGuard);
    }
}

TEST_F(PoliceWorld, NothingHappensInTheMenuSceneOrOnOtherMapsAndAMapBuildResets) {
    spoilsTheMap();  // another map replaces it
    world->raiseWanted(2.0f);
    world->addGunfireNoise(0.3f);
    EXPECT_EQ(world->wantedStars(), 2);

    world->scenario.menuScene = true;
    world->raiseWanted(1.0f);
    world->reportCrime(player, 1.0f, false);
    EXPECT_EQ(world->wantedStars(), 2);
    world->scenario.menuScene = false;

    world->newGame(2, false);
    EXPECT_EQ(world->police.wantedLevel, 0.0f);
    EXPECT_EQ(world->police.gunfireNoise, 0.0f);
    EXPECT_TRUE(world->police.crimes.empty());
    world->raiseWanted(3.0f);
    world->reportCrime(player, 1.0f, false);
    world->addGunfireNoise(2.0f);
    police(1.0f);
    EXPECT_EQ(world->wantedStars(), 0);
    EXPECT_TRUE(world->police.crimes.empty());
    EXPECT_EQ(world->police.gunfireNoise, 0.0f);
}

}  // namespace
