// Shell casings and barrel smoke.
//
// Every shot of a cartridge weapon throws out a spent casing: a 12 g physics box
// on the DEBRIS layer that tumbles, bounces, clinks once when it lands and goes
// after 20 s; only the newest 60 exist. A barrel that fired many shots in a short
// time smokes from the muzzle. `ejectShellCasing` makes a casing (the fire
// routines call it); the fixed sub-step's `updateCasingsAndSmoke` keeps the
// casings' transforms for drawing, plays the clinks and cools the barrel; the
// render walk draws the casings from their stored transforms (step 21).
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "audio/Audio.h"
#include "render/Renderer.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr size_t kMaxCasings = 60;
constexpr float kCasingLife = 20.0f;
constexpr float kCasingMass = 0.012f;     // kg
constexpr float kCasingSpin = 25.0f;      // rad/s
constexpr float kClinkInterval = 0.07f;   // s between clinks of any casings
constexpr float kFallingSpeed = -1.5f;    // m/s: falling before the landing
constexpr float kStoppedSpeed = -0.3f;    // m/s: stopped after it
constexpr float kHeatLoss = 0.45f;        // per second
constexpr float kSmokeHeat = 0.4f;        // no smoke at or below this heat

const glm::vec3 kBrass(0.82f, 0.63f, 0.26f);
const glm::vec3 kShellRed(0.7f, 0.1f, 0.08f);
const glm::vec3 kSmallCasing(0.005f, 0.005f, 0.014f);
const glm::vec3 kLargeCasing(0.009f, 0.009f, 0.028f);
const glm::vec3 kSmokeGrey(0.55f, 0.55f, 0.55f);

// The barrel smoke's draws, on the looks-only source.
float uniform(float lo, float hi) { return rngRange(fxRng(), lo, hi); }

}  // namespace

void World::ejectShellCasing(const glm::vec3& position, const glm::vec3& velocity, bool large) {
    std::vector<ShellCasing>& list = casings.shellCasings;
    if (list.size() >= kMaxCasings) {
        physics.removeBody(list.front().bodyId);
        list.erase(list.begin());
    }
    uint64_t& state = rng();
    ShellCasing casing;
    casing.halfExtents = large ? kLargeCasing : kSmallCasing;
    casing.color = large ? kShellRed : kBrass;

    BodySpec spec;
    spec.halfExtents = casing.halfExtents;
    spec.position = position;
    spec.rotation = glm::quat(glm::vec3(rngRange(state, 0.0f, 6.28f), rngRange(state, 0.0f, 6.28f), rngRange(state, 0.0f, 6.28f)));
    spec.layer = Layers::DEBRIS;
    spec.mass = kCasingMass;
    spec.friction = 0.6f;
    spec.restitution = 0.35f;
    spec.angularDamping = 0.2f;
    spec.motionType = Motion::Dynamic;
    // Swept against the ground: a discrete 1 cm box thrown down at a few metres a
    // second can pass through the floor boxes between two sub-steps.
    spec.continuous = true;
    casing.bodyId = physics.createBody(spec);
    if (casing.bodyId != kInvalidBodyId) {
        setSmallPieceRest(physics, casing.bodyId, glm::length(casing.halfExtents));
        physics.setLinearVelocity(casing.bodyId, velocity);
        physics.setAngularVelocity(casing.bodyId, randomUnitVector(state) * kCasingSpin);
        casing.transform = physics.bodyTransform(casing.bodyId);
    } else {
        casing.transform = glm::translate(glm::mat4(1.0f), position);
    }
    casing.life = kCasingLife;
    list.push_back(casing);
    casings.casingsEjected += 1;
}

void World::updateCasingsAndSmoke(float dt) {
    casings.clinkCooldown -= dt;
    std::vector<ShellCasing>& list = casings.shellCasings;
    for (size_t i = 0; i < list.size();) {
        ShellCasing& casing = list[i];
        casing.life -= dt;
        if (casing.life <= 0.0f) {
            physics.removeBody(casing.bodyId);
            list.erase(list.begin() + std::ptrdiff_t(i));
            continue;
        }
        casing.transform = physics.bodyTransform(casing.bodyId);
        const float s = physics.linearVelocity(casing.bodyId).y;
        if (!casing.landed && casing.lastVerticalSpeed < kFallingSpeed && s > kStoppedSpeed) {
            casing.landed = true;
            if (casings.clinkCooldown <= 0.0f) {
                if (audio) audio->play(Sfx::shell_clink, glm::vec3(casing.transform[3]), 0.35f, 0.2f, 1.0f);
                casings.clinkCooldown = kClinkInterval;
            }
        }
        casing.lastVerticalSpeed = s;
        ++i;
    }

    // A hot barrel smokes at the held weapon's muzzle.
    float& heat = weapons.barrelHeat;
    heat = std::max(heat - kHeatLoss * dt, 0.0f);
    if (heat <= kSmokeHeat || player.dead || drivenTank) return;
    if (rngFloat(fxRng()) >= (heat - kSmokeHeat) * 25.0f * dt) return;
    const int id = std::clamp(weapons.weaponId, 0, kWeaponCount - 1);
    const glm::vec3 h = weaponView.weaponHalfExtents[size_t(id)];
    const glm::vec3 muzzle = glm::vec3(heldItemTransform(cameraTransform()) * glm::vec4(0.0f, 0.4f * h.y, -h.z, 1.0f));
    const glm::vec3 velocity(uniform(-0.1f, 0.1f), uniform(0.3f, 0.7f), uniform(-0.1f, 0.1f));
    particles.spawnParticle(muzzle, velocity, kSmokeGrey, uniform(0.012f, 0.025f), false, -0.3f, false,
                            uniform(0.8f, 1.6f));
}

void World::removeShellCasings() {
    for (const ShellCasing& casing : casings.shellCasings) physics.removeBody(casing.bodyId);
    casings.shellCasings.clear();
}

// Each casing a box of twice its half extents on its stored transform.
void World::drawShellCasings(Renderer& renderer) {
    RenderWalkState& walk = renderWalk;
    if (walk.casingSet.vao == 0 || casings.shellCasings.empty()) return;
    std::vector<ModelInstance>& boxes = walk.visualScratch;
    boxes.clear();
    for (const ShellCasing& casing : casings.shellCasings) {
        boxes.push_back(ModelInstance{glm::scale(casing.transform, 2.0f * casing.halfExtents), glm::vec4(casing.color, 1.0f)});
    }
    walk.casingSet.setInstances(boxes.data(), int32_t(boxes.size()));
    renderer.drawInstanced(walk.casingSet);
}
