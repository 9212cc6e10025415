// What the World's set-up reads of the voxel model builders: the skeleton rows
// the ragdoll collision table is built from, and the built-in weapon models
// whose grips, magazine and sight points the first-person view uses.
#include "world/World.h"

#include <array>

#include "voxel/Skeleton.h"
#include "voxel/WeaponModels.h"

std::span<const RagdollPartBox> World::ragdollSkeleton() const {
    static const std::array<RagdollPartBox, kSkeletonPartCount> rows = [] {
        std::array<RagdollPartBox, kSkeletonPartCount> out{};
        for (int i = 0; i < kSkeletonPartCount; ++i) {
            const SkeletonPart& part = skeletonPart(i);
            out[size_t(i)] = RagdollPartBox{part.parent, glm::vec3(part.size), part.center};
        }
        return out;
    }();
    return rows;
}

VoxelModel World::buildWeaponTypeModel(int weaponId) const {
    VoxelModel model;
    ::buildWeaponTypeModel(model, weaponId);
    return model;
}
