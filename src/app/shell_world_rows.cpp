// See shell_world_rows.h.
#include "app/shell_world_rows.h"

#include "world/World.h"

void setRestartRequest(World& world, int value) { world.setResultsChoice(value); }

bool takeMenuRequest(World& world) {
    if (world.resultsChoice() != 2) return false;
    // Clearing the choice makes one request answer true once: a second call finds 0 and returns
    // false.
    world.setResultsChoice(0);
    return true;
}

void setWaveMoney(World& world, int amount) {
    if (WaveStatus* wave = world.waveStatusOrNull()) wave->points = amount;
}

bool hudHidden(const World& world) { return world.selfTest.hudHidden; }

// Side 0 reads the first entry and every other value the second, so a side of 2 or -1 still stays
// inside the pair.
float armReach(const World& world, int side) { return world.renderWalk.bodyPose.armStretch[side == 0 ? 0 : 1]; }

// Bought in the shop and earned by a zombie game's kill chain: placing spends
// either, and the HUD shows the two together.
int turretStock(const World& world) { return world.weapons.turretStock + world.kills.turretStock; }

int limbsTornCount(const World& world) { return world.god.tornLimbCount; }

void addWantedLevel(World& world, float amount) { world.raiseWanted(amount); }

float cameraTrauma(const World& world) { return world.view.cameraShake; }

float scopeZoom(const World& world) { return world.weapons.scopeBlend; }

int laserCount(const World& world) { return world.renderWalk.laserCount; }

const std::vector<Accessory>& accessoryDefs(const World& world) { return world.accessoryDefinitions(); }

int vehicleCount(const World& world) { return int(world.vehicles.size()); }

World::Vehicle* vehicleAt(const World& world, int index) {
    // The sign is tested before the cast below, which would turn -1 into a huge index. With 3
    // vehicles, 0 to 2 pass and 3 gives null.
    if (index < 0 || index >= vehicleCount(world)) return nullptr;
    // The list keeps ownership: the pointer is good only while its entry stays in the list.
    return world.vehicles[size_t(index)].get();
}

void enterVehicleAt(World& world, int index) {
    // The null test must come first, since a bad index leaves no record whose destroyed flag could
    // be read.
    if (World::Vehicle* v = vehicleAt(world, index); v != nullptr && !v->destroyed) world.enterVehicle(*v);
}

bool isDrivingCar(const World& world) { return world.drivenCar.get() != nullptr; }
