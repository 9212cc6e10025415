// The costume and spawn-panel runs on a headless World: the costumes reach the
// player's body without touching the run's options, and the spawn panel runs
// finish and name their pictures when the shell lends them no panel flag.
#include <string>
#include <vector>

#include "app/scripts/scenario_frame.h"
#include "god/SpawnMenu.h"
#include "selftests/scripts/outfit_tests.h"
#include "selftests/scripts/spawn_menu_tests.h"
#include "world/world_test_support.h"

namespace {

class DressScripts : public HeadlessWorld {
protected:
    // Runs the script frame by frame, as the shell does, until it ends (or the
    // frame cap); calls `each` after the script on every frame that asked for a
    // picture. The context has no panel flags unless the test gives them.
    template <class Each>
    bool runScript(ScenarioScript script, int maxFrames, Each&& each) {
        std::string capture;
        PlayerInput input;
        ctx.world = world.get();
        ctx.input = &input;
        ctx.outDir = &outDir;
        ctx.capturePath = &capture;
        for (int frame = 0; frame < maxFrames; ++frame) {
            input = PlayerInput{};
            capture.clear();
            ctx.now = double(frame) * double(kFixedFrameStep);
            ctx.dt = kFixedFrameStep;
            const bool done = script(ctx);
            if (!capture.empty()) {
                captures.push_back(capture);
                each(capture);
            }
            if (done) return true;
            world->update(kFixedFrameStep, input);
        }
        return false;
    }

    const std::string outDir = "out";
    ScenarioContext ctx;
    std::vector<std::string> captures;
};

}  // namespace

TEST_F(DressScripts, TheCostumeRunDressesThePlayerInEachCostumeAndLeavesTheRunsOptions) {
    world->options.immortal = true;
    world->options.realisticDamage = false;
    world->options.zombieCrowds = false;
    std::vector<int> headwear, garment;
    bool protectedEveryShot = true;
    testing::internal::CaptureStdout();
    const bool done = runScript(outfitTest, 400, [&](const std::string& path) {
        protectedEveryShot = protectedEveryShot && world->selfTest.playerInvulnerable;
        if (path.find("_frente") == std::string::npos) return;
        headwear.push_back(world->body.playerLook.headwear);
        garment.push_back(world->body.playerLook.garment);
    });
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(done);
    const char* const names[] = {"arpillera_delantal", "chancho_preso",        "antifaz_traje", "gas_hazmat",
                                 "soldador_mameluco",  "calabaza_impermeable", "bufon_rayas",   "calavera_bata"};
    std::vector<std::string> expected;
    for (const char* name : names) {
        expected.push_back(std::string("out/outfit_") + name + "_frente.bmp");
        expected.push_back(std::string("out/outfit_") + name + "_espalda.bmp");
    }
    EXPECT_EQ(captures, expected);
    // The masks (sack, pig, Venetian, gas, welding, pumpkin, jester, skull) over
    // apron, prison top, suit, hazmat, coveralls, raincoat, long sleeves, gown.
    EXPECT_EQ(headwear, (std::vector<int>{6, 7, 8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(garment, (std::vector<int>{3, 4, 7, 5, 9, 6, 1, 8}));
    EXPECT_TRUE(protectedEveryShot) << "the player takes no damage while photographed";
    EXPECT_TRUE(world->options.immortal);
    EXPECT_FALSE(world->options.realisticDamage);
    EXPECT_FALSE(world->options.zombieCrowds);
    EXPECT_NE(out.find("conjuntos: cargado cabeza=11 prenda=3 sangre=2 botas=1 (tiene que ser 11 3 2 1)\n"),
              std::string::npos)
        << out;
}

TEST_F(DressScripts, TheSpawnPanelRunsEndWithoutAPanelFlagAndNameTheirPictures) {
    ASSERT_EQ(ctx.spawnPanelOpen, nullptr);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(runScript(spawnMenuTest, 420, [](const std::string&) {}));
    std::vector<std::string> expected;
    for (int k = 0; k < 10; ++k) expected.push_back("out/spawnmenu" + std::to_string(k) + ".bmp");
    EXPECT_EQ(captures, expected);

    captures.clear();
    ASSERT_TRUE(runScript(spawnDressTest, 640, [](const std::string&) {}));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(captures, (std::vector<std::string>{"out/spawndress_turbio.bmp", "out/spawndress_carnicero_zombies.bmp",
                                                 "out/spawndress_como_yo_soldados.bmp", "out/spawndress_normal.bmp",
                                                 "out/spawndress_menu.bmp"}));
    EXPECT_NE(out.find("vestir: menu de spawn: abierto=0 "), std::string::npos) << "no panel to open: " << out;
    EXPECT_EQ(SpawnMenu::forcedCategory, -1) << "the run hands the panel back";
    EXPECT_EQ(world->people.spawnOutfitMode, 0);
}
