// The spawn menu's operations on a real World: each forwards to the spawn of
// the feature that built its subject.
#include "aircraft/Boats.h"
#include "aircraft/Seaplane.h"
#include "god/SpawnCatalogue.h"
#include "modes/Race.h"
#include "ocean/Submarines.h"
#include "voxel/PropAsset.h"
#include "world/World.h"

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
    world.spawnScriptCar(type, point, heading, paint);
}
void WorldSpawnTarget::spawnJeep(const glm::vec3& point, float heading, int paint) {
    world.spawnScriptJeep(point, heading, paint);
}
void WorldSpawnTarget::spawnMotorbike(const glm::vec3& point, float heading) { world.spawnScriptMotorbike(point, heading); }
void WorldSpawnTarget::spawnTank(const glm::vec3& point, float heading) { world.spawnTank(point, heading); }
void WorldSpawnTarget::spawnBoat(int type, const glm::vec3& point, float heading) {
    ::spawnBoat(world, type, point, heading);
}
void WorldSpawnTarget::setScooterActive(bool on) { ::setScooterActive(world, on); }
void WorldSpawnTarget::spawnSubmarine(const glm::vec3& point, float heading) {
    ::spawnSubmarine(world, point, heading);
}
void WorldSpawnTarget::spawnPlane(int type, const glm::vec3& point, float heading) {
    ::spawnPlane(world, type, point, heading);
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
