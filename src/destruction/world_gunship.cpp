// The enemy gunship: a helicopter that arrives 70 m out, circles the player at
// 22 m and fires minigun bursts while it sees the eye, until it is shot down,
// spins, falls and blows up with fires and wreckage. Fixed sub-step; its body
// is a kinematic voxel object moved each sub-step.
#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "audio/Audio.h"
#include "destruction/Disasters.h"
#include "player/PlayerRules.h"
#include "voxel/PropModels.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

// Runs one enemy helicopter as a small state machine kept in disasters.gunship: state 0 flies in,
// 1 circles, 2 falls. spawnGunship fills the record, and updateGunship then steers it and takes
// each burst through cooldown, wind-up and the shots that gunshipFires traces. Blasts pass through
// damageGunship, which switches to state 2 at zero health. updateGunship then flies the fall until
// crashGunship destroys the body and clears the record, so that another can spawn. The record's
// position and velocity lead; the physics body follows them.
float u() { return rngFloat(rng()); }

// Index into weaponTable, so reordering that table changes what the gunship fires.
constexpr int kMinigunRow = 11;
const glm::vec3 kGunshipColour(0.16f, 0.17f, 0.17f);

}  // namespace

bool gunshipRefused(bool active, bool menuScene, bool evacuation) { return active || menuScene || evacuation; }

// Stays true through the fall, until the crash or a reset clears the record.
bool World::gunshipActive() const { return disasters.gunship.active; }

// Flying in or circling: the states in which it has the player in sight.
bool World::gunshipSpotsPlayer() const { return disasters.gunship.active && disasters.gunship.state < 2; }

bool World::spawnGunship() {
    Gunship& g = disasters.gunship;
    if (gunshipRefused(g.active, scenario.menuScene, evacuationRunning())) return false;
    const glm::vec3 p = playerPosition();
    const float a = u() * 6.2831f;
    const glm::vec3 at(p.x + std::cos(a) * 70.0f, p.y + 24.0f, p.z + std::sin(a) * 70.0f);
    // Yaw 0 looks along +z, hence atan2(x, z). With a = 0 the gunship starts 70 m along +x and
    // gets yaw -pi/2, which faces the player.
    const float yaw = std::atan2(p.x - at.x, p.z - at.z);

    VoxelObjectPtr body = makeVoxelObject();
    if (!body) return false;
    buildHelicopterModel(body->model, kGunshipColour, true);
    body->destructible = false;
    body->gunshipBody = true;
    const VoxelModel& m = body->model;
    BodySpec spec;
    spec.halfExtents = glm::vec3(m.nx, m.ny, m.nz) * m.voxelSize * 0.5f;
    spec.shape = makeBoxShape(spec.halfExtents);
    spec.position = at;
    spec.rotation = glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f));
    spec.motionType = Motion::Dynamic;
    spec.layer = Layers::MOVING;
    spec.mass = 3000.0f;
    VoxelObject* added = addObject(std::move(body), spec);
    if (added == nullptr) return false;
    // From here forces and gravity no longer move the body; updateGunship integrates the motion
    // itself, including the fall.
    physics.setMotionType(added->body, Motion::Kinematic);

    // The record is written only once the body exists, so a failed spawn leaves it as it was.
    g = Gunship{};
    g.body = added;
    g.active = true;
    g.health = g.maxHealth = kGunshipHealth;
    g.position = at;
    g.yaw = yaw;
    // The orbit starts on the bearing of arrival, so the way in leads almost straight towards the
    // player.
    g.orbitAngle = a;
    g.burstCooldown = 4.0f;
    showMessage("¡HELICOPTERO ENEMIGO!", glm::vec3(1.0f, 0.35f, 0.2f), 1.2f);
    announce("gunship", true);
    if (audio) audio->play(Sfx::radio_beep, std::nullopt, 0.8f, 0.02f, 1.0f);
    return true;
}

float World::gunshipHealthFraction() const {
    const Gunship& g = disasters.gunship;
    return g.active && g.maxHealth > 0.0f ? g.health / g.maxHealth : 0.0f;
}

// Casts a ray that stops 0.5 m short of the eye, so whatever lies closer to the eye does not block
// the view. The early return also keeps the division away from zero. The layers mask holds one bit
// per layer and decides what can hide the player.
bool World::gunshipSeesEye(const glm::vec3& muzzle, uint32_t layers) const {
    const Gunship& g = disasters.gunship;
    const glm::vec3 eye = eyePosition();
    const float distance = glm::distance(muzzle, eye);
    if (distance <= 0.5f) return true;
    IgnoreBodiesFilter filter;
    if (g.body) filter.ignore(g.body->body);
    RayHit hit;
    return !physics.rayCast(muzzle, (eye - muzzle) / distance, distance - 0.5f, hit, filter, layers);
}

void World::updateGunship(float dt) {
    Gunship& g = disasters.gunship;
    if (!g.active) return;
    if (g.body == nullptr || g.body->destroyed) {
        resetGunship();
        return;
    }
    const bool down = g.state == 2;
    g.rotorAngle += (down ? 18.0f : 26.0f) * dt;
    g.hitFlash = std::max(g.hitFlash - dt, 0.0f);
    const glm::mat4 transform = physics.bodyTransform(g.body->body);
    // Muzzle and engine are fixed points in body space, taken from the pose the body has before
    // this step's move.
    const glm::vec3 muzzle = glm::vec3(transform * glm::vec4(0.0f, -0.62f, 3.45f, 1.0f));
    const glm::vec3 engine = glm::vec3(transform * glm::vec4(0.0f, 0.7f, 0.3f, 1.0f));
    const glm::vec3 p = playerPosition();

    if (!down) {
        g.orbitAngle += 0.22f * dt;
        glm::vec3 target(p.x + std::cos(g.orbitAngle) * 22.0f, 0.0f, p.z + std::sin(g.orbitAngle) * 22.0f);
        // The highest of three floors: 13 m above the player, 7 m above the terrain at the target
        // and 7 m above the terrain below the gunship now. The last one makes it climb over a hill
        // that lies on the way to a low target.
        target.y = std::max({p.y + 13.0f, terrain.heightAt(target.x, target.z) + 7.0f,
                             std::max(0.0f, terrain.heightAt(g.position.x, g.position.z)) + 7.0f});
        const float distance = glm::distance(target, g.position);
        glm::vec3 desired(0.0f);
        if (distance > 0.1f) {
            // Speed falls with distance for a soft arrival: 10 m away gives 8 m/s. The cap of 16
            // m/s applies from 20 m when flying in, and 9 m/s from 11.25 m when circling.
            desired = (target - g.position) / distance * std::min(0.8f * distance, g.state == 0 ? 16.0f : 9.0f);
        }
        // The blend is capped at 1 so that a long step cannot overshoot the desired velocity.
        g.velocity += (desired - g.velocity) * std::min(1.2f * dt, 1.0f);
        if (g.state == 0 && distance < 8.0f) g.state = 1;

        const float delta = wrapAngle(std::atan2(p.x - g.position.x, p.z - g.position.z) - g.yaw);
        g.yaw += std::clamp(delta, -1.4f * dt, 1.4f * dt);
        g.burstCooldown -= dt;

        // A burst starts only when none is running or winding up, the cooldown is over and the
        // nose was within 0.35 rad (about 20 degrees) of the player before this step's turn.
        if (g.burstTime <= 0.0f && g.windup <= 0.0f && g.burstCooldown <= 0.0f && !player.dead &&
            std::abs(delta) < 0.35f) {
            if (gunshipSeesEye(muzzle, 7u) && glm::distance(muzzle, eyePosition()) < kGunshipBurstReach) {
                g.windup = 0.8f;
                if (audio) audio->play(Sfx::minigun_spin, muzzle, 1.0f, 0.02f, 1.0f);
            } else {
                // Without a clear view in reach, wait 0.6 s before casting the ray again.
                g.burstCooldown = 0.6f;
            }
        }
        if (g.windup > 0.0f) {
            g.windup -= dt;
            if (g.windup <= 0.0f) g.burstTime = 2.0f + u();
        }
        if (g.burstTime > 0.0f) {
            g.burstTime -= dt;
            g.shotTimer -= dt;
            // The timer carries its remainder over, so the rate stays near 13 shots a second
            // whatever the step length; a step longer than 0.075 s fires several.
            while (g.shotTimer <= 0.0f) {
                g.shotTimer += 0.075f;
                if (!gunshipFires(muzzle)) {
                    g.burstTime = 0.0f;
                    break;
                }
            }
            // Reached both when the time runs out and when a shot was refused, so either end
            // brings the full pause.
            if (g.burstTime <= 0.0f) g.burstCooldown = 3.0f + 2.5f * u();
        }
    } else {
        g.crashTime += dt;
        // The spin speeds up from 1.5 to 6 rad/s over the first 1.5 s.
        g.crashSpin += std::min(3.0f * g.crashTime + 1.5f, 6.0f) * dt;
        g.velocity.y -= 6.86f * dt;
        g.velocity.x *= 1.0f - 0.3f * dt;
        g.velocity.z *= 1.0f - 0.3f * dt;
        const float ground = terrain.heightAt(g.position.x, g.position.z);
        // The time limit and the map edge end a fall that never meets the ground.
        if (ground >= g.position.y - 0.9f || g.crashTime > kGunshipCrashLimit ||
            std::abs(g.position.x) > scenario.halfMapSize + 30.0f) {
            crashGunship(glm::vec3(g.position.x, std::max(ground + 0.5f, g.position.y), g.position.z));
            // crashGunship has cleared the record and destroyed the body, so nothing below may
            // run.
            return;
        }
    }

    const float f = g.health / g.maxHealth;
    const float rate = down ? 40.0f : f < 0.25f ? 25.0f : f < 0.5f ? 10.0f : 0.0f;
    // Fractions of a particle accumulate between steps: at 25 a second and 1/60 s steps, one
    // appears about every 2.4 steps.
    g.smokeTimer += rate * dt;
    while (g.smokeTimer >= 1.0f) {
        g.smokeTimer -= 1.0f;
        const glm::vec3 at = engine + randomUnitVector() * 0.3f;
        const glm::vec3 velocity =
            glm::vec3(0.0f, 0.5f + 0.7f * u(), 0.0f) - 0.3f * g.velocity + randomUnitVector() * 0.4f;
        const float size = 0.12f + 0.13f * u();
        particles.spawnParticle(at, velocity, glm::vec3(f < 0.25f ? 0.08f : 0.3f), size, false, -0.15f, false,
                                2.0f + 1.5f * u());
    }
    if (f < 0.25f || down) {
        const glm::vec3 at = engine + randomUnitVector() * 0.3f;
        const glm::vec3 velocity(0.0f, 0.5f + u(), 0.0f);
        const float size = 0.08f + 0.07f * u();
        particles.spawnEmber(at, velocity, size, 0.3f + 0.3f * u());
        effects.frameLights.push_back(PointLight{engine, glm::vec3(3.0f, 1.35f, 0.3f), 9.0f});
    }

    g.position += g.velocity * dt;
    // Velocity split along the nose and sideways. Forward flight dips the nose, up to 0.3 rad at
    // 10 m/s, and sideways flight leans the hull into the movement.
    const float forward = g.velocity.x * std::sin(g.yaw) + g.velocity.z * std::cos(g.yaw);
    const float side = g.velocity.x * std::cos(g.yaw) - g.velocity.z * std::sin(g.yaw);
    const float pitch = std::clamp(0.03f * forward, -0.3f, 0.3f);
    const float roll = std::clamp(-0.04f * side, -0.35f, 0.35f);
    const glm::quat rotation = glm::angleAxis(g.yaw + g.crashSpin, glm::vec3(0.0f, 1.0f, 0.0f)) *
                               glm::angleAxis(pitch, glm::vec3(1.0f, 0.0f, 0.0f)) *
                               glm::angleAxis(roll, glm::vec3(0.0f, 0.0f, 1.0f));
    physics.moveKinematic(g.body->body, g.position, rotation, dt);
    if (audio) {
        const float volume = std::clamp(1.0f - glm::distance(p, g.position) / 120.0f, 0.0f, 1.0f) * 0.9f;
        audio->setLoop(Sfx::helicopter, true, volume, 1.0f);
    }
}

// Fires one shot, or returns false to end the burst when static geometry hides the eye. The
// scatter around a point 0.4 m below the eye grows with distance: at 25 m it is 0.6 + 0.875 =
// 1.475 m.
bool World::gunshipFires(const glm::vec3& muzzle) {
    Gunship& g = disasters.gunship;
    const glm::vec3 eye = eyePosition();
    const glm::vec3 aim = eye - glm::vec3(0.0f, 0.4f, 0.0f) +
                          randomUnitVector() * (0.6f + 0.035f * glm::distance(muzzle, eye));
    const glm::vec3 n = glm::normalize(aim - muzzle);
    if (!gunshipSeesEye(muzzle, 1u << Layers::NON_MOVING)) return false;
    WeaponStats row = weaponTable[kMinigunRow];
    // Changes a local copy; the shared weapon table keeps its own crater value.
    row.crater = 0.6f;
    IgnoreBodiesFilter ignore;
    ignore.ignore(g.body->body);
    traceShot(muzzle, n, muzzle, row, nullptr, &ignore, 5.0f, 90.0f);
    particles.spawnMuzzleFlash(muzzle, n, 0.045f);
    addLight(muzzle, glm::vec3(8.0f, 5.2f, 2.4f), 8.0f, 0.05f);
    if (audio) audio->play(Sfx::minigun_fire, muzzle, 0.8f, 0.08f, 1.0f);
    g.shotsFired += 1;
    return true;
}

// Runs in state 2, where blastGunship and damageGunship return at once, so these explosions cannot
// score the kill again. The body must be destroyed before the record that points to it is cleared.
void World::crashGunship(const glm::vec3& at) {
    Gunship& g = disasters.gunship;
    explode(at, 3.0f, true, 1.0f);
    queueExplosion(at + glm::vec3(2.0f, 0.5f, 0.0f), 0.35f, 1.4f);
    queueExplosion(at + glm::vec3(-2.0f, 0.5f, 1.0f), 0.6f, 1.4f);
    for (int i = 0; i < 4; ++i) {
        const float dz = 5.0f * u() - 2.5f;
        const float dx = 5.0f * u() - 2.5f;
        breakMolotov(at + glm::vec3(dx, 0.0f, dz));
    }
    for (int i = 0; i < 40; ++i) {
        const glm::vec3 position = at + randomUnitVector() * 1.5f;
        const glm::vec3 velocity = randomUnitVector() * (5.0f + 9.0f * u()) + glm::vec3(0.0f, 6.0f, 0.0f);
        const glm::vec3 colour = (0.6f + 0.6f * u()) * kGunshipColour;
        particles.spawnDebris(position, velocity, colour, 0.05f + 0.07f * u(), false);
    }
    view.cameraShake = std::max(view.cameraShake, 1.0f);
    destroyObject(g.body);
    g = Gunship{};
    if (audio) audio->setLoop(Sfx::helicopter, false, 1.0f, 1.0f);
}

// A blast of radius r: up to 160 r within 2.5 r + 3.5 of a gunship still flying.
void World::blastGunship(const glm::vec3& point, float radius) {
    const Gunship& g = disasters.gunship;
    if (!g.active || g.state >= 2) return;
    const float reach = 2.5f * radius + 3.5f;
    const float d = glm::length(point - g.position);
    // Damage falls linearly to 40 % at the edge of the reach, then stops. For radius 3 the reach
    // is 11 m: 480 at the centre, 336 at 5.5 m.
    if (d < reach) damageGunship((1.0f - 0.6f * d / reach) * 160.0f * radius);
}

void World::damageGunship(float amount) {
    Gunship& g = disasters.gunship;
    if (!g.active || g.state == 2) return;
    g.health -= amount;
    g.hitFlash = 0.08f;
    if (g.health > 0.0f) return;
    // Entering state 2 makes later calls return early, so the rewards below are given once per
    // gunship.
    g.state = 2;
    g.health = 0.0f;
    g.crashTime = 0.0f;
    if (options.announcerOn) showMessage("¡LO DERRIBASTE!", glm::vec3(1.0f, 0.6f, 0.2f), 1.2f);
    if (audio) audio->play(Sfx::metal_hit, g.position, 1.0f, 0.05f, 1.0f);
    view.hitMarker = 1.0f;
    view.hitMarkerKill = true;
    if (audio) audio->play(Sfx::kill_marker, std::nullopt, 0.6f, 0.05f, 1.0f);
    addStylePoints(400.0f);
    addKillFeed(weapons.damageSource >= 0 ? weapons.damageSource : weapons.weaponId, "Helicoptero", "DERRIBADO");
    addStat("helicopteros", nullptr);
    kills.lastKillTime = time.clock;
    // Wave score grows by 15 % per style rank: rank 0 gives 2000, rank 2 gives 2600.
    if (waveStatusOrNull() != nullptr) addWaveScore(int((0.15f * float(styleRank()) + 1.0f) * 2000.0f));
}
