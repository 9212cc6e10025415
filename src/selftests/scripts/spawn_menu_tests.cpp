/*
 * Runs three scripted visits to the spawn panel, each called frame by frame until it returns true.
 * Progress lives in function statics, so a script keeps its place between calls and does not
 * rewind once finished. Time decides the steps: a script spawns or switches something, waits for
 * the scene to settle, then captures a picture and prints counts. The thumbnail script restarts
 * the map for each shot, while the other two stay in the current map and drive the panel through
 * its open flag and SpawnMenu::forcedCategory.
 */
#include "selftests/scripts/spawn_menu_tests.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "god/SpawnCatalogue.h"
#include "god/SpawnMenu.h"
#include "god/SpawnThumbs.h"
#include "selftests/scenario_registry.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/World.h"

namespace {

// What the spawn panel's last draw laid out: its category, grid columns and the
// catalogue's cells in that category.
void printSpawnPanel(const ScenarioContext& ctx, const std::string& label) {
    const SpawnMenu* panel = ctx.spawnMenu;
    const bool open = ctx.spawnPanelOpen != nullptr && *ctx.spawnPanelOpen;
    // The count comes from gridRows, which the panel fills when it draws, so the panel must have
    // been open for a frame before these numbers mean anything.
    int cells = 0;
    if (panel != nullptr)
        for (const SpawnMenu::GridRow& row : panel->gridRows) cells += row.category == panel->category ? 1 : 0;
    // Without a panel the line still prints, with category -1 and zero columns and cells.
    std::printf("%s: abierto=%d categoria=%d columnas=%d celdas=%d\n", label.c_str(), open ? 1 : 0,
                panel != nullptr ? panel->category : -1, panel != nullptr ? panel->columns : 0, cells);
}

// The shell lends the panel's flag on the game screen only; without it the
// runs go on and their pictures show no panel.
void setSpawnPanelOpen(const ScenarioContext& ctx, bool open) {
    if (ctx.spawnPanelOpen != nullptr) *ctx.spawnPanelOpen = open;
}

}  // namespace

bool spawnThumbsTest(ScenarioContext& ctx) {
    static std::vector<Shot> list;
    static bool listed = false;
    // -1 means no shot has begun; the first call steps it to 0 and loads that shot's map.
    static int index = -1;
    static double start = 0.0;
    static bool spawned = false;
    static bool justLoaded = false;
    World& world = *ctx.world;
    if (!listed) {
        // getenv gives null when the variable is unset; the list is built once and kept for the
        // run.
        list = filteredShots(std::getenv("THUMBS_ONLY"));
        listed = true;
    }
    // 1. No damage, no HUD on the pictures.
    world.selfTest.playerInvulnerable = true;
    world.selfTest.hudHidden = true;
    // 2. The next photograph: a fresh map.
    if (index < 0 || ctx.now - start > double(list[size_t(index)].wait) + 0.15) {
        ++index;
        // An empty list also ends here on the first call, printing 0 fotos.
        if (index >= int(list.size())) {
            std::printf("thumbs: %d fotos\n", int(list.size()));
            return true;
        }
        world.newGame(list[size_t(index)].mapKind, false);
        start = ctx.now;
        spawned = false;
        justLoaded = true;
        return false;
    }
    const Shot& shot = list[size_t(index)];
    // 3. The map's long first frame does not count.
    if (justLoaded) {
        // The clock restarts on the frame after newGame, so the time spent loading is not taken
        // from the shot's wait.
        justLoaded = false;
        start = ctx.now;
        return false;
    }
    const double since = ctx.now - start;
    // 4. Settle, then place the player out of the picture and the subject.
    if (since < 0.2) return false;
    if (!spawned) {
        spawned = true;
        // On map kind 2 the player goes 30 m behind the usual spawn point at z = 4 and looks away
        // from it. Framing 7 uses the player's own position as the spawn point, so the player must
        // be placed before the spawn below.
        if (shot.mapKind == 2 && shot.framing != 7)
            world.placePlayerLookingAt(glm::vec3(0.0f, 0.0f, -26.0f), glm::vec3(0.0f, 1.0f, -40.0f));
        else if (shot.mapKind == 2)
            world.placePlayerLookingAt(glm::vec3(0.0f), glm::vec3(0.0f, 1.0f, -1.0f));
        if (shot.spawn) {
            WorldSpawnTarget target(world);
            shot.spawn(target, shot.framing == 7 ? world.playerPosition() : glm::vec3(0.0f, 0.0f, 4.0f));
        }
        if (shot.name == "swat")
            world.placePlayerLookingAt(glm::vec3(0.0f, 0.0f, -26.0f), glm::vec3(0.0f, 1.0f, -40.0f));
    }
    // 5. The camera follows the subject.
    const ShotCamera camera = shotCamera(shot, shotSubjects(world));
    world.setFixedCamera(true, camera.eye, camera.target);
    // 6. The picture.
    if (since >= double(shot.wait) && since - double(ctx.dt) < double(shot.wait)) captureFrame(ctx, "/" + shot.name + ".bmp");
    return false;
}

bool spawnMenuTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    const double elapsed = clock.elapsed(ctx.now);
    const Crossed crossed(elapsed, ctx.dt);
    ctx.world->selfTest.playerInvulnerable = true;
    if (elapsed > 1.0) {
        setSpawnPanelOpen(ctx, true);
        // Each category stays forced for half a second: elapsed 1.7 gives int(1.4) = 1. After the
        // last one the index passes the count and the last category stays.
        const int k = int((elapsed - 1.0) * 2.0);
        if (k < kSpawnCategoryCount) SpawnMenu::forcedCategory = k;
    }
    for (int k = 0; k < kSpawnCategoryCount; ++k) {
        // Category k is forced from 1.0 + 0.5k, so its picture comes 0.45 s after the switch and
        // 0.05 s before the next.
        if (!crossed(1.45 + 0.5 * k)) continue;
        captureFrame(ctx, "/spawnmenu" + std::to_string(k) + ".bmp");
        printSpawnPanel(ctx, "menu de spawn " + std::to_string(k));
    }
    // Leaves time for captures up to k = 9, at 5.95 s; more categories would need a later end.
    return elapsed > 6.2;
}

bool spawnDressTest(ScenarioContext& ctx) {
    struct Group {
        const char* name;
        int mode;
        bool zombies, soldiers;
        Appearance record;
        bool skinAndHair;
    };
    static const Appearance A = {0, 0, 7, 0, 0, 15, 0, 12, 0, 1, 3, 0, 0, 1, 1, 0};
    static const Appearance B = {1, 0, 3, 1, 0, 0, 3, 7, 0, 3, 0, 0, 0, 3, 2, 1};
    static const Group groups[] = {{"turbio", 1, false, false, B, false},
                                   {"carnicero_zombies", 2, true, false, B, false},
                                   {"como_yo_soldados", 2, false, true, A, true},
                                   {"normal", 0, false, false, B, false}};
    static ScriptClock clock;
    World& world = *ctx.world;
    const double elapsed = clock.elapsed(ctx.now);
    const Crossed crossed(elapsed, ctx.dt);
    world.selfTest.playerInvulnerable = true;
    const glm::vec3 F = groundDirection(world.viewDirection());
    // F turned a quarter on the ground: F = (0, 0, 1) gives R = (1, 0, 0).
    const glm::vec3 R(F.z, 0.0f, -F.x);
    const glm::vec3 O = world.playerPosition();
    for (int g = 0; g < 4; ++g) {
        const Group& group = groups[g];
        if (crossed(2.0 * g + 0.5)) {
            const Outfit outfit = outfitFromValues(group.record);
            world.setSpawnOutfit(group.mode, &outfit, group.skinAndHair);
            // Rows stand 6 m ahead, at -13.5, -4.5, 4.5 and 13.5 m sideways. Each is 5.2 m wide,
            // so neighbours keep 3.8 m apart and stay out of each other's picture centre.
            const glm::vec3 M = O + 6.0f * F + 9.0f * (float(g) - 1.5f) * R;
            for (int j = -2; j <= 2; ++j) {
                // The flag is up only around this call, so people spawned elsewhere in the frame
                // do not take the panel's outfit.
                world.people.outfitForSpawns = true;
                world.spawnPerson(group.zombies, M + 1.3f * float(j) * R, group.soldiers, 0, -1);
                world.people.outfitForSpawns = false;
            }
            world.setFixedCamera(true, M - 4.5f * F + glm::vec3(0.0f, 1.5f, 0.0f), M + glm::vec3(0.0f, 1.0f, 0.0f));
        }
        if (crossed(2.0 * g + 1.1)) {
            captureFrame(ctx, std::string("/spawndress_") + group.name + ".bmp");
            // The five just spawned: who they are and the outfit rule they were dressed by.
            int count = 0, zombies = 0, armed = 0;
            const std::vector<PersonPtr>& list = world.people.list;
            // Reads the tail of the list; the size test keeps the unsigned subtraction from
            // wrapping when there are fewer than five people.
            for (size_t k = list.size() > 5 ? list.size() - 5 : 0; k < list.size(); ++k) {
                count += 1;
                zombies += list[k]->isZombie ? 1 : 0;
                armed += list[k]->isArmed ? 1 : 0;
            }
            std::printf("vestir %s: gente=%d zombis=%d armados=%d modo=%d\n", group.name, count, zombies, armed,
                        world.people.spawnOutfitMode);
        }
    }
    // The last row was captured at 7.1 s. The outfit rule goes back to mode 0 before the panel
    // opens, and 0.7 s pass before its picture.
    if (crossed(8.6)) {
        world.setFixedCamera(false, glm::vec3(0.0f), glm::vec3(0.0f));
        world.setSpawnOutfit(0, nullptr, false);
        SpawnMenu::forcedCategory = 0;
        setSpawnPanelOpen(ctx, true);
    }
    if (crossed(9.3)) {
        captureFrame(ctx, "/spawndress_menu.bmp");
        printSpawnPanel(ctx, "vestir: menu de spawn");
    }
    if (crossed(9.5)) {
        setSpawnPanelOpen(ctx, false);
        SpawnMenu::forcedCategory = -1;
    }
    return elapsed > 9.7;
}
