// STUB: the person's calls into people features that are not built yet.
//
// Each body below stands in for a later feature, named beside it, and is
// replaced (and removed from this file) when that feature lands. Meanwhile an
// upright person holds the skeleton's standing pose at its root and does not
// walk, think, perceive, crawl or fire; and cries and groans are silent.
#include <glm/gtc/quaternion.hpp>

#include "voxel/Skeleton.h"
#include "world/World.h"

// Pose solver (people on their feet): the standing pose of the skeleton table
// at the root, the weapon at the right side.
void Person::solvePose(World&, std::array<glm::vec3, kPersonParts>& positions,
                       std::array<glm::quat, kPersonParts>& rotations) {
    const glm::quat turn = glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f));
    for (int i = 0; i < kPersonParts; ++i) {
        positions[size_t(i)] = position + turn * (skeletonPart(i).center * kSkeletonUnit);
        rotations[size_t(i)] = turn;
    }
    weaponPosition = position + turn * glm::vec3(-0.2f, 1.2f, 0.3f);
    weaponRotation = turn;
}

void Person::moveUpright(World&, float) {}                  // people on their feet: movement and brains
void Person::updateWounds(World&, float) {}                 // wounds: wound effects over time
void Person::perceive(World&) {}                            // people on their feet: perception
void Person::crawl(World&, float) {}                        // undead and boss: crawling
void Person::armedFire(World&, float) {}                    // squads and police: armed hostiles' fire
void Person::squadFire(World&, float) {}                    // squads and police: squad fire
void Person::cry(World&, int, int) {}                       // people on their feet: cries
void Person::startGroan(World&) {}                          // people on their feet: the agony loop
void Person::updateGroan(World&, float) {}                  // people on their feet: the agony loop
void Person::stopVoice(World&, float) { groanHandle = 0; }  // people on their feet: voice loops
void Person::breakBone(World&, int) {}                      // wounds: broken bones
void Person::alertTo(const glm::vec3&) {}                   // people on their feet: alerts
