// God mode: the switch, the tool selection, the god camera's orbit and cinema
// path, the frame update (keys, free flight, tool dispatch) and the physics
// sub-step of the tools. The powers themselves are god/world_god_powers.cpp; the
// hands, ropes, traps and chainsaw act through their own files.
//
// The World update calls `updateGodMode` once a frame while god mode is on (and
// neither the map editor nor a drone mission runs), then applies the time mode;
// the physics sub-step calls `stepGodTools`.
#include <algorithm>
#include <cmath>

#include "animals/Quadruped.h"
#include "audio/Audio.h"
#include "god/GodTools.h"
#include "people/Person.h"
#include "world/BodyTag.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr float kLookRate = 0.0025f;  // radians per pixel
constexpr float kFlySpeed = 7.0f;
constexpr float kFastFlySpeed = 22.0f;
constexpr float kOrbitRate = 0.22f;  // radians per second
constexpr float kMinOrbitRadius = 1.5f;
constexpr uint32_t kViewLayers = 7;  // static, moving, debris
constexpr uint32_t kStaticLayer = 1;

glm::vec3 rightOf(const glm::vec3& f) { return glm::normalize(glm::vec3(-f.z, 0.0f, f.x) + glm::vec3(1e-6f, 0.0f, 0.0f)); }

// Yaw and pitch looking from `from` to `to`.
void lookAngles(const glm::vec3& from, const glm::vec3& to, float& yaw, float& pitch) {
    const glm::vec3 offset = to - from;
    if (glm::dot(offset, offset) < 1e-12f) return;
    const glm::vec3 d = glm::normalize(offset);
    yaw = std::atan2(d.x, d.z);
    pitch = std::asin(std::clamp(d.y, -1.0f, 1.0f));
}

}  // namespace

// ---------------------------------------------------------------------------
// Switch
// ---------------------------------------------------------------------------
void World::resetGodTools() {
    releaseGodTools();
    god.shockedPeople.clear();
    god.traps.clear();
    god.furyCooldowns.clear();
    god.cinemaKeys.clear();
    god.cinemaPlaying = false;
    god.orbiting = false;
    god.hudHidden = false;
    if (audio && (god.chainsawInUse || god.chainsawLoops)) {
        audio->setLoop(Sfx::chainsaw_idle, false, 0.0f, 1.0f);
        audio->setLoop(Sfx::chainsaw_cut, false, 0.0f, 1.0f);
    }
    god.chainsawInUse = god.chainsawCutting = god.chainsawLoops = god.chainsawOut = false;
    god.chainsawOrigin = god.chainsawTip = glm::vec3(0.0f);
    god.chainsawDir = glm::vec3(0.0f, 0.0f, 1.0f);
    god.chainsawVictim.reset();
    god.chainsawDamage.fill(0.0f);
    god.chainsawPhase = 0.0f;
    god.chainsawCutClock = 0.0f;
}

void World::setGodMode(bool on) {
    resetGodTools();
    god.godMode = on;
    if (!on) {
        setFixedCamera(false, glm::vec3(0.0f), glm::vec3(0.0f));
        return;
    }
    // The camera five metres behind the player and 3.5 m up; the small terms keep
    // a view straight up or down valid. The heading stays level: with a lifted
    // bias term a vertical view would tilt it and sink the camera by 3.5 m.
    const glm::vec3 d = viewDirection();
    const glm::vec3 e = eyePosition();
    const float hx = d.x + 0.0001f;
    const float hz = d.z + 0.0001f;
    const glm::vec3 h = glm::vec3(hx, 0.0f, hz) / std::sqrt(hx * hx + 0.00000001f + hz * hz);
    god.cameraEye = e - 5.0f * h + glm::vec3(0.0f, 3.5f, 0.0f);
    god.cameraYaw = std::atan2(h.x, h.z);
    god.cameraPitch = -0.4f;
    god.category = 0;
    god.godTimeMode = GodTimeMode::Normal;
    options.fov = 70.0f;
    setFixedCamera(true, god.cameraEye, god.cameraEye + godCameraForward());

    // Eight civilians standing by around the point four metres ahead.
    const glm::vec3 c = e + 4.0f * h;
    uint64_t& random = rng();
    for (int i = 0; i < 8; ++i) {
        const float r1 = rngFloat(random);
        const float r2 = rngFloat(random);
        const float a = r1 * 0.4f - 0.2f + float(i) * 0.125f * 6.2832f;
        const float r = r2 * 4.0f + 2.0f;
        const float x = c.x + std::cos(a) * r;
        const float z = c.z + std::sin(a) * r;
        spawnPerson(false, glm::vec3(x, terrain.heightAt(x, z) + 0.05f, z), false, 0, -1);
    }
}

// The level reset keeps god mode on but empties what its tools left behind.
void World::clearGodToolLists() {
    god.shockedPeople.clear();
    god.traps.clear();
    god.furyCooldowns.clear();
}

// ---------------------------------------------------------------------------
// Tool selection
// ---------------------------------------------------------------------------
int World::selectedGodTool() const {
    const int n = godToolCount(god.category);
    if (n == 0) return 0;
    return std::clamp(god.toolInCategory[size_t(god.category)], 0, n - 1);
}

namespace {

void clearTether(GodTether& tether) { tether = GodTether{}; }

}  // namespace

void World::selectGodTool(int index) {
    if (index < 0 || index >= godToolCount(god.category) || index == selectedGodTool()) return;
    if (god.category == 0) {
        releaseGodHand(0, false);
        releaseGodHand(1, false);
        clearTether(god.tether);
    }
    god.toolInCategory[size_t(god.category)] = index;
    if (audio) audio->play(Sfx::ui_hover, std::nullopt, 0.5f, 0.05f, 1.0f);
}

void World::selectGodCategory(int category) {
    if (unsigned(category) > 5u || category == god.category) return;
    releaseGodHand(0, false);
    releaseGodHand(1, false);
    clearTether(god.tether);
    god.category = category;
    if (audio) audio->play(Sfx::ui_hover, std::nullopt, 0.5f, 0.05f, 1.0f);
}

// ---------------------------------------------------------------------------
// God camera: pick ray, cinema path and orbit
// ---------------------------------------------------------------------------
glm::vec3 World::godPickRay(const glm::vec2& ndc) const {
    const glm::vec3 f = godCameraForward();
    const glm::vec3 r = rightOf(f);
    const glm::vec3 u = glm::cross(r, f);
    const float h = std::tan(options.fov * 0.017453292f * 0.5f);
    return glm::normalize(f + r * (h * ndc.x * god.aspect) + u * (h * ndc.y));
}

void World::addCinemaKeyframe() {
    CinemaKeyframe key{god.cameraEye, god.cameraYaw, god.cameraPitch, options.fov};
    if (!god.cinemaKeys.empty()) key.yaw = unwrapYawToward(key.yaw, god.cinemaKeys.back().yaw);
    god.cinemaKeys.push_back(key);
    if (audio) audio->play(Sfx::ui_click, std::nullopt, 0.7f, 0.08f, 1.0f);
}

void World::clearCinemaKeyframes() {
    god.cinemaKeys.clear();
    god.cinemaPlaying = false;
}

void World::toggleCinemaPlayback() {
    god.orbiting = false;
    if (god.cinemaPlaying || god.cinemaKeys.size() < 2) {
        god.cinemaPlaying = false;
        return;
    }
    god.cinemaTime = 0.0f;
    god.cinemaPlaying = true;
}

void World::toggleGodOrbit() {
    god.cinemaPlaying = false;
    if (god.orbiting) {
        god.orbiting = false;
        return;
    }
    // Around the point at the view's centre (not the cursor).
    const glm::vec3 f = godCameraForward();
    RayHit hit;
    const glm::vec3 c = physics.rayCast(god.cameraEye, f, 300.0f, hit, BodyFilter{}, kViewLayers) ? hit.point
                                                                                                    : god.cameraEye + 10.0f * f;
    const glm::vec3 o = god.cameraEye - c;
    god.orbitRadius = std::max(std::sqrt(o.x * o.x + o.z * o.z), kMinOrbitRadius);
    god.orbitHeight = o.y;
    god.orbitAngle = std::atan2(o.x, o.z);
    god.orbitCentre = c;
    god.orbiting = true;
}

bool World::driveCinemaCamera(float dt) {
    if (god.orbiting) {
        god.orbitAngle += dt * kOrbitRate;
        const glm::vec3& c = god.orbitCentre;
        god.cameraEye = glm::vec3(c.x + std::sin(god.orbitAngle) * god.orbitRadius, c.y + god.orbitHeight,
                                  c.z + std::cos(god.orbitAngle) * god.orbitRadius);
        lookAngles(god.cameraEye, c, god.cameraYaw, god.cameraPitch);
        return true;
    }
    if (!god.cinemaPlaying) return false;
    const int n = int(god.cinemaKeys.size());
    if (n < 2) {
        god.cinemaPlaying = false;
        return false;
    }
    const float total = float(n - 1) * god.cinemaSegmentSeconds;
    god.cinemaTime += dt;
    if (god.cinemaTime >= total) {
        god.cinemaTime = total;
        god.cinemaPlaying = false;  // this frame still shows the end of the path
    }
    const float u = total > 0.0f ? god.cinemaTime / total : 1.0f;
    const CinemaKeyframe pose = cinemaPose(god.cinemaKeys, cinemaEase(u));
    god.cameraEye = pose.position;
    god.cameraYaw = pose.yaw;
    god.cameraPitch = pose.pitch;
    options.fov = pose.fov;
    return true;
}

float World::cinemaProgress() const {
    const int n = int(god.cinemaKeys.size());
    if (!god.cinemaPlaying || n < 2) return 0.0f;
    const float total = float(n - 1) * god.cinemaSegmentSeconds;
    if (!(total > 0.0f)) return 0.0f;
    return std::clamp(god.cinemaTime / total, 0.0f, 1.0f);
}

bool World::isGodCameraAnimated() const { return god.godMode && (god.cinemaPlaying || god.orbiting); }

// ---------------------------------------------------------------------------
// Frame update
// ---------------------------------------------------------------------------
void World::updateGodMode(float dt) {
    if (!god.godMode) return;
    const GodInput& in = god.input;

    // 1. Time: T toggles slow motion (frozen goes to slow), Space toggles the freeze.
    if (in.slowMotionPressed)
        god.godTimeMode = god.godTimeMode == GodTimeMode::Slow ? GodTimeMode::Normal : GodTimeMode::Slow;
    if (in.spacePressed)
        god.godTimeMode = god.godTimeMode == GodTimeMode::Frozen ? GodTimeMode::Normal : GodTimeMode::Frozen;

    // 2-4. The chainsaw's loops follow last frame's use; the use is decided again below.
    const bool wasInUse = god.chainsawInUse;
    if (god.godTimeMode == GodTimeMode::Frozen) god.chainsawCutting = false;
    if (audio) {
        if (wasInUse) {
            god.chainsawLoops = true;
            audio->setLoop(Sfx::chainsaw_idle, !god.chainsawCutting, 0.55f, 1.35f);
            audio->setLoop(Sfx::chainsaw_cut, god.chainsawCutting, 0.9f, 1.0f);
        } else if (god.chainsawLoops) {
            god.chainsawLoops = false;
            audio->setLoop(Sfx::chainsaw_idle, false, 0.55f, 1.35f);
            audio->setLoop(Sfx::chainsaw_cut, false, 0.9f, 1.0f);
        }
    }
    god.chainsawOut = false;
    god.chainsawInUse = false;

    // 5. Camera keys.
    if (in.kPressed) addCinemaKeyframe();
    if (in.lPressed) clearCinemaKeyframes();
    if (in.enterPressed) toggleCinemaPlayback();
    if (in.oPressed) toggleGodOrbit();
    if (in.hPressed) god.hudHidden = !god.hudHidden;

    // 6. Zoom (the path, when it plays, sets the field of view after this).
    options.fov = std::clamp(options.fov + dt * in.zoomRate, 15.0f, 110.0f);

    // 7. Orbit or cinema path: nothing else happens this frame.
    if (driveCinemaCamera(dt)) {
        setFixedCamera(true, god.cameraEye, god.cameraEye + godCameraForward());
        return;
    }

    // 8-9. Mouse look and flight.
    if (in.looking) {
        god.cameraYaw -= in.lookDx * kLookRate;
        god.cameraPitch = std::clamp(god.cameraPitch - in.lookDy * kLookRate, -1.5f, 1.5f);
    }
    glm::vec3 f = godCameraForward();
    const glm::vec3 r = rightOf(f);
    const float speed = in.fast ? kFastFlySpeed : kFlySpeed;
    god.cameraEye += (r * in.fly.x + f * in.fly.z + glm::vec3(0.0f, 1.0f, 0.0f) * in.fly.y) * speed * dt;

    // 10. Not within 0.4 m above a floor close under the camera.
    glm::vec3& eye = god.cameraEye;
    if (eye.y < terrain.heightAt(eye.x, eye.z) + 0.4f) {
        const float g = terrain.groundBelow(eye + glm::vec3(0.0f, 0.5f, 0.0f));
        if (g > eye.y - 0.4f) eye.y = g + 0.4f;
    }

    // 11. The World looks through the god camera.
    f = godCameraForward();
    setFixedCamera(true, eye, eye + f);

    // 12. Selection keys.
    if (in.slot >= 0) selectGodCategory(in.slot);
    if (in.toolIndex >= 0) selectGodTool(in.toolIndex);
    if (in.reloadPressed) {
        const int n = godToolCount(god.category);
        if (n > 0) selectGodTool((selectedGodTool() + 1) % n);
    }
    if (in.spawnSoldierPressed) {
        releaseGodTools();
        if (audio) audio->play(Sfx::rope_reel, std::nullopt, 0.5f, 0.08f, 1.0f);
    }

    // 13. The pick ray through the cursor.
    const glm::vec3 p = godPickRay(in.cursor);

    // 14. Wheel: a held hand's distance, else the category (down: next).
    GodHand& hand0 = god.hands[0];
    GodHand& hand1 = god.hands[1];
    if (in.wheel != 0.0f && !in.uiHovered) {
        GodHand* held = hand0.active ? &hand0 : (hand1.active && !hand1.pinned ? &hand1 : nullptr);
        if (held != nullptr) {
            held->holdDistance = std::clamp(held->holdDistance + in.wheel * 0.6f, 1.5f, 60.0f);
        } else {
            selectGodCategory((god.category + (in.wheel < 0.0f ? 1 : 5)) % 6);
        }
    }

    // 15-16. Use the selected tool.
    const int row = god.category == 0 ? selectedGodTool() : -1;
    if (in.primaryPressed && !in.uiHovered) {
        switch (row) {
            case 0: godGrab(0, eye, p); break;
            case 1: godGrab(hand1.active ? 0 : 1, eye, p); break;
            case 2: godHangOrNail(eye, p, 0); break;
            case 3: godHangOrNail(eye, p, 1); break;
            case 4: startGodTether(eye, p); break;
            case 5:
                if (audio) audio->play(Sfx::chainsaw_start, std::nullopt, 0.8f, 0.03f, 1.0f);
                break;
            default: useGodPower(eye, p); break;
        }
    }

    // 17. The rope being dragged: to a wall or the air ahead, fixed when the button is up.
    if (god.tether.active) {
        RayHit hit;
        god.tether.target = physics.rayCast(eye, p, 120.0f, hit, BodyFilter{}, kStaticLayer) ? hit.point
                                                                                              : eye + p * god.tether.length;
        if (const BodyTag* tag = tagOfKind(physics.userData(god.tether.body), BodyKind::VoxelObject)) {
            const auto* object = static_cast<const VoxelObject*>(tag->owner);
            if (object != nullptr && object->ownerPerson != nullptr) object->ownerPerson->addStun(*this, 1.5f);
            if (object != nullptr)
                if (Quadruped* animal = findQuadrupedByPart(*object)) animal->knockDown(*this, 1.5f);
        }
        if (!in.primaryHeld) attachTether();
    }

    // 18. The chainsaw's ray; it runs while held, but cannot start over the HUD.
    if (row == 5) {
        god.chainsawOrigin = eye;
        god.chainsawDir = p;
        god.chainsawOut = true;
        RayHit hit;
        god.chainsawTip = physics.rayCast(eye, p, 60.0f, hit, BodyFilter{}, kViewLayers) ? hit.point : eye + 4.0f * p;
        god.chainsawInUse = in.primaryHeld && (wasInUse || (in.primaryPressed && !in.uiHovered));
    }

    // 19. Button up: hand 0 lets go (thrown, unless stretching); a first stretching grab stays pinned.
    if (!in.primaryHeld) {
        if (hand0.active) {
            releaseGodHand(0, row != 1);
            if (row == 1) releaseGodHand(1, false);
        }
        if (hand1.active && !hand1.pinned) hand1.pinned = true;
    }

    // 20. The hands' targets along the pick ray, with a smoothed velocity.
    for (GodHand& hand : god.hands) {
        if (!hand.active) continue;
        if (!hand.pinned) hand.target = eye + p * hand.holdDistance;
        if (dt > 0.0001f) {
            const float k = std::min(18.0f * dt, 1.0f);
            hand.targetVelocity = (hand.target - hand.previousTarget) / dt * k + hand.targetVelocity * (1.0f - k);
        }
        hand.previousTarget = hand.target;
    }
}

// ---------------------------------------------------------------------------
// Physics sub-step
// ---------------------------------------------------------------------------
void World::stepGodTools(float dt) {
    if (!god.godMode) return;
    stepGodTraps(dt);
    updateFuriousPeople(dt);
    updateGodChainsaw(dt);
    stepGodHand(0, dt);
    stepGodHand(1, dt);
    stepRopeTies(dt);
    stepShockedPeople(dt);
    checkRagdollSlams(dt);
}
