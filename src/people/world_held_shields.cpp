// Ballistic shields carried by soldiers: each fixed sub-step the shield's
// kinematic body is put 0.42 m ahead of its bearer and 0.95 m up, turned with
// him. It falls forward as a loose body once he dies, goes down or loses the
// forearm that holds it; a shield destroyed in his hands is simply forgotten.
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "people/Person.h"
#include "world/World.h"

namespace {

constexpr int kShieldArm = 5;  // the forearm that holds the shield

}  // namespace

void World::updateHeldShields(float dt) {
    for (const auto& owned : people.list) {
        Person& person = *owned;
        VoxelObject* shield = person.shieldBody;
        if (shield == nullptr) continue;
        if (shield->destroyed) {
            if (shield->holder == &person) shield->holder = nullptr;
            person.shieldBody = nullptr;
            continue;
        }
        const float s = std::sin(person.yaw), c = std::cos(person.yaw);
        const bool carried = !person.dead && person.posture != PostureDown && person.isPartConnected(kShieldArm);
        if (carried) {
            const glm::vec3 at = person.position + glm::vec3(0.42f * s, 0.95f, 0.42f * c);
            const glm::quat turn = glm::angleAxis(std::atan2(s, c), glm::vec3(0.0f, 1.0f, 0.0f));
            physics.moveKinematic(shield->body, at, turn, dt);
        } else {
            knockShieldOff(person, glm::vec3(1.5f * s, 0.0f, 1.5f * c));
        }
    }
}
