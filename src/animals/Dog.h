// Dogs and wolves: an ordinary four-legged body (`Quadruped`) steered by a
// brain of its own, one `Dog` record per animal in `World::animals.dogs`
// (animals/world_dogs.cpp). The brain drives the body only through
// `Quadruped::drive`, so while a dog stands its animal's own behaviour idles.
//
// The record holds its animal as a `Ref` and its chest as a body id (a stale
// id answers neutral values): an animal that leaves the World another way (the
// desert streaming, a level reset) reads as gone, and the record is marked
// removed instead of reaching freed memory.
#pragma once

#include <glm/vec3.hpp>

#include "animals/AnimalKinds.h"
#include "world/Physics.h"
#include "world/RecordRef.h"

struct Quadruped;

struct Dog {
    BodyId chestBody = kInvalidBodyId;  // the animal's chest part, refreshed each tick; none after death
    Ref<Quadruped> animal;       // the body; none after death
    bool removed = false;        // dropped from the list at the end of the tick
    bool territorial = false;    // attacks only when provoked; hunts small animals and wanders
    float aggroTimer = 0.0f;     // provoked aggression left, s
    float wanderTimer = 0.0f;
    float wanderHeading = 0.0f;
    glm::vec3 position{0.0f};    // the animal's position, refreshed each tick
    float biteCooldown = 0.8f;   // until the next lunge may start
    float barkTimer = 0.0f;      // until the next bark or growl
    float yelpCooldown = 0.0f;
    float attackPhase = -1.0f;   // -2 resting, -1 moving, >= 0 seconds into a lunge
    float hurtSlowTimer = 0.0f;  // slowed running after a hurt
    bool dead = false;           // the death was handled and counted
    bool wolf = false;
    bool waveEnemy = false;      // spawned by the wave mode, which counts and scores it
    bool waveCounted = false;    // its wave kill was scored
    bool biteLanded = false;     // the current lunge already bit the player
    float waveTimer = 0.0f;      // the wave mode's own clock for this dog (time outside the arena)
};

// The dog's and the wolf's species records.
const QuadSpecies* makeDogSpecies(bool wolf);
// The bite of a lunge that reaches the player.
inline float dogBiteDamage(bool wolf) { return wolf ? 12.0f : 15.0f; }
