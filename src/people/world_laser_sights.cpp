// The laser sights of armed people, as the render walk draws them: one beam from
// the muzzle along the barrel for every armed person on his feet who is of the
// player's squad or is fighting (engaged, or still holding a target in mind),
// and who belongs to no battle side. The walk casts and draws the beams.
#include "people/Person.h"
#include "world/World.h"

void World::peopleLaserSights(std::vector<LaserSightSource>& out) const {
    out.clear();
    for (const PersonPtr& owned : people.list) {
        const Person& person = *owned;
        const VoxelObject* weapon = person.weaponBody;
        if (weapon == nullptr || weapon->destroyed || person.dead || person.removed) continue;
        if (person.posture == PostureDown || person.battleSide != 0) continue;
        if (!person.isSquad && !person.engaged && !(person.seenTime > 0.0f)) continue;
        LaserSightSource laser;
        laser.origin = person.weaponPosition + person.weaponRotation * person.weaponMuzzle;
        laser.direction = person.weaponRotation * glm::vec3(0.0f, 0.0f, -1.0f);
        laser.squad = person.isSquad;
        for (const VoxelObject* part : person.parts)
            if (part != nullptr) laser.ownBodies.push_back(part->body);
        laser.ownBodies.push_back(weapon->body);
        out.push_back(std::move(laser));
    }
}
