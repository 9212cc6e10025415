// Building the World's map document into a playable map (kind 14).
#include <memory>
#include <unordered_map>

#include <glm/gtc/quaternion.hpp>

#include "editors/maps/MapEditor.h"
#include "editors/maps/MapWorld.h"
#include "terrain/MapBuild.h"
#include "voxel/PropModels.h"
#include "world/World.h"

namespace {

std::unordered_map<const World*, std::unique_ptr<MapDoc>>& mapDocs() {
    static std::unordered_map<const World*, std::unique_ptr<MapDoc>> docs;
    return docs;
}

// A crate or barrel of the map, standing on its base point and turned by its yaw.
void placeMapCrate(World& world, const MapElement& e) {
    VoxelObjectPtr object = makeVoxelObject();
    if (!object) return;  // past the body limit: the prop is left out
    const bool barrel = e.key == PropKind::Barrel;
    if (barrel) {
        buildExplosiveBarrelModel(object->model, propColourSeed());
        object->explosive = true;
    } else {
        buildWoodenCrateModel(object->model, 12, 0.05f, propColourSeed());
    }
    const float half = float(object->model.ny) * object->model.voxelSize * 0.5f;
    BodySpec spec = propBodySpec(object->model, e.a + glm::vec3(0.0f, half + 0.02f, 0.0f), true, barrel ? 30.0f : 18.0f);
    spec.rotation = glm::angleAxis(e.yaw, glm::vec3(0.0f, 1.0f, 0.0f));
    world.addObject(std::move(object), spec);
}

}  // namespace

MapDoc& mapDoc(World& world) {
    std::unique_ptr<MapDoc>& doc = mapDocs()[&world];
    if (!doc) doc = std::make_unique<MapDoc>();
    return *doc;
}

const MapDoc& mapDoc(const World& world) { return mapDoc(const_cast<World&>(world)); }

void setMapDoc(World& world, const MapDoc& document) { mapDoc(world) = document; }

void dropMapDoc(const World& world) {
    mapDocs().erase(&world);
    dropMapEditState(world);
}

void buildCustomMapFromDoc(World& world) {
    const MapDoc& doc = mapDoc(world);
    world.terrain.buildFromMapDoc(doc);
    world.terrain.rebuildAllChunks(world.physics);
    world.scenario.halfMapSize = doc.size / 2.0f - 1.0f;

    // The last player start in the list wins.
    world.scenario.spawnPoint = glm::vec3(0.0f, 0.05f, 0.0f);
    for (const MapElement& e : doc.elements) {
        if (e.kind == MapElementKind::Spawn && e.key == SpawnKey::Player)
            world.scenario.spawnPoint = e.a + glm::vec3(0.0f, 0.05f, 0.0f);
    }
    // While editing, props and people are markers only.
    if (world.scenario.mapEditorOpen) return;

    for (const MapElement& e : doc.elements) {
        if (e.kind == MapElementKind::Prop) {
            if (e.key == PropKind::Crate || e.key == PropKind::Barrel) placeMapCrate(world, e);
            if (e.key == PropKind::Car) world.spawnScriptJeep(e.a, e.yaw, -1);
            if (e.key == PropKind::Lamp) world.scenario.streetLamps.push_back(e.a + glm::vec3(0.0f, 4.7f, 0.0f));
        } else if (e.kind == MapElementKind::Spawn && e.key != SpawnKey::Player) {
            world.spawnPerson(e.key == SpawnKey::Zombie, e.a + glm::vec3(0.0f, 0.05f, 0.0f), e.key == SpawnKey::Soldier, 0,
                              e.key == SpawnKey::Hostile ? 2 : -1);
        }
    }
}

void World::buildCustomMap() { buildCustomMapFromDoc(*this); }
float World::mapDocHour() const { return mapDoc(*this).hour; }  // the custom map's hour of day
