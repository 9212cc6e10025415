// Driving the tank: the keys go to the hull's wheeled controller (braking
// before reversing), a chase camera flies behind the hull and the mouse orbits
// it, the turret and gun turn toward the point the camera looks at, a click
// fires the cannon (shell, flash, smoke, recoil, reload), H sounds the horn and
// the hull grinds through brick and concrete while the ground stays. The same
// update drives a car in robot form, without turret and cannon. Afterwards the
// input holds nothing for the player's own step.
//
// Draws that only change the looks (smoke, embers, debris, the grinding sound)
// come from the looks-only source.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>

#include "audio/Audio.h"
#include "vehicles/DrivingRules.h"
#include "vehicles/TankRules.h"
#include "voxel/FxRandom.h"
#include "world/VehiclePhysics.h"
#include "world/World.h"

using namespace vehicles;

namespace {
constexpr float kDebrisHalfSize = 0.06f;
// A frame's grinding throws up to 90 chunks. Every 24th is a physical chunk
// that tumbles and comes to rest (at most four a frame: each is a body of its
// own); the others fly as particle cubes of the same size and colour that
// fall and land on the voxels without touching the physics.
constexpr int kCrushBodyEvery = 24;

// Everything the player's own step would act on: movement, look, jump, fire and
// the other on-foot actions. The squad's hold and clear orders pass.
void clearOnFootInput(PlayerInput& in) {
    in.moveX = in.moveZ = 0.0f;
    in.lookDx = in.lookDy = 0.0f;
    in.wheel = 0.0f;
    in.jumpHeld = in.sprintHeld = in.sprintPressed = false;
    in.fireHeld = in.firePressed = false;
    in.aimHeld = in.aimPressed = false;
    in.grabHeld = in.grabPressed = false;
    in.crouchHeld = in.crouchPressed = false;
    in.leanLeftHeld = in.leanRightHeld = false;
    in.divePressed = in.kickPressed = in.fistsPressed = false;
    in.reloadPressed = false;
    in.grenadePressed = in.grenadeHeld = in.grenadeTypePressed = false;
    in.laserPressed = in.turretPressed = in.barricadePressed = false;
    in.interactPressed = in.interactHeld = false;
}
}  // namespace

void World::updateDrivenTank(float dt, PlayerInput& input) {
    // 1. Out when asked, or when the tank or the player can no longer go on.
    if (Vehicle* tank = drivenTank.get()) {
        const bool gone = tank->body == nullptr || tank->body->destroyed || !physics.isValid(tank->bodyId);
        if (input.interactPressed || tank->destroyed || player.dead || gone) {
            input.interactPressed = false;
            leaveTank();
        }
    }
    // 2. The hull.
    Vehicle* tank = drivenTank.get();
    if (tank == nullptr) {
        driving.scriptedTankFire = false;  // asked for on foot: not kept for a tank boarded later
        return;
    }
    const BodyId body = tank->bodyId;
    const VehicleId sim = tank->simulation.id();
    const glm::mat4 hull = physics.bodyTransform(body);
    const glm::quat q = physics.bodyRotation(body);
    const glm::vec3 p(hull[3]);
    const glm::vec3 v = physics.linearVelocity(body);
    const glm::vec3 vl = glm::inverse(q) * v;

    // 3. The keys, or the scripted drive.
    const DriverControls controls = driverControls(input.moveZ, input.moveX, input.jumpHeld, driving.scriptedDrive);
    float throttle = controls.throttle;
    const float steerTarget = controls.steer;
    const float handBrake = controls.handBrake;

    // 4. Brake before reversing.
    const Pedals pedals = pedalsFor(throttle, tank->driveDirection, vl.z);
    throttle = pedals.throttle;
    const float brake = pedals.brake;
    tank->driveDirection = pedals.driveDirection;

    // 5. Steering and the controller.
    tank->steering += std::clamp(steerTarget - tank->steering, -kTankSteeringRate * dt, kTankSteeringRate * dt);
    physics.setDriverInput(sim, DriverInput{throttle, tank->steering, brake, handBrake});
    if (throttle != 0.0f || std::fabs(tank->steering) > 0.01f || handBrake > 0.0f) physics.activate(body);

    // 6. The horn takes the follow order's key.
    if (input.squadOrder == 0) {
        if (audio) audio->play(Sfx::car_horn, driving.tankCameraPosition, 1.0f, 0.02f, 1.0f);
        emitNoise(p, kTankHornNoise);
        input.squadOrder = -1;
    }

    // 7. Engine and tracks.
    const float rpm = sim != kInvalidVehicleId ? physics.engineState(sim).rpm : 0.0f;
    const float speed = glm::length(v);
    driving.engineLoopOn = true;
    driving.tyreLoopOn = std::fabs(vl.x) > 3.5f && speed > 5.0f;
    if (audio) {
        audio->setLoop(Sfx::car_engine, true, 0.35f + 0.25f * std::fabs(throttle), 0.6f + 1.1f * rpm / 6000.0f);
        audio->setLoop(Sfx::tire_screech, driving.tyreLoopOn,
                       std::clamp((std::fabs(vl.x) - 3.0f) * 0.15f, 0.0f, 0.6f), 1.0f);
    }

    // 8.-9. The chase camera.
    TankOrbit orbit{driving.tankCameraYaw, driving.tankCameraPitch, driving.tankCameraIdleTime};
    tankOrbitStep(orbit, input.lookDx, input.lookDy, dt);
    driving.tankCameraYaw = orbit.yaw;
    driving.tankCameraPitch = orbit.pitch;
    driving.tankCameraIdleTime = orbit.idle;
    const glm::vec3 forward(hull[2]);
    const glm::vec3 rough = tankCameraTarget(p, forward, orbit, -1.0e9f);
    const float ground = terrain.groundBelow(rough + glm::vec3(0.0f, 2.0f, 0.0f));
    const glm::vec3 target = tankCameraTarget(p, forward, orbit, ground);
    driving.tankCameraPosition = tankCameraFollow(driving.tankCameraPosition, target, dt);
    const glm::vec3 look = glm::vec3(p.x, p.y + kTankCameraLookLift, p.z) - driving.tankCameraPosition;
    if (glm::length(look) > 1e-4f) driving.tankCameraDirection = glm::normalize(look);
    tankViewDirection = driving.tankCameraDirection;

    // 10. Turret, gun and the walls ahead (a car in robot form has none).
    if (tank->isTank) {
        RayHit hit;
        IgnoreBodiesFilter filter;
        filter.ignore(body);
        glm::vec3 aim = driving.tankCameraPosition + kTankAimRange * driving.tankCameraDirection;
        if (physics.rayCast(driving.tankCameraPosition, driving.tankCameraDirection, kTankAimRange, hit, filter,
                            RayMask::Gameplay))
            aim = hit.point;
        const glm::vec3 pivot(hull * glm::vec4(tankTurretPivot(), 1.0f));
        const TurretPose pose = turretStep({tank->turretYaw, tank->barrelPitch}, glm::inverse(q) * (aim - pivot), dt);
        tank->turretYaw = pose.yaw;
        tank->barrelPitch = pose.pitch;

        tank->cannonTimer = std::max(0.0f, tank->cannonTimer - dt);
        if ((input.firePressed || driving.scriptedTankFire) && tank->cannonTimer <= 0.0f) fireTankCannon(*tank);

        if (tankPushesForward(throttle, vl.z)) crushAheadOfTank(physics.bodyTransform(body));
    }
    driving.scriptedTankFire = false;

    // 11. Nothing left for the player's own step.
    clearOnFootInput(input);
}

void World::fireTankCannon(Vehicle& tank) {
    if (!physics.isValid(tank.bodyId)) return;
    const Muzzle m = tankMuzzle(physics.bodyTransform(tank.bodyId), tank.turretYaw, tank.barrelPitch);
    const glm::vec3& d = m.direction;

    Projectile shell;
    shell.position = m.point;
    shell.velocity = kShellSpeed * d;
    shell.life = kShellLife;
    shell.kind = ProjectileKind::TankShell;
    weaponSide.projectiles.push_back(shell);
    tank.cannonTimer = kCannonReload;
    driving.tankShotCount += 1;

    FxRng& fx = fxRng();
    for (int i = 0; i < 18; ++i) {
        const glm::vec3 at = m.point + 0.3f * randomUnitVector(fx);
        const glm::vec3 vel = d * (2.0f + 6.0f * rngFloat(fx)) + 2.0f * randomUnitVector(fx);
        const float size = 0.12f + 0.18f * rngFloat(fx);
        particles.spawnParticle(at, vel, glm::vec3(0.35f), size, false, -0.1f, false, 1.0f + 1.5f * rngFloat(fx));
    }
    for (int i = 0; i < 8; ++i) {
        const glm::vec3 at = m.point + 0.2f * randomUnitVector(fx);
        const glm::vec3 vel = d * (3.0f + 4.0f * rngFloat(fx)) + randomUnitVector(fx);
        particles.spawnEmber(at, vel, 0.1f + 0.1f * rngFloat(fx), 0.1f + 0.15f * rngFloat(fx));
    }
    addLight(m.point, glm::vec3(12.0f, 8.4f, 4.2f), 14.0f, 0.12f);
    physics.addImpulseAt(tank.bodyId, -kCannonRecoil * d, m.point);
    if (audio) audio->play(Sfx::tank_cannon, m.point, 1.0f, 0.05f, 1.0f);
    view.cameraShake = std::max(view.cameraShake, 0.6f);
    emitNoise(m.point, kCannonNoise);
}

int World::crushAheadOfTank(const glm::mat4& hull) {
    // Kept between frames: the list of a frame's most cells is a block large
    // enough that the allocator takes its slow path for a fresh one.
    [[gnu::tls_model("initial-exec")]] thread_local VoxelList removed;
    removed.clear();
    removed.reserve(size_t(kCrushCellsPerFrame));
    std::array<uint8_t, size_t(kCrushCellsPerFrame)> materials{};

    // The cells first, in the scan's order; the chunks they throw after, so
    // the scan and the removals stay together in the cache.
    glm::ivec3 last(INT32_MIN);
    for (const glm::vec3& local : tankCrushPoints()) {
        if (int(removed.size()) >= kCrushCellsPerFrame) break;
        const glm::ivec3 c = terrain.worldToCell(glm::vec3(hull * glm::vec4(local, 1.0f)));
        // Neighbouring points often fall in the cell just tested (or emptied).
        if (c == last) continue;
        last = c;
        // A cell outside the grid or in a column not streamed in reads as empty.
        const uint8_t material = terrain.cellAt(c.x, c.y, c.z);
        if (!tankCrushes(material) || !terrain.removeVoxel(c)) continue;
        materials[removed.size()] = material;
        removed.push_back(c);
    }

    // Each cell's chunk, of its colour, thrown forward and up.
    const glm::vec3 forward = glm::normalize(glm::vec3(hull[2]));
    FxRng& fx = fxRng();
    for (size_t i = 0; i < removed.size(); ++i) {
        const glm::ivec3& c = removed[i];
        const glm::vec3 colour = terrain.voxelColor(c, materials[i]);
        const glm::vec3 vel = forward * (1.0f + 3.0f * rngFloat(fx)) + glm::vec3(0.0f, 1.0f + 2.0f * rngFloat(fx), 0.0f) +
                              randomUnitVector(fx);
        const glm::vec3 centre = terrain.voxelCenter(c);
        if (i % kCrushBodyEvery == 0) particles.spawnDebris(centre, vel, colour, kDebrisHalfSize, false);
        else particles.spawnParticle(centre, vel, colour, 2.0f * kDebrisHalfSize, false, 1.0f, false, 0.0f);
    }
    if (removed.empty()) return 0;
    releaseLooseTerrain(removed, false);
    if (rngFloat(fx) < 0.3f && audio) audio->play(Sfx::stone_hit, driving.tankCameraPosition, 0.8f, 0.1f, 1.0f);
    if (drivenTank) view.cameraShake = std::max(view.cameraShake, 0.25f);
    return int(removed.size());
}

// ---------------------------------------------------------------------------
// What the camera and the rope ask of the tank
// ---------------------------------------------------------------------------
glm::vec3 World::tankEye() const { return driving.tankCameraPosition; }

bool World::lassoOnTankHull(const glm::vec3& reference, glm::vec3& point) const {
    const Vehicle* tank = drivenTank.get();
    if (tank == nullptr || tank->body == nullptr) return false;
    const VoxelModel& model = tank->body->model;
    const glm::mat4& t = tank->body->transform;
    glm::vec3 local(glm::inverse(t) * glm::vec4(reference, 1.0f));
    const float hx = 0.5f * float(model.nx) * model.voxelSize;
    const float hy = 0.5f * float(model.ny) * model.voxelSize;
    const float hz = 0.5f * float(model.nz) * model.voxelSize;
    local.x = std::clamp(local.x, -hx, hx);
    local.z = std::clamp(local.z, -hz, hz);
    local.y = 0.1f * hy;
    point = glm::vec3(t * glm::vec4(local, 1.0f));
    return true;
}
