// What the drone mission adds to the frame: its shots and the enemy missile as
// glowing line boxes, the heat of every object in the thermal picture, the
// renderer's thermal variant and shadow area, and the frame around the person
// under the aim for the drone's HUD.
#include <algorithm>
#include <cmath>

#include "world/SmallVisuals.h"
#include "world/World.h"

namespace {

constexpr glm::vec4 kTracer{1.0f, 0.85f, 0.5f, 3.0f};
constexpr glm::vec4 kCasing{0.25f, 0.26f, 0.27f, 1.0f};
constexpr glm::vec4 kFlame{1.0f, 0.75f, 0.35f, 3.0f};
constexpr glm::vec4 kEnemyMissile{1.0f, 0.8f, 0.4f, 3.0f};

}  // namespace

void World::drawDroneProjectiles(std::vector<ModelInstance>& instances) const {
    const DroneMission& m = droneMission;
    if (!m.active) return;
    for (const DroneProjectile& p : m.projectiles) {
        const glm::vec3 P = p.position;
        const glm::vec3 d = glm::normalize(p.target - p.start + glm::vec3(0.0f, 0.0001f, 0.0f));
        if (p.weapon == 0) {
            addLineBox(instances, P - 3.0f * d, P, 0.07f, kTracer);
        } else if (p.weapon == 1) {
            addLineBox(instances, P - 1.6f * d, P, 0.16f, kCasing);
            addLineBox(instances, P - 1.6f * d, P - 2.9f * d, 0.2f, kFlame);
        } else {
            addLineBox(instances, P - 1.9f * d, P, 0.34f, kCasing);
        }
    }
    if (m.missileActive) {
        const glm::vec3 e = glm::normalize(m.dronePos - m.missileLaunch + glm::vec3(0.0f, 0.0001f, 0.0f));
        addLineBox(instances, m.missilePos - 1.6f * e, m.missilePos, 0.3f, kEnemyMissile);
    }
}

float World::thermalHeat(const VoxelObject& object) const {
    if (const Person* person = object.ownerPerson) {
        if (person->isAlive()) return 1.0f;
        // A body cools from 0.85 to 0.3 over 45 s.
        const float since = person->deathTime >= 0.0f ? time.clock - person->deathTime : 30.0f;
        const float c = std::clamp(since / 45.0f, 0.0f, 1.0f);
        return 0.85f * (1.0f - c) + 0.3f * c;
    }
    return object.explosive ? 0.25f : 0.0f;
}

// The mission's white-hot, black-hot and colour pictures are the renderer's 1, 2 and 0.
int World::thermalMode() const {
    if (droneMission.active) {
        static constexpr int kRendererMode[3] = {1, 2, 0};
        return kRendererMode[std::clamp(droneMission.thermalMode, 0, 2)];
    }
    return javelinSightActive() ? 1 : 0;
}

// The screen grade's phase: below 2 the picture is a black-and-white thermal
// one; 2 is the camera's colour picture.
int World::droneMissionPhase() const { return droneMission.active ? std::clamp(droneMission.thermalMode, 0, 2) : 0; }

bool World::droneShadowFocus(glm::vec3& focus, float& radius) const {
    if (!droneMission.active) return false;
    focus = droneMission.designatedPoint;
    radius = std::clamp(1.9f * droneMission.fov, 16.0f, 62.0f);
    return true;
}

bool World::droneTargetMarker(DroneTargetMarker& out) const {
    const DroneMission& m = droneMission;
    if (!m.active || m.outcome != 0) return false;
    const Person* best = nullptr;
    float bestDistance = 2.6f;
    for (const PersonPtr& person : people.list) {
        if (!person || person->removed || !person->isAlive() || !person->hasAnyPart()) continue;
        const glm::vec3 p = person->position;
        if (std::abs(p.y - m.designatedPoint.y) >= 3.5f) continue;
        const float d = glm::length(glm::vec2(p.x - m.designatedPoint.x, p.z - m.designatedPoint.z));
        if (d < bestDistance || (best == nullptr && d <= bestDistance)) {
            best = person.get();
            bestDistance = d;
        }
    }
    if (best == nullptr) return false;
    glm::vec2 chest, head;
    if (!worldToScreen(best->position + glm::vec3(0.0f, 0.9f, 0.0f), chest)) return false;
    if (!worldToScreen(best->position + glm::vec3(0.0f, 1.9f, 0.0f), head)) return false;
    out.screen = chest;
    out.size = std::max(1.5f * glm::length(head - chest), 0.012f);
    out.identified = m.zoom > 1;
    out.armed = best->role == 2 || best->canUseWeapon();
    return true;
}

// ---------------------------------------------------------------------------
// What the scripts read and set
// ---------------------------------------------------------------------------
glm::vec3 World::droneHostilePosition(int n) const {
    for (const Ref<Person>& ref : droneMission.hostiles) {
        if (!hasPerson(ref) || !ref->isAlive()) continue;
        if (n-- == 0) return ref->position;
    }
    return glm::vec3(0.0f);
}

void World::setDroneOrbitCenter(float x, float z) {
    droneMission.aimX = x;
    droneMission.aimZ = z;
}

void World::setDroneFuel(float seconds) { droneMission.fuel = seconds; }

// The threat needs an engaged mission; the launch itself is the threats' step.
void World::armDroneMissileThreat(float seconds) {
    droneMission.engaged = true;
    droneMission.missileTimer = seconds;
}

int World::droneMissilesInFlight() const {
    int n = 0;
    for (const DroneProjectile& p : droneMission.projectiles) n += p.weapon == 1 ? 1 : 0;
    return n;
}

float World::droneMissileTimeToImpact() const {
    float best = -1.0f;
    for (const DroneProjectile& p : droneMission.projectiles) {
        if (p.weapon != 1) continue;
        const float left = p.duration - p.age;
        if (best < 0.0f || left < best) best = left;
    }
    return best;
}
