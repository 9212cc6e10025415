// The submarine's helm: the boarding prompt, boarding and leaving, the pilot's
// keys, the cabin loops and air, the lights' flicker and the bow harpoon.
//
// The pilot's capsule is held at the helm seat each sub-step (`submarineSeat`),
// so the hull carries the player; the view turns with the hull.
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>

#include "aircraft/Boats.h"
#include "aircraft/Seaplane.h"
#include "audio/Audio.h"
#include "destruction/ObjectDamage.h"
#include "ocean/Leviathan.h"
#include "ocean/Submarines.h"
#include "player/InteractionPrompt.h"
#include "player/ViewEase.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

// The hull object must still exist, so call this only after submarineAfloat has passed.
glm::mat4 hullTransform(const World& world, const Submarine& sub) {
    return world.physics.bodyTransform(sub.hullObject->body);
}

// Gives null also when a submarine is still marked as boarded but its hull is gone. The queries
// built on it then answer as if nobody were aboard, even before the mark is cleared.
Submarine* boardedSubmarine(const World& world) {
    Submarine* sub = submarineState(world).boarded.get();
    return sub != nullptr && submarineAfloat(world, *sub) ? sub : nullptr;
}

// The pilot's view direction.
glm::vec3 viewDirection(const PlayerState& player) {
    // Yaw 0 looks along +z and a quarter turn along +x; positive pitch looks up.
    return glm::vec3(std::sin(player.yaw) * std::cos(player.pitch), std::sin(player.pitch),
                     std::cos(player.yaw) * std::cos(player.pitch));
}

void setLoops(World& world, const Submarine& sub) {
    if (!world.audio) return;
    const SubmarineSystems& sys = sub.systems;
    world.audio->setLoop(Sfx::sub_cabin, sys.battery > 0.0f && !sys.wrecked, 0.9f, 1.0f);
    // The stronger of the two demands sets the thruster loop, with the rudder counted at 60%.
    // Throttle 0.5 with full rudder gives p = 0.6, so the loop gets 0.45 and 1.02.
    const float p = std::max(0.6f * std::fabs(sys.rudder), std::fabs(sys.throttle));
    world.audio->setLoop(Sfx::sub_thruster, p > 0.04f, 0.5f * p + 0.15f, 0.45f * p + 0.75f);
}

}  // namespace

bool submarineLightsVisible(const Submarine& sub) {
    const SubmarineSystems& sys = sub.systems;
    if (sub.lost || !sys.lightsOn || sys.battery <= 0.0f || sys.wrecked) return false;
    // A ram sets hitTimer to 3.7 and it counts down: fast flicker until 3.0, darkness until 1.2,
    // then slow flicker until 0, when the lights stay on.
    const float t = sub.hitTimer;
    if (t <= 0.0f) return true;
    if (t > 3.0f) return std::fmod(t, 0.17f) < 0.1f;  // fast flicker right after the blow
    if (t < 1.2f) return std::fmod(t, 0.24f) < 0.1f;  // slow flicker as the systems come back
    return false;
}

bool submarineLightsVisible(const World& world) {
    const Submarine* sub = boardedSubmarine(world);
    return sub != nullptr && submarineLightsVisible(*sub);
}

float submarineHullDistance(const World& world, const Submarine& sub, const glm::vec3& point) {
    // A missing hull reads as very far off, so it fails the reach tests of boarding and ramming.
    if (!submarineAfloat(world, sub)) return 1e9f;
    const glm::vec3 q = transformPoint(glm::inverse(hullTransform(world, sub)), point);
    // Distance to a box in the hull's own space, with these half extents. A point inside gives 0;
    // one at local x = 2.3, level with the centre, gives 1.0. It equals the world distance as long
    // as the transform carries no scale.
    return glm::length(glm::max(glm::abs(q) - glm::vec3(1.3f, 1.4f, 2.75f), glm::vec3(0.0f)));
}

void boardSubmarine(World& world, int index) {
    SubmarineState& subs = submarineState(world);
    // A bad index, an empty slot, or a hull that is gone or lost leaves the player as they were,
    // with no error reported.
    if (index < 0 || index >= int(subs.list.size()) || !subs.list[size_t(index)]) return;
    Submarine& sub = *subs.list[size_t(index)];
    if (!submarineAfloat(world, sub) || sub.lost) return;
    // Any boat or plane is left first, so the player does not hold two seats at once.
    leaveBoatNow(world);
    leavePlane(world, false, glm::vec3(0.0f));
    subs.boarded = Ref<Submarine>(&sub);
    const glm::mat4 m = hullTransform(world, sub);
    const glm::vec3 f(m[2]);
    PlayerState& player = world.player;
    // The pilot sits: no stance or sprint of the deck carries into the cabin.
    world.moves.prone = false;
    world.moves.sprinting = false;
    world.moves.dashing = false;
    // Cleared here, so a caller that wants the eye to glide in must set its offset after this
    // call, as updateSubmarineBoarding does.
    player.viewOffset = glm::vec3(0.0f);
    // The pilot starts out facing the bow: this is the inverse of the yaw used in viewDirection,
    // so a hull pointing along +x gives a quarter turn.
    player.yaw = std::atan2(f.x, f.z);
    player.pitch = -0.05f;
    player.velocity = glm::vec3(0.0f);
    if (player.character) {
        player.character->setPosition(transformPoint(m, kSubmarineSeat));
        player.character->setLinearVelocity(glm::vec3(0.0f));
    }
}

// Also the way out when the hull is gone or the pilot is dead, so the mark, the inputs and the
// loops are cleared before the hull is looked at. `raised` puts the player higher above the hull,
// as the implosion asks.
void leaveSubmarine(World& world, bool raised) {
    SubmarineState& subs = submarineState(world);
    Submarine* sub = subs.boarded.get();
    if (sub == nullptr) return;
    subs.boarded.reset();
    // Otherwise the pilot's last keys would stay set on the empty hull. Inputs given through
    // setSubmarineControls are kept, since they do not depend on a pilot.
    if (!sub->externalControl) {
        sub->throttleInput = 0.0f;
        sub->rudderInput = 0.0f;
        sub->diveInput = 0.0f;
    }
    if (world.audio) {
        world.audio->setLoop(Sfx::sub_cabin, false, 1.0f, 1.0f);
        world.audio->setLoop(Sfx::sub_thruster, false, 1.0f, 1.0f);
    }
    // Without a hull there is no place to put the player, who stays put with breath unchanged.
    if (!submarineAfloat(world, *sub)) return;
    PlayerState& player = world.player;
    const glm::vec3 top = transformPoint(hullTransform(world, *sub), {0.0f, raised ? 1.7f : 0.8f, -0.75f});
    if (player.character) {
        player.character->setPosition(top);
        // The player leaves with the hull's own speed, so a moving submarine does not slide out
        // from under them at once.
        player.character->setLinearVelocity(world.physics.linearVelocity(sub->hullObject->body));
    }
    player.velocity = glm::vec3(0.0f);
    world.waterEffects.breath = 1.0f;
    player.deckTimer = 0.0f;
}

void setSubmarineControls(World& world, int index, float throttle, float rudder, float dive) {
    SubmarineState& subs = submarineState(world);
    if (index < 0 || index >= int(subs.list.size()) || !subs.list[size_t(index)]) return;
    Submarine& sub = *subs.list[size_t(index)];
    sub.throttleInput = throttle;
    sub.rudderInput = rudder;
    sub.diveInput = dive;
    // Any nonzero value makes the hull count as manned and locks out the pilot's keys; three zeros
    // hand it back to them. The values are stored as given, with no clamp here.
    sub.externalControl = throttle != 0.0f || rudder != 0.0f || dive != 0.0f;
}

void fireSubmarineHarpoon(World& world, Submarine& sub) {
    if (sub.harpoonReload > 0.0f || !submarineAfloat(world, sub)) return;
    const glm::mat4 m = hullTransform(world, sub);
    const glm::vec3 bow = transformPoint(m, {0.0f, -0.98f, 2.35f});
    // An empty rack still costs a short wait, so the click cannot repeat on each press.
    if (!sub.systems.takeHarpoon()) {
        world.playSound(Sfx::empty_click, bow, 0.7f, 0.05f);
        sub.harpoonReload = 0.4f;
        return;
    }
    sub.harpoonReload = 1.3f;
    const glm::vec3 f(m[2]);
    // The shot follows the pilot's view, pulled a little toward the bow. Looking square to the
    // side, the aim turns about 8.5 degrees forward, as atan(0.15).
    const glm::vec3 aim = glm::normalize(0.15f * f / glm::length(f) + viewDirection(world.player));
    world.playSound(Sfx::harpoon_fire, bow, 1.0f, 0.05f);
    world.view.cameraShake = std::min(world.view.cameraShake + 0.18f, 1.0f);
    // A jolt to the view's kick spring, as every shot's: added to the angle
    // itself it tipped the view 1.2 rad for a frame, the cabin's frame seen
    // edge on as if shattered.
    world.view.kickPitchVelocity += 1.2f;
    uint64_t& random = rng();
    for (int i = 0; i < 90; ++i) {
        // Squaring u crowds the bubbles near the bow: u = 0.5 lands 11.25 along the trail, not
        // 22.5.
        const float u = rngFloat(random);
        world.particles.spawnParticle(bow + aim * 45.0f * u * u + 0.06f * randomUnitVector(random),
                                      aim * (0.2f + 1.3f * rngFloat(random)) + 0.25f * randomUnitVector(random),
                                      {0.82f, 0.93f, 0.97f}, rngRange(random, 0.008f, 0.025f), false, -0.2f, false,
                                      rngRange(random, 0.6f, 1.6f));
    }
    // The hit count is compared across the shot to learn whether it struck, so it must be read
    // before shootLeviathan runs.
    const int hitsBefore = leviathanState(world).hits;
    world.shootLeviathan(bow, bow + 80.0f * aim);
    if (leviathanState(world).hits > hitsBefore) {
        ++sub.harpoonsStuck;
        world.showMessage("ARPON CLAVADO", glm::vec3(1.0f, 0.8f, 0.3f), 0.7f);
    }
}

bool submarineSuppliesAir(const World& world) {
    const Submarine* sub = boardedSubmarine(world);
    return sub != nullptr && sub->systems.flooding < 0.92f && sub->systems.air > 0.0f;
}

bool submarinePointToWorld(const World& world, glm::vec3& eye) {
    const Submarine* sub = boardedSubmarine(world);
    if (sub == nullptr) return false;
    eye = transformPoint(hullTransform(world, *sub), kSubmarineEye);
    return true;
}

float submarineHeading(const World& world) {
    const Submarine* sub = boardedSubmarine(world);
    if (sub == nullptr) return 0.0f;
    const glm::vec3 f(hullTransform(world, *sub)[2]);
    // Compass degrees: 0 along -z, 90 along +x. The 360 is added before fmod because fmod keeps
    // the sign: a hull pointing along -x gives -90, then 270.
    return std::fmod(std::atan2(f.x, -f.z) * 57.29578f + 360.0f, 360.0f);
}

bool boardedSubmarineHeading(const World& world, float& heading) {
    const Submarine* sub = boardedSubmarine(world);
    if (sub == nullptr) return false;
    const glm::vec3 f(hullTransform(world, *sub)[2]);
    // Radians in the player's yaw convention, with 0 along +z, unlike the compass degrees of
    // submarineHeading.
    heading = std::atan2(f.x, f.z);
    return true;
}

float submarinePitch(const World& world) {
    const Submarine* sub = boardedSubmarine(world);
    if (sub == nullptr) return 0.0f;
    const glm::vec3 f(hullTransform(world, *sub)[2]);
    // Positive with the bow up. The clamp stops a rounding error just above 1 from turning asin
    // into NaN.
    return std::asin(std::clamp(f.y / glm::length(f), -1.0f, 1.0f));
}

void addSubmarineLights(World& world) {
    const SubmarineState& subs = submarineState(world);
    const bool night = world.scenario.environment.daylight() < 0.45f;
    const float clock = world.time.clock;
    for (const std::unique_ptr<Submarine>& owned : subs.list) {
        const Submarine& sub = *owned;
        if (sub.lost || !submarineAfloat(world, sub)) continue;
        const bool boarded = subs.boarded.refersTo(&sub);
        const glm::mat4 m = hullTransform(world, sub);
        // An empty submarine near the surface by day adds no outside lights.
        if (submarineLightsVisible(sub) && (night || sub.systems.depth > 4.0f || boarded)) {
            const glm::vec3 bow = glm::normalize(glm::vec3(m[2]));
            world.addFrameLight(transformPoint(m, {0.0f, 1.0f, 1.82f}) + 2.2f * bow, {1.6f, 1.536f, 1.344f}, 7.5f);
            world.addFrameLight(transformPoint(m, {0.0f, 2.4f, -1.2f}), {0.675f, 0.81f, 0.9f}, 6.5f);
            // The red beacon is lit for 0.12 s in every 1.6 s. It runs on the world clock, so all
            // hulls blink together.
            if (std::fmod(clock, 1.6f) < 0.12f)
                world.addFrameLight(transformPoint(m, {0.0f, 1.75f, 0.78f}), {3.0f, 0.45f, 0.3f}, 5.0f);
        }
        // The cabin light below does not depend on the lights switch, so the pilot can still see
        // the helm with the lamps off.
        if (!boarded) continue;
        const SubmarineSystems& sys = sub.systems;
        glm::vec3 cabin(1.5f, 0.99f, 0.54f);
        if ((sub.hitTimer > 0.0f && sub.hitTimer <= 3.0f) || sys.battery <= 0.0f || sys.wrecked) {
            // Swings between 0.2 and 2.0, so the cabin dims but does not go black; one pulse takes
            // about 0.9 s.
            const float c = 1.1f + 0.9f * std::sin(7.0f * clock);  // the red pulse of failing systems
            cabin = glm::vec3(c, 0.06f * c, 0.04f * c);
        }
        world.addFrameLight(transformPoint(m, {0.0f, 0.45f, 1.25f}), cabin, 2.6f);
    }
}

void submarineSpotLight(const World& world, SpotLight& spot) {
    const Submarine* sub = boardedSubmarine(world);
    // Off the submarine the caller's spot is left untouched.
    if (sub == nullptr) return;
    const glm::mat4 m = hullTransform(world, *sub);
    const glm::vec3 f(m[2]);
    spot.on = submarineLightsVisible(*sub) && !world.player.dead;
    spot.pos = transformPoint(m, {0.0f, 1.0f, 1.97f});
    // Pulled toward the bow twice as hard as the harpoon's aim: a view square to the side is
    // turned about 17 degrees.
    spot.dir = glm::normalize(0.3f * f / glm::length(f) + viewDirection(world.player));
    spot.color = glm::vec3(3.2f, 3.104f, 2.816f);
    // Cosines of half angles: 15 degrees for the inner cone and 38 for the outer.
    spot.innerCos = std::cos(0.2617994f);
    spot.outerCos = std::cos(0.6632251f);
    spot.range = 72.0f;
}

// ---------------------------------------------------------------------------
// World hooks: the seat, the prompt and the frame's helm
// ---------------------------------------------------------------------------

bool World::submarineSeat(RideSeat& seat) const {
    const Submarine* sub = boardedSubmarine(*this);
    if (sub == nullptr) return false;
    seat.position = transformPoint(hullTransform(*this, *sub), kSubmarineSeat);
    seat.velocity = physics.linearVelocity(sub->hullObject->body);
    return true;
}

bool World::submarineSuppliesAir() const { return ::submarineSuppliesAir(*this); }

bool World::aboardSubmarine() const {
    RideSeat seat;
    return submarineSeat(seat);
}

void World::updateSubmarineBoarding(PlayerInput& input) {
    RideSeat seat;
    if (player.dead || drivenTank || drivenCar || robotMode || riderSeat(seat) || god.godMode || boatSeat(seat) ||
        planeSeat(seat))
        return;
    SubmarineState& subs = submarineState(*this);
    if (subs.boarded) {
        if (!input.interactPressed) return;
        // The press is used up, so later code in the same frame does not act on it again.
        input.interactPressed = false;
        leaveSubmarine(*this, false);
        playSound(Sfx::sub_hatch, playerPosition(), 0.8f, 0.05f);
        return;
    }
    const glm::vec3 probe = playerPosition() + glm::vec3(0.0f, 0.9f, 0.0f);
    int best = -1;
    // The starting value doubles as the reach: only a hull closer than 1.9 to the probe can be
    // chosen, and the nearest wins.
    float bestDistance = 1.9f;
    for (size_t i = 0; i < subs.list.size(); ++i) {
        const Submarine& sub = *subs.list[i];
        if (sub.lost || !submarineAfloat(*this, sub)) continue;
        const float d = submarineHullDistance(*this, sub, probe);
        if (d < bestDistance) {
            bestDistance = d;
            best = int(i);
        }
    }
    // If the prompt cannot be claimed, the key does not board either, so the player enters only
    // what the screen offers.
    if (best < 0 || !claimPrompt(player.prompt, "[E] Entrar al submarino")) return;
    if (!input.interactPressed) return;
    input.interactPressed = false;
    // The eye glides from where it stood into the cabin; the helm eases the offset away.
    const glm::vec3 oldEye = eyePosition();
    boardSubmarine(*this, best);
    glm::vec3 eye;
    // Must follow boardSubmarine, which zeroes the offset. Old eye minus new eye makes the first
    // cabin frame start from where the player stood.
    if (::submarinePointToWorld(*this, eye)) player.viewOffset = oldEye - eye;
    playSound(Sfx::sub_hatch, playerPosition(), 0.8f, 0.05f);
    showMessage("[W/S] motor   [A/D] timon   [ESPACIO] subir   [C] bajar   [CLICK] arpon   [E] salir",
                glm::vec3(0.9f), 0.42f);
}

void World::updateSubmarineControls(float dt, const PlayerInput& input) {
    SubmarineState& subs = submarineState(*this);
    // Comes before the early returns, because hulls without a pilot need their lights too.
    addSubmarineLights(*this);
    // Read straight from the state, not through boardedSubmarine: that gives null for a destroyed
    // hull, and the cleanup below would be skipped.
    Submarine* sub = subs.boarded.get();
    if (sub == nullptr) return;
    if (!submarineAfloat(*this, *sub) || player.dead || sub->lost) {
        leaveSubmarine(*this, false);
        return;
    }
    if (!sub->externalControl) {
        sub->throttleInput = input.moveZ;
        sub->rudderInput = input.moveX;
        // Holding both keys cancels out to 0.
        sub->diveInput = (input.jumpHeld ? 1.0f : 0.0f) - (input.crouchHeld ? 1.0f : 0.0f);
    }
    if (input.flashlightPressed) {
        sub->systems.lightsOn = !sub->systems.lightsOn;
        playSound(Sfx::grenade_pin, playerPosition(), 0.4f, 0.3f);
    }
    if (input.firePressed) fireSubmarineHarpoon(*this, *sub);
    // Turns the view by the hull's own yaw rate, so the pilot keeps facing the same part of the
    // cabin while the submarine turns.
    player.yaw += dt * physics.angularVelocity(sub->hullObject->body).y;
    player.scooterThrottle = 0.0f;
    easeViewOffset(player.viewOffset, dt);
    setLoops(*this, *sub);
    // With the cabin air gone, a full breath runs out in 10 s.
    if (sub->systems.air <= 0.0f) waterEffects.breath = std::max(0.0f, waterEffects.breath - dt / 10.0f);
}

void consumeSubmarineInput(World& world, PlayerInput& input) {
    if (boardedSubmarine(world) == nullptr) return;
    // The mouse still looks about the cabin.
    input.releaseOnFootKeys();
    input.sprintHeld = input.sprintPressed = false;
    input.wheel = 0.0f;
}
