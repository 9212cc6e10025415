// The undead and the boss (people/world_undead.cpp, people/world_abomination.cpp).
#pragma once

#include <cstdint>

#include <glm/glm.hpp>

#include "voxel/VoxelObject.h"

// The undead (people/world_undead.cpp): corpses raised so far, whether this
// map showed the rising note, and the bosses the player brought down.
struct UndeadState {
    int risenDead = 0;
    bool riseNoteShown = false;  // cleared when a map is generated
    int bossKills = 0;
    float bossKillTime = -100.0f;  // clock at the last boss kill
};
constexpr int kCorpseLimit = 30;

// The abomination boss (people/world_abomination.cpp): at most one, a voxel
// body moved kinematically toward the player with four box limbs drawn around
// it. Reset to these defaults when it ends or its body goes.
struct Abomination {
    bool active = false;
    bool dying = false;
    bool slamLanded = false;          // the current slam has already hit
    VoxelObject* body = nullptr;      // cleared by the object sweep's prune
    glm::vec3 position{0.0f};         // feet point; the body centre is 2.46 m above
    float heading = 0.0f;             // yaw, 0 faces +z
    float walkPhase = 0.0f;           // radians, 2.2 x speed a second
    float hurtTime = 0.0f;            // recent damage, 0..0.8; slows the walk
    float roarTimer = 0.5f;
    float slamCooldown = 2.0f;
    float slamTime = -1.0f;           // s into the slam, -1 none
    float deathTime = 0.0f;           // s since the death started
    int32_t voxelsAtSpawn = 0;
    int32_t voxelsSeen = 0;           // solid count at the last check; hits raise it to force one
    int32_t heartVoxelsAtSpawn = 0;
    float health = 2000.0f;
    int slamHits = 0;                 // slams that struck the player (read by the tests)
};
