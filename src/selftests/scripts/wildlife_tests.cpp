// Scenario tests of the animals left to themselves and of riding:
// "--wildtest": predators and prey for 17 s (a bear and a deer, three wolves
// and two sheep, a boar and a soldier); "--deerforest": the forest map's own
// herds counted before and after a loud noise; "--horsetest": the player
// mounts, trots, gallops over a civilian, jumps, dismounts, mounts again and
// is thrown when the horse's leg breaks; "--cavalrytest": a mounted soldier
// charges, then its horse's leg breaks under it; "--hunttest": on the hunting
// map, a clean head shot on one deer, a wound and the finishing shot on another. They print what happened and
// save pictures; no verdicts here.
#include "selftests/scripts/wildlife_tests.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "animals/Dog.h"
#include "animals/Quadruped.h"
#include "modes/HuntMode.h"
#include "people/Person.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

// The checks run left to right, so an empty reference or an animal the world no longer holds is
// never asked whether it is dead. The result is an int for the %d printouts, and 0 covers three
// cases alike: no animal, an animal gone from the world, and a dead one.
int aliveOf(const World& world, const Ref<Quadruped>& a) { return a && world.hasQuadruped(a.get()) && !a->dead ? 1 : 0; }
// Being in the hunting state is not enough: an animal that died or went limp during a hunt may
// still carry that state, so both are ruled out.
int huntingOf(const Ref<Quadruped>& a) { return a && a->state == QuadHunt && !a->dead && !a->limp ? 1 : 0; }
float bloodOf(const Ref<Quadruped>& a) { return a ? a->health : 0.0f; }

// Reads the back of the people list, so it must be called straight after a spawn, before anything
// else can add a person. An empty list gives an empty reference, which the callers test before
// use.
Ref<Person> lastPerson(World& world) {
    return world.people.list.empty() ? Ref<Person>() : Ref<Person>(world.people.list.back().get());
}

// Makes one pass over the animal list, tallying behaviour states and keeping the highest speed and
// the smallest height above the ground. A single animal sunk into the terrain is enough to pull
// the clearance below zero. With no animals the clearance stays at its starting value of 1e9.
void printForestCensus(World& world, const char* label) {
    int states[5] = {0, 0, 0, 0, 0};
    float fastest = 0.0f, clearance = 1e9f;
    for (const auto& a : world.animals.list) {
        if (!a) continue;
        // The state is used as an array index, so a value outside 0 to 4 is skipped rather than
        // written past the five counters. State 4 is counted but does not appear in the printed
        // line.
        if (a->state >= 0 && a->state < 5) states[a->state] += 1;
        fastest = std::max(fastest, a->speed);
        // The ground is looked up from 1 m above the animal, so the query does not start at its
        // own position, which may lie at or slightly under the surface.
        clearance = std::min(clearance, a->position.y - world.terrain.groundBelow(a->position + glm::vec3(0.0f, 1.0f, 0.0f)));
    }
    std::printf("bosque %s: %d ciervos (pastan %d, pasean %d, atentos %d, huyen %d), el mas rapido %.1f m/s, despegue del piso %.2f m\n",
                label, world.countQuadrupeds(true), states[0], states[1], states[2], states[3], fastest, clearance);
}

}  // namespace

// ---------------------------------------------------------------------------
// Predators and prey
// ---------------------------------------------------------------------------
bool wildTest(ScenarioContext& context) {
    // The function is called again and again until it returns true, so whatever one step sets up
    // for a later one has to live in statics.
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 bearSpot{0.0f}, sheepSpot{0.0f}, boarSpot{0.0f};
    static Ref<Quadruped> bear, deer, sheep1, sheep2, boar;
    static Ref<Person> soldier;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/wild", shots, Invulnerable::Yes);

    if (crossed(0.5)) {
        const glm::vec3 P = world.playerPosition();
        // The player is moved 24 m away on both axes so that the animals deal with each other. The
        // nearest of them is then the first wolf, at (7, -12) from P, about 33 m away.
        placePlayer(world, P + glm::vec3(-24.0f, 0.0f, -24.0f), P);
        bearSpot = P + glm::vec3(14.0f, 0.0f, 14.0f);
        sheepSpot = P + glm::vec3(16.0f, 0.0f, -12.0f);
        boarSpot = P + glm::vec3(-6.0f, 0.0f, 16.0f);
        bear = spawnAnimal(world, bearSpecies(), bearSpot, 0.0f);
        deer = spawnAnimal(world, deerSpecies(), bearSpot + glm::vec3(0.0f, 0.0f, 9.0f), 0.0f);
        sheep1 = spawnAnimal(world, sheepSpecies(), sheepSpot, 0.0f);
        sheep2 = spawnAnimal(world, sheepSpecies(), sheepSpot + glm::vec3(2.0f, 0.0f, 1.0f), 1.0f);
        // The wolves start west of the sheep at offsets (-9, 0), (-10, 3) and (-11, 6). The flag
        // is set through the back of the dog list, so it depends on the spawn having succeeded;
        // otherwise it would land on an earlier dog or read an empty list.
        for (int i = 0; i < 3; ++i)
            if (world.spawnDog(sheepSpot + glm::vec3(-9.0f - float(i), 0.0f, 3.0f * float(i)), true))
                world.animals.dogs.back().territorial = true;  // they hunt the sheep while the player keeps away
        boar = spawnAnimal(world, boarSpecies(), boarSpot, 0.0f);
        world.spawnPerson(false, boarSpot + glm::vec3(0.0f, 0.05f, 10.0f), true, 0, -1);
        soldier = lastPerson(world);
        std::printf("salvaje: %d animales, %d lobos\n", world.countQuadrupeds(true), world.countDogs(true));
    }
    // The spots are filled in at 0.5 s; before that they are still zero and the camera would be
    // aimed at the map origin.
    if (elapsed < 0.6) return false;
    // The camera visits three scenes: the bear and deer until 4 s, the sheep until 14 s, then the
    // boar and soldier. The later time is tested first, since 15 s would also satisfy the 4 s
    // test. The sheep scene follows the first sheep while it lives and falls back to its spawn
    // spot, which also avoids reading a missing animal.
    glm::vec3 focus = bearSpot + glm::vec3(0.0f, 0.0f, 4.0f);
    if (elapsed >= 14.0) focus = boarSpot + glm::vec3(0.0f, 0.0f, 5.0f);
    else if (elapsed >= 4.0) focus = aliveOf(world, sheep1) ? sheep1->position : sheepSpot;
    fixedCameraOn(world, focus + glm::vec3(9.0f, 6.0f, -9.0f), focus + glm::vec3(0.0f, 0.6f, 0.0f));
    // Each picture time must stay inside its camera scene: 3.6 s comes before the switch at 4 s,
    // 6.6 and 12.5 s fall in the sheep scene, and 16.6 s in the boar scene.
    if (crossed(3.6)) shot("oso_y_ciervo");
    if (crossed(6.6)) shot("lobos_y_ovejas");
    if (crossed(12.5)) shot("lobos_cazando");
    if (crossed(16.6)) shot("soldado_y_jabali");
    if (crossed(17.0)) {
        std::printf("salvaje: oso caza=%d | ciervo vivo=%d sangre %.2f de pie=%d\n", huntingOf(bear), aliveOf(world, deer),
                    bloodOf(deer), standingOf(deer));
        std::printf("salvaje: lobos vivos=%d | ovejas: vivas %d y %d, sangre %.2f y %.2f\n", world.countDogs(true),
                    aliveOf(world, sheep1), aliveOf(world, sheep2), bloodOf(sheep1), bloodOf(sheep2));
        // For the soldier, -1 means there is no person to read, which keeps that apart from 0 for
        // dead or fallen.
        const Person* s = soldier.get();
        std::printf("salvaje: jabali vivo=%d sangre %.2f caza=%d | soldado vivo=%d de pie=%d dolor %.0f\n", aliveOf(world, boar),
                    bloodOf(boar), huntingOf(boar), s ? (s->dead ? 0 : 1) : -1, s ? (s->isStanding() ? 1 : 0) : -1,
                    s ? s->pain : -1.0f);
    }
    if (elapsed > 17.3) {
        fixedCameraOff(world);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Deer forest (the forest map's own herds)
// ---------------------------------------------------------------------------
bool deerForestTest(ScenarioContext& context) {
    static ScriptClock clock;
    static glm::vec3 firstStart{0.0f};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(context, clock, Invulnerable::Yes);
    // Taken afresh on each call, so the pointer is not kept between frames. The distance printed
    // at 6.5 s assumes that the same animal is still at the front of the list as at 3.0 s.
    const Quadruped* first = world.animals.list.empty() ? nullptr : world.animals.list.front().get();
    if (first != nullptr && elapsed > 2.0)
        fixedCameraOn(world, first->position + glm::vec3(4.5f, 1.8f, 3.0f), first->position + glm::vec3(0.0f, 0.7f, 0.0f));
    if (crossed(3.0)) {
        printForestCensus(world, "tranquilo");
        captureFrame(ctx, "/deerforest0.bmp");
        if (first != nullptr) firstStart = first->position;
    }
    // The noise starts 6 m to one side of the first animal, 0.3 s after the calm census, so that
    // census and the stored start position are undisturbed. The herd then has 3.2 s to react
    // before the second count.
    if (crossed(3.3) && first != nullptr) world.scareQuadrupeds(first->position + glm::vec3(6.0f, 0.0f, 0.0f), 200.0f);
    if (crossed(6.5)) {
        printForestCensus(world, "despues del tiro");
        // This is the straight line between start and end, so a deer that circles back reads less
        // than it ran.
        if (first != nullptr) std::printf("bosque: el primero corrio %.1f m\n", glm::distance(firstStart, first->position));
        captureFrame(ctx, "/deerforest1.bmp");
    }
    if (elapsed > 6.8) {
        fixedCameraOff(world);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Horse
// ---------------------------------------------------------------------------
bool horseTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P{0.0f}, F{0.0f, 0.0f, 1.0f}, S{-1.0f, 0.0f, 0.0f};
    static Ref<Quadruped> horse;
    static Ref<Person> civilian;
    static float healthBefore = 0.0f;
    // No invulnerability is requested here, unlike in the other tests that use pictures: the fall
    // at the end is judged by the player's health before and after.
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/horse", shots);
    PlayerInput& input = *ctx.input;

    if (crossed(0.5)) {
        P = world.playerPosition();
        const GroundAxes axes = groundAxes(world);
        F = axes.forward;
        S = axes.side;
        // The horse starts 10 m behind the player's original position and the civilian stands 2 m
        // past it, which gives a 12 m run-up. The heading comes from atan2(x, z), so a forward of
        // (0, 0, 1) gives 0 and (1, 0, 0) gives a quarter turn.
        const glm::vec3 L = P - 10.0f * F;
        placePlayer(world, L - 1.6f * S, L + 30.0f * F + glm::vec3(0.0f, 1.2f, 0.0f));
        horse = spawnAnimal(world, horseSpecies(), L, std::atan2(F.x, F.z));
        world.spawnPerson(false, P + 2.0f * F + glm::vec3(0.0f, 0.05f, 0.0f), false, 0, -1);
        civilian = lastPerson(world);
        // He waits in the horse's path facing it; left alone he would wander off
        // the line within 3 s, before the gallop reaches him.
        if (Person* c = civilian.get()) {
            c->hasLookPoint = true;
            c->lookPoint = glm::vec2(L.x, L.z);
        }
        std::printf("caballo: creado, montable=%d, hay uno para montar cerca=%d\n", int(horseSpecies()->rideable), 1);
    }
    if (elapsed < 0.6) return false;
    // This check has to come before the reference below is taken, because everything after it
    // reads the horse directly. The camera is released in the early ending too, since the horse
    // may vanish while a fixed view is on.
    if (!horse || !world.hasQuadruped(horse.get())) {
        // Without its horse the run still ends on time, saying so.
        if (elapsed > 11.3) {
            std::printf("caballo: no hay caballo\n");
            fixedCameraOff(world);
            return true;
        }
        return false;
    }
    Quadruped& h = *horse.get();
    // Read once at the top of the frame, so a press of the interact key made further down shows
    // only in a later reading. That is why each mounting or dismounting is checked about half a
    // second afterwards.
    const bool mounted = world.ridingAnimal();
    if (elapsed > 1.0 && elapsed < 1.8) fixedCameraOn(world, h.position + 5.0f * S + glm::vec3(0.0f, 1.6f, 0.0f), h.position + glm::vec3(0.0f, 1.1f, 0.0f));
    if (crossed(1.6)) shot("parado");
    if (crossed(1.8)) {
        fixedCameraOff(world);
        input.interactPressed = true;
    }
    if (crossed(2.2))
        std::printf("caballo: montado=%d, ojos a %.2f m del piso (la montura a %.2f)\n", mounted ? 1 : 0,
                    world.eyePosition().y - h.position.y, h.seat.y - h.position.y);
    // Forward is held from 2.3 to 7 s and sprint is added at 4 s. The reading at 3.8 s therefore
    // catches the pace without sprint, and the one at 5.6 s comes after 1.6 s of sprinting.
    if (elapsed > 2.3 && elapsed < 7.0) input.moveZ = 1.0f;
    if (elapsed > 4.0 && elapsed < 7.0) input.sprintHeld = true;
    if (crossed(3.8)) {
        std::printf("caballo: al %s a %.1f m/s\n", gaitName(h.gait), h.speed);
        shot("trote_desde_arriba");
    }
    if (crossed(5.6)) {
        std::printf("caballo: al %s a %.1f m/s, jugador a %.1f m/s\n", gaitName(h.gait), h.speed, glm::length(world.player.velocity));
        shot("galope_desde_arriba");
    }
    if (crossed(6.0)) input.jumpHeld = true;
    if (elapsed > 6.0 && elapsed < 6.8) fixedCameraOn(world, h.position + 6.0f * S + glm::vec3(0.0f, 1.4f, 0.0f), h.position + glm::vec3(0.0f, 1.2f, 0.0f));
    // The words for rising and falling come from the script's timing; only the jumping flag is
    // read from the horse. If the jump's duration changes, the times 6.2 and 6.65 s have to move
    // with it.
    if (crossed(6.2)) {
        std::printf("caballo: saltando=%d subiendo\n", h.jumping ? 1 : 0);
        shot("salto_subiendo");
    }
    if (crossed(6.65)) {
        std::printf("caballo: saltando=%d bajando\n", h.jumping ? 1 : 0);
        shot("salto_bajando");
    }
    if (crossed(6.8)) fixedCameraOff(world);
    if (crossed(7.4)) {
        const Person* c = civilian.get();
        std::printf("caballo: el civil del camino: de pie=%d (0 = lo atropello)\n",
                    c != nullptr && world.hasPerson(civilian) ? (c->isStanding() ? 1 : 0) : -1);
    }
    if (crossed(8.6)) {
        fixedCameraOn(world, h.position + 5.5f * S + 1.5f * F + glm::vec3(0.0f, 1.8f, 0.0f), h.position + glm::vec3(0.0f, 1.3f, 0.0f));
        shot("jinete");
    }
    if (crossed(8.8)) {
        fixedCameraOff(world);
        input.interactPressed = true;
    }
    if (crossed(9.2))
        std::printf("caballo: se bajo: montado=%d, a %.1f m del caballo\n", mounted ? 1 : 0,
                    glm::distance(world.playerPosition(), h.position));
    // Health is noted before the leg breaks at 10 s, to be compared with the value at 11 s.
    if (crossed(9.4)) {
        input.interactPressed = true;
        healthBefore = world.player.hudHealth;
    }
    if (crossed(9.9))
        std::printf("caballo: otra vez arriba: montado=%d, caballo en (%.0f, %.0f), mapa +-%.0f\n", mounted ? 1 : 0,
                    h.position.x, h.position.z, world.scenario.halfMapSize);
    // The reading at 9.9 s has to show the player mounted first; otherwise not being mounted at 11
    // s would say nothing about being thrown.
    if (crossed(10.0)) h.carvePart(world, 6, 0.7f);
    if (crossed(11.0))
        std::printf("caballo: pata rota: montado=%d (tiene que salir despedido), caballo de pie=%d, salud %.0f -> %.0f\n",
                    mounted ? 1 : 0, standingOf(horse), healthBefore, world.player.hudHealth);
    // No camera needs releasing here, as the last fixed view was ended at 8.8 s.
    return elapsed > 11.3;
}

// ---------------------------------------------------------------------------
// Cavalry
// ---------------------------------------------------------------------------
bool cavalryTest(ScenarioContext& context) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P{0.0f}, F{0.0f, 0.0f, 1.0f}, S{-1.0f, 0.0f, 0.0f};
    static Ref<Person> rider;
    static Ref<Quadruped> horse;
    static float closestCharge = 1e9f, topSpeed = 0.0f;
    const auto [ctx, world, elapsed, crossed, shot] = scriptFrame(context, clock, "/cav", shots, Invulnerable::Yes);

    if (crossed(0.5)) {
        P = world.playerPosition();
        const GroundAxes axes = groundAxes(world);
        F = axes.forward;
        S = axes.side;
        // The player goes 10 m back and the rider 12 m forward, so the charge starts from 22 m.
        placePlayer(world, P - 10.0f * F, P + 20.0f * F + glm::vec3(0.0f, 1.5f, 0.0f));
        Person* r = world.spawnRider(P + 12.0f * F, -1, 0);
        rider = Ref<Person>(r);
        // The horse gets its own reference because the rider's mount link is expected to end with
        // the fall, and the horse is still filmed and read after that.
        if (r != nullptr) horse = r->mount;
        std::printf("caballeria: jinete creado=%d, montado=%d\n", rider ? 1 : 0, horse ? 1 : 0);
    }
    // One return serves two cases: before 0.6 s it gives false and the script waits, while a
    // missing rider or horse ends the run once 1 s has passed.
    if (elapsed < 0.6 || !rider || !horse) {
        if (elapsed > 1.0) fixedCameraOff(world);
        return elapsed > 1.0;
    }
    const bool riderHere = world.hasPerson(rider);
    const bool horseHere = world.hasQuadruped(horse.get());
    if (horseHere) {
        // The extremes are gathered on every frame the horse exists, so the line printed at 4.5 s
        // covers the whole charge and not just that moment.
        closestCharge = std::min(closestCharge, glm::distance(world.playerPosition(), horse->position));
        topSpeed = std::max(topSpeed, horse->speed);
        fixedCameraOn(world, horse->position + 6.5f * S + glm::vec3(0.0f, 1.8f, 0.0f), horse->position + glm::vec3(0.0f, 1.3f, 0.0f));
    }
    if (crossed(2.0)) shot("jinete");
    if (crossed(4.5)) {
        std::printf("caballeria: cargo hasta %.1f m del jugador, velocidad maxima %.1f m/s, sigue montado=%d\n", closestCharge,
                    topSpeed, riderHere && rider->mount ? 1 : 0);
        shot("carga");
    }
    // The leg breaks only after the charge has been reported, so the fall cannot affect those
    // readings. The outcome is read 1.5 s later, with -1 for a rider or horse no longer in the
    // world.
    if (crossed(5.0) && horseHere) horse->carvePart(world, 6, 0.7f);
    if (crossed(5.5)) shot("caida");
    if (crossed(6.5))
        std::printf("caballeria: caballo de pie=%d, jinete montado=%d, jinete de pie=%d, vivo=%d\n",
                    horseHere ? standingOf(horse) : -1, riderHere ? (rider->mount ? 1 : 0) : -1,
                    riderHere ? (rider->isStanding() ? 1 : 0) : -1, riderHere ? (rider->dead ? 0 : 1) : -1);
    if (elapsed > 6.8) {
        fixedCameraOff(world);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Hunting (map kind 18)
// ---------------------------------------------------------------------------
namespace {

// A negative first hit time means the animal was never hit. For a dead animal the count stops at
// its death: hit at 2.5 and dead at 8.0 gives 5.5 however late it is asked, while a living one
// keeps counting with its age.
float sufferingOf(const Quadruped& a) {
    if (a.firstHitTime < 0.0f) return 0.0f;
    return (a.dead ? a.deathTime : a.age) - a.firstHitTime;
}

void printWounded(World& world, const Ref<Quadruped>& wounded) {
    if (!wounded || !world.hasQuadruped(wounded.get())) return;
    const Quadruped& a = *wounded.get();
    std::printf("caza: el herido: vivo=%d sangre %.3f sufre hace %.1f s de pie=%d\n", a.dead ? 0 : 1, a.health,
                sufferingOf(a), a.limp ? 0 : 1);
}

// A weapon that is not owned counts as 0 whatever its magazine holds. A negative reserve is taken
// as 0, so 5 in the magazine with a reserve of -1 gives 5. The index is not checked, so callers
// must pass a valid one.
int ammoOf(const World& world, int weapon) {
    if (!world.weapons.ownedWeapons[size_t(weapon)]) return 0;
    return world.weapons.magazine[size_t(weapon)] + std::max(world.weapons.reserve[size_t(weapon)], 0);
}

}  // namespace

bool huntTest(ScenarioContext& context) {
    static ScriptClock clock;
    static Ref<Quadruped> cleanTarget, woundedTarget;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(context, clock);
    // The cast gives null both for another mode and for no mode at all, and the run then ends at
    // once, since the scores below can only be read from this mode.
    const HuntMode* hunt = dynamic_cast<const HuntMode*>(world.gameMode());
    if (hunt == nullptr) {
        std::printf("caza: el modo no esta activo\n");
        return true;
    }
    if (crossed(2.0)) {
        int deer = 0, boars = 0, bears = 0;
        float nearest = 1e9f;
        const glm::vec3 p = world.playerPosition();
        std::vector<Quadruped*> herd;
        for (const auto& a : world.animals.list) {
            if (!a) continue;
            nearest = std::min(nearest, glm::distance(p, a->position));
            if (a->species == deerSpecies()) {
                deer += 1;
                herd.push_back(a.get());
            }
            boars += a->species == boarSpecies();
            bears += a->species == bearSpecies();
        }
        // The two deer farthest from any predator: a deer a wolf bites is the
        // wolf's kill, not the hunter's, and the run reads the hunter's score.
        const auto predatorDistance = [&world](const Quadruped& deer) {
            float d = 1e9f;
            for (const auto& a : world.animals.list) {
                if (a && !a->dead && a->species->aggressive) d = std::min(d, glm::distance(a->position, deer.position));
            }
            return d;
        };
        std::stable_sort(herd.begin(), herd.end(), [&predatorDistance](const Quadruped* a, const Quadruped* b) {
            return predatorDistance(*a) > predatorDistance(*b);
        });
        // A herd of one gives only the clean target, and an empty herd neither; the later steps
        // test each reference before using it.
        if (herd.size() > 0) cleanTarget = Ref<Quadruped>(herd[0]);
        if (herd.size() > 1) woundedTarget = Ref<Quadruped>(herd[1]);
        std::printf("caza: %d ciervos, %d jabalies, %d osos, %d lobos; el mas cercano a %.0f m; balas del rifle %d, de la pistola %d\n",
                    deer, boars, bears, world.countDogs(true), nearest, ammoOf(world, 3), ammoOf(world, 0));
        captureFrame(ctx, "/hunt0.bmp");
    }
    // The wounds are applied directly to the body part, without firing a weapon, so aim plays no
    // role. The head takes 0.9 for the clean kill and the rear only 0.02, meant to leave the
    // second deer alive for the finishing shot.
    if (crossed(2.5)) {
        if (cleanTarget) cleanTarget->carvePart(world, QuadHead, 0.9f);
        if (woundedTarget) woundedTarget->carvePart(world, QuadRear, 0.02f);
    }
    if (crossed(3.5)) {
        printWounded(world, woundedTarget);
        std::printf("caza: despues del tiro limpio: presas %d, limpias %d, puntos %d\n", hunt->prey, hunt->cleanShots, hunt->score);
    }
    // Read just before the finishing shot, 5.4 s after the wound, to show the deer's state while
    // it may still be alive.
    if (crossed(7.9)) printWounded(world, woundedTarget);
    // The deer may have left the world in the 5.5 s since it was wounded, so its presence is
    // checked again before it is touched.
    if (crossed(8.0) && woundedTarget && world.hasQuadruped(woundedTarget.get())) woundedTarget->carvePart(world, QuadHead, 0.9f);
    if (crossed(9.0))
        std::printf("caza: despues del segundo: presas %d, limpias %d, puntos %d\n", hunt->prey, hunt->cleanShots, hunt->score);
    return elapsed > 9.3;
}
