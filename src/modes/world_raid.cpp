// The World's side of the police raids: the people by raid tag (the squad and
// the scripts read them) and the building queries the raid scripts ask for.
#include "modes/RaidMode.h"
#include "terrain/IndoorMaps.h"
#include "world/World.h"

std::vector<Person*> World::peopleWithRaidTag(int tag) const {
    std::vector<Person*> out;
    for (const PersonPtr& p : people.list)
        if (p && !p->removed && p->raidRole == tag) out.push_back(p.get());
    return out;
}

glm::vec3 vaultRoomCenter(const World& world) {
    const RoomLayout& layout = world.indoor.roomLayout;
    if (layout.vaultRoom < 0 || size_t(layout.vaultRoom) >= layout.rooms.size()) return glm::vec3(0.0f);
    const RoomRect& r = layout.rooms[size_t(layout.vaultRoom)];
    return glm::vec3(0.5f * (r.x0 + r.x1), layout.floorY, 0.5f * (r.z0 + r.z1));
}

glm::vec3 firstGasObjectPosition(World& world) {
    for (const VoxelObjectPtr& object : world.objects) {
        if (!object || object->destroyed || !object->gasLeak) continue;
        const glm::vec3 position(object->transform[3]);
        world.startGasLeak(object.get(), position);
        return position;
    }
    return glm::vec3(0.0f);
}
