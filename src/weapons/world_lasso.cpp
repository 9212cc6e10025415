// The lasso: fire held swings the loop overhead, the release throws it; a loop
// passing close to a person (or falling on him from above, or landing at his
// feet) ropes him by the ankles. The roped person stays knocked down and is
// pulled by velocity changes on the legs and body, bruised and made to scream
// when dragged fast over the ground; aim hauls him in, fire lets him go, and the
// player cannot walk away further than the rope allows.
//
// The frame update runs `updateLasso` (phases and input), the sub-step
// `stepLasso` (rope and pull), the movement `constrainPlayerToLasso`.
#include <algorithm>
#include <cmath>
#include <optional>

#include <glm/gtc/matrix_transform.hpp>

#include "audio/Audio.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "weapons/ThrownWeapons.h"
#include "world/SmallVisuals.h"
#include "world/World.h"

namespace {

constexpr uint32_t kStaticLayer = 1;
// The wind-up counter stops here; `lassoWindup` turns it into a smoothed strength, so 0.55 s
// enters the smoothing as 0.5.
constexpr float kWindupFull = 1.1f;  // s
// Limits both the rope that can be paid out and the flight: a loop farther than this from the hand
// goes loose.
constexpr float kMaxRope = 26.0f;    // m
constexpr float kShortestRope = 1.6f;  // m: reeling stops here
const char* const kHelpLine = "[Click derecho] tirar de la soga   [Click] soltarlo";


// The fields from `phase` to `taut` back to their defaults; the chains, the
// wind-up, the throw animation and the catch count stay.
void resetPhaseFields(LassoState& l) {
    // The hand's last position and velocity are wiped as well, so a caller that needs them across
    // the reset has to save them first and put them back.
    const LassoState defaults;
    l.phase = defaults.phase;
    l.endPos = defaults.endPos;
    l.endVel = defaults.endVel;
    l.caught.reset();
    l.caughtPart = -1;
    l.heldLength = 0.0f;
    l.phaseTime = 0.0f;
    l.dragDust = 0.0f;
    l.dragHitCooldown = 0.0f;
    l.cryCooldown = 0.0f;
    l.creakCooldown = 0.0f;
    l.prevHand = defaults.prevHand;
    l.handVel = defaults.handVel;
    l.caughtVel = defaults.caughtVel;
    l.catchPoint = defaults.catchPoint;
    l.nooseBlend = 1.0f;
    l.firstYankDone = false;
    l.reeling = false;
    l.simLength = 0.0f;
    l.taut = false;
}

}  // namespace

float World::lassoWindup() const { return thrown::smoothUnit(thrownWeapons.lasso.windup / kWindupFull); }

bool World::thirdPersonActive() const {
    return view.thirdPersonBlend > 0.001f && !drivenTank && !view.bulletCam.active && !scenario.fixedCamera && !player.dead;
}

// ---------------------------------------------------------------------------
// Frame update
// ---------------------------------------------------------------------------
void World::updateLasso(float dt, const PlayerInput& input) {
    LassoState& l = thrownWeapons.lasso;
    uint64_t& state = rng();
    // The throw animation runs from 0 to 0.4 s, and -1 means none is playing. It advances before
    // the availability check, so it finishes even if the lasso is put away at once.
    if (l.throwAnim >= 0.0f) {
        l.throwAnim += dt;
        if (l.throwAnim >= 0.4f) l.throwAnim = -1.0f;
    }
    // A tank rules the lasso out unless somebody is already roped, so a victim can be towed behind
    // it but no throw can start from inside.
    const bool available = weapons.weaponId == thrown::kLassoId && !player.dead && !robotMode && !god.godMode &&
                           !weapons.usedTurret && weapons.grab.bodyId == kInvalidBodyId &&
                           (!drivenTank || l.phase == thrown::LassoCaught);
    if (!available) {
        // With nothing in progress there is nothing to undo, and the cleanup below is not repeated
        // each frame while another weapon is held.
        if (l.phase == thrown::LassoIdle && l.windup == 0.0f) return;
        // The sound needs the anchor, so it is played before the reset forgets the victim.
        if (l.phase == thrown::LassoCaught) playSound(Sfx::rope_creak, lassoAnchor(), 0.4f, 0.1f);
        if (audio) audio->setLoop(Sfx::rope_reel, false, 1.0f, 1.0f);
        resetPhaseFields(l);
        l.windup = 0.0f;
        return;
    }
    l.phaseTime += dt;
    switch (l.phase) {
        case thrown::LassoIdle: {
            // A wind-up of -1 marks a cancelled swing. It stays so until fire is released;
            // otherwise the button still held would start a new swing on the next frame.
            if (l.windup < 0.0f) {
                if (!input.fireHeld) l.windup = 0.0f;
                return;
            }
            if (input.fireHeld) {
                // Pressing aim in mid-swing cancels the throw.
                if (l.windup > 0.0f && input.aimPressed) {
                    l.windup = -1.0f;
                    return;
                }
                if (l.windup == 0.0f) {
                    if (audio) audio->play(Sfx::grab, std::nullopt, 0.3f, 0.15f);
                    l.swingAngle = 0.0f;
                }
                l.windup = std::min(l.windup + dt, kWindupFull);
                const float s = lassoWindup();
                // Whole turns are counted before and after the angle advances, so the whoosh
                // sounds once per revolution. At strength 1 the loop spins at 17 rad/s, about 2.7
                // turns a second.
                const float turns = std::floor(l.swingAngle / 6.2831853f);
                l.swingAngle += (11.0f * s + 6.0f) * dt;
                if (std::floor(l.swingAngle / 6.2831853f) != turns && audio)
                    audio->play(Sfx::blunt_swing, std::nullopt, 0.3f * s + 0.18f, 0.06f);
                return;
            }
            // From here on fire is not held: a wind-up above zero means it has just been released,
            // which is the throw.
            if (l.windup <= 0.0f) return;
            const float s = lassoWindup();
            l.windup = 0.0f;
            // A mere tap gives too little strength and throws nothing; the wind-up has already
            // been cleared, so the next press starts afresh.
            if (s < 0.08f) return;
            // Saved because the reset zeroes it, while the throw below adds part of the hand's
            // motion to the loop.
            const glm::vec3 keptHandVel = l.handVel;
            resetPhaseFields(l);
            l.phase = thrown::LassoFlying;
            l.ropeReady = false;
            const glm::vec3 eye = eyePosition();
            const glm::vec3 v = viewDirection();
            l.endPos = eye + 0.6f * v + glm::vec3(0.0f, 0.15f, 0.0f);
            // If the swung loop has been simulated, the start is moved halfway towards the mean of
            // its points, so the throw leaves near where the loop was seen.
            if (l.loopReady) {
                glm::vec3 mean(0.0f);
                for (int k = thrown::kLoopStem; k < thrown::kLoopPoints; ++k) mean += l.loop[size_t(k)];
                mean /= float(thrown::kLoopPoints - thrown::kLoopStem);
                l.endPos = 0.5f * l.endPos + 0.5f * mean;
            }
            RayHit hit;
            const glm::vec3 toEnd = l.endPos - eye;
            const float reach = glm::length(toEnd);
            // If static geometry lies between the eye and the start point, the loop starts at the
            // eye instead, so standing against a wall does not put it on the far side.
            if (reach > 1e-5f && physics.rayCast(eye, toEnd / reach, reach, hit, BodyFilter{}, kStaticLayer)) l.endPos = eye;
            // Strength blends the forward speed from 8 to 20 m/s: at 0.5 it is 14 m/s, plus 2.2
            // m/s upwards and 0.8 of the hand's own velocity.
            l.endVel = v * (8.0f * (1.0f - s) + 20.0f * s) + glm::vec3(0.0f, 2.2f, 0.0f) + 0.8f * keptHandVel;
            // The reset put the previous hand position back to its default. Without the current
            // one, the next sub-step would measure a huge false hand speed.
            l.prevHand = lassoHandPoint();
            l.handVel = keptHandVel;
            l.throwAnim = 0.0f;
            if (audio) audio->play(Sfx::blunt_swing, std::nullopt, 0.4f * s + 0.5f, 0.08f);
            view.modelPositionVelocity += glm::vec3(0.0f, -0.2f, -0.8f - s);
            view.modelRotationVelocity += glm::vec3(-0.6f - s, rngRange(state, -0.2f, 0.2f), 0.3f);
            view.kickPitchVelocity += -0.4f - s;
            view.kickYawVelocity += rngRange(state, -0.3f, 0.3f);
            if (!scenario.menuScene) addStat("lazos", nullptr);
            return;
        }
        case thrown::LassoFlying: {
            // The path flown this frame is tested as a segment rather than just its end: at 20 m/s
            // and 60 frames a second the loop covers 0.33 m between frames and could pass a thin
            // limb.
            const glm::vec3 O = l.endPos;
            l.endVel.y -= 9.8f * dt;
            l.endVel *= 1.0f - 0.35f * dt;
            l.endPos += l.endVel * dt;
            const glm::vec3 seg = l.endPos - O;
            const float seg2 = glm::dot(seg, seg);
            for (const PersonPtr& owned : people.list) {
                Person& person = *owned;
                if (person.removed || !person.hasAnyPart()) continue;
                // Coarse rejection, so the parts of people more than 4 m away are not tested one
                // by one.
                if (glm::length(person.bodyPosition(*this) - l.endPos) >= 4.0f) continue;
                for (int i = 0; i < kPersonParts; ++i) {
                    if (!thrown::livePart(person, i)) continue;
                    const glm::vec3 c = physics.bodyPosition(person.parts[size_t(i)]->body);
                    float d;
                    // An almost motionless loop has no usable direction, and the projection below
                    // would divide by nearly zero, so the plain distance is taken.
                    if (seg2 <= 1e-8f) {
                        d = glm::length(c - O);
                    } else {
                        // Projects the part onto the segment and clamps to its ends, giving the
                        // nearest point the loop passed this frame.
                        const float t = std::clamp(glm::dot(c - O, seg) / seg2, 0.0f, 1.0f);
                        d = glm::length(c - (O + t * seg));
                    }
                    // A sinking loop also catches parts within 0.65 m sideways, from 1.1 m below
                    // it to 0.2 m above. With the loop at 2 m, a part between 0.9 and 2.2 m high
                    // qualifies.
                    const bool fromAbove = l.endVel.y < 0.0f && glm::length(glm::vec2(c.x - l.endPos.x, c.z - l.endPos.z)) < 0.65f &&
                                           c.y > l.endPos.y - 1.1f && c.y < l.endPos.y + 0.2f;
                    if (d < 0.55f || fromAbove) {
                        catchWithLasso(person, l.endPos);
                        // The catch can fail when the person has no live part, so success is read
                        // from the phase. After a catch the flight code must stop, since the end
                        // point now belongs to the victim.
                        if (l.phase == thrown::LassoCaught) return;
                    }
                }
            }
            const float moved = std::sqrt(seg2);
            RayHit hit;
            // Only the static layer ends the flight here; people were handled above by distance.
            if (moved > 0.00001f && physics.rayCast(O, seg / moved, moved, hit, BodyFilter{}, kStaticLayer)) {
                for (const PersonPtr& owned : people.list) {
                    Person& person = *owned;
                    if (person.removed || !person.hasAnyPart()) continue;
                    if (glm::length(person.bodyPosition(*this) - hit.point) >= 4.0f) continue;
                    for (int i = 0; i < kPersonParts; ++i) {
                        if (!thrown::livePart(person, i)) continue;
                        const glm::vec3 c = physics.bodyPosition(person.parts[size_t(i)]->body);
                        // Landing at somebody's feet: a live part within 0.7 m sideways and lower
                        // than 0.6 m above the impact point is enough.
                        if (glm::length(glm::vec2(c.x - hit.point.x, c.z - hit.point.z)) < 0.7f && c.y < hit.point.y + 0.6f) {
                            catchWithLasso(person, hit.point);
                            if (l.phase == thrown::LassoCaught) return;
                        }
                    }
                }
                // The end rests 5 cm off the surface, so it does not start its way back inside the
                // geometry.
                l.endPos = hit.point + 0.05f * hit.normal;
                l.phase = thrown::LassoLoose;
                l.phaseTime = 0.0f;
                playSound(Sfx::body_fall, hit.point, 0.2f, 0.15f);
                for (int k = 0; k < 6; ++k) {
                    const glm::vec3 velocity = 0.5f * randomUnitVector(state) + rngRange(state, 0.3f, 1.2f) * hit.normal;
                    particles.spawnParticle(hit.point + 0.03f * hit.normal, velocity, glm::vec3(0.5f, 0.45f, 0.38f),
                                            rngRange(state, 0.01f, 0.02f), false, 1.0f, false, -1.0f);
                }
            }
            // The phase is checked again because the landing above may already have changed it.
            // Otherwise the throw gives up after 2.2 s or beyond the rope's full length.
            if (l.phase == thrown::LassoFlying && (l.phaseTime > 2.2f || glm::length(l.endPos - lassoHandPoint()) > kMaxRope)) {
                l.phase = thrown::LassoLoose;
                l.phaseTime = 0.0f;
            }
            return;
        }
        case thrown::LassoLoose: {
            const glm::vec3 hand = lassoHandPoint();
            const float d = glm::length(hand - l.endPos);
            // The loose rope is home once within 0.6 m of the hand. The 3 s limit ends the phase
            // even if the hand keeps moving away.
            if (d < 0.6f || l.phaseTime > 3.0f) {
                // The hand's motion is carried over the reset, so the next sub-step still has a
                // true previous position to measure from.
                const glm::vec3 prevHand = l.prevHand, handVel = l.handVel;
                resetPhaseFields(l);
                l.prevHand = prevHand;
                l.handVel = handVel;
                if (audio) audio->play(Sfx::grab, std::nullopt, 0.3f, 0.15f);
                return;
            }
            // The return speeds up from 10 to 24 m/s over the first half second, so it is 17 m/s
            // at 0.25 s. The step is capped at the remaining distance to avoid overshooting the
            // hand.
            const float step = std::min(d, (14.0f * std::min(2.0f * l.phaseTime, 1.0f) + 10.0f) * dt);
            l.endPos += (hand - l.endPos) / d * step;
            return;
        }
        case thrown::LassoCaught: {
            const Person* person = lassoVictim();
            // The victim may have been removed, or the roped part lost, since the last frame; the
            // rope then comes back by itself.
            if (person == nullptr || !thrown::livePart(*person, l.caughtPart)) {
                dropLasso();
                return;
            }
            // Inside the tank neither fire nor aim is read for the rope, so firing does not let
            // the victim go.
            if (drivenTank) {
                l.reeling = false;
                return;
            }
            if (input.firePressed) {
                dropLasso();
                return;
            }
            if (input.aimHeld && l.heldLength > kShortestRope) {
                l.reeling = true;
                const float d = glm::length(lassoAnchor() - lassoHandPoint());
                // Slack beyond 0.3 m is taken up at once, then the rope shortens by 4.5 m/s down
                // to the shortest length. With 10 m held, the victim 6 m away and a 0.02 s frame,
                // the new length is 6.3 - 0.09 = 6.21 m.
                l.heldLength = std::max(std::min(d + 0.3f, l.heldLength) - 4.5f * dt, kShortestRope);
                // While somebody is roped the swing angle serves as a flag: negative means
                // hauling, and `lassoViewTransform` reads the sign to work the hand.
                l.swingAngle = -1.0f;
            } else {
                l.reeling = false;
                l.swingAngle = 0.0f;
            }
            if (audio) audio->setLoop(Sfx::rope_reel, l.reeling, 0.45f, 1.1f);
            return;
        }
        default:
            return;
    }
}

// Gathers the live feet and shins and lets `chooseCatchCandidate` pick among them for the given
// point. If it picks none, the first live part by index is used; with no live part at all it
// returns with the phase unchanged, which the flight code takes as a miss.
void World::catchWithLasso(Person& person, const glm::vec3& point) {
    LassoState& l = thrownWeapons.lasso;
    thrown::CatchCandidate candidates[4];
    int count = 0;
    for (const auto& [part, shin] : {std::pair{PartLeftFoot, false}, std::pair{PartRightFoot, false}, std::pair{PartLeftShin, true},
                                    std::pair{PartRightShin, true}}) {
        if (!thrown::livePart(person, part)) continue;
        candidates[count++] = {part, physics.bodyPosition(person.parts[size_t(part)]->body), shin, person.isPartConnected(part)};
    }
    int chosen = -1;
    const int best = thrown::chooseCatchCandidate(candidates, count, point);
    if (best >= 0) {
        chosen = candidates[best].part;
    } else {
        for (int i = 0; i < kPersonParts && chosen < 0; ++i)
            if (thrown::livePart(person, i)) chosen = i;
    }
    if (chosen < 0) return;
    const glm::vec3 centre = physics.bodyPosition(person.parts[size_t(chosen)]->body);
    l.phase = thrown::LassoCaught;
    l.caught = Ref<Person>(&person);
    l.caughtPart = chosen;
    l.phaseTime = 0.0f;
    // The first bruise waits at least 0.6 s of sub-steps, while the zero cry timer lets him scream
    // as soon as he is dragged fast enough.
    l.dragHitCooldown = 0.6f;
    l.cryCooldown = 0.0f;
    l.creakCooldown = 0.5f;
    // The rope keeps the length already paid out, or the present distance plus 0.4 m if that is
    // longer. At 8 m the flight has paid out 8.52 m or more, which beats 8.4 m, so the catch
    // itself does not start with a taut rope.
    l.heldLength = std::clamp(std::max(l.simLength, glm::length(centre - lassoHandPoint()) + 0.4f), kShortestRope, kMaxRope);
    l.catchPoint = point;
    // Starts the noose open; `stepLasso` brings the blend to 1 over 0.3 s.
    l.nooseBlend = 0.0f;
    l.endPos = centre;
    person.playerHitTime = time.clock;
    // A dead body can be roped too, but it gets neither stun nor cry.
    if (person.isAlive()) {
        person.addStun(*this, 3.0f);
        playPersonCry(&person, 0, centre, 4, person.isZombie);
    }
    l.catchCount += 1;
    playSound(Sfx::rope_reel, centre, 0.8f, 0.1f);
    if (audio) audio->play(Sfx::grab, std::nullopt, 0.6f, 0.1f);
    view.cameraShake = std::min(view.cameraShake + 0.06f, 1.0f);
    // The count survives the phase resets, so the help shows on the first catch and not on later
    // ones.
    if (l.catchCount == 1) showMessage(kHelpLine, glm::vec3(0.9f), 0.45f);
}

// Ends a catch by sending the rope into its loose phase from the anchor, which is read before the
// victim is cleared. In other phases it just clears the catch fields and stops the reel sound.
void World::dropLasso() {
    LassoState& l = thrownWeapons.lasso;
    if (l.phase == thrown::LassoCaught) {
        l.endPos = lassoAnchor();
        l.phase = thrown::LassoLoose;
        l.phaseTime = 0.0f;
        playSound(Sfx::rope_creak, l.endPos, 0.4f, 0.1f);
    }
    l.caught.reset();
    l.caughtPart = -1;
    l.taut = false;
    if (audio) audio->setLoop(Sfx::rope_reel, false, 1.0f, 1.0f);
}

// ---------------------------------------------------------------------------
// Sub-step: the rope and the pull on the roped body
// ---------------------------------------------------------------------------
void World::stepLasso(float h) {
    LassoState& l = thrownWeapons.lasso;
    uint64_t& state = rng();
    const glm::vec3 H = lassoHandPoint();
    // Hand velocity is the difference between sub-steps, so a zero step must be skipped. Above 40
    // m/s the hand has jumped rather than moved, and zero is used so the jump does not feed into
    // the throw or the pull.
    if (h > 0.0f) {
        l.handVel = (H - l.prevHand) / h;
        if (glm::length(l.handVel) > 40.0f) l.handVel = glm::vec3(0.0f);
    }
    l.prevHand = H;
    // With no throw under way there is no rope to simulate, just the loop overhead while it is
    // being swung.
    if (l.phase == thrown::LassoIdle) {
        l.ropeReady = false;
        if (l.windup > 0.0f) stepLassoLoop(h);
        else l.loopReady = false;
        return;
    }
    l.loopReady = false;
    const glm::vec3 E = lassoEndPoint();
    const float dist = glm::length(E - H);
    if (l.phase == thrown::LassoFlying) {
        // In flight the rope is only paid out, never taken back: 10 m of distance asks for 10.6 m,
        // and the total stops at the full rope length.
        l.simLength = std::min(std::max({dist * 1.04f + 0.2f, l.simLength, 0.5f}), kMaxRope);
    } else if (l.phase == thrown::LassoLoose) {
        // A loose rope shortens as its end comes home, keeping at most 0.4 m of slack, with a
        // floor of 0.3 m.
        l.simLength = std::max(std::min(l.simLength, dist + 0.4f), 0.3f);
    } else {
        l.nooseBlend = std::min(l.nooseBlend + h / 0.3f, 1.0f);
        l.simLength = l.heldLength;
    }
    stepLassoRope(h, H, E, l.simLength);

    Person* person = lassoVictim();
    // The rope itself has been stepped by now; the rest concerns the roped body and needs a victim
    // whose caught part still lives.
    if (person == nullptr || !thrown::livePart(*person, l.caughtPart)) return;
    // The stun is renewed in each sub-step, so a living victim cannot get up while he is roped.
    if (person->isAlive()) person->addStun(*this, 3.0f);
    const VoxelObject* roped = person->parts[size_t(l.caughtPart)];
    if (!isDynamicBody(roped->body)) return;
    // Gives the invalid id for a part that is gone or not dynamic, so the code below needs a
    // single check before it changes a velocity.
    const auto pullable = [&](int i) {
        return thrown::livePart(*person, i) && isDynamicBody(person->parts[size_t(i)]->body) ? person->parts[size_t(i)]->body : kInvalidBodyId;
    };
    const glm::vec3 P = physics.bodyPosition(roped->body);
    const glm::vec3 d = H - P;
    const float v = glm::length(d);

    // One jerk per catch, level towards the hand: 3.2 m/s on the feet and 1.92 m/s on the shins,
    // each with 0.8 m/s upwards. If the hand is straight above or below, a fixed direction stands
    // in for the missing one.
    if (!l.firstYankDone) {
        l.firstYankDone = true;
        const glm::vec3 u = directionOr(glm::vec3(d.x, 0.0f, d.z), glm::vec3(0.0f, 0.0f, 1.0f));
        for (const auto& [part, w] : {std::pair{PartLeftFoot, 1.0f}, std::pair{PartRightFoot, 1.0f}, std::pair{PartLeftShin, 0.6f},
                                     std::pair{PartRightShin, 0.6f}}) {
            const BodyId body = pullable(part);
            if (body != kInvalidBodyId)
                physics.setLinearVelocity(body, physics.linearVelocity(body) + 3.2f * w * u + glm::vec3(0.0f, 0.8f, 0.0f));
        }
    }
    // The held length is at most 26 m, so this lets go when the victim is more than 15 m beyond
    // what the rope allows, instead of hauling him across the map.
    if (v > 41.0f) {
        dropLasso();
        return;
    }
    const bool ropedConnected = person->isPartConnected(l.caughtPart);
    std::array<BodyId, kPersonParts> pulled{};
    int pulledCount = 0;
    std::array<int, kPersonParts> pulledPart{};
    glm::vec3 velocitySum(0.0f);
    for (int i = 0; i < kPersonParts; ++i) {
        const BodyId body = pullable(i);
        if (body == kInvalidBodyId) continue;
        // The pull reaches the parts still joined to the body, provided the roped one is joined
        // too. A severed foot in the noose is therefore pulled alone.
        if (i != l.caughtPart && !(ropedConnected && person->isPartConnected(i))) continue;
        pulled[size_t(pulledCount)] = body;
        pulledPart[size_t(pulledCount)] = i;
        ++pulledCount;
        velocitySum += physics.linearVelocity(body);
    }
    // A plain mean over the pulled parts, not weighted by mass. The pull below uses it as the
    // body's speed, and `constrainPlayerToLasso` reads it later.
    l.caughtVel = pulledCount > 0 ? velocitySum / float(pulledCount) : glm::vec3(0.0f);

    for (int k = 0; k < pulledCount; ++k) {
        const BodyId body = pulled[size_t(k)];
        const glm::vec3 c = physics.bodyPosition(body);
        const glm::vec3 vel = physics.linearVelocity(body);
        const float hs = glm::length(glm::vec2(vel.x, vel.z));
        // Ground drag acts on parts within 0.22 m of the ground. The lower speed limit also keeps
        // the division below away from zero.
        if (c.y - terrain.groundBelow(c + glm::vec3(0.0f, 0.3f, 0.0f)) > 0.22f || hs < 0.05f) continue;
        // Takes 5 m/s off the level speed per second without reversing it: with a 0.01 s step, 2
        // m/s becomes 1.95. Vertical speed is left alone.
        const float f = std::max(hs - 5.0f * h, 0.0f) / hs;
        physics.setLinearVelocity(body, glm::vec3(vel.x * f, vel.y, vel.z * f));
    }

    l.creakCooldown -= h;
    l.taut = v > l.heldLength;
    if (l.taut && v > 0.0001f) {
        // The most the rope may accelerate the body, in m/s², depending on what pulls: a vehicle,
        // a ridden animal, reeling by hand, or just holding on.
        const float rate = (drivenTank || drivenCar) ? 60.0f : ridingAnimal() ? 38.0f : l.reeling ? 18.0f : 11.0f;
        // The wanted closing speed is five times the overstretch, up to 4 m/s, less the closing
        // speed already there. At 0.4 m over and closing at 1.5 m/s, 0.5 is missing; reeling with
        // a 0.01 s step allows 0.18 of it. The lower clamp at zero means the rope can pull but not
        // push.
        float w = std::min((v - l.heldLength) * 5.0f, 4.0f) - glm::dot(d / v, l.caughtVel - l.handVel);
        w = std::clamp(w, 0.0f, h * rate);
        if (w > 0.0f) {
            for (int k = 0; k < pulledCount; ++k) {
                const int part = pulledPart[size_t(k)];
                // The roped part gets 30% more than the others, so the body trails behind the
                // caught leg.
                const float c = part == l.caughtPart ? 1.3f : 1.0f;
                glm::vec3 add = glm::vec3(d.x / v, 0.0f, d.z / v) * w * c;
                // Only the legs follow the rope's slope, feet fully and shins by half. The other
                // parts are pulled level, so a hand held high lifts the legs while the trunk stays
                // on the ground.
                if (part == PartLeftFoot || part == PartRightFoot) add.y += d.y / v * w;
                else if (part == PartLeftShin || part == PartRightShin) add.y += d.y / v * w * 0.5f;
                physics.setLinearVelocity(pulled[size_t(k)], physics.linearVelocity(pulled[size_t(k)]) + add);
            }
            if (l.creakCooldown <= 0.0f) {
                playSound(Sfx::rope_creak, P, 0.35f, 0.1f);
                l.creakCooldown = rngRange(state, 0.9f, 1.6f);
            }
        }
    }

    // Reeled in all the way, the body is checked by the rope in the hand: it
    // stops within the rope's shortest length instead of sliding on into
    // whoever holds it (a reel that only ever pulls sent the last metres'
    // speed into the player and shoved him half a metre).
    const glm::vec2 flat(d.x, d.z);
    const float flatLength = glm::length(flat);
    if (l.heldLength <= kShortestRope + 0.01f && v < l.heldLength + 0.3f && flatLength > 0.0001f) {
        const glm::vec3 toward(flat.x / flatLength, 0.0f, flat.y / flatLength);
        // The share of closing speed kept per step: 0.92 at 0.01 s. Only motion towards the hand,
        // relative to the hand's own, is damped, so the body can still slide sideways or away.
        const float keep = 1.0f - std::min(8.0f * h, 1.0f);
        for (int k = 0; k < pulledCount; ++k) {
            const glm::vec3 vel = physics.linearVelocity(pulled[size_t(k)]);
            const float closing = glm::dot(vel - l.handVel, toward);
            if (closing > 0.0f) physics.setLinearVelocity(pulled[size_t(k)], vel - toward * closing * (1.0f - keep));
        }
    }

    // With a foot roped, the free foot is drawn in beside it, so both ankles look bound. Nothing
    // happens within 0.13 m; at 0.33 m the pull is 2.4 * 20 = 48 m/s², or 0.48 m/s in a 0.01 s
    // step.
    if (l.caughtPart == PartLeftFoot || l.caughtPart == PartRightFoot) {
        const int other = l.caughtPart == PartLeftFoot ? PartRightFoot : PartLeftFoot;
        const BodyId body = pullable(other);
        if (body != kInvalidBodyId && person->isPartConnected(other)) {
            const glm::vec3 to = P - physics.bodyPosition(body);
            const float gap = glm::length(to);
            if (gap > 0.13f)
                physics.setLinearVelocity(body, physics.linearVelocity(body) + to / gap * std::min((gap - 0.13f) * 12.0f, 4.0f) * 20.0f * h);
        }
    }

    // The drag effects are measured at the pelvis. Without one there is no dust, blood, bruise or
    // cry, and their timers stand still.
    const BodyId pelvis = pullable(PartPelvis);
    if (pelvis == kInvalidBodyId) return;
    const glm::vec3 R0 = physics.bodyPosition(pelvis);
    const glm::vec3 V0 = physics.linearVelocity(pelvis);
    const float G = glm::length(glm::vec2(V0.x, V0.z));
    const float g0 = terrain.groundBelow(R0 + glm::vec3(0.0f, 0.3f, 0.0f));
    l.dragHitCooldown -= h;
    l.cryCooldown -= h;
    // Dragging means the pelvis is less than 0.45 m above the ground and moving at 2.5 m/s or
    // more. The timers have run down before this check, so they also expire while he lies still.
    if (R0.y - g0 >= 0.45f || G < 2.5f) return;
    // Speed times step adds up the distance dragged, so dust comes about every 0.6 m whatever the
    // speed: at 3 m/s, five times a second.
    l.dragDust += h * G;
    if (l.dragDust > 0.6f) {
        l.dragDust = 0.0f;
        for (int k = 0; k < 3; ++k) {
            const glm::vec3 velocity(rngRange(state, -0.6f, 0.6f) - 0.1f * V0.x, rngRange(state, 0.4f, 1.4f) - 0.1f * V0.y,
                                     rngRange(state, -0.6f, 0.6f) - 0.1f * V0.z);
            particles.spawnParticle(glm::vec3(R0.x, g0 + 0.05f, R0.z), velocity, glm::vec3(0.45f, 0.4f, 0.33f),
                                    rngRange(state, 0.005f, 0.01f), false, 1.0f, false, -1.0f);
        }
        // Above 6 m/s each puff also leaves a blood mark, whose size grows with speed up to 10
        // m/s.
        if (G > 6.0f)
            particles.addSplat(glm::vec3(R0.x, g0 + 0.004f, R0.z), glm::vec3(0.0f, 1.0f, 0.0f),
                               rngRange(state, 0.16f, 0.32f) * std::min(G / 10.0f, 1.0f), thrown::personBloodColour(*person));
    }
    // Dust and blood apply to a dead body as well; bruises and cries need a living one.
    if (!person->isAlive()) return;
    // The blow grows with speed, 0.27 at 10 m/s, and the random pause keeps it from landing in
    // each sub-step.
    if (G > 7.0f && l.dragHitCooldown <= 0.0f) {
        constexpr int bruised[] = {3, 2, 1, 4, 6, 5, 7};
        // The index is capped at the last entry, in case the random draw reaches 1.
        const int part = bruised[std::min(int(rngFloat(state) * 7.0f), 6)];
        person->bluntHit(*this, part, 0.015f * G + 0.12f);
        l.dragHitCooldown = rngRange(state, 0.4f, 0.7f);
    }
    if (l.cryCooldown <= 0.0f) {
        playPersonCry(person, 0, R0, 3, person->isZombie);
        l.cryCooldown = rngRange(state, 1.3f, 2.4f);
    }
}

// ---------------------------------------------------------------------------
// Movement: the tether
// ---------------------------------------------------------------------------
void World::constrainPlayerToLasso(glm::vec3& velocity) {
    const LassoState& l = thrownWeapons.lasso;
    // While riding or driving the player's movement is not held back; the pull in `stepLasso`
    // drags the victim along instead.
    if (lassoVictim() == nullptr || ridingAnimal() || drivenTank || drivenCar) return;
    const glm::vec3 A = lassoAnchor();
    // Inside the rope's length the player walks freely. The length is measured from the hand, as
    // in the pull, while the direction below is taken from the player's position.
    if (glm::length(lassoHandPoint() - A) < l.heldLength) return;
    const glm::vec3 away = playerPosition() - A;
    const float flat = glm::length(glm::vec2(away.x, away.z));
    // Directly above or below the anchor there is no level direction to limit, and normalising
    // would divide by zero.
    if (flat < 0.001f) return;
    const glm::vec3 n(away.x / flat, 0.0f, away.z / flat);
    // The victim's own velocity goes in as well, so the limit is set against a moving body and not
    // a fixed post. It is the value left by the last sub-step.
    velocity = thrown::tetherVelocity(velocity, n, l.caughtVel);
}

// ---------------------------------------------------------------------------
// First-person hand
// ---------------------------------------------------------------------------
glm::mat4 World::lassoViewTransform(const glm::mat4& viewMatrix) const {
    const LassoState& l = thrownWeapons.lasso;
    glm::vec3 o(0.24f, -0.2f, -0.44f);
    // The hand circles with a 2.5 cm radius on the same angle that drives the whoosh, and rises by
    // up to 4 cm with the wind-up. A cancelled swing is negative and so shows the resting pose.
    if (l.windup > 0.0f) {
        const float th = l.swingAngle;
        o = glm::vec3(0.21f + 0.025f * std::cos(th), -0.1f + 0.04f * lassoWindup(), -0.38f + 0.025f * std::sin(th));
    }
    if (l.throwAnim >= 0.0f) {
        const float e = l.throwAnim / 0.4f;
        // The reach grows over the first 30% of the animation (0.12 s), holds until 40%, then
        // fades out by the end. At its peak the hand is 22 cm farther forward.
        const float fg = thrown::smoothUnit(e / 0.3f) * (1.0f - thrown::smoothUnit((e - 0.4f) / 0.6f));
        o.z -= 0.22f * fg;
        o.y += 0.04f * fg;
        o.x -= 0.05f * fg;
    }
    if (l.phase == thrown::LassoCaught) {
        // A taut rope draws the hand 6 cm forward, a slack one 2 cm.
        o.z += l.taut ? -0.06f : -0.02f;
        o.y += 0.02f;
        o.x -= 0.02f;
        // The negative swing angle set by `updateLasso` while hauling makes the hand tug back by
        // up to 6 cm, in repeated strokes.
        if (l.swingAngle < 0.0f) o.z += 0.06f * std::fabs(std::sin(9.0f * time.clock));
    }
    // The offset is in view space, so the inverse view matrix carries it into the world. Just 0.4
    // of the recoil sway is applied.
    glm::mat4 m = glm::translate(glm::inverse(viewMatrix), o + 0.4f * sway.recoilOffset);
    m = glm::rotate(m, 0.35f, glm::vec3(0.0f, 1.0f, 0.0f));
    m = glm::rotate(m, -0.1f, glm::vec3(0.0f, 0.0f, 1.0f));
    // Being the last factor, this acts on the model first: it moves the grip point to the origin,
    // so the rotations turn about the grip and the grip lands on the offset.
    return glm::translate(m, -weaponView.weaponGrip[size_t(thrown::kLassoId)]);
}
