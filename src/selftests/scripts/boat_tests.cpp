// "--oceandeck": the player left on the trawler's deck while the monster hunts,
// the hull's hits, its sinking and the player's death. "--boatlake": two boats
// launched on a forest lake, the motor boat driven in a circle. "--boattest": the
// boat tour of the open sea, from the fleet afloat to three rams that sink the
// trawler. "--boatwalk": the trawler's wheelhouse, its helm, a jump on the
// moving deck and the climb back aboard. "--diverun": the flying dive from
// standing and from walking. "--foamtest": two people in a lake and a rifle shot
// into the water, for the foam and the splash.
#include <algorithm>
#include <cstdio>
#include <string>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include "aircraft/Boats.h"
#include "modes/OceanMode.h"
#include "ocean/Leviathan.h"
#include "ocean/Submarines.h"
#include "selftests/script_toolkit.h"
#include "selftests/scripts/boat_tests.h"
#include "selftests/scripts/ocean_tests.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

// Index order is that of the open-sea fleet: boatTourTest boards 0 to 3 and labels them with these
// names. boatLakeTest launches its own two boats and names them itself.
const char* const kBoatNames[] = {"pesquero", "lancha", "moto de agua", "balsa"};

// The guard matters because the tour loops over the whole boat list: a fifth boat would print "?"
// instead of reading past the table.
const char* boatName(size_t i) { return i < 4 ? kBoatNames[i] : "?"; }

// The open-sea map boards the player into the first submarine: the boat tests
// start him at the map's start point on the trawler's deck instead.
void submarineExit(World& world, double elapsed) {
    // Acts only in the first 0.1 s, so it has to be called from the first frame on; after that it
    // leaves alone each place a test puts the player in.
    if (elapsed < 0.1 && submarineState(world).boarded) world.teleportPlayer(world.scenario.spawnPoint);
}

// Null past the end of the list, so callers test the result before reading hull, flood or speed.
// The boat stays the list's own: fetch it anew on each frame instead of keeping the pointer.
const Boat* boatAt(const World& world, size_t i) {
    const auto& list = boatState(world).list;
    return i < list.size() ? list[i].get() : nullptr;
}

// Boat i's body transform, when it has one.
bool boatFrame(const World& world, size_t i, glm::mat4& frame) {
    // The afloat test has to pass before the body is read through boat->object. On false `frame`
    // is left untouched, which is why the helpers below start from an identity matrix and choose
    // their own fallback.
    const Boat* boat = boatAt(world, i);
    if (boat == nullptr || !boatAfloat(world, *boat)) return false;
    frame = world.physics.bodyTransform(boat->object->body);
    return true;
}

// The fourth column of the transform is the body's position. Without a body the answer is the
// world origin, so a distance measured from it then says nothing about the boat.
glm::vec3 boatPosition(const World& world, size_t i) {
    glm::mat4 frame(1.0f);
    return boatFrame(world, i, frame) ? glm::vec3(frame[3]) : glm::vec3(0.0f);
}
// Hull coordinates turn and travel with the boat, so a player standing still on a moving deck
// keeps the same value. Without a body the point comes back unchanged, still in world coordinates.
glm::vec3 boatPointToLocal(const World& world, size_t i, const glm::vec3& p) {
    glm::mat4 frame(1.0f);
    return boatFrame(world, i, frame) ? glm::vec3(glm::inverse(frame) * glm::vec4(p, 1.0f)) : p;
}
// Inverse of boatPointToLocal. The tests place the player with it, so a spot on the deck stays
// right however far the boat has drifted, turned or heeled.
glm::vec3 boatPointToWorld(const World& world, size_t i, const glm::vec3& q) {
    glm::mat4 frame(1.0f);
    return boatFrame(world, i, frame) ? glm::vec3(frame * glm::vec4(q, 1.0f)) : q;
}
// The second column is the hull's own up axis; its y tells the heel: 1 is upright, 0.5 is a lean
// of 60 degrees, 0 is on its side and negative is capsized. A boat without a body counts as
// upright.
glm::vec3 boatUpAxis(const World& world, size_t i) {
    glm::mat4 frame(1.0f);
    return boatFrame(world, i, frame) ? glm::normalize(glm::vec3(frame[1])) : glm::vec3(0.0f, 1.0f, 0.0f);
}
float boatCentreHeight(const World& world, size_t i) { return boatPosition(world, i).y - world.water.level; }

// Reads a timer kept by the player, not a contact: at 1.45 or less he counts as off the deck.
bool onDeck(const World& world) { return world.player.deckTimer > 1.45f; }
// Says that some boat is boarded, not which one; the tests know it from the boat they boarded
// last.
int atHelm(const World& world) { return boatState(world).boarded ? 1 : 0; }
float horizontal(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// A standing place on the dry ground 1 m past the shore, on the way from the lake
// point `a` toward the player.
glm::vec3 lakeShore(const World& world, const glm::vec2& a) {
    const glm::vec3 p = world.playerPosition();
    glm::vec2 d = glm::vec2(p.x, p.z) - a;
    const float length = glm::length(d);
    // A player standing right over `a` gives no direction, and dividing by that length would give
    // NaN; the walk then goes along +x.
    d = length > 0.01f ? d / length : glm::vec2(1.0f, 0.0f);
    glm::vec2 at = a;
    // Samples the way out every 0.25 m and stops at the first dry point, or at 60 m. With water up
    // to 12.1 m, the first dry sample is at 12.25 m, and the unit step after the loop puts the
    // place at 13.25 m.
    for (float s = 0.0f; s < 60.0f; s += 0.25f) {
        at = a + s * d;
        if (!world.water.hasWaterAt(at.x, at.y)) break;
    }
    at += d;
    return glm::vec3(at.x, world.terrain.heightAt(at.x, at.y), at.y);
}

}  // namespace

// The player is not made invulnerable here, because his death is one of the two ways the run ends.
// The statics carry the story from frame to frame; each report is printed on a change, not at
// fixed times.
bool oceanDeckTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int pictures = 0;
    static int lastState = -1, shots = 0;
    static float lastHull = 100.0f;
    static double hitShotAt = 0.0, deathTime = -1.0;
    static bool sunkReported = false;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/cubierta", pictures);
    submarineExit(world, elapsed);
    const glm::vec3 p = world.playerPosition();
    const float level = world.water.level;
    const Leviathan& monster = leviathanState(world);
    const LeviathanState s = monster.state;
    const float d = leviathanDistance(world);
    // Starting from -1, a value no state is expected to have, makes the first frame print the
    // opening state too.
    if (int(s) != lastState) {
        std::printf("cubierta: t=%.1f -> %s (a %.0f m), jugador a %.2f m sobre el agua, en cubierta=%d\n", elapsed,
                    leviathanStateName(s), d, p.y - level, int(onDeck(world)));
        lastState = int(s);
    }
    if (const Boat* trawler = boatAt(world, 0)) {
        // Compares with the hull at the last report, not with the previous frame, so small losses
        // add up: 100 to 99.5 prints nothing, then 98.8 prints and becomes the new base. The
        // picture is put off 0.25 s to catch the hit under way.
        if (trawler->hull < lastHull - 1.0f) {
            lastHull = trawler->hull;
            std::printf("cubierta: t=%.1f golpe al pesquero: casco %.0f, hundiendose=%d, jugador vivo=%d a %.2f m sobre el agua\n",
                        elapsed, trawler->hull, int(trawler->holed), int(playerAlive(world)), p.y - level);
            hitShotAt = elapsed + 0.25;
        }
        if (!sunkReported && boatCentreHeight(world, 0) < -1.0f) {
            sunkReported = true;
            std::printf("cubierta: t=%.1f el pesquero ya esta bajo el agua; jugador a %.2f m, bajo el agua=%d\n", elapsed,
                        p.y - level, int(world.waterEffects.eyeUnderWater));
        }
    }
    // Turned toward the head on each frame while the player lives, so that whichever moment a
    // picture falls on, the monster is in front of him.
    if (playerAlive(world)) world.lookAtPoint(monster.head);
    // A hit whose delay has run out gets a picture while fewer than six are taken. Otherwise the
    // only other occasion is the monster circling within 22 m, and just while no picture exists
    // yet.
    const bool due = (hitShotAt > 0.0 && elapsed >= hitShotAt) ? shots < 6
                                                               : (s == LeviathanState::Circle && shots == 0 && d < 22.0f);
    if (due && playerAlive(world)) {
        hitShotAt = 0.0;
        shots += 1;
        shot(leviathanStateName(s));
    }
    if (deathTime < 0.0 && !playerAlive(world)) {
        deathTime = elapsed;
        std::printf("cubierta: t=%.1f muerto, tragado=%d\n", elapsed, int(monster.playerCaught));
    }
    // Death leaves one more second before the end; the 330 s limit closes a run in which the
    // monster never kills him.
    if (elapsed > 330.0 || (deathTime >= 0.0 && elapsed > deathTime + 1.0)) {
        std::printf("cubierta: fin a los %.0f s, tragado=%d\n", elapsed, int(monster.playerCaught));
        return true;
    }
    return false;
}

bool boatLakeTest(ScenarioContext& context) {
    static ScriptClock clock;
    static glm::vec3 start{0.0f};
    static float maxSpeed = 0.0f;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(context, clock, Invulnerable::Yes);
    submarineExit(world, elapsed);
    const float level = world.water.level;
    if (crossed(0.5)) {
        // Has to come before lakes[0] is read; a forest without lakes ends the run here, with
        // nothing launched.
        if (world.terrain.lakes.empty()) {
            std::printf("lago: este bosque salio sin lagos\n");
            return true;
        }
        const LakeSite& lake = world.terrain.lakes[0];
        const glm::vec3 a(lake.x, world.terrain.lakeLevel, lake.z);
        std::printf("lago: radio %.0f m, nivel %.2f, profundidad al centro %.2f\n", lake.radius, level,
                    world.water.depthAt(lake.x, lake.z));
        // Launch order matters: the rest of the test takes list index 0 as the motor boat, which
        // it boards and drives, and prints the other as the raft. The 4 m offset keeps the two
        // from starting on the same spot.
        spawnBoat(world, 1, a, 0.0f);
        spawnBoat(world, 0, a + glm::vec3(4.0f, 0.0f, 0.0f), 0.5f);
        world.setFixedCamera(true, glm::vec3(a.x + 9.0f, a.y + 5.0f, a.z - 9.0f), a);
    }
    if (crossed(2.5)) {
        for (size_t i = 0; i < boatState(world).list.size(); ++i) {
            const Boat* boat = boatAt(world, i);
            std::printf("lago:   %s: centro %.2f m sobre el agua, mojado %.2f, derecha %.2f\n", i == 0 ? "lancha" : "balsa",
                        boatCentreHeight(world, i), boat ? boat->flood : 0.0f, boatUpAxis(world, i).y);
        }
        captureFrame(ctx, "/lago0_flotan.bmp");
    }
    if (crossed(3.0)) {
        boardBoatByIndex(world, 0);
        start = boatPosition(world, 0);
    }
    // Starts 0.2 s after boarding. Forward and sideways input together bend the course into a
    // circle, so the distance printed at the end is the straight line from the start, shorter than
    // the way travelled.
    if (elapsed > 3.2 && elapsed < 7.0) {
        ctx.input->moveZ = 0.6f;
        ctx.input->moveX = 1.0f;
        maxSpeed = std::max(maxSpeed, boatSpeedKmh(world));
    }
    if (crossed(6.0)) captureFrame(ctx, "/lago1_andando.bmp");
    if (elapsed > 7.5) {
        std::printf("lago: lancha: maxima %.1f km/h, se movio %.1f m, quedo a %.2f m sobre el agua, derecha %.2f, al timon=%d\n",
                    maxSpeed, glm::distance(start, boatPosition(world, 0)), boatCentreHeight(world, 0),
                    boatUpAxis(world, 0).y, atHelm(world));
        return true;
    }
    return false;
}

bool boatTourTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int pictures = 0;
    static float minFps = 1e9f, maxSpeed = 0.0f, minUpright = 1.0f;
    static glm::vec3 deckStart{0.0f}, start{0.0f};
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/barcos", pictures);
    PlayerInput& input = *ctx.input;
    submarineExit(world, elapsed);
    const glm::vec3 p = world.playerPosition();
    const float level = world.water.level;
    // The gap from 60 to 66 s covers the ram against the motor boat at 60.5 s: only a vulnerable
    // player makes its survived, caught and alive values mean something. It is assigned on each
    // frame, so a change made elsewhere lasts one frame at most.
    world.selfTest.playerInvulnerable = elapsed < 60.0 || elapsed >= 66.0;
    // The first second is left out so that the slow frames of start-up don't set the minimum.
    if (elapsed > 1.0) minFps = std::min(minFps, ctx.fps);
    const Leviathan& monster = leviathanState(world);

    if (crossed(1.5)) {
        std::printf("barcos: %d embarcaciones; jugador a %.2f m sobre el agua, en cubierta=%d\n",
                    int(boatState(world).list.size()), p.y - level, int(onDeck(world)));
        for (size_t i = 0; i < boatState(world).list.size(); ++i) {
            const Boat* boat = boatAt(world, i);
            std::printf("barcos:   %-13s centro %.2f m sobre el agua, mojado %.2f, derecho %.2f\n", boatName(i),
                        boatCentreHeight(world, i), boat ? boat->flood : 0.0f, boatUpAxis(world, i).y);
        }
        world.setFixedCamera(true, glm::vec3(-17.0f, level + 7.0f, 22.0f), glm::vec3(0.0f, level + 0.5f, 2.0f));
    }
    if (crossed(1.9)) shot("flota");
    if (crossed(2.1)) fixedCameraOff(world);
    if (crossed(2.4)) shot("en_cubierta");
    if (crossed(2.6)) {
        // The trawler now runs without anyone at the helm. The player's place is kept in hull
        // coordinates, so the 9.5 s report shows his own walk across the deck without the boat's
        // travel.
        driveBoat(world, 0, 1.0f, 0.25f);
        deckStart = boatPointToLocal(world, 0, p);
        start = boatPosition(world, 0);
    }
    if (elapsed > 4.0 && elapsed < 5.2) input.moveZ = 1.0f;
    if (crossed(9.5)) {
        // 6.9 s is the time from 2.6 to 9.5 s, and 3.6 turns m/s into km/h: 34.5 m gives 5 m/s,
        // printed as 18.0. It is an average along the straight line, start-up included.
        std::printf("barcos: pesquero solo a %.1f km/h; el jugador sigue en cubierta=%d, se movio %.2f m sobre ella (camino ~1.2 s), altura %.2f m sobre el agua\n",
                    glm::distance(start, boatPosition(world, 0)) / 6.9f * 3.6f, int(onDeck(world)),
                    glm::distance(boatPointToLocal(world, 0, p), deckStart), p.y - level);
        driveBoat(world, 0, 0.0f, 0.0f);
    }
    static const char* const kAtHelmShots[] = {"pesquero_al_timon", "lancha_al_timon", "moto_al_timon", "balsa_al_timon"};
    static const char* const kBoatShots[] = {"pesquero", "lancha", "moto_de_agua", "balsa"};
    for (size_t i = 0; i < 4; ++i) {
        // Slots start at 10, 19.5, 29 and 38.5 s. Each boat is left at t + 8.4, so the helm is
        // free 1.1 s before the next is boarded, and the last ends at 46.9 s, ahead of the
        // scooter.
        const double t = 10.0 + 9.5 * double(i);
        if (crossed(t)) {
            boardBoatByIndex(world, int(i));
            // Peak speed, lowest uprightness and start point are shared by the four boats, so they
            // start again here; otherwise a slower boat would report the record of a faster one.
            maxSpeed = 0.0f;
            minUpright = 1.0f;
            start = boatPosition(world, i);
            std::printf("barcos: al timon de %s = %d\n", boatName(i), atHelm(world));
        }
        if (elapsed > t + 0.3 && elapsed < t + 8.3) {
            input.moveZ = 1.0f;
            // Five seconds straight, then three with the turn added. The straight-run report at t
            // + 5.25 has to fall before this turn, while the maximum and the heel cover both
            // parts.
            if (elapsed >= t + 5.3) input.moveX = 1.0f;
            maxSpeed = std::max(maxSpeed, boatSpeedKmh(world));
            minUpright = std::min(minUpright, boatUpAxis(world, i).y);
        }
        if (crossed(t + 2.0)) shot(kAtHelmShots[i]);
        if (crossed(t + 4.6)) {
            const glm::vec3 b = boatPosition(world, i);
            // The small offset keeps a boat that hasn't moved from normalizing a zero vector,
            // which would send the camera to NaN. The eye goes behind the boat along its course:
            // 20 m for the trawler, 9 m for the others.
            const glm::vec3 dir = glm::normalize(b - start + glm::vec3(0.001f));
            const glm::vec3 eye = i == 0 ? b - dir * 20.0f + glm::vec3(9.0f, 6.0f, 0.0f) : b - dir * 9.0f + glm::vec3(4.0f, 2.6f, 0.0f);
            world.setFixedCamera(true, eye, b + glm::vec3(0.0f, 0.5f, 0.0f));
        }
        if (crossed(t + 4.9)) shot(kBoatShots[i]);
        if (crossed(t + 5.1)) fixedCameraOff(world);
        if (crossed(t + 5.25))
            std::printf("barcos:   %s derecho: %.1f km/h a los 5 s, recorrio %.0f m\n", boatName(i), boatSpeedKmh(world),
                        glm::distance(start, boatPosition(world, i)));
        if (crossed(t + 8.4)) {
            std::printf("barcos:   %s: maxima %.1f km/h, lo mas escorada %.2f (1 = derecha), sigue al timon=%d\n", boatName(i),
                        maxSpeed, minUpright, atHelm(world));
            leaveBoatNow(world);
        }
    }
    if (crossed(48.5)) {
        const glm::vec3 r = boatPosition(world, 3);
        world.teleportPlayer(glm::vec3(r.x + 8.0f, level - 1.2f, r.z + 6.0f));
        setScooterActive(world, true);
    }
    if (crossed(49.2)) {
        // `start` holds the player's position from here, not a boat's. The view vector (6, -3, 6)
        // is 9 m long, so a run along it goes down 1 m for every 3 m travelled.
        start = p;
        world.lookAtPoint(p + glm::vec3(6.0f, -3.0f, 6.0f));
    }
    if (elapsed > 49.3 && elapsed < 52.3) input.moveZ = 1.0f;
    if (crossed(51.3)) shot("scooter");
    if (crossed(52.3))
        std::printf("barcos: scooter: en 3 s avanzo %.1f m y bajo a %.1f m (nadando serian ~7 m), tiene scooter=%d\n",
                    glm::distance(start, p), oceanEyeDepth(world), int(world.player.onScooter));
    if (crossed(54.0)) {
        // The scooter is put away before boarding, and the motor boat is taken 6.5 s ahead of the
        // ram, which needs the player at its helm.
        setScooterActive(world, false);
        boardBoatByIndex(world, 1);
    }
    if (crossed(60.5)) {
        std::printf("barcos: leviatan contra la lancha: al timon=%d, lancha derecha %.2f\n", atHelm(world),
                    boatUpAxis(world, 1).y);
        spawnLeviathan(world, LeviathanState::Ram, 30.0f);
        // Position before the blow; the report at 64.5 s measures from it how far the boat was
        // thrown. The fixed camera also aims here, 4 m above the water, where the boat is expected
        // to fly.
        start = boatPosition(world, 1);
        world.setFixedCamera(true, glm::vec3(start.x + 20.0f, level + 4.0f, start.z + 14.0f),
                             glm::vec3(start.x, level + 4.0f, start.z));
    }
    if (crossed(63.0)) shot("lancha_por_el_aire");
    if (crossed(64.5)) {
        std::printf("barcos:   la lancha quedo a %.1f m de donde estaba, a %.1f m sobre el agua; jugador vivo=%d, se salvo=%d, sigue al timon=%d, tragado=%d\n",
                    glm::distance(start, boatPosition(world, 1)), boatCentreHeight(world, 1), int(playerAlive(world)),
                    int(monster.catchBlocked), atHelm(world), int(monster.playerCaught));
        fixedCameraOff(world);
    }
    if (crossed(65.0)) {
        std::printf("barcos: lancha despues del golpe: derecha %.2f, a %.2f m sobre el agua\n", boatUpAxis(world, 1).y,
                    boatCentreHeight(world, 1));
        const glm::vec3 m = boatPosition(world, 1);
        // Puts the player in the water beside the boat, 1.4 m from its centre, within reach of its
        // prompt. The prompt is printed at 65.35 s, before the key press at 65.4 s can change it.
        world.teleportPlayer(glm::vec3(m.x + 1.4f, level - 1.5f, m.z));
    }
    if (crossed(65.35)) std::printf("barcos:   cartel: \"%s\"\n", world.interactionPrompt().c_str());
    if (crossed(65.4)) input.interactPressed = true;
    if (crossed(65.9))
        std::printf("barcos:   despues de [E]: lancha derecha %.2f, al timon=%d\n", boatUpAxis(world, 1).y, atHelm(world));
    for (int k = 0; k < 3; ++k) {
        // Rams start at 66, 73 and 80 s, and each reports 6.5 s later, before the next begins. The
        // damage adds up because nothing repairs the hull between them.
        const double v = 66.0 + 7.0 * k;
        if (crossed(v)) {
            world.selfTest.playerInvulnerable = true;
            // The deck point is converted with the hull's present transform, so the player lands
            // aboard even after an earlier ram has moved or tilted the trawler.
            world.teleportPlayer(boatPointToWorld(world, 0, glm::vec3(0.0f, -1.2f, -3.2f)));
            spawnLeviathan(world, LeviathanState::Ram, 30.0f);
            const glm::vec3 t = boatPosition(world, 0);
            world.setFixedCamera(true, glm::vec3(t.x - 24.0f, level + 6.0f, t.z + 16.0f), glm::vec3(t.x, level + 1.0f, t.z));
        }
        if (k != 1 && crossed(v + 2.9)) shot(k == 0 ? "pesquero_embestido" : "pesquero_hundiendose");
        if (crossed(v + 6.5)) {
            // Fetched anew at each report; -1 for hull and sinking means the boat is no longer in
            // the list.
            const Boat* trawler = boatAt(world, 0);
            std::printf("barcos: embestida %d al pesquero: casco %.0f, hundiendose=%d, centro %.2f m sobre el agua, jugador vivo=%d\n",
                        k + 1, trawler ? trawler->hull : -1.0f, trawler ? int(trawler->holed) : -1,
                        boatCentreHeight(world, 0), int(playerAlive(world)));
        }
    }
    if (elapsed >= 66.0) world.selfTest.playerInvulnerable = true;
    if (crossed(98.0)) {
        const glm::vec3 t = boatPosition(world, 0);
        world.setFixedCamera(true, glm::vec3(t.x - 24.0f, level + 6.0f, t.z + 16.0f), glm::vec3(t.x, level, t.z));
        std::printf("barcos: 12 s despues del tercer golpe el pesquero esta a %.2f m sobre el agua (hundido si es negativo)\n",
                    boatCentreHeight(world, 0));
    }
    if (crossed(98.4)) shot("pesquero_hundido");
    if (elapsed > 99.0) {
        std::printf("barcos: fin, fps minimo %.0f\n", minFps);
        return true;
    }
    return false;
}

bool boatWalkTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int pictures = 0;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/paseo", pictures, Invulnerable::Yes);
    PlayerInput& input = *ctx.input;
    submarineExit(world, elapsed);
    // Where the player stood in the hull when this frame began. Teleports further down don't
    // change it, so the reports print `q` some time after each move.
    const glm::vec3 q = boatPointToLocal(world, 0, world.playerPosition());
    // Repeated on each frame of the first 0.2 s, so the walk starts with the monster 200 m off.
    if (elapsed < 0.2) spawnLeviathan(world, LeviathanState::Far, 200.0f);
    if (crossed(1.0)) {
        // Start and aim are both on the hull's centre line, at z = 0.1 and z = 3.6, so walking
        // forward leads through the door at z = 1.0 toward the helm at z = 3.3.
        world.teleportPlayer(boatPointToWorld(world, 0, glm::vec3(0.0f, -1.2f, 0.1f)));
        world.lookAtPoint(boatPointToWorld(world, 0, glm::vec3(0.0f, 0.3f, 3.6f)));
    }
    if (crossed(1.25)) shot("frente_a_la_puerta");
    if (elapsed > 1.3 && elapsed < 3.0) input.moveZ = 1.0f;
    if (crossed(3.1)) {
        std::printf("paseo: entro a la timonera: quedo en (%.2f, %.2f, %.2f) del casco (el timon esta en z = 3.3), cartel \"%s\"\n",
                    q.x, q.y, q.z, world.interactionPrompt().c_str());
        shot("adentro");
    }
    if (crossed(3.3)) input.interactPressed = true;
    if (crossed(3.8)) std::printf("paseo: [E] -> al timon=%d\n", atHelm(world));
    // The same key takes and leaves the helm, so the order of the two presses matters; each is
    // held back until the result of the one before has been printed.
    if (crossed(4.2)) input.interactPressed = true;
    if (crossed(4.6)) {
        std::printf("paseo: [E] otra vez -> al timon=%d, en cubierta=%d\n", atHelm(world), int(onDeck(world)));
        world.lookAtPoint(boatPointToWorld(world, 0, glm::vec3(0.0f, 0.3f, -4.0f)));
    }
    if (elapsed > 4.9 && elapsed < 6.6) input.moveZ = 1.0f;
    if (crossed(6.7))
        std::printf("paseo: salio de la timonera: quedo en z = %.2f del casco (la puerta esta en z = 1.0; el guinche, en z = -0.5)\n", q.z);
    if (crossed(7.0)) {
        world.teleportPlayer(boatPointToWorld(world, 0, glm::vec3(1.4f, -1.2f, -4.6f)));
        // Eight seconds of running bring the boat up to speed before the jump. Comparing hull
        // coordinates before and after shows whether the player keeps the deck's motion: at 5 m/s,
        // half a second in the air without it would shift him 2.5 m along the hull.
        driveBoat(world, 0, 1.0f, 0.0f);
    }
    if (crossed(15.0)) {
        const Boat* trawler = boatAt(world, 0);
        std::printf("paseo: barco a %.1f km/h; antes del salto en (%.2f, %.2f) del casco, en cubierta=%d\n",
                    trawler ? trawler->speed * 3.6f : 0.0f, q.x, q.z, int(onDeck(world)));
    }
    if (crossed(15.1)) input.jumpHeld = true;
    if (crossed(15.5)) shot("saltando");
    if (crossed(16.6))
        std::printf("paseo: despues del salto en (%.2f, %.2f) del casco, en cubierta=%d, a %.2f m sobre el agua\n", q.x, q.z,
                    int(onDeck(world)), world.playerPosition().y - world.water.level);
    // Stopped 4 s before the player is put in the water at the hull's side; a boat still running
    // would leave him behind before the prompt is read.
    if (crossed(17.0)) driveBoat(world, 0, 0.0f, 0.0f);
    if (crossed(21.0)) world.teleportPlayer(boatPointToWorld(world, 0, glm::vec3(3.2f, -3.2f, -3.0f)));
    if (crossed(22.0)) std::printf("paseo: en el agua al lado del casco: cartel \"%s\"\n", world.interactionPrompt().c_str());
    if (crossed(22.1)) input.interactPressed = true;
    if (crossed(22.8)) {
        std::printf("paseo: [E] -> en (%.2f, %.2f, %.2f) del casco, en cubierta=%d\n", q.x, q.y, q.z, int(onDeck(world)));
        return true;
    }
    return false;
}

bool diveRunTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int pictures = 0;
    static glm::vec3 divePos{0.0f};
    static double diveStart = -1.0, landed = -1.0;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/dive", pictures, Invulnerable::Yes);
    const glm::vec3 p = world.playerPosition();
    if (crossed(0.5)) world.startDive();
    if (crossed(0.8)) std::printf("salto: quieto -> volando=%d (tiene que ser 0)\n", int(world.player.diving));
    if (elapsed > 1.0 && elapsed < 2.2) ctx.input->moveZ = 1.0f;
    if (crossed(2.0)) {
        divePos = p;
        // shakePeak() gives a reference to the stored value. Clearing it just before the dive
        // means the figure printed after landing belongs to this dive alone.
        world.shakePeak() = 0.0f;
        world.startDive();
    }
    // Both times use -1 for "not yet". The clock starts on the first frame that shows the player
    // flying, not on the call, so a refused dive leaves diveStart negative and no landing is
    // reported.
    if (diveStart < 0.0 && world.player.diving) diveStart = elapsed;
    if (crossed(2.25)) shot("en_el_aire");
    if (diveStart >= 0.0 && landed < 0.0 && !world.player.diving) {
        landed = elapsed;
        std::printf("salto: caminando -> salto %.1f m en %.2f s reales (antes ~2.3 s con camara lenta)\n",
                    horizontal(divePos, world.playerPosition()), landed - diveStart);
    }
    // A mark set while running: 0.12 s after touchdown, when the shake has had time to show. The
    // first test keeps the -1 of a dive not yet landed from being used as a time.
    if (landed >= 0.0 && crossed(landed + 0.12)) {
        std::printf("salto: sacudon al caer %.2f (0 = nada)\n", world.shakePeak());
        shot("cayo");
    }
    return elapsed > 4.5;
}

bool foamTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int shots = 0;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(context, clock, Invulnerable::Yes);
    const Water& water = world.water;
    if (!water.active) {
        std::printf("espuma: el mapa no tiene agua\n");
        return true;
    }
    const float level = water.level;
    // The middle of the first lake, or of the water's rectangle on a map without lakes: limits of
    // -100 and 300 give 100. Camera, people and shot are all placed from this point.
    const glm::vec2 a = water.lakes.empty() ? glm::vec2(0.5f * (water.minX + water.maxX), 0.5f * (water.minZ + water.maxZ))
                                            : glm::vec2(water.lakes[0].x, water.lakes[0].z);
    world.setFixedCamera(true, glm::vec3(a.x + 3.4f, level + 2.6f, a.y + 3.4f), glm::vec3(a.x, level, a.y));
    // They are dropped from 1.2 m above the surface at offsets (-0.9, -0.4) and (0.9, 0.5), so
    // they make their own ripples more than 1 m away from where the shot will land.
    if (crossed(0.6))
        for (int i = 0; i < 2; ++i)
            world.spawnPerson(false, glm::vec3(a.x - 0.9f + 1.8f * i, level + 1.2f, a.y - 0.4f + 0.9f * i), false, 0, -1);
    // The shot goes in from the shore: from where the map starts the player, the
    // ground rises between him and the lake and takes the bullet 7 m out.
    if (crossed(1.9)) world.placePlayerLookingAt(lakeShore(world, a), glm::vec3(a.x + 0.2f, level, a.y + 1.6f));
    // Fired 0.1 s after the player is placed, at the same point he looks at; the splash count
    // below uses the same offset (0.2, 1.6), so the three have to change together.
    if (crossed(2.0)) shootAt(world, glm::vec3(a.x + 0.2f, level, a.y + 1.6f), 2);
    static constexpr double kTimes[] = {1.2, 1.6, 2.15, 2.9};
    // `shots` is both the picture number and the index into kTimes, so its limit is tested first.
    // Two pictures come before the shot at 2.0 s and two after it, for comparison.
    if (shots < 4 && elapsed >= kTimes[shots]) {
        captureFrame(ctx, "/foam" + std::to_string(shots) + ".bmp");
        // What the picture shows of the water: the people in it and the ripples
        // still drawn (a ripple shows for 4 s), the shot's splash among them.
        int swimming = 0, ripples = 0, atShot = 0;
        for (const PersonPtr& p : world.people.list) swimming += p && !p->removed && p->inWater ? 1 : 0;
        for (const WaterRipple& r : world.waterEffects.ripples) {
            // Skips entries without a positive size and those 4 s old or more: a ripple begun at
            // 1.5 s still counts in the picture at 2.9 s if both are read on the same clock.
            if (!(r.size > 0.0f) || world.time.clock - r.start >= 4.0f) continue;
            ripples += 1;
            atShot += glm::length(glm::vec2(r.x, r.z) - (a + glm::vec2(0.2f, 1.6f))) < 1.0f ? 1 : 0;
        }
        std::printf("espuma %d: en el agua=%d ondas=%d donde pego el tiro=%d\n", shots, swimming, ripples, atShot);
        shots += 1;
    }
    return elapsed > 5.0;
}
