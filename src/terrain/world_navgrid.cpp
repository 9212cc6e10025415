// The World's navigation grid: built over the terrain at the room layout's floor
// level, around the player on streamed maps. The World's update keeps it current.
#include "world/World.h"

void World::buildNavGrid() {
    const glm::vec3 p = player.character ? player.character->position() : scenario.spawnPoint;
    scenario.navGrid.build(terrain, navFloorLevel(), glm::vec2(p.x, p.z));
}
