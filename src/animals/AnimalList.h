// The World's four-legged animals (animals/world_animals.cpp).
#pragma once

#include <memory>
#include <vector>

#include "animals/Dog.h"
#include "world/Physics.h"
#include "world/RecordRef.h"

struct Quadruped;

// The World owns every animal here, in creation order, and steps them every
// physics sub-step; an animal none of whose parts is left is dropped there.
// Group ids start at 1,000,000 plus `spawnCounter`, so they never meet a
// person's group (people take `personSerial`). The group table (17
// sub-groups, every pair disabled) is built at the first spawn and shared.
struct AnimalList {
    std::vector<std::unique_ptr<Quadruped>> list;
    uint32_t spawnCounter = 0;
    GroupFilterRef groupTable;
    Ref<Quadruped> ridden;        // the animal the player rides, or none
    bool wildlifePlaced = false;  // the map's wildlife was placed
    std::vector<Dog> dogs;        // dogs and wolves, in spawn order (animals/world_dogs.cpp)
    glm::vec3 wolfDen{0.0f};      // where the map's wolf pack was placed
    bool hasWolfDen = false;
    bool mountOffered = false;    // a horse is near enough to mount this frame

    AnimalList();
    ~AnimalList();
    AnimalList(AnimalList&&) noexcept;
    AnimalList& operator=(AnimalList&&) noexcept;
};

constexpr uint32_t kAnimalGroupBase = 1000000u;
