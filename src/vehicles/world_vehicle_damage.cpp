// What hurts a vehicle: dents and broken glass in its voxels, hit points, the
// parked car's alarm, the explosion that turns it into a burning wreck, and the
// hooks through which bullets and blasts reach it.
//
// A vehicle at zero health is not blown up here: the next per-frame update does
// it. Dents only recolour or empty voxels of the drawn model; the collision
// shape stays as it was.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "player/combat/ShotSparks.h"
#include "vehicles/VehicleTypes.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "weapons/WeaponTable.h"
#include "world/VehiclePhysics.h"
#include "world/World.h"

using namespace vehicles;

namespace {
constexpr uint8_t kGlass = 27;
// A hit of 100 that isn't direct takes only 15 from a tank.
constexpr float kTankIndirectFactor = 0.15f;
constexpr float kAlarmSeconds = 18.0f;

// The material sits in the lowest byte, followed by red, green and blue. unpackVoxel reads the
// same order, and the two must change together.
uint32_t packVoxel(const Voxel& v) { return uint32_t(v.material) | uint32_t(v.r) << 8 | uint32_t(v.g) << 16 | uint32_t(v.b) << 24; }
Voxel unpackVoxel(uint32_t p) { return Voxel{uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)}; }
}  // namespace

// ---------------------------------------------------------------------------
// Voxels: glass breaks, paint scorches, a blast tears holes
// ---------------------------------------------------------------------------
void World::breakVehicleVoxels(Vehicle& vehicle, const glm::vec3& point, float radius, bool blast) {
    // Damages the drawn voxels within radius of a world point: glass breaks, the middle of a blast
    // is torn out and the rest is darkened. A missing body or an empty radius does nothing.
    if (vehicle.body == nullptr || radius <= 0.0f) return;
    VoxelModel& m = vehicle.body->model;
    const float s = m.voxelSize;
    const glm::mat4 b = physics.isValid(vehicle.bodyId) ? physics.bodyTransform(vehicle.bodyId) : vehicle.body->transform;
    const glm::vec3 local(glm::inverse(b) * glm::vec4(point, 1.0f));
    const glm::vec3 n(m.nx, m.ny, m.nz);
    // The model is centred on the body's origin, so half its size is added to get voxel
    // coordinates. In a model 20 voxels wide, the origin lies at 10.
    const glm::vec3 c = (local + n * s * 0.5f) / s;
    const float r = radius / s;
    // The box is cut to the model. For a point well outside, the low corner ends up past the high
    // one and the loops don't run.
    const glm::ivec3 lo = glm::max(glm::ivec3(glm::floor(c - r)), glm::ivec3(0));
    const glm::ivec3 hi = glm::min(glm::ivec3(glm::floor(c + r)), glm::ivec3(m.nx - 1, m.ny - 1, m.nz - 1));
    FxRng& fx = fxRng();
    // Which cells a blast takes is the body's shape, and so what breaks off it:
    // that draw is the game's. The glass shards are only looks.
    uint64_t& state = rng();
    int counted = 0;
    for (int z = lo.z; z <= hi.z; ++z)
        for (int y = lo.y; y <= hi.y; ++y)
            for (int x = lo.x; x <= hi.x; ++x) {
                Voxel& v = m.voxels[size_t(m.index(x, y, z))];
                if (v.material == 0) continue;
                const glm::vec3 centre = glm::vec3(x, y, z) + 0.5f;
                // Distance is a share of the radius from here on, 0 at the centre and 1 at the
                // rim.
                const float d = glm::distance(centre, c) / r;
                if (d > 1.0f) continue;
                ++counted;
                if (v.material == kGlass && d < 0.9f) {
                    // About half of the broken panes throw a shard, but each one is emptied below
                    // either way.
                    if (rngFloat(fx) < 0.5f) {
                        const float size = 0.01f + 0.015f * rngFloat(fx);
                        const glm::vec3 at(b * glm::vec4(centre * s - n * s * 0.5f, 1.0f));
                        particles.spawnParticle(at, randomUnitVector(fx) * 2.0f, glm::vec3(0.6f, 0.75f, 0.85f), size, false,
                                                1.0f, false, rngRange(fx, 1.5f, 3.0f));
                    }
                    v = Voxel{};
                    continue;
                }
                // The tests run from left to right, so the game's generator is drawn only for
                // voxels in the inner 45 percent of a blast. Moving the draw forward would shift
                // the random sequence for everything after it.
                if (blast && d < 0.45f && rngFloat(state) < 0.8f) {
                    v = Voxel{};
                    continue;
                }
                // The colour is multiplied by 0.45 at the centre, rising to 0.9 at the rim, so a
                // channel of 200 falls to about 90 in the middle. Repeated hits darken it further.
                const float f = (1.0f - d) * 0.45f + d * 0.9f;
                auto scorch = [f](uint8_t ch) { return uint8_t(std::clamp(ch / 255.0f * f, 0.0f, 1.0f) * 255.0f); };
                v.r = scorch(v.r);
                v.g = scorch(v.g);
                v.b = scorch(v.b);
            }
    // The mesh is rebuilt only if a filled voxel was inside the radius.
    if (counted > 0) vehicle.body->meshDirty = true;
}

// ---------------------------------------------------------------------------
// Hit points and the alarm
// ---------------------------------------------------------------------------
void World::damageVehicle(Vehicle& vehicle, float amount, bool direct) {
    if (vehicle.destroyed) return;
    if (vehicle.isTank && !direct) amount *= kTankIndirectFactor;
    vehicle.health -= amount;
    const bool driven = drivenCar.get() == &vehicle || drivenTank.get() == &vehicle;
    // Only a parked car sounds its alarm. A hit while it is running doesn't restart the 18
    // seconds, so steady fire can't prolong it.
    if (!vehicle.isMotorbike && !vehicle.isTank && !driven && vehicle.alarmTime <= 0.0f) {
        vehicle.alarmTime = kAlarmSeconds;
        vehicle.alarmSoundTimer = 0.0f;
    }
}

bool World::vehicleAlarmRunning(const Vehicle& vehicle) const { return vehicle.alarmTime > 0.0f && !vehicle.destroyed; }

int World::countCarAlarms() const {
    return int(std::count_if(vehicles.begin(), vehicles.end(),
                             [&](const std::unique_ptr<Vehicle>& v) { return vehicleAlarmRunning(*v); }));
}

// ---------------------------------------------------------------------------
// The explosion
// ---------------------------------------------------------------------------
void World::explodeVehicle(Vehicle& vehicle) {
    if (vehicle.destroyed) return;
    // This is set before anything else happens: from here on damageVehicle, blastVehicles and a
    // second call all leave the wreck alone, including during its own blast below.
    vehicle.destroyed = true;
    vehicle.health = 0.0f;
    vehicle.fireTime = 0.0f;
    const glm::vec3 p = physics.isValid(vehicle.bodyId) ? physics.bodyPosition(vehicle.bodyId) : vehicle.homePosition;
    // The player is taken out before he is hurt, so the damage meets him on foot and no longer in
    // the seat.
    if (drivenTank.get() == &vehicle) {
        leaveTank();
        damagePlayer(160.0f, glm::vec3(0.0f, 1.0f, 0.0f), p, true);
    }
    if (drivenCar.get() == &vehicle) {
        const glm::vec3 v = physics.linearVelocity(vehicle.bodyId);
        // The rider is thrown with the car's velocity plus 4 m/s upwards. leaveVehicle already
        // deals its own fall damage, and the blast's 120 comes on top.
        leaveVehicle(true, glm::vec3(v.x, v.y + 4.0f, v.z));
        damagePlayer(120.0f, glm::vec3(0.0f, 1.0f, 0.0f), p, true);
    }
    // Char the body; the glass goes.
    if (vehicle.body != nullptr) {
        FxRng& fx = fxRng();
        for (Voxel& v : vehicle.body->model.voxels) {
            if (v.material == 0) continue;
            if (v.material == kGlass) {
                v = Voxel{};
                continue;
            }
            // Paint keeps 10 to 22 percent of its brightness plus a faint warm tint: a red of 200
            // ends between 32 and 56. The highest result is about 68, so the byte can't overflow.
            const float k = 0.1f + 0.12f * rngFloat(fx);
            v.r = uint8_t(v.r * k + 12.0f);
            v.g = uint8_t(v.g * k + 10.0f);
            v.b = uint8_t(v.b * k + 9.0f);
        }
        vehicle.body->meshDirty = true;
    }
    // The wreck gets full brake and hand brake, so it doesn't roll away on its last controls.
    if (vehicle.simulation.attached()) physics.setDriverInput(vehicle.simulation.id(), DriverInput{0.0f, 0.0f, 1.0f, 1.0f});
    explode(p + glm::vec3(0.0f, 0.3f, 0.0f), 1.7f, true, 1.0f);
    if (physics.isValid(vehicle.bodyId)) {
        physics.activate(vehicle.bodyId);
        uint64_t& g = rng();
        // The four draws are separate initialisers, which fixes their order. Written as arguments
        // of one call they could be evaluated in any order, and the same seed could give another
        // result.
        const float r1 = rngFloat(g), r2 = rngFloat(g), r3 = rngFloat(g), r4 = rngFloat(g);
        // The push is applied up to 0.8 m and 1.5 m off the centre, so the wreck tumbles as it
        // rises.
        const glm::vec3 at(p.x + 1.6f * r2 - 0.8f, p.y - 0.3f, p.z + 3.0f * r1 - 1.5f);
        physics.addImpulseAt(vehicle.bodyId, glm::vec3((2.0f * r4 - 1.0f) * 1300.0f, 9100.0f, (2.0f * r3 - 1.0f) * 1300.0f), at);
    }
    addStat("autos_volados", "AUTO VOLADO");
}

World::Vehicle* World::vehicleOfObject(const VoxelObject* object) {
    // Without this test a null object would match the first vehicle that has no body.
    if (object == nullptr) return nullptr;
    for (const std::unique_ptr<Vehicle>& v : vehicles)
        if (v->body == object) return v.get();
    return nullptr;
}

// ---------------------------------------------------------------------------
// Bullets and blasts
// ---------------------------------------------------------------------------
bool World::shotHitsVehicle(VoxelObject& object, const glm::vec3& point, const glm::vec3& direction,
                            const WeaponStats& weapon, bool& passes) {
    // Returns false when the object isn't a vehicle, leaving passes unchanged. Otherwise the hit
    // is dealt with here, and passes tells the caller whether the bullet flies on.
    Vehicle* vehicle = vehicleOfObject(&object);
    if (vehicle == nullptr) return false;
    passes = false;
    // A tank shrugs off bullets: sparks and a sound, but no dent and no loss of health.
    if (vehicle->isTank) {
        shotSparks(particles, point, -direction, 6);
        if (audio) audio->play(Sfx::metal_hit, point, 0.6f, 0.2f);
        return true;
    }
    // The struck voxel, a little past the hit point, decides glass or not.
    const VoxelModel& m = object.model;
    const glm::mat4 b = physics.isValid(vehicle->bodyId) ? physics.bodyTransform(vehicle->bodyId) : object.transform;
    const glm::vec3 local(glm::inverse(b) * glm::vec4(point + 0.03f * direction, 1.0f));
    const glm::ivec3 cell(glm::floor(local / m.voxelSize + glm::vec3(m.nx, m.ny, m.nz) * 0.5f));
    // The material is read before breakVehicleVoxels, which would empty the very cell being asked
    // about. A cell outside the model counts as metal.
    const bool glass = m.inside(cell.x, cell.y, cell.z) && m.voxels[size_t(m.index(cell.x, cell.y, cell.z))].material == kGlass;
    breakVehicleVoxels(*vehicle, point, glass ? 0.22f : 0.09f, false);
    // Pellets are tested first, so a shotgun pellet takes 0.8 whatever its penetration. Of the
    // single bullets, those with penetration above 100 take 6 and the others 2.5.
    damageVehicle(*vehicle, weapon.pellets >= 2 ? 0.8f : weapon.penetration > 100.0f ? 6.0f : 2.5f);
    if (glass) {
        if (audio) audio->play(Sfx::glass_break, point, 0.5f, 0.2f);
        passes = true;
        return true;
    }
    shotSparks(particles, point, -direction, 6);
    if (audio) audio->play(Sfx::metal_hit, point, 0.6f, 0.2f);
    // Only a dynamic body is pushed, and at the point of impact, so a hit off the centre also
    // turns it.
    if (physics.isDynamic(vehicle->bodyId)) physics.addImpulseAt(vehicle->bodyId, 0.6f * weapon.impulse * direction, point);
    return true;
}

void World::blastVehicles(const glm::vec3& point, float strength, float reach) {
    if (reach <= 0.0f) return;
    for (size_t i = 0; i < vehicles.size(); ++i) {
        Vehicle& v = *vehicles[i];
        // A wreck is left as it is.
        if (v.body == nullptr || v.destroyed || !physics.isValid(v.bodyId)) continue;
        const glm::vec3 c = physics.bodyPosition(v.bodyId);
        const float d = glm::distance(c, point);
        if (d > reach) continue;
        // Damage falls in a straight line to nothing at the reach. With strength 1 and reach 10, a
        // vehicle 2 m away has k = 0.8 and is dealt 88; its dent is held to the 0.9 m limit, and
        // holes are torn because 2 is under 4.
        const float k = 1.0f - d / reach;
        // A blast right at the centre has no direction, and dividing by that distance would fail,
        // so up is used instead.
        const glm::vec3 toward = d > 1e-4f ? (point - c) / d : glm::vec3(0.0f, 1.0f, 0.0f);
        damageVehicle(v, strength * 110.0f * k);
        breakVehicleVoxels(v, c + 1.5f * toward, std::clamp(1.2f * k, 0.3f, 0.9f), d < 0.4f * reach);
    }
}

// ---------------------------------------------------------------------------
// The driven car's glass, hidden while the player sits inside
// ---------------------------------------------------------------------------
void World::setCarGlassHidden(Vehicle& vehicle, bool hidden) {
    // Calling this again with the same state does nothing. That matters when hiding: a second pass
    // would clear the saved list and find no glass left to save.
    if (vehicle.body == nullptr || vehicle.glassHidden == hidden) return;
    vehicle.glassHidden = hidden;
    std::vector<Voxel>& voxels = vehicle.body->model.voxels;
    if (vehicle.destroyed) {
        // A wreck has lost its glass; nothing comes back.
        vehicle.hiddenGlass.clear();
        return;
    }
    if (hidden) {
        vehicle.hiddenGlass.clear();
        for (size_t i = 0; i < voxels.size(); ++i) {
            if (voxels[i].material != kGlass) continue;
            // Both the place and the packed voxel are saved, so each pane returns with its own
            // colour, scorch marks included.
            vehicle.hiddenGlass.emplace_back(uint32_t(i), packVoxel(voxels[i]));
            voxels[i] = Voxel{};
        }
    } else {
        for (const auto& [index, packed] : vehicle.hiddenGlass)
            if (index < voxels.size() && voxels[index].material == 0) voxels[index] = unpackVoxel(packed);
        vehicle.hiddenGlass.clear();
    }
    vehicle.body->meshDirty = true;
}

// The VAN's rear doors. Opening gives the body the shape without them at once;
// closing keeps it until the doors have swung shut (the cargo update puts the
// closed shape back then).
void World::setVanDoorsOpen(Vehicle& vehicle, bool open) {
    // Only the VAN has these doors; for other vehicles the call has no effect.
    if (vehicle.isMotorbike || vehicle.isTank || vehicle.typeIndex != kVan || vehicle.body == nullptr) return;
    if (vehicle.rearDoorsOpen == open) return;
    vehicle.rearDoorsOpen = open;
    // The state has already changed at this point, so a van without a live body still remembers
    // its doors and only skips the sound and the shape.
    if (!physics.isValid(vehicle.bodyId)) return;
    const glm::mat4 b = physics.bodyTransform(vehicle.bodyId);
    // The sound comes from the doors, 2.4 m behind the body's origin and 0.3 m above it, along the
    // van's own axes.
    const glm::vec3 rear = glm::vec3(b[3]) + 0.3f * glm::vec3(b[1]) - 2.4f * glm::vec3(b[2]);
    if (audio) audio->play(open ? Sfx::door_creak : Sfx::car_door, rear, 0.8f, 0.1f, 1.0f);
    // The shape is swapped only while the closed one is in use. Opening the doors again before
    // they have swung shut finds the open shape still in place and leaves it.
    if (open && vehicle.closedShapeInUse && vehicle.openDoorsShape) {
        physics.setShape(vehicle.bodyId, vehicle.openDoorsShape, false, true);
        vehicle.closedShapeInUse = false;
    }
}
