// The World's records of the player on foot: the moves beyond walking and the
// injury model with its kits on the ground.
#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "player/PlayerHealth.h"

// The player's moves on foot beyond walking: sprint, dash, crouch, prone, slide,
// lean, shoulder charge, wall tuck (player/world_stance.cpp) and the vault
// (player/world_vault.cpp). Times in seconds, distances in metres. Cooldowns
// and the crouch-tap window are not clamped: at or below 0 the time has run out.
struct PlayerMoves {
    bool sprinting = false;
    bool dashing = false;        // the tactical sprint
    bool crouching = false;
    bool vaultHop = false;       // the running vault goes over (true) or onto the ledge
    float chargeCooldown = 0.0f;
    int shoveCount = 0;          // shoulder-charge shoves
    float dashTime = 0.0f;
    float dashCooldown = 0.0f;
    float lastSprintPressTime = -100.0f;
    float slideTime = -1.0f;     // -1: not sliding
    float slideCooldown = 0.0f;
    float slideSpeed = 0.0f;
    glm::vec2 slideDirection{0.0f, 1.0f};  // x, z, unit length
    float sprintBlend = 0.0f, dashBlend = 0.0f, crouchBlend = 0.0f, slideBlend = 0.0f;
    float wallTuckAngle = 0.0f;  // radians the weapon is pulled back from a wall
    float wallTuckPush = 0.0f;
    bool weaponBlocked = false;  // a non-melee weapon does not fire
    float leanAmount = 0.0f;     // -1 left .. +1 right, smoothed
    glm::vec3 leanOffset{0.0f};  // the eye's sideways lean
    bool prone = false;
    float proneBlend = 0.0f;
    float crouchTapTimer = 0.0f;  // window for the second tap of crouch
    // The vault.
    float vaultElapsed = -1.0f;  // -1: no vault
    float vaultDuration = 0.0f;
    float vaultLedgeHeight = 0.0f;
    float vaultCooldown = 0.0f;
    glm::vec3 vaultStart{0.0f}, vaultTarget{0.0f}, vaultLedge{0.0f};
    glm::vec3 vaultDirection{0.0f, 0.0f, 1.0f};

    bool sliding() const { return slideTime >= 0.0f; }
    bool vaulting() const { return vaultElapsed >= 0.0f; }
};

// The player's injury model, the kits on the ground and the limp
// (player/world_player_health.cpp).
struct PlayerInjuries {
    PlayerHealth health;
    std::vector<TreatmentPickup> pickups;  // at most 41
    float limpPhase = 0.0f;  // walk phase counted in steps
    int limpStep = 0;        // the last step that jolted the view
};
