// Scenario tests of the player's own body (selftests/scripts/body_tests.h):
// prone and crawling, two dogs that lose their heads, a horse's jump and the
// fall from it; the third-person body running, braking, reloading, jumping
// and riding.
#include "selftests/scripts/body_tests.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <glm/glm.hpp>

#include "animals/Dog.h"
#include "animals/Quadruped.h"
#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {
constexpr int kRifle = 2;
constexpr float kDegrees = 57.29578f;

// An empty reference, or an animal the World no longer lists, gives nullptr. The horse is resolved
// again through here before its fields are read, so callers must test the result.
Quadruped* existing(World& world, const Ref<Quadruped>& animal) {
    return animal && world.hasQuadruped(animal.get()) ? animal.get() : nullptr;
}
// A gait that is neither walk nor trot reads as "galope".
const char* gaitWord(int gait) { return gait == GaitWalk ? "paso" : gait == GaitTrot ? "trote" : "galope"; }
}  // namespace

// Runs once per frame and returns false until 14.9 s. The statics carry the script from one call
// to the next, and nothing here resets them. The sections share one clock: prone until 3.6 s, dogs
// from 3.7 to 7.3 s, horse from 7.5 s, so moving one section's times can make it overlap its
// neighbour.
bool proneTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P0{0.0f}, F{0.0f, 0.0f, 1.0f}, S{1.0f, 0.0f, 0.0f}, Q{0.0f};
    static int dogsAtStart = 0;
    // closestDog starts huge so that the first measured distance replaces it; if no living dog is
    // ever measured, the huge value itself is printed.
    static float closestDog = 1e9f, saddleBase = 0.0f, rise = 0.0f;
    static bool airborne = false;
    static Ref<Quadruped> horse;
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/t5_", shots, Invulnerable::Yes);
    const glm::vec3 P = world.playerPosition();
    const glm::vec3 E = world.eyePosition();

    if (crossed(0.5)) {
        P0 = P;
        F = groundDirection(world.viewDirection());
        // A quarter turn in the ground plane: F = (0, 0, 1) gives S = (-1, 0, 0). The side cameras
        // and the dogs' sideways offsets are laid out along it.
        S = glm::vec3(-F.z, 0.0f, F.x);
        world.placePlayerLookingAt(P0 - 16.0f * F, P0 + 30.0f * F + glm::vec3(0.0f, 1.5f, 0.0f));
        world.setThirdPerson(true);
        world.setWeaponId(kRifle);
    }
    // P and E were read before the player was moved above, so the camera and the readings wait for
    // a later call with fresh positions.
    if (elapsed < 0.6) return false;
    const bool rolling = world.ragdollBody() != nullptr;
    const bool riding = world.ridingAnimal();
    // While the body rolls, the camera aims at the eye instead of at a point above the player's
    // position.
    const glm::vec3 T = rolling ? E : P + glm::vec3(0.0f, riding ? 0.8f : 0.7f, 0.0f);
    const float k = rolling || riding ? 7.0f : 4.0f;
    world.setFixedCamera(true, T + k * S + 0.5f * F + glm::vec3(0.0f, 0.8f, 0.0f), T);
    if (ctx.input != nullptr) {
        PlayerInput& input = *ctx.input;
        // Two crouch presses 0.15 s apart; the print at 2.5 s tells whether they left the player
        // prone.
        if (crossed(1.0) || crossed(1.15)) {
            input.crouchPressed = true;
            input.crouchHeld = true;
        }
        // The crawl outlasts the 2.5 s print, so the speed shown there is taken while the key is
        // still held.
        if (elapsed > 1.7 && elapsed < 2.6) input.moveZ = 1.0f;
        if (crossed(2.7)) input.jumpHeld = true;
        if (crossed(7.8)) input.interactPressed = true;
        // The gallop keys are sent only once mounted; if the mount at 7.8 s fails, the player does
        // not run off on foot.
        if (elapsed > 8.2 && elapsed < 11.0 && riding) {
            input.moveZ = 1.0f;
            input.sprintHeld = true;
        }
    }
    if (crossed(2.5)) {
        std::printf("prone: cuerpo a tierra=%d, ojos a %.2f m del piso, se arrastra a %.1f m/s\n", world.moves.prone ? 1 : 0,
                    E.y - P.y, glm::length(world.playerVelocity()));
        shot("cuerpo_a_tierra");
    }
    if (crossed(3.6))
        std::printf("prone: despues de saltar: cuerpo a tierra=%d, ojos a %.2f m\n", world.moves.prone ? 1 : 0, E.y - P.y);
    // Two dogs run at the player and lose their heads.
    if (crossed(3.7)) {
        world.spawnDog(P + 12.0f * F + 1.5f * S, false);
        world.spawnDog(P + 13.0f * F - 1.5f * S, true);
        dogsAtStart = world.countDogs(true);
    }
    // Gives a pointer into the World's own list, so it is fetched anew where needed and not
    // stored. Indices 0 and 1 mean the first two entries of that list, and a dog that is dead,
    // removed or without an animal reads as nullptr.
    const auto livingDog = [&](size_t i) -> const Dog* {
        if (i >= world.animals.dogs.size()) return nullptr;
        const Dog& dog = world.animals.dogs[i];
        return !dog.dead && !dog.removed && dog.animal ? &dog : nullptr;
    };
    if (elapsed > 3.8 && elapsed < 6.6) {
        for (size_t i = 0; i < 2; ++i)
            if (const Dog* dog = livingDog(i))
                closestDog = std::min(closestDog, glm::distance(P + glm::vec3(0.0f, 0.5f, 0.0f), dog->position));
    }
    if (crossed(4.5)) {
        // Overrides the side camera set earlier in this call; the next call puts that one back.
        // With dog 0 gone, the shot is taken from the side camera.
        if (const Dog* dog = livingDog(0))
            world.setFixedCamera(true, dog->position + 2.6f * S + glm::vec3(0.0f, 0.6f, 0.0f), dog->position);
        shot("perro_corriendo");
    }
    if (crossed(6.6)) {
        std::printf("perros: %d vivos de %d, llegaron hasta %.1f m del jugador, cuadrupedos en total %d\n",
                    world.countDogs(true), dogsAtStart, closestDog, world.countQuadrupeds(false));
        // This hits every quadruped listed, not just the two dogs, so the horse has to be spawned
        // later. The line above prints the count before the damage.
        for (const auto& animal : world.animals.list)
            if (animal) animal->carvePart(world, 3, 0.85f);
    }
    if (crossed(7.3)) std::printf("perros: despues de reventarles la cabeza: %d vivos\n", world.countDogs(true));
    // The horse: mounted, galloping, a jump, then a broken leg throws the rider.
    if (crossed(7.5)) {
        // The crawl has moved the player, so both start again from the mark, with the horse 1.8 m
        // ahead. The heading atan2(F.x, F.z) is 0 for F = (0, 0, 1) and a quarter turn for F = (1,
        // 0, 0).
        world.placePlayerLookingAt(P0 - 16.0f * F, P0 + 30.0f * F + glm::vec3(0.0f, 1.5f, 0.0f));
        horse = Ref<Quadruped>(world.spawnQuadruped(*horseSpecies(), P0 - 16.0f * F + 1.8f * F, std::atan2(F.x, F.z)));
    }
    Quadruped* h = existing(world, horse);
    if (crossed(9.3) && h != nullptr) {
        // The seat height is taken on the same call that presses jump. A base of 1.50 and a peak
        // of 2.10 would print as a rise of 0.60 m.
        saddleBase = h->seat.y;
        if (ctx.input != nullptr) ctx.input->jumpHeld = true;
    }
    if (elapsed > 9.3 && elapsed < 10.4 && h != nullptr) {
        rise = std::max(rise, h->seat.y - saddleBase);
        airborne = airborne || h->jumping;
    }
    if (crossed(9.65)) shot("salto");
    if (crossed(10.5) && h != nullptr) {
        std::printf("caballo: salto: estuvo en el aire=%d, la montura subio %.2f m\n", airborne ? 1 : 0, rise);
        // Marks the spot before the leg is carved, so that the last print can measure how far the
        // rider ended from it.
        Q = P;
        h->carvePart(world, 6, 0.7f);
    }
    if (crossed(10.8)) {
        std::printf("caida: rodando=%d (montado=%d)\n", rolling ? 1 : 0, riding ? 1 : 0);
        shot("caida");
    }
    if (crossed(11.4)) shot("rodando");
    if (crossed(14.6)) {
        std::printf("caida: termino: rodando=%d, quedo a %.1f m de donde lo voltearon, ojos a %.2f m del piso\n",
                    rolling ? 1 : 0, glm::length(P - Q), E.y - P.y);
    }
    if (elapsed > 14.9) {
        // The camera was fixed on each call, so it is released before the test reports that it is
        // done.
        fixedCameraOff(world);
        return true;
    }
    return false;
}

bool thirdPersonBodyTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P0{0.0f}, F{0.0f, 0.0f, 1.0f}, S{1.0f, 0.0f, 0.0f};
    static float maxLean = 0.0f, maxHeel = 0.0f, maxLanding = 0.0f;
    static bool magazine = false;
    static Ref<Quadruped> horse;
    const auto [c, world, elapsed, crossed, shot] = scriptFrame(ctx, clock, "/tp", shots);
    const glm::vec3 P = world.playerPosition();

    if (crossed(0.5)) {
        P0 = P;
        F = groundDirection(world.viewDirection());
        S = glm::vec3(-F.z, 0.0f, F.x);
        world.placePlayerLookingAt(P0 - 14.0f * F, P0 + 30.0f * F + glm::vec3(0.0f, 1.5f, 0.0f));
        world.setThirdPerson(true);
        world.setWeaponId(kRifle);
    }
    if (elapsed < 0.6) return false;
    const bool riding = world.ridingAnimal();
    world.setFixedCamera(true, P + (riding ? 6.5f : 4.2f) * S + 0.6f * F + glm::vec3(0.0f, 1.4f, 0.0f),
                         P + glm::vec3(0.0f, riding ? 0.6f : 1.0f, 0.0f));
    // These readings can peak between two prints, so the highest value seen so far is kept, and
    // the magazine flag stays set once seen.
    maxLean = std::max(maxLean, world.bodyLean());
    maxHeel = std::max(maxHeel, world.heelDig());
    maxLanding = std::max(maxLanding, world.landingAbsorb());
    magazine = magazine || world.magazineInHand();
    if (ctx.input != nullptr) {
        PlayerInput& input = *ctx.input;
        // The keys are let go at 3.0 s, so the shot at 3.1 s and the heel reading at 3.6 s come
        // after the braking has begun.
        if (elapsed > 1.0 && elapsed < 3.0) {
            input.moveZ = 1.0f;
            input.sprintHeld = true;
        }
        if (crossed(1.2)) input.sprintPressed = true;
        if (elapsed > 3.7 && elapsed < 4.0) input.fireHeld = true;
        if (crossed(4.1)) input.reloadPressed = true;
        if (elapsed > 6.7 && elapsed < 6.8) input.jumpHeld = true;  // a tenth of a second: the jump is taken on a sub-step
        if (crossed(8.0)) input.interactPressed = true;
        if (elapsed > 8.6 && elapsed < 11.0) {
            input.moveZ = 1.0f;
            input.sprintHeld = true;
        }
    }
    // Placed from the current position, because the run and the jump have carried the player away
    // from the mark. It must come before the interact press at 8.0 s.
    if (crossed(7.7)) horse = Ref<Quadruped>(world.spawnQuadruped(*horseSpecies(), P + 1.8f * F, std::atan2(F.x, F.z)));
    if (crossed(2.6)) {
        std::printf("tp: corriendo a %.1f m/s, inclinado %.0f grados\n", glm::length(world.playerVelocity()),
                    world.bodyLean() * kDegrees);
        shot("corriendo");
    }
    if (crossed(3.1)) shot("frenada");
    if (crossed(3.6))
        std::printf("tp: frenada: clavo los talones %.2f (0..1), inclinacion maxima %.0f grados\n", maxHeel, maxLean * kDegrees);
    if (crossed(4.9)) shot("recarga");
    if (crossed(6.6)) std::printf("tp: recarga: se vio el cargador en la mano=%d\n", magazine ? 1 : 0);
    // The jump taken at 6.7 s is still in the air at 7.6 s: the landing is read once it is down.
    if (crossed(8.1)) std::printf("tp: salto: absorbio la caida %.2f (0..1)\n", maxLanding);
    if (crossed(8.25)) shot("subiendo");
    if (crossed(9.4)) shot("trotando");
    if (crossed(10.6)) {
        // With the horse gone, the print falls back to 0.0 m/s and "-".
        const Quadruped* h = existing(world, horse);
        std::printf("tp: a caballo: montado=%d, %.1f m/s al %s\n", riding ? 1 : 0, h != nullptr ? h->speed : 0.0f,
                    h != nullptr ? gaitWord(h->gait) : "-");
        shot("galope");
    }
    if (elapsed > 11.2) {
        fixedCameraOff(world);
        return true;
    }
    return false;
}
