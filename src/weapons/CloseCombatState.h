// Close combat (weapons/world_fists_shield.cpp, weapons/world_machete.cpp): the
// fists and their guard, the human shield held by the neck (the held person is
// `player.humanShield`), the grenades thrown back and the machete's stuck blade.
// The level reset leaves the fists and the shield as they are; the machete's
// state goes back to its defaults with `resetTools`.
#pragma once

#include <glm/glm.hpp>

#include "people/Person.h"
#include "voxel/VoxelObject.h"
#include "weapons/CloseCombatRules.h"
#include "world/RecordRef.h"

struct FistsState {
    PunchClock clock;
    int weaponBeforeFists = -1;  // taken back when the fists are put away
    bool blocking = false;       // the guard is up
    float blockTime = 0.0f;      // s since the guard went up
    int punchesLanded = 0;       // counters read by the scenario tests
    int headsBurst = 0;
    int blockedCount = 0;
    int parryCount = 0;
};

struct HumanShieldState {
    float holdTime = 0.0f;
    float smashTime = -1.0f;     // s into the smash; -1 none
    bool smashIntoWall = false;
    bool smashHitDone = false;
    float smashWallDistance = 0.0f;
    glm::vec3 smashPoint{0.0f};
    glm::vec3 smashNormal{0.0f, 1.0f, 0.0f};
    int grabCount = 0;           // counters read by the scenario tests
    int smashCount = 0;
    int grenadesReturned = 0;
};

struct StuckMachete {
    int state = 0;               // 0 free, 1 stuck, 2 rebounding
    float stateTime = 0.0f;
    float nextTugTime = 1.0f;
    float bladeAngle = 0.0f;
    float reboundFrom = 0.0f;
    float reboundTime = 0.25f;
    float tugTimer = -1.0f;      // s since the last tug; -1 none (a tug lasts 0.18 s)
    float dripTimer = 0.0f;
    // The object the blade is stuck in; `inObject` false: the terrain. A part
    // deleted meanwhile reads as null, and the blade comes out on its own.
    Ref<VoxelObject> part;
    bool inObject = false;
    Ref<Person> person;
    glm::vec3 localPoint{0.0f};  // in the part's frame (the world point without a part)
    glm::vec3 worldPoint{0.0f};
    glm::vec3 viewPoint{0.0f};   // camera space when it stuck
    glm::vec3 swingDir{0.0f};
    bool inFlesh = false;
    bool severOnPull = false;
    int tugsNeeded = 1;
    int tugsDone = 0;
    // Counters read by the scenario tests; a reset keeps them.
    int fleshCuts = 0;
    int woodSticks = 0;
    int glances = 0;
    int tugs = 0;
    int severs = 0;
};

struct CloseCombatState {
    FistsState fists;
    HumanShieldState shield;
    StuckMachete machete;
};
