// Every person in the World is created here: ordinary people (civilians,
// criminals, soldiers, hostages, zombies) through `spawnPerson`, and the
// special figures with their own look and gear: the armoured juggernaut, the
// hospital patient, the shield bearer and the three-man SWAT team. A spawn
// picks a place (given, a random room, or a random point away from the
// player), finds the ground there, chooses a look, may dress it in the spawn
// menu's outfit, builds the ragdoll and appends the person to the people list.
// Each ragdoll takes the next serial as its collision group.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr float kMinPlayerDistance = 6.0f;
constexpr int kMaxPlaceTries = 64;  // a map too small to stand 6 m off still gets its people
constexpr float kStreamedSpawnReach = 30.0f;
constexpr float kGroundLift = 0.02f;

float drawSigned(uint64_t& random) { return 2.0f * rngFloat(random) - 1.0f; }

// The shield's colour noise: the low 16 bits of a hash of the voxel.
float shieldShade(int x, int y) {
    uint32_t e = (uint32_t(x) * 73856093u) ^ (uint32_t(y) * 19349663u) ^ 0x96AF9A3Du;
    e ^= e >> 13;
    e *= 1540483477u;
    const uint32_t h = ((e >> 15) ^ e) & 0xFFFFu;
    return 0.9f + 0.2f * float(h) / 65535.0f;
}

// A ballistic shield of 16 x 28 x 2 voxels of 0.04 m: the dark front with its
// viewing window and white band, and the handle down the middle of the back.
void buildShieldModel(VoxelModel& model) {
    constexpr uint8_t kMetal = 12;
    model.voxelSize = 0.04f;
    model.init(16, 28, 2);
    for (int y = 0; y < 28; ++y) {
        for (int x = 0; x < 16; ++x) {
            const bool corner = (x == 0 || x == 15) && (y == 0 || y == 27);
            if (corner) continue;
            glm::vec3 colour = shieldShade(x, y) * glm::vec3(0.07f, 0.07f, 0.08f);
            if (y >= 17 && y <= 22 && x >= 3 && x <= 12) colour = glm::vec3(0.2f, 0.26f, 0.32f);
            if (y >= 9 && y <= 11) colour = glm::vec3(0.9f);
            model.setVoxel(x, y, 0, kMetal, colour);
        }
    }
    for (int y0 = 0; y0 < 28; ++y0) {
        for (int x = 7; x <= 8; ++x) model.setVoxel(x, y0 / 2 + 7, 1, kMetal, glm::vec3(0.042f, 0.042f, 0.048f));
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// spawnPerson
// ---------------------------------------------------------------------------
Person* World::spawnPerson(bool zombie, std::optional<glm::vec3> point, bool soldier, int zombieKind, int preset) {
    uint64_t& random = rng();
    const int kind = scenario.mapKind;
    const std::vector<RoomRect>& rooms = indoor.roomLayout.rooms;
    const bool indoorMap = isIndoorMapKind(kind);
    const bool streamed = isStreamedMap();

    // The place: given, a random room of an indoor map, or a random point at
    // least 6 m from the player (the farthest of the tries when none is).
    glm::vec3 p(0.0f);
    if (point) {
        p = *point;
    } else if (indoorMap && !rooms.empty()) {
        const RoomRect& room = rooms[rngMod(random, uint32_t(rooms.size()))];
        const float minX = std::min(room.x0, room.x1), maxX = std::max(room.x0, room.x1);
        const float minZ = std::min(room.z0, room.z1), maxZ = std::max(room.z0, room.z1);
        p.z = minZ + 0.5f + (maxZ - minZ - 1.0f) * rngFloat(random);
        p.x = minX + 0.5f + (maxX - minX - 1.0f) * rngFloat(random);
        p.y = indoor.roomLayout.floorY;
    } else {
        const glm::vec3 player = playerPosition();
        const float v = scenario.halfMapSize - 4.0f;
        float best = -1.0f;
        for (int attempt = 0; attempt < kMaxPlaceTries; ++attempt) {
            glm::vec3 q(0.0f);
            q.z = drawSigned(random) * v;
            q.x = drawSigned(random) * v;
            if (streamed) {
                q.z = player.z + drawSigned(random) * kStreamedSpawnReach;
                q.x = player.x + drawSigned(random) * kStreamedSpawnReach;
                q.y = player.y;
            }
            const float distance = glm::length(glm::vec2(q.x - player.x, q.z - player.z));
            if (distance > best) {
                best = distance;
                p = q;
            }
            if (distance >= kMinPlayerDistance) break;
        }
    }

    // The ground.
    if (indoorMap || streamed || (point && kind == 14)) {
        p.y = terrain.groundBelow(p + glm::vec3(0.0f, 1.0f, 0.0f));
    } else {
        p.y = std::max(terrain.heightAt(p.x, p.z), p.y);
    }
    p.y += kGroundLift;

    // The look.
    PersonLook look;
    if (preset >= 0) {
        look = personLookForKind(preset);
    } else if (soldier) {
        look = soldierLook();
    } else if (zombie && zombieKind > 0) {
        look = zombieLook(zombieKind);
    } else {
        look = randomPersonLook(zombie);
    }
    if (people.outfitForSpawns) applySpawnOutfit(look);
    if (people.spawnWeaponOverride >= 0) look.weapon = people.spawnWeaponOverride;

    const int serial = people.personSerial++;
    const float heading = rngFloat(random) * 6.28f;
    auto person = std::make_unique<Person>();
    person->build(*this, p, heading, look, serial);
    people.list.push_back(std::move(person));
    return people.list.back().get();
}

Person* World::spawnPersonAs(const glm::vec3& point, int preset) { return spawnPerson(false, point, false, 0, preset); }

Person* World::spawnTeamPerson(const glm::vec3& point, int preset, int side, int weapon) {
    people.spawnWeaponOverride = weapon;
    Person* person = spawnPerson(false, point, false, 0, preset);
    people.spawnWeaponOverride = -1;
    person->battleSide = side;
    if (side == 1) {
        person->isSquad = true;
        person->squadIndex = int(people.list.size());
        person->squadOrder = 1;  // hold its spawn point
        person->orderPoint = glm::vec2(point.x, point.z);
    }
    return person;
}

void World::spawnMenuScenePerson(const glm::vec3& position, bool zombie, int kind) {
    spawnPerson(zombie, position, false, kind, -1);
}

// ---------------------------------------------------------------------------
// The spawn outfit
// ---------------------------------------------------------------------------
void World::setSpawnOutfit(int mode, const Outfit* outfit, bool keepSkin) {
    people.spawnOutfitKeepSkin = keepSkin;
    people.spawnOutfitMode = std::clamp(mode, 0, 2);
    if (outfit != nullptr) people.spawnOutfit = *outfit;
}

void World::applySpawnOutfit(PersonLook& look) {
    uint64_t& random = rng();
    if (people.spawnOutfitMode == 1) {
        // A random shady look; each test and each value takes a draw of its own.
        if (rngFloat(random) < 0.8f) look.headwear = 6 + int(rngMod(random, 8));
        if (rngFloat(random) < 0.75f) look.garment = 3 + int(rngMod(random, 7));
        look.bloodOnClothes = int(rngMod(random, 3));
        if (rngFloat(random) < 0.35f) {
            look.gloves = 3;
            look.gloveColor = clothingPaletteColour(rngFloat(random) < 0.5f ? 3 : 0);
        }
        look.footwear = rngFloat(random) < 0.4f ? 1 : 0;
    } else if (people.spawnOutfitMode == 2) {
        // Values from the menu or the profile file are clamped before any palette is read.
        const Outfit o = clampedOutfit(people.spawnOutfit);
        if (people.spawnOutfitKeepSkin && !look.zombie) {
            look.skin = skinPaletteColour(o.skin);
            look.hair = hairPaletteColour(o.hair);
        }
        look.shirt = clothingPaletteColour(o.shirt);
        look.trousers = clothingPaletteColour(o.trousers);
        look.shoes = clothingPaletteColour(o.shoes);
        look.gearColor = clothingPaletteColour(o.accent);
        look.gloveColor = clothingPaletteColour(o.gloveColour);
        look.headwear = o.head;
        look.facePaint = o.paint;
        look.garment = o.top;
        look.shirtPattern = o.shirtPattern;
        look.trousersPattern = o.trousersPattern;
        look.vest = o.vest;
        look.gloves = o.gloves;
        look.bloodOnClothes = o.blood;
        look.footwear = o.boots;
    }
}

// ---------------------------------------------------------------------------
// Special figures
// ---------------------------------------------------------------------------
namespace {

// The ground under a special figure: the floor below on indoor maps, else the
// column's height unless the point is higher.
glm::vec3 groundedFigurePoint(const World& world, glm::vec3 p) {
    if (isIndoorMapKind(world.mapKind())) {
        p.y = world.terrain.groundBelow(p + glm::vec3(0.0f, 1.0f, 0.0f));
    } else {
        p.y = std::max(world.terrain.heightAt(p.x, p.z), p.y);
    }
    p.y += kGroundLift;
    return p;
}

}  // namespace

Person* World::spawnJuggernaut(const glm::vec3& point) {
    const glm::vec3 p = groundedFigurePoint(*this, point);
    PersonLook look = soldierLook();
    look.skin = glm::vec3(0.16f, 0.16f, 0.17f);
    look.shirt = glm::vec3(0.12f, 0.12f, 0.13f);
    look.trousers = glm::vec3(0.10f, 0.10f, 0.11f);
    look.hair = glm::vec3(0.08f, 0.08f, 0.09f);
    look.shoes = glm::vec3(0.05f);
    look.gearColor = glm::vec3(0.9f, 0.25f, 0.1f);
    look.weapon = 2;
    const int serial = people.personSerial++;
    auto person = std::make_unique<Person>();
    person->build(*this, p, rngFloat(rng()) * 6.28f, look, serial);
    person->isJuggernaut = true;
    person->armor = person->armorMax = 250.0f;
    person->bloodMax = person->blood = 9.0f;
    person->bloodFraction = person->blood / 5.0f;
    person->alertTo(playerPosition());
    people.list.push_back(std::move(person));
    showMessage("¡JUGGERNAUT!", glm::vec3(1.0f, 0.3f, 0.2f), 1.2f);
    announce("juggernaut", true);
    if (audio) audio->play(Sfx::radio_beep, std::nullopt, 0.8f, 0.02f, 1.0f);
    return people.list.back().get();
}

Person* World::spawnPatient(const glm::vec3& point) {
    glm::vec3 p = point;
    p.y = terrain.groundBelow(p + glm::vec3(0.0f, 1.0f, 0.0f)) + kGroundLift;
    PersonLook look = zombieLook(0);
    look.shirt = glm::vec3(0.55f, 0.70f, 0.74f);
    look.trousers = glm::vec3(0.50f, 0.64f, 0.68f);
    look.shoes = 0.9f * look.skin;  // bare feet
    const int serial = people.personSerial++;
    auto person = std::make_unique<Person>();
    person->build(*this, p, rngFloat(rng()) * 6.28f, look, serial);
    people.list.push_back(std::move(person));
    return people.list.back().get();
}

Person* World::spawnShielder(const glm::vec3& point) {
    const glm::vec3 p = groundedFigurePoint(*this, point);
    PersonLook look = soldierLook();
    look.shirt = glm::vec3(0.10f, 0.12f, 0.20f);
    look.trousers = glm::vec3(0.09f, 0.10f, 0.16f);
    look.hair = glm::vec3(0.08f);
    look.weapon = 0;
    const int serial = people.personSerial++;
    auto person = std::make_unique<Person>();
    person->build(*this, p, rngFloat(rng()) * 6.28f, look, serial);

    // The shield never collides with its bearer's parts (its sub-group); the
    // bearer's arm carries it, so it is kinematic.
    if (VoxelObjectPtr shield = makeVoxelObject()) {
        buildShieldModel(shield->model);
        shield->destructible = false;
        BodySpec spec = carriedBodySpec(shield->model, p + glm::vec3(0.0f, 1.0f, 0.4f), glm::quat(1.0f, 0.0f, 0.0f, 0.0f),
                                        8.0f, ragdollFilter, serial);
        shield->holder = person.get();
        VoxelObject* object = addObject(std::move(shield), spec);
        person->shieldBody = object;
        physics.setMotionType(object->body, Motion::Kinematic);
    }
    people.list.push_back(std::move(person));
    return people.list.back().get();
}

void World::spawnSwatTeam(const glm::vec3& point) {
    const glm::vec3 offsets[3] = {{-1.2f, 0.0f, -0.3f}, {1.2f, 0.0f, -0.3f}, {-2.3f, 0.0f, -0.2f}};
    for (int i = 0; i < 3; ++i) {
        Person* trooper = spawnPerson(false, point + offsets[i], false, 0, KindSwat);
        trooper->isSquad = true;
        trooper->squadIndex = i;
        trooper->squadOrder = 0;  // follow the player
    }
}
