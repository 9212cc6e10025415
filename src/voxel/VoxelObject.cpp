// Making and destroying voxel objects, and the boss limb and health-bar maths.
#include "voxel/VoxelObject.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <glm/gtc/matrix_transform.hpp>

// Creates and frees voxel objects, poses limb boxes, computes a health fraction and finds the
// material near a world point. Every deletion here ends in the destructor, which swaps each vector
// with an empty temporary so its storage goes in a fixed order before the members' own destructors
// run. The limb and health functions keep no state.
VoxelObject::~VoxelObject() {
    // Free in the order the record documents: hit list, fire flags, fire list, cells.
    std::vector<BleedPoint>().swap(bleedPoints);
    std::vector<uint8_t>().swap(burningFlags);
    std::vector<BurningVoxel>().swap(burningVoxels);
    std::vector<Voxel>().swap(model.voxels);
}

void VoxelObjectDeleter::operator()(VoxelObject* object) const { delete object; }

VoxelObjectPtr makeVoxelObject() {
    return VoxelObjectPtr(new (std::nothrow) VoxelObject());
}

void releaseVoxelObject(VoxelObjectPtr& holder) { holder.reset(); }

void deleteVoxelObject(VoxelObject* object) { delete object; }

glm::mat4 abominationLimbJoint(const glm::mat4& base, const glm::vec3& offset, float angle) {
    return glm::rotate(glm::translate(base, offset), angle, glm::vec3(1.0f, 0.0f, 0.0f));
}

glm::mat4 abominationLimbBox(const glm::mat4& joint, const glm::vec3& size, float length) {
    // Scale applies first, so the half-length drop stays in joint units: length 2 puts the box's
    // origin at y = -1 whatever the size.
    return glm::scale(glm::translate(joint, glm::vec3(0.0f, -length * 0.5f, 0.0f)), size);
}

float abominationHealthFraction(float health, int solidNow, int solidAtSpawn) {
    const float m = float(solidAtSpawn < 2 ? 1 : solidAtSpawn);
    // With 1000 cells at spawn and 890 now, this gives 1 - 0.11 / 0.22 = 0.5.
    const float bodyLeft = 1.0f - (1.0f - float(solidNow) / m) / 0.22f;
    return std::clamp(std::min(health / 2000.0f, bodyLeft), 0.0f, 1.0f);
}

uint8_t VoxelObject::nearestVoxelMaterial(const glm::mat4& inverseTransform, const glm::vec3& point) const {
    const VoxelModel& m = model;
    if (m.cellCount() <= 0 || m.voxelSize <= 0.0f) return 0;
    // Shifts from the centred frame to cell units: with nx = 10, local x = 0 becomes 5.
    const glm::vec3 q = glm::vec3(inverseTransform * glm::vec4(point, 1.0f)) / m.voxelSize +
                        0.5f * glm::vec3(float(m.nx), float(m.ny), float(m.nz));
    // One NaN or infinite component spoils the sum, so none reaches the integer casts.
    if (!std::isfinite(q.x + q.y + q.z)) return 0;
    const glm::ivec3 c(int(std::floor(q.x)), int(std::floor(q.y)), int(std::floor(q.z)));
    uint8_t best = 0;
    float bestDistance = 1e30f;
    for (int dz = -2; dz <= 2; ++dz)
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const int x = c.x + dx, y = c.y + dy, z = c.z + dz;
                if (!m.inside(x, y, z)) continue;
                const uint8_t material = m.voxels[size_t(m.index(x, y, z))].material;
                if (material == 0) continue;
                const float d = glm::length(glm::vec3(float(x), float(y), float(z)) + glm::vec3(0.5f) - q);
                // Strict comparison keeps the first cell scanned on a tie.
                if (d < bestDistance) {
                    bestDistance = d;
                    best = material;
                }
            }
    return best;
}
