// The World's navigation grid: built over the terrain at the room layout's floor
// level, around the player on streamed maps. The World's update keeps it current.
// Also the rooms of the close-quarters maps as boxes on the floor.
#include <algorithm>

#include "world/World.h"

void World::buildNavGrid() {
    const glm::vec3 p = player.character ? player.character->position() : scenario.spawnPoint;
    scenario.navGrid.build(terrain, navFloorLevel(), glm::vec2(p.x, p.z));
}

bool World::roomBounds(int n, glm::vec3& centre, glm::vec3& min, glm::vec3& max) const {
    const std::vector<RoomRect>& rooms = indoor.roomLayout.rooms;
    if (n < 0 || size_t(n) >= rooms.size()) return false;
    const RoomRect& r = rooms[size_t(n)];
    const float floor = indoor.roomLayout.floorY;
    min = glm::vec3(std::min(r.x0, r.x1), floor, std::min(r.z0, r.z1));
    max = glm::vec3(std::max(r.x0, r.x1), floor, std::max(r.z0, r.z1));
    centre = 0.5f * (min + max);
    return true;
}
