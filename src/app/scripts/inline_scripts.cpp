// The shell's inline scenario scripts, one row each: flag and per-frame script.
//
// A feature adds its script here (its file under app/scripts/); the row is also what
// links that file into the program. The order of the rows does not matter: the
// frame runs the blocks in the fixed order of scenario_frame.cpp.
#include "app/scripts/scenario_frame.h"
#include "app/scripts/animal_scripts.h"
#include "app/scripts/vehicle_scripts.h"
#include "app/scripts/blood_scripts.h"
#include "app/scripts/challenge_scripts.h"
#include "app/scripts/fall_scripts.h"
#include "app/scripts/disaster_scripts.h"
#include "app/scripts/drone_scripts.h"
#include "app/scripts/body_scripts.h"
#include "app/scripts/fire_scripts.h"
#include "app/scripts/firearm_scripts.h"
#include "app/scripts/frontend_scripts.h"
#include "app/scripts/god_scripts.h"
#include "app/scripts/hud_scripts.h"
#include "app/scripts/impact_scripts.h"
#include "app/scripts/map_scripts.h"
#include "app/scripts/menu_scripts.h"
#include "app/scripts/mode_scripts.h"
#include "app/scripts/move_scripts.h"
#include "app/scripts/people_scripts.h"
#include "app/scripts/raid_scripts.h"
#include "app/scripts/robot_scripts.h"
#include "app/scripts/exotic_weapon_scripts.h"
#include "app/scripts/stills_scripts.h"
#include "app/scripts/support_scripts.h"
#include "app/scripts/undead_scripts.h"
#include "app/scripts/water_scripts.h"
#include "app/scripts/weather_scripts.h"
#include "app/scripts/wound_scripts.h"
#include "app/scripts/workshop_scripts.h"

namespace {

const std::array kInlineScripts = {
    // The drone mission by night and by day.
    InlineScriptEntry{"--dronenight", droneNightScript},
    InlineScriptEntry{"--dronetest", droneDayScript},
    // The robot form.
    InlineScriptEntry{"--robottest", robotScript},
    // Firearms: reloading, accessories, aiming, the scope and the gun preview.
    InlineScriptEntry{"--reloadtest", reloadScript},
    InlineScriptEntry{"--atttest", attachmentScript},
    InlineScriptEntry{"--plasertest", playerLaserScript},
    InlineScriptEntry{"--adstest", adsScript},
    InlineScriptEntry{"--scopetest", scopeScript},
    InlineScriptEntry{"--gunpreview", gunPreviewScript},
    InlineScriptEntry{"--recoiltest", recoilScript},
    InlineScriptEntry{"--feeltest", feelScript},
    InlineScriptEntry{"--casingtest", casingScript},
    InlineScriptEntry{"--bulletcamtest", bulletCamScript},
    InlineScriptEntry{"--ammotest", ammoScript},
    InlineScriptEntry{"--citytest", cityScript},
    InlineScriptEntry{"--evactest", evacScript},
    InlineScriptEntry{"--hospitaltest", hospitalScript},
    InlineScriptEntry{"--arenatest", arenaScript},
    InlineScriptEntry{"--wavestest", wavesScript},
    InlineScriptEntry{"--keystest", keysScript},
    InlineScriptEntry{"--shoptest", shopScript},
    InlineScriptEntry{"--statstest", statsScript},
    // The challenges screen and a few kills under four modifiers; the voxel editor end to end.
    InlineScriptEntry{"--challengetest", challengeScript},
    InlineScriptEntry{"--editortest", editorScript},
    // The menus through the SWAT loadout into a raid and its pause menu.
    InlineScriptEntry{"--menutest", menuTestScript},
    // God mode from the main menu: its hands, ropes, powers, traps and cinema path.
    InlineScriptEntry{"--godtest", godTestScript},
    // The Workshop browser on the sample maps, then the map editor's Workshop box.
    InlineScriptEntry{"--workshoptest", workshopTestScript},
    // Custom maps: the sample town of growing size.
    InlineScriptEntry{"--mapbig", mapBigScript},
    InlineScriptEntry{"--maptest", mapTestScript},
    // The play HUD: the match report.
    InlineScriptEntry{"--reporttest", reportScript},
    InlineScriptEntry{"--keyart", keyArtScript},
    InlineScriptEntry{"--phototest", photoScript},
    InlineScriptEntry{"--demotest", demolitionScript},
    InlineScriptEntry{"--autotest", autoScript},
    InlineScriptEntry{"--watertest", waterScript},
    InlineScriptEntry{"--snowtest", snowScript},
    InlineScriptEntry{"--envtest", environmentScript},
    InlineScriptEntry{"--gfxtest", graphicsScript},
    InlineScriptEntry{"--nvtest", nightVisionScript},
    InlineScriptEntry{"--impacttest", impactScript},
    InlineScriptEntry{"--divetest", diveScript},
    InlineScriptEntry{"--smoketest", smokeScript},
    InlineScriptEntry{"--movetest", moveScript},
    InlineScriptEntry{"--soldiertest", soldierScript},
    InlineScriptEntry{"--walktest", walkScript},
    InlineScriptEntry{"--damagetest", damageScript},
    InlineScriptEntry{"--woundtest", woundScript},
    InlineScriptEntry{"--headtest", headScript},
    InlineScriptEntry{"--facetest", faceScript},
    InlineScriptEntry{"--boomtest", boomScript},
    InlineScriptEntry{"--dmgtest", playerDamageScript},
    InlineScriptEntry{"--groundtest", groundScript},
    InlineScriptEntry{"--walltest", wallScript},
    InlineScriptEntry{"--behaviortest", behaviorScript},
    InlineScriptEntry{"--covertest", coverScript},
    InlineScriptEntry{"--digtest", digScript},
    InlineScriptEntry{"--bloodraintest", bloodRainScript},
    InlineScriptEntry{"--fliestest", fliesScript},
    InlineScriptEntry{"--printtest", printsScript},
    InlineScriptEntry{"--grindtest", grindScript},
    InlineScriptEntry{"--polishtest", polishScript},
    InlineScriptEntry{"--swimtest", swimScript},
    InlineScriptEntry{"--foresttest", forestScript},
    InlineScriptEntry{"--firetest", fireScript},
    InlineScriptEntry{"--gastest", gasScript},
    InlineScriptEntry{"--ragtest", ragdollScript},
    InlineScriptEntry{"--balancetest", balanceScript},
    InlineScriptEntry{"--staggertest", staggerScript},
    InlineScriptEntry{"--crawltest", crawlScript},
    InlineScriptEntry{"--agonytest", agonyScript},
    InlineScriptEntry{"--risetest", riseScript},
    InlineScriptEntry{"--abomtest", abominationScript},
    InlineScriptEntry{"--zspecialtest", zombieSpecialScript},
    InlineScriptEntry{"--stomptest", stompScript},
    InlineScriptEntry{"--juggtest", juggernautScript},
    InlineScriptEntry{"--meleetest", meleeScript},
    InlineScriptEntry{"--zombietest", zombieScript},
    InlineScriptEntry{"--meteortest", meteorScript},
    InlineScriptEntry{"--quaketest", quakeScript},
    InlineScriptEntry{"--tornadotest", tornadoScript},
    InlineScriptEntry{"--holetest", holeScript},
    InlineScriptEntry{"--tptest", thirdPersonScript},
    InlineScriptEntry{"--bodytest", bodyScript},
    InlineScriptEntry{"--squadtest", squadScript},
    // Police raids: the SWAT raid, the bank and the drug laboratory.
    InlineScriptEntry{"--raidtest", raidScript},
    InlineScriptEntry{"--banktest", bankScript},
    InlineScriptEntry{"--labtest", labScript},
    InlineScriptEntry{"--doortest", doorScript},
    InlineScriptEntry{"--wantedtest", wantedScript},
    InlineScriptEntry{"--voicetest", voiceScript},
    InlineScriptEntry{"--factiontest", factionScript},
    InlineScriptEntry{"--stealthtest", stealthScript},
    // Defences and support
    InlineScriptEntry{"--striketest", strikeScript},
    InlineScriptEntry{"--shieldtest", shieldScript},
    InlineScriptEntry{"--turrettest", turretScript},
    InlineScriptEntry{"--lasertest", laserScript},
    InlineScriptEntry{"--barrtest", barricadeScript},
    InlineScriptEntry{"--minetest", mineScript},
    InlineScriptEntry{"--nadetest", nadeScript},
    // Close combat.
    InlineScriptEntry{"--blunttest", bluntScript},
    // Special and thrown weapons.
    InlineScriptEntry{"--sticktest", stickScript},
    InlineScriptEntry{"--freezetest", freezeScript},
    InlineScriptEntry{"--sawtest", sawScript},
    InlineScriptEntry{"--railtest", railScript},
    InlineScriptEntry{"--bloodguntest", bloodGunScript},
    InlineScriptEntry{"--splattest", splatScript},
    InlineScriptEntry{"--knifetest", knifeScript},
    InlineScriptEntry{"--harpoontest", harpoonScript},
    InlineScriptEntry{"--weapontest", weaponTourScript},
    // Animals and the forest: dogs and wolves, birds, the night.
    InlineScriptEntry{"--dogtest", dogScript},
    // Vehicles: the motorbike, the jeep and the tank driven by the scripted drive;
    // the enemy helicopter under the rifle.
    InlineScriptEntry{"--biketest", bikeScript},
    InlineScriptEntry{"--cartest", carScript},
    InlineScriptEntry{"--tanktest", tankScript},
    InlineScriptEntry{"--helitest", heliScript},
    InlineScriptEntry{"--racetest", raceScript},
    InlineScriptEntry{"--alarmtest", alarmScript},
    InlineScriptEntry{"--birdtest", birdScript},
    InlineScriptEntry{"--nighttest", nightScript},
};

}  // namespace

std::span<const InlineScriptEntry> inlineScripts() { return kInlineScripts; }
