// What the HUD asks of the World every frame: the held weapon's record and the
// radar's blips around the player. Both only read the World. Also the scripts'
// reading of the people's cost per step.
#include <algorithm>
#include <cmath>

#include "app/localization.h"
#include "modes/Race.h"
#include "weapons/WeaponTable.h"
#include "world/World.h"
#include "world/WorldRules.h"

float reloadProgress(bool reloading, float reloadTime, float tableReloadTime) {
    if (!reloading) return -1.0f;
    return tableReloadTime > 0.0f ? reloadTime / tableReloadTime : 1.0f;
}

void World::weaponHudInfo(WeaponHud& out) const {
    const int id = weapons.weaponId;
    const WeaponStats* row = findWeaponRow(id);
    const size_t slot = size_t(std::clamp(id, 0, kWeaponCount - 1));
    out.weaponId = id;
    out.name = row != nullptr ? tr(row->name) : "";
    out.magazine = weapons.magazine[slot];
    out.capacity = row != nullptr ? row->mag_size : 0;
    out.reserve = weapons.reserve[slot];
    out.reloadProgress = reloadProgress(weapons.reloading, weapons.reloadTime, row != nullptr ? row->reload_time : 0.0f);
    out.grenades = weapons.grenades;
    out.owned = weapons.ownedWeapons;
    // Melee weapons, the physics gun, the spray can, the lasso and the sling.
    out.noAmmoCounter = (row != nullptr && row->melee) || id == 21 || (id >= 26 && id <= 28);
}

namespace {

// Adds the blip of a point when it lies within the range on the flat.
void addBlip(std::vector<RadarBlip>& out, const glm::vec3& origin, const glm::vec3& forward, const glm::vec3& right,
             const glm::vec3& point, int kind, float range) {
    const glm::vec3 d = point - origin;
    RadarBlip blip;
    blip.side = glm::dot(d, right);
    blip.ahead = glm::dot(d, forward);
    blip.height = d.y;
    blip.kind = kind;
    if (std::sqrt(blip.side * blip.side + blip.ahead * blip.ahead) <= range) out.push_back(blip);
}

}  // namespace

void World::radarBlips(std::vector<RadarBlip>& out, float range) const {
    out.clear();
    if (scenario.menuScene || player.dead) return;
    const glm::vec3 origin = playerPosition();
    const glm::vec3 view = viewDirection();
    glm::vec3 forward(view.x, 0.0f, view.z);
    const float flat = glm::length(forward);
    forward = flat > 0.01f ? forward / flat : glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 right(-forward.z, 0.0f, forward.x);

    for (const PersonPtr& ptr : people.list) {
        const Person& p = *ptr;
        if (p.dead || !p.hasAnyPart()) continue;
        int kind = RadarOther;
        if (p.isJuggernaut) {
            kind = RadarBoss;
        } else if (p.isSquad || p.freed) {
            kind = RadarAlly;
        } else if (p.isZombie || p.isArmed || p.isPolice || p.modeEnemy || isTurretTarget(p)) {
            kind = RadarHostile;
        }
        addBlip(out, origin, forward, right, p.position, kind, range);
    }

    std::vector<RadarPoint> points;
    radarDogPoints(points);
    for (const RadarPoint& point : points) addBlip(out, origin, forward, right, point.position, point.kind, range);

    const Vehicle* car = drivenCar.get();
    const Vehicle* tank = drivenTank.get();
    for (const auto& v : vehicles) {
        if (v->bodyId == kInvalidBodyId || v->destroyed || v.get() == car || v.get() == tank) continue;
        addBlip(out, origin, forward, right, glm::vec3(physics.bodyTransform(v->bodyId)[3]), RadarVehicle, range);
    }

    points.clear();
    radarLatePoints(points);
    for (const RadarPoint& point : points) addBlip(out, origin, forward, right, point.position, point.kind, range);
}

// The bosses the radar marks beside the people: the abomination while it lives
// and the gunship until it is shot down, then the race's next checkpoint.
void World::radarLatePoints(std::vector<RadarPoint>& out) const {
    if (abominationAlive()) out.push_back(RadarPoint{abominationPosition(), RadarBoss});
    const Gunship& gunship = disasters.gunship;
    if (gunship.active && gunship.state != 2) out.push_back(RadarPoint{gunship.position, RadarGunship});
    if (isRaceActive(*this) && raceCheckpointIndex(*this) < raceCheckpointCount(*this))
        out.push_back(RadarPoint{nextCheckpointPosition(*this), RadarCheckpoint});
}

float World::takeNpcCpuAverage() {
    const float average =
        selfTest.peopleUpdateSteps > 0 ? float(selfTest.peopleUpdateMs / selfTest.peopleUpdateSteps) : 0.0f;
    selfTest.peopleUpdateMs = 0.0;
    selfTest.peopleUpdateSteps = 0;
    return average;
}

World::Vehicle* World::spawnScriptJeep(const glm::vec3& point, float heading, int paint) {
    return spawnJeep(point, heading, paint);
}

World::Vehicle* World::spawnScriptCar(int type, const glm::vec3& point, float heading, int paint) {
    return spawnCar(type, point, heading, paint);
}
