// The map's axis-aligned obstacle boxes, and a bucketed index of the solid ones
// that the particles use to find the box a point lies in.
//
// Map generation fills `World::scenario.obstacleBoxes` (static box colliders and
// props are solid, the close-quarters map's layout boxes are not) and empties it
// with every new map. Particles stop in the first solid box of the list that
// holds them; navigation reads the boxes that stand on the floor.
//
// `ObstacleIndex` answers "the first solid box in list order that contains this
// point" without scanning every box: it sorts the solid boxes into cells of the
// ground plane, each cell keeping its boxes in list order, and rebuilds itself
// whenever the list it was built from changed.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

struct ObstacleBox {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    bool solid = true;
};

// Bounds included: a point on a face is inside.
inline bool boxContains(const ObstacleBox& box, const glm::vec3& p) {
    return p.x >= box.min.x && p.x <= box.max.x && p.y >= box.min.y && p.y <= box.max.y && p.z >= box.min.z &&
           p.z <= box.max.z;
}

class ObstacleIndex {
public:
    // Rebuilds the cells when `boxes` differs from the list they were built from.
    void refresh(std::span<const ObstacleBox> boxes);
    // Index into the list `refresh` last saw of the first solid box that contains
    // the point, or -1 (also for a point that is not finite).
    int firstContaining(const glm::vec3& point) const;
    bool empty() const { return entries_.empty(); }
    // Box `index` of that list (an index `firstContaining` answered).
    const ObstacleBox& box(int index) const { return boxes_[size_t(index)]; }

private:
    void rebuild();
    bool sameAs(std::span<const ObstacleBox> boxes) const;

    std::vector<ObstacleBox> boxes_;  // copy of the list the cells describe
    glm::vec2 min_{0.0f};             // ground-plane rectangle covering every solid box
    glm::vec2 max_{0.0f};
    float cellSize_ = 1.0f;
    int32_t cellsX_ = 0, cellsZ_ = 0;
    std::vector<uint32_t> cellStart_;  // cellsX * cellsZ + 1 offsets into entries_
    std::vector<uint32_t> entries_;    // box indices, ascending within each cell
};
