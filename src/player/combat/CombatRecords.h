// The player's combat (player/combat/): the shots' state and last hit, the held
// item's sway, close combat's state and the blasts' counters.
#pragma once

#include <glm/glm.hpp>

#include "people/Person.h"
#include "world/Physics.h"
#include "world/RecordRef.h"

// What the last bullet struck (kind 0 none, 1 a body lost tissue, 2 another
// surface), shared by the shots, the melee blows and the human shield.
struct LastShotHit {
    int kind = 0;
    glm::vec3 point{0.0f};
    BodyId body = kInvalidBodyId;
    Ref<Person> person;
    int part = -1;
    glm::vec3 bloodColour{0.55f, 0.03f, 0.03f};
};

// Firing: the state of the player's shots beyond the trigger's rules
// (player/combat/). The near misses' timer and the suppression are the
// player's (`PlayerState`); the kicks are the view feel's.
struct ShotState {
    LastShotHit lastHit;
    bool headshot = false;       // the last hit of a player's shot was on a head
    float killFlash = 0.0f;      // 1 on a kill by the player's shot
    int helmetStops = 0;         // head shots stopped by helmets
    int goreBudget = 0;          // chunks the current shot may still knock off
    int burstCount = 0;
    int whizCount = 0;           // near misses that whizzed past the player
    long long rayCasts = 0;      // casts made by every bullet so far
    // The action cycle after a shotgun or sniper shot: pump or bolt (the
    // weapon sway runs it).
    float cycleTime = -1.0f;     // s into it; -1 none
    bool cycleSounded = false;   // its "gun_cock" has played
    int cycleWeapon = -1;
    float meleeSwing = -1.0f;    // s into the swing; negative when idle
    bool swingHit = false;
    float flameSoundTimer = 0.0f;
    float freezeSoundTimer = 0.0f;
    float rollSign = 1.0f;       // flips at random from shot to shot
    float jolt = 0.0f;           // 0..4, the heavy shots' camera jolt
    float leanSway = 0.0f;       // the kick a shot gives a leaning player's view
    int stepSoundBudget = 8;     // people's step and contact sounds still allowed this frame
};

// The held item's sway, walk bob and the crosshair (player/combat/world_weapon_sway.cpp):
// two damped springs, one for the item's offset (m) and one for its angles
// (pitch, yaw, roll in rad), that the view model stacks on the held pose.
struct WeaponSway {
    glm::vec3 recoilOffset{0.0f}, recoilOffsetVelocity{0.0f};
    glm::vec3 recoilAngles{0.0f}, recoilAnglesVelocity{0.0f};
    int swayWeapon = -1;               // the weapon the springs were last set up for
    glm::vec3 lastVelocity{0.0f};      // the player's velocity at the previous frame
    float lastVerticalSpeed = 0.0f;    // its vertical part, for the landing dip
    float speedBlend = 0.0f;           // 0..1.5: widens the field of view by 6 degrees a unit
    float crosshairSpread = 5.0f;      // the crosshair's gap, pixels at 900 px height
};

// Close combat (player/combat/world_melee*.cpp, world_kick.cpp): the chainsaw's
// engine and loops, the blade's trail, the silent takedowns and head stomps so
// far. The swing clock itself is the shot state's (`meleeSwing`, `swingHit`)
// and the combo step the player body's (`meleeComboStep`).
struct MeleeState {
    int lastWeapon = -1;           // the weapon held at the previous melee step
    float chainsawRev = 0.0f;      // 0..1
    float chainsawCutTimer = 0.0f; // s left of the cut loop
    bool chainsawLoopsOn = false;  // this step started the chainsaw's loops
    glm::vec3 trailBase{0.0f}, trailTip{0.0f};
    bool trailValid = false;
    int takedowns = 0;
    int stomps = 0;
};

// Blasts, thrown weapons, the special guns and placing (player/combat/): what
// the scenario tests read.
struct BlastCounters {
    int enemyGrenades = 0;     // grenades thrown by enemies
    int railPeopleStruck = 0;  // people struck by the railgun's ray
    int railTunnels = 0;       // railgun rays that removed terrain
    int sawCuts = 0;           // saw-blade cuts
    int barricadesBroken = 0;
};
