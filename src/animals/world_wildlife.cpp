// The map's wildlife: herds placed once per map on the forests, the urban
// block and the desert village, a wolf den on the forests, and the animal
// update's flight spreading and thrown rider.
#include <algorithm>
#include <cmath>

#include "animals/Dog.h"
#include "animals/Quadruped.h"
#include "animals/Riding.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

float horizontalDistance(const glm::vec3& a, const glm::vec3& b) { return glm::length(glm::vec2(a.x - b.x, a.z - b.z)); }

// A random float in -r..r.
float spread(uint64_t& random, float r) { return (rngFloat(random) * 2.0f - 1.0f) * r; }

}  // namespace

// These must be the same kinds that placeWildlife has branches for: a kind added only there would
// not be reached from updateQuadrupeds.
bool wildlifeMap(int mapKind) { return mapKind == 3 || mapKind == 6 || mapKind == 18 || mapKind == 10 || mapKind == 13; }

// Picks a herd centre, then scatters members up to 4 from it on each axis, testing each spot for
// water and slope. Returns how many were placed, which can be fewer than count when 200 centres
// are not enough.
int World::spawnHerds(const QuadSpecies& species, int count, int herdMin, int herdMax, float minDistance) {
    uint64_t& random = rng();
    const glm::vec3 player = playerPosition();
    // With a halfMapSize of 60 the centres stay within 52 of the middle and the members within 56.
    // On a tiny map the range shrinks to zero instead of turning negative.
    const float half = std::max(scenario.halfMapSize - 8.0f, 0.0f);
    const bool avoidLedges = scenario.mapKind == 10 || scenario.mapKind == 13;
    int placed = 0;
    for (int attempt = 0; attempt < 200 && placed < count; ++attempt) {
        const glm::vec3 centre(spread(random, half), 0.0f, spread(random, half));
        if (horizontalDistance(centre, player) < minDistance || waterDepthAt(centre.x, centre.z) > 0.05f) continue;
        // A herd of 2 to 3 draws 0 or 1 on top of 2. The inner max keeps the modulus at 1 or more
        // even if herdMax is below herdMin.
        const int n = herdMin + int(rngMod(random, uint32_t(std::max(herdMax - herdMin + 1, 1))));
        for (int m = 0; m < n && placed < count; ++m) {
            const float x = centre.x + spread(random, 4.0f);
            const float z = centre.z + spread(random, 4.0f);
            const float h = terrain.heightAt(x, z);
            float nearHigh = -1e9f, nearLow = 1e9f, farLow = 1e9f;
            for (int b = 0; b < 8; ++b) {
                // Steps of 0.785, about an eighth of a turn, sample the ground all round: a ring
                // at 1.6 for the local slope and one at 7 for drops nearby.
                const float bearing = 0.785f * float(b);
                const float c = std::cos(bearing), s = std::sin(bearing);
                const float hn = terrain.heightAt(x + 1.6f * c, z + 1.6f * s);
                nearHigh = std::max(nearHigh, hn);
                nearLow = std::min(nearLow, hn);
                farLow = std::min(farLow, terrain.heightAt(x + 7.0f * c, z + 7.0f * s));
            }
            // Drawn before the tests, so refused spots use up a number too; moving it below them
            // would change every later draw from this shared generator.
            const float heading = rngFloat(random) * 6.28f;
            if (waterDepthAt(x, z) > 0.05f || nearHigh - nearLow > 1.1f) continue;
            // Only the drop from the spot to the lowest far sample counts: ground at 3 with 1.5
            // nearby is refused, while higher ground around it is not.
            if (avoidLedges && h - farLow > 1.2f) continue;
            spawnQuadruped(species, glm::vec3(x, h, z), heading);
            placed += 1;
        }
    }
    return placed;
}

// Takes the first dry, fairly level spot at least 55 from the player. If 60 tries find none, the
// den fields are left untouched.
void World::placeWolfDen() {
    uint64_t& random = rng();
    const glm::vec3 player = playerPosition();
    const float half = std::max(scenario.halfMapSize - 10.0f, 0.0f);
    for (int attempt = 0; attempt < 60; ++attempt) {
        const float x = spread(random, half);
        const float z = spread(random, half);
        const glm::vec3 den(x, terrain.heightAt(x, z), z);
        if (horizontalDistance(den, player) < 55.0f || waterDepthAt(x, z) > 0.05f) continue;
        if (std::abs(terrain.heightAt(x + 2.0f, z) - den.y) > 1.0f || std::abs(terrain.heightAt(x, z + 2.0f) - den.y) > 1.0f)
            continue;
        for (int i = 0; i < 3; ++i) {
            const float wx = x + spread(random, 3.0f);
            const float wz = z + spread(random, 3.0f);
            const float wy = terrain.heightAt(wx, wz);
            // A wolf whose spot differs from the den's height by more than 1 is skipped, not
            // moved, so a den can have fewer than three.
            if (std::abs(wy - den.y) > 1.0f) continue;
            if (spawnDog(glm::vec3(wx, wy, wz), true)) animals.dogs.back().territorial = true;
        }
        animals.wolfDen = den;
        animals.hasWolfDen = true;
        return;
    }
}

void World::placeWildlife() {
    // Set before any placing, so herds that came out short are not tried again on the next update.
    animals.wildlifePlaced = true;
    const int kind = scenario.mapKind;
    if (kind == 3 || kind == 6 || kind == 18) {
        const bool hunt = kind == 18;
        spawnHerds(*deerSpecies(), hunt ? 14 : 9, 2, 3, hunt ? 45.0f : 30.0f);
        spawnHerds(*boarSpecies(), 3, 1, 2, 45.0f);
        spawnHerds(*rabbitSpecies(), 8, 2, 3, 18.0f);
        spawnHerds(*bearSpecies(), 1, 1, 1, 60.0f);
        placeWolfDen();
    } else if (kind == 10) {
        spawnHerds(*ratSpecies(), 8, 2, 4, 12.0f);
        spawnHerds(*catSpecies(), 3, 1, 1, 12.0f);
    } else if (kind == 13) {
        spawnHerds(*cowSpecies(), 5, 2, 3, 20.0f);
        spawnHerds(*sheepSpecies(), 6, 3, 4, 20.0f);
        spawnHerds(*pigSpecies(), 4, 2, 2, 20.0f);
    }
}

// Passes on the source's threat, not its position, so neighbours within 14 run from the same
// thing. Animals already fleeing are skipped and keep their own threat.
void World::spreadFlight() {
    auto& list = animals.list;
    for (size_t i = 0; i < list.size(); ++i) {
        const Quadruped* source = list[i].get();
        if (source == nullptr || source->state != QuadFlee || source->dead || source->limp) continue;
        for (size_t j = 0; j < list.size(); ++j) {
            Quadruped* other = list[j].get();
            if (j == i || other == nullptr || other->dead || other->limp || other->state == QuadFlee) continue;
            if (glm::distance(other->position, source->position) < 14.0f) other->fleeFrom(source->threat, 1.0f);
        }
    }
}

void World::updateQuadrupeds(float dt) {
    if (!animals.wildlifePlaced && wildlifeMap(scenario.mapKind) && time.clock > 0.5f) placeWildlife();
    // Goes by index, so the loop stays valid if an update adds animals to the list.
    for (size_t i = 0; i < animals.list.size(); ++i)
        if (animals.list[i]) animals.list[i]->update(*this, dt);
    spreadFlight();
    // Must come before the erase below: the throw still reads the seat, side and heading of the
    // mount, which the erase may destroy.
    if (Quadruped* mount = animals.ridden.get(); mount != nullptr && (mount->isGone() || mount->dead || mount->limp))
        dismountQuadruped(true);
    std::erase_if(animals.list, [](const std::unique_ptr<Quadruped>& a) { return !a || a->isGone(); });
}
