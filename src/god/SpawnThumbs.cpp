// The spawn thumbnails' photograph list, its filter and the framings.
#include "god/SpawnThumbs.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "animals/AnimalKinds.h"
#include "god/SpawnCatalogue.h"
#include "voxel/PropAsset.h"

namespace {

using Spawn = std::function<void(SpawnTarget&, const glm::vec3&)>;

// Fixes everything but the name and the person's traits: map 2, framing 1 and 0.7 s between spawn
// and picture. The lambda copies its values because it runs long after this function has returned.
void addPersonShot(std::vector<Shot>& list, const char* name, bool zombie, bool soldier, int zombieKind, int role) {
    list.push_back({name, 2, 1, 2.6f, 0.35f, 0.7f, [=](SpawnTarget& t, const glm::vec3& p) {
                        t.spawnPerson(zombie, p, soldier, zombieKind, role);
                    }});
}

// The camera height is a fifth of the distance, so small animals are seen from the same slope as
// large ones: 5 m gives 1 m, 0.9 m gives 0.18 m. The species function is kept as a pointer and
// called at the spawn, not while the list is built.
void addAnimalShot(std::vector<Shot>& list, const char* name, const QuadSpecies* (*species)(), float distance) {
    list.push_back({name, 2, 2, distance, 0.2f * distance, 0.6f,
                    [species](SpawnTarget& t, const glm::vec3& p) { t.spawnQuadruped(*species(), p, 0.0f); }});
}

// The spawn stays empty, so a caller must test it before calling. With framing 7 the distance also
// picks the view: 0 gives the high look over the map, anything above it the view from behind the
// player.
void addMapShot(std::vector<Shot>& list, const char* name, int mapKind, float distance, float height, float wait) {
    list.push_back({name, mapKind, 7, distance, height, wait, {}});
}

// Uses framing 0, which looks at a fixed place and needs no entry in ShotSubjects. That suits
// subjects the camera has no way to find again, as long as they stay near the spawn point.
void addShot(std::vector<Shot>& list, std::string name, Spawn spawn, float distance, float height) {
    list.push_back({std::move(name), 2, 0, distance, height, 1.0f, std::move(spawn)});
}

// The fixed horizontal direction from the subjects to the camera.
const glm::vec3& cameraSide() {
    // Unit length, about (-0.68, 0, 0.73), so multiplying by a shot's distance gives metres along
    // the ground.
    static const glm::vec3 dir = glm::normalize(glm::vec3(-0.75f, 0.0f, 0.8f));
    return dir;
}

}  // namespace

// Builds a fresh list on each call and spawns nothing; the lambdas do that later. The names must
// stay unique and free of commas, since they serve both as picture names and as keys of the
// filter.
std::vector<Shot> shots() {
    std::vector<Shot> list;
    addPersonShot(list, "human", false, false, 0, -1);
    addPersonShot(list, "hostage", false, false, 0, 5);
    addPersonShot(list, "zombie", true, false, 0, -1);
    addPersonShot(list, "zombie_runner", true, false, 1, -1);
    addPersonShot(list, "zombie_bloater", true, false, 2, -1);
    addPersonShot(list, "soldier", false, true, 0, -1);
    addPersonShot(list, "terrorist", false, false, 0, 2);
    addPersonShot(list, "gang", false, false, 0, 3);
    addPersonShot(list, "junkie", false, false, 0, 4);
    list.push_back({"shielder", 2, 1, 3.0f, 0.4f, 0.7f, [](SpawnTarget& t, const glm::vec3& p) { t.spawnShielder(p); }});
    list.push_back({"cavalry", 2, 1, 5.5f, 0.6f, 0.7f,
                    [](SpawnTarget& t, const glm::vec3& p) { t.spawnRider(p, -1, 0); }});
    list.push_back({"balancer", 2, 0, 4.6f, 2.6f, 1.2f,
                    [](SpawnTarget& t, const glm::vec3& p) { t.spawnBalancer(p, 3.1416f); }});
    // The shortest wait in the list, 0.35 s.
    list.push_back({"swat", 2, 0, 6.0f, 2.4f, 0.35f, [](SpawnTarget& t, const glm::vec3& p) { t.spawnSwatTeam(p); }});
    list.push_back({"abomination", 2, 0, 10.0f, 5.0f, 1.0f,
                    [](SpawnTarget& t, const glm::vec3& p) { t.spawnAbomination(p); }});
    addAnimalShot(list, "deer", deerSpecies, 4.0f);
    addAnimalShot(list, "rabbit", rabbitSpecies, 1.4f);
    addAnimalShot(list, "rat", ratSpecies, 0.9f);
    addAnimalShot(list, "horse", horseSpecies, 5.0f);
    addAnimalShot(list, "cow", cowSpecies, 5.0f);
    addAnimalShot(list, "pig", pigSpecies, 3.2f);
    addAnimalShot(list, "sheep", sheepSpecies, 3.2f);
    addAnimalShot(list, "cat", catSpecies, 1.6f);
    addAnimalShot(list, "boar", boarSpecies, 3.2f);
    addAnimalShot(list, "bear", bearSpecies, 5.0f);
    list.push_back({"dog", 2, 3, 2.6f, 0.6f, 0.6f, [](SpawnTarget& t, const glm::vec3& p) { t.spawnDog(p, false); }});
    list.push_back({"wolf", 2, 3, 2.6f, 0.6f, 0.6f, [](SpawnTarget& t, const glm::vec3& p) { t.spawnDog(p, true); }});
    addShot(list, "car_sedan", [](SpawnTarget& t, const glm::vec3& p) { t.spawnCar(2, p, 0.0f, 4); }, 6.2f, 1.9f);
    addShot(list, "car_jeep", [](SpawnTarget& t, const glm::vec3& p) { t.spawnJeep(p, 0.0f, 5); }, 6.0f, 2.0f);
    addShot(list, "car_van", [](SpawnTarget& t, const glm::vec3& p) { t.spawnCar(1, p, 0.0f, 0); }, 7.0f, 2.3f);
    addShot(list, "car_pickup", [](SpawnTarget& t, const glm::vec3& p) { t.spawnCar(3, p, 0.0f, 3); }, 7.0f, 2.2f);
    addShot(list, "car_garbage", [](SpawnTarget& t, const glm::vec3& p) { t.spawnCar(4, p, 0.0f, 1); }, 10.0f, 3.2f);
    addShot(list, "moto", [](SpawnTarget& t, const glm::vec3& p) { t.spawnMotorbike(p, 0.0f); }, 3.4f, 1.3f);
    addShot(list, "tank", [](SpawnTarget& t, const glm::vec3& p) { t.spawnTank(p, 0.0f); }, 9.5f, 3.4f);
    addShot(list, "boat_skiff", [](SpawnTarget& t, const glm::vec3& p) { t.spawnBoat(1, p, 0.0f); }, 6.5f, 2.6f);
    addShot(list, "boat_jetski", [](SpawnTarget& t, const glm::vec3& p) { t.spawnBoat(2, p, 0.0f); }, 4.0f, 1.6f);
    addShot(list, "boat_raft", [](SpawnTarget& t, const glm::vec3& p) { t.spawnBoat(0, p, 0.0f); }, 5.0f, 2.4f);
    addShot(list, "boat_trawler", [](SpawnTarget& t, const glm::vec3& p) { t.spawnBoat(3, p, 0.0f); }, 17.0f, 6.0f);
    addShot(list, "sub", [](SpawnTarget& t, const glm::vec3& p) { t.spawnSubmarine(p, 0.0f); }, 9.0f, 3.0f);
    addShot(list, "plane", [](SpawnTarget& t, const glm::vec3& p) { t.spawnPlane(0, p, 0.0f); }, 13.0f, 4.0f);
    addShot(list, "grinder", [](SpawnTarget& t, const glm::vec3& p) { t.spawnShredder(p); }, 3.6f, 2.4f);
    // The number is captured by value, as the loop variable is gone when the lambda runs. The
    // model itself is built at the spawn, under the keys tpl_1 to tpl_3.
    for (int tpl = 1; tpl <= 3; ++tpl)
        addShot(list, "tpl_" + std::to_string(tpl),
                [tpl](SpawnTarget& t, const glm::vec3& p) { t.spawnVoxelModel(propFromTemplate(tpl, 12), p); }, 6.5f,
                4.5f);
    // The events from here to the race ignore the spawn point. Their framings look at the tornado,
    // the gunship or the player instead.
    list.push_back({"tornado", 2, 4, 45.0f, 6.0f, 3.0f, [](SpawnTarget& t, const glm::vec3&) { t.startTornado(); }});
    list.push_back({"gunship", 2, 5, 9.0f, 1.5f, 3.0f, [](SpawnTarget& t, const glm::vec3&) { t.spawnGunship(); }});
    list.push_back({"meteors", 2, 7, 16.0f, 7.0f, 6.0f,
                    [](SpawnTarget& t, const glm::vec3&) { t.startMeteorShower(); }});
    // Distance 0 selects the high look even though this shot has a spawn; the height is not read
    // there.
    list.push_back({"quake", 5, 7, 0.0f, 0.0f, 3.5f, [](SpawnTarget& t, const glm::vec3&) { t.startEarthquake(); }});
    list.push_back({"race", 19, 7, 7.0f, 2.6f, 2.0f, [](SpawnTarget& t, const glm::vec3&) { t.startRace(); }});
    addMapShot(list, "map_metro", 19, 0.0f, 0.0f, 2.5f);
    addMapShot(list, "map_forest", 3, 0.0f, 0.0f, 2.5f);
    addMapShot(list, "map_demolition", 5, 0.0f, 0.0f, 2.5f);
    addMapShot(list, "map_empty", 2, 0.0f, 0.0f, 2.5f);
    addMapShot(list, "map_cqb", 1, 0.0f, 0.0f, 2.5f);
    addMapShot(list, "map_raid", 4, 0.0f, 0.0f, 2.5f);
    addMapShot(list, "map_city", 10, 0.0f, 0.0f, 2.5f);
    addMapShot(list, "map_trench", 16, 0.0f, 0.0f, 2.5f);
    addMapShot(list, "map_evac", 11, 0.0f, 0.0f, 2.5f);
    addMapShot(list, "map_nightforest", 6, 0.0f, 0.0f, 2.5f);
    addMapShot(list, "map_gorearena", 7, 0.0f, 0.0f, 2.5f);
    // The only map card with a distance above 0, so it is taken from behind the player, not from
    // high up.
    addMapShot(list, "map_desert", 20, 8.0f, 3.0f, 3.0f);
    addMapShot(list, "map_village", 13, 0.0f, 0.0f, 2.5f);
    return list;
}

// Keeps the order of shots(), not that of the argument, and a name given twice still yields one
// shot. Unknown names are ignored and spaces are not trimmed. An empty string gives an empty list,
// unlike null.
std::vector<Shot> filteredShots(const char* only) {
    std::vector<Shot> all = shots();
    // Must come before the pattern, since a std::string cannot be built from a null pointer.
    if (only == nullptr) return all;
    // Whole names between commas only: "car" does not pick "car_van".
    const std::string pattern = "," + std::string(only) + ",";
    std::vector<Shot> kept;
    for (Shot& shot : all)
        if (pattern.find("," + shot.name + ",") != std::string::npos) kept.push_back(std::move(shot));
    return kept;
}

// Depends on its arguments alone, so calling it again with new subjects makes the camera follow
// them. The default view is set first and a case overwrites it only when its subject is there.
ShotCamera shotCamera(const Shot& shot, const ShotSubjects& at) {
    const float d = shot.distance, h = shot.height;
    const glm::vec3& dir = cameraSide();
    ShotCamera c;
    // Framing 0, and the fallback of 1, 2 and 3 when their subject is missing.
    c.target = glm::vec3(0.0f, 0.35f * h, 4.0f);
    // For distance 4.6 and height 2.6 the target is (0, 0.91, 4) and the eye about (-3.15, 2.47,
    // 7.36).
    c.eye = c.target + d * dir + glm::vec3(0.0f, 0.6f * h, 0.0f);
    switch (shot.framing) {
    case 1:
        if (at.person) {
            const float a = at.personHeading;
            c.target = at.personBody + glm::vec3(0.0f, 0.1f, 0.0f);
            // Stands on the side the heading points to and shifts sideways by 0.4 of the distance,
            // for a three-quarter view. With heading 0 and distance 2.6 the eye is 2.6 m along +z,
            // 1.04 m along -x.
            c.eye = c.target + d * glm::vec3(std::sin(a), 0.0f, std::cos(a)) +
                    0.4f * d * glm::vec3(-std::cos(a), 0.0f, std::sin(a)) + glm::vec3(0.0f, h, 0.0f);
        }
        break;
    case 2:
        if (at.animal) {
            // The aim rises with the distance, which stands in for the animal's size: 0.48 m at 4
            // m, 0.11 m at 0.9 m.
            c.target = at.animalPosition + glm::vec3(0.0f, 0.12f * d, 0.0f);
            c.eye = c.target + d * dir + glm::vec3(0.0f, h, 0.0f);
        }
        break;
    case 3:
        if (at.dog) {
            c.target = at.dogBody + glm::vec3(0.0f, 0.2f, 0.0f);
            c.eye = c.target + d * dir + glm::vec3(0.0f, h, 0.0f);
        }
        break;
    case 4:
        // Neither this case nor the gunship's has a presence flag: the position is used as given,
        // and one left at its default aims at the origin.
        c.target = at.tornadoPosition + glm::vec3(0.0f, 10.0f, 0.0f);
        c.eye = c.target + d * dir + glm::vec3(0.0f, h, 0.0f);
        break;
    case 5:
        c.target = at.gunshipPosition;
        c.eye = c.target + d * dir + glm::vec3(0.0f, h, 0.0f);
        break;
    case 7: {
        const glm::vec3 P = at.playerPosition, v = at.viewDirection;
        if (d <= 0.0f) {
            // A high look over the map ahead.
            const glm::vec3 u = glm::normalize(glm::vec3(v.x, 0.0f, v.z + 0.0001f));
            // The eye is 16 m up and 20 m back, the target 10 m ahead, so the view falls 16 m over
            // 30 m, about 28 degrees.
            c.eye = P + glm::vec3(0.0f, 16.0f, 0.0f) - 20.0f * u;
            c.target = P + 10.0f * u;
        } else {
            // Behind the player and to the side.
            c.target = P + glm::vec3(0.0f, 1.0f, 0.0f);
            // The full view direction is used, so looking down lifts the camera as well. For a
            // level view along +z, distance 8 and height 3, the eye is 8 m back, 2.8 m to the side
            // and 3 m above the target.
            c.eye = c.target - d * v + 0.35f * d * glm::vec3(-v.z, 0.0f, v.x) + glm::vec3(0.0f, h, 0.0f);
        }
        break;
    }
    default:
        break;
    }
    return c;
}
