// The people of the map as the World keeps them (people/world_people.cpp,
// people/world_spawning.cpp), and what other features read of them: the part
// bodies for the water step and the flies, and the lit laser sights.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "people/Person.h"
#include "people/PersonOutfit.h"
#include "world/Physics.h"

// The people of the map and what their spawner reads.
struct PeopleState {
    std::vector<PersonPtr> list;  // spawn order; owns every person
    // Serial of the next person, also its group in the ragdoll collision
    // filter: every ragdoll the World builds takes one. Never reset.
    int personSerial = 1;
    int spawnWeaponOverride = -1;  // weapon forced on the next spawn's look, -1 none
    bool outfitForSpawns = false;  // dress spawns by the outfit mode
    int spawnOutfitMode = 0;       // 0 normal look, 1 random shady look, 2 the chosen outfit
    bool spawnOutfitKeepSkin = false;
    Outfit spawnOutfit;
    int screamerCalls = 0;  // screamers' calls to the horde (read by the self-tests)
};

// What the blood-and-water step and the corpse flies read of one person that
// still has a part body (`World::peopleBodies`, filled by the people feature).
// The step writes `inWater` and `lastRipple` back through `World::setPersonWading`.
struct PersonBodyState {
    int index = 0;                // the person's place in the people list this frame
    glm::vec3 body{0.0f};         // the body's position
    float bloodLevel = 1.0f;      // fraction of the full 5 litres
    bool dead = false;
    float deathTime = -1.0f;      // World clock at death; negative while alive
    float flyPhase = 0.0f;        // the same for a person every frame, different between people
    bool inWater = false;         // it waded at the last step
    glm::vec2 lastRipple{0.0f};   // (x, z) of its last wading ripple
};

// A person's laser sight as the render walk draws it (`World::peopleLaserSights`):
// only people who aim with a lit laser are listed.
struct LaserSightSource {
    glm::vec3 origin{0.0f};     // the weapon's muzzle
    glm::vec3 direction{0.0f, 0.0f, -1.0f};  // unit, along the barrel
    bool squad = false;         // squad members' lasers are green, others red
    std::vector<BodyId> ownBodies;  // the person's part bodies and weapon body, which the beam passes
};
