// The spawn menu's operations on a real World: each forwards to the spawn of
// the feature that built its subject. A vehicle, boat, submarine or plane goes
// where it fits: the point the menu picked when nothing stands there, else the
// nearest free spot around it.
#include <cmath>
#include <vector>

#include "aircraft/Boats.h"
#include "aircraft/BoatModels.h"
#include "aircraft/Seaplane.h"
#include "god/SpawnCatalogue.h"
#include "god/SpawnThumbs.h"
#include "modes/Race.h"
#include "ocean/Submarines.h"
#include "people/Person.h"
#include "vehicles/VehicleTypes.h"
#include "voxel/PropAsset.h"
#include "world/World.h"

namespace {

// What takes room on the ground or the water, as a circle about its centre
// reaching its far end: cars by their half length, the tank's hull, a
// motorbike, the boats' boxes, a submarine's hull and the seaplane's half span.
constexpr float kTankReach = 2.9f;
constexpr float kMotorbikeReach = 1.1f;
constexpr float kPlayerReach = 0.6f;
float carReach(int type) { return vehicles::carType(type).halfLength; }
float boatReach(int kind) {
    const glm::vec3 h = boatType(kind).halfExtents;
    return std::hypot(h.x, h.z);
}
constexpr float kSubmarineReach = 3.05f;  // the hull box, 1.3 m by 2.75 m
float planeReach() { return 0.5f * FlightModel{}.wingSpan; }

struct Room {
    glm::vec2 centre;
    float reach;
};

std::vector<Room> takenRoom(World& world) {
    std::vector<Room> taken;
    const auto add = [&taken](const glm::vec3& p, float reach) { taken.push_back({glm::vec2(p.x, p.z), reach}); };
    add(world.playerPosition(), kPlayerReach);
    for (const auto& v : world.vehicles) {
        if (v == nullptr || !world.physics.isValid(v->bodyId)) continue;
        add(world.physics.bodyPosition(v->bodyId),
            v->isTank ? kTankReach : v->isMotorbike ? kMotorbikeReach : carReach(v->typeIndex));
    }
    for (const auto& boat : boatState(world).list)
        if (boat != nullptr && boat->object) add(glm::vec3(boat->object->transform[3]), boatReach(int(boat->type)));
    for (const auto& sub : submarineState(world).list)
        if (sub != nullptr && sub->hullObject) add(glm::vec3(sub->hullObject->transform[3]), kSubmarineReach);
    for (const auto& plane : planeState(world).list)
        if (plane != nullptr && plane->body) add(glm::vec3(plane->body->transform[3]), planeReach());
    return taken;
}

// The spot nearest `point` where a thing reaching `reach` from its centre
// overlaps nothing that stands: rings of eight spots a metre apart, out to
// 16 m, the first ring's first spot straight away from the player. The point
// itself when nothing is free that near.
glm::vec3 spotThatFits(World& world, const glm::vec3& point, float reach) {
    const std::vector<Room> taken = takenRoom(world);
    const auto fits = [&](const glm::vec2& c) {
        for (const Room& r : taken)
            if (glm::distance(c, r.centre) < r.reach + reach) return false;
        return true;
    };
    const glm::vec2 p(point.x, point.z);
    if (fits(p)) return point;
    const glm::vec3 player = world.playerPosition();
    const glm::vec2 away = glm::vec2(point.x - player.x, point.z - player.z);
    const float start = glm::length(away) > 1e-3f ? std::atan2(away.x, away.y) : 0.0f;
    for (int ring = 1; ring <= 16; ++ring) {
        for (int k = 0; k < 8; ++k) {
            // Straight away first, then alternately to either side of it.
            const float turn = 0.7853982f * float((k + 1) / 2) * (k % 2 == 0 ? 1.0f : -1.0f);
            const glm::vec2 c = p + float(ring) * glm::vec2(std::sin(start + turn), std::cos(start + turn));
            if (fits(c)) return glm::vec3(c.x, point.y, c.y);
        }
    }
    return point;
}

}  // namespace

bool WorldSpawnTarget::findPlacementPoint(float distance, glm::vec3& point) {
    return world.findPlacementPoint(distance, point);
}
glm::vec3 WorldSpawnTarget::playerPosition() { return world.playerPosition(); }
float WorldSpawnTarget::viewYaw() { return world.yaw(); }
void WorldSpawnTarget::setSpawnDressed(bool on) { world.people.outfitForSpawns = on; }
void WorldSpawnTarget::spawnPerson(bool zombie, const glm::vec3& point, bool soldier, int zombieKind, int role) {
    world.spawnPerson(zombie, point, soldier, zombieKind, role);
}
void WorldSpawnTarget::spawnBalancer(const glm::vec3& point, float heading) { world.spawnBalancer(point, heading); }
void WorldSpawnTarget::spawnSwatTeam(const glm::vec3& point) { world.spawnSwatTeam(point); }
void WorldSpawnTarget::spawnAbomination(const glm::vec3& point) { world.spawnAbomination(point); }
void WorldSpawnTarget::spawnShielder(const glm::vec3& point) { world.spawnShielder(point); }
void WorldSpawnTarget::spawnRider(const glm::vec3& point, int role, int side) { world.spawnRider(point, role, side); }
void WorldSpawnTarget::spawnQuadruped(const QuadSpecies& species, const glm::vec3& point, float heading) {
    world.spawnQuadruped(species, point, heading);
}
void WorldSpawnTarget::spawnDog(const glm::vec3& point, bool wolf) { world.spawnDog(point, wolf); }
void WorldSpawnTarget::spawnCar(int type, const glm::vec3& point, float heading, int paint) {
    world.spawnScriptCar(type, spotThatFits(world, point, carReach(type)), heading, paint);
}
void WorldSpawnTarget::spawnJeep(const glm::vec3& point, float heading, int paint) {
    world.spawnScriptJeep(spotThatFits(world, point, carReach(vehicles::kJeep)), heading, paint);
}
void WorldSpawnTarget::spawnMotorbike(const glm::vec3& point, float heading) {
    world.spawnScriptMotorbike(spotThatFits(world, point, kMotorbikeReach), heading);
}
void WorldSpawnTarget::spawnTank(const glm::vec3& point, float heading) {
    world.spawnTank(spotThatFits(world, point, kTankReach), heading);
}
void WorldSpawnTarget::spawnBoat(int type, const glm::vec3& point, float heading) {
    ::spawnBoat(world, type, spotThatFits(world, point, boatReach(clampBoatKind(type))), heading);
}
void WorldSpawnTarget::setScooterActive(bool on) { ::setScooterActive(world, on); }
void WorldSpawnTarget::spawnSubmarine(const glm::vec3& point, float heading) {
    ::spawnSubmarine(world, spotThatFits(world, point, kSubmarineReach), heading);
}
void WorldSpawnTarget::spawnPlane(int type, const glm::vec3& point, float heading) {
    ::spawnPlane(world, type, spotThatFits(world, point, planeReach()), heading);
}
void WorldSpawnTarget::startRace() { ::startRace(world); }
void WorldSpawnTarget::spawnGunship() { world.spawnGunship(); }
void WorldSpawnTarget::startTornado() { world.startTornado(); }
void WorldSpawnTarget::startEarthquake() { world.startEarthquake(); }
void WorldSpawnTarget::startMeteorShower() { world.startMeteorShower(); }
void WorldSpawnTarget::spawnShredder(const glm::vec3& point) { world.spawnShredder(point); }
void WorldSpawnTarget::spawnVoxelModel(const PropAsset& asset, const glm::vec3& point) {
    world.spawnVoxelModel(asset, point);
}
void WorldSpawnTarget::newGame(int mapKind, bool wave) { world.newGame(mapKind, wave); }
bool WorldSpawnTarget::loadModel(const std::string& name, PropAsset& asset) {
    return loadPropAsset(propModelPath(models, name), asset);
}

// ---------------------------------------------------------------------------
// The thumbnail camera's subjects
// ---------------------------------------------------------------------------
ShotSubjects shotSubjects(const World& world) {
    ShotSubjects at;
    if (!world.people.list.empty()) {
        const Person& person = *world.people.list.back();
        at.person = true;
        at.personBody = person.bodyPosition(world);
        at.personHeading = person.yaw;
    }
    at.animal = world.nearestQuadrupedPosition(glm::vec3(0.0f), at.animalPosition);
    // A dog is framed at its chest, not at the ground under it: the picture
    // of a dog framed at its feet shows mostly grass.
    at.dog = world.dogPosition(0, at.dogBody);
    at.tornadoPosition = world.tornadoPosition();
    at.gunshipPosition = world.disasters.gunship.position;
    at.playerPosition = world.playerPosition();
    at.viewDirection = world.viewDirection();
    return at;
}
