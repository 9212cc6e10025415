// Scenario test of god mode's powers on the four-legged animals (empty test map):
//   "--animalpowertest"  lightning on a deer, ice on a cow, a blast beside a sheep,
//                        a black hole beside a pig and fear beside a horse, each
//                        aimed through the god camera's input as a mouse would,
//                        with what each animal did printed. No verdicts here.
// The run cannot end while god mode is off: its timeout reports that failure.
#include "selftests/scripts/god_power_tests.h"

#include <algorithm>
#include <cstdio>

#include "animals/AnimalKinds.h"
#include "animals/Quadruped.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/World.h"

namespace {

// Tool (category, tool) used at Q from 5 m back, 6 m up and 5 m aside: Q lies
// under the screen centre, where the cleared input's cursor is.
void aimGodTool(World& world, GodInput& in, bool& held, const glm::vec3& Q, int category, int tool) {
    world.setGodCamera(Q + glm::vec3(-5.0f, 6.0f, 5.0f), Q);
    in.slot = category;
    in.toolIndex = tool;
    in.primaryPressed = true;
    held = true;
}

}  // namespace

bool animalPowerTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P{0.0f}, sheepStart{0.0f}, pigStart{0.0f}, horseStart{0.0f};
    static Ref<Quadruped> deer, cow, sheep, pig, horse;
    static bool sheepFell = false, pigLostFooting = false, toolHeld = false;
    static float sheepFlight = 0.0f, pigMoved = 0.0f;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/apower", shots, Invulnerable::Yes);

    if (crossed(0.5)) {
        P = world.playerPosition();
        world.setGodMode(true);
        deer = spawnAnimal(world, deerSpecies(), P + glm::vec3(16.0f, 0.0f, 0.0f));
        cow = spawnAnimal(world, cowSpecies(), P + glm::vec3(16.0f, 0.0f, 8.0f));
        sheep = spawnAnimal(world, sheepSpecies(), P + glm::vec3(16.0f, 0.0f, 16.0f));
        pig = spawnAnimal(world, pigSpecies(), P + glm::vec3(16.0f, 0.0f, -10.0f));
        horse = spawnAnimal(world, horseSpecies(), P + glm::vec3(4.0f, 0.0f, -18.0f));
    }
    if (elapsed < 0.6 || !world.isGodMode()) return false;

    GodInput in;
    in.primaryHeld = toolHeld;
    if (crossed(1.2) && deer) aimGodTool(world, in, toolHeld, deer->position + glm::vec3(0.0f, 0.5f, 0.0f), 2, 0);
    if (crossed(1.9)) {
        std::printf("poderes: rayo al ciervo: de pie=%d convulsiona=%d vivo=%d\n", standingOf(deer),
                    deer && deer->agonyTime > 0.0f ? 1 : 0, aliveOf(deer));
        shot("rayo");
    }
    if (crossed(2.2) && cow && cow->parts[QuadChest] != nullptr)
        aimGodTool(world, in, toolHeld, world.physics.bodyPosition(cow->parts[QuadChest]->body), 2, 2);
    if (crossed(2.9)) {
        std::printf("poderes: hielo a la vaca: congelada=%d vivo=%d\n", cow && cow->frozen ? 1 : 0, aliveOf(cow));
        shot("hielo");
    }
    if (crossed(3.2) && sheep) {
        sheepStart = sheep->position;
        aimGodTool(world, in, toolHeld, sheepStart + glm::vec3(2.2f, 0.0f, 0.0f), 2, 3);
    }
    if (elapsed > 3.2 && elapsed < 9.5 && sheep) {
        sheepFlight = std::max(sheepFlight, glm::distance(sheepStart, sheep->position));
        if (sheep->limp) sheepFell = true;
    }
    if (crossed(3.6)) shot("explosion");
    if (crossed(4.2) && pig) {
        pigStart = pig->position;
        aimGodTool(world, in, toolHeld, pigStart + glm::vec3(3.0f, 1.2f, 0.0f), 2, 6);
    }
    if (elapsed > 4.2 && elapsed < 9.5 && pig) {
        pigMoved = std::max(pigMoved, glm::distance(pigStart, pig->position));
        if (pig->limp) pigLostFooting = true;
    }
    if (crossed(5.6)) shot("agujero");
    if (crossed(6.2) && horse) {
        horseStart = horse->position;
        aimGodTool(world, in, toolHeld, horseStart + glm::vec3(1.5f, 0.0f, 0.0f), 4, 0);
    }
    for (double release : {1.3, 2.3, 3.3, 4.3, 6.3})
        if (crossed(release)) toolHeld = false;
    in.primaryHeld = toolHeld;
    if (crossed(9.5)) {
        std::printf("poderes: ciervo electrocutado: vivo=%d\n", aliveOf(deer));
        std::printf("poderes: explosion: la oveja cayo=%d, volo %.1f m, vivo=%d, de pie ahora=%d\n", sheepFell ? 1 : 0,
                    sheepFlight, aliveOf(sheep), standingOf(sheep));
        std::printf("poderes: agujero negro: el cerdo perdio pie=%d, se movio %.1f m, vivo=%d\n", pigLostFooting ? 1 : 0,
                    pigMoved, aliveOf(pig));
        std::printf("poderes: miedo: el caballo se alejo %.1f m (estado %d)\n",
                    horse ? glm::distance(horseStart, horse->position) : 0.0f, horse ? horse->state : -1);
    }
    world.god.input = in;
    world.selfTest.holdGodInput = true;
    return elapsed > 9.8;
}
