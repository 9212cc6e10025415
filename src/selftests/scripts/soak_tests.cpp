// The soak (see soak_tests.h): one script on every screen, which starts each
// scenario from the main menu as a player does, plays it, goes back to the menu
// and takes the census there, once the menu scene stands again.
//
// Each scenario starts, and the menu scene after it is built, from a fixed state
// of the game's random generator, so two rounds play and rebuild the same way:
// whatever a count or the resident memory gains from one round to the next was
// kept from an earlier scenario, not drawn anew.
#include "selftests/scripts/soak_tests.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>

#include "app/scripts/map_scripts.h"
#include "editors/maps/MapEditor.h"
#include "god/GodInput.h"
#include "imgui.h"
#include "modes/DroneMission.h"
#include "people/Person.h"
#include "replay/Replay.h"
#include "selftests/scenario_shell.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "ui/menus/MenuState.h"
#include "voxel/Random.h"
#include "world/PlayerInput.h"
#include "world/World.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define TS_SOAK_LEAK_CHECK 1
#endif

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

// ---------------------------------------------------------------------------
// Scenarios
// ---------------------------------------------------------------------------
enum class SoakKind { Map, God, Robot, Drone, VoxelEditor, MapEditor, Workshop };

struct SoakStep {
    const char* label;
    SoakKind kind;
    int result = 0;  // the main menu's result that starts it
    int card = 0;    // the god and robot starts' map card
};

// Every map kind the menu starts and the modes it offers there (the menu's own
// order), then god and robot mode on each of their seven cards, the drone
// mission, both editors and the Workshop browser.
constexpr SoakStep kFullSteps[] = {
    {"mapa 0", SoakKind::Map, 1},
    {"mapa 3", SoakKind::Map, 2},
    {"mapa 2", SoakKind::Map, 3},
    {"mapa 5", SoakKind::Map, 4},
    {"mapa 6 noche", SoakKind::Map, 5},
    {"mapa 7 oleadas", SoakKind::Map, 6},
    {"mapa 8 asalto", SoakKind::Map, 7},
    {"mapa 9 asalto", SoakKind::Map, 8},
    {"mapa 10", SoakKind::Map, 9},
    {"mapa 11 evacuacion", SoakKind::Map, 10},
    {"mapa 1 oleadas", SoakKind::Map, 11},
    {"mapa 12 oleadas", SoakKind::Map, 12},
    {"mapa 4 redada", SoakKind::Map, 13},
    {"mapa 15 guerra", SoakKind::Map, 25},
    {"mapa 16 trincheras", SoakKind::Map, 26},
    {"mapa 17 trincheras", SoakKind::Map, 27},
    {"mapa 18 caza", SoakKind::Map, 28},
    {"mapa 19", SoakKind::Map, 29},
    {"mapa 20", SoakKind::Map, 30},
    {"mapa 21 mar", SoakKind::Map, 31},
    {"mapa 19 dios", SoakKind::God, 20, 0},
    {"mapa 3 dios", SoakKind::God, 20, 1},
    {"mapa 1 dios", SoakKind::God, 20, 2},
    {"mapa 12 dios", SoakKind::God, 20, 3},
    {"mapa 5 dios", SoakKind::God, 20, 4},
    {"mapa 2 dios", SoakKind::God, 20, 5},
    {"mapa 13 dios", SoakKind::God, 20, 6},
    {"mapa 19 robot", SoakKind::Robot, 21, 0},
    {"mapa 3 robot", SoakKind::Robot, 21, 1},
    {"mapa 1 robot", SoakKind::Robot, 21, 2},
    {"mapa 12 robot", SoakKind::Robot, 21, 3},
    {"mapa 5 robot", SoakKind::Robot, 21, 4},
    {"mapa 2 robot", SoakKind::Robot, 21, 5},
    {"mapa 13 robot", SoakKind::Robot, 21, 6},
    {"mapa 13 dron", SoakKind::Drone, 22},
    {"editor de voxeles", SoakKind::VoxelEditor, 14},
    {"editor de mapas y mapa 14", SoakKind::MapEditor, 23},
    {"workshop", SoakKind::Workshop},
};

// The short soak of CI: the small maps, each feature once.
constexpr SoakStep kShortSteps[] = {
    {"mapa 2", SoakKind::Map, 3},
    {"mapa 7 oleadas", SoakKind::Map, 6},
    {"mapa 2 dios", SoakKind::God, 20, 5},
    {"mapa 1 robot", SoakKind::Robot, 21, 2},
    {"editor de voxeles", SoakKind::VoxelEditor, 14},
    {"editor de mapas y mapa 14", SoakKind::MapEditor, 23},
    {"workshop", SoakKind::Workshop},
};

struct SoakPlan {
    const char* name;
    std::span<const SoakStep> steps;
    int rounds = 3;
    double play = 5.0;  // seconds of game time each scenario is played
    // Round 3 against round 2. The sanitizer build's resident figure carries its
    // quarantine of freed blocks (64 MB in test runs) and its shadow memory, so
    // the short soak allows that much on top; its counts must still be equal.
    ResidentBound bound;
};

constexpr double kMenuWait = 0.3;  // on the menu before a scenario starts
constexpr double kSettle = 0.5;    // on the menu after it, before the census
constexpr double kEditorDrawing = kMapScriptSteps + 0.3;

// ---------------------------------------------------------------------------
// The run's state
// ---------------------------------------------------------------------------
enum class Phase { AtMenu, Playing, Leaving, Done };

struct SoakState {
    int round = 1;
    size_t step = 0;
    Phase phase = Phase::AtMenu;
    double phaseStart = -1.0;
    double peakMiB = 0.0;
    long long frames = 0;
};

SoakState gState;
std::vector<SoakRecord> gRecords;

void sampleResident(SoakState& s) {
    if (s.frames++ % 10 == 0) s.peakMiB = std::max(s.peakMiB, double(residentBytes()) / kMiB);
}

// The generator's state a scenario starts from (and a fixed one for the menu
// scene after it), the same in every round.
uint64_t stepSeed(size_t step) { return 0x2545F4914F6CDD1DULL * (step + 1) + 0x9E3779B97F4A7C15ULL; }
constexpr uint64_t kMenuSeed = 0x6A09E667F3BCC909ULL;

// How long a scenario lasts once started.
double stepLength(const SoakStep& step, const SoakPlan& plan) {
    switch (step.kind) {
    case SoakKind::VoxelEditor: return 0.5 * plan.play;
    case SoakKind::MapEditor: return kEditorDrawing + plan.play;
    case SoakKind::Workshop: return 1.5;
    default: return plan.play;
    }
}

// ---------------------------------------------------------------------------
// Play
// ---------------------------------------------------------------------------
// The newest living person the World holds, for the gun to turn to.
Person* newestLiving(World& world) {
    for (auto it = world.people.list.rbegin(); it != world.people.list.rend(); ++it)
        if (*it && !(*it)->removed && (*it)->isAlive()) return it->get();
    return nullptr;
}

World::Vehicle* nearestVehicle(World& world, float within) {
    World::Vehicle* best = nullptr;
    float bestDistance = within;
    const glm::vec3 p = world.playerPosition();
    for (const auto& vehicle : world.vehicles) {
        if (!vehicle || !world.vehicleAlive(vehicle.get()) || vehicle->body == nullptr) continue;
        const float d = glm::distance(world.physics.bodyPosition(vehicle->bodyId), p);
        if (d < bestDistance) {
            bestDistance = d;
            best = vehicle.get();
        }
    }
    return best;
}

// On foot: people spawned by their keys, the rifle emptied at the newest of
// them, a grenade, a blast, the nearest vehicle boarded and driven, and a replay
// recorded, viewed and closed where the mode allows one. `s` scales the times
// of a 5 s timeline to the plan's length.
void playOnFoot(ScenarioContext& ctx, World& world, ScenarioShell& shell, double t, double s) {
    world.selfTest.playerInvulnerable = true;
    if (ctx.input == nullptr || shell.screen() != 1) return;
    PlayerInput& in = *ctx.input;
    const Crossed crossed(t, ctx.dt);
    const auto at = [&](double T) { return crossed(T * s); };
    const auto during = [&](double from, double to) { return t >= from * s && t < to * s; };
    Replay& replay = Replay::instance();

    if (at(0.2)) in.weaponId = 2;  // the rifle
    if (at(0.3)) in.spawnCivilPressed = true;
    if (at(0.45)) in.spawnZombiePressed = true;
    if (at(0.6)) in.spawnSoldierPressed = true;
    if (at(0.7) && world.replayAllowed() && !replay.isRecording()) shell.startReplay();
    if (during(0.8, 1.8)) {
        if (Person* person = newestLiving(world)) {
            world.lookAtPoint(person->bodyPosition(world));
            in.fireHeld = true;
        }
    }
    if (at(2.0)) in.grenadePressed = true;
    if (at(2.4)) {
        const glm::vec3 ahead = world.eyePosition() + 8.0f * groundDirection(world.viewDirection());
        world.queueExplosion(ahead - glm::vec3(0.0f, 1.2f, 0.0f), 0.0f, 1.5f);
    }
    if (at(2.8)) {
        if (World::Vehicle* vehicle = nearestVehicle(world, 60.0f)) world.enterVehicle(*vehicle);
    }
    if (during(2.8, 3.8) && world.drivenCar) world.setDriveOverride(0.7f, 0.3f, 0.0f, true);
    if (at(3.8)) {
        world.setDriveOverride(0.0f, 0.0f, 0.0f, false);
        if (world.drivenCar) world.leaveVehicle(false, glm::vec3(0.0f));
    }
    if (at(4.0) && replay.isRecording()) {
        shell.stopReplay();
        if (replay.hasRecording()) shell.openReplayViewer();
    }
    if (at(4.6) && replay.isViewerOpen()) shell.closeReplayViewer();
}

// God mode: the camera over the ground ahead, a click of each kind of tool
// (people, powers, traps, animals), the chainsaw held, a last blast.
void playGod(World& world, ScenarioShell& shell, double t, float dt, double s) {
    static glm::vec3 centre{0.0f}, forward{0.0f, 0.0f, 1.0f};
    struct Click {
        double time;
        int category, tool;
    };
    static constexpr Click kClicks[] = {
        {0.4, 1, 0}, {0.6, 1, 1}, {0.8, 1, 3}, {1.2, 2, 3}, {1.6, 2, 1}, {2.0, 2, 2},
        {2.4, 3, 4}, {2.8, 3, 3}, {3.2, 5, 0}, {3.6, 2, 4}, {4.6, 2, 3},
    };
    const Crossed crossed(t, dt);
    if (crossed(0.0)) {
        forward = groundDirection(world.viewDirection());
        centre = world.playerPosition() + 10.0f * forward;
    }
    if (!world.isGodMode()) return;
    GodInput in;
    in.slot = -1;
    in.toolIndex = -1;
    const glm::vec3 side(-forward.z, 0.0f, forward.x);
    for (size_t i = 0; i < std::size(kClicks); ++i) {
        if (!crossed(kClicks[i].time * s)) continue;
        const glm::vec3 target = centre + side * (2.0f * float(int(i % 3) - 1));
        world.setGodCamera(target - 9.0f * forward + glm::vec3(0.0f, 9.0f, 0.0f), target);
        in.slot = kClicks[i].category;
        in.toolIndex = kClicks[i].tool;
        in.primaryPressed = in.primaryHeld = true;
    }
    if (t >= 4.0 * s && t < 4.5 * s) {
        in.slot = 0;
        in.toolIndex = 5;
        in.primaryPressed = crossed(4.0 * s);
        in.primaryHeld = true;
    }
    shell.setGodInput(in);
}

// Robot mode: a civilian ahead, grabbed, thrown, the ground pound, a chunk of
// earth torn out and thrown, a stamp.
void playRobot(ScenarioContext& ctx, World& world, double t, double s) {
    world.selfTest.playerInvulnerable = true;
    if (ctx.input == nullptr) return;
    PlayerInput& in = *ctx.input;
    const Crossed crossed(t, ctx.dt);
    const auto at = [&](double T) { return crossed(T * s); };
    if (at(0.3)) {
        const glm::vec3 ahead = world.playerPosition() + 2.0f * groundDirection(world.viewDirection());
        world.spawnPerson(false, ahead, false, 0, -1);
    }
    if (at(0.6)) in.aimHeld = in.aimPressed = true;
    if (t >= 1.2 * s && t < 1.8 * s) in.fireHeld = true;
    if (at(2.2)) in.grenadePressed = true;
    if (at(2.8)) in.interactPressed = true;
    if (at(3.4)) in.fireHeld = in.firePressed = true;
    if (at(4.0)) in.crouchHeld = in.crouchPressed = true;
}

// The drone mission: a missile at the first hostile, flares, the cannon held,
// the camera's picture switched.
void playDrone(World& world, ScenarioShell& shell, double t, float dt, double s) {
    if (!world.isDroneMissionActive()) return;
    DroneMission& m = world.droneMission;
    for (const Ref<Person>& hostile : m.hostiles) {
        if (!world.hasPerson(hostile) || !hostile->isAlive()) continue;
        m.aimX = hostile->position.x;
        m.aimZ = hostile->position.z;
        break;
    }
    const Crossed crossed(t, dt);
    GodInput in;
    in.slot = -1;
    if (crossed(0.4 * s)) in.slot = 1;
    if (crossed(0.5 * s)) in.primaryPressed = in.primaryHeld = true;
    if (crossed(1.0 * s)) in.spacePressed = true;
    if (crossed(1.5 * s)) in.slot = 0;
    if (t >= 2.0 * s && t < 3.0 * s) in.primaryHeld = true;
    if (crossed(3.5 * s)) in.reloadPressed = true;
    shell.setGodInput(in);
}

// The voxel editor: a stroke across the middle of its view with the mouse.
void playVoxelEditor(ScenarioContext& ctx, ScenarioShell& shell, double t, double length) {
    if (ctx.mouse == nullptr || shell.screen() != 2) return;
    const ImVec2 size = ImGui::GetIO().DisplaySize;
    const double u = std::clamp(t / length, 0.0, 1.0);
    ctx.mouse->active = true;
    ctx.mouse->x = float(size.x * (0.4 + 0.2 * u));
    ctx.mouse->y = size.y * 0.5f;
    ctx.mouse->down = u > 0.2 && u < 0.7;
}

// The map editor: the drawing of the map test, then its map played (kind 14).
void playMapEditor(ScenarioContext& ctx, World& world, ScenarioShell& shell, double t, double s) {
    if (t < kEditorDrawing) {
        if (!world.isMapEditorOpen()) return;
        MapEditState& st = mapEditState(world);
        st.scriptCursorOn = true;
        GodInput in;
        mapScriptStep(world, st, in, t);
        shell.setGodInput(in);
        return;
    }
    if (crossedAt(kEditorDrawing, t, ctx.dt)) {
        mapEditState(world).scriptCursorOn = false;
        shell.playEditedMap();
        return;
    }
    playOnFoot(ctx, world, shell, t - kEditorDrawing, s);
}

// The Workshop browser from the main menu: its list, two items' pages, back.
void playWorkshop(ScenarioContext& ctx, double t, double length) {
    if (ctx.menu == nullptr) return;
    const Crossed crossed(t, ctx.dt);
    if (crossed(0.0)) ctx.menu->openWorkshopBrowser(-1);
    if (crossed(0.35 * length)) ctx.menu->openWorkshopBrowser(0);
    if (crossed(0.7 * length)) ctx.menu->openWorkshopBrowser(1);
}

// ---------------------------------------------------------------------------
// Scenario start and end
// ---------------------------------------------------------------------------
void enterStep(ScenarioShell& shell, const SoakStep& step) {
    switch (step.kind) {
    case SoakKind::Workshop: break;  // played on the menu itself
    default: shell.menuChoice(step.result, step.card); break;
    }
}

void leaveStep(ScenarioContext& ctx, World& world, ScenarioShell& shell, const SoakStep& step) {
    Replay& replay = Replay::instance();
    if (replay.isViewerOpen()) shell.closeReplayViewer();
    if (step.kind == SoakKind::MapEditor) mapEditState(world).scriptCursorOn = false;
    rng() = kMenuSeed;
    if (ctx.mouse != nullptr) *ctx.mouse = InjectedMouse{};
    // The Workshop step ends on the menu too: the menu scene is built anew there
    // as well, so every census is taken over the same fresh scene (left running,
    // its show would have started to blow people up).
    shell.backToMenu();
}

void playStep(ScenarioContext& ctx, World& world, ScenarioShell& shell, const SoakStep& step, const SoakPlan& plan,
              double t) {
    const double s = plan.play / 5.0;
    switch (step.kind) {
    case SoakKind::Map: playOnFoot(ctx, world, shell, t, s); break;
    case SoakKind::God: playGod(world, shell, t, ctx.dt, s); break;
    case SoakKind::Robot: playRobot(ctx, world, t, s); break;
    case SoakKind::Drone: playDrone(world, shell, t, ctx.dt, s); break;
    case SoakKind::VoxelEditor: playVoxelEditor(ctx, shell, t, stepLength(step, plan)); break;
    case SoakKind::MapEditor: playMapEditor(ctx, world, shell, t, s); break;
    case SoakKind::Workshop: playWorkshop(ctx, t, stepLength(step, plan)); break;
    }
}

// ---------------------------------------------------------------------------
// The end: the rule between the last two rounds, the leak check
// ---------------------------------------------------------------------------
bool finish(World& world, const SoakPlan& plan) {
    for (const SoakRoundSummary& r : soakRoundSummaries(gRecords)) {
        std::printf("soak: ronda %d pico=%.1f MiB residente=%.1f MiB crecimiento=%.2f %%\n", r.round, r.peakMiB,
                    r.residentMiB, r.growthPercent);
    }
    const std::vector<std::string> failures =
        soakRoundFailures(gRecords, plan.rounds - 1, plan.rounds, plan.bound);
    for (const std::string& f : failures) std::printf("soak: crece %s\n", f.c_str());
#if defined(TS_SOAK_LEAK_CHECK)
    // While the window and its driver are still loaded, so that what they hold
    // is still reachable; the leak check at exit is off for this run.
    const int leaks = __lsan_do_recoverable_leak_check();
    std::printf("soak: fugas %s\n", leaks != 0 ? "ENCONTRADAS" : "ninguna");
    if (leaks != 0) world.failScenario("soak: memoria perdida (informe del comprobador arriba)");
#endif
    std::printf("soak: %s, %d escenarios, %d rondas, memoria %s\n", plan.name, int(plan.steps.size()), plan.rounds,
                failures.empty() ? "asentada" : "CRECE");
    std::fflush(stdout);
    if (!failures.empty())
        world.failScenario("soak: la ronda " + std::to_string(plan.rounds) + " guarda mas que la " +
                           std::to_string(plan.rounds - 1) + " (" + failures.front() + ")");
    return true;
}

bool runSoak(ScenarioContext& ctx, const SoakPlan& plan) {
    SoakState& s = gState;
    World& world = *ctx.world;
    if (ctx.shell == nullptr) {
        world.failScenario("soak: sin acceso a las pantallas");
        return true;
    }
    ScenarioShell& shell = *ctx.shell;
    sampleResident(s);
    if (s.phaseStart < 0.0) {
        s.phaseStart = ctx.now;
        gRecords.clear();
        std::printf("soak: %s, %d escenarios, %d rondas de %.1f s\n", plan.name, int(plan.steps.size()),
                    plan.rounds, plan.play);
    }
    const SoakStep& step = plan.steps[s.step];
    const double t = ctx.now - s.phaseStart;

    switch (s.phase) {
    case Phase::AtMenu:
        if (shell.screen() != 0 || t < kMenuWait) return false;
        rng() = stepSeed(s.step);
        s.peakMiB = double(residentBytes()) / kMiB;
        enterStep(shell, step);
        s.phase = Phase::Playing;
        s.phaseStart = ctx.now;
        return false;
    case Phase::Playing:
        playStep(ctx, world, shell, step, plan, t);
        if (t < stepLength(step, plan)) return false;
        {
            SoakCensus inPlay = takeSoakCensus(world);
            inPlay.peakMiB = s.peakMiB;
            std::printf("%s\n", soakCensusLine(std::string(step.label) + " en juego", s.round, inPlay).c_str());
        }
        leaveStep(ctx, world, shell, step);
        s.phase = Phase::Leaving;
        s.phaseStart = ctx.now;
        return false;
    case Phase::Leaving: {
        if (shell.screen() != 0 || t < kSettle) return false;
        SoakCensus census = takeSoakCensus(world);
        s.peakMiB = std::max(s.peakMiB, census.residentMiB);
        census.peakMiB = s.peakMiB;
        std::printf("%s\n", soakCensusLine(step.label, s.round, census).c_str());
        std::fflush(stdout);
        gRecords.push_back(SoakRecord{step.label, s.round, census});
        s.phase = Phase::AtMenu;
        s.phaseStart = ctx.now;
        if (++s.step < plan.steps.size()) return false;
        s.step = 0;
        if (++s.round <= plan.rounds) return false;
        s.phase = Phase::Done;
        return finish(world, plan);
    }
    case Phase::Done: return true;
    }
    return true;
}

}  // namespace

bool soakTest(ScenarioContext& ctx) {
    static const SoakPlan plan{"corto", kShortSteps, 3, 1.5, ResidentBound{0.03, 64.0}};
    return runSoak(ctx, plan);
}

bool soakRun(ScenarioContext& ctx) {
    static const SoakPlan plan{"completo", kFullSteps, 3, 5.0, ResidentBound{0.03, 0.0}};
    return runSoak(ctx, plan);
}

const std::vector<SoakRecord>& soakRecords() { return gRecords; }
