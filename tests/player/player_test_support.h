// A headless World on the flat test map for the player's tests: the player's
// character settled on the floor facing -z (right is +x), a sound engine that
// only counts what is started, static boxes for walls and ledges, tagged
// objects, and fake weapon rows swapped into the table for a test and put back.
#pragma once

#include <algorithm>
#include <vector>

#include "audio/Audio.h"
#include "people/people_test_support.h"

class PlayerWorld : public PeopleWorld {
protected:
    void SetUp() override {
        PeopleWorld::SetUp();
        savedTable = weaponTable;
        audio.hook = [this](Sfx id, std::optional<glm::vec3>, float, bool) { played.push_back(id); };
        world->setAudio(&audio);
        run(30);  // the character lands
        played.clear();
        P = world->playerPosition();
    }
    void TearDown() override {
        world->setAudio(nullptr);
        weaponTable = savedTable;
        PeopleWorld::TearDown();
    }

    bool heard(Sfx id) const { return std::find(played.begin(), played.end(), id) != played.end(); }

    // Frames with one input; `press` is set only in the first of them.
    void hold(int frames, PlayerInput held, const PlayerInput* press = nullptr) {
        for (int i = 0; i < frames; ++i) world->update(kFrame, i == 0 && press != nullptr ? *press : held);
    }

    BodyId staticBox(const glm::vec3& centre, const glm::vec3& half) {
        BodySpec spec;
        spec.halfExtents = half;
        spec.position = centre;
        spec.motionType = Motion::Static;
        spec.layer = Layers::NON_MOVING;
        return world->physics.createBody(spec);
    }

    // A voxel object registered as the World registers its objects (tag included):
    // a 0.4 m box, dynamic with the given mass (the body's own when 0) or static.
    VoxelObject& taggedObject(const glm::vec3& centre, bool dynamic, float mass = 0.0f) {
        VoxelObjectPtr object = makeVoxelObject();
        object->model.voxelSize = 0.1f;
        object->model.init(4, 4, 4);
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
                for (int z = 0; z < 4; ++z) object->model.setVoxel(x, y, z, 1, glm::vec3(0.5f));
        BodySpec spec;
        spec.position = centre;
        spec.motionType = dynamic ? Motion::Dynamic : Motion::Static;
        spec.layer = dynamic ? Layers::MOVING : Layers::NON_MOVING;
        if (mass > 0.0f) spec.mass = mass;
        return *world->addObject(std::move(object), spec);
    }

    // Fills the terrain cells whose centres lie in the box with one material.
    int fill(const glm::vec3& lo, const glm::vec3& hi, uint8_t material) {
        Terrain& t = world->terrain;
        const glm::ivec3 a = t.worldToCell(lo), b = t.worldToCell(hi);
        int n = 0;
        for (int y = a.y; y <= b.y; ++y)
            for (int z = a.z; z <= b.z; ++z)
                for (int x = a.x; x <= b.x; ++x)
                    if (t.isCellValid(x, y, z)) {
                        t.voxels[size_t(t.cellIndex(x, y, z))] = material;
                        ++n;
                    }
        return n;
    }
    int count(const glm::vec3& lo, const glm::vec3& hi, uint8_t material) const {
        const Terrain& t = world->terrain;
        const glm::ivec3 a = t.worldToCell(lo), b = t.worldToCell(hi);
        int n = 0;
        for (int y = a.y; y <= b.y; ++y)
            for (int z = a.z; z <= b.z; ++z)
                for (int x = a.x; x <= b.x; ++x)
                    if (t.isCellValid(x, y, z) && t.cellAt(x, y, z) == material) ++n;
        return n;
    }
    void rebuild() { world->terrain.rebuildAllChunks(world->physics, 1); }

    // A fake weapon row at a custom id, owned and held with a full magazine.
    void holdFakeWeapon(int id, int magSize, bool automatic, const char* name = "Prueba") {
        WeaponStats row;
        row.name = name;
        row.id = id;
        row.pellets = 1;
        row.mag_size = magSize;
        row.reserve = 3 * magSize;
        row.automatic = automatic;
        weaponTable[size_t(id)] = row;
        world->weapons.ownedWeapons[size_t(id)] = true;
        world->weapons.magazine[size_t(id)] = magSize;
        world->weapons.reserve[size_t(id)] = 3 * magSize;
        world->setWeaponId(id);
    }

    Audio audio;  // never started: silent, but its hook sees every sound
    std::vector<Sfx> played;
    std::array<WeaponStats, kWeaponCount> savedTable{};
    glm::vec3 P{0.0f};  // where the player stands after landing
};
