// The robot's eye laser (a beam that burns what it touches and cuts down the
// helicopter, on an energy store) and the bodies it threw, watched for a hit
// on the helicopter.
#include <cmath>

#include "app/localization.h"
#include "audio/Audio.h"
#include "destruction/ObjectDamage.h"
#include "people/TearOff.h"
#include "player/combat/CombatHelpers.h"
#include "robot/RobotMoves.h"
#include "voxel/FxRandom.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

// The beam drains or refills its energy, finds its end with two rays no longer than this range,
// and leaves both ends in the robot's state. A beam that passes close to the helicopter harms it
// and stops there; otherwise it lights what it strikes and, on a short timer, fires a shot and may
// start a fire. The thrown bodies are a separate path: releaseHand and throwCarried add them to a
// list, and stepHands has that list checked every sub-step until each entry hits, grows too old or
// loses its body.
constexpr float kRange = 90.0f;

// The sniper's row turned into a thin burning shot.
WeaponStats laserRow() {
    // Works on a copy, so the sniper's own row stays as it is; fields not set here keep the
    // sniper's values.
    WeaponStats row = weaponTable[3];
    row.pellets = 1;
    row.crater = 1.8f;
    row.penetration = 30.0f;
    row.impulse = 1.2f;
    row.stun = 2.5f;
    row.gore = 0.12f;
    row.max_meat = 2;
    row.melee = true;
    return row;
}

// The point of the segment a..b nearest to c.
glm::vec3 nearestOnSegment(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    const glm::vec3 ab = b - a;
    // The floor keeps a segment of no length from dividing by zero; the result is then a.
    const float length2 = std::max(glm::dot(ab, ab), 0.001f * 0.001f);
    // Clamping keeps the point between the ends. For a segment from 0 to 10 along x and c at (4,
    // 3), t is 0.4 and the nearest point is (4, 0), 3 away.
    const float t = std::clamp(glm::dot(c - a, ab) / length2, 0.0f, 1.0f);
    return a + t * ab;
}

}  // namespace

// Must be called while not firing too, since the refill and the end of the sound loop happen here.
void robot::updateLaser(World& w, float dt, bool firing) {
    RobotState& r = w.robot;
    if (!firing || r.laserEnergy <= 0.02f) {
        if (r.laserOn && w.audio) w.audio->setLoop(Sfx::robot_laser, false, 1.0f, 1.0f);
        r.laserOn = false;
        // Refills only once fire is released, so holding it on an empty store gains nothing. A
        // full store burns for about 0.98 / 0.2 = 4.9 seconds and takes about 6.1 to fill again.
        if (!firing) r.laserEnergy = std::min(r.laserEnergy + 0.16f * dt, 1.0f);
        return;
    }
    r.laserOn = true;
    r.laserEnergy = std::max(0.0f, r.laserEnergy - 0.2f * dt);
    FxRng& fx = fxRng();

    const glm::vec3 e = r.partPositions[RobotHead] + r.partRotations[RobotHead] * glm::vec3(0.0f, 0.18f, 0.17f);
    IgnoreBodiesFilter ignore;
    // The beam starts at the face, close to whatever the hands hold, so held people and the
    // carried object are left out of both rays and the shot.
    for (const RobotHand& hand : r.hands) {
        const Person* person = hand.active ? hand.person.get() : nullptr;
        if (person == nullptr || !listedPerson(w, person)) continue;
        for (const VoxelObject* part : person->parts)
            if (part != nullptr && !part->destroyed) ignore.ignore(part->body);
    }
    if (r.heldObject) ignore.ignore(r.heldObject->body);

    // The first ray goes from the camera to find what the player is looking at; the second goes
    // from the robot's eye toward that point and may strike something nearer. Using only the first
    // would ignore obstacles between the robot's eye and the target.
    const glm::vec3 eye = w.leanEyePosition();
    const glm::vec3 look = w.viewDirection();
    RayHit aim;
    const glm::vec3 aimPoint =
        w.physics.rayCast(eye + look * 0.5f, look, kRange, aim, ignore, 7u) ? aim.point : eye + look * kRange;
    glm::vec3 b = aimPoint - e;
    // If the aim point falls on the eye itself there is no direction to normalise, so the view
    // direction is used.
    b = glm::length(b) > 1e-5f ? glm::normalize(b) : look;
    RayHit hit;
    const bool struck = w.physics.rayCast(e + b * 0.2f, b, kRange, hit, ignore, 7u);
    r.laserFrom = e;
    r.laserTo = struck ? hit.point : e + b * kRange;

    const Gunship& gunship = w.disasters.gunship;
    if (gunship.active && gunship.state < 2) {
        // Measured only as far as the beam got, so a wall struck earlier shields the helicopter
        // unless the end is itself within 2.8.
        const glm::vec3 q = nearestOnSegment(e, r.laserTo, gunship.position);
        if (glm::distance(q, gunship.position) <= 2.8f) {
            r.laserTo = q;
            // Scaled by dt: one full store held on the target does about 4.9 x 85 = 416 damage.
            w.damageGunship(85.0f * dt);
            for (int i = 0; i < 4; ++i)
                w.particles.spawnParticle(q, randomUnitVector(fx) * rngRange(fx, 2.0f, 6.0f), glm::vec3(1.0f, 0.7f, 0.3f),
                                        rngRange(fx, 0.01f, 0.02f), false, 1.0f, true, rngRange(fx, 0.2f, 0.5f));
            w.addLight(q, glm::vec3(1.0f, 0.3f, 0.1f), 5.0f, 0.05f);
            if (w.audio) w.audio->setLoop(Sfx::robot_laser, true, 0.75f, 1.0f);
            return;
        }
    }

    if (w.audio) w.audio->setLoop(Sfx::robot_laser, true, 0.75f, 1.0f + 0.05f * std::sin(13.0f * w.time.clock));
    w.addLight(r.laserTo - b * 0.2f, glm::vec3(1.0f, 0.15f, 0.08f), 3.5f, 0.05f);
    w.addLight(e + b * 0.3f, glm::vec3(1.0f, 0.1f, 0.05f), 2.0f, 0.05f);
    // A miss still has its sound and lights, but there is nothing to burn.
    if (!struck) return;

    const glm::vec3 h = hit.point, n = hit.normal;
    for (int i = 0; i < 3; ++i)
        w.particles.spawnParticle(h + n * 0.03f, (n + randomUnitVector(fx)) * rngRange(fx, 1.0f, 4.0f),
                                glm::vec3(1.0f, rngRange(fx, 0.3f, 0.7f), 0.15f), rngRange(fx, 0.008f, 0.018f), false,
                                1.0f, true, rngRange(fx, 0.15f, 0.4f));
    if (randomChance(fx, 12.0f * dt))
        w.particles.spawnParticle(h + n * 0.05f,
                                glm::vec3(rngRange(fx, -0.2f, 0.2f), rngRange(fx, 0.5f, 1.2f), rngRange(fx, -0.2f, 0.2f)),
                                glm::vec3(rngRange(fx, 0.1f, 0.2f)), rngRange(fx, 0.06f, 0.12f), false, -0.06f, false,
                                rngRange(fx, 1.0f, 2.0f));

    // Cuts the steady beam into shots at least 0.08 apart, so damage does not grow with the number
    // of steps. The timer runs only while the beam strikes something other than the helicopter.
    r.laserTickTimer -= dt;
    if (r.laserTickTimer > 0.0f) return;
    r.laserTickTimer = 0.08f;
    {
        // The block limits the damage source to this one shot; the fires started below are outside
        // it.
        DamageSourceScope source(w.weapons.damageSource, kBlastSource);
        int budget = 2;
        const WeaponStats row = laserRow();
        w.traceShot(e + b * 0.2f, b, e, row, &budget, &ignore, 0.0f, kRange);
    }

    uint64_t& random = rng();
    if (tagOfKind(hit.userData, BodyKind::TerrainChunk) != nullptr) {
        // The hit lies on the border between two cells, so the point is moved 0.05 inward to land
        // in the solid one.
        const glm::ivec3 cell = w.terrain.worldToCell(h - n * 0.05f);
        if (w.terrain.isCellValid(cell.x, cell.y, cell.z) &&
            materialInfo(w.terrain.cellAt(cell.x, cell.y, cell.z)).flammability > 0.0f && randomChance(random, 0.5f))
            w.igniteTerrainCell(cell);
        if (randomChance(fx, 0.35f))
            w.particles.addSplat(h + n * 0.002f, n, rngRange(fx, 0.06f, 0.12f), glm::vec3(0.06f, 0.05f, 0.05f));
    } else if (VoxelObject* object = voxelObjectOfHit(hit)) {
        // The shot just fired may have destroyed this object, so it is tested again before its
        // model is read.
        if (!object->destroyed && randomChance(random, 0.45f)) {
            const VoxelModel& m = object->model;
            const glm::vec3 local = glm::vec3(glm::inverse(object->transform) * glm::vec4(h, 1.0f));
            const glm::ivec3 at = glm::ivec3(glm::floor(localToGrid(m, local)));
            // A hit on an outer face can floor to -1 or to the size itself; clamping brings it
            // back to the edge voxel.
            const glm::ivec3 c(std::clamp(at.x, 0, std::max(m.nx - 1, 0)), std::clamp(at.y, 0, std::max(m.ny - 1, 0)),
                               std::clamp(at.z, 0, std::max(m.nz - 1, 0)));
            int best = -1, bestDistance = 1 << 30;
            // The voxel at the hit may be empty, not least because the shot can have removed it,
            // so the nearest solid one in a 5 x 5 x 5 block is lit. If none is left, nothing
            // catches fire.
            for (int dz = -2; dz <= 2; ++dz)
                for (int dy = -2; dy <= 2; ++dy)
                    for (int dx = -2; dx <= 2; ++dx) {
                        const int x = c.x + dx, y = c.y + dy, z = c.z + dz;
                        if (!m.solidAt(x, y, z)) continue;
                        const int d2 = dx * dx + dy * dy + dz * dz;
                        if (d2 < bestDistance) {
                            bestDistance = d2;
                            best = m.index(x, y, z);
                        }
                    }
            if (best >= 0) w.igniteObjectVoxel(*object, best);
        }
        Person* owner = object->ownerPerson;
        if (owner != nullptr && listedPerson(w, owner)) {
            r.laserHitCount += 1;
            if (!owner->dead && randomChance(random, 0.3f)) w.playPersonCry(owner, 0, h, 4, owner->isZombie);
        }
    }
}

void robot::updateThrownBodies(World& w, float dt) {
    auto& thrown = w.robot.thrownBodies;
    const Gunship& gunship = w.disasters.gunship;
    // The index moves on only when an entry stays, because a removed one is replaced by the last,
    // which must be checked too. The list's order is therefore not kept.
    for (size_t i = 0; i < thrown.size();) {
        RobotThrownBody& entry = thrown[i];
        entry.age += dt;
        // The validity test comes before any read of the body's position. Entries that hit nothing
        // are dropped after 4 seconds.
        bool remove = entry.age > 4.0f || !w.physics.isValid(entry.bodyId);
        if (!remove && gunship.active && gunship.state < 2) {
            const glm::vec3 at = w.physics.bodyPosition(entry.bodyId);
            if (glm::distance(at, gunship.position) < 3.2f) {
                w.damageGunship(entry.damage);
                w.robot.gunshipHitCount += 1;
                w.playSound(Sfx::car_crash, at, 1.0f, 0.05f);
                w.playSound(Sfx::metal_hit, at, 1.0f, 0.1f);
                w.view.cameraShake = std::max(w.view.cameraShake, 0.3f);
                // The body bounces back at 30 percent of its speed: 20 in becomes 6 the other way.
                w.physics.setLinearVelocity(entry.bodyId, -0.3f * w.physics.linearVelocity(entry.bodyId));
                w.showMessage(tr("DERRIBALO"), glm::vec3(1.0f, 0.6f, 0.2f), 0.7f);
                // One throw harms the helicopter once; left in the list, it would strike again on
                // the next sub-step while still within 3.2.
                remove = true;
            }
        }
        if (remove) {
            thrown[i] = thrown.back();
            thrown.pop_back();
        } else {
            ++i;
        }
    }
}
