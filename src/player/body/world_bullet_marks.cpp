// Bullet marks on the player's body: the shot tracer leaves one where another's
// bullet strikes the player's capsule (`markPlayerBody`); the health reset of a
// new life or level clears them. The scripts read the list through
// `bulletMarks` and `bulletMarkCount`.
#include <cmath>

#include "player/body/BulletMarks.h"
#include "world/World.h"

namespace {

// Turns v about the vertical by `angle` (a turn by a carries +z to (sin a, 0, cos a)).
glm::vec3 turnedAboutY(const glm::vec3& v, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    return glm::vec3(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
}

}  // namespace

BulletMark bodyBulletMark(const glm::vec3& hit, const glm::vec3& direction, const glm::vec3& feet, float bodyYaw,
                          float clock) {
    BulletMark mark;
    mark.point = turnedAboutY(hit - feet, -bodyYaw);
    const float length = glm::length(direction);
    mark.direction = length > 1e-6f ? turnedAboutY(direction / length, -bodyYaw) : glm::vec3(0.0f);
    mark.time = clock;
    return mark;
}

// No body to mark in god mode or in robot form (the plating takes it), nor once dead.
void World::markPlayerBody(const glm::vec3& hit, const glm::vec3& direction) {
    if (god.godMode || robotMode || player.dead) return;
    std::vector<BulletMark>& marks = body.bulletMarks;
    marks.push_back(bodyBulletMark(hit, direction, playerPosition(), body.bodyYaw, time.clock));
    if (marks.size() > kMaxBulletMarks) marks.erase(marks.begin());
}

void World::clearBulletMarks() { body.bulletMarks.clear(); }

const std::vector<BulletMark>& World::bulletMarks() const { return body.bulletMarks; }

int World::bulletMarkCount() const { return int(body.bulletMarks.size()); }
