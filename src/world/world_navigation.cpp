// What the World answers about moving around its map: routes over the
// walkable-cell grid, the downhill step toward the player on the distance
// field, cover behind obstacle boxes, the rooms, the door in a zombie's way,
// and whether a person counts as a threat. The grid itself is built by
// terrain/world_navgrid.cpp; the distance field toward the player is filled by
// world/world_distance_field.cpp (off the field, people walk straight at the
// player).
#include <algorithm>
#include <cmath>

#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

// The cell of a position: floor toward minus infinity.
glm::ivec2 cellOf(const NavGrid& g, float x, float z) {
    // A bare cast would round toward zero: with origin 0 and cell size 0.5, x = -0.2 gives
    // floor(-0.4) = -1, where the cast gives cell 0.
    return glm::ivec2(int32_t(std::floor((x - g.originX) / g.cellSize)), int32_t(std::floor((z - g.originZ) / g.cellSize)));
}

glm::vec2 unitOrZero(const glm::vec2& v) {
    const float length = glm::length(v);
    // Below a millimetre the direction means nothing and the division could produce NaN, so the
    // result is a zero vector.
    return length < 0.001f ? glm::vec2(0.0f) : v / length;
}

// Accepts only the listed door bodies.
class DoorBodies : public BodyFilter {
public:
    // Only references are kept, so the filter must not outlive the door list or the physics;
    // findDoorAt builds it for the length of one ray cast.
    explicit DoorBodies(const std::vector<Door>& doors, const Physics& physics) : doors_(doors), physics_(physics) {}
    bool shouldCollide(BodyId id) const override {
        for (const Door& door : doors_)
            if (door.body == id && door.object != nullptr && physics_.isConstraintValid(door.hinge)) return true;
        return false;
    }

private:
    const std::vector<Door>& doors_;
    const Physics& physics_;
};

// Accepts only the bodies of the placed barricades still standing.
class BarricadeBodies : public BodyFilter {
public:
    explicit BarricadeBodies(const std::vector<VoxelObject*>& barricades) : barricades_(barricades) {}
    bool shouldCollide(BodyId id) const override {
        for (const VoxelObject* barricade : barricades_)
            if (barricade != nullptr && !barricade->destroyed && barricade->body == id) return true;
        return false;
    }

private:
    const std::vector<VoxelObject*>& barricades_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Routes
// ---------------------------------------------------------------------------
bool World::snapToWalkable(int32_t& cx, int32_t& cz) const {
    // Tries the cell itself, then squares of radius 1 to 3 around it. The inner cells of a larger
    // square have already failed, so a hit lies on its outer ring; within a ring the lowest dz,
    // then the lowest dx, wins. On failure cx and cz stay unchanged.
    const NavGrid& g = scenario.navGrid;
    if (g.isWalkable(cx, cz)) return true;
    for (int32_t r = 1; r <= 3; ++r) {
        for (int32_t dz = -r; dz <= r; ++dz) {
            for (int32_t dx = -r; dx <= r; ++dx) {
                if (!g.isWalkable(cx + dx, cz + dz)) continue;
                cx += dx;
                cz += dz;
                return true;
            }
        }
    }
    return false;
}

// Breadth-first search from the start cell to the goal cell, both first snapped to walkable
// ground. The path is emptied at once, so a false result leaves it empty. On success it holds cell
// centres from the first cell after the start up to the goal, and is empty with a true result when
// both ends snap to the same cell.
bool World::findPath(const glm::vec3& from, const glm::vec3& to, std::vector<glm::vec2>& path) const {
    path.clear();
    const NavGrid& g = scenario.navGrid;
    if (!g.exists()) return false;
    glm::ivec2 start = cellOf(g, from.x, from.z);
    glm::ivec2 goal = cellOf(g, to.x, to.z);
    if (!snapToWalkable(start.x, start.y) || !snapToWalkable(goal.x, goal.y)) return false;

    const int32_t w = g.cellsX;
    // Cells are numbered row by row: with w = 100, cell (5, 2) is 205, and 205 % 100 = 5 and 205 /
    // 100 = 2 give it back.
    const int32_t startIndex = start.x + w * start.y;
    const int32_t goalIndex = goal.x + w * goal.y;
    // Also serves as the visited mark: -1 means not reached. The start is its own parent, so the
    // search never enters it again.
    std::vector<int32_t> parent(size_t(w) * size_t(g.cellsZ), -1);
    parent[size_t(startIndex)] = startIndex;
    std::vector<int32_t> queue;  // first in, first out; grows as it needs
    queue.reserve(4096);
    queue.push_back(startIndex);
    bool found = startIndex == goalIndex;
    for (size_t head = 0; !found && head < queue.size(); ++head) {
        const int32_t c = queue[head];
        const int32_t cx = c % w, cz = c / w;
        // The break below leaves only the dx loop; testing found here and in the head loop stops
        // the other two.
        for (int32_t dz = -1; dz <= 1 && !found; ++dz) {
            for (int32_t dx = -1; dx <= 1; ++dx) {
                if (dx == 0 && dz == 0) continue;
                const int32_t nx = cx + dx, nz = cz + dz;
                if (!g.isWalkable(nx, nz)) continue;
                const int32_t n = nx + w * nz;
                // The first cell to reach a neighbour stays its parent. As the queue runs in order
                // of step count, the route has the fewest steps, with a diagonal counted as one
                // step like a straight move.
                if (parent[size_t(n)] != -1) continue;
                // No corner cutting: a diagonal step needs both cells beside it.
                if (dx != 0 && dz != 0 && (!g.isWalkable(cx + dx, cz) || !g.isWalkable(cx, cz + dz))) continue;
                parent[size_t(n)] = c;
                if (n == goalIndex) {
                    found = true;
                    break;
                }
                queue.push_back(n);
            }
        }
    }
    if (!found) return false;
    // Parents lead backwards from the goal, so the centres are collected in reverse and then
    // turned round. The start cell is left out.
    for (int32_t c = goalIndex; c != startIndex; c = parent[size_t(c)]) path.push_back(g.cellCentre(c % w, c / w));
    std::reverse(path.begin(), path.end());
    return true;
}

// Returns a horizontal direction toward the neighbouring cell with the fewest steps left, or
// straight at the player when there is no grid, no step count here or no lower neighbour. The y of
// the result is world z.
glm::vec2 World::pathDirectionToPlayer(const glm::vec3& point) const {
    const glm::vec3 player = playerPosition();
    const glm::vec2 straight = unitOrZero(glm::vec2(player.x - point.x, player.z - point.z));
    const NavGrid& g = scenario.navGrid;
    if (!g.exists()) return straight;
    // Truncated toward zero, as the field was seeded.
    const int32_t i = int32_t((point.x - g.originX) / g.cellSize);
    const int32_t k = int32_t((point.z - g.originZ) / g.cellSize);
    int32_t best = g.stepsAt(i, k);
    if (best < 0) return straight;
    static constexpr int32_t kOrder[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
    bool found = false;
    glm::ivec2 chosen(0);
    for (const auto& step : kOrder) {
        const int32_t nx = i + step[0], nz = k + step[1];
        if (!g.isWalkable(nx, nz)) continue;
        // Same corner rule as in findPath, so a person is not sent diagonally past a blocked cell.
        if (step[0] != 0 && step[1] != 0 && (!g.isWalkable(nx, k) || !g.isWalkable(i, nz))) continue;
        const int32_t steps = g.stepsAt(nx, nz);
        // The strict comparison makes kOrder settle ties: from a cell at 7 with two neighbours at
        // 6, the one listed first is chosen.
        if (steps < 0 || steps >= best) continue;
        best = steps;
        chosen = glm::ivec2(nx, nz);
        found = true;
    }
    if (!found) return straight;
    const glm::vec2 toCell = g.cellCentre(chosen.x, chosen.y) - glm::vec2(point.x, point.z);
    return glm::length(toCell) < 0.001f ? straight : glm::normalize(toCell);
}

bool World::navCellOpen(const glm::vec3& point) const {
    const NavGrid& g = scenario.navGrid;
    // Without a grid every point counts as open, so callers are not held back on a map that has
    // none.
    if (!g.exists()) return true;
    const glm::ivec2 c = cellOf(g, point.x, point.z);
    return g.isWalkable(c.x, c.y);
}

glm::vec3& World::copyViewDirection(glm::vec3& out) const {
    out = viewDirection();
    return out;
}

// ---------------------------------------------------------------------------
// Cover and obstacles
// ---------------------------------------------------------------------------
bool World::findCover(const glm::vec3& mover, const glm::vec3& threat, glm::vec3& spot) const {
    float best = 1e9f;
    bool found = false;
    const float limit = scenario.halfMapSize - 1.0f;
    const BodyFilter anyBody;
    for (const ObstacleBox& box : scenario.obstacleBoxes) {
        // A box serves as cover only if it starts within 0.3 m of height zero and is at least 0.7
        // m tall.
        if (box.min.y > 0.3f || box.max.y - box.min.y < 0.7f) continue;
        const glm::vec2 c(0.5f * (box.min.x + box.max.x), 0.5f * (box.min.z + box.max.z));
        const glm::vec2 d = c - glm::vec2(threat.x, threat.z);
        const float r = glm::length(d);
        // Skips boxes whose centre is under 3 m from the threat, which also keeps the division by
        // r away from zero.
        if (r < 3.0f) continue;
        const glm::vec2 u = d / r;
        const float hx = 0.5f * (box.max.x - box.min.x), hz = 0.5f * (box.max.z - box.min.z);
        // Distance from the centre to the box's side along u, per axis; the smaller one is where
        // the line leaves the box. With hx = 2, hz = 0.5 and u = (0.6, 0.8), kx is 3.33 and kz
        // 0.625, so the spot lies 0.625 + 0.55 = 1.175 m beyond the centre, on the side away from
        // the threat.
        const float kx = std::fabs(u.x) <= 0.0001f ? 1e9f : hx / std::fabs(u.x);
        const float kz = std::fabs(u.y) <= 0.0001f ? 1e9f : hz / std::fabs(u.y);
        glm::vec2 candidate = c + (std::min(kx, kz) + 0.55f) * u;
        // Along a long wall the mover walks straight to it.
        if (hx > 1.5f && std::fabs(u.x) < std::fabs(u.y))
            candidate.x = std::min(std::max(mover.x, box.min.x + 0.4f), box.max.x - 0.4f);
        // The clamp range cannot be empty: a box over 3 m long leaves more than 2.2 m between the
        // two limits.
        if (hz > 1.5f && std::fabs(u.x) >= std::fabs(u.y))
            candidate.y = std::min(std::max(mover.z, box.min.z + 0.4f), box.max.z - 0.4f);
        const float distance = glm::length(candidate - glm::vec2(mover.x, mover.z));
        if (distance > 18.0f || std::fabs(candidate.x) > limit || std::fabs(candidate.y) > limit) continue;
        // Only a nearer spot can win: no ray for one at least as far as the best so far.
        if (distance >= best) continue;
        const glm::vec3 eye(candidate.x, 0.95f, candidate.y);
        const glm::vec3 line = threat - eye;
        const float length = glm::length(line);
        if (length < 1e-4f) continue;
        RayHit hit;
        // The spot counts only if the ray from 0.95 m up hits something before it reaches the
        // threat; a clear line means no cover.
        if (!physics.rayCast(eye, line / length, length, hit, anyBody, 1u)) continue;
        best = distance;
        spot = glm::vec3(candidate.x, 0.0f, candidate.y);
        found = true;
    }
    return found;
}

bool World::obstacleBoxAt(const glm::vec3& point, ObstacleBox& out) const {
    for (const ObstacleBox& box : scenario.obstacleBoxes) {
        // The box is widened by 0.15 m on each side, so a point just off its surface still
        // matches. The first match in the list wins, and out is untouched when there is none.
        const glm::vec3 margin(0.15f);
        if (glm::all(glm::greaterThanEqual(point, box.min - margin)) && glm::all(glm::lessThanEqual(point, box.max + margin))) {
            out = box;
            return true;
        }
    }
    return false;
}

// Looks 1 m ahead from 1 m above the point, with the vertical part of the direction dropped; a
// purely vertical direction finds nothing. Hinged doors are tried first, and barricades only when
// that ray finds no door.
VoxelObject* World::findDoorAt(const glm::vec3& point, const glm::vec3& direction) const {
    const glm::vec3 flat(direction.x, 0.0f, direction.z);
    const float length = glm::length(flat);
    if (length < 1e-4f) return nullptr;
    const glm::vec3 from = point + glm::vec3(0.0f, 1.0f, 0.0f);
    RayHit hit;
    if (!indoor.doors.empty() &&
        physics.rayCast(from, flat / length, 1.0f, hit, DoorBodies(indoor.doors, physics), 1u << Layers::MOVING)) {
        for (const Door& door : indoor.doors)
            if (door.body == hit.bodyId) return door.object;
    }
    // A placed barricade stands on the static layer; the zombies beat it as a door.
    const std::vector<VoxelObject*>& barricades = objectDamage.barricades;
    if (barricades.empty() ||
        !physics.rayCast(from, flat / length, 1.0f, hit, BarricadeBodies(barricades), (1u << Layers::MOVING) | (1u << Layers::NON_MOVING)))
        return nullptr;
    for (VoxelObject* barricade : barricades)
        if (barricade != nullptr && !barricade->destroyed && barricade->body == hit.bodyId) return barricade;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Rooms and threats
// ---------------------------------------------------------------------------
void World::clearRooms() {
    RoomLayout& layout = indoor.roomLayout;
    layout.rooms.clear();
    layout.doors.clear();
    layout.windows.clear();
    layout.wallMins.clear();
    layout.wallMaxs.clear();
    layout.counterPoints.clear();
    layout.entrances.clear();
    layout.floorY = 0.0f;
    layout.ceilingY = 3.0f;
    layout.hallRoom = -1;
    layout.vaultRoom = -1;
    // Runs last, so anything it reads from the layout is already in the reset state.
    buildNavGrid();
}

bool World::isThreat(const Person& p) const {
    // These exclusions come before the tests below, so even a zombie is no threat once it is dead,
    // tied or without parts.
    if (p.dead || p.isSquad || p.surrendered || p.cuffed || p.role == KindHostage || p.tied || p.freed || !p.hasAnyPart())
        return false;
    if (p.isZombie || p.raidRole == 1) return true;
    switch (p.role) {
        case KindSoldier:
        case KindTerrorist:
        case KindGangMember: return p.canUseWeapon();
        case KindJunkie: return p.canUseWeapon() || p.isBrawler();
        default: return false;
    }
}

bool World::roomHasThreat(int room) const {
    const std::vector<RoomRect>& rooms = indoor.roomLayout.rooms;
    // Room numbers of -1, as clearRooms sets for the hall and vault, end here as having no threat.
    if (room < 0 || size_t(room) >= rooms.size()) return false;
    const RoomRect& r = rooms[size_t(room)];
    // The corners may come in either order: x0 = 5 and x1 = 2 give 1.8 to 5.2 with the margin.
    // Height is not compared, so a person above or below the rectangle counts too.
    const float minX = std::min(r.x0, r.x1) - 0.2f, maxX = std::max(r.x0, r.x1) + 0.2f;
    const float minZ = std::min(r.z0, r.z1) - 0.2f, maxZ = std::max(r.z0, r.z1) + 0.2f;
    for (const PersonPtr& p : people.list) {
        if (!p || p->removed || !isThreat(*p)) continue;
        if (p->position.x >= minX && p->position.x <= maxX && p->position.z >= minZ && p->position.z <= maxZ) return true;
    }
    return false;
}

// Wider than isThreat: anyone armed or marked as a mode enemy also qualifies, whatever the role,
// hostages excepted. The exclusions are repeated because isThreat returns false for those people
// as well; freed is not among them here, so a freed person who is armed remains a target.
bool World::isTurretTarget(const Person& p) const {
    if (isThreat(p)) return true;
    if (p.dead || !p.hasAnyPart() || p.isSquad || p.surrendered || p.cuffed || p.role == KindHostage || p.tied)
        return false;
    return p.modeEnemy || p.isArmed;
}
