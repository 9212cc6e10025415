// Shots against the sea monster: they never hurt it, but a hit draws blood,
// counts, stains the water, makes it groan and hurries it on.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "audio/Audio.h"
#include "ocean/Leviathan.h"
#include "world/World.h"

void World::shootLeviathan(const glm::vec3& from, const glm::vec3& to) {
    Leviathan& monster = leviathanState(*this);
    if (!water.openSea || !monster.active || monster.segments.empty() || monster.state == LeviathanState::Stalk) return;
    const glm::vec3 v = to - from;
    const float lengthSq = glm::dot(v, v);
    if (lengthSq < 1e-4f) return;

    // The whole path against the head and every segment; the hit is the path's
    // closest approach to the first sphere struck along it.
    float best = 2.0f;
    auto sphereHit = [&](const glm::vec3& centre, float radius) {
        const float t = std::clamp(glm::dot(centre - from, v) / lengthSq, 0.0f, 1.0f);
        if (radius > glm::length(centre - (from + t * v))) best = std::min(best, t);
    };
    sphereHit(monster.head + 3.0f * monster.dir, kLeviathanHeadRadius);
    for (const BodySegment& segment : monster.segments) sphereHit(segment.centre, 0.95f * segment.radius);
    if (best > 1.0f) return;

    const glm::vec3 hit = from + best * v;
    const glm::vec3 n = v / std::sqrt(lengthSq);
    monster.hits += 1;
    spawnBlood(hit - 0.5f * n, -n, 16, 0.7f, 0.8f, 3.5f, glm::vec3(0.32f, 0.02f, 0.05f));
    water.addBlood(hit, 0.5f);

    if (monster.state == LeviathanState::Far) monster.timer = std::min(monster.timer, 1.5f);
    else if (monster.state == LeviathanState::Circle) monster.stateTime += 2.5f;

    // Rapid fire groans at most every 3 s.
    if (monster.groanTimer < 6.0f) {
        monster.groanTimer = 9.0f;
        if (audio) audio->play(Sfx::leviathan_groan, std::nullopt, 0.9f, 0.25f, 1.0f);
    }
}
