// "--subtest": on the open sea the pilot dives the submarine to 90 m past the
// fish while the monster stalks it, then the deep goes quiet, the monster rams
// and bites the hull, takes a harpoon, and the hull gives way.
// "--sublake": a submarine set in the forest's deepest lake floats, dives to the
// bottom, comes back up, and the pilot climbs out onto the hull.
#include "selftests/scripts/submarine_tests.h"

#include <algorithm>
#include <cstdio>

#include <glm/geometric.hpp>

#include "ocean/Leviathan.h"
#include "ocean/SeaLife.h"
#include "ocean/Submarines.h"
#include "selftests/script_toolkit.h"
#include "world/World.h"

namespace {

// Plays two scripts frame by frame: a call handles one frame, sets controls, camera or monster
// timer, prints readings, and returns true once the script is over. Progress lives in
// function-local statics, which carry it from one frame to the next. Steps behind crossed(t)
// happen once, while those behind a range of elapsed repeat every frame of that range. The
// open-sea script follows fixed times up to 44 s, then waits for the monster's state and the
// hull's ram count and times its later steps from those moments. The lake script follows fixed
// times to its end.
Submarine* firstSubmarine(World& world) {
    SubmarineState& subs = submarineState(world);
    return subs.list.empty() ? nullptr : subs.list.front().get();
}

// The hull body's position; zero without one.
glm::vec3 hullPosition(const World& world, const Submarine* sub) {
    // The afloat check has to come before hullObject is followed. A zero result looks like a real
    // position at the map origin, so cameras and distances built on it are meaningless then.
    if (sub == nullptr || !submarineAfloat(world, *sub)) return glm::vec3(0.0f);
    return glm::vec3(world.physics.bodyTransform(sub->hullObject->body)[3]);
}

int piloting(const World& world) { return submarineState(world).boarded ? 1 : 0; }
int schools(const World& world) { return int(seaLifeState(world).schools.size()); }
float monsterDistance(const World& world) { return glm::distance(leviathanState(world).head, world.playerPosition()); }

void cameraOff(World& world) { world.setFixedCamera(false, glm::vec3(0.0f), glm::vec3(0.0f)); }

}  // namespace

bool subTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int shots = 0;
    // The two minimums start at 1e9 so that the first sample replaces them; a run in which the
    // monster was never active prints that number as its closest approach.
    static float minFps = 1e9f, closestStalk = 1e9f, hullBefore = 1.0f;
    // A negative time means the event has not happened yet. The later steps test these stamps, so
    // they also serve as the stages of the script.
    static double nextPrint = 0.0, ramStart = -1.0, biteTime = -1.0, hullBrokenTime = -1.0, silenceTime = -1.0;
    static int approachShots = 0, schoolsAt44 = 0;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/sub", shots);

    Submarine* sub = firstSubmarine(world);
    if (sub == nullptr) {
        std::printf("sub: no hay submarino en el mar\n");
        return true;
    }
    // The pilot starts at the helm (the open-sea mode boards it; a bare map run does it here).
    if (crossed(0.0) && !submarineState(world).boarded) boardSubmarine(world, 0);
    Leviathan& monster = leviathanState(world);
    // Taken anew each frame, while the fixed cameras below are set once: such a camera stays where
    // the hull was at that moment and the hull moves on through its view.
    const glm::vec3 H = hullPosition(world, sub);
    const float L = world.water.level;
    // The stamp is set further down, so protection lasts through the frame that breaks the hull
    // and ends on the next one. From then on the pilot can die, which is why the last report
    // prints whether the player lives.
    world.selfTest.playerInvulnerable = hullBrokenTime < 0.0;
    // The first second is left out so that slow start-up frames do not decide the minimum.
    if (elapsed > 1.0) minFps = std::min(minFps, ctx.fps);
    if (ramStart < 0.0 && monster.active) closestStalk = std::min(closestStalk, monsterDistance(world));
    // Written again every frame up to 44 s. On the frame that crosses 44 this line no longer
    // applies, so the shorter timer set there is not overwritten.
    if (elapsed < 44.0) monster.timer = 200.0f;  // the stalker waits

    if (crossed(1.0)) {
        std::printf("sub: pilotea=%d submarinos=%d, centro %.2f m bajo el nivel, hora %.1f, leviatan estado %d (6 = "
                    "acecha) a %.0f m\n",
                    piloting(world), int(submarineState(world).list.size()), L - H.y,
                    world.scenario.environment.hour, int(monster.state), monsterDistance(world));
        shot("cabina_superficie");
    }
    if (crossed(1.6)) world.setFixedCamera(true, H + glm::vec3(5.5f, 2.6f, -7.0f), H + glm::vec3(0.0f, 0.3f, 0.0f));
    if (crossed(2.2)) shot("afuera_superficie");
    if (crossed(2.6)) {
        cameraOff(world);
        // The last argument is the vertical command: -1 dives here, and the lake script uses 1 to
        // come back up.
        setSubmarineControls(world, 0, 0.5f, 0.0f, -1.0f);
    }
    // nextPrint starts at zero, so the first report comes right after 2.6 s and the others about 4
    // s apart: 2.6, 6.6, 10.6 and so on.
    if (elapsed > 2.6 && elapsed >= nextPrint) {
        nextPrint = elapsed + 4.0;
        const SubmarineSystems& s = sub->systems;
        // Speed goes from m/s to knots with 1.944. Pressure is one bar at the surface plus 0.1005
        // for each metre, so 90 m prints about 10.0 bar.
        std::printf("sub: t=%.0f prof %.0f m, vert %+.1f m/s, %.1f kn, %.1f bar, agua %.1f C, casco %.0f%%, lastre "
                    "%.0f%%, cardumenes %d (%d peces), leviatan estado %d a %.0f m, silencio %.2f\n",
                    elapsed, s.depth, s.verticalSpeed, sub->speed * 1.944f, s.depth * 0.1005f + 1.0f,
                    s.waterTemperature, s.hull * 100.0f, s.ballast * 100.0f, schools(world), fishCount(world),
                    int(monster.state), monsterDistance(world), monster.hush);
    }
    // The view turns 0.4 s ahead of the pictures at 12 and 26 s, so the fish are already in front
    // of the window when they are taken.
    if (crossed(11.6) || crossed(25.6)) world.lookAtPoint(nearestVisibleFish(world));
    if (crossed(12.0)) shot("cabina_20m");
    if (crossed(26.0)) shot("cabina_55m");
    if (crossed(27.0)) world.setFixedCamera(true, H + glm::vec3(-6.0f, 1.5f, -9.0f), H);
    if (crossed(27.6)) shot("afuera_hondo");
    if (crossed(28.0)) cameraOff(world);
    if (crossed(42.0)) {
        world.lookAtPoint(H + glm::vec3(3.0f, -1.0f, -8.0f));
        shot("cabina_90m");
    }
    if (crossed(44.0)) {
        schoolsAt44 = schools(world);
        std::printf("sub: mientras acecho, lo mas cerca que estuvo: %.0f m. Cardumenes antes del silencio: %d\n",
                    closestStalk, schoolsAt44);
        // Ends the wait: 8.4 replaces the 200 that was rewritten until now, and the controls go to
        // zero so that the monster meets a hull that is not being driven.
        monster.timer = 8.4f;
        setSubmarineControls(world, 0, 0.0f, 0.0f, 0.0f);
        sub->externalControl = true;  // held still whatever the pilot's keys
    }
    // Nothing later depends on this stamp; if the hush never passes 0.9, the picture and its line
    // are missing but the attack still plays.
    if (silenceTime < 0.0 && elapsed > 44.0 && monster.hush > 0.9f) {
        silenceTime = elapsed;
        std::printf("sub: silencio a los %.1f s de pedirlo, cardumenes %d (escapando o idos)\n", elapsed - 44.0,
                    schools(world));
        shot("silencio");
    }
    // The start of the ram is found by polling the state. The hull value is saved here, before the
    // bite, so that the bite's report can print both sides of the damage.
    if (ramStart < 0.0 && elapsed > 44.0 && monster.state == LeviathanState::Ram) {
        hullBefore = sub->systems.hull;
        ramStart = elapsed;
        std::printf("sub: sube. Cabeza %.0f m debajo del submarino, cardumenes %d\n", H.y - monster.head.y,
                    schools(world));
    }
    if (ramStart >= 0.0 && biteTime < 0.0) {
        const float below = H.y - monster.head.y;
        static const float kApproach[] = {22.0f, 9.5f, 6.0f};
        static const char* const kApproachShot[] = {"sube_sonar", "mandibulas", "mandibulas_cerca"};
        // The count is tested before it is used as an index, which keeps it inside the three
        // entries. At most one picture is taken per frame: a head first seen 8 m below gives the
        // 22 m picture now, the 9.5 m one on the next frame, and the last waits for less than 6 m.
        if (approachShots < 3 && below < kApproach[approachShots]) {
            std::printf("sub: cabeza a %.1f m debajo, t=%.2f s de embestida\n", below, elapsed - ramStart);
            shot(kApproachShot[approachShots]);
            ++approachShots;
        }
        // The hull's own ram count marks the bite. Setting biteTime closes this whole block, so
        // approach pictures not yet taken are dropped.
        if (sub->rams > 0) {
            biteTime = elapsed;
            std::printf("sub: lo mordio a los %.2f s de arrancar. Casco %.0f%% -> %.0f%%, luces caidas %.1f s, piloto "
                        "adentro=%d vivo=%d, perdonado=%d\n",
                        elapsed - ramStart, hullBefore * 100.0f, sub->systems.hull * 100.0f, sub->hitTimer,
                        piloting(world), world.player.dead ? 0 : 1, monster.catchBlocked ? 1 : 0);
        }
    }
    if (biteTime >= 0.0) {
        const double t = biteTime;
        if (crossed(t + 0.1)) shot("mordida");
        if (crossed(t + 0.45)) shot("mordida_oscuro");
        // Placed 0.4 s before its picture and looking 3 m above the hull's centre, from below and
        // to one side; the helm view returns at 2 s, well before the harpoon is aimed.
        if (crossed(t + 1.0)) world.setFixedCamera(true, H + glm::vec3(9.0f, -3.0f, -12.0f), H + glm::vec3(0.0f, 3.0f, 0.0f));
        if (crossed(t + 1.4)) shot("mordida_afuera");
        if (crossed(t + 2.0)) cameraOff(world);
        if (crossed(t + 5.5)) {
            // Aim and trigger share one frame, so the shot goes to where the head is now. The
            // report half a second later leaves the harpoon time to arrive.
            world.lookAtPoint(monster.head);
            ctx.input->firePressed = true;
        }
        if (crossed(t + 6.0)) {
            int stuck = 0;
            for (const std::unique_ptr<Submarine>& s : submarineState(world).list) stuck += s->harpoonsStuck;
            std::printf("sub: arpon: quedan %d, clavados %d, leviatan estado %d a %.0f m, instrumentos de vuelta=%d\n",
                        sub->systems.harpoonsLeft, stuck, int(monster.state), monsterDistance(world),
                        sub->hitTimer <= 0.0f ? 1 : 0);
        }
        if (crossed(t + 6.2)) shot("despues");
        // A plain comparison with the stamp as its guard, so it happens once. Hull values are
        // fractions printed as percentages, so damage of 1.0 is the whole hull.
        if (hullBrokenTime < 0.0 && elapsed > t + 7.0) {
            hullBrokenTime = elapsed;
            sub->systems.damageHull(1.0f);
        }
    }
    if (hullBrokenTime >= 0.0 && crossed(hullBrokenTime + 0.6)) {
        // Depth counts downwards from the water level and is clamped at zero for an eye above it;
        // away from the open sea it is zero.
        const float eyeDepth = world.water.openSea ? std::max(0.0f, L - world.eyePosition().y) : 0.0f;
        std::printf("sub: casco roto: restos=%d, pilotea=%d, perdido=%d, jugador vivo=%d a %.0f m de profundidad\n",
                    sub->systems.wrecked ? 1 : 0, piloting(world), submarineState(world).submarineLost ? 1 : 0,
                    world.player.dead ? 0 : 1, eyeDepth);
        shot("casco_roto");
    }
    // Three ways to end: 1.6 s after the hull breaks, which is about 8.6 s after the bite; at 75 s
    // when no ram ever began; and at 110 s whatever else is pending, such as a ram without a bite.
    if (elapsed > 110.0 || (hullBrokenTime >= 0.0 && elapsed > hullBrokenTime + 1.6) ||
        (ramStart < 0.0 && elapsed > 75.0)) {
        std::printf("sub: fin a los %.0f s. embestida=%d mordida=%d, fps minimo %.0f\n", elapsed, ramStart >= 0.0 ? 1 : 0,
                    biteTime >= 0.0 ? 1 : 0, minFps);
        return true;
    }
    return false;
}

bool subLakeTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int shots = 0;
    static float maxDepth = 0.0f;
    static double nextPrint = 0.0;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/lago", shots, Invulnerable::Yes);
    (void)ctx;
    const float L = world.water.level;

    if (crossed(0.5)) {
        const std::vector<LakeSite>& lakes = world.terrain.lakes;
        // A forest without lakes ends the script here with a message, before a submarine is
        // placed.
        if (!world.terrain.hasLakes || lakes.empty()) {
            std::printf("sub lago: este bosque no tiene lago\n");
            return true;
        }
        // Depth is sampled at each lake's centre. The strict comparison keeps the earlier lake on
        // a tie: depths 4, 7, 7 choose index 1.
        size_t deepest = 0;
        for (size_t i = 0; i < lakes.size(); ++i) {
            const float depth = world.water.depthAt(lakes[i].x, lakes[i].z);
            std::printf("sub lago: lago %d en (%.0f, %.0f) radio %.0f m, %.1f m de agua\n", int(i), lakes[i].x,
                        lakes[i].z, lakes[i].radius, depth);
            if (depth > world.water.depthAt(lakes[deepest].x, lakes[deepest].z)) deepest = i;
        }
        const LakeSite& lake = lakes[deepest];
        spawnSubmarine(world, glm::vec3(lake.x, L, lake.z), 0.0f);
        std::printf("sub lago: en el lago %d, nivel %.1f; submarinos %d\n", int(deepest), L,
                    int(submarineState(world).list.size()));
        world.setFixedCamera(true, glm::vec3(lake.x + 7.0f, L + 3.5f, lake.z - 8.0f), glm::vec3(lake.x, L, lake.z));
    }
    Submarine* sub = firstSubmarine(world);
    // Before the spawn at 0.5 s the list may be empty, so the script keeps waiting; with still no
    // submarine after 2 s it ends.
    if (sub == nullptr) return elapsed > 2.0;
    const SubmarineSystems& s = sub->systems;
    // Sampled every frame, because the reports 2 s apart could miss the deepest point.
    maxDepth = std::max(maxDepth, s.depth);

    if (crossed(2.5)) {
        std::printf("sub lago: flotando, centro %.2f m bajo el nivel, agua bajo la quilla %.1f m\n",
                    L - hullPosition(world, sub).y, s.heightAboveFloor);
        shot("flotando");
    }
    // Boarding waits until the floating hull has been measured and pictured. Index 0 is the same
    // submarine that firstSubmarine returns.
    if (crossed(3.0)) {
        cameraOff(world);
        boardSubmarine(world, 0);
        setSubmarineControls(world, 0, 0.3f, 0.2f, -1.0f);
    }
    if (elapsed > 3.0 && elapsed >= nextPrint) {
        nextPrint = elapsed + 2.0;
        std::printf("sub lago: t=%.0f pilotea=%d prof %.1f m, bajo la quilla %.1f m, vert %+.1f, cardumenes %d (%d "
                    "peces)\n",
                    elapsed, piloting(world), s.depth, s.heightAboveFloor, s.verticalSpeed, schools(world),
                    fishCount(world));
    }
    if (crossed(7.0)) shot("cabina_fondo");
    // Full rise with the other two controls at zero, given 5.5 s before the depth is read and the
    // pilot gets out.
    if (crossed(8.0)) setSubmarineControls(world, 0, 0.0f, 0.0f, 1.0f);
    if (crossed(13.5)) {
        std::printf("sub lago: de vuelta arriba: prof %.1f m (maxima %.1f m), casco %.0f%%\n", s.depth, maxDepth,
                    s.hull * 100.0f);
        leaveSubmarine(world, false);
    }
    // One second after leaving, the player's height is compared with the water level: a positive
    // number means standing above the water.
    if (crossed(14.5)) {
        std::printf("sub lago: afuera, parado a %.2f m sobre el nivel, pilotea=%d\n", world.playerPosition().y - L,
                    piloting(world));
        shot("parado_arriba");
        return true;
    }
    return false;
}
