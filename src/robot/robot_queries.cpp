// The robot form's queries for the shell (see RobotQueries.h).
#include "robot/RobotQueries.h"

// Finds the living person whose head is closest to a point, ignoring height and anyone in the
// robot's hands, and answers whether it is under 3 units away. The position is written for the
// closest head even when the answer is false, and stays untouched when no head qualifies.
bool isPersonNear(const World& world, const glm::vec3& point, glm::vec3& position) {
    const RobotState& robot = world.robot;
    float best = 1e30f;
    for (const auto& person : world.people.list) {
        if (!person || person->dead) continue;
        if (robot.hands[0].person.refersTo(person.get()) || robot.hands[1].person.refersTo(person.get())) continue;
        const VoxelObject* head = person->parts[3];
        if (head == nullptr || !world.physics.isValid(head->body)) continue;
        const glm::vec3 at = world.physics.bodyPosition(head->body);
        const float d = glm::length(glm::vec2(at.x - point.x, at.z - point.z));
        if (d < best) {
            best = d;
            position = at;
        }
    }
    return best < 3.0f;
}
