// Attitude steering of the seaplane: target rates from the aim, eased in by
// the control authority. See AttitudeSteering.h.
#include "aircraft/AttitudeSteering.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "aircraft/FlightModel.h"
#include "robot/RobotRules.h"

namespace {

// Air density at height 0 in kg/m³, the standard-atmosphere value.
constexpr float kSeaLevelDensity = 1.225f;
constexpr float kDegree = 0.0174533f;

// The air thins exponentially with an 8500 m scale height, so at 8500 m about 45 % of the density
// is left. Heights below 0 count as 0.
float densityAt(float height) { return kSeaLevelDensity * std::exp(-std::clamp(height, 0.0f, 20000.0f) / 8500.0f); }

// Heading in the horizontal plane: 0 toward +z, growing toward +x.
float headingOf(const glm::vec3& d) { return std::atan2(d.x, d.z); }

}  // namespace

// Solves for the angle of attack whose lift carries the weight in a level turn at this bank. The
// load factor is 1 / cos(bank) and tops out at 2, reached at 60 degrees. Near zero speed the floor
// under `q` avoids a division by zero, and the huge coefficient that follows is cut to 0.24 rad.
float trimAngleOfAttack(const FlightModel& model, float speed, float height, float bank, float gravity) {
    const float q = 0.5f * densityAt(height) * speed * speed * model.wingArea;
    const float loadFactor = 1.0f / std::max(std::cos(std::clamp(bank, -1.2f, 1.2f)), 0.5f);
    const float needed = loadFactor * gravity * model.mass / std::max(q, 1.0f);
    return std::clamp((needed - model.liftAtZero - model.flapLift[model.flapIndex()]) / model.liftSlope, -0.06f, 0.24f);
}

// The steepest bank is the smallest of three limits: the aircraft's own, the one the wing can
// carry, and one growing with height (0.2 rad at the surface, 1 rad at 10 m).
float steeringBankLimit(const FlightModel& model, float speed, float height) {
    const float cS = std::max(5.0f, model.stallSpeed());
    const float ratio = speed / cS;
    // Load factor the wing can give with a fifth held back. At sea level and twice the stall speed
    // it is 3.2, which allows acos(1 / 3.2) = 1.25 rad; at the stall speed it is 0.8, is raised to
    // 1 and allows no bank.
    const float lift = 0.8f * ratio * ratio * densityAt(height) / kSeaLevelDensity;
    const float loadBank = std::acos(std::clamp(1.0f / std::max(1.0f, lift), 0.0f, 1.0f));
    return std::min({model.maxBank, loadBank, 0.08f * height + 0.2f});
}

// Works out target pitch, yaw and roll rates, blends the present angular velocity toward them, and
// returns the new one with a shake strength. `nose`, `right` and `up` must not be zero, as they
// are normalized here.
AttitudeResult steerAttitude(const FlightModel& model, const AttitudeInput& in) {
    using robot::smoothstep01;
    using robot::wrapAngle;
    const glm::vec3 v = in.velocity;
    const float speed = glm::length(v);
    const glm::vec3 nose = glm::normalize(in.nose);
    // The tiny z offset keeps the vector from being zero when the nose points straight up or down.
    const glm::vec3 heading = glm::normalize(glm::vec3(in.nose.x, 0.0f, in.nose.z + 0.00001f));
    const glm::vec3 lateral(heading.z, 0.0f, -heading.x);
    const float forwardSpeed = glm::dot(v, heading);
    const float pitch = std::asin(std::clamp(nose.y, -1.0f, 1.0f));
    const float bank = std::atan2(glm::normalize(in.right).y, glm::normalize(in.up).y);
    const float g = in.gravity;

    // 1-6: the inputs, the trim, the heading error and the bank limit.
    const float authority = model.controlAuthority;
    const float cS = std::max(5.0f, model.stallSpeed());
    // A faint touch still counts as water for 0.4 s after lift-off, so a skipping hull does not
    // flip between the two control laws.
    const bool onWater = in.floatSum > 0.05f || (in.floatSum > 0.0f && in.airTime < 0.4f);
    const float height = in.height;
    // An aim shorter than 0.5 counts as none; the nose stands in for it and the heading error
    // becomes 0.
    const glm::vec3 aim = glm::dot(in.aim, in.aim) > 0.25f ? glm::normalize(in.aim) : nose;
    const float bankClamped = std::clamp(bank, -1.2f, 1.2f);
    const float trim = trimAngleOfAttack(model, speed, height, bank, g);
    // Positive when the aim lies on the -x side of a nose pointing to +z; a positive `yaw` below
    // turns that way.
    const float headingError = wrapAngle(headingOf(nose) - headingOf(aim));
    const float rudderYaw = in.rudder * model.rudderYawRate;
    const float bankLimit = steeringBankLimit(model, speed, height);

    float pitchRate = 0.0f;
    float yaw = rudderYaw;
    float targetBank = 0.0f;
    float extraYaw = 0.0f;
    if (onWater) {
        // 7: the take-off attitude on the floats; heading by the aim or the rudder.
        if (forwardSpeed > model.planingStartSpeed) {
            const float rotation = std::clamp((speed - 0.8f * cS) / (0.25f * cS), 0.0f, 1.0f);
            const float t = smoothstep01((in.throttle - 0.4f) / 0.3f);
            // Pitch wanted on the floats: 3.5 degrees with little throttle, and with much throttle
            // 5 degrees rising to 10 between 0.8 and 1.05 times the stall speed.
            float attitude = (smoothstep01(rotation) * 5.0f * t + 3.5f * (1.0f - t) + 5.0f * t) * kDegree;
            if (in.mouseSteering) {
                const float aimed = std::asin(std::clamp(aim.y, -1.0f, 1.0f)) + std::min(0.17f, trim);
                // With low throttle the aim can only lower the nose, and not below 2 degrees; with
                // high throttle it can only raise it.
                attitude = std::min(attitude, std::max(0.0349f, aimed)) * (1.0f - t) + std::max(aimed, attitude) * t;
            }
            pitchRate = std::clamp(2.5f * (attitude - pitch), -model.maxPitchRate, model.maxPitchRate);
        }
        if (in.mouseSteering) {
            // The aim may use at most 70 % of the rudder's yaw rate; the rudder input is added
            // before the sum is limited.
            const float turn = std::clamp(1.2f * headingError, -0.7f, 0.7f) * model.rudderYawRate + rudderYaw;
            yaw = std::clamp(turn, -model.rudderYawRate, model.rudderYawRate);
        }
    } else {
        // 8: in the air.
        const float limit = std::max(bankLimit, 0.12f);
        float bankFromHeading = 0.0f;
        if (model.stalled) {
            // In a stall the aim is ignored and the nose is driven against the sign of the angle
            // of attack to unload the wing.
            pitchRate = model.maxPitchRate * (model.angleOfAttack > 0.0f ? -0.5f : 0.5f);
        } else if (in.mouseSteering) {
            float aimY = aim.y;
            if (height < 15.0f && speed > 0.8f * cS) {
                // Keep the nose out of the ground near the surface.
                const float floor = std::asin(std::min(0.5f, std::max(0.0f, (0.3f * height + 1.2f) / std::max(10.0f, speed))));
                if (std::asin(std::clamp(aimY, -1.0f, 1.0f)) < -floor) aimY = -std::sin(floor);
            }
            const float pathAngle = std::asin(std::clamp(v.y / std::max(1.0f, speed), -1.0f, 1.0f));
            const float nearGround = smoothstep01((height - 1.5f) / 4.5f);
            // The margin to the stall shrinks from 0.079 rad above 6 m to 0.03 rad below 1.5 m,
            // leaving more pitch for the flare.
            const float margin = 0.03f * (1.0f - nearGround) + 0.079f * nearGround;
            const float ceiling = pathAngle + (model.stallAngle() - margin) * std::cos(bankClamped);
            // Adding the trim angle makes the flight path, not the nose, settle on the aim.
            const float aimed = std::asin(std::clamp(aimY, -1.0f, 1.0f)) + trim * std::cos(bankClamped);
            pitchRate = std::clamp(2.5f * (std::min(ceiling, aimed) - pitch), -model.maxPitchRate, model.maxPitchRate);
            extraYaw = 0.5f * std::clamp(headingError, -0.25f, 0.25f);
            bankFromHeading = std::clamp(2.0f * headingError, -limit, limit);
        } else if (speed < 1.15f * cS) {
            // Without mouse steering a slow aircraft lowers its nose to keep its speed.
            pitchRate = -0.3f;
        }
        targetBank = std::clamp(0.3f * in.rudder + bankFromHeading, -limit, limit);
    }

    // 9: never pull into the stall, nor push past the negative one.
    if (pitchRate > 0.0f) {
        pitchRate *= std::clamp(model.liftMargin, 0.0f, 1.0f);
    } else if (pitchRate < 0.0f && !onWater && speed > 8.0f) {
        pitchRate *= std::clamp((model.angleOfAttack - model.negativeStallAngle()) / 0.0524f, 0.0f, 1.0f);
    }

    // 10-11: roll toward the target bank; a coordinated turn in the air.
    const float roll = std::clamp(3.0f * (targetBank - bank), -model.maxRollRate, model.maxRollRate);
    // The yaw rate of a turn without slip, g * tan(bank) / speed: 0.18 rad/s at 0.5 rad and 30
    // m/s. The clamped bank keeps the tangent finite.
    const float coordination = onWater ? 0.0f : std::tan(bankClamped) * g / std::max(15.0f, speed);
    if (onWater) extraYaw = 0.0f;

    // 12: ease toward the target rates by the authority.
    AttitudeResult out;
    // The exponential makes the easing independent of the step length. Fully immersed floats leave
    // 15 % of the response.
    const float blend =
        (1.0f - std::exp(-6.0f * in.dt)) * (1.0f - 0.85f * std::min(in.floatSum, 1.0f)) * authority;
    // The minus signs follow the axes: a positive turn about `lateral` would lower the nose, and
    // one about +y would swing it from +z toward +x.
    const glm::vec3 target = -yaw * in.up - pitchRate * lateral + roll * in.nose -
                             (coordination + extraYaw) * glm::vec3(0.0f, 1.0f, 0.0f);
    glm::vec3 omega = in.angularVelocity + (target - in.angularVelocity) * blend;

    // 13: with weak controls the aircraft turns into its flight path.
    if (!onWater && speed > 3.0f) {
        // Weighted by the authority that is missing, so this takes over as the blend above fades;
        // it reaches full strength at 12 m/s.
        const float vane = (1.0f - std::exp(-2.0f * in.dt)) * std::clamp(speed / 12.0f, 0.0f, 1.0f) * (1.0f - authority);
        omega += (2.0f * glm::cross(nose, v / speed) - omega) * vane;
    }
    out.angularVelocity = omega;

    // 14: the hull's chatter on the water and the stall buffet.
    const float forwardAbs = std::abs(forwardSpeed);
    if (onWater && forwardAbs > 3.0f) {
        const float planing = smoothstep01((forwardAbs - model.planingStartSpeed) /
                                           (1.3f * model.planingFullSpeed - model.planingStartSpeed));
        // Chatter grows to 0.13 where planing starts, then falls to 0.052 once the hull planes
        // fully.
        out.shake = (1.0f - 0.6f * planing) * 0.13f * std::clamp(forwardAbs / model.planingStartSpeed, 0.0f, 1.0f);
    } else if (!onWater && in.airTime > 0.5f && speed > 5.0f && model.liftMargin < 0.6f) {
        out.shake = 0.3f * (1.0f - model.liftMargin / 0.6f);
    }
    return out;
}
