// Scenario tests of the weapons swung and thrown by hand, on the empty test map:
//   "--slingtest"     two sling throws, at a civilian 12 m ahead (to the head) and
//                     at one about 16 m away;
//   "--speartest"     five spear throws: into a civilian before a concrete wall, a
//                     lob at a far civilian, a short tap, a low throw at a
//                     civilian's feet and one at a deer (only when a deer spawns);
//   "--lassotest"     the lasso thrown from horseback at a civilian, who is dragged
//                     at a gallop, let go, roped again on foot, dragged and reeled in;
//   "--lassocartest"  the lasso thrown on foot, the roped civilian reeled in, then
//                     dragged behind a jeep.
// The tests judge nothing: their lines carry what is expected. Every frame the
// player takes no damage; the spear's targets stand where they were spawned. A test whose people, horse or jeep did not spawn says
// what is missing and fails its run once its end time has passed. Terms (press
// fire, look at, body point...) are the toolkit's (selftests/script_toolkit.h).
#include "selftests/scripts/thrown_tests.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "animals/Quadruped.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "voxel/Skeleton.h"
#include "weapons/ThrownWeapons.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

// Plays four timed scripts, one call per frame, that work the weapons through the same input
// fields a player uses and then print the weapon's counters and the targets' condition. A set-up
// step places the player's targets, horse or jeep and selects the weapon; the frames after it aim,
// hold the fire key for a span of time and stop setting it, and that release is the throw.
// Targets, axes and marks live in function-local statics, and people are checked again before
// their positions are used, since one may be gone by then. A script returns true when its end time
// has passed. Cameras are fixed for a moment around a picture and then given back.
constexpr int kHorse = 2;
constexpr int kDeer = 1;

// Zero means dead or no longer held: the printed number does not tell the two apart.
int alive(const World& world, const Ref<Person>& person) { return holdsPerson(world, person) && person->isAlive() ? 1 : 0; }
int standing(const World& world, const Ref<Person>& person) { return holdsPerson(world, person) && person->isStanding() ? 1 : 0; }
// Just the return value matters: the head counts as whole while partPoint still finds a point for
// it, and the point itself is dropped.
int headWhole(const World& world, const Ref<Person>& person) {
    glm::vec3 point;
    return partPoint(world, person, PartHead, point) ? 1 : 0;
}

// After the end time of a test whose set-up is missing something: says what and
// fails the run; true once the test is over.
bool missingSetUp(World& world, double elapsed, double end, const char* what) {
    // Until the end time this returns false, so the caller goes on idling without touching the
    // missing target. With an end of 6.5 s, a sling run lacking a person fails just after 6.5 s.
    if (elapsed <= end) return false;
    world.failScenario(std::string("falta ") + what + ": la prueba no pudo correr");
    return true;
}

// Null while nobody is roped. The scripts ask again each frame instead of keeping the pointer,
// because the rope can be let go or catch someone between frames.
Person* ropedPerson(const World& world) { return world.lassoVictim(); }

}  // namespace

// ---------------------------------------------------------------------------
// Sling
// ---------------------------------------------------------------------------
bool slingTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P0{0.0f};
    static GroundAxes axes;
    static Ref<Person> targetA, targetB;
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/sling", shots, Invulnerable::Yes);
    PlayerInput& input = *ctx.input;
    // Copied before the set-up step below, so on the set-up frame they still hold the old axes.
    // That step therefore reads axes directly, and F and S are right from the next frame on. The
    // spear and horse scripts follow the same rule.
    const glm::vec3 F = axes.forward, S = axes.side;

    if (crossed(0.5)) {
        P0 = world.playerPosition();
        axes = groundAxes(world);
        targetA = spawnCivilian(world, P0 + 12.0f * axes.forward);
        // 15 m ahead and 6 m to the side is about 16.2 m away and some 22 degrees off the first
        // target's line, so the second throw needs a new aim.
        targetB = spawnCivilian(world, P0 + 15.0f * axes.forward + 6.0f * axes.side);
        world.weapons.weaponId = thrown::kSlingId;
    }
    if (elapsed < 0.6) return false;
    // Both people are required, even though the first throw needs one: with either missing, no
    // step below runs.
    if (!targetA || !targetB) return missingSetUp(world, elapsed, 6.5, "una de las dos personas");

    if (elapsed > 0.7 && elapsed < 2.45 && holdsPerson(world, targetA)) {
        glm::vec3 head;
        // Follows the head every frame. When no head point is found, a point half a metre above
        // the body point stands in for it.
        lookAt(world, partPoint(world, targetA, PartHead, head) ? head : bodyPoint(world, targetA) + glm::vec3(0.0f, 0.5f, 0.0f));
    }
    // Held for 1.5 s. The aim above lasts 0.05 s longer than the key, so the view is still on the
    // head when the release lets the stone go.
    if (elapsed > 0.9 && elapsed < 2.4) input.fireHeld = true;
    if (crossed(1.6)) shot("revoleando");
    if (crossed(2.0)) std::printf("honda: carga=%.2f\n", world.slingCharge());
    // The side view lasts a tenth of a second around its picture and ends before the release at
    // 2.4 s, so the throw is made from the player's own view.
    if (crossed(2.05)) {
        const glm::vec3 E = world.eyePosition();
        fixedCameraOn(world, E + 2.2f * S + 0.6f * F + glm::vec3(0.0f, 0.2f, 0.0f), E + 0.4f * S);
    }
    if (crossed(2.1)) shot("revoleando_costado");
    if (crossed(2.15)) fixedCameraOff(world);
    // Read 0.07 s after the release, early enough to find the stone still on its way.
    if (crossed(2.47)) std::printf("honda: piedras en el aire=%d\n", int(world.thrownWeapons.sling.stones.size()));
    const SlingState& sling = world.thrownWeapons.sling;
    // The counters are not cleared between the throws, so the second report shows totals: if both
    // stones hit, it prints 2 where this one prints 1.
    if (crossed(3.4)) {
        std::printf("honda 1: pegadas=%u cabezas=%u, cabeza entera=%d, viva=%d\n", sling.hits, sling.headshots,
                    headWhole(world, targetA), alive(world, targetA));
        const glm::vec3 B1 = bodyPoint(world, targetA);
        if (holdsPerson(world, targetA)) fixedCameraOn(world, B1 + 1.6f * S + 0.8f * F + glm::vec3(0.0f, 0.6f, 0.0f), B1);
    }
    if (crossed(3.5)) shot("cabeza");
    if (crossed(3.6)) fixedCameraOff(world);
    // The second throw aims near the middle of the body, and its key is held for 0.7 s, less than
    // half as long as the first, so it leaves with a shorter windup.
    if (elapsed > 3.8 && elapsed < 5.2 && holdsPerson(world, targetB)) lookAt(world, bodyPoint(world, targetB) + glm::vec3(0.0f, 0.15f, 0.0f));
    if (elapsed > 4.2 && elapsed < 4.9) input.fireHeld = true;
    if (crossed(6.2))
        std::printf("honda 2: pegadas=%u cabezas=%u, de pie=%d, cabeza entera=%d, viva=%d\n", sling.hits, sling.headshots,
                    standing(world, targetB), headWhole(world, targetB), alive(world, targetB));
    return elapsed > 6.5;
}

// ---------------------------------------------------------------------------
// Spear
// ---------------------------------------------------------------------------
bool spearTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P0{0.0f}, deerStart{0.0f};
    static GroundAxes axes;
    static Ref<Person> targetA, targetC, targetD;
    static Ref<Quadruped> deer;
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/spear", shots, Invulnerable::Yes);
    PlayerInput& input = *ctx.input;
    const glm::vec3 F = axes.forward, S = axes.side;

    if (crossed(0.3)) {
        P0 = world.playerPosition();
        axes = groundAxes(world);
        // The later report puts the wall 8 m from the player. The kept target stands at 6.5 m,
        // which leaves 1.5 m between the person and the concrete for the spear to carry the body
        // across.
        buildConcreteWall(world, P0, axes, kSpearWall);
        targetA = standingCivilian(world, P0 + 6.5f * axes.forward, P0);
        // On the same line but 1.2 m nearer, so a spear aimed at the first person meets this one
        // before it. The reference is not kept; this person shows up just through the spear's hit
        // count.
        standingCivilian(world, P0 + 5.3f * axes.forward, P0);
        world.weapons.weaponId = thrown::kSpearId;
    }
    if (elapsed < 0.4) return false;
    if (!targetA) return missingSetUp(world, elapsed, 22.2, "la persona ante la pared");
    // Counts at the moment of the call, so a report gives the number for its own frame.
    const auto flying = [&] { return int(world.thrownWeapons.spear.flying.size()); };
    const SpearState& spear = world.thrownWeapons.spear;

    // Throw 1, into the wall.
    if (elapsed > 0.6 && elapsed < 2.6 && holdsPerson(world, targetA)) lookAt(world, targetA->position + glm::vec3(0.0f, 1.35f, 0.0f));
    if (crossed(0.9)) shot("en_mano");
    // Held for 1.1 s. The charge is read at 2.4 s, just before the release, and the spear is
    // looked for in the air 0.08 s after it.
    if (elapsed > 1.4 && elapsed < 2.5) input.fireHeld = true;
    if (crossed(2.4)) {
        std::printf("lanza: carga=%.2f\n", world.spearCharge());
        shot("cargada");
    }
    if (crossed(2.58)) std::printf("lanza: en el aire=%d\n", flying());
    if (crossed(3.6)) {
        std::printf("lanza 1: ensartados=%u clavados=%u viva=%d en el aire=%d\n", spear.hitCount, spear.pinCount,
                    alive(world, targetA), flying());
        // If the person is gone, the printed position and the camera's aim both fall back to the
        // origin.
        const glm::vec3 at = holdsPerson(world, targetA) ? targetA->position : glm::vec3(0.0f);
        std::printf("lanza 1: cuerpo en (%.2f %.2f %.2f), pared a 8 m de (%.2f %.2f %.2f)\n", at.x, at.y, at.z, P0.x, P0.y, P0.z);
        fixedCameraOn(world, P0 + 5.0f * F + 3.5f * S + glm::vec3(0.0f, 1.4f, 0.0f), at);
        shot("clavado_pared");
    }
    if (crossed(3.7)) fixedCameraOff(world);

    // Throw 2, a lob.
    if (crossed(4.0)) {
        // Spawned after the first throw is over, off to the side and away from the wall. The
        // target is 18 m away against 6.5 m before.
        targetC = standingCivilian(world, P0 - 18.0f * S, P0);
        if (holdsPerson(world, targetC))
            std::printf("lanza 2: persona en (%.2f %.2f %.2f)\n", targetC->position.x, targetC->position.y, targetC->position.z);
    }
    const bool haveC = holdsPerson(world, targetC);
    // Aimed 3.4 m above the target's position, where the first throw used 1.35 m: over 18 m the
    // spear drops further, and the extra height makes up for it.
    if (elapsed > 4.3 && elapsed < 6.3 && haveC) lookAt(world, targetC->position + glm::vec3(0.0f, 3.4f, 0.0f));
    if (elapsed > 5.0 && elapsed < 6.0) input.fireHeld = true;
    // Printed just before the release, to compare with the spawn position: a target that had moved
    // would explain a miss.
    if (crossed(5.95) && haveC)
        std::printf("lanza 2: al tirar la persona esta en (%.2f %.2f %.2f) viva=%d\n", targetC->position.x, targetC->position.y,
                    targetC->position.z, alive(world, targetC));
    // The camera stands level with the middle of the 18 m path and 9 m to the side of it, so the
    // spear crosses the picture. It starts 0.12 s after the release to leave the throw itself in
    // first person.
    if (elapsed > 6.12 && elapsed < 6.3) fixedCameraOn(world, P0 - 9.0f * S - 9.0f * F + glm::vec3(0.0f, 1.5f, 0.0f), P0 - 9.0f * S + glm::vec3(0.0f, 1.3f, 0.0f));
    if (crossed(6.2)) shot("en_vuelo");
    if (crossed(6.3)) fixedCameraOff(world);
    if (crossed(7.4) && haveC) {
        std::printf("lanza 2: ensartados=%u clavados=%u viva=%d en el aire=%d\n", spear.hitCount, spear.pinCount,
                    alive(world, targetC), flying());
        fixedCameraOn(world, targetC->position + glm::vec3(2.5f, 1.5f, 2.5f), targetC->position);
        shot("clavado_piso");
    }
    if (crossed(7.5)) fixedCameraOff(world);

    // Throw 3, a tap.
    if (elapsed > 7.8 && elapsed < 8.6) lookAt(world, P0 + 3.0f * F - 3.0f * S);
    // The key is down for 0.08 s, about five frames at 60 frames per second. A single frame longer
    // than that could step over the range, and then nothing would be thrown.
    if (elapsed > 8.2 && elapsed < 8.28) input.fireHeld = true;
    if (crossed(8.7)) std::printf("lanza 3 (toque): en el aire=%d\n", flying());
    if (crossed(9.6)) {
        std::printf("lanza 3: en el aire=%d (tiene que haber caido)\n", flying());
        shot("toque");
    }

    // Throw 4, low.
    if (crossed(10.0)) targetD = standingCivilian(world, P0 + 4.0f * S + F, P0);
    // Worked out again each frame; the steps below follow the reference to this person behind this
    // test.
    const bool haveD = holdsPerson(world, targetD);
    // Aimed 0.2 m above the position, at the feet, so that the spear can pin the person without
    // killing.
    if (elapsed > 10.2 && elapsed < 11.2 && haveD) lookAt(world, targetD->position + glm::vec3(0.0f, 0.2f, 0.0f));
    if (elapsed > 10.6 && elapsed < 11.05) input.fireHeld = true;
    // haveD comes first, so the person is dereferenced just when still held.
    const auto speared = [&] { return haveD && world.isSpeared(*targetD.get()) ? 1 : 0; };
    if (crossed(12.0) && haveD)
        std::printf("lanza 4: vivo=%d clavado=%d en el piso=%d\n", alive(world, targetD), speared(), 1 - standing(world, targetD));
    // The same three values 5 s after the first report. Someone who is pinned and alive must not
    // have got up in that time, so pinned and on the floor should both still be 1.
    if (crossed(17.0) && haveD) {
        std::printf("lanza 4: 5 s despues: vivo=%d clavado=%d en el piso=%d (clavado tiene que seguir en el piso)\n",
                    alive(world, targetD), speared(), 1 - standing(world, targetD));
        fixedCameraOn(world, targetD->position + glm::vec3(2.0f, 1.5f, 2.0f), targetD->position);
        shot("clavado_vivo");
    }

    // Throw 5, a deer: only when the animals spawn one.
    if (crossed(17.3)) {
        fixedCameraOff(world);
        // 7 m ahead and 6 m to the other side is about 9.2 m away, clear of the people used
        // earlier. The animal is turned to face along S.
        deer = world.spawnQuadruped(kDeer, P0 + 7.0f * F - 6.0f * S, std::atan2(S.x, S.z));
        if (Quadruped* animal = deer.get()) {
            deerStart = animal->position;
            animal->setGoal(animal->position, 0.0f);  // it stands still for the throw
        }
    }
    // Without a deer this whole block is skipped, and the script still runs to its normal end
    // without failing.
    if (Quadruped* animal = deer.get()) {
        const auto standingDeer = [&] { return world.quadrupedDown(*animal) ? 0 : 1; };
        const auto aliveDeer = [&] { return world.quadrupedDead(*animal) ? 0 : 1; };
        // Aimed above the chest: the spear drops on its way.
        const glm::vec3 aim = animal->position + animal->forward() * (0.3f * animal->species->bodyLength) +
                              glm::vec3(0.0f, animal->species->frontHeight + 0.45f, 0.0f);
        // Here the aim and the key stop together at 18.8 s, after a hold of 0.9 s.
        if (elapsed > 17.5 && elapsed < 18.8) lookAt(world, aim);
        if (elapsed > 17.9 && elapsed < 18.8) input.fireHeld = true;
        if (crossed(19.0)) {
            std::printf("lanza 5: ciervo vivo=%d en el aire=%d ensartados=%u clavada=%d\n", aliveDeer(), flying(), spear.hitCount,
                        world.countSpearsInAnimals());
            // Back to its own behaviour.
            animal->drive(animal->heading, 0.0f);
            // Cleared after the drive call, so that call cannot leave the flag set and keep the
            // animal from moving by itself.
            animal->driven = false;
        }
        // Set again each frame so that the view follows an animal that runs or falls after the
        // hit.
        if (elapsed > 19.2 && elapsed < 19.4)
            fixedCameraOn(world, P0 + 3.0f * F - 4.0f * S + glm::vec3(0.0f, 1.4f, 0.0f), animal->position + glm::vec3(0.0f, 0.7f, 0.0f));
        if (crossed(19.3)) {
            std::printf("lanza 5: recien clavada: vivo=%d de pie=%d clavada=%d\n", aliveDeer(), standingDeer(), world.countSpearsInAnimals());
            shot("ciervo_impacto");
        }
        if (crossed(19.4)) fixedCameraOff(world);
        // Three seconds after the first report. The distance from deerStart shows whether the deer
        // ran once it was released or dropped where it stood.
        if (crossed(22.0)) {
            std::printf("lanza 5: 3 s despues: ciervo vivo=%d de pie=%d se movio %.2f m, clavada=%d\n", aliveDeer(), standingDeer(),
                        glm::length(animal->position - deerStart), world.countSpearsInAnimals());
            fixedCameraOn(world, animal->position + glm::vec3(2.5f, 1.6f, 2.5f), animal->position + glm::vec3(0.0f, 0.6f, 0.0f));
            shot("ciervo");
        }
    }
    return elapsed > 22.2;
}

// ---------------------------------------------------------------------------
// Lasso from horseback (needs the animals: a ridden horse)
// ---------------------------------------------------------------------------
bool lassoTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static GroundAxes axes;
    static glm::vec3 H{0.0f}, Q{0.0f};
    static Ref<Quadruped> horse;
    static Ref<Person> target;
    static float maxLift = 0.0f;
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/lasso", shots, Invulnerable::Yes);
    PlayerInput& input = *ctx.input;
    const glm::vec3 F = axes.forward, S = axes.side;

    if (crossed(0.5)) {
        // The run goes 20 m ahead and then gallops some 45 m back. From the empty
        // map's start point that gallop meets the map's edge, where the horse stops
        // dead and the body it drags slides on off the end of the floor; laid along
        // the diagonal from near one corner it has about 60 m of ground.
        const float corner = world.scenario.halfMapSize - 8.5f;
        // Forward points at the near corner, so the gallop, which is steered towards minus F,
        // heads for the far one. Side is the same vector turned a quarter: forward (-0.71, 0,
        // -0.71) gives side (0.71, 0, -0.71).
        axes.forward = glm::normalize(glm::vec3(-1.0f, 0.0f, -1.0f));
        axes.side = glm::vec3(-axes.forward.z, 0.0f, axes.forward.x);
        H = glm::vec3(-corner, world.playerPosition().y, -corner);
        // Player, horse and target stand on one line: the horse 1.6 m from the player, within
        // reach for mounting, and the target 8 m beyond it.
        placePlayer(world, H - 1.6f * axes.side, H + 30.0f * axes.side + glm::vec3(0.0f, 1.2f, 0.0f));
        horse = world.spawnQuadruped(kHorse, H, std::atan2(axes.forward.x, axes.forward.z));
        target = spawnCivilian(world, H + 8.0f * axes.side);
        world.weapons.weaponId = thrown::kLassoId;
    }
    if (elapsed < 0.6) return false;
    if (!horse || !target) return missingSetUp(world, elapsed, 18.0, !horse ? "el caballo" : "la persona");
    Person* roped = ropedPerson(world);
    // Read before this frame's input is set, so a report shows the rope as the previous frames
    // left it. The printed legends give 1 as flying and 3 as tied.
    const int phase = world.thrownWeapons.lasso.phase;
    const LassoState& lasso = world.thrownWeapons.lasso;

    // A single press mounts the horse; the line at 1.1 s shows whether it worked before the aiming
    // begins.
    if (crossed(0.9)) input.interactPressed = true;
    if (crossed(1.1)) std::printf("lazo: montado=%d\n", world.ridingAnimal() ? 1 : 0);
    if (elapsed > 1.2 && elapsed < 2.7 && holdsPerson(world, target)) lookAt(world, target->position + glm::vec3(0.0f, 1.0f, 0.0f));
    // Held for 1.2 s while the view follows the target; the throw is the release at 2.5 s, and the
    // phase is read 0.12 s later.
    if (elapsed > 1.3 && elapsed < 2.5) input.fireHeld = true;
    if (crossed(2.0)) {
        std::printf("lazo: revoleando carga=%.2f\n", world.lassoWindup());
        shot("revoleando");
    }
    if (crossed(2.62)) {
        std::printf("lazo: fase=%d (1 = volando)\n", phase);
        shot("volando");
    }
    // Moved every frame with the person, who may be falling, and looking half a metre below the
    // body point towards the ankles where the rope closes.
    if (elapsed > 2.72 && elapsed < 3.25 && holdsPerson(world, target)) {
        const glm::vec3 B = bodyPoint(world, target);
        fixedCameraOn(world, B + 1.8f * S + 1.2f * F + glm::vec3(0.0f, 0.6f, 0.0f), B - glm::vec3(0.0f, 0.5f, 0.0f));
    }
    if (crossed(2.8)) shot("aro_cayendo");
    if (crossed(3.2)) {
        shot("tobillos_atados");
        std::printf("lazo: fase=%d (3 = atado) enlazados=%d soga=%.1f m\n", phase, lasso.catchCount, lasso.simLength);
    }
    if (crossed(3.25)) fixedCameraOff(world);
    // The horse is steered by looking, so the view is kept on a point 40 m behind F. Sprint joins
    // after 0.9 s, which lets the rope draw tight at a slower pace first.
    if (elapsed > 3.3 && elapsed < 8.6) {
        lookAt(world, world.eyePosition() - 40.0f * F);
        input.moveZ = 1.0f;
        if (elapsed > 4.2) input.sprintHeld = true;
    }
    // These reports must stay ahead of the step that stores Q. Q still holds the position of one
    // second earlier, so B - Q over that second is a speed: a body that moved 11 m between 5 and 6
    // s prints 11.0 m/s. With the order reversed it would print zero from 5 to 7 s.
    for (double mark : {5.0, 6.0, 7.0, 8.0}) {
        if (!crossed(mark)) continue;
        // The zero is a placeholder: the distances, speed and life below print -1 when nobody is
        // roped.
        const glm::vec3 B = roped != nullptr ? roped->bodyPosition(world) : glm::vec3(0.0f);
        const Quadruped& steed = *horse.get();
        const char* gait = steed.gait == GaitWalk ? "paso" : steed.gait == GaitTrot ? "trote" : "galope";
        std::printf("lazo t=%.0f: caballo en (%.0f %.0f), fase=%d caballo %s a %.1f m/s (%.0f km/h); arrastrado a %.1f m del "
                    "jugador, %.1f m/s, vivo=%d\n",
                    mark, steed.position.x, steed.position.z, phase, gait, steed.speed, steed.speed * 3.6f,
                    roped ? glm::length(B - world.playerPosition()) : -1.0f,
                    roped ? glm::length(B - Q) : -1.0f, roped ? (roped->isAlive() ? 1 : 0) : -1);
    }
    if ((crossed(4.0) || crossed(5.0) || crossed(6.0) || crossed(7.0)) && roped != nullptr) Q = roped->bodyPosition(world);
    // Starts after the first jerk of the rope and keeps the greatest height of the torso over the
    // ground. The ground is looked for from 0.3 m above the body, so a torso lying slightly into
    // the floor still finds it.
    if (elapsed > 4.5 && elapsed < 8.6 && roped != nullptr) {
        const glm::vec3 B = roped->bodyPosition(world);
        maxLift = std::max(maxLift, B.y - world.terrain.groundBelow(B + glm::vec3(0.0f, 0.3f, 0.0f)));
    }
    if (crossed(8.6)) std::printf("lazo: arrastrando a caballo el torso subio como mucho %.2f m del piso (sin volar: < 0.6)\n", maxLift);
    if (elapsed > 6.4 && elapsed < 6.6 && roped != nullptr) {
        // Aimed at the midpoint between person and horse from 9 m to the side, so both ends of the
        // rope can be in the picture.
        const glm::vec3 M = 0.5f * (roped->bodyPosition(world) + world.quadrupedChestPosition(*horse.get()));
        fixedCameraOn(world, M + 9.0f * S + glm::vec3(0.0f, 2.5f, 0.0f), M);
    }
    if (crossed(6.5)) shot("arrastrando_costado");
    if (crossed(6.6)) fixedCameraOff(world);
    if (crossed(7.5)) shot("arrastrando_primera_persona");
    // With someone roped, a press of fire lets go. The phase is checked half a second later, and
    // the rider gets down just after that.
    if (crossed(8.8)) pressFire(input);
    if (crossed(9.3)) std::printf("lazo: suelto, fase=%d (2 o 0)\n", phase);
    if (crossed(9.4)) input.interactPressed = true;
    if (crossed(9.9))
        std::printf("lazo: a pie=%d, persona a %.1f m\n", world.ridingAnimal() ? 0 : 1,
                    holdsPerson(world, target) ? glm::length(world.playerPosition() - bodyPoint(world, target)) : -1.0f);
    // Uses the body point and not a height above the position, since a person who has been dragged
    // may be lying down.
    if (elapsed > 10.0 && elapsed < 11.7 && holdsPerson(world, target)) lookAt(world, bodyPoint(world, target));
    if (elapsed > 10.2 && elapsed < 11.4) input.fireHeld = true;
    if (crossed(12.0)) std::printf("lazo a pie: fase=%d (3 = atado) soga=%.1f m\n", phase, lasso.simLength);
    if (elapsed > 12.1 && elapsed < 15.5 && roped != nullptr) {
        const glm::vec3 to = world.playerPosition() - roped->bodyPosition(world);
        // The direction runs from the person to the player, so walking along it pulls away and
        // tightens the rope. Height is dropped, and the small addition keeps normalize from
        // dividing by zero when the player stands right over the body.
        const glm::vec3 d = glm::normalize(glm::vec3(to.x + 0.0001f, 0.0f, to.z + 0.0001f));
        lookAt(world, world.eyePosition() + 20.0f * d);
        input.moveZ = 1.0f;
    }
    // Two samples of the same walk. A person dragged along stays at about the rope's length, while
    // a growing gap would mean the rope is not pulling.
    if ((crossed(13.5) || crossed(15.4)) && roped != nullptr) {
        const glm::vec3 v = world.playerVelocity();
        std::printf("lazo a pie t=%.1f: jugador a %.1f m/s, persona a %.1f m (soga %.1f)\n", elapsed,
                    glm::length(glm::vec2(v.x, v.z)), glm::length(world.playerPosition() - roped->bodyPosition(world)), lasso.simLength);
    }
    if (crossed(14.5)) shot("a_pie_tirando");
    // Holding aim reels in. The distance and rope length printed at 17.6 s are to be compared with
    // those at 15.4 s, before the reeling began.
    if (elapsed > 15.6 && elapsed < 17.6) input.aimHeld = true;
    if (crossed(17.6))
        std::printf("lazo a pie recogiendo: persona a %.1f m (soga %.1f)\n",
                    roped ? glm::length(world.playerPosition() - roped->bodyPosition(world)) : -1.0f, lasso.simLength);
    return elapsed > 18.0;
}

// ---------------------------------------------------------------------------
// Lasso on foot, then behind a jeep (needs the vehicles)
// ---------------------------------------------------------------------------
bool lassoCarTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static World::Vehicle* jeep = nullptr;
    static Ref<Person> target;
    static glm::vec3 P3{0.0f}, B3{0.0f};
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/lassocar", shots, Invulnerable::Yes);
    PlayerInput& input = *ctx.input;

    if (crossed(0.5)) {
        // Fixed coordinates instead of the player's axes: the target is 6 m ahead and the jeep 5 m
        // to the side, out of the line of the throw.
        placePlayer(world, glm::vec3(-2.0f, 0.0f, -22.0f), glm::vec3(-2.0f, 1.0f, -28.0f));
        jeep = world.spawnScriptJeep(glm::vec3(3.0f, 0.0f, -22.0f), 0.0f, 5);
        target = spawnCivilian(world, glm::vec3(-2.0f, 0.0f, -28.0f));
        world.weapons.weaponId = thrown::kLassoId;
    }
    if (elapsed < 0.6) return false;
    if (jeep == nullptr || !target) return missingSetUp(world, elapsed, 11.0, jeep == nullptr ? "el jeep" : "la persona");
    Person* roped = ropedPerson(world);
    const LassoState& lasso = world.thrownWeapons.lasso;
    // J is used just where this is true. The body is checked every frame because the jeep pointer
    // is kept from the set-up on.
    const bool jeepBody = world.physics.isValid(jeep->bodyId);
    const glm::vec3 J = world.physics.bodyPosition(jeep->bodyId);

    if (elapsed > 0.7 && elapsed < 2.3 && holdsPerson(world, target)) lookAt(world, bodyPoint(world, target));
    if (elapsed > 0.8 && elapsed < 2.0) input.fireHeld = true;
    if (crossed(1.5)) {
        const glm::vec3 E = world.eyePosition();
        fixedCameraOn(world, E + glm::vec3(2.5f, 0.6f, 0.0f), E + glm::vec3(0.0f, 0.3f, -0.4f));
        shot("revoleando");
    }
    if (crossed(1.6)) shot("revoleando_costado");
    if (crossed(1.65)) fixedCameraOff(world);
    if (crossed(2.8)) std::printf("lazo auto: fase=%d (3 = atado) soga=%.1f m\n", lasso.phase, lasso.simLength);
    // The starting points for the reeling check, taken just when the throw caught someone; without
    // them the report at 5 s has nothing to measure from.
    if (crossed(3.0) && roped != nullptr) {
        P3 = world.playerPosition();
        B3 = roped->bodyPosition(world);
    }
    if (elapsed > 3.0 && elapsed < 5.0) input.aimHeld = true;
    if (crossed(5.0) && roped != nullptr) {
        const glm::vec3 P = world.playerPosition();
        // Both distances are taken from the player's present place, so the difference is the
        // person's own approach: 6.0 m then and 3.5 m now prints 2.5. The second number shows
        // whether reeling dragged the player instead.
        std::printf("lazo auto: recogiendo 2 s, la persona se acerco %.1f m, el jugador se movio %.2f m (tiene que ser ~0)\n",
                    glm::length(P - B3) - glm::length(P - roped->bodyPosition(world)), glm::length(P - P3));
    }
    // Puts the player 1.6 m from the jeep and facing along it, then gives 0.3 s before the press
    // that gets in. The next line prints the rope's phase as well, to show whether the rope
    // outlasts the move into the seat.
    if (crossed(5.3)) placePlayer(world, glm::vec3(1.4f, 0.0f, -22.0f), glm::vec3(3.0f, 1.0f, -10.0f));
    if (crossed(5.6)) input.interactPressed = true;
    if (crossed(5.9)) std::printf("lazo auto: manejando=%d fase=%d\n", world.drivenCar ? 1 : 0, lasso.phase);
    if (elapsed > 6.0 && elapsed < 10.5) input.moveZ = 1.0f;
    for (double mark : {7.5, 9.0, 10.4}) {
        if (!crossed(mark)) continue;
        // The player is in the jeep, so the player's velocity serves as the jeep's speed. A
        // reading that lacks the jeep's body or a roped person prints -1.
        std::printf("lazo auto t=%.1f: fase=%d jeep a %.1f m/s, arrastrado a %.1f m del jeep (soga %.1f), a %.1f m/s\n", mark, lasso.phase,
                    jeepBody ? glm::length(world.playerVelocity()) : -1.0f,
                    roped && jeepBody ? glm::length(roped->bodyPosition(world) - J) : -1.0f, lasso.simLength,
                    roped ? glm::length(lasso.caughtVel) : -1.0f);
    }
    // Follows the midpoint between person and jeep for 0.2 s around the picture, from 9 m to the
    // side and 3 m up.
    if (elapsed > 9.4 && elapsed < 9.6 && roped != nullptr && jeepBody) {
        const glm::vec3 M = 0.5f * (roped->bodyPosition(world) + J);
        fixedCameraOn(world, M + glm::vec3(9.0f, 3.0f, 0.0f), M);
    }
    if (crossed(9.5)) shot("arrastrando_auto");
    if (crossed(9.6)) fixedCameraOff(world);
    return elapsed > 11.0;
}
