// Inline scripts of the weapons that do more than put a bullet through a target:
// launcher grenades among zombies, the freeze ray and the shot that shatters,
// saw blades, the railgun's row of people, the bloodied bat, a point-blank
// shotgun blast, thrown knives, the harpoon's grapple and hook, and a tour of
// the double barrel, the crossbow, the minigun and the molotov.
#include "app/scripts/exotic_weapon_scripts.h"

#include <array>
#include <cmath>
#include <cstdio>

#include <glm/glm.hpp>

#include "selftests/script_timing.h"
#include "selftests/script_toolkit.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

// Each script plays one scene a frame at a time: it is called again and again, returns false while
// the scene runs and true once its time limit has passed. One-off steps hang on crossed(seconds),
// lasting ones on a window of elapsed. Whatever a later step needs, such as the start position, a
// held person or a timer, lives in static locals, which are not reset here. Pictures come either
// from shot(), with its counter and file prefix, or from stagedCapture() with a list of times.
// Shots at a body part first ask partOf or partAt whether the part is still there.
constexpr int kPistol = 0, kShotgun = 1, kLauncher = 4, kBat = 8, kDouble = 10, kMinigun = 11, kCrossbow = 12,
              kMolotov = 13, kHarpoon = 14, kKnives = 15, kRailgun = 17, kSawBlades = 18, kFreezer = 20;
// Indexes into Person::parts; bodyPartPosition takes the same numbers.
constexpr int kPelvis = 0, kChest = 2, kHead = 3;

// The person's part while it still has a body. A lost part reads as the world's
// origin, and a shot aimed there would fly off across the map: it is skipped.
bool partAt(const World& world, const Person* person, int part, glm::vec3& at) {
    // On false the output is left untouched, and callers pass an uninitialised vector, so they may
    // read it only after a true result.
    if (person == nullptr || !person->hasAnyPart()) return false;
    const VoxelObject* object = person->parts[size_t(part)];
    if (object == nullptr || object->destroyed) return false;
    at = world.bodyPartPosition(person, part);
    return true;
}

// The same for a person the script holds, while the World still has it.
bool partOf(World& world, const Ref<Person>& person, int part, glm::vec3& at) {
    // The hold check has to come first: only a person the World still has may be dereferenced by
    // partAt.
    return holdsPerson(world, person) && partAt(world, person.get(), part, at);
}

}  // namespace

// Counts the projectiles stuck soon after a grenade hits a close group, and again more than 12 s
// later, so the two printed lines can be compared.
bool stickScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P0{0.0f}, D{0.0f, 0.0f, -1.0f};
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/stick", shots, Invulnerable::Yes);

    if (crossed(0.3)) {
        P0 = world.playerPosition();
        D = groundDirection(world.viewDirection());
        // Distance grows along the view while the sideways step is along world x: the three stand
        // 2.5, 2.9 and 3.3 m ahead, shifted by -0.3, 0 and 0.3 m. The grenade's aim, 3 m ahead,
        // falls among them.
        for (int i = 0; i < 3; ++i)
            world.spawnPerson(true, P0 + (2.5f + 0.4f * float(i)) * D + glm::vec3(0.3f * float(i) - 0.3f, 0.0f, 0.0f), false,
                              0, -1);
    }
    if (crossed(0.8)) {
        shootAt(world, P0 + 3.0f * D + glm::vec3(0.0f, 0.6f, 0.0f), kLauncher);
    }
    if (crossed(1.6)) {
        std::printf("pegados=%d total=%d\n", world.stuckProjectileCount(), world.projectileTotal());
        world.setFixedCamera(true, P0 - 0.5f * D + glm::vec3(0.0f, 1.7f, 0.0f), P0 + 4.0f * D + glm::vec3(0.0f, 1.5f, 0.0f));
    }
    if (crossed(1.8)) shot();
    // The scene runs on to 14.3 s so that this second count is still reached.
    if (crossed(14.0)) std::printf("despues: pegados=%d\n", world.stuckProjectileCount());
    return elapsed > 14.3;
}

// Holds the freeze ray on one civilian until he is frozen, then fires a single pistol shot at the
// place where he stood and counts the frozen and the shattered before and after.
bool freezeScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P0{0.0f};
    static Ref<Person> target;
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/freeze", shots, Invulnerable::Yes);

    if (crossed(0.3)) {
        P0 = world.playerPosition();
        target = spawnHeldPerson(world, false, P0 + glm::vec3(0.0f, 0.0f, -4.0f), false);
    }
    glm::vec3 chest;
    // Fires on every frame of the two-second window and stops as soon as the target is frozen. The
    // order matters: holdsPerson guards the read of frozen, and chest is filled only when partOf
    // succeeds.
    if (elapsed > 0.6 && elapsed < 2.6 && holdsPerson(world, target) && !target->frozen &&
        partOf(world, target, kChest, chest)) {
        shootAt(world, chest, kFreezer);
    }
    if (crossed(2.8)) {
        std::printf("congelados=%d\n", world.countFrozen());
        world.setFixedCamera(true, P0 + glm::vec3(1.8f, 1.5f, -2.2f), P0 + glm::vec3(0.0f, 1.0f, -4.0f));
    }
    if (crossed(3.0)) shot();
    if (crossed(3.3)) {
        world.setFixedCamera(false, glm::vec3(0.0f), glm::vec3(0.0f));
        // The aim is a fixed point 1.2 m above the spawn place, not the chest looked up through
        // partOf, so it does not follow a target that has moved.
        shootAt(world, P0 + glm::vec3(0.0f, 1.2f, -4.0f), kPistol);
    }
    if (crossed(3.45)) {
        // Same camera place as before the shot but looking 0.2 m lower, set in the same frame as
        // the picture, 0.15 s after the bullet.
        world.setFixedCamera(true, P0 + glm::vec3(1.8f, 1.5f, -2.2f), P0 + glm::vec3(0.0f, 0.8f, -4.0f));
        shot();
    }
    if (crossed(4.0)) std::printf("hechos_añicos=%d congelados=%d\n", world.shatteredCount(), world.countFrozen());
    return elapsed > 4.3;
}

// Sends one blade down a file of three civilians and a second one low and to the side, then prints
// the cuts, the stuck blades and the survivors.
bool sawScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P0{0.0f};
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/saw", shots, Invulnerable::Yes);

    if (crossed(0.3)) {
        P0 = world.playerPosition();
        // All three share the player's x, so a blade aimed at the middle one, 7 m away, flies
        // along the whole file.
        for (const float z : {-5.0f, -7.0f, -9.0f}) world.spawnPerson(false, P0 + glm::vec3(0.0f, 0.0f, z), false, 0, -1);
    }
    if (crossed(1.0)) {
        shootAt(world, P0 + glm::vec3(0.0f, 1.25f, -7.0f), kSawBlades);
    }
    // The camera is set again on each frame of the window, which covers the picture at 1.25 s. At
    // 1.6 s the first condition is already false, so the else branch gets its one chance to
    // release the camera.
    if (elapsed > 1.05 && elapsed < 1.6) world.setFixedCamera(true, P0 + glm::vec3(3.0f, 1.6f, -3.0f), P0 + glm::vec3(0.0f, 1.0f, -7.0f));
    else if (crossed(1.6)) world.setFixedCamera(false, glm::vec3(0.0f), glm::vec3(0.0f));
    if (crossed(1.25)) shot();
    if (crossed(2.0)) {
        // Aimed 3 m beside the file and at the height the civilians were spawned at, not at a
        // body.
        shootAt(world, P0 + glm::vec3(3.0f, 0.0f, -6.0f), kSawBlades);
    }
    if (crossed(3.5)) {
        std::printf("cortes=%d clavadas=%d vivos=%d\n", world.sawCutCount(), world.stuckBladeCount(), world.livingPeopleCount());
        world.setFixedCamera(true, P0 + glm::vec3(2.5f, 1.8f, -2.0f), P0 + glm::vec3(0.0f, 0.3f, -7.0f));
    }
    if (crossed(3.7)) shot();
    return elapsed > 4.0;
}

// Fires one rail shot along a row of three civilians standing to the player's right, and prints
// the bodies and walls pierced.
bool railScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P0{0.0f}, R{1.0f, 0.0f, 0.0f};
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/rail", shots, Invulnerable::Yes);

    if (crossed(0.3)) {
        P0 = world.playerPosition();
        const glm::vec3 D = groundDirection(world.viewDirection());
        // Forward cross up gives the player's right: a view along (0, 0, -1) yields (1, 0, 0). The
        // row therefore stands to the side of the starting view, at 3.5, 5.5 and 7.5 m.
        R = glm::normalize(glm::cross(D, glm::vec3(0.0f, 1.0f, 0.0f)));
        for (const float k : {3.5f, 5.5f, 7.5f}) world.spawnPerson(false, P0 + k * R, false, 0, -1);
    }
    if (crossed(1.4)) {
        std::printf("antes: vivos=%d\n", world.livingPeopleCount());
        shootAt(world, P0 + 5.0f * R + glm::vec3(0.0f, 1.25f, 0.0f), kRailgun);
        // Read in the same frame as the shot, so the line tells only what the shot has done at
        // once; the living are counted again at 3.5 s.
        std::printf("paredes=%d cuerpos=%d vivos=%d\n", world.railWallsPierced(), world.railBodiesPierced(),
                    world.livingPeopleCount());
    }
    // The camera sits 0.3 m behind the player on the row's axis and looks along it. It is released
    // at 3.0 s, so the second picture, at 3.8 s, is taken without it.
    if (elapsed > 1.45 && elapsed < 3.0)
        world.setFixedCamera(true, P0 - 0.3f * R + glm::vec3(0.0f, 1.9f, 0.0f), P0 + 5.0f * R + glm::vec3(0.0f, 1.2f, 0.0f));
    if (crossed(1.6)) shot();
    if (crossed(3.0)) world.setFixedCamera(false, glm::vec3(0.0f), glm::vec3(0.0f));
    if (crossed(3.5)) std::printf("despues: vivos=%d\n", world.livingPeopleCount());
    if (crossed(3.8)) shot();
    return elapsed > 4.2;
}

// Keeps swinging the bat at a close zombie, replacing it when no living one is left to hit, then
// prints how much blood the bat carries.
bool bloodGunScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static int shots = 0;
    static glm::vec3 P0{0.0f};
    static RapidFire swings{1.0};
    const auto [ctx, world, elapsed, crossed, shot] =
        scriptFrame(frame.scenario, clock, "/bloodgun", shots, Invulnerable::Yes);

    if (crossed(0.3)) {
        P0 = world.playerPosition();
        world.spawnPerson(true, P0 + glm::vec3(0.0f, 0.0f, -1.3f), false, 0, -1);
    }
    if (elapsed < 5.5 && swings.due(elapsed, 0.7)) {
        glm::vec3 part;
        // The pelvis is tried only when no living chest is found. If neither is, this turn spawns
        // a new zombie instead of swinging, and the next turn can hit it.
        if (world.nearestLivingPartPosition(kChest, part) || world.nearestLivingPartPosition(kPelvis, part)) {
            shootAt(world, part, kBat);
        } else {
            world.spawnPerson(true, P0 + glm::vec3(0.3f, 0.0f, -1.3f), false, 0, -1);
        }
    }
    // Swings stop at 5.5 s, so the bat's blood is read after the last blow; the view is turned
    // here, 0.4 s ahead of the picture.
    if (crossed(6.2)) {
        world.lookAtPoint(P0 + glm::vec3(0.0f, 1.2f, -3.0f));
        std::printf("sangre en el bate=%.2f\n", double(world.weaponBlood(kBat)));
    }
    if (crossed(6.6)) shot();
    return elapsed > 7.0;
}

bool splatScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static Ref<Person> target;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(0.3)) target = spawnHeldPerson(world, false, world.playerPosition() + glm::vec3(0.0f, 0.0f, -1.6f), false);
    glm::vec3 chest;
    if (crossed(0.8) && partOf(world, target, kChest, chest)) {
        shootAt(world, chest, kShotgun);
    }
    // These times must match the two crossed() calls below, or the printed lines would no longer
    // describe the pictures.
    static constexpr std::array<double, 2> kShots = {1.0, 2.5};
    if (crossed(1.0) || crossed(2.5)) {
        // This run is otherwise told only by its two pictures, which no check can
        // read: the line says what they show, the blast's blood on the lens (a
        // drop lives 2.5 s at least) and the blood the man it hit has lost.
        const bool held = holdsPerson(world, target);
        // Once the World no longer has the man, both his values print as zero.
        std::printf("salpicadura t=%.1f: lente con sangre=%d civil vivo=%d sangre %.1f L\n", elapsed,
                    world.view.lensBlood.empty() ? 0 : 1, held && target->isAlive() ? 1 : 0,
                    held ? double(target->blood) : 0.0);
    }
    stagedCapture(ctx, stages, elapsed, kShots, "/splat");
    return elapsed > 3.0;
}

// Throws one knife at a head, one at a chest and one at the floor, then counts the living.
bool knifeScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static std::array<Ref<Person>, 3> targets{};
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);
    // Read anew on each call, so later aims and the camera are relative to where the player is
    // now, not to where the civilians were spawned.
    const glm::vec3 at = world.playerPosition();

    if (crossed(0.3)) {
        for (size_t i = 0; i < targets.size(); ++i)
            targets[i] = spawnHeldPerson(world, false, at + glm::vec3(-1.5f + 1.5f * float(i), 0.0f, -7.0f), false);
    }
    glm::vec3 part;
    if (crossed(1.0) && partOf(world, targets[0], kHead, part)) {
        shootAt(world, part, kKnives);
    }
    if (crossed(1.6) && partOf(world, targets[1], kChest, part)) {
        shootAt(world, part, kKnives);
    }
    if (crossed(2.2)) {
        shootAt(world, at + glm::vec3(0.5f, 0.0f, -3.0f), kKnives);
    }
    if (elapsed > 2.3) world.setFixedCamera(true, at + glm::vec3(2.5f, 1.8f, -3.5f), at + glm::vec3(-0.5f, 0.6f, -6.5f));
    // The first picture falls between the first and second throws, the other after the fixed
    // camera has taken over at 2.3 s.
    static constexpr std::array<double, 2> kShots = {1.15, 3.0};
    stagedCapture(ctx, stages, elapsed, kShots, "/knife");
    if (elapsed > 3.5) {
        std::printf("vivos=%d\n", world.livingPeopleCount());
        return true;
    }
    return false;
}

// Two scenes in one run, at fixed map coordinates: until 5 s the harpoon is fired at a high point
// as a grapple, after that at a civilian. The aims depend on the map's layout, unlike the scripts
// that start from the player's position.
bool harpoonScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static PeriodicTimer prints{0.5};
    static Ref<Person> victim;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);

    if (crossed(0.3)) {
        world.placePlayerLookingAt(glm::vec3(-16.0f, 0.02f, 1.0f), glm::vec3(-16.0f, 6.8f, -6.3f));
        world.setWeaponId(kHarpoon);
    }
    if (crossed(1.0)) {
        shootAt(world, glm::vec3(-15.5f, 6.85f, -6.3f), kHarpoon);
    }
    if (crossed(5.0)) {
        // Moves the player to a new place and puts the victim about 6.5 m away, 0.4 s before the
        // second harpoon shot.
        world.placePlayerLookingAt(glm::vec3(0.0f, 0.02f, 8.0f), glm::vec3(4.0f, 1.0f, 0.0f));
        victim = spawnHeldPerson(world, false, glm::vec3(3.0f, 0.0f, 2.2f), false);
    }
    glm::vec3 chest;
    if (crossed(5.4) && partOf(world, victim, kChest, chest)) {
        shootAt(world, chest, kHarpoon);
    }
    // Four pictures belong to the grapple and the last three, from 5.7 s, to the victim.
    static constexpr std::array<double, 7> kShots = {1.3, 1.9, 3.0, 4.5, 5.7, 6.3, 7.5};
    stagedCapture(ctx, stages, elapsed, kShots, "/harp");
    if (prints.due(elapsed, 0.5)) {
        const glm::vec3 p = world.playerPosition();
        // Stays at -1 when there is no victim's chest to measure to, so a negative distance in the
        // output means no reading.
        float distance = -1.0f;
        glm::vec3 victimChest;
        if (partOf(world, victim, kChest, victimChest)) distance = glm::length(victimChest - p);
        std::printf("t=%.1f jugador=(%.1f, %.2f, %.1f) enganchado=%d gancho=%d dist_victima=%.1f\n", elapsed, double(p.x),
                    double(p.y), double(p.z), world.isHarpoonAttached() ? 1 : 0, world.isHarpoonPulling() ? 1 : 0,
                    double(distance));
    }
    return elapsed > 8.5;
}

// Four weapons in turn on one clock, at fixed map coordinates, each with freshly spawned targets.
bool weaponTourScript(ScenarioFrameContext& frame) {
    static ScriptClock clock;
    static StageTimeline stages;
    static PeriodicTimer prints{0.5};
    static Ref<Person> target;
    const auto [ctx, world, elapsed, crossed] = scriptFrame(frame.scenario, clock, Invulnerable::Yes);
    glm::vec3 chest;

    if (crossed(0.3)) {
        world.placePlayerLookingAt(glm::vec3(-2.0f, 0.02f, 7.0f), glm::vec3(-2.0f, 1.0f, 0.0f));
        target = spawnHeldPerson(world, false, glm::vec3(-4.2f, 0.0f, 4.6f), false);
    }
    // Two shots at the same civilian; the second is skipped if the first has destroyed his chest
    // or he is gone.
    if ((crossed(1.0) || crossed(1.4)) && partOf(world, target, kChest, chest)) {
        shootAt(world, chest, kDouble);
    }
    // The handle now holds the crossbow's target; the first civilian is no longer followed.
    if (crossed(2.2)) target = spawnHeldPerson(world, false, glm::vec3(-2.0f, 0.0f, 0.3f), false);
    if (crossed(2.45) && partOf(world, target, kChest, chest)) {
        shootAt(world, chest, kCrossbow);
    }
    if (crossed(4.2)) {
        world.setWeaponId(kMinigun);
        for (int i = 0; i < 4; ++i)
            world.spawnPerson(false, glm::vec3(1.0f + 0.9f * float(i), 0.0f, 2.2f + 0.7f * float(i % 2)), false, 0, -1);
    }
    if (elapsed >= 4.4 && elapsed < 7.4) {
        // Moves the aim to another person every two thirds of a second: at 4.4 s 6.6 gives 6 % 4 =
        // 2, at 4.7 s 7.05 gives 3, at 5.4 s 8.1 gives 0. The number counts back from the newest
        // person, so it picks the four just spawned only while nobody is added after them.
        const int n = int(elapsed * 1.5) % 4;
        if (partAt(world, world.personFromEnd(n), kChest, chest)) world.lookAtPoint(chest);
        // The trigger stays held even when the chosen person has no chest to aim at; the view then
        // keeps its last direction.
        world.scriptTriggerHeld() = true;
    }
    // The window above only ever sets the trigger, so without this release it would stay held into
    // the molotov's part.
    if (crossed(7.4)) world.scriptTriggerHeld() = false;
    if (crossed(7.8)) {
        // A two by two block with x at 7.0 and 7.9 and z at 1.5 and 2.4; the molotov's aim at
        // (7.4, 1.9) is close to its centre.
        for (int i = 0; i < 4; ++i)
            world.spawnPerson(false, glm::vec3(7.0f + 0.9f * float(i % 2), 0.0f, 1.5f + 0.9f * float(i / 2)), false, 0, -1);
    }
    if (crossed(8.0)) {
        shootAt(world, glm::vec3(7.4f, 0.2f, 1.9f), kMolotov);
    }
    static constexpr std::array<double, 10> kShots = {1.08, 1.6, 2.6, 4.0, 5.3, 6.6, 8.6, 9.6, 11.5, 13.5};
    stagedCapture(ctx, stages, elapsed, kShots, "/gun");
    if (prints.due(elapsed, 1.0)) {
        std::printf("t=%.1f vivos=%d clavos=%d charcos_fuego=%d\n", elapsed, world.livingPeopleCount(),
                    world.stuckSpearCount(), world.firePuddleCount());
    }
    return elapsed > 14.0;
}
