// Gait, movement and pose: a standing animal is a puppet, not a simulated body.
//
// Each tick the brain (or a rider) sets `wantedHeading` and `wantedSpeed`;
// `updateGait` turns and moves the ground `position`, picks a gait, runs the
// four legs' step cycle and keeps every foot on the terrain; `solvePose` then
// places the 17 parts (body heights and bob, the bend in turns, each leg by a
// two-bone reach from hip to foot, neck, head, tail) and the rider's seat.
#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "animals/Quadruped.h"
#include "voxel/FxRandom.h"
#include "world/World.h"

namespace {

constexpr float kPi = 3.14159265f;
const glm::vec3 kUp(0.0f, 1.0f, 0.0f);

// One row per gait. A leg is in the air while the fractional part of its phase plus `gaitPhase` is
// below `swingShare`. In the trot row legs 0 and 3, a diagonal pair, share phase 0, and legs 1 and
// 2 share 0.5, so the pairs swing in turn.
struct GaitRow {
    float speedBelow;  // × walk or trot speed; the gallop has no limit
    float phase[4];
    float stride, lift, swingShare, bob;  // × rearHeight but the share
};

// The rows must stay in the order of the gait constants, because `updateGait` and `solvePose`
// index this table with `gait`.
const GaitRow kGaits[3] = {
    {1.6f, {0.0f, 0.5f, 0.75f, 0.25f}, 1.0f, 0.1f, 0.35f, 0.008f},
    {1.5f, {0.0f, 0.5f, 0.5f, 0.0f}, 1.5f, 0.17f, 0.45f, 0.02f},
    {0.0f, {0.0f, 0.12f, 0.58f, 0.46f}, 2.7f, 0.26f, 0.55f, 0.055f},
};

// Brings an angle into (-pi, pi]. A turn from heading 3.0 to -3.0 gives -6.0, which becomes about
// 0.28, so the animal turns the short way round.
float wrapAngle(float a) {
    while (a > kPi) a -= 2.0f * kPi;
    while (a <= -kPi) a += 2.0f * kPi;
    return a;
}

// Built on floor, so negative input also lands in 0..1: -0.25 gives 0.75. The phase easing relies
// on this when it moves a phase back past zero.
float fract(float x) { return x - std::floor(x); }
float smoothstep01(float x) { return x * x * (3.0f - 2.0f * x); }

// Expects a unit vector. The X axis is the partner unless `v` lies close to it; then Z is used, so
// the cross product never comes near zero length.
glm::vec3 anyPerpendicular(const glm::vec3& v) {
    const glm::vec3 c = std::abs(v.x) < 0.9f ? glm::cross(v, glm::vec3(1.0f, 0.0f, 0.0f)) : glm::cross(v, glm::vec3(0.0f, 0.0f, 1.0f));
    return glm::normalize(c);
}

// The axes must be perpendicular unit vectors in right-handed order, as they become the columns of
// a rotation matrix. The final normalize takes out rounding drift.
glm::quat fromAxes(const glm::vec3& x, const glm::vec3& y, const glm::vec3& z) {
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

glm::vec3 flat(const glm::vec3& v) { return {v.x, 0.0f, v.z}; }

}  // namespace

// A vector too short to have a direction yields the fallback as given, without normalizing it, so
// callers pass one that is already of unit length.
glm::vec3 quadNormalizeOr(const glm::vec3& v, const glm::vec3& fallback) {
    const float l = glm::length(v);
    return l > 0.0001f ? v / l : fallback;
}

// Turns local +Y exactly onto `direction`; `hint` only settles the roll, with local +Z facing the
// hint's side. If the two are parallel the roll is arbitrary but the rotation is still valid.
glm::quat quadUpRotation(const glm::vec3& direction, const glm::vec3& hint) {
    const glm::vec3 y = quadNormalizeOr(direction, kUp);
    glm::vec3 x = glm::cross(y, hint);
    x = glm::length(x) < 0.001f ? anyPerpendicular(y) : glm::normalize(x);
    return fromAxes(x, y, glm::cross(x, y));
}

// Turns local +Z exactly onto `direction`, while `up` is followed only as far as it is
// perpendicular to it. Body, neck, head and tail use this; leg bones run along Y and use
// `quadUpRotation`.
glm::quat quadForwardRotation(const glm::vec3& direction, const glm::vec3& up) {
    const glm::vec3 z = quadNormalizeOr(direction, glm::vec3(0.0f, 0.0f, 1.0f));
    glm::vec3 x = glm::cross(up, z);
    x = glm::length(x) < 0.001f ? anyPerpendicular(z) : glm::normalize(x);
    return fromAxes(x, glm::cross(z, x), z);
}

// Legs 0 and 1 are the front pair, and 0 and 2 are on the `side()` side. The point is measured
// from the ground root, so it is the spot to step around, not the raised hip joint that
// `solvePose` computes.
glm::vec3 Quadruped::hipPoint(int leg) const {
    const float along = leg < 2 ? 0.5f : -0.5f;
    const float across = (leg == 0 || leg == 2) ? 1.0f : -1.0f;
    return position + forward() * (along * species->bodyLength) + side() * (across * species->halfTrack);
}

// The search starts one unit above the animal's present height, jump included, so that rising
// ground within that unit is found while a roof higher up is not taken for the floor.
float Quadruped::groundUnder(const World& world, float x, float z) const {
    return world.terrain.groundBelow(glm::vec3(x, position.y + jumpHeight + 1.0f, z));
}

// Ignored in the air, when limp and when dead. The starting speed is kept beside the changing one
// because `updateGait` divides by it to tell how far the flight has come.
void Quadruped::jump(float upSpeed) {
    if (jumping || limp || dead) return;
    jumpStartVelocity = jumpVelocity = upSpeed;
    jumping = true;
    jumpHeight = 0.01f;
}

// Tests run from the map edge and deep water, through the step just ahead, to a ray along the
// whole distance. Terrain is sampled at most 1.2 ahead, so a fast animal is not stopped by a rise
// it has yet to reach.
bool Quadruped::isBlocked(const World& world, const glm::vec3& dir, float dist) const {
    const QuadSpecies& s = *species;
    const glm::vec3 p = position + dir * dist;
    const float edge = world.scenario.halfMapSize - 2.0f;
    if (std::abs(p.x) > edge || std::abs(p.z) > edge) return true;
    if (world.water.depthAt(p.x, p.z) > 0.45f) return true;
    const glm::vec3 n = position + dir * std::min(dist, 1.2f);
    // The height of a step the animal can take: a front height of 0.5 gives 0.4, and 1.5 is capped
    // at 0.55. Jump height is added, so a leap clears what a walk cannot.
    const float step = std::min(0.8f * std::max(s.frontHeight, 0.3f), 0.55f) + jumpHeight;
    if (world.terrain.isSolidAt(glm::vec3(n.x, position.y + step, n.z))) return true;
    const float ground = groundUnder(world, n.x, n.z);
    // Tall animals need a metre of headroom over the ground they step onto: read
    // from their own height, a tree's lowest leaves one voxel above a rise looked
    // clear, and the animal walked in with its back in them and could not get out.
    const float bodyBase = std::max(position.y + jumpHeight, ground);
    if (s.frontHeight > 0.8f && world.terrain.isSolidAt(glm::vec3(n.x, bodyBase + 1.0f, n.z))) return true;
    // On foot, ground more than 0.7 up or down blocks. In a jump only a rise counts, and it may
    // exceed the jump height by 0.35; drops are allowed.
    if (jumping ? ground - position.y > jumpHeight + 0.35f : std::abs(ground - position.y) > 0.7f) return true;
    const glm::vec3 body = position + kUp * (0.75f * s.frontHeight + jumpHeight);
    // The ray follows the slope, so a passable hill does not read as a wall. The clamp limits the
    // tilt: over a distance of 1.3 the far end moves at most 1.04 up or down.
    const float rise = std::clamp(groundUnder(world, p.x, p.z) - position.y, -0.8f * dist, 0.8f * dist);
    const glm::vec3 far(p.x, body.y + dir.y * dist + rise, p.z);
    const glm::vec3 ray = far - body;
    const float length = glm::length(ray);
    if (length < 1e-4f) return false;
    RayHit hit;
    return world.physics.rayCast(body, ray / length, length, hit, BodyFilter{}, RayMask::StaticOnly);
}

// Ends a step. The foot state is settled first, since the early return below only skips sounds. A
// progress of -1 marks a foot on the ground, which `solvePose` reads as no tilt.
void Quadruped::plantFoot(World& world, int leg, const glm::vec3& target) {
    const size_t L = size_t(leg);
    footPlanted[L] = footPos[L] = target;
    swinging[L] = forcedStep[L] = false;
    swingProgress[L] = -1.0f;
    const glm::vec3 player = world.playerPosition();
    const float d = glm::distance(player, target);
    const glm::vec3 f = forward();
    if (gait >= GaitTrot && d < 60.0f) {
        FxRng& fx = fxRng();
        for (int i = 0; i < (gait == GaitGallop ? 2 : 1); ++i) {
            const glm::vec3 v(rngRange(fx, -0.6f, 0.6f), rngRange(fx, 0.5f, 1.3f), rngRange(fx, -0.6f, 0.6f));
            world.particles.spawnParticle(target + glm::vec3(0.0f, 0.05f, 0.0f), v - f * speed * 0.08f,
                                          glm::vec3(0.52f, 0.47f, 0.4f), rngRange(fx, 0.05f, 0.1f), false, -0.03f, false,
                                          rngRange(fx, 0.5f, 1.2f));
        }
    }
    // All four legs share the cooldown, so two trotting feet that land together make one sound
    // instead of two.
    if (stepSoundCooldown > 0.0f || d >= 28.0f) return;
    const float volume = gait == GaitWalk ? 0.15f : gait == GaitTrot ? 0.3f : 0.5f;
    world.playSound(Sfx::step_dirt, target, volume, 0.2f);
    if (gait >= GaitTrot && species->stepSound >= 0)
        world.playSound(Sfx(species->stepSound), target, gait == GaitTrot ? 0.4f : 0.6f, 0.15f);
    stepSoundCooldown = 0.07f;
}

// The steps depend on their order: turning sets the direction of the move, the move sets the
// ground height, and speed then picks the gait that drives the legs. A jumping animal leaves
// before the ground stepping.
void Quadruped::updateGait(World& world, float dt) {
    const QuadSpecies& s = *species;

    // 1. Turning.
    const float limit = speed < 0.3f ? 1.8f : 3.0f;
    // The turn is capped at 1.8 rad/s when nearly still and 3.0 when moving: with a dt of 0.02
    // that is 0.036 or 0.06 rad per tick.
    const float turn = std::clamp(wrapAngle(wantedHeading - heading), -limit * dt, limit * dt);
    heading = wrapAngle(heading + turn);
    // A smoothed share of the allowed turn, from -1 to 1, rather than an angle. `solvePose` bends
    // the body with it, so the easing keeps the spine from snapping.
    turnRate += ((turn / std::max(dt, 0.0001f)) / limit - turnRate) * std::min(6.0f * dt, 1.0f);

    // 2. Speed.
    const float cap = anyLegBroken() ? 0.0f : 1.0f - 0.5f * std::min(pain / 60.0f, 1.0f);
    // Pain slows the animal: 30 leaves 75% of the wanted speed, and 60 or more leaves half. A
    // broken leg makes the target zero.
    const float target = cap * wantedSpeed;
    // Braking is quicker than speeding up, and min and max stop either change from overshooting
    // the target.
    speed = target > speed ? std::min(target, speed + 6.5f * dt) : std::max(target, speed - 9.0f * dt);

    // 3. Moving.
    const glm::vec3 f = forward();
    if (speed > 0.05f) {
        // The look-ahead grows with speed: at 5 it checks 1.3 ahead, at 1 only 0.82. A blocked
        // animal loses all its speed at once rather than sliding along the obstacle.
        if (isBlocked(world, f, 0.12f * speed + 0.7f)) {
            speed = 0.0f;
            blockedTimer = 0.6f;
        } else {
            position += f * speed * dt;
            const float ground = groundUnder(world, position.x, position.z);
            // The root is about to snap to new ground, so the jump height gives up the same amount
            // and the body keeps its height in the world. If the ground rises by 0.3, a jump
            // height of 0.8 becomes 0.5.
            if (jumping) jumpHeight = std::max(jumpHeight - (ground - position.y), 0.0f);
            position.y = ground;
        }
    }

    // 4. Jump flight.
    if (jumping) {
        // A jump at speed 5 peaks about 1 unit up and lasts about 0.8 s on level ground.
        jumpVelocity -= 12.5f * dt;
        jumpHeight += jumpVelocity * dt;
        // Landing also requires falling. Rising ground can press the height to zero just after
        // take-off, and that must not end the jump.
        if (jumpHeight <= 0.0f && jumpVelocity < 0.0f) {
            jumpHeight = 0.0f;
            jumping = false;
            for (int leg = 0; leg < kQuadLegs; ++leg) {
                const glm::vec3 at = footPos[size_t(leg)];
                const glm::vec3 ground(at.x, groundUnder(world, at.x, at.z), at.z);
                // Each foot goes straight down from where it hangs. `plantFoot` is not used here,
                // so landing makes one thud and one puff of dust rather than four steps.
                footPlanted[size_t(leg)] = footPos[size_t(leg)] = ground;
                swinging[size_t(leg)] = forcedStep[size_t(leg)] = false;
                swingProgress[size_t(leg)] = -1.0f;
            }
            // The landing borrows the flinch to make the legs give: 0.45 lowers the body target by
            // 4.5% of the rear height, and it fades in `updateLife`.
            flinch = std::max(flinch, 0.45f);
            world.playSound(Sfx::body_fall, position, 0.5f, 0.15f);
            FxRng& fx = fxRng();
            for (int i = 0; i < 6; ++i) {
                const glm::vec3 at = position + glm::vec3(rngRange(fx, -0.4f, 0.4f), 0.05f, rngRange(fx, -0.4f, 0.4f));
                const glm::vec3 v(rngRange(fx, -1.0f, 1.0f), rngRange(fx, 0.4f, 1.2f), rngRange(fx, -1.0f, 1.0f));
                world.particles.spawnParticle(at, v, glm::vec3(0.52f, 0.47f, 0.4f), rngRange(fx, 0.05f, 0.1f), false,
                                              -0.03f, false, rngRange(fx, 0.5f, 1.1f));
            }
        }
    }

    // 5. Gait and phases.
    gait = speed < kGaits[0].speedBelow * s.walkSpeed ? GaitWalk
           : speed < kGaits[1].speedBelow * s.trotSpeed ? GaitTrot
                                                        : GaitGallop;
    // With a walk speed of 1.2 and a trot speed of 3, the walk holds below 1.92, the trot below
    // 4.5 and the gallop from there on.
    const GaitRow& row = kGaits[gait];
    for (int leg = 0; leg < kQuadLegs; ++leg) {
        float d = row.phase[leg] - legPhase[size_t(leg)];
        // Takes the shorter way round the cycle: from 0.9 to 0.1 the difference of -0.8 becomes
        // +0.2. The legs thus drift into a new gait's rhythm without jumping.
        d -= std::round(d);
        legPhase[size_t(leg)] = fract(legPhase[size_t(leg)] + d * std::min(5.0f * dt, 1.0f));
    }
    const float stride = row.stride * s.rearHeight;
    const float lift = row.lift * s.rearHeight;
    // The cycle advances by distance, not time, so the step rate matches the ground covered. At
    // speed 3 with a stride of 1.5, a tick of 0.02 s adds 0.04 of a cycle.
    if (speed > 0.15f) gaitPhase = fract(gaitPhase + speed * dt / stride);

    // 6. Legs in the air.
    if (jumping) {
        // Flight progress read from the vertical speed: 0 at take-off, 0.5 at the top, 1 when
        // falling as fast as the jump began.
        const float D = std::clamp(0.5f - 0.5f * jumpVelocity / std::max(jumpStartVelocity, 0.1f), 0.0f, 1.0f);
        const float k = std::min(14.0f * dt, 1.0f);
        for (int leg = 0; leg < kQuadLegs; ++leg) {
            const size_t L = size_t(leg);
            const glm::vec3 hip = hipPoint(leg);
            // The planted points keep following the ground under the hips during flight, because
            // `solvePose` takes its body heights from them.
            footPlanted[L] = glm::vec3(hip.x, groundUnder(world, hip.x, hip.z), hip.z);
            const bool front = leg < 2;
            const float a = front ? 0.1f * (1.0f - D) + 0.6f * D : 0.1f * D - 0.45f * (1.0f - D);
            const float h = front ? 0.55f : 0.4f;
            // The tuck of the legs: front feet stay fully raised until progress 0.4 and are down
            // by 0.85, ready to land first, while the rear feet rise and fall around the top.
            const float g = front ? 1.0f - smoothstep01(std::clamp((D - 0.4f) / 0.45f, 0.0f, 1.0f)) : std::sin(kPi * D);
            // The foot is first carried along with the body, so the easing below only has to close
            // the gap to the pose and does not trail behind at speed.
            footPos[L] += f * speed * dt;
            const glm::vec3 aim = footPlanted[L] + f * (s.rearHeight * a) + kUp * (s.rearHeight * h * g);
            footPos[L] += (aim - footPos[L]) * k;
            // Halved because `solvePose` tilts the foot by the sine of pi times this value: a full
            // tuck gives 0.5 and so the largest tilt.
            swingProgress[L] = g * 0.5f;
            swinging[L] = forcedStep[L] = false;
        }
        return;
    }

    // 7. Legs on the ground.
    const bool moving = speed > 0.15f;
    bool correcting = false;
    for (const bool step : forcedStep) correcting = correcting || step;
    int remembered = -1;
    // A standing foot may stray 17% of the rear height from its hip before it is moved; with a
    // rear height of 1 that is 0.17.
    float farthest = 0.17f * s.rearHeight;
    const float legLength = 2.0f * (halfExtents[5].y + halfExtents[6].y + halfExtents[7].y);
    for (int leg = 0; leg < kQuadLegs; ++leg) {
        const size_t L = size_t(leg);
        const glm::vec3 hip = hipPoint(leg);
        const glm::vec3 hipGround(hip.x, groundUnder(world, hip.x, hip.z), hip.z);
        // Half the distance the body covers during stance, so the body passes over the foot
        // midway. Walking with a rear height of 1 this is 1.0 × 0.65 × 0.5 = 0.325.
        const float reach = moving ? (stride / std::max(speed, 0.2f)) * (1.0f - row.swingShare) * speed * 0.5f : 0.0f;
        const glm::vec3 ahead = hipGround + f * reach;
        const glm::vec3 target(ahead.x, groundUnder(world, ahead.x, ahead.z), ahead.z);
        const float c = fract(legPhase[L] + gaitPhase);

        if (forcedStep[L]) {
            // A forced step runs on time, not on the cycle: 0.16 s on the move, 0.28 s standing.
            // It comes before the phase test, so the cycle cannot restart it midway.
            swingProgress[L] = std::max(swingProgress[L], 0.0f) + dt / (moving ? 0.16f : 0.28f);
            if (swingProgress[L] >= 1.0f) {
                plantFoot(world, leg, target);
            } else {
                const float p = swingProgress[L];
                footPos[L] = glm::mix(footLift[L], target, smoothstep01(p)) + kUp * (std::sin(kPi * p) * 0.8f * lift);
                footTarget[L] = target;
            }
            continue;
        }
        if (moving && c < row.swingShare) {
            if (!swinging[L]) {
                swinging[L] = true;
                // The lift-off point is stored once per swing. The target, by contrast, is
                // recomputed each tick, so a foot in the air follows turns and changing ground.
                footLift[L] = footPlanted[L];
            }
            const float p = c / row.swingShare;
            swingProgress[L] = p;
            footPos[L] = glm::mix(footLift[L], target, smoothstep01(p)) + kUp * (std::sin(kPi * p) * lift);
            footTarget[L] = target;
            continue;
        }
        if (swinging[L]) {
            if (moving) {
                plantFoot(world, leg, target);
            } else {
                swinging[L] = false;
                // The animal stopped with this foot in the air. The cycle no longer advances, so
                // the rest of the swing is handed to a timed step that goes on from the progress
                // reached.
                forcedStep[L] = true;
                swingProgress[L] = std::max(swingProgress[L], 0.0f);
            }
            continue;
        }
        // Stance: the foot stays where it was planted.
        maxStretch = std::max(maxStretch, glm::length(flat(footPos[L] - footPlanted[L])));
        // The stretch is measured just above, before this line puts the foot back on its planted
        // point and removes the difference.
        footPos[L] = footPlanted[L];
        swingProgress[L] = -1.0f;
        if (!moving) {
            const float d = glm::length(flat(footPlanted[L] - hip));
            // Raising the bar with each find leaves the foot that is farthest out, and only that
            // one is corrected.
            if (d > farthest) {
                farthest = d;
                remembered = leg;
            }
        } else if (glm::distance(footPlanted[L], hip) > 0.72f * legLength) {
            // On the move, a foot left too far from its hip, as in a sharp turn, steps at once
            // instead of waiting for its turn in the cycle.
            forcedStep[L] = true;
            footLift[L] = footPlanted[L];
            swingProgress[L] = 0.0f;
        }
    }
    // A standing animal shifts one foot at a time: no new step begins while one was under way at
    // the start of the leg pass.
    if (!moving && !correcting && remembered >= 0) {
        forcedStep[size_t(remembered)] = true;
        footLift[size_t(remembered)] = footPlanted[size_t(remembered)];
        swingProgress[size_t(remembered)] = 0.0f;
    }
}

// Reads the foot state left by `updateGait` and fills `pose`, but also updates the eased hip
// heights and `seat`. A dt of zero or less makes the heights snap straight to their targets.
void Quadruped::solvePose(World&, float dt, QuadPose& pose) {
    const QuadSpecies& s = *species;
    const float k = dt <= 0.0f ? 1.0f : std::min(14.0f * dt, 1.0f);
    const glm::vec3 f = forward();

    // 1. Body heights.
    const float dip = s.rearHeight * (0.1f * flinch + 0.05f * std::clamp(speed / std::max(s.runSpeed, 0.1f), 0.0f, 1.0f));
    const float rearFeet = 0.5f * (footPlanted[2].y + footPlanted[3].y);
    const float frontFeet = 0.5f * (footPlanted[0].y + footPlanted[1].y);
    // Front and rear ease separately towards the mean height of their own feet, so on a slope the
    // body pitches with no extra work.
    rearHipY += (rearFeet + s.rearHeight - dip - rearHipY) * k;
    frontHipY += (frontFeet + s.frontHeight - dip - frontHipY) * k;

    // 2. Bob and pitch.
    const float amplitude = kGaits[gait].bob * s.rearHeight;
    // Walk and trot bob twice per cycle and the gallop once. In the gallop the rear is shifted by
    // 2.4 rad against the front, which makes the body rock.
    const float a = gaitPhase * 2.0f * kPi * (gait == GaitGallop ? 1.0f : 2.0f);
    const float rearBob = std::sin(a + (gait == GaitGallop ? 2.4f : 0.0f)) * amplitude * std::min(speed, 1.0f);
    const float frontBob = std::sin(a) * amplitude * std::min(speed, 1.0f);
    // Tilts the body in a jump, front up while rising and down while falling. A vertical speed of
    // 3 moves each end by 0.105 of the rear height.
    const float W = jumping ? std::clamp(0.035f * jumpVelocity, -0.12f, 0.14f) * s.rearHeight : 0.0f;
    glm::vec3 R = position - f * (0.5f * s.bodyLength);
    R.y = rearHipY + rearBob + jumpHeight - W;
    glm::vec3 F = position + f * (0.5f * s.bodyLength);
    F.y = frontHipY + frontBob + jumpHeight + W;

    // 3. Body.
    const glm::vec3 d = quadNormalizeOr(F - R, f);
    const glm::quat B = quadForwardRotation(d, kUp);
    const glm::vec3 Bx = B * glm::vec3(1, 0, 0), By = B * glm::vec3(0, 1, 0);
    const glm::quat rearRot = B * glm::angleAxis(-0.14f * turnRate, glm::vec3(0, 1, 0));
    const glm::quat chestRot = B * glm::angleAxis(0.14f * turnRate, glm::vec3(0, 1, 0));
    // The joint in the spine. Both body halves are laid out from this point, so they stay joined
    // however far the turn twists them apart, up to 0.28 rad in all.
    const glm::vec3 M = 0.5f * (R + F) + By * (0.25f * s.bodyHeight);
    pose.rotation[QuadRear] = rearRot;
    pose.centre[QuadRear] = M - rearRot * glm::vec3(0, 0, 1) * halfExtents[QuadRear].z;
    pose.joint[QuadRear] = M;
    pose.rotation[QuadChest] = chestRot;
    pose.centre[QuadChest] = M + chestRot * glm::vec3(0, 0, 1) * halfExtents[QuadChest].z;
    pose.joint[QuadChest] = M;
    seat = M + By * (0.5f * s.bodyHeight) + chestRot * glm::vec3(0, 0, 1) * (0.12f * s.bodyLength);

    // 4. Legs by a two-bone reach.
    for (int leg = 0; leg < kQuadLegs; ++leg) {
        const size_t L = size_t(leg);
        const int upper = quadLegPart(leg, 0), lower = upper + 1, foot = upper + 2;
        const bool front = leg < 2;
        const glm::vec3 hip = (front ? F : R) + Bx * ((leg == 0 || leg == 2) ? s.halfTrack : -s.halfTrack);
        glm::vec3 P = footPos[L] + glm::vec3(0.0f, jumpHeight, 0.0f);
        const float t = swingProgress[L] >= 0.0f ? 0.75f * std::sin(kPi * swingProgress[L]) : 0.0f;
        // The axis from toe to ankle. In mid-swing it leans backwards by about 37 degrees, so the
        // foot trails; a planted foot stands upright.
        const glm::vec3 n = glm::normalize(glm::vec3(-t * std::sin(heading), 1.0f, -t * std::cos(heading)));
        const float footLen = 2.0f * halfExtents[size_t(foot)].y;
        glm::vec3 A = P + n * footLen;
        const float l1 = 2.0f * halfExtents[size_t(upper)].y, l2 = 2.0f * halfExtents[size_t(lower)].y;
        const float raw = glm::length(A - hip);
        // Keeps the two bones able to reach. If the foot is too far, ankle and toe are pulled back
        // along the line to the hip for this pose only; `footPos` stays as it was.
        const float e = std::clamp(raw, 0.05f, l1 + l2 - 0.002f);
        const glm::vec3 line = quadNormalizeOr(A - hip, -kUp);
        if (e != raw) {
            A = hip + line * e;
            P = A - n * footLen;
        }
        // The law of cosines gives the hip angle. With both bones 0.5 long and a reach of 0.8,
        // cosine is 0.8 and sine 0.6, so the knee sits 0.4 along the line and 0.3 out from it.
        const float cosA = std::clamp((e * e + l1 * l1 - l2 * l2) / (2.0f * l1 * e), -1.0f, 1.0f);
        const float sinA = std::sqrt(std::max(1.0f - cosA * cosA, 0.0f));
        const glm::vec3 wantBend = front ? f : -f;
        // Only the part of the bend direction across the line is kept, so the upper bone keeps its
        // exact length. Front knees bend forwards, rear ones backwards.
        const glm::vec3 bend = quadNormalizeOr(wantBend - line * glm::dot(wantBend, line), wantBend);
        const glm::vec3 K = hip + line * (l1 * cosA) + bend * (l1 * sinA);
        pose.centre[size_t(upper)] = 0.5f * (hip + K);
        pose.rotation[size_t(upper)] = quadUpRotation(hip - K, f);
        pose.joint[size_t(upper)] = hip;
        pose.centre[size_t(lower)] = 0.5f * (K + A);
        pose.rotation[size_t(lower)] = quadUpRotation(K - A, f);
        pose.joint[size_t(lower)] = K;
        pose.centre[size_t(foot)] = 0.5f * (A + P);
        pose.rotation[size_t(foot)] = quadUpRotation(n, f);
        pose.joint[size_t(foot)] = A;
    }

    // 5. Neck.
    const glm::quat neckYaw = glm::angleAxis(headYaw * 0.5f, kUp);
    const glm::vec3 neckDir = neckYaw * (d * std::cos(headPitch) + kUp * std::sin(headPitch));
    // The neck direction a quarter turn further up. Unlike world up, it does not become parallel
    // to the neck when the neck is raised steeply.
    const glm::vec3 neckUp = neckYaw * (-d * std::sin(headPitch) + kUp * std::cos(headPitch));
    const glm::vec3 neckRoot = F + d * (0.55f * s.frontOverhang) + By * (0.5f * s.bodyHeight);
    pose.rotation[QuadNeck] = quadForwardRotation(neckDir, neckUp);
    pose.centre[QuadNeck] = neckRoot + neckDir * halfExtents[QuadNeck].z;
    pose.joint[QuadNeck] = neckRoot;

    // 6. Head.
    const float p = std::min(headPitch, 0.0f) * 0.9f - 0.2f;
    // The head takes the full yaw and the neck half, which spreads a sideways look over both. A
    // raised neck does not tip the head up: a pitch of 0.6 leaves it at -0.2, while -0.5 gives
    // -0.65.
    const glm::vec3 yawed = glm::angleAxis(headYaw, kUp) * f;
    const glm::vec3 headDir = yawed * std::cos(p) + kUp * std::sin(p);
    const glm::vec3 headRoot = neckRoot + neckDir * (2.0f * halfExtents[QuadNeck].z);
    const glm::quat headRot = quadForwardRotation(headDir, kUp);
    pose.rotation[QuadHead] = headRot;
    pose.centre[QuadHead] = headRoot + headDir * (0.55f * halfExtents[QuadHead].z) +
                            glm::vec3(0.0f, 0.15f * s.headHeight, 0.0f) + headRot * glm::vec3(0, 1, 0) * headDrop;
    pose.joint[QuadHead] = headRoot;

    // 7. Tail.
    const float o = 0.12f * std::sin(5.0f * age) + tailLift;
    // `tailLift` sets the resting angle and negative values let the tail hang. The vertical and
    // sideways swings run at different rates, so the motion does not look like a simple loop.
    const glm::vec3 tailDir = quadNormalizeOr(-d * std::cos(o) + kUp * std::sin(o) + Bx * (0.15f * std::sin(3.1f * age)), -d);
    const glm::vec3 tailRoot = R - d * (0.85f * s.rearOverhang) + By * (0.55f * s.bodyHeight);
    pose.rotation[QuadTail] = quadForwardRotation(tailDir, kUp);
    pose.centre[QuadTail] = tailRoot + tailDir * halfExtents[QuadTail].z;
    pose.joint[QuadTail] = tailRoot;
}
