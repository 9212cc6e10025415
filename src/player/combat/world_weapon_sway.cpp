// The held item's sway, walk bob, landing dip, the pump or bolt cycle after a
// shot and the crosshair's opening, advanced once per frame by the frame
// update before the view springs. The view model stacks the two springs'
// offsets on its pose; the camera reads the bob and the landing dip; the
// render walk widens the field of view with the speed blend; the screen
// overlay draws the crosshair from its spread.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "player/LimbTools.h"
#include "player/combat/ViewModel.h"
#include "world/World.h"

namespace {

constexpr int kSniper = 3;
constexpr float kPi = 3.14159265f;

glm::vec3 clampEach(const glm::vec3& v, float low, float high) {
    return glm::vec3(std::clamp(v.x, low, high), std::clamp(v.y, low, high), std::clamp(v.z, low, high));
}

}  // namespace

float swayWeight(const WeaponStats& row, const glm::vec3& halfExtents) {
    if (row.melee) return 0.3f;
    return std::clamp((2.0f * halfExtents.z - 0.25f) / 0.85f, 0.0f, 1.0f);
}

float restingSpread(const WeaponStats& row) { return row.melee ? 3.0f : 4.0f + 380.0f * row.spread; }

float World::speedBlend() const { return sway.speedBlend; }

void World::updateWeaponSway(float dt, float lookX, float lookY) {
    if (!(dt > 0.0f)) return;
    WeaponSway& s = sway;
    const int id = std::clamp(weapons.weaponId, 0, kWeaponCount - 1);
    const WeaponStats& row = weaponTable[size_t(id)];

    // The kicks the moves gave the held item since the last frame (shots,
    // blows, throws, shaking arms) are pushes on these springs' velocities.
    s.recoilOffsetVelocity += view.modelPositionVelocity;
    s.recoilAnglesVelocity += view.modelRotationVelocity;
    view.modelPositionVelocity = view.modelRotationVelocity = glm::vec3(0.0f);

    // 1. A new weapon is drawn in from below.
    if (weapons.weaponId != s.swayWeapon) {
        if (s.swayWeapon >= 0) {
            s.recoilOffset = glm::vec3(0.0f, -0.22f, 0.05f);
            s.recoilAngles = glm::vec3(-0.55f, 0.0f, 0.25f);
            s.recoilOffsetVelocity = s.recoilAnglesVelocity = glm::vec3(0.0f);
            if (audio) audio->play(Sfx::gun_cock, std::nullopt, 0.35f, 0.1f, 1.0f);
        }
        s.swayWeapon = weapons.weaponId;
        shots.cycleTime = -1.0f;
    }

    // 2. Long weapons weigh more: they sway further and settle slower.
    const float c = swayWeight(row, weaponView.weaponHalfExtents[size_t(id)]);
    const float k = 1.0f + 0.9f * c;
    glm::vec3& ov = s.recoilOffsetVelocity;
    glm::vec3& av = s.recoilAnglesVelocity;  // pitch, yaw, roll

    // 3. The mouse drags the item behind the view.
    av.y += std::clamp(0.012f * k * lookX, -1.2f, 1.2f);
    av.x += std::clamp(0.012f * k * lookY, -1.2f, 1.2f);
    av.z += std::clamp(0.005f * k * lookX, -0.5f, 0.5f);
    ov.x -= std::clamp(0.0009f * k * lookX, -0.12f, 0.12f);
    ov.y += std::clamp(0.0009f * k * lookY, -0.12f, 0.12f);

    // 4. The body's acceleration swings it.
    const bool tank = static_cast<bool>(drivenTank);
    const glm::vec3 d = viewDirection();
    const glm::vec3 h = glm::normalize(glm::vec3(d.x, 0.0f, d.z + 0.0001f));
    const glm::vec3 r = glm::normalize(glm::vec3(-h.z, 0.0f, h.x));
    const glm::vec3 velocity = player.velocity;
    glm::vec3 a = tank ? glm::vec3(0.0f) : velocity - s.lastVelocity;
    if (glm::length(a) > 8.0f) a *= 8.0f / glm::length(a);
    s.lastVelocity = velocity;
    const float side = glm::dot(a, r), fwd = glm::dot(a, h);
    ov.x -= 0.05f * k * side;
    ov.z += 0.045f * k * fwd;
    av.x += 0.1f * k * fwd;
    av.z -= 0.14f * k * side;
    ov.y -= 0.04f * k * std::clamp(a.y, -5.0f, 5.0f);

    // 5-6. Strafing rolls it; in the air it rides up or down.
    const float aim = std::clamp(view.aimAmount, 0.0f, 1.0f);
    const float rollTarget =
        tank ? 0.0f : std::clamp(-0.009f * glm::dot(velocity, r), -0.07f, 0.07f) * (1.0f - 0.7f * aim);
    const bool onGround = player.character && player.character->groundState() == GroundState::OnGround;
    float liftTarget = 0.0f, pitchTarget = 0.0f;
    if (!onGround && !tank) {
        liftTarget = std::clamp(-0.004f * velocity.y, -0.03f, 0.045f);
        pitchTarget = std::clamp(0.012f * velocity.y, -0.1f, 0.08f);
    }

    // 7. Near misses make it tremble.
    const float suppression = player.suppression;
    if (suppression > 0.01f) {
        const float t = time.clock;
        av.x += 9.0f * suppression * dt * std::sin(37.0f * t);
        av.y += 9.0f * suppression * dt * std::sin(29.0f * t + 1.3f);
        ov.y += 0.6f * suppression * dt * std::sin(23.0f * t + 0.7f);
    }

    // 8. Walk bob.
    RideSeat seat;
    const bool boat = boatSeat(seat), submarine = submarineSeat(seat), plane = planeSeat(seat);
    const bool car = static_cast<bool>(drivenCar);
    const bool inVehicle = tank || car || boat || submarine || plane;
    const float speed = glm::length(glm::vec2(velocity.x, velocity.z));
    const float wanted = onGround && !inVehicle ? std::min(speed / 5.0f, 1.7f) : 0.0f;
    const float phaseBefore = view.bobPhase;
    view.bobPhase += (1.1f * speed + 4.0f) * dt;
    view.bobAmount += (wanted - view.bobAmount) * std::min(8.0f * dt, 1.0f);
    const float S = view.bobAmount;
    const float bx = 0.011f * S * std::sin(view.bobPhase);
    const float by = -0.021f * S * std::fabs(std::cos(view.bobPhase));
    const float bz = 0.025f * S * std::sin(view.bobPhase);

    // 9. Each footfall jolts it.
    const float stepBefore = std::floor(phaseBefore / kPi), step = std::floor(view.bobPhase / kPi);
    if (S > 0.15f && step != stepBefore) {
        const float F = (1.0f - 0.75f * aim) * S * (1.35f * c + 1.0f - c);
        ov.y -= 0.42f * F;
        ov.z += 0.1f * F;
        av.x -= 0.55f * F;
        av.z += (std::fmod(step, 2.0f) != 0.0f ? 0.3f : -0.3f) * F;
        view.landingDipVelocity -= 0.9f * F;
    }

    // 10. A fall that just stopped dips the item and the view.
    const float U = s.lastVerticalSpeed;
    if (U < -4.0f && velocity.y > -0.5f) {
        ov.y -= std::min(-0.25f * U, 2.5f);
        view.landingDipVelocity -= std::min(-0.35f * U, 3.0f);
        if (U < -8.0f) view.cameraShake = std::min(view.cameraShake + std::min(0.05f * (-U - 8.0f), 0.4f), 1.0f);
    }

    // 11. The pump or bolt: its click part-way through, then it ends.
    if (shots.cycleTime >= 0.0f) {
        shots.cycleTime += dt;
        const float length = shots.cycleWeapon == kSniper ? 0.7f : 0.45f;
        if (weapons.weaponId != shots.cycleWeapon || weapons.reloading) {
            shots.cycleTime = -1.0f;
        } else {
            if (!shots.cycleSounded && shots.cycleTime >= 0.45f * length) {
                shots.cycleSounded = true;
                if (audio) audio->play(Sfx::gun_cock, std::nullopt, 0.7f, 0.08f, 1.0f);
                ov.z += 0.5f;
            }
            if (shots.cycleTime > length) shots.cycleTime = -1.0f;
        }
    }

    // 12. The landing dip's own spring.
    springStep(view.landingDip, view.landingDipVelocity, 0.0f, 200.0f, 20.0f, dt);

    // 13. The speed blend widens the view at speed.
    float blend = 0.0f;
    if (submarine) {
        blend = 0.0f;
    } else if (plane) {
        blend = std::clamp((glm::length(seat.velocity) - 30.0f) / 35.0f, 0.0f, 1.0f);
    } else if (car || boat) {
        RideSeat ride;
        const float rideSpeed = carSeat(ride) || boatSeat(ride) ? glm::length(ride.velocity) : speed;
        blend = std::clamp((rideSpeed - 8.0f) * 0.0625f, 0.0f, 1.5f);
    } else if (onGround && speed > 6.5f && !tank) {
        blend = moves.sprinting ? 1.5f : 1.0f;
    }
    s.speedBlend += (blend - s.speedBlend) * std::min(5.0f * dt, 1.0f);
    s.lastVerticalSpeed = velocity.y;

    // 14. The crosshair opens with speed, the air, shots and near misses.
    const float spread = row.melee ? 3.0f
                                   : restingSpread(row) + 1.3f * std::min(speed, 9.0f) + (onGround ? 0.0f : 9.0f) +
                                         14.0f * weapons.shotKick + 6.0f * glm::length(ov) + 12.0f * suppression;
    const float rate = spread > s.crosshairSpread ? 25.0f : 7.0f;
    s.crosshairSpread += (spread - s.crosshairSpread) * std::min(rate * dt, 1.0f);

    // 15-16. The springs settle, within their bounds.
    const float stiffness = 185.0f * (1.0f - c) + 105.0f * c;
    const float damping = 16.0f * (1.0f - c) + 11.0f * c;
    springStep3(s.recoilOffset, ov, glm::vec3(bx, by + liftTarget, 0.0f), stiffness, damping, dt);
    springStep3(s.recoilAngles, av, glm::vec3(pitchTarget, 0.0f, bz + rollTarget), stiffness, damping, dt);
    s.recoilOffset.x = std::clamp(s.recoilOffset.x, -0.14f, 0.14f);
    s.recoilOffset.y = std::clamp(s.recoilOffset.y, -0.25f, 0.16f);
    s.recoilOffset.z = std::clamp(s.recoilOffset.z, -0.12f, 0.28f);
    s.recoilAngles = clampEach(s.recoilAngles, -0.85f, 0.85f);
}
