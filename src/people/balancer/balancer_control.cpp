// The balance controller: every physics sub-step it senses the body (centre of
// mass, the feet on the ground, the capture point of a linear inverted pendulum
// and how far that point lies outside the area the feet support), runs the
// state machine (settling, balanced, stepping, falling, down, dead), starts
// stumbles, plans and swings recovery steps whose lengths shrink geometrically
// (or grow, for a wounded stagger), and decides when and why the figure falls.
//
// xz(v) below is (v.x, 0, v.z). The debug lines go to standard output only for
// the balancer the "TS_BAL_LOG" switch names.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "audio/Audio.h"
#include "people/balancer/Balancer.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

// Each sub-step turns fresh measurements into a state and step plan, which the posture and motor
// code then acts on. sense must run first, because the state machine judges the contacts, capture
// point and lean it stores. A stumble leads to startStep, planFoot keeps aiming the swing while it
// runs, and endStep either swaps the feet for another step or calls fall. The feet array, the
// swing variables and the timers carry all of this between sub-steps, so a changed reset in one
// method shows up in the others.
constexpr float kPi = 3.14159265f;

glm::vec3 xz(const glm::vec3& v) { return glm::vec3(v.x, 0.0f, v.z); }
float lengthXz(const glm::vec3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

float wrapAngle(float a) {
    while (a > kPi) a -= 2.0f * kPi;
    while (a < -kPi) a += 2.0f * kPi;
    return a;
}

int footPart(int k) { return k == 0 ? PartLeftFoot : PartRightFoot; }

// A unit horizontal vector, or the fallback.
glm::vec3 horizontalUnitOr(const glm::vec3& v, const glm::vec3& fallback) { return normalizeOr(xz(v), fallback); }

}  // namespace

// ---------------------------------------------------------------------------
// One controller step
// ---------------------------------------------------------------------------
void Balancer::update(World& world, float dt) {
    // Written as !(dt > 0) so that a NaN step is refused too; the swing velocity later divides by
    // dt.
    if (parts[PartPelvis] == nullptr || !(dt > 0.0f)) return;
    counters.t += dt;
    // The floor of 0.5 keeps omega above zero, since the capture point divides by it.
    gravity = std::max(0.5f, -world.physics.gravity().y);
    measure(world);
    if (!borrowed) {
        checkPartIntegrity(world);
        // Measured a second time so that the trunk test and the sensing below work on the body as
        // the integrity check left it.
        measure(world);
    }
    // The order of these calls matters: the state is judged on what was sensed in this step, and
    // the posture and motor strengths then follow the new state, not the previous one.
    if (partConnected[PartPelvis] && partConnected[PartAbdomen] && partConnected[PartChest]) {
        sense(world, dt);
        updateVitals(world, dt);
        updateState(world, dt);
        drivePosture(world, dt);
        applyMotorStrengths(world, dt);
        recordStats(world, dt);
        if (state == BalancerDead) {
            deadTime += dt;
            // The bodies may sleep only after three seconds dead, and the sleepAllowed flag makes
            // the loop over them run once.
            if (deadTime > 3.0f && sleepAllowed == 0.0f) {
                sleepAllowed = 1.0f;
                for (BodyId body : bodies)
                    if (body != kInvalidBodyId) world.physics.setSleepAllowed(body, true);
            }
        }
        return;
    }
    // The trunk came apart: the body goes limp at once.
    die(world);
    // On the first pass die() may have left the state at falling, so the clock restarts here
    // before the state is forced to dead. On later passes the state is already dead and stateTime
    // is left alone.
    if (state != BalancerDead) stateTime = 0.0f;
    state = BalancerDead;
    counters.state = BalancerDead;
    for (int i = 1; i < kBalancerParts; ++i) setStrengths(i, 0.0f, 1.0f, 0.5f);
    applyMotorStrengths(world, dt);
}

// ---------------------------------------------------------------------------
// Sensing
// ---------------------------------------------------------------------------
void Balancer::senseFoot(World& world, int k) {
    BalancerFoot& foot = feet[size_t(k)];
    const int part = footPart(k);
    // Read before the flag is cleared below, because the contact test depends on whether the foot
    // was touching in the last step.
    const bool wasInContact = foot.contact;
    foot.present = partConnected[size_t(part)];
    foot.contact = false;
    // For a missing foot only the flags are updated; its position, axes and ground height keep
    // their last values.
    if (!foot.present) return;
    const glm::vec3 p = partPos[size_t(part)];
    const glm::quat r = partRot[size_t(part)];
    foot.groundPos = xz(p);
    foot.ankle = p + r * jointOffsetInPart(part);
    const glm::vec3 along = xz(r * glm::vec3(0.0f, 0.0f, 1.0f));
    if (glm::dot(along, along) > 1e-10f) {
        foot.forward = glm::normalize(along);
        // The horizontal axis across the foot, positive to the figure's left: a foot facing +z
        // gets +x.
        foot.lateral = glm::vec3(foot.forward.z, 0.0f, -foot.forward.x);
    } else {
        // A foot pointing straight up or down has no heading of its own, so it borrows the pelvis
        // axes.
        foot.forward = forward;
        foot.lateral = lateral;
    }
    foot.yaw = std::atan2(foot.forward.x, foot.forward.z);
    // The probe starts 0.3 above the foot's centre, so a foot slightly sunk into the floor still
    // finds that floor.
    foot.groundHeight = world.terrain.groundBelow(p + glm::vec3(0.0f, 0.3f, 0.0f));
    const glm::mat3 m = glm::mat3_cast(r);
    const glm::vec3 h = partHalfExtents[size_t(part)];
    // The half extents projected on the vertical give the distance from the centre to the lowest
    // corner, so the gap is right for a tilted foot as well. It turns negative when the foot is
    // sunk in.
    foot.gap = p.y - (std::fabs(m[0].y) * h.x + std::fabs(m[1].y) * h.y + std::fabs(m[2].y) * h.z) - foot.groundHeight;
    // The foot must be within about 45 degrees of level. It touches down below 0.03 but lets go
    // only at 0.06, which stops flicker at the threshold. applyAssist clears the flag of a
    // swinging foot, so that foot has to meet the stricter 0.03 to count as landed.
    foot.contact = m[1].y > 0.7f && foot.gap < (wasInContact ? 0.06f : 0.03f);
}

void Balancer::sense(World& world, float dt) {
    // Heading of the pelvis, smoothed into `yaw`.
    const glm::vec3 facing = xz(partRot[PartPelvis] * glm::vec3(0.0f, 0.0f, 1.0f));
    // When the pelvis faces nearly straight up or down its heading is mostly noise, so the last
    // good one is kept.
    if (glm::length(facing) > 0.3f) forward = glm::normalize(facing);
    lateral = glm::vec3(forward.z, 0.0f, -forward.x);
    yaw += std::min(2.0f * dt, 1.0f) * wrapAngle(std::atan2(forward.x, forward.z) - yaw);

    senseFoot(world, 0);
    senseFoot(world, 1);
    const int inContact = int(feet[0].contact) + int(feet[1].contact);
    if (inContact == 0) {
        // With no foot down, the ground under the centre of mass stands in, so comHeight still has
        // a reference.
        groundY = world.terrain.groundBelow(com + glm::vec3(0.0f, 0.3f, 0.0f));
        airTime += dt;
    } else {
        float sum = 0.0f;
        for (const BalancerFoot& foot : feet)
            if (foot.contact) sum += foot.groundHeight;
        groundY = sum / float(inContact);
        airTime = 0.0f;
    }

    // The pendulum and its capture point.
    comHeight = com.y - groundY;
    // The height is clamped so that a crouched or lifted body cannot push the pendulum rate to
    // extremes. With gravity 9.81 and height 1.0 omega is 3.13, and a speed of 0.5 puts the
    // capture point 0.16 ahead of the centre of mass.
    omega = std::sqrt(gravity / std::clamp(comHeight, 0.5f, 1.2f));
    comVelSmooth += (comVel - comVelSmooth) * std::min(30.0f * dt, 1.0f);
    capturePoint = glm::vec3(com.x + comVelSmooth.x / omega, 0.0f, com.z + comVelSmooth.z / omega);
    // While no foot touches, supportPoint keeps its last value; stumbles and falls still take
    // their direction from it.
    if (feet[0].contact && feet[1].contact) {
        supportPoint = 0.5f * (feet[0].groundPos + feet[1].groundPos);
    } else if (feet[0].contact) {
        supportPoint = feet[0].groundPos;
    } else if (feet[1].contact) {
        supportPoint = feet[1].groundPos;
    }
    // In the air supportProjection returns the point itself, which would read as a distance of 0,
    // perfect balance; the fixed 1.0 prevents that.
    captureOut = inContact > 0 ? glm::length(capturePoint - supportProjection(capturePoint, 1.0f, false)) : 1.0f;

    // leanPivot trails the pressed point, moved by applyAssist at a limited speed, so lean does
    // not jump when a foot lands. A centre of mass 1.0 above the pivot and 0.3 to the side gives a
    // lean of 0.29 rad.
    const glm::vec3 pivot(leanPivot.x, groundY, leanPivot.z);
    const float reach = glm::length(com - pivot);
    lean = reach < 1e-5f ? 0.0f : std::acos(std::clamp((com.y - groundY) / reach, -1.0f, 1.0f));
}

// The point of the support area nearest to p: the segment between the feet (or
// one foot) grown by 0.14 x scale along the forward axis and 0.085 x scale
// across it.
glm::vec3 Balancer::supportProjection(const glm::vec3& p, float scale, bool storeFeet) {
    // sense calls this at full scale just to measure; applyAssist calls it with storeFeet to set
    // where each foot presses and its share of the load, using a smaller scale during an unsettled
    // stumble.
    const float halfLength = 0.14f * scale;
    const float halfWidth = 0.085f * scale;
    BalancerFoot& left = feet[0];
    BalancerFoot& right = feet[1];
    if (left.contact && right.contact) {
        const glm::vec3 a = right.groundPos;
        const glm::vec3 ab = left.groundPos - a;
        // s runs from 0 at the right foot to 1 at the left, and the floor on the divisor covers
        // feet standing on the same spot. With feet at x = -0.1 (right) and 0.1 (left), facing +z,
        // the point (0.3, 0, 0.05) gives s = 1 and the result (0.185, 0, 0.05).
        const float s = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-4f), 0.0f, 1.0f);
        const glm::vec3 c = a + s * ab;
        const glm::vec3 d = p - c;
        const float f = std::clamp(glm::dot(d, forward), -halfLength, halfLength);
        const float l = std::clamp(glm::dot(d, lateral), -halfWidth, halfWidth);
        if (storeFeet) {
            left.pressPoint = left.groundPos + f * forward + l * lateral;
            right.pressPoint = right.groundPos + f * forward + l * lateral;
            left.weight = s;
            right.weight = 1.0f - s;
        }
        return c + f * forward + l * lateral;
    }
    if (left.contact || right.contact) {
        // On one foot the rectangle follows that foot's own axes, not the pelvis axes used between
        // two feet.
        BalancerFoot& standing = left.contact ? left : right;
        BalancerFoot& other = left.contact ? right : left;
        const glm::vec3 d = p - standing.groundPos;
        const float f = std::clamp(glm::dot(d, standing.forward), -halfLength, halfLength);
        const float l = std::clamp(glm::dot(d, standing.lateral), -halfWidth, halfWidth);
        const glm::vec3 out = standing.groundPos + f * standing.forward + l * standing.lateral;
        if (storeFeet) {
            standing.pressPoint = out;
            standing.weight = 1.0f;
            other.pressPoint = glm::vec3(0.0f);
            other.weight = 0.0f;
        }
        return out;
    }
    if (storeFeet) {
        for (BalancerFoot& foot : feet) {
            foot.pressPoint = glm::vec3(0.0f);
            foot.weight = 0.0f;
        }
    }
    return p;
}

// ---------------------------------------------------------------------------
// The state machine
// ---------------------------------------------------------------------------
void Balancer::updateState(World& world, float dt) {
    stateTime += dt;
    // This and other tests rely on the enum order: settling, balanced and stepping come before
    // falling, down and dead.
    if (state <= BalancerStepping) {
        counters.upTime += dt;
        // leanTime, sunkTime and airTime must build up without a break, so a single bad sub-step
        // does not bring the figure down.
        leanTime = lean > 0.6f ? leanTime + dt : 0.0f;
        // A borrowed body gets 0.8 s from the start of the clock to come up to height before
        // sinking counts.
        const bool sinking = comHeight < standHeight - 0.3f && !(borrowed && counters.t < 0.8f);
        sunkTime = sinking ? sunkTime + dt : 0.0f;
        // The upward part of the chest's own axis; below 0.5 the chest is tipped more than 60
        // degrees.
        const float chestUp = (partRot[PartChest] * glm::vec3(0.0f, 1.0f, 0.0f)).y;
        if (dead) {
            fall(world, "muerto");
        } else if (leanTime > 0.05f) {
            fall(world, "inclinado");
        } else if (sunkTime > 0.08f) {
            fall(world, "se hundio");
        } else if (airTime > 0.3f) {
            fall(world, "sin apoyo");
        } else if (chestUp < 0.5f) {
            fall(world, "volcado");
        } else if (pain >= 85.0f || bloodFraction <= 0.5f || spineHit) {
            fall(world, "no da mas");
        } else if (strength < 0.35f || !partConnected[PartLeftFoot] || !partConnected[PartRightFoot] ||
                   (borrowed && !input.legsUsable)) {
            fall(world, "no da mas");
        } else if (stun >= 2.4f) {
            fall(world, "aturdido");
        }
    }

    // A fall() above has already changed the state, so the falling case runs within the same step.
    switch (state) {
        case BalancerSettling:
            if (stateTime > 0.35f) {
                state = BalancerBalanced;
                stateTime = 0.0f;
            }
            break;
        case BalancerBalanced: {
            // The capture point must stay outside for more than 0.035 s: at 120 steps a second
            // that is the fifth step in a row.
            outTime = captureOut > 0.03f ? outTime + dt : 0.0f;
            if (outTime > 0.035f) {
                stumble();
            } else if (pushLatched) {
                // A latched push skips that wait if the body really moves; otherwise the pending
                // stagger is dropped with it.
                if (lengthXz(comVel) > 0.2f) {
                    stumble();
                } else {
                    rescuePending = false;
                }
            }
            pushLatched = false;
            break;
        }
        case BalancerStepping: {
            pushLatched = false;
            if (rescuePending) {
                // A wound arrived while stepping: the rest of the stumble is a stagger.
                rescueMode = true;
                rescuePending = false;
                settled = false;
                stepIndex = 0;
                // The step series restarts from the present distance with a ratio above 1. A size
                // of 0.25 gives (0.36 / 0.25)^0.25 = 1.095, which brings the fourth step to 0.36;
                // the clamp keeps larger sizes growing too.
                stepSize0 = std::clamp(glm::length(capturePoint - supportPoint), 0.18f, 0.45f);
                stepRatio = std::clamp(std::pow(0.36f / stepSize0, 0.25f), 1.03f, 1.16f);
            }
            // Below this speed the direction of motion is too uncertain to steer by, so stepDir is
            // left as it is.
            if (lengthXz(comVelSmooth) > 0.3f) {
                const float a = std::min(2.0f * dt, 1.0f);
                stepDir = normalizeOr(a * horizontalUnitOr(comVelSmooth, stepDir) + (1.0f - a) * stepDir, stepDir);
            }
            if (stepping) {
                // The swing: the foot follows a smooth path to the re-planned target.
                stepTime += dt;
                const float phase = stepTime / stepDuration;
                // The target follows the new plan for the first 70 percent of the swing, then
                // freezes so that the foot can land on a steady point.
                if (phase < 0.7f) footTarget += (planFoot(world) - footTarget) * std::min(20.0f * dt, 1.0f);
                float a = std::clamp((stepTime + 0.03f) / stepDuration, 0.0f, 1.0f);
                // A quintic ease whose speed and acceleration are zero at both ends; the 0.03 s
                // added above lets the path lead the foot.
                a = a * a * a * (10.0f - 15.0f * a + 6.0f * a * a);
                // footTarget lies on the ground, while the swing path is for the ankle, hence the
                // shift back and up.
                const glm::vec3 end = footTarget - 0.056f * forward + glm::vec3(0.0f, 0.112f, 0.0f);
                const glm::vec3 previous = swingPos;
                swingPos = swingStart + (end - swingStart) * a;
                const float d = lengthXz(end - swingStart);
                // The foot is lifted 0.07 for a step on the spot, rising to 0.14 for one of 0.4 or
                // longer, highest at mid-swing.
                swingPos.y += (0.07f + 0.07f * std::clamp(d / 0.4f, 0.0f, 1.0f)) * std::sin(std::clamp(phase, 0.0f, 1.0f) * kPi);
                // A foot that is late to land is led further down, up to 0.15, to look for ground
                // lower than planned.
                if (phase > 1.0f) swingPos.y -= std::min((stepTime - stepDuration) * 0.6f, 0.15f);
                swingVel = (swingPos - previous) / dt;
                // Contact is ignored early on, when the foot may still be leaving the floor. At
                // 1.5 times the planned duration the step ends even without contact.
                if ((phase > 0.65f && feet[size_t(swingFoot)].contact) || phase >= 1.5f) endStep(world);
                break;
            }
            sinceStep += dt;
            if (sinceStep < 0.06f) break;
            bool attempted = false;
            // Calm first: past the second step, with the capture point well
            // inside the feet and the body slow, the stumble is caught and no
            // further step starts. Asked only after the next step had begun,
            // this never held, and a sideways stumble stepped on until it fell:
            // the inner foot cannot cross the other, so the capture point stays
            // "beyond" it and every such step made the next one longer.
            if (!rescueMode && counters.steps > 1 && captureOut < 0.005f && lengthXz(comVelSmooth) < 0.15f) settled = true;
            if (!settled || captureOut > 0.03f) {
                const int h = swingFoot;
                // A foot may lift only while the other one stands. If just the planned swing foot
                // touches, the roles swap; if neither does, nothing starts and the calm timer is
                // not advanced.
                if (feet[size_t(1 - h)].contact) {
                    startStep(world);
                } else if (feet[size_t(h)].contact) {
                    swingFoot = 1 - h;
                    startStep(world);
                }
                attempted = true;
            }
            if (attempted || stepping) break;
            calmTime = captureOut < 0.02f && lengthXz(comVelSmooth) < 0.25f ? calmTime + dt : 0.0f;
            if (calmTime > 0.4f) {
                state = BalancerBalanced;
                stateTime = 0.0f;
                outTime = 0.0f;
                counters.regainedBalance = true;
                if (logs()) std::printf("bal: t=%.2f SE RECUPERO en %d pasos\n", counters.t, counters.steps);
            }
            break;
        }
        case BalancerFalling: {
            fallTimer += dt;
            const float low = std::min(partPos[PartPelvis].y, partPos[PartChest].y) - groundY;
            const float pelvisSpeed = parts[PartPelvis] != nullptr ? glm::length(partVel[PartPelvis]) : 0.0f;
            restTime = low < 0.42f && pelvisSpeed < 1.0f ? restTime + dt : 0.0f;
            // The time limit ends the fall of a body that never comes to rest low down, such as
            // one propped against something.
            if (restTime > 0.25f || fallTimer > 3.0f) {
                state = dead ? BalancerDead : BalancerDown;
                stateTime = 0.0f;
                if (partConnected[PartChest]) world.playSound(Sfx::body_fall, partPos[PartChest], 0.7f, 0.08f);
            }
            break;
        }
        case BalancerDown:
            if (dead) {
                state = BalancerDead;
                stateTime = 0.0f;
            }
            break;
        default: break;
    }
}

// ---------------------------------------------------------------------------
// Stumbles and steps
// ---------------------------------------------------------------------------
void Balancer::stumble() {
    counters.stumbles += 1;
    // rescuePending is taken over here before it is cleared below; swapping the two would lose the
    // stagger.
    rescueMode = rescuePending;
    state = BalancerStepping;
    stateTime = 0.0f;
    stepping = 0;
    stepIndex = 0;
    counters.steps = 0;
    counters.regainedBalance = false;
    rescuePending = false;
    settled = false;
    calmTime = 0.0f;
    maxRescueSteps = int32_t(rngMod(rng, 3u)) + 5;

    // Uses the raw velocity, since the smoothed one behind capturePoint lags a sudden shove.
    const glm::vec3 capture(com.x + comVel.x / omega, 0.0f, com.z + comVel.z / omega);
    stepSize0 = std::clamp(glm::length(capture - supportPoint), 0.1f, 0.45f);
    stepDir = normalizeOr(capture - supportPoint, horizontalUnitOr(comVel, forward));
    // The ordinary ratio is chosen so that the fourth step shrinks to 0.05: a size of 0.3 gives
    // 0.639 and steps of 0.19, 0.12, 0.08 and 0.05. The clamp breaks this for very small or large
    // sizes. A stagger instead grows towards 0.36.
    stepRatio = rescueMode ? std::clamp(std::pow(0.36f / stepSize0, 2.0f / 11.0f), 1.03f, 1.16f)
                           : std::clamp(std::pow(0.05f / stepSize0, 0.25f), 0.45f, 0.82f);

    // The foot further back along the stumble swings; a foot off the ground
    // cannot be the one that stays.
    const float back1 = glm::dot(feet[1].groundPos - capturePoint, stepDir);
    const float back0 = glm::dot(feet[0].groundPos - capturePoint, stepDir);
    swingFoot = back1 < back0 ? 1 : 0;
    if (!feet[size_t(1 - swingFoot)].contact && feet[size_t(swingFoot)].contact) swingFoot = 1 - swingFoot;
    // Already beyond the pause between steps, so the first step can start without waiting.
    sinceStep = 1.0f;
    if (logs())
        std::printf("bal: t=%.2f TRASTABILLA S0=%.2f rho=%.2f %s\n", counters.t, stepSize0, stepRatio,
                    rescueMode ? "(no llega)" : "");
}

void Balancer::startStep(World& world) {
    stepIndex += 1;
    stepLength = stepSize0 * std::pow(stepRatio, float(stepIndex));
    // A step this short ends the series: with length 0 the foot is aimed at the predicted capture
    // point itself.
    if (!rescueMode && stepLength < 0.05f) {
        stepLength = 0.0f;
        settled = true;
    }
    const float e = glm::length(capturePoint - feet[size_t(1 - swingFoot)].groundPos);
    // The further the capture point is from the stance foot, the quicker the swing: 0.27 s up to a
    // distance of 0.3, 0.235 s at 0.375 and 0.2 s from 0.45.
    const float g = std::clamp((e - 0.3f) / 0.15f, 0.0f, 1.0f);
    stepDuration = 0.27f * (1.0f - g) + 0.2f * g;
    stepTime = 0.0f;
    swingStart = feet[size_t(swingFoot)].ankle;
    // planFoot reads stepLength, stepDuration and stepTime, so all three must be set before this
    // call.
    footTarget = planFoot(world);
    swingPos = swingStart;
    swingVel.x = swingVel.z = 0.0f;
    stepping = 1;
}

glm::vec3 Balancer::planFoot(World& world) {
    const float side = swingFoot == 0 ? 1.0f : -1.0f;
    const float r = std::max(0.04f, stepDuration - stepTime);
    // The capture point runs away from the stance foot by exp(omega * time). With omega 3.13 and
    // 0.27 s left, 0.1 becomes 0.23. The foot is then placed stepLength short of that point, and
    // the cap limits the prediction.
    const float c = std::min(std::exp(omega * r), 3.5f);
    const glm::vec3 stance = feet[size_t(1 - swingFoot)].groundPos;
    const glm::vec3 v = (capturePoint - stance) * c - stepLength * stepDir;
    const float w = std::clamp(glm::dot(v, forward), -0.36f, 0.58f);
    // Multiplying by side makes outward positive for both feet. The minimum of 0.16 keeps the
    // swing foot on its own side of the stance foot: a left foot wanted at 0.05 gets 0.11, then
    // 0.16.
    const float u = side * std::clamp(side * glm::dot(v, lateral) + 0.06f, 0.16f, 0.42f);
    glm::vec3 target = stance + w * forward + u * lateral;

    // Within reach of the swing hip at touchdown.
    const int hip = swingFoot == 0 ? PartLeftThigh : PartRightThigh;
    // The hip is moved on by the time left in the swing, because the reach that matters is the one
    // at landing.
    const glm::vec3 h = partPos[PartPelvis] + partRot[PartPelvis] * jointOffsetFromParent(hip) + r * xz(comVelSmooth);
    const glm::vec3 reach = xz(target - h);
    const float distance = glm::length(reach);
    if (distance > 0.5f) {
        const glm::vec3 onCircle = xz(h) + reach * (0.5f / distance);
        target.x = onCircle.x;
        target.z = onCircle.z;
    }
    target.y = world.terrain.groundBelow(glm::vec3(target.x, com.y, target.z));
    // Ground too far below or above the present level is not stepped onto; the foot aims at the
    // current height instead.
    if (target.y < groundY - 0.5f || target.y > groundY + 0.35f) target.y = groundY;
    return target;
}

void Balancer::endStep(World& world) {
    counters.totalSteps += 1;
    counters.steps += 1;
    const BalancerFoot& foot = feet[size_t(swingFoot)];
    world.playImpactSound(glm::vec3(foot.groundPos.x, foot.groundHeight, foot.groundPos.z), lengthXz(comVelSmooth) + 1.0f);
    // How far the capture point still lies past the landed foot along the stumble; zero if the
    // foot got beyond it.
    const float beyond = std::max(0.0f, glm::dot(capturePoint - foot.groundPos, stepDir));
    if (logs())
        std::printf("bal: t=%.2f paso %d (pie %d) beta=%.2f b+=%.2f largo=%.2f v=%.2f\n", counters.t, counters.steps,
                    swingFoot, stepLength, beyond, glm::length(feet[0].groundPos - feet[1].groundPos),
                    lengthXz(comVelSmooth));
    // If the step caught less than planned, the series is rescaled so that the current index
    // matches what is left. With ratio 0.64, index 2 and 0.2 beyond, the size becomes 0.49 and the
    // next step 0.2 * 0.64 = 0.13.
    if (!settled && beyond > stepLength + 0.06f)
        stepSize0 = std::clamp(beyond / std::pow(stepRatio, float(stepIndex)), 0.1f, 0.6f);
    stepping = 0;
    sinceStep = 0.0f;
    calmTime = 0.0f;
    swingFoot = 1 - swingFoot;

    if (counters.steps >= 12) {
        fall(world, "demasiados pasos");
        return;
    }
    float limit = 0.62f;
    if (rescueMode) {
        if (counters.steps >= maxRescueSteps) {
            fall(world, "se le aflojan las piernas");
            return;
        }
        limit = 0.46f;
    }
    // An ordinary stumble fails past 0.62. A stagger fails past 0.62 at any step, but past 0.46
    // only from its fifth step on.
    if (beyond > limit && (!rescueMode || counters.steps > 4 || beyond > 0.62f)) fall(world, "no llego con el pie");
}

// ---------------------------------------------------------------------------
// Falling and dying
// ---------------------------------------------------------------------------
void Balancer::fall(World&, const char* reason) {
    // Only an upright figure can start to fall, so repeated calls do nothing and the first reason
    // stands.
    if (state > BalancerStepping) return;
    if (logs())
        std::printf("bal: t=%.2f CAE (%s) pasos=%d lean=%.2f z=%.2f dOut=%.2f\n", counters.t, reason, counters.steps, lean,
                    comHeight, captureOut);
    counters.fallAt = counters.t;
    counters.stepsAtFall = counters.steps;
    counters.regainedBalance = false;
    counters.handsDownAt = counters.chestDownAt = counters.headDownAt = counters.pelvisDownAt = -1.0f;
    // The direction comes from the motion, else from the offset of the centre of mass from the
    // support, else from the facing.
    fallDir = horizontalUnitOr(comVelSmooth, horizontalUnitOr(xz(com) - supportPoint, forward));
    fallTimer = restTime = 0.0f;
    handDown = {false, false};
    handDownTime = {0.0f, 0.0f};
    state = BalancerFalling;
    stateTime = 0.0f;
}

void Balancer::die(World& world) {
    // Makes death happen once, so the sound is not repeated when update calls this every step for
    // a broken trunk.
    if (dead) return;
    dead = true;
    deadTime = 0.0f;
    // Here fall() acts only on an upright figure. One already falling or down keeps its state, and
    // updateState moves it to dead once it sees the flag.
    if (state != BalancerDown) fall(world, "muerto");
    if (partConnected[PartChest]) world.playSound(Sfx::body_fall, partPos[PartChest], 0.5f, 0.08f);
    if (!borrowed) {
        for (VoxelObject* part : parts)
            if (part != nullptr) part->loosePiece = true;
    }
}
