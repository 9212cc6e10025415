// Scenario test of god mode's physics tools (empty test map):
//   "--godtietest"  a civilian's forearms and feet tied with four tethers dragged
//                   to the corners of a square, left to pull him taut, then cut
//                   at the hips with the chainsaw, with what happened printed.
// Everything goes through the god camera's input as a mouse would.
#include "selftests/scripts/god_tool_tests.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "animals/AnimalKinds.h"
#include "animals/Quadruped.h"
#include "people/Person.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "god/GodTools.h"
#include "world/World.h"

namespace {

// The zero vector stands in for an empty reference, a null part or a destroyed one. The index
// isn't range-checked, so callers must pass a valid part number.
glm::vec3 partOf(World& world, const Ref<Person>& person, int part) {
    if (!person) return glm::vec3(0.0f);
    const VoxelObject* object = person->parts[size_t(part)];
    return object != nullptr && !object->destroyed ? world.physics.bodyPosition(object->body) : glm::vec3(0.0f);
}

// Three values for the log: -1 when the World no longer has the person, 0 dead, 1 alive. The
// hasPerson check comes first because the next line dereferences the reference.
int aliveValue(World& world, const Ref<Person>& person) {
    if (!world.hasPerson(person)) return -1;
    return person->dead ? 0 : 1;
}

// -1 keeps a missing person or a null part 0 apart from a real count of 0 voxels.
int pelvisVoxels(World& world, const Ref<Person>& person) {
    if (!world.hasPerson(person) || person->parts[0] == nullptr) return -1;
    return person->parts[0]->model.countSolid();
}

}  // namespace

// Runs once per frame: a fresh GodInput is built, the step that is due fills it in, and the end of
// the function hands it to the world. What must outlast a frame is static.
bool godTieTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 anchor{0.0f};
    static Ref<Person> target;
    // The held button has to survive between frames because the input is rebuilt each time;
    // whoever sets it must also clear it at the end of the drag or cut.
    static bool useHeld = false;
    // Drops to false once the civilian is gone, and nothing sets it back, so the remaining tethers
    // are skipped.
    static bool roping = true;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/godtie", shots);

    GodInput in;
    in.cursor = glm::vec2(0.0f);
    in.slot = -1;
    in.toolIndex = -1;

    if (crossed(0.5)) {
        anchor = world.playerPosition() + glm::vec3(12.0f, 0.0f, 0.0f);
        world.setGodMode(true);
        world.spawnPerson(false, anchor + glm::vec3(0.0f, 0.05f, 0.0f), false, 0, -1);
        // Takes the last person in the list as the one just spawned; an empty list leaves an empty
        // reference.
        target = world.people.list.empty() ? Ref<Person>() : Ref<Person>(world.people.list.back().get());
        std::printf("atar: modo dios=%d, herramientas=%d, variantes de MANOS=%d\n", world.isGodMode() ? 1 : 0, 6,
                    godToolCount(0));
    }

    // Four tethers: each limb dragged to a corner of a 4.4 m square.
    static const int kParts[4] = {5, 7, 10, 13};
    // Corner i belongs to kParts[i], as an offset from the anchor. Parts 5 and 13 go to opposite
    // corners, so those two tether ends lie about 6.2 m apart (4.4 times the square root of 2), a
    // yardstick for the distance logged later.
    static const glm::vec3 kCorners[4] = {{2.2f, 0.0f, -2.2f}, {-2.2f, 0.0f, -2.2f}, {2.2f, 0.0f, 2.2f}, {-2.2f, 0.0f, 2.2f}};
    // Waits until 0.6 s so that the spawn at 0.5 s has set the target; otherwise the first pass
    // would find nobody and end the roping for good.
    for (int i = 0; i < 4 && roping && elapsed > 0.6; ++i) {
        if (!world.hasPerson(target)) {
            roping = false;
            break;
        }
        // Drags start at 1.5, 2.6, 3.7 and 4.8 s and last 0.3 s each, so one is released well
        // before the next begins.
        const double d = 1.5 + 1.1 * i;
        if (crossed(d)) {
            // The cursor stays at zero throughout, so the aim comes from the camera: it looks
            // straight at the limb for the press, then at the corner for the rest of the drag.
            const glm::vec3 p = partOf(world, target, kParts[i]);
            world.setGodCamera(p + glm::vec3(0.0f, 3.0f, 0.4f), p);
            in.slot = 0;
            in.toolIndex = 4;
            in.primaryPressed = true;
            useHeld = true;
        } else if (elapsed > d && elapsed < d + 0.3) {
            world.setGodCamera(anchor + glm::vec3(0.0f, 6.0f, 0.2f), anchor + kCorners[i]);
        }
        if (crossed(d + 0.3)) useHeld = false;
    }
    // Falls after the second release (2.9 s) and before the third press (3.7 s).
    if (crossed(3.0)) shot("dos_sogas");
    // An overall view for the stretching, between the last release at 5.1 s and the chainsaw's
    // camera at 9.3 s.
    if (elapsed > 6.0 && elapsed < 9.2) world.setGodCamera(anchor + glm::vec3(0.0f, 5.0f, 3.5f), anchor);
    for (double t : {7.5, 9.0}) {
        if (!crossed(t)) continue;
        // With the person gone the distance prints as 0.00, since partOf would have no parts to
        // measure.
        const bool valid = world.hasPerson(target);
        std::printf("atar: t=%.1f sogas=%d tensas=%d, mano a pie opuesto=%.2f m, arrancados=%d, vivo=%d\n", elapsed,
                    world.ropeCount(), world.maxRopesOnOnePerson(),
                    valid ? glm::distance(partOf(world, target, 13), partOf(world, target, 5)) : 0.0f,
                    world.god.tornLimbCount, aliveValue(world, target));
    }
    if (crossed(9.0)) shot("estirado");
    if (crossed(9.3) && world.hasPerson(target) && target->parts[0] != nullptr)
        std::printf("motosierra: antes, voxeles de la cadera=%d\n", pelvisVoxels(world, target));
    // The pelvis is read again each frame so the aim follows the body as it moves. The tool is
    // chosen from 9.3 s, a moment before the press at 9.4 s.
    if (elapsed >= 9.3 && elapsed < 11.3 && world.hasPerson(target)) {
        const glm::vec3 pelvis = partOf(world, target, 0);
        // The aim point sweeps 0.22 m to either side along x, starting from the centre at 9.4 s.
        // One full sweep takes about 1.05 s (2 pi / 6), so the cut of 1.9 s goes across the hips
        // nearly twice.
        world.setGodCamera(pelvis + glm::vec3(0.0f, 3.5f, 2.0f),
                           pelvis + glm::vec3(0.22f * std::sin(6.0f * float(elapsed - 9.4)), 0.0f, 0.0f));
        in.slot = 0;
        in.toolIndex = 5;
        // The press lasts a single frame while the hold continues, as with a real mouse button.
        in.primaryPressed = crossed(9.4);
        useHeld = elapsed >= 9.4;
    }
    if (crossed(9.8)) {
        std::printf("motosierra: en marcha=%d, voxeles de la cadera=%d\n", world.god.chainsawInUse ? 1 : 0,
                    pelvisVoxels(world, target));
        shot("cortando");
    }
    if (crossed(11.3)) {
        // Released outside the cutting block, so the button also comes up when the person vanished
        // midway and that block no longer runs.
        useHeld = false;
        const bool valid = world.hasPerson(target);
        std::printf("motosierra: cortes=%d, arrancados=%d, cintura unida=%d, vivo=%d, sogas=%d\n",
                    world.god.chainsawCutCount, world.god.tornLimbCount,
                    valid ? (target->partJointed[1] ? 1 : 0) : -1, aliveValue(world, target), world.ropeCount());
    }
    if (crossed(12.3)) shot("partido");

    // Copied last, so that a press or release decided earlier in this frame already counts.
    in.primaryHeld = useHeld;
    if (world.isGodMode()) {
        world.god.input = in;
        world.selfTest.holdGodInput = true;
    }
    return elapsed > 12.6;
}

// Scenario test of small animals and god mode (empty test map):
//   "--smalltest"  a rabbit, a rat and a cat flee a noise; then god mode: a bear
//                  set down beside the civilians and a deer lifted by a grab hand.
bool smallTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P{0.0f}, F{0.0f, 0.0f, 1.0f}, S{1.0f, 0.0f, 0.0f};
    static Ref<Quadruped> rabbit, rat, cat, deer;
    static int standingBefore = 0;
    static bool toolHeld = false;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/small", shots, Invulnerable::Yes);

    if (crossed(0.5)) {
        P = world.playerPosition();
        const glm::vec3 v = world.viewDirection();
        // The tiny z term keeps normalize from dividing by zero when the view points straight up
        // or down; F then becomes (0, 0, 1).
        F = glm::normalize(glm::vec3(v.x, 0.0f, v.z) + glm::vec3(0.0f, 0.0f, 1e-6f));
        // F turned a quarter circle on the ground: (0, 0, 1) gives (-1, 0, 0). The animals stand
        // in a row along it, 0.8 m apart.
        S = glm::vec3(-F.z, 0.0f, F.x);
        // Moves the player 22 m back, so the animals spawn where he stood and he is not beside
        // them when they run.
        world.placePlayerLookingAt(P - 22.0f * F, P + glm::vec3(0.0f, 1.0f, 0.0f));
        const float h = std::atan2(S.x, S.z);
        rabbit = Ref<Quadruped>(world.spawnQuadruped(*rabbitSpecies(), P - 0.8f * S, h));
        rat = Ref<Quadruped>(world.spawnQuadruped(*ratSpecies(), P, h));
        cat = Ref<Quadruped>(world.spawnQuadruped(*catSpecies(), P + 0.8f * S, h));
    }
    if (elapsed < 0.6) return false;
    if (elapsed < 3.0) world.setFixedCamera(true, P - 1.6f * F + glm::vec3(0.0f, 0.45f, 0.0f), P + glm::vec3(0.0f, 0.12f, 0.0f));
    if (crossed(1.6)) shot("chicos");
    // The noise comes from 3 m behind the row; speeds and states are read 0.9 s later.
    if (crossed(2.0)) world.scareQuadrupeds(P - 3.0f * F, 10.0f);
    if (crossed(2.9)) {
        const auto speed = [](const Ref<Quadruped>& a) { return a ? a->speed : 0.0f; };
        const auto state = [](const Ref<Quadruped>& a) { return a ? a->state : -1; };
        // An animal that is gone counts as not standing, so 1 needs all three present and none
        // limp.
        const bool up = rabbit && !rabbit->limp && rat && !rat->limp && cat && !cat->limp;
        std::printf("chicos: conejo %.1f m/s (estado %d), rata %.1f m/s (estado %d), gato %.1f m/s (estado %d); "
                    "todos de pie=%d\n",
                    speed(rabbit), state(rabbit), speed(rat), state(rat), speed(cat), state(cat), up ? 1 : 0);
        world.setFixedCamera(false, glm::vec3(0.0f), glm::vec3(0.0f));
    }
    if (crossed(3.2)) world.setGodMode(true);
    // The steps below need god mode. Should it be off, the test still ends at its usual time.
    if (!world.isGodMode()) return elapsed > 11.2;

    GodInput in;
    in.slot = -1;
    in.toolIndex = -1;
    const glm::vec3 Q = world.playerPosition();
    // Filled in by personPartPosition, so it is read only where that call returned true.
    glm::vec3 X;
    // Aims the camera and presses a tool in one go. The hold stays on across frames until a later
    // step clears toolHeld.
    const auto use = [&](int category, int tool, const glm::vec3& at, const glm::vec3& from) {
        world.setGodCamera(from, at);
        in.slot = category;
        in.toolIndex = tool;
        in.primaryPressed = true;
        toolHeld = true;
    };
    if (crossed(3.6)) {
        if (world.personPartPosition(0, 0, X)) use(5, 6, X + glm::vec3(3.0f, -0.8f, 0.0f), X + glm::vec3(3.0f, 7.0f, 6.0f));
        // Counted in the frame of the press but before the input reaches the world at the end of
        // the function, so the bear has not yet affected the figure.
        standingBefore = 0;
        for (const PersonPtr& p : world.people.list) standingBefore += !p->dead && p->posture != PostureDown;
    }
    // Released after 0.1 s, which makes this a click and not a drag.
    if (crossed(3.7)) toolHeld = false;
    if (elapsed > 4.0 && elapsed < 9.5 && world.personPartPosition(0, 0, X))
        world.setGodCamera(X + glm::vec3(4.0f, 8.0f, 9.0f), X);
    if (crossed(8.0)) shot("oso_en_la_ronda");
    if (crossed(9.5)) {
        int alive = 0, standing = 0, bears = 0, hunting = 0;
        for (const PersonPtr& p : world.people.list) {
            alive += !p->dead;
            standing += !p->dead && p->posture != PostureDown;
        }
        for (const auto& a : world.animals.list) {
            if (a->species != bearSpecies()) continue;
            ++bears;
            // Dead or limp bears may still carry the hunting state, so they are left out of the
            // count.
            hunting += a->state == QuadHunt && !a->dead && !a->limp;
        }
        std::printf("dios: osos %d (cazando %d); civiles de pie %d de %d, vivos %d\n", bears, hunting, standing,
                    standingBefore, alive);
        deer = Ref<Quadruped>(world.spawnQuadruped(*deerSpecies(), Q + glm::vec3(18.0f, 0.0f, 18.0f), 0.0f));
    }
    // Pressed at the chest's own position; without a deer or its chest there is no press, and the
    // lift below does nothing.
    if (crossed(10.0) && deer && deer->parts[QuadChest] != nullptr) {
        const glm::vec3 D = world.physics.bodyPosition(deer->parts[QuadChest]->body);
        use(0, 0, D, D + glm::vec3(2.0f, 2.0f, 3.0f));
    }
    // Raises the cursor from the centre at one unit per second: 0.5 at 10.5 s, at most 0.8. The
    // log at 10.6 s is taken while the hand still holds.
    if (elapsed > 10.0 && elapsed < 10.8 && toolHeld) in.cursor.y = std::min(float(elapsed - 10.0), 0.8f);
    if (crossed(10.6)) {
        std::printf("dios: ciervo agarrado: manos=%d, de pie=%d, vivo=%d\n", world.godHandsInUse(),
                    deer ? (deer->limp ? 0 : 1) : -1, deer ? (deer->dead ? 0 : 1) : -1);
        shot("ciervo_en_la_mano");
    }
    if (crossed(10.8)) toolHeld = false;
    in.primaryHeld = toolHeld;
    world.god.input = in;
    world.selfTest.holdGodInput = true;
    return elapsed > 11.2;
}
