// The camera's feel (world/world_view_feel.cpp, world/world_camera.cpp): shake,
// kicks, the aim spring, blood on the lens, the hit marker and the bullet camera.
#pragma once

#include <vector>

#include <glm/glm.hpp>

// A blood drop on the camera lens.
struct LensBloodDrop {
    float x = 0.0f, y = 0.0f;  // screen, 0..1
    float size = 0.0f;
    float age = 0.0f;
    float life = 0.0f;
    float run = 0.0f;  // how far it has run down, at most 0.25
    float runRate = 0.0f;
};

// The slow-motion camera that follows a long sniper shot to a living target,
// then circles it. A default record looks along +z; a reset leaves `cooldown`.
struct BulletCamera {
    bool active = false;
    bool orbiting = false;  // false while following the bullet
    glm::vec3 shotOrigin{0.0f};
    glm::vec3 shotDirection{0.0f, 0.0f, 1.0f};
    glm::vec3 muzzle{0.0f};
    glm::vec3 bulletPosition{0.0f};
    glm::vec3 target{0.0f};
    glm::vec3 eye{0.0f};
    glm::vec3 lookDirection{0.0f, 0.0f, 1.0f};
    float hitDistance = 0.0f;
    float elapsed = 0.0f;     // s in the current phase
    float flightTime = 1.3f;  // s following the bullet
    float orbitTime = 1.4f;   // s circling the target
    float cooldown = 0.0f;    // s before the next one may start
};

// Camera feel: shake, kicks, aim spring, lens blood, hit marker, bullet camera.
struct ViewFeel {
    float cameraShake = 0.0f;
    glm::vec3 shakeOffset{0.0f};
    float shakePitch = 0.0f, shakeYaw = 0.0f, shakeRoll = 0.0f;
    float kickPitch = 0.0f, kickYaw = 0.0f;
    float kickPitchVelocity = 0.0f, kickYawVelocity = 0.0f;
    float rollKick = 0.0f, rollKickVelocity = 0.0f;
    float fovKick = 0.0f;
    float recoilDebt = 0.0f;
    float sinceShot = 10.0f;
    float aimAmount = 0.0f;
    float aimAmountVelocity = 0.0f;
    float hitMarker = 0.0f;
    bool hitMarkerKill = false;
    float playerHitCooldown = 0.0f;
    std::vector<LensBloodDrop> lensBlood;  // at most 60
    float hitPunch = 0.0f;  // 1 when the player's shot hits a person, falling 3.5 per second
    // Third-person view: blend, camera offset from the eye, extra roll and pitch.
    float thirdPersonBlend = 0.0f;
    glm::vec3 thirdPersonOffset{0.0f};
    float thirdPersonRoll = 0.0f;
    float thirdPersonPitch = 0.0f;
    // Walk bob and landing dip.
    float bobPhase = 0.0f;
    float bobAmount = 0.0f;
    float landingDip = 0.0f;
    float landingDipVelocity = 0.0f;  // integrated by the weapon sway's landing-dip spring
    // Kicks the moves give the held item (m/s; rad/s as pitch, yaw, roll),
    // gathered until the weapon sway adds them to its springs' velocities.
    glm::vec3 modelPositionVelocity{0.0f};
    glm::vec3 modelRotationVelocity{0.0f};
    using BulletCamera = ::BulletCamera;
    BulletCamera bulletCam;
};
