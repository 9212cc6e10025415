// The Javelin's seeker: while the loaded Javelin is aimed, the vehicle or the
// gunship nearest the crosshair (in sight, 15..450 m away) is locked after
// 1.6 s of steady aim, with quickening beeps and then a steady tone. The sight
// shows the scene white-hot.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "weapons/RocketRules.h"
#include "world/World.h"

namespace {

constexpr int kJavelin = 24;
// The scope blend must pass this before the sight counts as up; both the lock update and the
// target query depend on it.
constexpr float kAimed = 0.6f;

// Best target found so far in one frame. The angle starts at the full cone, so the first candidate
// must already lie within it, and each later one must be at least as close to the crosshair.
struct Candidate {
    float bestAngle = rockets::kLockCone;
    bool found = false;
    World::Vehicle* vehicle = nullptr;
    bool gunship = false;
};

}  // namespace

// The Javelin is aimed through its sight (the CLU), never raised to the eye: its
// aim blend is the scope's, which the aim button brings up.
bool World::javelinSightActive() const { return weapons.weaponId == kJavelin && weapons.scopeBlend > kAimed; }

void World::updateJavelinLock(float dt) {
    RocketState& rs = rocketSide;
    // When this is false no search runs, and the lock is cleared below whatever the lock step
    // answers.
    const bool works = javelinSightActive() && weapons.magazine[kJavelin] > 0 && !weapons.reloading && !player.dead;
    Candidate best;
    if (works) {
        const glm::vec3 eye = eyePosition();
        const glm::vec3 view = viewDirection();
        const auto javelinLockCandidate = [&](const glm::vec3& target, float radius, BodyId body, Vehicle* vehicle,
                                              bool isGunship) {
            float angle = 0.0f;
            // The angle test comes before the ray cast, so a ray is spent just on a candidate that
            // could still win.
            if (!rockets::lockCandidateAngle(eye, view, target, radius, angle) || angle > best.bestAngle) return;
            const float d = glm::length(target - eye);
            RayHit hit;
            const bool struck = physics.rayCast(eye, (target - eye) / d, d, hit, BodyFilter{}, RayMask::Gameplay);
            // Hitting the candidate's own body is told apart from hitting something in front of
            // it. A gunship without a body passes the invalid id, so no hit counts as its own.
            if (!rockets::lockSightClear(struck, hit.distance, struck && body != kInvalidBodyId && hit.bodyId == body, d,
                                         radius))
                return;
            best.bestAngle = std::max(angle, 0.0f);
            best.found = true;
            best.vehicle = vehicle;
            best.gunship = isGunship;
        };
        for (const std::unique_ptr<Vehicle>& owned : vehicles) {
            Vehicle* v = owned.get();
            if (!vehicleAlive(v) || drivenCar.refersTo(v) || drivenTank.refersTo(v)) continue;
            // The same 0.6 m lift is used in `javelinLockTarget`, so the point tested for sight is
            // the point reported.
            javelinLockCandidate(physics.bodyPosition(v->bodyId) + glm::vec3(0.0f, 0.6f, 0.0f), v->isTank ? 2.5f : 1.8f,
                                 v->bodyId, v, false);
        }
        const Gunship& g = disasters.gunship;
        if (g.active && g.state < 2)
            javelinLockCandidate(g.position, 3.0f, g.body != nullptr ? g.body->body : kInvalidBodyId, nullptr, true);
    }

    const bool locked = rs.lockVehicle || rs.lockGunship;
    // There is a single gunship, so matching flags are enough; vehicles must be compared by
    // reference.
    const bool same = best.found && best.gunship == rs.lockGunship &&
                      (best.gunship ? true : rs.lockVehicle.refersTo(best.vehicle));
    rockets::LockTimers timers{rs.lockProgress, rs.lockLostTime, rs.lockBeepTimer, rs.lockToneOn};
    const rockets::LockStep step = rockets::stepLock(timers, works, best.found, same, locked, dt);
    rs.lockProgress = timers.progress;
    rs.lockLostTime = timers.lostTime;
    rs.lockBeepTimer = timers.beepTimer;
    rs.lockToneOn = timers.toneOn;
    // Dropping comes before taking, so a step that asks for both ends with the new target held.
    if (step.drop || !works) {
        rs.lockVehicle.reset();
        rs.lockGunship = false;
    }
    if (step.take) {
        rs.lockVehicle = Ref<Vehicle>(best.vehicle);
        rs.lockGunship = best.gunship;
    }
    if (step.beep && audio) audio->play(Sfx::javelin_seek, std::nullopt, 0.6f, 0.0f, 1.0f);
    if (step.toneChanged && audio) audio->setLoop(Sfx::javelin_lock, rs.lockToneOn, 0.55f, 1.0f);
}

// On false, neither output is written. Progress is capped at 1 even if the stored value has run
// past it.
bool World::javelinLockTarget(glm::vec3& point, float& progress) const {
    const RocketState& rs = rocketSide;
    if (!javelinSightActive()) return false;
    if (rs.lockGunship) {
        point = disasters.gunship.position;
    } else if (vehicleAlive(rs.lockVehicle.get())) {
        point = physics.bodyPosition(rs.lockVehicle->bodyId) + glm::vec3(0.0f, 0.6f, 0.0f);
    } else {
        return false;
    }
    progress = std::min(rs.lockProgress, 1.0f);
    return true;
}
