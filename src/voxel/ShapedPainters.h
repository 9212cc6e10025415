// Painting a placed grid by a shape rule written at the call site, and carving
// a cylinder out of it: the vehicles' models are painted this way. The shade of
// every placed painter (`paintBox`, `paintCapsule`, `paintNearSegment` and these)
// is `voxelJitter` of the cell's grid indices, so one base colour gives one shade.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "voxel/VoxelModel.h"

// The placed painters' shade of a cell: 0.93..1.0, a pure function of its indices.
float voxelJitter(int i, int j, int k);

// Where the mesher puts a placed grid's mesh origin, in the builder's space: a
// part is drawn with its frame times a move by this.
glm::vec3 partCentre(const PlacedModel& placed);

// The centre of cell (x, y, z) in the builder's space; a grid laid symmetric
// about zero gives mirror cells exactly opposite centres.
glm::vec3 placedCellCentre(const PlacedModel& placed, int x, int y, int z);

// The cells of the box lo..hi on a placed grid: floor of lo to ceil of hi (top
// exclusive; a face on a cell boundary takes no cell beyond it), clipped to the grid. False when the range is empty (lo above hi
// on an axis paints nothing).
bool placedCellRange(const PlacedModel& target, const glm::vec3& lo, const glm::vec3& hi, int first[3], int last[3]);

// The cells whose centre lies within the radius of the segment a..b: a capsule
// of exactly that radius (`VoxelModel::paintCapsule` keeps at least half a cell).
void paintRod(PlacedModel& target, const glm::vec3& a, const glm::vec3& b, float radius, const glm::vec3& colour,
              uint8_t material);

// Visits the cells of the box lo..hi, z outermost, then y, then x, and paints
// those whose centre the rule keeps: `rule(centre, colour)` answers whether to
// keep the cell and sets its base colour, which is shaded by `voxelJitter`.
template <class Rule>
void paintShaped(PlacedModel& target, const glm::vec3& lo, const glm::vec3& hi, uint8_t material, Rule&& rule) {
    int first[3], last[3];
    if (!placedCellRange(target, lo, hi, first, last)) return;
    VoxelModel& m = target.model;
    for (int z = first[2]; z < last[2]; ++z)
        for (int y = first[1]; y < last[1]; ++y)
            for (int x = first[0]; x < last[0]; ++x) {
                const glm::vec3 c = placedCellCentre(target, x, y, z);
                glm::vec3 colour(1.0f);
                if (!rule(c, colour)) continue;
                m.setVoxel(x, y, z, material, colour * voxelJitter(x, y, z));
            }
}

// Empties the cells of the box lo..hi whose centre lies within `radius` of the
// line through `centre` along x; their colour bytes stay.
void carveCylinderX(PlacedModel& target, const glm::vec3& lo, const glm::vec3& hi, const glm::vec3& centre,
                    float radius);
