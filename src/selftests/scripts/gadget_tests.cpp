// Scenario tests of the launchers against vehicles and of the support gadgets:
//   "--antitanktest"  (empty test map) one RPG-7 rocket at a car, two at a tank,
//                     then the Javelin locked on a second tank and its missile
//                     followed from the side;
//   "--gadgettest"    (war map) the grenade drone flown, its three grenades
//                     dropped, then a mortar salvo and how far the ground sank;
//   "--kamitest"      (war map) the kamikaze drone flown, timed, blown up, the
//                     crater and the drone's return to the player;
//   "--gadgetfxtest"  (war map) two hits on the player (the limp in the camera),
//                     the gadget wheel, the drone's chase camera and the mortar.
// The tests judge little: their lines carry what is expected. The drone and mortar
// steps act only while the gadget is in the state they name, so a launch the World
// refuses leaves them idle and the printed values show it.
#include "selftests/scripts/gadget_tests.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

// Weapon ids of the two launchers. The RPG is put in the player's hands by writing
// world.weapons.weaponId, while the Javelin is requested later through input.weaponId.
constexpr int kRpg = 23;
constexpr int kJavelin = 24;

// Reads the live physics body, so aims and cameras follow a vehicle that gets pushed. A null
// vehicle gives the world origin instead of a crash.
glm::vec3 vehiclePoint(const World& world, const Ref<World::Vehicle>& vehicle) {
    return vehicle ? world.physics.bodyPosition(vehicle->bodyId) : glm::vec3(0.0f);
}

// Gives 0 or 1 for the %d in the printed lines; a null vehicle counts as not destroyed.
int destroyed(const Ref<World::Vehicle>& vehicle) { return vehicle && vehicle->destroyed ? 1 : 0; }

// The view's direction on the ground, never zero.
glm::vec3 flatViewDirection(const World& world) {
    glm::vec3 d = world.viewDirection();
    d.y = 0.0f;
    // Looking straight up or down leaves nothing once y is dropped, and normalising a zero vector
    // gives NaN. The nudge turns that case into (1, 0, 0) and barely bends any ordinary direction.
    d.x += 0.0001f;
    return glm::normalize(d);
}

// Null both when no gadget is in use and when the current one is of another type, so callers can
// use the result as the test for which phase they are in.
template <class T>
T* currentAs(const World& world) {
    return dynamic_cast<T*>(world.currentGadget());
}

}  // namespace

// ---------------------------------------------------------------------------
// Anti-tank
// ---------------------------------------------------------------------------
bool antiTankTest(ScenarioContext& ctx) {
    // The function is called again for every frame of the timeline, so whatever must outlast a
    // frame is static.
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P{0.0f};
    static Ref<World::Vehicle> car, tank1, tank2;
    static bool missingTold = false;
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/at", shots);
    PlayerInput& input = *ctx.input;

    if (crossed(0.5)) {
        P = world.playerPosition();
        // Moves the player 20 m back along z, facing +z, while P keeps the old spot as the origin
        // for the vehicles. That puts the car 28 m ahead and 7 m aside, the first tank 30 m
        // straight ahead and the second 32 m ahead and 9 m aside, so the three do not cover one
        // another.
        world.placePlayerLookingAt(glm::vec3(P.x, P.y, P.z - 20.0f), glm::vec3(P.x, P.y + 1.0f, P.z + 10.0f));
        car = Ref<World::Vehicle>(world.spawnScriptCar(2, glm::vec3(P.x - 7.0f, P.y, P.z + 8.0f), 1.57f, -1));
        tank1 = Ref<World::Vehicle>(world.spawnTank(glm::vec3(P.x, P.y, P.z + 10.0f), 1.57f));
        tank2 = Ref<World::Vehicle>(world.spawnTank(glm::vec3(P.x + 9.0f, P.y, P.z + 12.0f), 1.57f));
        world.weapons.weaponId = kRpg;
    }
    // Nothing is checked or aimed before the spawn step at 0.5 has run; without this wait the
    // missing-vehicle branch would be entered from the first frame.
    if (elapsed < 0.6) return false;
    if (!car || !tank1 || !tank2) {
        // A vehicle that did not spawn (or went) stops the timeline; at its end the
        // run fails instead of waiting for the window to close.
        if (elapsed <= 19.3) return false;
        // Keeps the message and the failure to one report even if the function is called again
        // after returning true.
        if (!missingTold) {
            missingTold = true;
            std::printf("antitanque: falta un vehiculo\n");
            world.failScenario("antitanque: falta un vehiculo");
        }
        return true;
    }

    // Re-aimed on each frame of the window, which spans the shot at 2.0, so the sight stays on the
    // body even if it settles after spawning.
    if (elapsed > 1.0 && elapsed < 2.6) world.lookAtPoint(vehiclePoint(world, car) + glm::vec3(0.0f, 0.5f, 0.0f));
    if (crossed(1.8)) shot("rpg_en_mano");
    if (crossed(2.0)) pressFire(input);
    // The outside view begins just after the trigger at 2.0 and lasts until 2.3, long enough for
    // the picture at 2.2 to show the rocket in flight from behind the player.
    if (elapsed > 2.08 && elapsed < 2.3) {
        world.setFixedCamera(true, world.playerPosition() + glm::vec3(2.5f, 2.2f, -3.0f), vehiclePoint(world, car));
    }
    if (crossed(2.2)) shot("rpg_cohete");
    if (crossed(2.3)) fixedCameraOff(world);
    if (crossed(2.8)) std::printf("antitanque: auto con un RPG: destruido=%d\n", destroyed(car));
    // One aiming window covers both rockets at the tank, at 6.2 and 10.8. The gaps of over four
    // seconds between shots leave room for the reload, so shortening them can make a trigger press
    // fall on an empty launcher.
    if (elapsed > 2.8 && elapsed < 11.5) world.lookAtPoint(vehiclePoint(world, tank1) + glm::vec3(0.0f, 0.8f, 0.0f));
    if (crossed(4.3)) shot("rpg_recargando");
    if (crossed(6.2)) pressFire(input);
    // Read 0.7 s after the first rocket and well before the second, so the printed health belongs
    // to a single hit.
    if (crossed(6.9)) {
        std::printf("antitanque: tanque con un RPG: destruido=%d vida=%.0f (tiene que aguantar)\n", destroyed(tank1),
                    double(tank1->health));
    }
    if (crossed(10.8)) pressFire(input);
    if (crossed(11.5)) std::printf("antitanque: tanque con dos RPG: destruido=%d\n", destroyed(tank1));
    if (crossed(12.0)) input.weaponId = kJavelin;
    if (crossed(12.2)) shot("javelin_en_mano");
    // The sight has to stay raised and on the tank from before the first lock reading at 13.4
    // until after the shot at 15.2; ending the window sooner would cut the lock short.
    if (elapsed > 12.3 && elapsed < 15.6) {
        world.lookAtPoint(vehiclePoint(world, tank2) + glm::vec3(0.0f, 0.8f, 0.0f));
        input.aimHeld = true;
    }
    if (crossed(13.4)) {
        glm::vec3 point(0.0f);
        // Starts at zero so that the line prints a defined value when there is no target.
        // Comparing this reading with the one at 15.0 shows whether the lock advanced.
        float progress = 0.0f;
        const bool found = world.javelinLockTarget(point, progress);
        std::printf("antitanque: CLU=%d fijando=%d progreso=%.2f\n", world.javelinSightActive() ? 1 : 0, found ? 1 : 0,
                    double(progress));
        shot("clu_fijando");
    }
    if (crossed(15.0)) {
        glm::vec3 point(0.0f);
        float progress = 0.0f;
        const bool found = world.javelinLockTarget(point, progress);
        std::printf("antitanque: CLU fijado=%d progreso=%.2f\n", found ? 1 : 0, double(progress));
        shot("clu_fijado");
    }
    if (crossed(15.2)) pressFire(input);
    // Side view from 16 m aside and 4 m up, looking at a point 9 m above the player's position and
    // 14 m ahead, to catch the missile while it climbs. It starts 0.3 s after the trigger so the
    // launch is made from the player's own view.
    if (elapsed > 15.5 && elapsed < 16.6) {
        const glm::vec3 eye = world.playerPosition();
        world.setFixedCamera(true, eye + glm::vec3(-16.0f, 4.0f, 10.0f), eye + glm::vec3(4.0f, 9.0f, 14.0f));
    }
    if (crossed(15.85)) {
        std::printf("antitanque: javelin en el aire=%d subiendo=%d\n", int(world.rocketSide.rockets.size()),
                    world.hasClimbingJavelin() ? 1 : 0);
        shot("javelin_subiendo");
    }
    if (crossed(16.6)) fixedCameraOff(world);
    if (crossed(19.0)) {
        std::printf("antitanque: tanque con un Javelin: destruido=%d (misiles en el aire=%d)\n", destroyed(tank2),
                    int(world.rocketSide.rockets.size()));
        // This camera is left in place, since the test ends 0.3 s later.
        world.setFixedCamera(true, world.playerPosition() + glm::vec3(-8.0f, 6.0f, 6.0f), vehiclePoint(world, tank1));
        shot("chatarra");
    }
    return elapsed > 19.3;
}

// ---------------------------------------------------------------------------
// Grenade drone and mortar
// ---------------------------------------------------------------------------
bool gadgetTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    // Highest count seen over the frames, because grenades leave the live list when they explode
    // and a single reading could miss some.
    static int mostGrenades = 0;
    // Height of the first impact point when the mortar fired. Zero also means that the salvo has
    // not been reported yet.
    static float aimHeight = 0.0f;
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/gadget", shots, Invulnerable::Yes);
    PlayerInput& input = *ctx.input;

    if (crossed(0.3)) world.selectGadget(1);
    // The phase follows from the gadget in use: the drone branch runs until it selects the mortar
    // at 11.5, and the other branch takes over on a later frame. If neither gadget is current, the
    // test idles to its end at 22 s.
    if (GrenadeDrone* drone = currentAs<GrenadeDrone>(world)) {
        if (crossed(0.6)) input.gadgetPressed = true;
        if (drone->state == FpvDrone::Flying) {
            // Forward flight until 3.5 with a climb until 2.0, then the view is tilted for one
            // second. The drone has a second to slow down before the first drop at 4.5.
            input.moveZ = elapsed < 3.5 ? 1.0f : 0.0f;
            input.jumpHeld = elapsed < 2.0;
            input.lookDy = elapsed > 2.5 && elapsed < 3.5 ? 9.0f : 0.0f;
            // Three separate one-frame presses rather than a held trigger, one for each grenade;
            // the count at 6.0 is read just after the last.
            input.firePressed = crossed(4.5) || crossed(5.2) || crossed(5.9);
        }
        mostGrenades = std::max(mostGrenades, int(world.weaponSide.liveGrenades.size()));
        if (crossed(4.4)) shot("dron_granadas");
        if (crossed(6.0)) {
            std::printf("gadgets: dron con granadas volando=%d, quedan %d, granadas en el aire (max) %d\n",
                        drone->state == FpvDrone::Flying ? 1 : 0, drone->grenadesLeft, mostGrenades);
        }
        if (crossed(7.4)) shot("granadas_explotan");
        if (crossed(11.5)) {
            std::printf("gadgets: dron con granadas volvio=%d, granadas sin explotar %d\n", drone->isActive() ? 0 : 1,
                        int(world.weaponSide.liveGrenades.size()));
            // Selected after the last use of the drone in this branch, with its flight already
            // over, so the mortar's timeline starts from 12.0.
            world.selectGadget(2);
        }
    } else if (Mortar* mortar = currentAs<Mortar>(world)) {
        if (crossed(12.0)) input.gadgetPressed = true;
        if (mortar->state == Mortar::Aiming) {
            // The aim is pushed away from the player until 13.5, then rests, so the picture at
            // 14.3 shows the point that the shot at 14.5 will use.
            input.moveZ = elapsed < 13.5 ? 1.0f : 0.0f;
            input.firePressed = crossed(14.5);
        }
        if (crossed(14.3)) shot("mortero_mira");
        // Taken on the first firing frame that has impact points, before the shells change the
        // ground; a later reading would already include the crater.
        if (mortar->state == Mortar::Firing && aimHeight == 0.0f && !mortar->impactPoints.empty()) {
            aimHeight = mortar->impactPoints.front().y;
            std::printf("gadgets: mortero disparo %d proyectiles a %.0f m\n", int(mortar->impactPoints.size()),
                        double(glm::length(mortar->impactPoints.front() - world.playerPosition())));
        }
        if (crossed(18.2)) shot("mortero_impactos");
        if (crossed(21.5) && !mortar->impactPoints.empty()) {
            const glm::vec3 aim = mortar->impactPoints.front();
            // Compares the recorded height, less 0.15, with the ground there now: 10.15 recorded
            // and 8.5 now prints 1.5 m. A positive value means the ground sank.
            std::printf("gadgets: mortero termino=%d, el piso en la mira bajo %.1f m\n", mortar->isActive() ? 0 : 1,
                        double(aimHeight - 0.15f - world.groundHeight(aim.x, aim.z)));
        }
    }
    return elapsed > 22.0;
}

// ---------------------------------------------------------------------------
// Kamikaze drone
// ---------------------------------------------------------------------------
bool kamikazeTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P1{0.0f};
    // Negative until the drone explodes; afterwards it is the origin for the remaining steps.
    static double blastTime = -1.0;
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/kami", shots);
    PlayerInput& input = *ctx.input;

    KamikazeDrone* drone = currentAs<KamikazeDrone>(world);
    if (drone == nullptr) {
        std::printf("kamikaze: no hay gadget\n");
        return true;
    }
    world.selfTest.playerInvulnerable = true;

    if (crossed(1.5)) {
        // The launch spot, kept to measure the drone's distance and to check that flying it does
        // not make the player walk.
        P1 = world.playerPosition();
        std::printf("kamikaze: permitido=%d\n", world.canUseGadgets() ? 1 : 0);
        input.gadgetPressed = true;
    }
    if (drone->state == FpvDrone::Flying) {
        input.moveZ = elapsed < 5.0 ? 1.0f : 0.0f;
        input.sprintHeld = elapsed < 5.0;
        input.lookDx = elapsed > 3.0 && elapsed < 4.0 ? 2.5f : 0.0f;
        // Held from 8.0 on, not pressed for one frame. The earlier steps need the drone intact:
        // top speed is read at 4.9, just before the controls are released, and hovering at 7.9.
        input.firePressed = elapsed > 8.0;
    }
    // Metres per second to km/h: 25 m/s prints as 90.
    const double kmh = double(glm::length(drone->velocity)) * 3.6;
    if (crossed(3.6)) {
        std::printf("kamikaze: volando=%d a %.0f m del jugador, %.0f km/h, altura %.1f, jugador quieto=%d\n",
                    drone->state == FpvDrone::Flying ? 1 : 0, double(glm::length(drone->position - P1)), kmh,
                    double(drone->position.y), glm::length(world.playerPosition() - P1) < 0.5f ? 1 : 0);
        shot("vuelo");
    }
    if (crossed(4.9)) std::printf("kamikaze: velocidad maxima %.0f km/h\n", kmh);
    if (crossed(7.9)) {
        std::printf("kamikaze: flotando=%d a %.1f km/h, altura %.1f\n", drone->state == FpvDrone::Flying ? 1 : 0, kmh,
                    double(drone->position.y));
    }
    // Watches the counter instead of the clock, so a crash before the trigger is also recorded.
    // The printed time runs from the launch key at 1.5: a blast at 8.1 prints 6.6 s.
    if (blastTime < 0.0 && drone->blastCount > 0) {
        blastTime = elapsed;
        const glm::vec3 B = drone->blastPoint;
        std::printf("kamikaze: exploto a los %.1f s en (%.0f, %.1f, %.0f), a %.0f m; mirando el impacto=%d\n",
                    elapsed - 1.5, double(B.x), double(B.y), double(B.z), double(glm::length(B - P1)),
                    drone->state == FpvDrone::Ending ? 1 : 0);
    }
    if (blastTime >= 0.0) {
        // These times move with the blast: for one at 8.1 the pictures fall at 8.8 and 10.3, the
        // return is checked at 12.1 and the test ends after 12.6.
        if (crossed(blastTime + 0.7)) shot("impacto");
        if (crossed(blastTime + 2.2)) shot("crater");
        if (crossed(blastTime + 4.0)) {
            GadgetHud hud;
            drone->hud(hud);
            // Probes 0.4 m below the blast point; terrain that is no longer solid there counts as
            // a crater.
            const int crater = world.terrain.isSolidAt(drone->blastPoint - glm::vec3(0.0f, 0.4f, 0.0f)) ? 0 : 1;
            std::printf("kamikaze: de vuelta en el jugador=%d recarga=%.2f crater=%d\n", drone->isActive() ? 0 : 1,
                        double(hud.recharge), crater);
            shot("vuelta");
        }
        if (elapsed - blastTime > 4.5) return true;
    }
    // Upper limit for a drone that never explodes.
    return elapsed > 40.0;
}

// ---------------------------------------------------------------------------
// Gadget side effects
// ---------------------------------------------------------------------------
bool gadgetEffectsTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    // Both start on the wrong side of any real eye height, so the first walking frame replaces
    // them.
    static float lowest = 9.0f;
    static float highest = -9.0f;
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/fx", shots);
    PlayerInput& input = *ctx.input;
    // The injuries are the subject here, so the hits must be allowed to count.
    world.selfTest.playerInvulnerable = false;

    if (crossed(0.5)) {
        const glm::vec3 P = world.playerPosition();
        const glm::vec3 D = flatViewDirection(world);
        // D turned a quarter turn on the ground, pointing to the player's left: D = (0, 0, 1)
        // gives S = (1, 0, 0). The low hit on +S is meant for the left leg and the higher one on
        // -S for the right arm, the two zones printed below.
        const glm::vec3 S(D.z, 0.0f, -D.x);
        world.damagePlayer(30.0f, D, P + 0.15f * S + glm::vec3(0.0f, 0.5f, 0.0f), true);
        world.damagePlayer(24.0f, D, P - 0.3f * S + glm::vec3(0.0f, 1.2f, 0.0f), true);
        const PlayerHealth& health = world.injuries.health;
        std::printf("fx: pierna izq fractura=%d brazo der %.0f/%.0f\n", health.zones[ZoneLeftLeg].fractured ? 1 : 0,
                    double(health.zones[ZoneRightArm].health), double(health.zones[ZoneRightArm].maxHealth));
    }
    if (elapsed > 1.0 && elapsed < 3.0) {
        input.moveZ = 1.0f;
        // Measured from the player's own position, so slopes do not count as limping. Extremes of
        // 1.58 and 1.62 would print 0.040 m.
        const float eye = world.eyePosition().y - world.playerPosition().y;
        lowest = std::min(lowest, eye);
        highest = std::max(highest, eye);
    }
    if (crossed(3.05)) std::printf("fx: cojera: la camara varia %.3f m al caminar (sano: 0)\n", double(highest - lowest));
    if (crossed(3.2)) shot("brazo_herido");
    if (elapsed > 4.0 && elapsed < 5.0) {
        input.gadgetHeld = true;
        // The mouse moves 0.3 s after the key goes down, giving the wheel time to open before the
        // highlight is steered. The choice is read at 5.2, after the key is released at 5.0.
        if (elapsed >= 4.3) input.lookDx = 6.0f;
    }
    if (crossed(4.8)) {
        std::printf("fx: rueda abierta=%d señalado=%d\n", world.gadgetWheel.open ? 1 : 0, world.gadgetWheel.highlight);
        shot("rueda");
    }
    if (crossed(5.2)) std::printf("fx: elegido despues de soltar=%d\n", world.weapons.selectedGadget);
    if (crossed(5.5)) {
        // Replaces whatever the wheel chose, so the next steps do not depend on it.
        world.selectGadget(0);
        input.gadgetPressed = true;
    }
    if (elapsed > 5.6 && elapsed < 6.6) input.jumpHeld = true;
    if (crossed(6.0) && !world.gadgets.empty()) {
        // Index 0 is the gadget selected at 5.5; casting to the base class accepts any kind of
        // drone. The view is switched in flight, half a second before its picture.
        if (auto* drone = dynamic_cast<FpvDrone*>(world.gadgets.front().get())) drone->chaseView = true;
    }
    if (crossed(6.5)) shot("dron_atras");
    // Ends the flight, leaving 3.6 s before the mortar is selected.
    if (crossed(7.0)) input.firePressed = true;
    if (crossed(10.6)) {
        world.selectGadget(2);
        input.gadgetPressed = true;
    }
    if (crossed(11.2)) input.firePressed = true;
    if (crossed(13.2)) {
        const Mortar* mortar = currentAs<Mortar>(world);
        // Prints -1 when the mortar is not the current gadget, 1 while it is firing and 0 in its
        // other states.
        std::printf("fx: mortero disparado=%d\n", mortar == nullptr ? -1 : (mortar->state == Mortar::Firing ? 1 : 0));
        shot("proyectiles");
    }
    return elapsed > 15.5;
}
