// The World's answers to the game screen's per-frame questions: whether the
// mode is over, whether the shop, the health panel, aiming and replays are
// available, and the overlay of the player's damaged body. Each is a line or two
// over the state of the feature that owns it.
#include "world/World.h"

// A drone mission is over 1.6 s after its end.
bool World::isGameOver() const {
    if (droneMission.active) return droneMission.outcome != 0 && droneMission.endTime > 1.6f;
    if (scenario.menuScene || god.godMode || !gameModeRunning()) return false;
    return gameModeIsOver();
}

// Only in the pause before and between waves, and only alive.
bool World::canOpenShop() const { return waveShopPause() && !player.dead; }

bool World::healthModelActive() const { return options.realisticDamage && !robotMode && !god.godMode; }

bool World::isRaidRunning() const { return raidRunning(); }

// Replays record the sandbox, raids and the modes that allow them, never the
// free-camera modes, the menu's scenes, the map editor or the open ocean.
bool World::replaysAllowed() const {
    const bool modeAllows = !gameModeRunning() || modeRun.mode->allowsReplay() || raidRunning();
    if (!modeAllows) return false;
    return !god.godMode && !robotMode && !isDroneMissionActive() && !scenario.menuScene && !scenario.menuOverWorld &&
           scenario.mapKind != 21 && !scenario.mapEditorOpen;
}

bool World::isSolidAt(const glm::vec3& point) const { return terrain.isSolidAt(point); }

int World::materialAt(const glm::vec3& point) const {
    const glm::ivec3 c = terrain.worldToCell(point);
    return terrain.cellAt(c.x, c.y, c.z);
}

int World::countUnsupportedVoxels(float& maxLoad) {
    glm::ivec3 min(0);
    glm::ivec3 max(terrain.nx - 1, terrain.ny - 1, terrain.nz - 1);
    VoxelList unsupported;
    terrain.findUnsupported(min, max, unsupported, &maxLoad);
    return static_cast<int>(unsupported.size());
}

int World::debrisObjectCount() const {
    int count = 0;
    for (const VoxelObjectPtr& object : objects) {
        if (object && object->loosePiece && !object->destroyed) ++count;
    }
    return count;
}

bool World::firstFreeObjectPosition(glm::vec3& position) const {
    for (const VoxelObjectPtr& object : objects) {
        if (!object || object->destroyed || object->holder != nullptr || object->weaponId < 0) continue;
        position = glm::vec3(object->transform[3]);
        return true;
    }
    return false;
}

glm::vec3 World::newestPersonPosition() const {
    for (auto it = people.list.rbegin(); it != people.list.rend(); ++it)
        if (*it && !(*it)->removed) return (*it)->bodyPosition(*this);
    return glm::vec3(0.0f);
}
