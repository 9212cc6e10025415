// The fourteen box-shaped parts every human figure is made of.
//
// One fixed table, compiled in: parents come before their children, sizes and
// positions are in skeleton units of 0.056 m (two 0.028 m body voxels), the figure
// stands with its soles on y = 0, faces +z, and +x is its left-hand side. People,
// the balancing figure, the player's body and the blade/blast code all read it.
#pragma once
#include <glm/vec3.hpp>

struct SkeletonPart {
    int parent = -1;                    // index of the part this one hangs from; -1 for the pelvis
    glm::ivec3 size = glm::ivec3(0);    // box edges in units
    glm::vec3 center = glm::vec3(0.0f); // box centre in the standing pose, in units
    glm::vec3 pivot = glm::vec3(0.0f);  // joint with the parent in the standing pose, in units
    float mass = 0.0f;                  // kg
};

constexpr int kSkeletonPartCount = 14;
constexpr float kSkeletonUnit = 0.056f; // metres per skeleton unit

// Part indices, in table order.
enum SkeletonPartId : int {
    PartPelvis = 0, PartAbdomen, PartChest, PartHead,
    PartLeftUpperArm, PartLeftForearm, PartRightUpperArm, PartRightForearm,
    PartLeftThigh, PartLeftShin, PartLeftFoot, PartRightThigh, PartRightShin, PartRightFoot,
};

// Row i (0..13). No range check: callers loop over the fourteen rows in order.
const SkeletonPart& skeletonPart(int i);
