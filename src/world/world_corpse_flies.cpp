// Flies over old corpses. A corpse dead for 15 s and within 35 m of the player
// gets a swarm: 6 flies growing to 20 over 20 s, circling it on paths of the
// World clock and the person's own phase. The frame update counts the swarms and
// drives the buzz from the nearest one (`updateSmallVisuals`, after the birds);
// the lit pass draws the flies as small dark cubes (`drawCorpseFlies`), reading
// only the World.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "render/Renderer.h"
#include "world/SmallVisuals.h"
#include "world/World.h"

namespace {

constexpr float kBuzzReach = 6.0f;  // m: the buzz is heard from the nearest swarm this close
const glm::vec4 kFly(0.03f, 0.03f, 0.03f, 1.0f);

// The flies of one corpse now, or 0 when it has none.
int swarmSize(const PersonBodyState& body, float clock, const glm::vec3& player, float& distance) {
    if (!body.dead || body.deathTime < 0.0f) return 0;
    distance = glm::length(body.body - player);
    return corpseFlyCount(clock - body.deathTime, distance);
}

}  // namespace

void World::updateSmallVisuals(float) {
    CorpseFlies& flies = corpseFlies;
    flies.swarms = 0;
    flies.nearest = 1e9f;
    std::vector<PersonBodyState>& bodies = waterEffects.people;
    bodies.clear();
    peopleBodies(bodies);
    const glm::vec3 player = playerPosition();
    for (const PersonBodyState& body : bodies) {
        float distance = 0.0f;
        if (swarmSize(body, time.clock, player, distance) == 0) continue;
        flies.swarms += 1;
        flies.nearest = std::min(flies.nearest, distance);
    }
    // In the menu scene the loop is left as it is.
    if (audio != nullptr && !scenario.menuScene) {
        const bool near = flies.nearest < kBuzzReach;
        audio->setLoop(Sfx::flies_buzz, near, std::clamp(1.0f - flies.nearest / kBuzzReach, 0.0f, 1.0f) * 0.5f, 1.0f);
    }
    pruneStuckWeapons();
}

void World::drawCorpseFlies(Renderer& renderer) {
    RenderWalkState& walk = renderWalk;
    if (walk.flySet.vao == 0) return;
    std::vector<PersonBodyState>& bodies = walk.flyBodies;
    bodies.clear();
    peopleBodies(bodies);
    std::vector<ModelInstance>& boxes = walk.visualScratch;
    boxes.clear();
    const glm::vec3 player = playerPosition();
    for (const PersonBodyState& body : bodies) {
        float distance = 0.0f;
        const int n = swarmSize(body, time.clock, player, distance);
        for (int i = 0; i < n; ++i) {
            boxes.push_back({boxAt(flyPosition(body.body, i, time.clock, body.flyPhase), glm::vec3(0.024f)), kFly});
        }
    }
    if (boxes.empty()) return;
    walk.flySet.setInstances(boxes.data(), int32_t(boxes.size()));
    renderer.drawInstanced(walk.flySet);
}
