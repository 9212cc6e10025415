// Small operations the game modes, the menus and the scenario scripts call on
// the World: stocks, healing and moving the player, the arena crowd, clearing
// corpses and debris, the evacuation helicopter, the lamps' circuits and the
// number-key loadout file. The wave dogs live with the dogs (animals/world_dogs.cpp).
#include <algorithm>
#include <cstdio>
#include <map>

#include "aircraft/Boats.h"
#include "aircraft/Seaplane.h"
#include "ocean/Submarines.h"
#include "app/text_files.h"
#include "audio/Audio.h"
#include "destruction/FallenBodies.h"
#include "voxel/Random.h"
#include "weapons/WeaponDefs.h"
#include "world/World.h"

void World::addBarricades(int count, int cap) {
    weapons.barricadeStock = std::min(weapons.barricadeStock + count, cap);
}

void World::addGrenades(int count, int cap) {
    if (weapons.grenades >= 0) weapons.grenades = std::min(weapons.grenades + count, cap);
}

void World::addFrameLight(const glm::vec3& position, const glm::vec3& colour, float radius) {
    effects.frameLights.push_back(PointLight{position, colour, radius});
}

void World::teleportPlayer(const glm::vec3& point) {
    leaveBoat(*this, true, glm::vec3(0.0f));
    leaveSubmarine(*this, false);
    leavePlane(*this, false, glm::vec3(0.0f));
    player.velocity = glm::vec3(0.0f);
    if (!player.character) return;
    player.character->setPosition(point);
    player.character->setLinearVelocity(glm::vec3(0.0f));
}

void World::fullHeal() {
    player.hudHealth = 100.0f;
    injuries.health.restoreZones();
}

void World::extendSlowMotion(float seconds) { time.slowMotionTimer = std::max(time.slowMotionTimer, seconds); }

void World::exciteCrowd(float amount, float floor, float volume, bool forced) {
    float& excitement = indoor.crowdExcitement;
    excitement = std::min(std::max(excitement + amount, floor), 1.0f);
    if (volume < 0.0f) volume = 0.35f + 0.4f * excitement;
    if (volume <= 0.0f) return;
    float jitter = 0.05f;
    if (!forced) {
        if (indoor.cheerCooldown > 0.0f || excitement <= 0.6f) return;
        jitter = 0.08f;
    }
    indoor.cheerCooldown = 2.5f;
    if (audio) audio->play(Sfx::crowd_roar, std::nullopt, volume, jitter, 1.0f);
}

int World::removeCorpsesOlderThan(float seconds) {
    int removed = 0;
    for (const PersonPtr& person : people.list) {
        if (!person || person->removed || !person->dead || person->deathTime < 0.0f) continue;
        if (time.clock - person->deathTime <= seconds) continue;
        removePerson(*person);
        ++removed;
    }
    return removed;
}

int World::removeOldLooseObjects(float seconds) {
    int removed = 0;
    for (const VoxelObjectPtr& object : objects) {
        if (!object || !isSweepableLoosePiece(*object) || object->age < seconds) continue;
        destroyObject(*object);
        ++removed;
    }
    return removed;
}

void World::setEvacHelicopter(bool visible, const glm::vec3& position, const glm::vec3& target, float dt) {
    evacHelicopter.visible = visible;
    evacHelicopter.position = position;
    evacHelicopter.target = target;
    evacHelicopter.rotorAngle += 28.0f * dt;
}

void World::randomizeLights(float probability) {
    std::map<int, bool> circuits;
    uint64_t& random = rng();
    for (const auto& lamp : indoor.roomLights) {
        if (!lamp) continue;
        auto [it, first] = circuits.try_emplace(lamp->room, false);
        if (first) it->second = probability > rngFloat(random);
        lamp->on = it->second;
    }
}

namespace {

// A weapon key that would not read back as itself is written as "-".
bool writableKey(const char* key) {
    if (key == nullptr || *key == '\0') return false;
    for (const char* c = key; *c; ++c)
        if (*c == '=' || static_cast<unsigned char>(*c) < 0x20 || *c == 0x7f) return false;
    return true;
}

}  // namespace

void World::setRaidOptions(int first, int second, int third) { weapons.raidWeapons = {first, second, third}; }

bool World::saveLoadout(const std::string& path) const {
    AtomicFileWriter writer(path);
    if (!writer.open()) return false;
    std::FILE* f = writer.stream();
    const auto& slots = weapons.pendingSlotsSet ? weapons.pendingSlots : weapons.weaponSlots;
    std::fputs("v3\n", f);
    for (int id : slots) {
        const bool known = id >= 0 && id <= 93 && (id < 30 || weaponDef(id) != nullptr);
        const char* key = known ? weaponKeyName(id) : nullptr;
        std::fprintf(f, "%s\n", writableKey(key) ? key : "-");
    }
    return writer.commit();
}

// Measured to the body, not to where the person's walk would put them: a
// ragdoll thrown or dragged away is aimed at where it lies. The first of equals wins.
Person* World::nearestPersonToPlayer() {
    const glm::vec3 player = playerPosition();
    Person* best = nullptr;
    float bestDistance = 1e9f;
    for (const PersonPtr& person : people.list) {
        if (!person || person->removed || !person->isAlive() || !person->hasAnyPart()) continue;
        const float d = glm::length(person->bodyPosition(*this) - player);
        if (d < bestDistance) best = person.get(), bestDistance = d;
    }
    return best;
}
