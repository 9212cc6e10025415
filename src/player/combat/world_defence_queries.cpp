// Small queries of the defences and of enemy grenades that the scenario
// scripts read: barricades still standing and the nearest live enemy grenade.
#include "world/World.h"

int World::barricadeCount() const {
    int n = 0;
    for (const VoxelObject* b : objectDamage.barricades)
        if (b != nullptr && !b->destroyed) ++n;
    return n;
}

bool World::nearestEnemyGrenade(const glm::vec3& from, float reach, glm::vec3& where) const {
    float best = reach;
    bool found = false;
    for (const std::unique_ptr<Grenade>& g : weaponSide.liveGrenades) {
        if (!g || !g->enemy || g->exploded || !physics.isValid(g->bodyId)) continue;
        const glm::vec3 at = physics.bodyPosition(g->bodyId);
        const float d = glm::distance(at, from);
        if (d < best) {  // strictly within the reach
            best = d;
            where = at;
            found = true;
        }
    }
    return found;
}
