// God mode's state: the switches, the free camera, the tool selection, the cinema
// path and orbit, and the lists the tools leave behind (traps, ropes, hands, the
// chainsaw, the people shocked by lightning and the fury cooldowns).
//
// The frame work is god/world_god_mode.cpp (switch, selection, camera, keys,
// tool dispatch) and god/world_god_powers.cpp (the one-click powers, the shocked
// people and the fury step). The hands, ropes, traps and chainsaw are filled by
// their own feature; their records are kept here so the lists live in one place.
#pragma once

#include <array>
#include <vector>

#include <glm/glm.hpp>

#include "god/GodInput.h"
#include "world/Physics.h"
#include "world/RecordRef.h"

class Person;
struct VoxelObject;

enum class GodTimeMode : int { Normal = 0, Slow = 1, Frozen = 2 };

// One recorded pose of the cinema path.
struct CinemaKeyframe {
    glm::vec3 position{0.0f};
    float yaw = 0.0f;  // rad, unwrapped toward the key-frame before it
    float pitch = 0.0f;
    float fov = 70.0f;  // degrees
};

// A spike bed (kind 1) or a circular saw (kind 2) placed by the traps' tools.
struct GodTrap {
    int kind = 1;
    glm::vec3 position{0.0f};
    float yaw = 0.0f;
    float bladeAngle = 0.0f;
    float soundTimer = 0.0f;
};

// One of the two grab hands: a spring pulling a point of a body toward a target.
struct GodHand {
    bool active = false;
    bool pinned = false;  // the first stretching grab stays where it was let go
    BodyId body = kInvalidBodyId;
    Ref<Person> person;
    int part = -1;
    glm::vec3 grabPoint{0.0f};  // body-local
    glm::vec3 target{0.0f};
    glm::vec3 previousTarget{0.0f};
    glm::vec3 targetVelocity{0.0f};
    float holdDistance = 3.0f;
    float strain = 0.0f;
    bool cracked = false;
};

// A rope, a nail or a spike holding an object (a body part or a prop) to a
// fixed world point. The tie owns its constraint; the object sweep drops the tie
// when its object leaves the World (`pruneGodRopes`).
struct RopeTie {
    ConstraintId constraint = kInvalidConstraintId;
    Ref<Person> person;        // empty for props, or once the person has left the list
    Ref<VoxelObject> object;   // the held object
    BodyId body = kInvalidBodyId;
    int partIndex = -1;        // the person's body part index the object records
    glm::vec3 anchor{0.0f};    // the fixed world point (ceiling, wall, floor or air)
    glm::vec3 grabPoint{0.0f}; // the held point in the object's frame
    glm::vec3 direction{0.0f, -1.0f, 0.0f};  // the click's ray; (0,-1,0) for spikes
    int kind = 0;              // 0 rope, 1 nail or spike
    bool selfTightening = false;  // a dragged tether that shortens by itself
    float length = 0.0f;       // a self-tightening rope's current maximum
    float minLength = 0.0f;
    bool taut = false;
    float age = 0.0f;
    float creakTimer = 0.0f;
};

// The rope being dragged out by the tying tool.
struct GodTether {
    bool active = false;
    Ref<VoxelObject> object;
    BodyId body = kInvalidBodyId;
    glm::vec3 grabPoint{0.0f};  // the object's frame
    glm::vec3 target{0.0f};
    float length = 3.0f;
};

// A person convulsing after a lightning strike; one entry per person.
struct ShockedPerson {
    Ref<Person> person;  // a removed person reads as gone and the entry is dropped
    float age = 0.0f;
    float duration = 0.0f;
    bool lethal = false;
};

// When a furious person may punch again.
struct FuryCooldown {
    Ref<Person> person;
    float seconds = 0.0f;
};

constexpr int kGodCategories = 6;

struct GodModeState {
    bool godMode = false;     // also on while the drone mission or the map editor runs
    bool godConfirm = false;  // the confirm key of the frame while god mode filters input
    GodTimeMode godTimeMode = GodTimeMode::Normal;
    glm::vec3 cameraEye{0.0f};
    float cameraYaw = 0.0f;  // radians: forward = (sin yaw cos pitch, sin pitch, cos yaw cos pitch)
    float cameraPitch = -0.3f;
    float aspect = 16.0f / 9.0f;  // view width over height, written by the render
    GodInput input;               // the last free-camera input the shell (or a test) handed over

    // ---- Tool selection
    int category = 0;
    std::array<int, kGodCategories> toolInCategory{};

    // ---- Cinema path and orbit
    std::vector<CinemaKeyframe> cinemaKeys;
    bool cinemaPlaying = false;
    bool orbiting = false;
    bool hudHidden = false;
    float cinemaTime = 0.0f;
    float cinemaSegmentSeconds = 3.0f;  // the HUD keeps it in 1..12
    glm::vec3 orbitCentre{0.0f};
    float orbitRadius = 6.0f;
    float orbitAngle = 0.0f;
    float orbitHeight = 2.0f;

    // ---- Lists the tools leave behind
    std::vector<GodTrap> traps;
    int impaledCount = 0;
    float furyRetargetTimer = 0.0f;
    std::vector<FuryCooldown> furyCooldowns;
    std::array<GodHand, 2> hands{};
    std::vector<RopeTie> ropeTies;
    GodTether tether;
    std::vector<ShockedPerson> shockedPeople;

    // ---- Chainsaw
    bool chainsawInUse = false;
    bool chainsawCutting = false;
    bool chainsawLoops = false;
    bool chainsawOut = false;
    glm::vec3 chainsawOrigin{0.0f};
    glm::vec3 chainsawDir{0.0f, 0.0f, 1.0f};
    glm::vec3 chainsawTip{0.0f};
    Ref<Person> chainsawVictim;
    std::array<float, 14> chainsawDamage{};
    float chainsawPhase = 0.0f;
    float chainsawCutClock = 0.0f;
    int chainsawCutCount = 0;
    int tornLimbCount = 0;

    // ---- Ragdoll slams
    float slamClock = -1.0f;
    float slamSoundCooldown = 0.0f;
};
