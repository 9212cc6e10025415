// The physics gun: fire grabs a loose voxel object or body part up to 80 m
// away and carries it by velocity control at an adjustable distance on the view
// ray (a loose object also keeps its turn relative to the player's heading and
// can be turned with the mouse while interact is held); aim freezes it in the
// air, reload unfreezes the object in view or every frozen one. A body part
// carried while its person is anchored by another frozen part is stretched until
// it tears off. The beam is drawn as boxes curving from the muzzle.
#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "audio/Audio.h"
#include "app/localization.h"
#include "people/Person.h"
#include "people/TearOff.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr int kPhysgun = 21;
constexpr float kReach = 80.0f;
constexpr float kMinHold = 1.5f;
constexpr float kPullGain = 14.0f;
constexpr float kMaxPull = 60.0f;
constexpr float kSlack = 0.35f;    // m of stretch a body takes without tearing
constexpr float kTearRate = 4.5f;
constexpr float kTearRelief = 1.2f;  // per second once the stretch stops
constexpr float kTearWarning = 0.45f;
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

glm::quat yawTurn(float yaw) { return glm::angleAxis(yaw, kUp); }

// A box of `length` along the unit `d` and `width` across it, centred at `c`.
ModelInstance beamBox(const glm::vec3& c, const glm::vec3& d, float length, float width, const glm::vec4& colour) {
    const glm::vec3 side = glm::normalize(std::abs(d.y) < 0.95f ? glm::cross(d, kUp) : glm::cross(d, glm::vec3(1, 0, 0)));
    const glm::vec3 up = glm::cross(side, d);
    glm::mat4 m(1.0f);
    m[0] = glm::vec4(side * width, 0.0f);
    m[1] = glm::vec4(up * width, 0.0f);
    m[2] = glm::vec4(d * length, 0.0f);
    m[3] = glm::vec4(c, 1.0f);
    return ModelInstance{m, colour};
}

}  // namespace

bool World::physgunHeld() const { return physgun.held != nullptr; }
int World::frozenObjectCount() const { return int(physgun.frozen.size()); }
float World::physgunTension() const { return physgun.tear; }

int World::frozenIndexOf(const VoxelObject* object) const {
    for (size_t i = 0; i < physgun.frozen.size(); ++i)
        if (physgun.frozen[i].object == object) return int(i);
    return -1;
}

void World::clearPhysgunHold() {
    physgun.held = nullptr;
    physgun.grabPoint = glm::vec3(0.0f);
    physgun.holdDistance = 4.0f;
    physgun.holdRotation = glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    physgun.tear = 0.0f;
    physgun.tearWarned = false;
}

void World::releasePhysgunHold() {
    if (physgun.held != nullptr && audio) audio->play(Sfx::ui_click, std::nullopt, 0.4f, 0.1f, 1.0f);
    clearPhysgunHold();
}

void World::unfreezeObject(int index) {
    if (index < 0 || index >= int(physgun.frozen.size())) return;
    const FrozenObject entry = physgun.frozen[size_t(index)];
    physgun.frozen.erase(physgun.frozen.begin() + index);
    VoxelObject* o = entry.object;
    if (o == nullptr || o->destroyed) return;
    o->tint = glm::vec4(entry.tint, o->tint.a);
    physics.setMotionType(o->body, Motion::Dynamic, true);
}

void World::pruneFrozenObjects() {
    auto& list = physgun.frozen;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const FrozenObject& f) { return f.object == nullptr || f.object->destroyed; }),
               list.end());
    if (physgun.held != nullptr && physgun.held->destroyed) clearPhysgunHold();
}

// The voxel object the view ray meets within 80 m, and where.
VoxelObject* World::physgunRay(RayHit& hit) const {
    if (!physics.rayCast(eyePosition(), viewDirection(), kReach, hit, BodyFilter{}, 7u)) return nullptr;
    const BodyTag* tag = tagOfKind(hit.userData, BodyKind::VoxelObject);
    return tag != nullptr ? static_cast<VoxelObject*>(tag->owner) : nullptr;
}

void World::physgunGrab(VoxelObject& o, const RayHit& hit) {
    const int frozen = frozenIndexOf(&o);
    if (frozen >= 0) unfreezeObject(frozen);
    if (o.holder != nullptr && o.holder->weaponBody == &o) o.holder->dropWeapon(*this);
    if (o.ownerPerson != nullptr && !o.ownerPerson->dead) o.ownerPerson->addStun(*this, 3.0f);
    const glm::mat4 T = physics.bodyTransform(o.body);
    physgun.held = &o;
    physgun.grabPoint = glm::vec3(glm::inverse(T) * glm::vec4(hit.point, 1.0f));
    physgun.holdDistance = std::max(hit.distance, kMinHold);
    physgun.holdRotation = glm::inverse(yawTurn(player.yaw)) * physics.bodyRotation(o.body);
    if (audio) audio->play(Sfx::grab, std::nullopt, 0.7f, 0.1f, 1.0f);
}

// A carried body part of a person held elsewhere stretches him until it tears.
void World::physgunStretch(float dt, Person& person, VoxelObject& part, const glm::vec3& G, const glm::vec3& P) {
    if (!person.dead) person.addStun(*this, 1.2f);
    bool anchored = false;
    int index = -1;
    for (int i = 0; i < kPersonParts; ++i) {
        VoxelObject* other = person.parts[size_t(i)];
        if (other == &part) index = i;
        else if (other != nullptr && frozenIndexOf(other) >= 0) anchored = true;
    }
    if (findRopeTieOn(&person)) anchored = true;  // a god rope holds him too
    const float s = glm::length(G - P);
    if (anchored && s > kSlack) physgun.tear += (s - kSlack) * dt * kTearRate;
    else physgun.tear = std::max(physgun.tear - kTearRelief * dt, 0.0f);
    if (physgun.tear > kTearWarning && !physgun.tearWarned) {
        physgun.tearWarned = true;
        playSound(Sfx::bone_crack, G, 0.9f, 0.08f);
        particles.spawnBlood(G, kUp, 12, 0.5f, 0.5f, 2.0f, person.customBloodColor());
        if (!person.dead) playPersonCry(&person, CryScream, G, 5, person.isZombie);
    }
    if (physgun.tear >= 1.0f && index >= 0) {
        clearPhysgunHold();
        tearOffPart(*this, &person, index, G);
    }
}

void World::updatePhysgun(float dt, PlayerInput& input) {
    for (const FrozenObject& f : physgun.frozen)
        if (f.object != nullptr && f.object->ownerPerson != nullptr && !f.object->ownerPerson->dead)
            f.object->ownerPerson->addStun(*this, 1.2f);

    const bool usable = weapons.weaponId == kPhysgun && !player.dead && !drivenTank && !robotMode && !god.godMode &&
                        !aboardSubmarine() && !flyingPlane();
    if (!usable) {
        if (physgun.held != nullptr) releasePhysgunHold();
        return;
    }
    if (input.reloadPressed) {
        RayHit hit;
        VoxelObject* aimed = physgunRay(hit);
        const int frozen = aimed != nullptr ? frozenIndexOf(aimed) : -1;
        if (frozen >= 0) {
            unfreezeObject(frozen);
        } else if (!physgun.frozen.empty()) {
            const int n = int(physgun.frozen.size());
            for (int i = n - 1; i >= 0; --i) unfreezeObject(i);
            showMessage(tr("DESCONGELADO TODO (") + std::to_string(n) + ")", glm::vec3(0.5f, 0.85f, 1.0f), 0.7f);
        }
        if (audio) audio->play(Sfx::ui_click, std::nullopt, 0.7f, 0.05f, 1.0f);
    }
    if (input.firePressed && physgun.held == nullptr) {
        RayHit hit;
        VoxelObject* o = physgunRay(hit);
        if (o != nullptr && !o->destroyed && !o->isStatic && physics.isValid(o->body)) physgunGrab(*o, hit);
    }
    if (physgun.held != nullptr && (physgun.held->destroyed || !input.fireHeld)) releasePhysgunHold();

    if (VoxelObject* o = physgun.held) {
        const glm::mat4 T = physics.bodyTransform(o->body);
        const glm::vec3 G(T * glm::vec4(physgun.grabPoint, 1.0f));
        physgun.holdDistance = std::clamp(physgun.holdDistance + 1.5f * input.wheel, kMinHold, kReach);
        input.wheel = 0.0f;
        if (input.interactHeld) {
            physgun.holdRotation = glm::angleAxis(0.006f * input.lookDx, kUp) *
                                   glm::angleAxis(0.006f * input.lookDy, glm::vec3(1.0f, 0.0f, 0.0f)) * physgun.holdRotation;
            input.lookDx = input.lookDy = 0.0f;
        }
        const glm::vec3 P = eyePosition() + viewDirection() * physgun.holdDistance;
        glm::vec3 v = (P - G) * kPullGain;
        if (glm::length(v) > kMaxPull) v = glm::normalize(v) * kMaxPull;
        physics.activate(o->body);
        physics.setLinearVelocity(o->body, v);
        if (o->ownerPerson == nullptr) {
            glm::quat e = yawTurn(player.yaw) * physgun.holdRotation * glm::inverse(physics.bodyRotation(o->body));
            if (e.w < 0.0f) e = -e;
            const glm::vec3 axis(e.x, e.y, e.z);
            const float len = glm::length(axis);
            if (len > 0.0001f) physics.setAngularVelocity(o->body, axis / len * 2.0f * std::atan2(len, e.w) * 10.0f);
        } else {
            physgunStretch(dt, *o->ownerPerson, *o, G, P);
        }
        if (physgun.held != nullptr && input.aimPressed) {
            physics.setLinearVelocity(o->body, glm::vec3(0.0f));
            physics.setAngularVelocity(o->body, glm::vec3(0.0f));
            physics.setMotionType(o->body, Motion::Kinematic, false);
            physgun.frozen.push_back(FrozenObject{o, glm::vec3(o->tint)});
            o->tint = glm::vec4(0.8f * o->tint.r, 0.92f * o->tint.g, 1.25f * o->tint.b, o->tint.a);
            if (audio) audio->play(Sfx::grenade_pin, std::nullopt, 0.8f, 0.05f, 1.0f);
            clearPhysgunHold();
        }
        input.interactPressed = false;
    }
    input.fireHeld = input.firePressed = false;
    input.aimHeld = input.aimPressed = false;
    input.reloadPressed = false;
}

// The beam: a quadratic curve of 18 boxes from the muzzle to the grabbed point,
// reddening and shaking as the tear grows. Its shake comes from a generator of
// its own, seeded by the clock, so drawing leaves the game's generator alone.
void World::drawPhysgunBeam(std::vector<ModelInstance>& out) const {
    const VoxelObject* o = physgun.held;
    if (weapons.weaponId != kPhysgun || o == nullptr || o->destroyed) return;
    const glm::vec3 E = eyePosition(), f = viewDirection();
    const glm::vec3 r = glm::normalize(glm::vec3(-f.z + 0.0001f, 0.0f, f.x));
    const glm::vec3 u = glm::cross(r, f);
    const glm::vec3 M = E + 0.55f * f + 0.16f * r - 0.13f * u;
    const glm::vec3 G(physics.bodyTransform(o->body) * glm::vec4(physgun.grabPoint, 1.0f));
    const glm::vec3 Q = E + f * 0.55f * glm::length(G - E);
    const float t = std::clamp(physgun.tear, 0.0f, 1.0f);
    const glm::vec4 colour(glm::mix(glm::vec3(0.35f, 0.85f, 1.0f), glm::vec3(1.0f, 0.2f, 0.12f), t), 3.0f);
    const float clock = time.clock;
    uint64_t seed = 0x9E3779B97F4A7C15ull ^ uint64_t(std::abs(clock) * 1000.0f + 1.0f);
    const glm::vec3 k = randomUnitVector(seed) * 0.04f * t;
    const auto at = [&](float s) {
        return (1 - s) * (1 - s) * M + 2.0f * (1 - s) * s * Q + s * s * G + std::sin(3.14159265f * s) * k;
    };
    for (int i = 0; i < 18; ++i) {
        const glm::vec3 a = at(float(i) / 18.0f), b = at(float(i + 1) / 18.0f);
        const float len = glm::length(b - a);
        if (len < 0.0001f) continue;
        const float w = 0.008f + 0.004f * std::sin(30.0f * clock + float(i));
        out.push_back(beamBox(0.5f * (a + b), (b - a) / len, len, w, colour));
    }
    const float edge = 0.05f + 0.02f * std::sin(12.0f * clock);
    out.push_back(beamBox(G, kUp, edge, edge, colour));
}
