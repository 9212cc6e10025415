// "--runovertest": the player's jeep drives down a straight road at about 74 km/h
// and runs over a civilian, a cow, a deer and a second civilian; each impact is
// measured (speed, how far the car slowed, how high and far the victim flew).
// Every victim is held by a reference that reads empty once it has left the
// World, so a removed one prints as absent.
#include "selftests/scripts/runover_test.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "selftests/script_timing.h"
#include "world/World.h"

namespace {

constexpr int kCow = 0;
constexpr int kDeer = 1;
constexpr int kVictims = 4;
const glm::vec3 kRoadStart(-25.0f, 0.0f, 25.0f);
// Unit vector, level, halfway between +X and -Z. The 0.7071 factors in the travelled distance
// below repeat it, so the two must change together.
const glm::vec3 kRoad(0.7071f, 0.0f, -0.7071f);

// The first four fields are the fixed plan of a victim, the rest is filled in during the run. The
// animal flag decides whether person or beast is used; the other reference stays empty.
struct Victim {
    const char* label;
    float mark;           // metres of road from the start
    float spawnDistance;  // ahead of the jeep when it is placed
    bool animal;
    Ref<Person> person;
    Ref<Quadruped> beast;
    bool spawned = false;
    bool reported = false;
    // Negative means not hit yet. The loops below test the sign, so a real speed must never be
    // stored as negative.
    float impactKmh = -1.0f;
    float highest = 0.0f;
    // Set when the victim is placed, not at contact; the final distance is measured from here.
    glm::vec3 hitPoint{0.0f};
};

// The victim's point this frame; the origin once it is gone.
glm::vec3 victimPoint(const World& world, const Victim& v) {
    if (v.animal) return v.beast ? world.quadrupedChestPosition(*v.beast.get()) : glm::vec3(0.0f);
    return world.hasPerson(v.person) ? v.person->bodyPosition(world) : glm::vec3(0.0f);
}

// A victim that has left the World counts as not hit, so one must be seen lying down at least once
// to be measured.
bool victimHit(const World& world, const Victim& v) {
    if (v.animal) return v.beast && world.quadrupedDown(*v.beast.get());
    return world.hasPerson(v.person) && v.person->posture == PostureDown;
}

bool victimAlive(const World& world, const Victim& v) {
    if (v.animal) return v.beast && !world.quadrupedDead(*v.beast.get());
    return world.hasPerson(v.person) && !v.person->dead;
}

// Whole: the body was not cut in two, dead or alive.
bool victimWhole(const World& world, const Victim& v) {
    // For an animal only its presence is tested; for a person, part 1 must still be connected.
    if (v.animal) return bool(v.beast);
    return world.hasPerson(v.person) && v.person->isPartConnected(1);
}

}  // namespace

// Called once a frame until it returns true, so everything that must last between frames is
// static.
bool runoverTest(ScenarioContext& ctx) {
    static ScriptClock clock;
    static std::array<Victim, kVictims> victims = {Victim{"civil", 13.0f, 9.0f, false},
                                                   Victim{"vaca", 27.0f, 9.0f, true},
                                                   Victim{"ciervo", 42.0f, 9.0f, true},
                                                   Victim{"civil", 58.0f, 12.0f, false}};
    static Ref<World::Vehicle> jeep;
    static float lowestKmh = 1e9f;
    static double nextStatus = 1.0;
    static int pictures = 0;
    static int insideFrames = 0;
    World& world = *ctx.world;
    const double elapsed = clock.elapsed(ctx.now);
    const Crossed crossed(elapsed, ctx.dt);
    world.selfTest.playerInvulnerable = true;

    if (crossed(0.4)) {
        // The angle is 135 degrees, whose sine and cosine (0.7071, -0.7071) are the X and Z of the
        // road direction.
        World::Vehicle* spawned = world.spawnScriptJeep(kRoadStart, 2.3562f, 2);
        jeep = Ref<World::Vehicle>(spawned);
        const size_t count = std::min<size_t>(world.vehicles.size(), 64);
        for (size_t i = 0; i < count; ++i)
            if (world.vehicles[i].get() == spawned && spawned != nullptr) world.enterVehicle(*spawned);
    }
    if (elapsed < 0.6) return false;
    if (!jeep || !world.physics.isValid(jeep->bodyId)) return false;

    const BodyId body = jeep->bodyId;
    const glm::vec3 J = world.physics.bodyPosition(body);
    const glm::quat turn = world.physics.bodyRotation(body);
    glm::vec3 H = turn * glm::vec3(0.0f, 0.0f, 1.0f);
    H.y = 0.0f;
    // With the vertical part removed, a jeep standing on its nose leaves almost no length to
    // normalize; the road direction then stands in.
    H = glm::length(H) > 1e-5f ? glm::normalize(H) : kRoad;
    world.setDriveOverride(1.0f, 0.0f, 0.0f, true);
    // Metres along the road, by projecting the offset from the start on its direction. At (-15, 0,
    // 15) the offsets are 10 and -10, giving 14.1 m.
    const float s = 0.7071f * (J.x - kRoadStart.x) - 0.7071f * (J.z - kRoadStart.z);
    const float v = world.drivenSpeedKmh();

    if (elapsed > nextStatus) {
        nextStatus += 1.0;
        std::printf("atropello: t=%.0f auto a %.1f m de la salida, %.0f km/h, al volante=%d\n", elapsed, s, v,
                    world.drivenCar ? 1 : 0);
    }
    Victim& last = victims[3];
    // Adds 18 m/s each second while below 74 km/h, so that the last impact comes at speed after
    // the earlier ones slowed the jeep. It stops once that civilian is hit, or the push would hide
    // the slowing being measured.
    if (s > 44.0f && s < 59.0f && v < 74.0f && last.impactKmh < 0.0f)
        world.physics.setLinearVelocity(body, world.physics.linearVelocity(body) + H * 18.0f * ctx.dt);
    if (s > 52.0f && s < 60.0f && world.hasPerson(last.person)) {
        // The civilian's position in the jeep's own axes, where z runs along its length.
        const glm::vec3 local = glm::inverse(turn) * (last.person->bodyPosition(world) - J);
        // The counter advances only while the civilian is within 4.5 m along that axis, so every
        // fourth such frame is printed.
        if (std::abs(local.z) <= 4.5f && ++insideFrames % 4 == 0) {
            std::printf("atropello ultimo: %.0f km/h, civil en el auto x=%+.2f y=%+.2f z=%+.2f, de pie=%d vivo=%d "
                        "entero=%d\n",
                        v, local.x, local.y, local.z, last.person->posture != PostureDown ? 1 : 0,
                        last.person->dead ? 0 : 1, last.person->isPartConnected(1) ? 1 : 0);
        }
    }

    for (Victim& victim : victims) {
        // Each victim appears once, shortly before the jeep arrives: the cow, with mark 27 and
        // distance 9, once the jeep has passed 18 m.
        if (victim.spawned || s <= victim.mark - victim.spawnDistance) continue;
        victim.spawned = true;
        victim.hitPoint = J + H * victim.spawnDistance;
        const glm::vec3 ground(victim.hitPoint.x, 0.0f, victim.hitPoint.z);
        if (!victim.animal) {
            world.spawnPerson(false, ground, false, 0, 0);
            // Must directly follow the spawn, since the reference is taken by position from the
            // end of the list.
            victim.person = Ref<Person>(world.personFromEnd(0));
        } else {
            // The kind depends on the place in the array: index 1 is the cow, the other animal the
            // deer. The cow's angle is a quarter turn from the jeep's, the deer's equals it.
            victim.beast = world.spawnQuadruped(&victim == &victims[1] ? kCow : kDeer, ground,
                                                &victim == &victims[1] ? 0.7854f : 2.3562f);
        }
    }

    for (size_t i = 0; i < victims.size(); ++i) {
        Victim& victim = victims[i];
        if (!victim.spawned) continue;
        const glm::vec3 point = victimPoint(world, victim);
        if (victim.impactKmh < 0.0f && victimHit(world, victim)) {
            victim.impactKmh = v;
            // Restarts the minimum for this impact, dropping the slowest speed left from the
            // previous one.
            lowestKmh = v;
        }
        if (victim.impactKmh < 0.0f) continue;
        victim.highest = std::max(victim.highest, point.y);
        // Waits until the jeep is 3 m past the mark, 30 m for the cow, so the flight and the
        // slowing have time to show. A victim not yet hit never gets here.
        if (s > victim.mark + 3.0f && !victim.reported) {
            victim.reported = true;
            *ctx.capturePath = *ctx.outDir + "/runover" + std::to_string(pictures++) + ".bmp";
            std::printf("atropello %zu (%s): golpe a %.0f km/h, el auto bajo hasta %.0f km/h; altura maxima %.2f m; "
                        "quedo a %.1f m del auto; vivo=%d entero=%d\n",
                        i, victim.label, victim.impactKmh, lowestKmh, victim.highest, glm::length(point - J),
                        victimAlive(world, victim) ? 1 : 0, victimWhole(world, victim) ? 1 : 0);
        }
    }
    // After the loop, so that a restart made this frame is kept and later frames can only lower
    // it.
    lowestKmh = std::min(lowestKmh, v);

    // Ends 9 m past the last mark, or after 20 s if the jeep does not get that far. A victim never
    // hit is still listed, with a speed of -1.
    if (s > 67.0f || elapsed > 20.0) {
        for (size_t i = 0; i < victims.size(); ++i) {
            const Victim& victim = victims[i];
            std::printf("atropello %zu: al final altura maxima %.2f m, a %.1f m de donde lo chocaron (golpe a %.0f km/h)\n",
                        i, victim.highest, glm::length(victimPoint(world, victim) - victim.hitPoint), victim.impactKmh);
        }
        return true;
    }
    return false;
}
