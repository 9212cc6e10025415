// The open-sea hunt on the ocean map: the helm at the start, the hints on the way
// down, the HUD line, the three endings and the results' rows.
#include <cmath>
#include <memory>
#include <string>

#include <glm/geometric.hpp>

#include "aircraft/Boats.h"
#include "modes/OceanMode.h"
#include "ocean/Leviathan.h"
#include "ocean/Submarines.h"
#include "world/world_test_support.h"

namespace {

class OceanHunt : public HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        // As a scenario start does: the mode first, then the map build sets it up.
        world->scenario.mapKind = 21;
        auto owned = std::make_unique<OceanMode>();
        mode = owned.get();
        world->modeRun.mode = std::move(owned);
        world->generateMap();
    }
    // The player swims with the eye about `depth` metres under the surface.
    void swimAt(float depth) {
        world->teleportPlayer(glm::vec3(60.0f, kOceanSeaLevel - depth, 45.0f));
        const float eye = world->eyePosition().y;
        world->teleportPlayer(glm::vec3(60.0f, kOceanSeaLevel - depth - (eye - (kOceanSeaLevel - depth)), 45.0f));
    }
    // The mode's own frames, the World standing still.
    void step(float seconds) {
        for (float t = 0.0f; t < seconds; t += kFrame) mode->update(*world, kFrame);
    }
    std::string lastMessage() const {
        return world->feedback.hudMessages.empty() ? std::string() : world->feedback.hudMessages.back().text;
    }
    Leviathan& monster() { return leviathanState(*world); }

    OceanMode* mode = nullptr;
};

TEST_F(OceanHunt, StartsAtTheFirstSubmarinesHelmWithEveryFieldZero) {
    ASSERT_FALSE(submarineState(*world).list.empty());
    EXPECT_EQ(submarineState(*world).boarded.get(), submarineState(*world).list[0].get());
    EXPECT_EQ(mode->hintStage, 0);
    EXPECT_FALSE(mode->over);
    EXPECT_FALSE(mode->allowsSupport());
    EXPECT_NEAR(oceanEyeDepth(*world), 0.0f, 2.0f);  // the helm floats at the surface
    run(30);
    EXPECT_TRUE(submarineState(*world).boarded);
    glm::vec3 helmEye(0.0f);
    ASSERT_TRUE(submarinePointToWorld(*world, helmEye));
    EXPECT_LT(glm::distance(world->playerPosition(), helmEye), 2.5f);  // still in the cabin, not on the deck
}

// The hunt starts with the submarine beside the trawler, the cabin under the
// surface. Nosed up against the trawler's side, E must still leave the helm:
// the boat rules for a swimmer (climb aboard, the scooter) must not take it.
TEST_F(OceanHunt, ENosedAgainstTheTrawlerLeavesTheHelm) {
    run(30);
    ASSERT_TRUE(submarineState(*world).boarded);
    Submarine& sub = *submarineState(*world).boarded.get();
    const Boat* trawler = nullptr;
    for (const auto& boat : boatState(*world).list)
        if (boat->type == BoatKind::Trawler) trawler = boat.get();
    ASSERT_NE(trawler, nullptr);
    // Slide the hull toward the trawler until the eye is within a metre of its side.
    const BodyId hull = sub.hullObject->body;
    const glm::vec3 start(world->physics.bodyTransform(hull)[3]);
    const glm::vec3 target(trawler->object.get()->transform[3]);
    glm::vec3 toward = target - start;
    toward.y = 0.0f;
    toward = glm::normalize(toward);
    bool touching = false;
    for (float along = 0.0f; along < 200.0f && !touching; along += 0.25f) {
        world->physics.setPosition(hull, start + toward * along);
        run(1);
        touching = boatBoxDistance(*trawler, world->eyePosition()) < 1.0f;
    }
    ASSERT_TRUE(touching);
    ASSERT_TRUE(submarineState(*world).boarded);
    PlayerInput interact;
    interact.interactPressed = true;
    run(1, kFrame, interact);
    EXPECT_FALSE(submarineState(*world).boarded);
}

// The hints come in order as the player goes down, and the sonar and darkness
// hints never come once the monster hunts.
TEST_F(OceanHunt, HintsFollowTheTimeAndTheDeepestPointWhileTheMonsterWaits) {
    swimAt(40.0f);
    EXPECT_NEAR(oceanEyeDepth(*world), 40.0f, 0.05f);
    step(1.4f);
    EXPECT_EQ(mode->hintStage, 0);  // nothing before 1.5 s
    while (mode->hintStage == 0 && mode->huntTime < 2.0f) mode->update(*world, kFrame);
    EXPECT_EQ(mode->hintStage, 1);
    EXPECT_GT(mode->huntTime, 1.5f);
    EXPECT_LT(mode->huntTime, 1.5f + 1.01f * kFrame);
    EXPECT_EQ(lastMessage(), "Está en el fondo. Bajá a buscarlo.");
    mode->update(*world, kFrame);
    EXPECT_EQ(mode->hintStage, 2);  // one stage a frame: past 35 m
    EXPECT_EQ(lastMessage(), "NADA EN EL SONAR. SEGUÍ BAJANDO.");
    step(1.0f);
    EXPECT_EQ(mode->hintStage, 2);  // not yet past 85 m
    swimAt(90.0f);
    mode->update(*world, kFrame);
    EXPECT_EQ(mode->hintStage, 3);
    EXPECT_EQ(lastMessage(), "ACÁ ABAJO YA NO LLEGA LA LUZ");
    EXPECT_NEAR(mode->maxDepth, 90.0f, 0.05f);
    swimAt(5.0f);
    step(kFrame);
    EXPECT_NEAR(mode->maxDepth, 90.0f, 0.05f);  // the deepest point stays

    // Once the monster hunts, the deep hints are held back at any depth.
    OceanMode held;
    held.setup(*world);
    monster().hunting = true;
    swimAt(100.0f);
    for (int i = 0; i < 200; ++i) held.update(*world, kFrame);
    EXPECT_EQ(held.hintStage, 1);
}

// The depth joins the title only off the helm and below 0.6 m; a dead player has no title.
TEST_F(OceanHunt, HudLineShowsTheObjectiveTheHuntAndTheDepthOffTheHelm) {
    ModeHud hud;
    mode->hudLine(*world, hud);
    EXPECT_EQ(hud.title, "OBJETIVO: CAZAR AL LEVIATÁN");  // at the helm: the instruments show the depth
    swimAt(40.0f);
    hud = ModeHud();
    mode->hudLine(*world, hud);
    EXPECT_EQ(hud.title, "OBJETIVO: CAZAR AL LEVIATÁN   \u00b7   PROFUNDIDAD  40 m");
    monster().hunting = true;
    swimAt(0.3f);
    hud = ModeHud();
    mode->hudLine(*world, hud);
    EXPECT_EQ(hud.title, "TE ESTÁ CAZANDO");
    world->player.dead = true;
    hud = ModeHud();
    mode->hudLine(*world, hud);
    EXPECT_EQ(hud.title, "");
}

// The jaws win over the hull; the bullet row leaves the harpoons to their own row.
TEST_F(OceanHunt, EndsOnDeathWithTheJawsWinningOverTheHull) {
    struct Case {
        bool caught, lost;
        const char* title;
    };
    const Case cases[] = {
        {true, true, "TE TRAGÓ"},
        {true, false, "TE TRAGÓ"},
        {false, true, "EL CASCO CEDIÓ"},
        {false, false, "TE AHOGASTE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        world->player.dead = false;
        mode->setup(*world);
        monster().playerCaught = c.caught;
        submarineState(*world).submarineLost = c.lost;
        step(0.5f);
        EXPECT_FALSE(mode->over);  // alive: no end
        world->player.dead = true;
        step(kFrame);
        EXPECT_TRUE(mode->over);
        EXPECT_EQ(mode->swallowed, c.caught);
        EXPECT_EQ(mode->hullGaveWay, c.lost && !c.caught);
        monster().playerCaught = false;  // what happens after the end changes nothing
        step(3.1f);
        EXPECT_FALSE(mode->isOver());
        step(0.2f);
        EXPECT_TRUE(mode->isOver());
        EXPECT_EQ(mode->swallowed, c.caught);
        Results results;
        mode->results(*world, results);
        EXPECT_FALSE(results.won);
        EXPECT_EQ(results.title, c.title);
        EXPECT_EQ(results.reason, "Mar abierto");
    }

    // God mode ends the run as death does.
    world->player.dead = false;
    mode->setup(*world);
    world->god.godMode = true;
    step(kFrame);
    EXPECT_TRUE(mode->over);
    world->god.godMode = false;

    submarineState(*world).list[0]->harpoonsStuck = 2;
    monster().hits = 7;
    monster().dodges = 3;
    Results results;
    mode->results(*world, results);
    ASSERT_EQ(results.rows.size(), 5u);
    const char* labels[] = {"Tiempo de cacería", "Profundidad máxima (m)", "Arpones clavados", "Embestidas esquivadas",
                            "Balas que le pegaste"};
    const double values[] = {mode->huntTime, std::floor(mode->maxDepth), 2.0, 3.0, 5.0};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(results.rows[i].label, labels[i]);
        EXPECT_DOUBLE_EQ(results.rows[i].value, values[i]);
    }
    EXPECT_EQ(results.rows[0].format, ResultFormat::Time);
    EXPECT_TRUE(results.rows[0].highlight);
    monster().hits = 1;  // a scenario start clears the monster's count, not the harpoons
    Results cleared;
    mode->results(*world, cleared);
    EXPECT_DOUBLE_EQ(cleared.rows.back().value, 0.0);
}

}  // namespace

// "Play again" after the hunt ends starts the open sea afresh: the pistol's
// magazine emptied by a shot in the last run is full again.
TEST(OceanHuntAgain, PlayAgainStartsWithFullMagazines) {
    rng() = kGameRandomStart;
    resetFxRng();
    Renderer renderer;
    World world;
    world.scenario.mapKind = 2;
    ASSERT_TRUE(world.init(renderer));
    world.newGame(21, false);
    for (int i = 0; i < 10; ++i) world.update(kFrame, PlayerInput{});
    const int full = world.weapons.magazine[0];
    ASSERT_GT(full, 1);
    world.weapons.magazine[0] = full - 1;
    world.damagePlayer(500.0f, glm::vec3(0.0f, 0.0f, 1.0f), world.playerPosition(), false);
    for (int i = 0; i < 900 && !world.isGameOver(); ++i) world.update(kFrame, PlayerInput{});
    ASSERT_TRUE(world.isGameOver());
    for (int i = 0; i < 300 && world.resultsChoice() == 0; ++i) {
        world.update(kFrame, PlayerInput{});
        Results results;
        if (world.buildResults(results) && results.sinceEnd > 3.5f) world.setResultsChoice(1);  // the button
    }
    world.update(kFrame, PlayerInput{});
    EXPECT_FALSE(world.isGameOver());
    EXPECT_EQ(world.weapons.magazine[0], full);
    world.shutdown();
}
