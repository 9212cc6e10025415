// The robot's fist and the ground around it: the punch (with the combo's
// hook), the ground pound, the shock of a hard landing and the rock ripped out
// of the earth to throw.
#include <cmath>

#include "app/localization.h"
#include "audio/Audio.h"
#include "destruction/TerrainFragments.h"
#include "player/combat/CombatHelpers.h"
#include "robot/RobotMoves.h"
#include "voxel/FxRandom.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

// Each move picks a point at or ahead of the robot, acts on the people, loose objects or terrain
// around it, then adds sound, camera shake and counters. The moves work directly on the World and
// share its robot record: the rip stores its rock there as the held object, and the ground pound
// spares whatever is held. Wherever terrain is cut, the list of cut cells goes to
// releaseLooseTerrain. Rolls that decide an outcome come from rng(), those for particles from
// fxRng(). Shake and hit stop are raised with max, so a weaker effect never cuts short a stronger
// one.
constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
constexpr float kTwoPi = 6.2831853f;

// The hammer's row with the punch's heavier numbers; the two blunt shots of a
// punch share one carve budget of 20.
WeaponStats punchRow() {
    // A copy by value, so the changes below leave the shared table row as it is.
    WeaponStats row = weaponTable[9];
    row.crater = 4.2f;
    row.penetration = 9.0f;
    row.impulse = 60.0f;
    row.stun = 5.0f;
    row.gore = 0.8f;
    row.max_meat = 20;
    return row;
}

// Horizontal unit vector from `from` to `to`, `fallback` when closer than 1 cm.
glm::vec3 flatAway(const glm::vec3& from, const glm::vec3& to, const glm::vec3& fallback, float& distance) {
    // Height is dropped, so the distance reported is horizontal as well. It is written even when
    // the fallback is returned, and callers use it for their range checks.
    const glm::vec3 d(to.x - from.x, 0.0f, to.z - from.z);
    distance = glm::length(d);
    return distance < 0.01f ? fallback : d / distance;
}

}  // namespace

// Grey-brown dust puffs in a ring around a point.
static void dustRing(World& world, const glm::vec3& centre, int count, float ring, float minSpeed, float maxSpeed,
                     float maxColour, float minSize, float maxSize, float maxLife, float upLo, float upHi) {
    FxRng& fx = fxRng();
    for (int i = 0; i < count; ++i) {
        // Even steps round the circle: 48 puffs stand 7.5 degrees apart. A count of zero skips the
        // loop, so the division never sees it.
        const float a = float(i) / float(count) * kTwoPi;
        const float s = rngRange(fx, minSpeed, maxSpeed);
        const float c = rngRange(fx, 0.45f, maxColour);
        world.particles.spawnParticle(centre + glm::vec3(ring * std::cos(a), 0.0f, ring * std::sin(a)),
                                      glm::vec3(s * std::cos(a), rngRange(fx, upLo, upHi), s * std::sin(a)),
                                      glm::vec3(c, 0.93f * c, 0.82f * c), rngRange(fx, minSize, maxSize), false, -0.02f,
                                      false, rngRange(fx, 1.0f, maxLife));
    }
}

// ---------------------------------------------------------------------------
// Punch
// ---------------------------------------------------------------------------
void robot::punch(World& w) {
    DamageSourceScope source(w.weapons.damageSource, kMoveSource);
    uint64_t& random = rng();
    FxRng& fx = fxRng();
    const bool leftFist = w.robot.punchSide;
    // The hands array has the right hand at 0 and the left at 1, hence the swap from the flag to
    // the index.
    const glm::vec3 fist = gripPoint(w, leftFist ? 1 : 0);
    const glm::vec3 v = w.viewDirection();
    // The small offsets, above all the fixed y, keep the length above zero when the view points
    // straight up or down.
    const glm::vec3 raw(v.x + 0.0001f, 0.0001f, v.z + 0.0001f);
    // Dividing by the length of the nearly flat vector keeps the punch about 1 m ahead at ordinary
    // view angles, instead of shortening it as the player looks down.
    const glm::vec3 flat = glm::vec3(raw.x, 0.0f, raw.z) / glm::length(raw);
    // The centre of the punch, about 1 m ahead of the feet. Its height follows the view: 1.45 m
    // when level, 0.65 m looking straight down, 2.25 m straight up.
    const glm::vec3 q = w.playerPosition() + flat + glm::vec3(0.0f, 1.45f + 0.8f * v.y, 0.0f);
    // The blow's direction is the view tipped slightly upward, so a level punch also lifts what it
    // hits.
    const glm::vec3 d = glm::normalize(v + glm::vec3(0.0f, 0.12f, 0.0f));

    Person* target = nullptr;
    int k = -1;
    // The starting value doubles as the reach limit: a part must score below 0.75 to be picked at
    // all, and after that only a closer one replaces it.
    float best = 0.75f;
    for (const auto& person : w.people.list) {
        if (!person || !person->hasAnyPart()) continue;
        for (int part = 0; part < kPersonParts; ++part) {
            const VoxelObject* object = person->parts[size_t(part)];
            if (object == nullptr || object->destroyed) continue;
            const glm::vec3 b = w.physics.bodyPosition(object->body);
            // A part counts by its distance to the fist or to the punch centre, whichever is less,
            // with 0.1 m added for the centre. A part 0.6 m from the centre scores 0.7 and loses
            // to one 0.65 m from the fist.
            const float distance = std::min(glm::distance(b, q) + 0.1f, glm::distance(b, fist));
            if (distance < best) {
                best = distance;
                target = person.get();
                k = part;
            }
        }
    }

    if (target == nullptr) {
        // No one in reach: a loose object, a car or the ground ahead.
        const glm::vec3 from = w.playerPosition() + glm::vec3(0.0f, 1.6f, 0.0f);
        // The ray starts at 1.6 m above the feet and aims through a point 0.4 m beyond the punch
        // centre. Only its direction is kept, as the cast below has its own length of 1.9 m.
        const glm::vec3 toward = q + d * 0.4f - from;
        RayHit hit;
        // The length is tested first because normalising a zero vector would divide by zero.
        if (glm::length(toward) < 1e-5f ||
            !w.physics.rayCast(from, glm::normalize(toward), 1.9f, hit, BodyFilter{}, 7u))
            return;
        if (VoxelObject* object = voxelObjectOfHit(hit)) {
            if (!w.physics.isDynamic(object->body)) return;
            float mass = w.physics.mass(object->body);
            // Written as a negated comparison so that NaN also falls back to 50, along with zero
            // and negative masses.
            if (!(mass > 0.0f)) mass = 50.0f;
            // The impulse grows with mass, worth 14 m/s, until the cap is reached at about 1571
            // kg. A body of 2000 kg gets 22000, which is 11 m/s.
            w.physics.addImpulseAt(object->body, d * std::min(22000.0f, 14.0f * mass), hit.point);
            if (World::Vehicle* vehicle = w.vehicleOfObject(object)) {
                w.breakVehicleVoxels(*vehicle, hit.point, 0.45f, false);
                w.damageVehicle(*vehicle, 18.0f, false);
                w.playSound(Sfx::car_crash, hit.point, 0.9f, 0.1f);
            } else {
                w.playSound(Sfx::metal_hit, hit.point, 0.9f, 0.1f);
            }
            w.view.cameraShake = std::max(w.view.cameraShake, 0.35f);
            w.time.hitStop = std::max(w.time.hitStop, 0.05f);
        } else if (tagOfKind(hit.userData, BodyKind::TerrainChunk) != nullptr) {
            std::vector<RemovedVoxel> removed;
            // The sphere's centre is pushed 0.15 m past the hit point along the blow, so more of
            // it lies inside the ground.
            w.terrain.carveSphere(hit.point + d * 0.15f, 0.55f, removed);
            VoxelList cells;
            for (const RemovedVoxel& voxel : removed) {
                // Every removed voxel is listed, whether or not it throws debris, because the list
                // is what the loose terrain check works from.
                cells.push_back(w.terrain.worldToCell(voxel.position));
                if (randomChance(fx, 0.5f))
                    w.particles.spawnDebris(voxel.position,
                                          kUp * rngRange(fx, 1.0f, 3.0f) - d * rngRange(fx, 2.0f, 6.0f) +
                                              randomUnitVector(fx) * 1.5f,
                                          voxel.color, rngRange(fx, 0.04f, 0.08f), false);
            }
            for (int i = 0; i < 14; ++i) {
                const float c = rngRange(fx, 0.45f, 0.6f);
                w.particles.spawnParticle(hit.point + randomUnitVector(fx) * 0.2f,
                                        randomUnitVector(fx) * 0.8f - d * rngRange(fx, 0.5f, 2.0f),
                                        glm::vec3(c, 0.95f * c, 0.85f * c), rngRange(fx, 0.08f, 0.16f), false, -0.03f,
                                        false, rngRange(fx, 1.2f, 2.4f));
            }
            if (!cells.empty()) w.releaseLooseTerrain(cells, false);
            w.playSound(Sfx::rubble_hit, hit.point, 0.9f, 0.1f);
            w.playSound(Sfx::stone_hit, hit.point, 1.0f, 0.1f);
            w.view.cameraShake = std::max(w.view.cameraShake, 0.4f);
            w.time.hitStop = std::max(w.time.hitStop, 0.05f);
        }
        // Only a hit on a person goes further, so blows on objects or ground add nothing to
        // punchCount or the punch statistic.
        return;
    }

    // The position is copied before any damage, so the shots, the launch and the blood below all
    // use the place where the blow landed.
    const glm::vec3 p = w.physics.bodyPosition(target->parts[size_t(k)]->body);
    const std::optional<glm::vec3> tint = target->customBloodColor();
    w.notePlayerHit(target);
    target->addStun(w, 5.0f);
    target->dropWeapon(w);
    // A head hit has a 55% chance to burst the head and kill outright. Otherwise it is treated
    // like a hit on any other part.
    if (k == PartHead && rngFloat(random) < 0.55f) {
        w.carveBodyPart(*target, PartHead, p, 0.2f);
        w.spawnBlood(p, d, 120, 1.0f, 3.0f, 11.0f, tint);
        target->die(w);
        sayMove(w, "CABEZA REVENTADA", glm::vec3(1.0f, 0.25f, 0.15f), 0.9f);
        w.addStylePoints(60.0f);
    } else {
        const WeaponStats row = punchRow();
        // Both shots draw on this one variable through its pointer, so the second gets only what
        // the first left. It has to be declared outside the loop.
        int budget = 20;
        for (int shot = 0; shot < 2; ++shot) {
            // Each shot starts 0.45 m in front of the part with a little scatter, so the two don't
            // follow the same line.
            const glm::vec3 origin = p - d * 0.45f + randomUnitVector(random) * 0.04f;
            const glm::vec3 direction = glm::normalize(d + randomUnitVector(random) * 0.08f);
            w.traceShot(origin, direction, origin, row, &budget, nullptr, 0.0f, 0.9f);
        }
        target->bluntHit(w, k, 2.5f);
        if ((k == PartAbdomen || k == PartChest) && randomChance(random, 0.35f)) target->die(w);
        w.addStylePoints(25.0f);
    }

    glm::vec3 launch;
    if (w.robot.hookPunch) {
        w.robot.hookCount += 1;
        sayMove(w, "GANCHO", glm::vec3(1.0f, 0.8f, 0.2f), 0.9f);
        w.view.cameraShake = std::max(w.view.cameraShake, 0.7f);
        w.time.hitStop = std::max(w.time.hitStop, 0.1f);
        w.time.slowMotionTimer = std::max(w.time.slowMotionTimer, 0.4f);
        // A hook sends the body mostly upward, with 15 to 18 m/s up against 3 m/s forward. A plain
        // punch drives it 13 to 17 m/s along the blow with a smaller lift.
        launch = flat * 3.0f + kUp * rngRange(random, 15.0f, 18.0f);
        w.addStylePoints(30.0f);
    } else {
        launch = d * rngRange(random, 13.0f, 17.0f) + kUp * rngRange(random, 3.5f, 5.5f);
    }
    setPartVelocities(w, *target, [&](const glm::vec3& at) {
        // Parts within 0.6 m of the blow take the full launch and the rest three quarters of it,
        // so the struck area leads and the body trails behind.
        const float f = glm::distance(at, p) <= 0.6f ? 1.0f : 0.75f;
        return randomUnitVector(random) * 1.2f + launch * f;
    });
    w.spawnBlood(p, d, 45, 0.9f, 2.0f, 8.0f, tint);
    w.playSound(Sfx::robot_punch, p, 1.0f, 0.08f);
    w.playSound(Sfx::bone_crack, p, 0.8f, 0.12f);
    w.view.cameraShake = std::max(w.view.cameraShake, 0.5f);
    // After a hook this changes nothing, since the hook has already raised hit stop to at least
    // 0.1 and shake to at least 0.7.
    w.time.hitStop = std::max(w.time.hitStop, 0.07f);
    w.view.kickPitchVelocity -= 0.5f;
    w.view.kickYawVelocity += leftFist ? 0.4f : -0.4f;
    w.robot.punchCount += 1;
    w.addStat("robot_pinas", nullptr);
}

// ---------------------------------------------------------------------------
// Ground pound
// ---------------------------------------------------------------------------
void robot::groundPound(World& w) {
    DamageSourceScope source(w.weapons.damageSource, kBlastSource);
    uint64_t& random = rng();
    FxRng& fx = fxRng();
    // Heading 0 faces +z, since the sine gives x and the cosine gives z.
    const glm::vec3 forward(std::sin(w.robot.heading), 0.0f, std::cos(w.robot.heading));
    glm::vec3 g = w.playerPosition() + forward;
    // The search for ground starts 1 m above foot level, so ground somewhat higher than the feet
    // can be found too.
    g.y = w.terrain.groundBelow(g + kUp);

    std::vector<RemovedVoxel> removed;
    w.terrain.carveSphere(g, 1.05f, removed);
    VoxelList cells;
    int chunks = 0;
    for (const RemovedVoxel& voxel : removed) {
        cells.push_back(w.terrain.worldToCell(voxel.position));
        // At most 40 pieces of debris fly however much is carved. The cap is tested first, so no
        // more random numbers are drawn for it once it is reached.
        if (chunks < 40 && randomChance(fx, 0.4f)) {
            chunks += 1;
            const glm::vec3 out = voxel.position - g + kUp * 0.6f + randomUnitVector(fx) * 0.2f;
            const float length = glm::length(out);
            // A voxel can lie so that the offset cancels out. It then flies straight up instead of
            // dividing by zero.
            const glm::vec3 dir = length > 1e-5f ? out / length : kUp;
            w.particles.spawnDebris(voxel.position, dir * rngRange(fx, 4.0f, 9.0f) + kUp * rngRange(fx, 2.0f, 5.0f),
                                  voxel.color, rngRange(fx, 0.05f, 0.1f), false);
        }
    }
    if (!cells.empty()) {
        w.particles.eraseStains(g, 1.2f);
        w.releaseLooseTerrain(cells, false);
    }
    dustRing(w, g + kUp * 0.15f, 48, 0.6f, 5.0f, 9.0f, 0.62f, 0.08f, 0.16f, 2.0f, 0.2f, 1.2f);

    for (const auto& person : w.people.list) {
        if (!person || !person->hasAnyPart()) continue;
        // People in either hand are spared, or the pound would throw them out of the robot's own
        // grip.
        if (w.robot.hands[0].person.refersTo(person.get()) || w.robot.hands[1].person.refersTo(person.get())) continue;
        const glm::vec3 b = person->bodyPosition(w);
        float distance = 0.0f;
        const glm::vec3 dir = flatAway(g, b, glm::vec3(1.0f, 0.0f, 0.0f), distance);
        if (distance > 6.5f || std::fabs(b.y - g.y) > 3.0f) continue;
        w.notePlayerHit(person.get());
        // Strength falls in a straight line from 1 at the centre to 0 at 6.5 m. At 1.3 m it is
        // 0.8, giving a stun of 5.4 and a push of 11.2 m/s outward and 8.6 m/s up.
        const float k = 1.0f - distance / 6.5f;
        person->addStun(w, 3.0f * k + 3.0f);
        setPartVelocities(w, *person, [&](const glm::vec3&) {
            return dir * (9.0f * k + 4.0f) + kUp * (7.0f * k + 3.0f) + randomUnitVector(random) * 1.5f;
        });
        // This holds within about 2.9 m of the centre. The fatal range of 1.4 m lies inside it, so
        // those people take the blunt hit first.
        if (k > 0.55f) {
            person->bluntHit(w, randomChance(random, 0.5f) ? PartChest : PartHead, 2.0f * k);
            if (distance < 1.4f) {
                w.carveBodyPart(*person, PartChest, b, 0.2f);
                person->die(w);
                w.spawnBlood(b, kUp, 90, 1.0f, 2.0f, 8.0f, person->customBloodColor());
            }
        }
    }

    for (const VoxelObjectPtr& objectPtr : w.objects) {
        VoxelObject* object = objectPtr.get();
        // Body parts are objects too. They are skipped here because the loop over people has
        // already thrown them.
        if (object == nullptr || object->destroyed || object->isStatic || object->ownerPerson != nullptr) continue;
        if (w.robot.heldObject.refersTo(object) || !w.physics.isDynamic(object->body)) continue;
        const glm::vec3 at(object->transform[3]);
        // Objects are measured in full 3D, unlike people, who have a flat distance and a separate
        // height limit.
        const float reach = glm::distance(at, g);
        if (reach > 6.5f) continue;
        const float k = 1.0f - reach / 6.5f;
        const glm::vec3 out = at - g + kUp * 0.8f;
        // The push is added to the motion the object already has, while the spin below replaces
        // the old one.
        w.physics.setLinearVelocity(object->body,
                                  w.physics.linearVelocity(object->body) + glm::normalize(out) * (8.0f * k + 3.0f));
        w.physics.setAngularVelocity(object->body, randomUnitVector(random) * 4.0f * k);
    }

    w.particles.pushDebris(g, 6.5f, 7.0f);
    w.playSound(Sfx::abom_slam, g, 1.0f, 0.05f);
    w.playSound(Sfx::rubble_hit, g, 1.0f, 0.1f);
    w.playSound(Sfx::explosion, g, 0.45f, 0.15f);
    w.view.cameraShake = std::max(w.view.cameraShake, 0.85f);
    w.time.hitStop = std::max(w.time.hitStop, 0.06f);
    w.view.kickPitchVelocity -= 1.2f;
    w.emitNoise(g, 35.0f);
    w.addStat("robot_golpes_piso", nullptr);
}

// ---------------------------------------------------------------------------
// Hard landing
// ---------------------------------------------------------------------------
void World::robotLandingImpact(float fallSpeed) {
    robot.landingImpactCount += 1;
    // Inside this World method, robot followed by a dot is the member record, and robot followed
    // by :: is the namespace.
    const robot::LandingReach reach = robot::landingReach(fallSpeed);
    const float t = reach.t;
    const glm::vec3 p = playerPosition();
    // The dip and the shake below keep a fixed base and grow with t: a t of 0 gives a dip of 0.35,
    // a t of 1 gives 0.85.
    robot.landingDip = 0.5f * t + 0.35f;
    view.cameraShake = std::max(view.cameraShake, 0.6f * t + 0.3f);
    playSound(Sfx::abom_slam, p, 0.5f * t + 0.5f, 0.08f);
    playSound(Sfx::robot_step, p, 1.0f, 0.05f);
    {
        FxRng& fx = fxRng();
        for (int i = 0; i < 24; ++i) {
            const float a = float(i) / 24.0f * kTwoPi;
            const float s = 2.0f + rngFloat(fx) * (4.0f * t + 3.0f);
            const float c = rngRange(fx, 0.45f, 0.6f);
            particles.spawnParticle(p + glm::vec3(0.5f * std::cos(a), 0.1f, 0.5f * std::sin(a)),
                                    glm::vec3(s * std::cos(a), rngRange(fx, 0.1f, 0.8f), s * std::sin(a)),
                                    glm::vec3(c, 0.93f * c, 0.82f * c), rngRange(fx, 0.1f, 0.2f), false, -0.02f, false,
                                    rngRange(fx, 1.0f, 2.2f));
        }
    }

    for (const auto& person : people.list) {
        if (!person || !person->hasAnyPart()) continue;
        if (robot.hands[0].person.refersTo(person.get()) || robot.hands[1].person.refersTo(person.get())) continue;
        const glm::vec3 b = person->bodyPosition(*this);
        float distance = 0.0f;
        const glm::vec3 dir = flatAway(p, b, glm::vec3(1.0f, 0.0f, 0.0f), distance);
        if (distance > reach.radius || std::fabs(b.y - p.y) > 2.5f) continue;
        notePlayerHit(person.get());
        person->addStun(*this, 2.5f);
        // Full strength under the robot, 6 m/s up and 9 m/s outward, falling to 2 and 3 at the
        // edge of the radius.
        const float q = 1.0f - distance / reach.radius;
        robot::setPartVelocities(*this, *person, [&](const glm::vec3&) { return kUp * (4.0f * q + 2.0f) + dir * (6.0f * q + 3.0f); });
        if (distance < 0.9f) {
            carveBodyPart(*person, PartChest, b, 0.22f);
            carveBodyPart(*person, PartHead, b + kUp * 0.3f, 0.18f);
            person->die(*this);
            spawnBlood(b, kUp, 120, 1.0f, 2.0f, 9.0f, person->customBloodColor());
            robot::sayMove(*this, "APLASTADO", glm::vec3(1.0f, 0.3f, 0.2f), 0.8f);
        }
    }

    // A crater radius of zero means the landing leaves the ground whole.
    if (reach.crater > 0.0f) {
        std::vector<RemovedVoxel> removed;
        terrain.carveSphere(p, reach.crater, removed);
        VoxelList cells;
        for (const RemovedVoxel& voxel : removed) cells.push_back(terrain.worldToCell(voxel.position));
        if (!cells.empty()) releaseLooseTerrain(cells, false);
    }
}

// ---------------------------------------------------------------------------
// Rip earth
// ---------------------------------------------------------------------------
void robot::ripEarth(World& w) {
    uint64_t& random = rng();
    const glm::vec3 forward(std::sin(w.robot.heading), 0.0f, std::cos(w.robot.heading));
    glm::vec3 a = w.playerPosition() + forward * 1.05f;
    // The centre is sunk 0.3 m below the surface, so that the shape gathered around it lies
    // largely in the ground.
    a.y = w.terrain.groundBelow(a + kUp * 1.2f) - 0.3f;
    // Floor rather than a plain cast, which would round toward zero and choose the wrong cell for
    // negative offsets.
    const glm::ivec3 c0 = glm::ivec3(glm::floor((a - w.terrain.origin) / w.terrain.voxelSize));

    // The rock's 0.62 m radius in cells. With voxels of 0.1 m, r is 6.2 and n is 8, enough for the
    // bulges, which reach at most 1.15 times r, or 7.13 cells.
    const float r = 0.62f / w.terrain.voxelSize;
    const int n = int(std::ceil(r)) + 1;
    const float phase = rngFloat(random) * kTwoPi;
    VoxelList cells;
    for (int dy = -n; dy <= n; ++dy)
        for (int dz = -n; dz <= n; ++dz)
            for (int dx = -n; dx <= n; ++dx) {
                // The outline has three bulges around the vertical axis and a ripple with height,
                // so the radius varies between 0.55 and 1.15 of r. The random phase turns and
                // shifts them, so rocks differ.
                const float reachOut = (0.85f + 0.2f * std::sin(3.0f * std::atan2(float(dz), float(dx)) + phase) +
                                        0.1f * std::sin(1.7f * float(dy) + phase)) *
                                       r;
                // Height counts 1.25 times, which makes the rock flatter than it is wide.
                const float e = 1.25f * float(dy);
                if (std::sqrt(float(dx * dx + dz * dz) + e * e) > reachOut) continue;
                const glm::ivec3 cell = c0 + glm::ivec3(dx, dy, dz);
                // The bounds test comes before the cell is read, as the box can stick out of the
                // terrain.
                if (!w.terrain.isCellValid(cell.x, cell.y, cell.z)) continue;
                const uint8_t material = w.terrain.cellAt(cell.x, cell.y, cell.z);
                // Ore and bedrock stay in the ground, so a spot rich in them can yield too few
                // cells for a rock.
                if (material == MatEmpty || material == MatOre || material == MatBedrock) continue;
                cells.push_back(cell);
            }
    // Nothing has been cut yet at this point, so returning needs no repair of the terrain.
    if (cells.size() <= 5) {
        w.playSound(Sfx::body_fall, a, 0.6f, 0.1f);
        return;
    }

    VoxelObjectPtr rock = makeVoxelObject();
    glm::vec3 m(0.0f);
    // This cuts the cells out of the ground into the rock's model and sets m, where the rock and
    // its effects are then placed.
    w.terrain.extractVoxels(cells, rock->model, m);
    const int solid = rock->model.countSolid();
    if (solid <= 5) {
        // Too little came out to make a rock: the cut cells are gone all the
        // same, so what stood on them must not be left hanging.
        w.terrain.rebuildChangedChunks(w.physics);
        w.releaseLooseTerrain(cells, false);
        w.playSound(Sfx::body_fall, a, 0.6f, 0.1f);
        return;
    }
    // The terrain's collision is brought up to date before the rock's body is added, so the body
    // doesn't start inside ground that has already been dug out.
    w.terrain.rebuildChangedChunks(w.physics);
    markTerrainFragment(*rock, true);  // the robot is the player: what it tears out is his doing
    BodySpec spec;
    // Half of each side in metres: 12 cells of 0.1 m give 0.6. It is read here because the rock is
    // moved away when it is added.
    spec.halfExtents = glm::vec3(float(rock->model.nx), float(rock->model.ny), float(rock->model.nz)) *
                       rock->model.voxelSize * 0.5f;
    spec.position = m + glm::vec3(0.0f, 0.25f, 0.0f);
    spec.motionType = Motion::Dynamic;
    spec.layer = Layers::MOVING;
    spec.mass = robot::rockMass(solid, rock->model.voxelSize);
    spec.friction = 0.8f;
    spec.restitution = 0.1f;
    spec.linearDamping = 0.05f;
    spec.angularDamping = 0.3f;
    VoxelObject* added = w.addObject(std::move(rock), spec);
    // If no object comes back, the hands and the rip count stay as they were, but the hole remains
    // and the loose terrain is still released.
    if (added != nullptr) {
        w.robot.heldObject = Ref<VoxelObject>(added);
        w.robot.ripCount += 1;
    }
    w.releaseLooseTerrain(cells, false);

    FxRng& fx = fxRng();
    for (int i = 0; i < 26; ++i) {
        const float c = rngRange(fx, 0.4f, 0.58f);
        w.particles.spawnParticle(m + randomUnitVector(fx) * 0.5f,
                                randomUnitVector(fx) * rngRange(fx, 0.5f, 2.5f) + kUp * rngRange(fx, 1.0f, 3.0f),
                                glm::vec3(c, 0.9f * c, 0.78f * c), rngRange(fx, 0.1f, 0.2f), false, -0.02f, false,
                                rngRange(fx, 1.5f, 3.0f));
    }
    for (int i = 0; i < 14; ++i) {
        // More than five cells are certain here, so the modulus is never zero.
        const glm::ivec3 cell = cells[rngMod(fx, uint32_t(cells.size()))];
        w.particles.spawnDebris(m + randomUnitVector(fx) * 0.4f,
                              randomUnitVector(fx) * rngRange(fx, 1.0f, 3.0f) + kUp * rngRange(fx, 2.0f, 4.0f),
                              0.9f * w.terrain.voxelColor(cell, MatDirt), rngRange(fx, 0.04f, 0.08f), false);
    }
    w.playSound(Sfx::robot_rip, m, 1.0f, 0.08f);
    w.playSound(Sfx::rubble_hit, m, 0.6f, 0.1f);
    w.view.cameraShake = std::max(w.view.cameraShake, 0.45f);
    w.view.kickPitchVelocity += 0.4f;
    w.addStat("robot_tierra", nullptr);
}
