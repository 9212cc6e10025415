// The game's registered scenario tests, one row each: flag, map kind, script.
//
// A feature adds its test here (and its script file under selftests/scripts/).
// Listing the script by name is what links its file into the program: a file that
// only registered itself from a static initialiser would be left out of the static
// library's link, and its flag would silently not exist.
#include "selftests/scenario_registry.h"
#include "selftests/scripts/animal_tests.h"
#include "selftests/scripts/god_power_tests.h"
#include "selftests/scripts/god_tool_tests.h"
#include "selftests/scripts/balance_tests.h"
#include "selftests/scripts/battle_tests.h"
#include "selftests/scripts/boat_tests.h"
#include "selftests/scripts/body_tests.h"
#include "selftests/scripts/cargo_tests.h"
#include "selftests/scripts/vehicle_tests.h"
#include "selftests/scripts/firearm_tests.h"
#include "selftests/scripts/gadget_tests.h"
#include "selftests/scripts/melee_tests.h"
#include "selftests/scripts/ocean_tests.h"
#include "selftests/scripts/menu_tests.h"
#include "selftests/scripts/submarine_tests.h"
#include "selftests/scripts/outfit_tests.h"
#include "selftests/scripts/close_combat_tests.h"
#include "selftests/scripts/drone_mission_tests.h"
#include "selftests/scripts/replay_tests.h"
#include "selftests/scripts/settings_tests.h"
#include "selftests/scripts/soak_tests.h"
#include "selftests/scripts/hud_tests.h"
#include "selftests/scripts/panel_tests.h"
#include "selftests/scripts/map_view_tests.h"
#include "selftests/scripts/plane_tests.h"
#include "selftests/scripts/player_tests.h"
#include "selftests/scripts/police_tests.h"
#include "selftests/scripts/raid_tests.h"
#include "selftests/scripts/runover_test.h"
#include "selftests/scripts/spawn_menu_tests.h"
#include "selftests/scripts/stream_and_sky.h"
#include "selftests/scripts/wound_tests.h"
#include "selftests/scripts/thrown_tests.h"
#include "selftests/scripts/tool_tests.h"
#include "selftests/scripts/wildlife_tests.h"

#include <array>

namespace {

// Rows in the order the tests are documented; flags must be distinct.
const std::array kBuiltInTests = {
    // Streamed maps and the sky.
    ScenarioTest{"--starstest", 3, starsTest},
    ScenarioTest{"--metrostructtest", 19, metroStructureTest},
    ScenarioTest{"--metrotest", 19, metroTest},
    ScenarioTest{"--deserttest", 20, desertTest},
    ScenarioTest{"--streamexit", 20, streamExitTest},
    // Option files.
    ScenarioTest{"--keyslegacytest", -1, legacyKeysTest},
    // Replays, one script on five maps.
    ScenarioTest{"--replaytest", 0, replayTest},
    ScenarioTest{"--replaycitytest", 19, replayTest},
    ScenarioTest{"--replaydeserttest", 20, replayTest},
    ScenarioTest{"--replaywartest", 15, replayTest},
    ScenarioTest{"--replaytrenchtest", 16, replayTest},
    // Panels, settings and menus.
    ScenarioTest{"--envpaneltest", 10, envPanelTest},
    // The map editor's panels and a custom map's views.
    ScenarioTest{"--mapuitest", 2, mapUiTest},
    ScenarioTest{"--mapview", 2, mapViewTest},
    // The play HUD's hint cards.
    ScenarioTest{"--tipstest", 2, tipsTest},
    // The main menu.
    ScenarioTest{"--gootest", -1, gooTest},
    // Wounded and dressed bodies.
    ScenarioTest{"--livewoundtest", 2, liveWoundTest},
    ScenarioTest{"--killersposter", 2, killersPosterTest},
    // Eight costumes on the player, front and back, and an outfit slot.
    ScenarioTest{"--outfittest", 2, outfitTest},
    // The player's tools.
    ScenarioTest{"--physguntest", 2, physgunTest},
    ScenarioTest{"--graffititest", 2, graffitiTest},
    ScenarioTest{"--shieldgrabtest", 2, shieldGrabTest},
    // Weapons swung and thrown by hand ("--lassotest" and "--lassocartest" are
    // listed with the horse's and the jeep's tests below).
    ScenarioTest{"--slingtest", 2, slingTest},
    ScenarioTest{"--speartest", 2, spearTest},
    // Close combat: fists, machete, the shield smashed and the guard.
    ScenarioTest{"--fiststest", 2, fistsTest},
    ScenarioTest{"--machetetest", 2, macheteTest},
    ScenarioTest{"--machetetptest", 2, macheteThirdPersonTest},
    ScenarioTest{"--brawltest", 2, brawlTest},
    // The player on foot.
    ScenarioTest{"--bumptest", 2, bumpTest},
    ScenarioTest{"--vitalstest", 2, vitalsTest},
    // The weapon in the hands.
    ScenarioTest{"--weighttest", 2, weightTest},
    // Keeping and losing balance.
    ScenarioTest{"--balancertest", 2, balancerTest},
    ScenarioTest{"--physfalltest", 2, physFallTest},
    // The player's own body seen from outside.
    ScenarioTest{"--pronetest", 2, proneTest},
    ScenarioTest{"--tptest2", 2, thirdPersonBodyTest},
    // Close combat.
    ScenarioTest{"--katanatptest", 2, katanaThirdPersonTest},
    // How the world answers the player.
    ScenarioTest{"--announcertest", 2, announcerTest},
    ScenarioTest{"--witnesstest", 19, witnessTest},
    ScenarioTest{"--runovertest", 2, runoverTest},
    // Four-legged animals.
    ScenarioTest{"--animalstest", 2, animalsTest},
    ScenarioTest{"--deertest", 2, deerTest},
    // God mode's powers on the animals.
    ScenarioTest{"--animalpowertest", 2, animalPowerTest},
    ScenarioTest{"--godtietest", 2, godTieTest},
    ScenarioTest{"--smalltest", 2, smallTest},
    // Wildlife, riding and cavalry.
    ScenarioTest{"--wildtest", 2, wildTest},
    ScenarioTest{"--deerforest", 3, deerForestTest},
    ScenarioTest{"--horsetest", 2, horseTest},
    ScenarioTest{"--cavalrytest", 2, cavalryTest},
    ScenarioTest{"--hunttest", 18, huntTest},
    ScenarioTest{"--lassotest", 2, lassoTest},
    ScenarioTest{"--lassocartest", 2, lassoCarTest},
    // The player's guns: hits, aiming through a reload, the sights.
    ScenarioTest{"--gunhittest", 2, gunHitTest},
    ScenarioTest{"--gunhittrench", 17, gunHitTest},
    ScenarioTest{"--gunhitads", 2, gunHitAdsTest},
    ScenarioTest{"--gunhitfar", 0, gunHitFarTest},
    ScenarioTest{"--gunhitlaser", 2, gunHitLaserTest},
    ScenarioTest{"--adsreloadtest", 2, adsReloadTest},
    ScenarioTest{"--doubletest", 2, doubleBarrelTest},
    ScenarioTest{"--holomagtest", 2, holoMagTest},
    ScenarioTest{"--reddottest", 2, redDotTest},
    ScenarioTest{"--headholetest", 2, headHoleTest},
    ScenarioTest{"--gunwalltest", 2, gunWallTest},
    ScenarioTest{"--impactmattest", 3, impactMaterialTest},
    ScenarioTest{"--impactmatempty", 2, impactMaterialTest},
    // Bodies as cargo: the van and the pickup, the garbage truck's press.
    ScenarioTest{"--vantest", 2, vanTest},
    ScenarioTest{"--garbagetest", 2, garbageTest},
    // Driving: the hand-brake drifts, the motorbike over steps.
    ScenarioTest{"--drifttest", 2, driftTest},
    ScenarioTest{"--jeeptest", 2, jeepTest},
    ScenarioTest{"--motortest", 2, motorTest},
    ScenarioTest{"--motorsteptest", 2, motorStepTest},
    // Launchers against vehicles, and the support gadgets.
    ScenarioTest{"--antitanktest", 2, antiTankTest},
    ScenarioTest{"--gadgettest", 15, gadgetTest},
    ScenarioTest{"--kamitest", 15, kamikazeTest},
    ScenarioTest{"--gadgetfxtest", 15, gadgetEffectsTest},
    // The drone mission over the village's compounds.
    ScenarioTest{"--dronestriketest", 13, droneStrikeTest},
    // The battles and the war's frame budget.
    ScenarioTest{"--wartest", 15, warTest},
    ScenarioTest{"--warrpgtest", 15, warRpgTest},
    ScenarioTest{"--trenchtest", 16, trenchTest},
    ScenarioTest{"--trenchnighttest", 17, trenchNightTest},
    ScenarioTest{"--perftest", 15, perfTest},
    // Police raids: the buildings' doorways and rooms, and shooting through a raid.
    ScenarioTest{"--raiddoors", 4, raidDoorsTest},
    ScenarioTest{"--raidshoot", 4, raidShootTest},
    // The spawn panel: its thumbnail photographs, its categories, its outfits.
    ScenarioTest{"--spawnthumbs", 2, spawnThumbsTest},
    ScenarioTest{"--spawnmenutest", 2, spawnMenuTest},
    ScenarioTest{"--spawndresstest", 2, spawnDressTest},
    // The submarine: its dive and the monster's attack on the open sea, a dive in a forest lake.
    ScenarioTest{"--subtest", 21, subTest},
    ScenarioTest{"--sublake", 3, subLakeTest},
    // The seaplane: a whole flight, a dive into the sea, a map change while flying, the forest's lake.
    ScenarioTest{"--planetest", 21, planeTest},
    ScenarioTest{"--planecrash", 21, planeCrashTest},
    ScenarioTest{"--planeexit", 21, planeExitTest},
    ScenarioTest{"--planelake", 3, planeLakeTest},
    // The open sea: a swimmer and the monster, staged and left alone.
    ScenarioTest{"--oceantest", 21, oceanTest},
    ScenarioTest{"--oceanlive", 21, oceanLiveTest},
    // Boats, the moving deck, the scooter, the flying dive and the water's foam.
    ScenarioTest{"--oceandeck", 21, oceanDeckTest},
    ScenarioTest{"--boatlake", 3, boatLakeTest},
    ScenarioTest{"--boattest", 21, boatTourTest},
    ScenarioTest{"--boatwalk", 21, boatWalkTest},
    ScenarioTest{"--diverun", 2, diveRunTest},
    ScenarioTest{"--foamtest", 3, foamTest},
    // A long session in one process: every map and mode, round after round,
    // on every screen from the main menu.
    ScenarioTest{"--soaktest", -1, soakTest, true},
    ScenarioTest{"--soakrun", -1, soakRun, true},
};

}  // namespace

std::span<const ScenarioTest> builtInScenarioTests() { return kBuiltInTests; }
