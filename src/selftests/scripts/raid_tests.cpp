// Scenario tests of the police raids:
// - "--raiddoors": 300 raid buildings and 300 banks generated into a private
//   terrain; every doorway and the entrance must be passable and every room
//   reachable on foot from the squad's start. It needs no frame of play.
// - "--raidshoot": the player stands beside one suspect after another and fires
//   at them for 45 s with the rifle, shotgun and pistol in turn, printing every
//   frame above 33 ms with the profiler's sections. A watchdog thread ends the
//   process with exit code 3 when one frame takes longer than 6 s; it stops
//   watching once the script is done, so a slow shut-down never fails a run.
#include "selftests/scripts/raid_tests.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include <glm/glm.hpp>

#include "modes/RaidMode.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "terrain/IndoorMaps.h"
#include "terrain/Terrain.h"
#include "world/FrameProfiler.h"
#include "world/World.h"

namespace {

// The walk grid is a square of 192 cells of 0.25 m, so it spans 48 m, from -24 to +24 on both x
// and z. These three values and the factor 4 in walkCellIndex depend on each other and must change
// together.
constexpr int kWalkCells = 192;
constexpr float kWalkCell = 0.25f;
constexpr float kWalkOrigin = -24.0f;

bool solidAt(const Terrain& terrain, float x, float y, float z) {
    const glm::ivec3 c = terrain.worldToCell(glm::vec3(x, y, z));
    return terrain.cellAt(c.x, c.y, c.z) != 0;
}

// Multiplying by 4 divides by the cell size: v = 1.1 gives 25.1 * 4 = 100.4, so cell 100. A
// coordinate outside the grid lands on the border cell instead of indexing out of the array.
int walkCellIndex(float v) { return std::clamp(std::max(0, int((v - kWalkOrigin) * 4.0f)), 0, kWalkCells - 1); }

// Nothing solid in the column from just above the floor to below 1.75 m.
bool isColumnClear(const Terrain& terrain, const RoomLayout& plan, float x, float z) {
    // Seven heights are sampled, from 0.125 to 1.625 m above the floor. Starting half a step up
    // keeps the floor itself from counting as an obstacle.
    for (float u = 0.125f; u < 1.75f; u += kWalkCell)
        if (solidAt(terrain, x, plan.floorY + u, z)) return false;
    return true;
}

// The opening and 0.75 m on both sides along its passage, up to 1.75 m.
bool isDoorBlocked(const Terrain& terrain, const RoomLayout& plan, const OpeningBox& door) {
    // An opening that spans x is walked through along z, so only z is lengthened, and the other
    // way round. This way the wall beside the doorway is not sampled.
    const float a = door.spansX ? 0.75f : 0.0f;  // along z
    const float b = door.spansX ? 0.0f : 0.75f;  // along x
    for (float x = door.min.x - b + 0.125f; x < door.max.x + b; x += kWalkCell)
        for (float z = door.min.z - a + 0.125f; z < door.max.z + a; z += kWalkCell)
            for (float y = plan.floorY + 0.125f; y < plan.floorY + 1.75f; y += kWalkCell)
                if (solidAt(terrain, x, y, z)) return true;
    return false;
}

// Rooms whose centre a person cannot walk to from the start, plus one when the
// entrance point cannot be reached either.
int countUnreachableRooms(const Terrain& terrain, const RoomLayout& plan) {
    // Columns are tested once up front, because the walk below asks about the same one for up to
    // nine neighbouring cells. Rows follow z and columns follow x.
    std::vector<uint8_t> clear(size_t(kWalkCells * kWalkCells));
    for (int i = 0; i < kWalkCells; ++i)
        for (int j = 0; j < kWalkCells; ++j)
            clear[size_t(i * kWalkCells + j)] =
                isColumnClear(terrain, plan, (float(j) + 0.5f) * kWalkCell + kWalkOrigin, (float(i) + 0.5f) * kWalkCell + kWalkOrigin);
    const auto clearAt = [&](int i, int j) {
        // Outside the grid counts as clear so that a border cell is not refused for lacking
        // neighbours. The walk has its own bounds check and never steps out there.
        if (i < 0 || j < 0 || i >= kWalkCells || j >= kWalkCells) return true;
        return clear[size_t(i * kWalkCells + j)] != 0;
    };
    // A cell can be stood on only if its 3 by 3 block is clear, which gives the walker a width of
    // 0.75 m. A gap of two clear cells, 0.5 m, is therefore refused.
    const auto roomy = [&](int i, int j) {
        for (int di = -1; di <= 1; ++di)
            for (int dj = -1; dj <= 1; ++dj)
                if (!clearAt(i + di, j + dj)) return false;
        return true;
    };
    std::vector<uint8_t> reached(clear.size());
    std::vector<std::pair<int, int>> open;
    // The start cell is marked without asking whether it is roomy; the cells walked to from it are
    // all tested.
    const int si = walkCellIndex(plan.startPoint.z), sj = walkCellIndex(plan.startPoint.x);
    reached[size_t(si * kWalkCells + sj)] = 1;
    open.emplace_back(si, sj);
    while (!open.empty()) {
        // The pair is copied before pop_back destroys it. Taking the newest entry first makes the
        // walk depth-first, which does not change the set of cells reached.
        const auto [i, j] = open.back();
        open.pop_back();
        static constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& step : kSteps) {
            const int ni = i + step[0], nj = j + step[1];
            if (ni < 0 || nj < 0 || ni >= kWalkCells || nj >= kWalkCells) continue;
            uint8_t& mark = reached[size_t(ni * kWalkCells + nj)];
            // Cells are marked when pushed, not when popped, so none enters the list twice and the
            // loop must end.
            if (mark || !roomy(ni, nj)) continue;
            mark = 1;
            open.emplace_back(ni, nj);
        }
    }
    // Takes x before z, while the array is indexed by the z row first.
    const auto wasReached = [&](float x, float z) {
        return reached[size_t(walkCellIndex(z) * kWalkCells + walkCellIndex(x))] != 0;
    };
    int unreachable = 0;
    // The cell at the room's centre has to be marked itself, so a room whose centre is obstructed
    // counts even if its doorway can be walked through.
    for (const RoomRect& r : plan.rooms)
        if (!wasReached(0.5f * (r.x0 + r.x1), 0.5f * (r.z0 + r.z1))) ++unreachable;
    if (!wasReached(plan.outsidePoint.x, plan.outsidePoint.z)) ++unreachable;
    return unreachable;
}

// ---------------------------------------------------------------------------
// The raid shoot and its watchdog
// ---------------------------------------------------------------------------
std::atomic<int64_t> frameHeartbeatMs{0};
// Tells the watchdog's message where the script was: 1 from just before the firing block, 2 after
// it. Picking a target runs while the value is still the previous frame's.
std::atomic<int> shootStage{0};
std::atomic<bool> watchdogOff{false};

// The steady clock never jumps when the system time is changed, which could otherwise look like a
// hung frame.
int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Polling twice a second means a hang is noticed roughly 6 to 6.5 s after the last heartbeat.
void raidShootWatchdog() {
    while (!watchdogOff.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // Asked again after the sleep because the script may have finished meanwhile, when the
        // heartbeat is no longer renewed.
        if (watchdogOff.load()) return;
        if (steadyMs() - frameHeartbeatMs.load() > 6000) {
            std::fprintf(stderr, "raidshoot: COLGADO (un cuadro lleva mas de 6 s, etapa %d)\n", shootStage.load());
            std::fflush(stderr);
            // _Exit runs no destructors or exit handlers, which could wait on the stuck main
            // thread. It need not flush streams either, hence the flush before it.
            std::_Exit(3);
        }
    }
}

// A spot 3 m from the target with nothing solid between its eye and the target,
// or 2 m beyond it along z.
glm::vec3 shootingSpot(const World& world, const glm::vec3& T) {
    // Tries eight directions 45 degrees apart, starting straight along +z, and takes the first
    // clear one.
    for (int k = 0; k < 8; ++k) {
        const float angle = float(k) * 0.7854f;
        const glm::vec3 spot(T.x + 3.0f * std::sin(angle), world.indoor.roomLayout.floorY + 0.05f, T.z + 3.0f * std::cos(angle));
        const glm::vec3 eye = spot + glm::vec3(0.0f, 1.0f, 0.0f);
        bool clear = true;
        // Five points are sampled from a fifth of the way up to the eye. The target's own position
        // is left out.
        for (const float F : {0.2f, 0.4f, 0.6f, 0.8f, 1.0f})
            if (world.terrain.isSolidAt(T + F * (eye - T))) clear = false;
        if (clear) return spot;
    }
    return T + glm::vec3(0.0f, 0.0f, 2.0f);
}

}  // namespace

// Does all its work in one call. The true it returns means finished, not passed: the findings are
// only in the printed lines.
bool raidDoorsTest(ScenarioContext&) {
    auto terrain = std::make_unique<Terrain>();
    for (const bool bank : {false, true}) {
        int openings = 0, blocked = 0, unreachable = 0, faulty = 0, firstSeed = -1;
        // Seeds are fixed, so the first faulty one printed can be generated again to look at; -1
        // means no building had a problem.
        for (int seed = 1; seed <= 300; ++seed) {
            RoomLayout plan;
            terrain->generateCqb(seed, plan, bank);
            int blockedHere = 0;
            for (const OpeningBox& door : plan.doors)
                if (isDoorBlocked(*terrain, plan, door)) ++blockedHere;
            // The entrance is checked like a door, with a made-up box 1.5 m wide lying 2.5 to 3 m
            // from the outside point along +z. With the 0.75 m margin the samples cover 1.75 to
            // 3.75 m.
            OpeningBox entrance;
            const glm::vec3 e = plan.outsidePoint;
            entrance.min = glm::vec3(e.x - 0.75f, plan.floorY, e.z + 2.5f);
            entrance.max = glm::vec3(e.x + 0.75f, plan.floorY + 2.0f, e.z + 3.0f);
            entrance.spansX = 1;
            if (isDoorBlocked(*terrain, plan, entrance)) ++blockedHere;
            const int unreachableHere = countUnreachableRooms(*terrain, plan);
            if (blockedHere > 0 || unreachableHere > 0) {
                ++faulty;
                if (firstSeed < 0) firstSeed = seed;
            }
            openings += int(plan.doors.size()) + 1;
            blocked += blockedHere;
            unreachable += unreachableHere;
        }
        std::printf(
            "puertas (%s): 300 edificios, %d puertas y entradas, %d tapadas, %d habitaciones sin acceso, %d edificios "
            "con algun problema (primero: semilla %d)\n",
            bank ? "banco" : "redada", openings, blocked, unreachable, faulty, firstSeed);
    }
    std::fflush(stdout);
    terrain.reset();
    return true;
}

// Called once a frame until it returns true, so its progress lives in statics. A call first renews
// the heartbeat and measures the last frame, then changes target if due, then fires at most one
// shot.
bool raidShootTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static bool watchdogStarted = false;
    static int64_t previousMs = 0;
    static int frames = 0, longFrames = 0, shots = 0, rotation = 0, weaponIndex = 0;
    static float worstFrame = 0.0f;
    static Ref<Person> target;
    static double nextRetarget = 1.0, nextShot = 0.0;
    World& world = *ctx.world;
    const double elapsed = clock.elapsed(ctx.now);

    if (!watchdogStarted) {
        watchdogStarted = true;
        // Both times are set before the thread starts, so the watchdog never compares against the
        // initial 0 and the first frame measures about 0 ms.
        previousMs = steadyMs();
        frameHeartbeatMs.exchange(previousMs);
        try {
            // Detached because nobody joins it; it touches only the atomics above and leaves when
            // watchdogOff is set. If the thread cannot be created the run goes on without it.
            std::thread(raidShootWatchdog).detach();
        } catch (const std::system_error&) {
            std::printf("raidshoot: sin vigilante (no se pudo iniciar su hilo)\n");
        }
    }
    const int64_t nowMs = steadyMs();
    // Runs from one call to the next, so it includes whatever the program did between them, not
    // just this script.
    const float frameMs = float(nowMs - previousMs);
    previousMs = nowMs;
    frameHeartbeatMs.exchange(nowMs);
    world.selfTest.playerInvulnerable = true;
    frames += 1;

    // The first 1.5 s are kept out of the long-frame count and the worst time, though shooting can
    // begin at 1 s.
    if (elapsed > 1.5) {
        if (frameMs > 33.0f) {
            longFrames += 1;
            std::printf("raidshoot %5.1f s: cuadro de %3.0f ms  |", elapsed, double(frameMs));
            for (int i = 0; i < kProfileSectionCount; ++i)
                std::printf(" %s %.0f", kProfileSectionNames[size_t(i)], profileTotals[size_t(i)]);
            std::printf("  | pasos %d gente %d objetos %d\n", int(fixedStepCount), int(world.people.list.size()),
                        int(world.objects.size()));
        }
        worstFrame = std::max(worstFrame, frameMs);
    }
    // Cleared on every call, even in the warm-up, so the sections printed for a long frame cover
    // that frame alone.
    resetProfile();

    // holdsPerson comes first so that dead is read only from a person the world still has. An
    // empty target is not "gone": with no suspect left, the next search waits 2.5 s instead of
    // running every frame.
    const bool targetGone = target && (!holdsPerson(world, target) || target->dead);
    if (elapsed >= nextRetarget || targetGone) {
        nextRetarget = elapsed + 2.5;
        target = Ref<Person>();
        const std::vector<Person*> suspects = world.peopleWithRaidTag(kRaidSuspect);
        const size_t n = suspects.size();
        // Starts one place further on at each retarget and wraps around: with rotation 4 and 3
        // suspects the order is 1, 2, 0. With an empty list the loop body, and so the division by
        // n, never runs.
        for (size_t k = 0; k < n; ++k) {
            Person* candidate = suspects[(size_t(rotation) + k) % n];
            if (candidate->dead || !candidate->hasAnyPart()) continue;
            target = Ref<Person>(candidate);
            break;
        }
        rotation += 1;
        // Advances before the first shot, so the run opens with the shotgun, then the pistol, then
        // the rifle.
        weaponIndex = (weaponIndex + 1) % 3;
        if (target) {
            const glm::vec3 T = target->bodyPosition(world);
            world.placePlayerLookingAt(shootingSpot(world, T), T);
        }
    }
    shootStage.exchange(1);
    if (holdsPerson(world, target) && target->hasAnyPart() && elapsed >= nextShot) {
        static constexpr std::array<int, 3> kGuns = {2, 1, 0};  // rifle, shotgun, pistol
        // Seconds between shots, in the same order as kGuns. The next shot is timed from now, so a
        // long frame is not followed by a burst to catch up.
        static constexpr std::array<double, 3> kIntervals = {0.09, 0.5, 0.2};
        const int w = kGuns[size_t(weaponIndex)];
        nextShot = elapsed + kIntervals[size_t(weaponIndex)];
        // The aim height cycles through -0.2, 0.05 and 0.3 m around the body position, spreading
        // hits over the body.
        world.lookAtPoint(target->bodyPosition(world) + glm::vec3(0.0f, float(shots % 3) * 0.25f - 0.2f, 0.0f));
        world.weapons.magazine[size_t(world.weapons.weaponId)] = 30;
        world.weapons.weaponId = w;
        world.fireWeapon();
        shots += 1;
    }
    shootStage.exchange(2);

    if (elapsed >= 45.0) {
        const RaidStatus& raid = world.raidStatus();
        std::printf("raidshoot: %d cuadros, %d largos (>33 ms), peor %.0f ms, %d tiros, abatidos %d, quedan %d\n", frames,
                    longFrames, double(worstFrame), shots, raid.suspectsKilled, raid.suspectsAtLarge);
        std::fflush(stdout);
        watchdogOff.store(true);  // the shut-down that follows is not a hung frame
        return true;
    }
    return false;
}
