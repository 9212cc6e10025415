// The player's distance field and two small lookups: the room that holds a
// point and whether a person a holder keeps is still one of the World's.
//
// When: the frame update rebuilds the navigation grid when the terrain changed
// (every 0.25 s at most) and then the distance field from the player's cell
// (World::refreshNavGrid); `World::pathDirectionToPlayer` walks it downhill.
#include <algorithm>

#include "world/DistanceField.h"
#include "world/World.h"

void fillDistanceField(NavGrid& grid, float x, float z, std::vector<int32_t>& queue) {
    const int32_t width = grid.cellsX, height = grid.cellsZ;
    if (width <= 0 || height <= 0) return;
    const size_t cells = size_t(width) * size_t(height);
    if (grid.distance.size() != cells) grid.distance.resize(cells);
    if (grid.walkable.size() != cells) grid.walkable.resize(cells, 0);
    std::fill(grid.distance.begin(), grid.distance.end(), kNavUnreached);

    // The player's cell, truncated toward zero; off the grid nothing is reached.
    const float fi = (x - grid.originX) / grid.cellSize;
    const float fj = (z - grid.originZ) / grid.cellSize;
    if (!(fi > -1.0f && fi < float(width) && fj > -1.0f && fj < float(height))) return;
    const int32_t start = int32_t(fi) + int32_t(fj) * width;

    if (queue.size() < cells) queue.resize(cells);
    uint16_t* distance = grid.distance.data();
    const uint8_t* walkable = grid.walkable.data();
    int32_t* q = queue.data();
    const int32_t last = int32_t(cells) - width;
    size_t head = 0, tail = 0;
    distance[start] = 0;
    q[tail++] = start;

    // Breadth first: the first visit of a cell is its shortest distance, so a
    // cell is queued once. A path longer than the field can count ends there.
    const auto visit = [&](int32_t n, uint16_t d) {
        if (walkable[n] != 0 && distance[n] > d) {
            distance[n] = d;
            q[tail++] = n;
        }
    };
    while (head < tail) {
        const int32_t c = q[head++];
        const uint16_t here = distance[c];
        if (here >= kNavUnreached - 1) continue;
        const uint16_t d = uint16_t(here + 1);
        const int32_t i = c % width;
        if (i + 1 < width) visit(c + 1, d);
        if (i > 0) visit(c - 1, d);
        if (c < last) visit(c + width, d);
        if (c >= width) visit(c - width, d);
    }
}

void World::updatePlayerDistanceField() {
    const glm::vec3 p = playerPosition();
    fillDistanceField(scenario.navGrid, p.x, p.z, distanceQueue_);
}

// The first room whose rectangle holds the point, edges included.
int World::roomAt(const glm::vec3& point) const {
    const std::vector<RoomRect>& rooms = indoor.roomLayout.rooms;
    for (size_t n = 0; n < rooms.size(); ++n) {
        const RoomRect& r = rooms[n];
        if (point.x >= std::min(r.x0, r.x1) && point.x <= std::max(r.x0, r.x1) && point.z >= std::min(r.z0, r.z1) &&
            point.z <= std::max(r.z0, r.z1))
            return int(n);
    }
    return -1;
}

// The holder's Ref reads null once the sweep deleted the record, so a new
// person at the same address never answers for the old one.
bool World::hasPerson(const Ref<Person>& person) const { return listsPerson(person.get()); }
