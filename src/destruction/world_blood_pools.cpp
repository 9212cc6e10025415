// The World's blood pools (`World::bloodPools`; the pools themselves are
// destruction/BloodPools.h): the mesh made at set-up, emptied with every map and
// level reset, fed by map builders and the scripts, asked by the footsteps, and
// drawn by the render walk after the thrown items, before the water. The
// per-frame step that feeds and steps them is the blood-and-water step
// (world/world_water_step.cpp).
#include "render/Renderer.h"
#include "world/World.h"

namespace {

const glm::vec3 kPouredBlood(0.5f, 0.02f, 0.02f);

}  // namespace

void World::initBloodPoolMesh(Renderer& renderer) {
    if (gpuMeshes_) bloodPools.initMesh(renderer);
}

void World::clearBloodPools() { bloodPools.clear(); }

void World::depositBlood(const glm::vec3& point, float amount, const glm::vec3& colour) {
    bloodPools.deposit(terrain, point, amount, colour);
}

void World::pourBloodPatch(const glm::vec3& point, float amount) {
    for (int i = -2; i <= 2; ++i) {
        for (int j = -2; j <= 2; ++j) {
            depositBlood(point + glm::vec3(0.12f * float(i), 0.0f, 0.12f * float(j)), amount / 25.0f, kPouredBlood);
        }
    }
}

float World::bloodAround(const glm::vec3& feet, glm::vec3& colour) const {
    return bloodPools.amountAround(terrain, feet, &colour);
}

int World::bloodPoolCount() const { return bloodPools.count(); }

// An amount of 1 is one litre.
float World::bloodLitres() const { return bloodPools.totalAmount(); }

// The instances are rebuilt only after a deposit or a step changed the pools.
void World::drawBloodPools(Renderer& renderer) {
    bloodPools.rebuildInstances(terrain);
    bloodPools.draw(renderer);
}
