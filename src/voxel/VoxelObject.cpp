// Making and destroying voxel objects, and the boss limb and health-bar maths.
#include "voxel/VoxelObject.h"

#include <algorithm>
#include <new>
#include <glm/gtc/matrix_transform.hpp>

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
    return glm::scale(glm::translate(joint, glm::vec3(0.0f, -length * 0.5f, 0.0f)), size);
}

float abominationHealthFraction(float health, int solidNow, int solidAtSpawn) {
    const float m = float(solidAtSpawn < 2 ? 1 : solidAtSpawn);
    const float bodyLeft = 1.0f - (1.0f - float(solidNow) / m) / 0.22f;
    return std::clamp(std::min(health / 2000.0f, bodyLeft), 0.0f, 1.0f);
}
