// The visible side of reloading (player/body/): how long a reload takes, the
// left hand's path, the inspection of a full weapon and the magazines that
// fall out and vanish after 40 s. The reload clock itself is the weapon
// handling's.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "audio/Audio.h"
#include "player/body/BodyPose.h"
#include "player/body/WeaponTurnPose.h"
#include "render/Renderer.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {
constexpr int kMinigunId = 11;
constexpr size_t kMagazineLimit = 12;
constexpr float kMagazineLife = 40.0f;
// Half sizes, as the physics box takes them: 3 voxels of 0.012 m are 0.036 m, so 0.018 to each
// side.
const glm::vec3 kMagazineHalfExtents(0.018f, 0.054f, 0.024f);  // the 3 x 9 x 4 model of 0.012 m voxels

// `time` is a fraction of kInspectLength, not seconds.
struct KeyRow {
    float time;
    InspectKey key;
};
// Times must rise strictly from 0 to 1, since inspectKeyAt divides by the gap between neighbours.
// The first and last keys are neutral, so the weapon leaves its held pose and comes back to it
// without a jump.
const KeyRow kKeys[6] = {
    {0.0f, {0.0f, 0.0f, 0.0f, {0.0f, 0.0f, 0.0f}}},
    {0.18f, {0.6f, 0.18f, 0.4f, {-0.11f, 0.08f, 0.05f}}},
    {0.48f, {0.66f, 0.12f, 0.48f, {-0.12f, 0.085f, 0.05f}}},
    {0.62f, {-0.4f, 0.1f, -1.05f, {-0.09f, 0.06f, 0.03f}}},
    {0.86f, {-0.46f, 0.14f, -1.12f, {-0.09f, 0.065f, 0.03f}}},
    {1.0f, {0.0f, 0.0f, 0.0f, {0.0f, 0.0f, 0.0f}}},
};

// Draws points in a cube until one falls inside the unit ball, then scales it to length 1, so no
// direction is favoured as the cube's corners would be. Points very near the centre are redrawn to
// avoid dividing by almost zero.
glm::vec3 randomUnit(uint64_t& state) {
    for (;;) {
        const glm::vec3 p(2.0f * rngFloat(state) - 1.0f, 2.0f * rngFloat(state) - 1.0f, 2.0f * rngFloat(state) - 1.0f);
        const float q = glm::dot(p, p);
        if (q > 1e-4f && q <= 1.0f) return p / std::sqrt(q);
    }
}
}  // namespace

// Blends the two keys around the moment. At 0.55 of the length, k is 2 and u is (0.55 - 0.48) /
// 0.14 = 0.5, so the yaw is halfway from 0.66 to -0.4, that is 0.13.
InspectKey inspectKeyAt(float seconds) {
    const float a = seconds / kInspectLength;
    int k = 0;
    // Stops at 4 so that k + 1 stays within the six rows; a new row needs this bound raised too.
    for (int i = 1; i <= 4; ++i)
        if (a > kKeys[i].time) k = i;
    float u = std::clamp((a - kKeys[k].time) / (kKeys[k + 1].time - kKeys[k].time), 0.0f, 1.0f);
    // Smoothstep: the speed falls to zero at each key, so the turn eases in and out instead of
    // jerking.
    u = u * u * (3.0f - 2.0f * u);
    const InspectKey& p = kKeys[k].key;
    const InspectKey& q = kKeys[k + 1].key;
    InspectKey r;
    r.yaw = p.yaw + (q.yaw - p.yaw) * u;
    r.pitch = p.pitch + (q.pitch - p.pitch) * u;
    r.roll = p.roll + (q.roll - p.roll) * u;
    r.offset = glm::mix(p.offset, q.offset, u);
    return r;
}

// Turns the weapon about the right grip: the grip point goes to the origin, roll, pitch and yaw
// follow in that order, and then it returns with the key's offset added. The grip thus moves by
// the offset alone, whatever the angles.
glm::mat4 inspectedWeapon(const glm::mat4& weapon, const glm::vec3& rightGrip, float seconds) {
    const InspectKey key = inspectKeyAt(seconds);
    const glm::vec3 p(weapon * glm::vec4(rightGrip, 1.0f));
    glm::mat4 turn = glm::translate(glm::mat4(1.0f), key.offset + p);
    turn = glm::rotate(turn, key.yaw, glm::vec3(0.0f, 1.0f, 0.0f));
    turn = glm::rotate(turn, key.pitch, glm::vec3(1.0f, 0.0f, 0.0f));
    turn = glm::rotate(turn, key.roll, glm::vec3(0.0f, 0.0f, 1.0f));
    return glm::translate(turn, -p) * weapon;
}

// ---------------------------------------------------------------------------
// Reload time and the left hand
// ---------------------------------------------------------------------------
float World::reloadDuration() const {
    const int id = std::clamp(weapons.weaponId, 0, kWeaponCount - 1);
    const WeaponStats& row = weaponTable[size_t(id)];
    float t = row.reload_time;
    // Magazine weapons reload faster with rounds left: a 2 s row takes 1.64 s unless the reload
    // began empty.
    if (!row.shell_by_shell) t *= weapons.emptyReload ? 1.0f : 0.82f;
    if (healthModelActive()) t *= injuries.health.reloadFactor();
    return t;
}

bool World::reloadPose(const glm::mat4& weapon, const glm::vec3& rest, glm::vec3& out) const {
    const int id = std::clamp(weapons.weaponId, 0, kWeaponCount - 1);
    ReloadHandInfo info;
    // Uses the same duration as the reload, injuries included, so a slower reload slows the hand
    // as well. The floor of 0.05 s prevents a division by zero.
    info.progress = weapons.reloadTime / std::max(reloadDuration(), 0.05f);
    info.rocketStyle = id == 23 || id == 24;
    info.showsRocket = id == 23;
    info.fromEmpty = weapons.emptyReload;
    info.magazinePoint = weaponView.weaponMagazinePoint[size_t(id)];
    info.chargingHandle = weaponView.weaponChargingHandle[size_t(id)];
    return reloadHandPose(info, weapon, rest, out);
}

// ---------------------------------------------------------------------------
// Inspection
// ---------------------------------------------------------------------------
glm::mat4 World::applyInspectPose(const glm::mat4& weapon) const {
    // A negative time means that no inspection is running.
    if (body.inspectTime < 0.0f) return weapon;
    const int id = std::clamp(weapons.weaponId, 0, kWeaponCount - 1);
    return inspectedWeapon(weapon, weaponView.weaponGrip[size_t(id)], body.inspectTime);
}

float World::updateInspect(float dt, const PlayerInput& input) {
    const int id = weapons.weaponId;
    // The id is range-checked here rather than clamped, so an invalid one starts nothing instead
    // of inspecting a neighbouring weapon.
    if (input.reloadPressed && body.inspectTime < 0.0f && !weapons.reloading && id >= 0 && id < kWeaponCount) {
        const WeaponStats& row = weaponTable[size_t(id)];
        // The reload key inspects only when the magazine is already full.
        if (!row.melee && !row.projectile && id != kMinigunId && weapons.magazine[size_t(id)] >= row.mag_size) {
            body.inspectedWeapon = id;
            body.inspectTime = 0.0f;
            if (audio) audio->play(Sfx::gun_cock, std::nullopt, 0.3f, 0.1f, 1.0f);
            // Returns before the clock advances, so the first frame shows time 0; the cancelling
            // conditions below apply from the next call.
            return body.inspectTime;
        }
    }
    if (body.inspectTime >= 0.0f) {
        body.inspectTime += dt;
        if (body.inspectTime >= kInspectLength || input.fireHeld || input.aimHeld || moves.sprinting || weapons.reloading ||
            weapons.weaponId != body.inspectedWeapon || player.dead)
            body.inspectTime = -1.0f;
    }
    return body.inspectTime;
}

// ---------------------------------------------------------------------------
// Dropped magazines
// ---------------------------------------------------------------------------
void World::dropMagazine() {
    const int id = std::clamp(weapons.weaponId, 0, kWeaponCount - 1);
    glm::vec3 point;
    if (view.thirdPersonBlend > 0.5f) {
        // In third person the magazine leaves the weapon held by the visible body.
        point = glm::vec3(renderWalk.bodyPose.bodyWeaponMatrix * glm::vec4(weaponView.weaponMagazinePoint[size_t(id)], 1.0f));
    } else {
        const glm::mat4 camera = cameraTransform();
        glm::vec3 right, left;
        bool magazine = false;
        heldItemHandPoints(camera, right, left, magazine);
        // The hand point is in camera space; the inverse of the camera matrix takes it to the
        // world.
        point = glm::vec3(glm::inverse(camera) * glm::vec4(left, 1.0f));
    }
    std::vector<DroppedMagazine>& list = body.droppedMagazines;
    // New magazines are appended, so the front one is the oldest. Its body is removed first, while
    // the record still holds the id.
    if (list.size() >= kMagazineLimit) {
        physics.removeBody(list.front().bodyId);
        list.erase(list.begin());
    }
    uint64_t& state = rng();
    // Both tilts lie within 0.3 rad either way; the heading follows the player's yaw.
    const float u1 = (2.0f * rngFloat(state) - 1.0f) * 0.3f;
    const float u2 = (2.0f * rngFloat(state) - 1.0f) * 0.3f;
    BodySpec spec;
    spec.halfExtents = kMagazineHalfExtents;
    spec.position = point;
    spec.rotation = glm::quat(glm::vec3(u2, player.yaw, u1));
    spec.motionType = Motion::Dynamic;
    spec.layer = Layers::DEBRIS;
    spec.mass = 0.3f;
    spec.friction = 0.7f;
    spec.restitution = 0.25f;
    spec.linearDamping = 0.05f;
    spec.angularDamping = 0.3f;
    DroppedMagazine m;
    m.bodyId = physics.createBody(spec);
    // Without a body no record is kept, so the list holds only ids that physics accepted.
    if (m.bodyId == kInvalidBodyId) return;
    const glm::vec3 spin = randomUnit(state);
    // The magazine keeps most of the player's motion: at a speed of 5 it inherits 4, plus a
    // downward push and a small random scatter.
    physics.setLinearVelocity(m.bodyId, player.velocity * 0.8f + glm::vec3(0.0f, -1.2f, 0.0f) + 0.3f * randomUnit(state));
    physics.setAngularVelocity(m.bodyId, 4.0f * spin);
    // Read at once so that the magazine can be drawn before the next updateMagazines.
    m.transform = physics.bodyTransform(m.bodyId);
    m.secondsLeft = kMagazineLife;
    list.push_back(m);
}

void World::updateMagazines(float dt) {
    std::vector<DroppedMagazine>& list = body.droppedMagazines;
    // The index advances only past a kept magazine, because erasing moves the next one into the
    // same slot.
    for (size_t i = 0; i < list.size();) {
        DroppedMagazine& m = list[i];
        m.secondsLeft -= dt;
        if (m.secondsLeft <= 0.0f) {
            physics.removeBody(m.bodyId);
            list.erase(list.begin() + std::ptrdiff_t(i));
            continue;
        }
        m.transform = physics.bodyTransform(m.bodyId);
        const float v = physics.linearVelocity(m.bodyId).y;
        // A landing is a fast fall that has nearly stopped by the next step: -2.0 followed by -0.1
        // sounds, -2.0 followed by -0.5 does not. `landed` limits it to one sound per magazine,
        // however often it bounces.
        if (!m.landed && m.lastVerticalSpeed < -1.5f && v > -0.3f) {
            m.landed = 1;
            playSound(Sfx::metal_hit, glm::vec3(m.transform[3]), 0.35f, 0.25f);
        }
        // Stored after the test above, which needs the previous step's speed.
        m.lastVerticalSpeed = v;
        ++i;
    }
}

// Removes the physics bodies before clearing the list, which holds their ids, and also ends a
// running inspection.
void World::removeDroppedMagazines() {
    for (const DroppedMagazine& m : body.droppedMagazines) physics.removeBody(m.bodyId);
    body.droppedMagazines.clear();
    body.inspectTime = -1.0f;
}

// Draws from the transforms cached by dropMagazine and updateMagazines, without asking physics
// again.
void World::drawMagazines(Renderer& renderer) {
    for (const DroppedMagazine& m : body.droppedMagazines) renderer.drawMesh(body.magazineMesh, m.transform);
}
