// The skeleton table (see Skeleton.h). Rows with a positive x are the left limbs;
// the masses add up to 70.4 kg.
#include "voxel/Skeleton.h"

namespace {

const SkeletonPart kParts[kSkeletonPartCount] = {
    // parent, size, center, pivot, mass
    {-1, {8, 3, 4}, {0, 15.5f, 0}, {0, 15.5f, 0}, 10.0f},   // pelvis
    {0, {7, 3, 3}, {0, 18.5f, 0}, {0, 17, 0}, 8.0f},         // abdomen
    {1, {8, 5, 4}, {0, 22.5f, 0}, {0, 20, 0}, 14.0f},        // chest
    {2, {10, 8, 8}, {0, 29, 0}, {0, 25, 0}, 5.0f},           // head
    {2, {4, 5, 4}, {6, 22.5f, 0}, {6, 24.5f, 0}, 2.5f},      // left upper arm
    {4, {4, 7, 4}, {6, 16.5f, 0}, {6, 20, 0}, 2.0f},         // left forearm with hand
    {2, {4, 5, 4}, {-6, 22.5f, 0}, {-6, 24.5f, 0}, 2.5f},    // right upper arm
    {6, {4, 7, 4}, {-6, 16.5f, 0}, {-6, 20, 0}, 2.0f},       // right forearm with hand
    {0, {4, 6, 4}, {2, 11, 0}, {2, 14, 0}, 7.0f},            // left thigh
    {8, {4, 6, 4}, {2, 5, 0}, {2, 8, 0}, 4.0f},              // left shin
    {9, {4, 2, 6}, {2, 1, 1}, {2, 2, 0}, 1.2f},              // left foot
    {0, {4, 6, 4}, {-2, 11, 0}, {-2, 14, 0}, 7.0f},          // right thigh
    {11, {4, 6, 4}, {-2, 5, 0}, {-2, 8, 0}, 4.0f},           // right shin
    {12, {4, 2, 6}, {-2, 1, 1}, {-2, 2, 0}, 1.2f},           // right foot
};

} // namespace

const SkeletonPart& skeletonPart(int i) { return kParts[i]; }
