// Boats: spawning, boarding and leaving, the deck under the player, the helm's
// ride and the boats' part of the map build.
//
// The physics of the hulls is aircraft/world_boat_physics.cpp and the scooter
// aircraft/world_scooter.cpp. The boarded boat is a `Ref<Boat>`; a boat whose
// object is gone is skipped everywhere until the open sea's pruning lands.
#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>

#include <glm/gtc/quaternion.hpp>

#include "aircraft/BoatModels.h"
#include "aircraft/Boats.h"
#include "aircraft/ScooterStep.h"
#include "aircraft/Seaplane.h"
#include "audio/Audio.h"
#include "ocean/Submarines.h"
#include "player/InteractionPrompt.h"
#include "player/ViewEase.h"
#include "terrain/WaterWaves.h"
#include "voxel/Random.h"
#include "world/BodyDamping.h"
#include "world/World.h"

namespace {

// The stop list shared by leaveBoat and removeBoatsAndSubmarines, which switch these off without
// asking which boat was running. A loop added to engineLoop belongs here too, or it would keep
// sounding after the helm is left.
constexpr Sfx kEngineLoops[] = {Sfx::boat_engine, Sfx::jetski_engine, Sfx::trawler_engine};

// The loop of a motor boat's kind; none for the raft.
std::optional<Sfx> engineLoop(BoatKind kind) {
    switch (kind) {
    case BoatKind::Skiff: return Sfx::boat_engine;
    case BoatKind::JetSki: return Sfx::jetski_engine;
    case BoatKind::Trawler: return Sfx::trawler_engine;
    default: return std::nullopt;
    }
}

// The heading of the boat's bow about +y.
float bowHeading(const glm::mat4& m) { return std::atan2(m[2].x, m[2].z); }

const BoatType& rowOf(const Boat& boat) { return boatType(int(boat.type)); }

// One record per live World (see aircraft/Boats.h).
std::unordered_map<const World*, std::unique_ptr<BoatState>>& boatStates() {
    static std::unordered_map<const World*, std::unique_ptr<BoatState>> states;
    return states;
}

}  // namespace

BoatState& boatState(World& world) {
    // On the first call for a World the map yields an empty pointer, which the next line fills, so
    // callers need no check. The record sits behind its own pointer, so the returned reference
    // survives the map growing for another World.
    std::unique_ptr<BoatState>& state = boatStates()[&world];
    if (!state) state = std::make_unique<BoatState>();
    return *state;
}

// The const_cast is there to reach the overload that can create the record: a const caller asking
// first also leaves a fresh, empty BoatState in the map.
const BoatState& boatState(const World& world) { return boatState(const_cast<World&>(world)); }

void dropBoatState(const World& world) {
    auto found = boatStates().find(&world);
    if (found == boatStates().end()) return;
    // Has to come before the erase, which destroys the record holding the mesh.
    found->second->scooterMesh.release();
    boatStates().erase(found);
}

// ---------------------------------------------------------------------------
// Spawning and queries
// ---------------------------------------------------------------------------
Boat* spawnBoat(World& world, int kind, const glm::vec3& position, float heading) {
    // The clamped index picks the row, the model, the hull shape and the stored type alike, so the
    // four cannot disagree about the kind.
    const int k = clampBoatKind(kind);
    const BoatType& row = boatType(k);
    VoxelObjectPtr object = makeVoxelObject();
    if (!object) return nullptr;
    buildBoatModel(k, object->model);
    object->ownFloat = true;
    object->destructible = false;
    object->buoyancy = 1.0f;

    float y = 0.0f;
    float surface = 0.0f;
    if (waterSurfaceHeightAt(world.water, position, world.time.clock, surface)) {
        // Puts the hull's bottom exactly row.waterline under the level. With a level of 10, a
        // hullBottom of -0.4 and a waterline of 0.3, y is 10.1 and the bottom lies at 9.7.
        y = world.water.level - (row.waterline + row.hullBottom);  // on the calm level, whatever the waves
    } else {
        // The probe starts 3 m above the given point, which leaves room for a position slightly
        // under the ground. The hull's bottom then ends 0.05 above the height found.
        y = world.terrain.groundBelow(position + glm::vec3(0.0f, 3.0f, 0.0f)) - row.hullBottom + 0.05f;
    }

    BodySpec spec;
    spec.shape = makeBoatHullShape(k);
    spec.position = glm::vec3(position.x, y, position.z);
    // A half-angle quaternion about +y, w first. A heading of pi/2 gives w = y = 0.707 and swings
    // the bow from +z to +x.
    spec.rotation = glm::quat(std::cos(0.5f * heading), 0.0f, std::sin(0.5f * heading), 0.0f);
    spec.motionType = Motion::Dynamic;
    spec.layer = Layers::MOVING;
    spec.mass = row.mass;
    spec.friction = 0.6f;
    spec.restitution = 0.05f;
    spec.linearDamping = dampingFromRate(0.02f);
    spec.angularDamping = dampingFromRate(0.1f);

    auto boat = std::make_unique<Boat>();
    boat->type = BoatKind(k);
    boat->hull = 100.0f;
    VoxelObject* registered = world.addObject(std::move(object), spec);
    // The object was moved away in the call above, so from here on it is reached through
    // `registered`. On failure the Boat record dies with its unique_ptr and the list has not been
    // touched.
    if (registered == nullptr || !world.physics.isValid(registered->body)) return nullptr;
    boat->object = Ref<VoxelObject>(registered);
    BoatState& boats = boatState(world);
    // The list stores pointers, so the Boat handed back keeps its address when later boats make
    // the list grow.
    boats.list.push_back(std::move(boat));
    return boats.list.back().get();
}

// The test to make before touching a boat's body: the reference may be dead, the object destroyed
// or the body gone. It does not look at the water, so a boat lying on land passes as well.
bool boatAfloat(const World& world, const Boat& boat) {
    const VoxelObject* object = boat.object.get();
    return object != nullptr && !object->destroyed && world.physics.isValid(object->body);
}

// Works from the transform kept on the object, where World::boatSeat asks physics for the body's
// current one. A dead object yields the world's origin, which is no usable seat, so the callers
// here check the object first.
glm::vec3 boatSeatPoint(const Boat& boat) {
    const VoxelObject* object = boat.object.get();
    if (object == nullptr) return glm::vec3(0.0f);
    return transformPoint(object->transform, rowOf(boat).seat);
}

// Measures in the boat's own axes, so heel and heading do not matter, and gives 0 inside the box.
// With half extents (1, 0.5, 3) a local point (2, 0, 4) leaves (1, 0, 1), a distance of 1.41. A
// dead object answers 1e9, beyond the ranges tested here.
float boatBoxDistance(const Boat& boat, const glm::vec3& point) {
    const VoxelObject* object = boat.object.get();
    if (object == nullptr) return 1e9f;
    const glm::vec3 q = transformPoint(glm::inverse(object->transform), point);
    const glm::vec3 h = rowOf(boat).halfExtents;
    return glm::length(glm::max(glm::abs(q) - h, glm::vec3(0.0f)));
}

float boatSpeedKmh(const World& world) {
    const Boat* boat = boatState(world).boarded.get();
    return boat != nullptr ? boat->speed * 3.6f : 0.0f;
}

// Writes the controls at once, without the easing updateBoatRide gives the keys. Any nonzero value
// marks the boat as externally driven, and passing two zeros clears the mark again. An index
// outside the list is ignored.
void driveBoat(World& world, int index, float throttle, float steer) {
    const BoatState& boats = boatState(world);
    if (index < 0 || index >= int(boats.list.size())) return;
    Boat& boat = *boats.list[size_t(index)];
    boat.throttle = throttle;
    boat.steer = steer;
    boat.externallyDriven = throttle != 0.0f || steer != 0.0f;
}

// ---------------------------------------------------------------------------
// The helm: boarding and leaving
// ---------------------------------------------------------------------------
void boardBoatByIndex(World& world, int index) {
    BoatState& boats = boatState(world);
    if (index < 0 || index >= int(boats.list.size())) return;
    Boat& boat = *boats.list[size_t(index)];
    const VoxelObject* object = boat.object.get();
    if (object == nullptr) return;
    // Rides in progress end before the new one is recorded. leaveBoat clears `boarded` and sets
    // the character down at the old seat, so running it after the lines below would undo them.
    leaveSubmarine(world, false);
    leaveBoat(world, false, glm::vec3(0.0f));
    leavePlane(world, false, glm::vec3(0.0f));
    boats.boarded = Ref<Boat>(&boat);
    PlayerState& player = world.player;
    if (player.character) {
        player.character->setPosition(boatSeatPoint(boat));
        player.character->setLinearVelocity(glm::vec3(0.0f));
    }
    player.velocity = glm::vec3(0.0f);
    player.yaw = bowHeading(object->transform);
    player.pitch = -0.12f;
}

// Does nothing when no boat is boarded, so callers need not ask first. The reference and the
// controls are cleared before the object is looked at, so a boat whose object is gone is still let
// go; the player then stays where they are.
void leaveBoat(World& world, bool useVelocity, const glm::vec3& velocity) {
    BoatState& boats = boatState(world);
    PlayerState& player = world.player;
    Boat* boat = boats.boarded.get();
    if (boat == nullptr) return;
    boats.boarded.reset();
    boat->throttle = 0.0f;
    boat->steer = 0.0f;
    if (world.audio)
        for (const Sfx loop : kEngineLoops) world.audio->setLoop(loop, false, 1.0f, 1.0f);
    const VoxelObject* object = boat->object.get();
    if (object == nullptr) return;
    // A thrown player starts 0.4 above the seat to come clear of the hull, while one who steps
    // away is set down 0.03 above it.
    const glm::vec3 seat = boatSeatPoint(*boat) + glm::vec3(0.0f, useVelocity ? 0.4f : 0.03f, 0.0f);
    if (player.character) player.character->setPosition(seat);
    if (useVelocity) {
        if (player.character) player.character->setLinearVelocity(velocity);
        player.velocity = velocity;
        // Ends the remembered deck drift, so boatDeckVelocity returns zero for someone thrown out
        // instead of the deck's last motion.
        player.deckTimer = 0.0f;
    } else {
        if (player.character) player.character->setLinearVelocity(world.physics.linearVelocity(object->body));
        player.velocity = glm::vec3(0.0f);
    }
}

// Returns false, leaving `seat` untouched, when no one is at a helm or the boat has lost its body.
// World::updateCockpit uses that answer to keep the cockpit's keys out of the way of the helm.
bool World::boatSeat(RideSeat& seat) const {
    const Boat* boat = boatState(*this).boarded.get();
    if (boat == nullptr || !boatAfloat(*this, *boat)) return false;
    const VoxelObject& object = *boat->object.get();
    seat.position = transformPoint(physics.bodyTransform(object.body), rowOf(*boat).seat);
    seat.velocity = physics.linearVelocity(object.body);
    return true;
}

// ---------------------------------------------------------------------------
// The deck under the player
// ---------------------------------------------------------------------------
glm::vec3 World::boatDeckVelocity(float dt) {
    BoatState& boats = boatState(*this);
    player.deckTimer = std::max(player.deckTimer - dt, 0.0f);
    const CharacterController* character = player.character.get();
    if (character != nullptr && character->groundState() == GroundState::OnGround) {
        const BodyId ground = character->groundBodyId();
        for (const std::unique_ptr<Boat>& boat : boats.list) {
            if (!boatAfloat(*this, *boat) || boat->object->body != ground) continue;
            boats.deckVelocity = physics.pointVelocity(ground, character->position());
            player.deckTimer = 1.5f;
            // The view turns with the deck: a hull yawing at 0.5 rad/s adds 0.01 rad in a step of
            // 0.02 s.
            player.yaw += dt * physics.angularVelocity(ground).y;
            return boats.deckVelocity;
        }
    }
    // The vertical part is left out, so the heave of the moment of the jump does not keep lifting
    // or sinking the player.
    if (player.deckTimer > 0.0f) return glm::vec3(boats.deckVelocity.x, 0.0f, boats.deckVelocity.z);
    return glm::vec3(0.0f);
}

// ---------------------------------------------------------------------------
// The interact key beside a boat
// ---------------------------------------------------------------------------
namespace {

enum class BoatAction { None, Right, Scooter, Helm, Climb };

// The offer held so far while the boats are searched. A helm scores its distance in metres, the
// scooter 0.5, climbing 50 and righting 60, so a seat within reach beats the last two. Between
// climbing and righting the first one found stays.
struct BoatChoice {
    Boat* boat = nullptr;
    BoatAction action = BoatAction::None;
    float score = 1e9f;
};

}  // namespace

void World::updateBoatInteraction(PlayerInput& input) {
    RideSeat seat;
    if (player.dead || drivenTank || drivenCar || robotMode || riderSeat(seat) || god.godMode || planeSeat(seat) ||
        submarineSeat(seat))
        return;
    BoatState& boats = boatState(*this);
    // The helm's own ride is handled here instead of in the test above, because the interact key
    // has to work for leaving it. The press is cleared so that no later reader of the same input
    // acts on it again.
    if (boats.boarded) {
        if (!input.interactPressed) return;
        input.interactPressed = false;
        leaveBoat(*this, false, glm::vec3(0.0f));
        if (audio) audio->play(Sfx::grab, std::nullopt, 0.5f, 0.1f, 1.0f);
        return;
    }

    const glm::vec3 feet = playerPosition();
    const glm::vec3 eye = feet + glm::vec3(0.0f, 0.9f, 0.0f);
    // boatDeckVelocity sets the timer to 1.5 while the player stands on a boat, so a value above
    // 1.45 means deck contact within the last 0.05 s. Feet under water on an awash deck therefore
    // do not count as swimming.
    const bool swimming = water.submersion(feet) > 0.6f && player.deckTimer <= 1.45f;
    BoatChoice best;
    for (const std::unique_ptr<Boat>& owned : boats.list) {
        Boat& boat = *owned;
        if (!boatAfloat(*this, boat) || boat.holed) continue;
        const VoxelObject& object = *boat.object.get();
        const glm::mat4& m = object.transform;
        // The height of the hull's up axis: 1 upright, 0 on its side. Under 0.55, a tilt of about
        // 57 degrees, the boat offers righting and nothing else, and a trawler not even that.
        const float up = glm::normalize(glm::vec3(m[1])).y;
        const bool trawler = boat.type == BoatKind::Trawler;
        if (up < 0.55f && !trawler && boatBoxDistance(boat, eye) < 1.8f && best.score > 60.0f)
            best = {&boat, BoatAction::Right, 60.0f};
        if (up < 0.55f) continue;
        if (trawler && !player.onScooter && best.score > 1.5f &&
            glm::distance(eye, transformPoint(m, kTrawlerScooterSpot)) < 1.5f) {
            // The low score lets just a helm closer than 0.5 m on a later boat take the prompt.
            // The continue skips this trawler's own helm while its scooter is in reach.
            best = {&boat, BoatAction::Scooter, 0.5f};
            continue;
        }
        const float toSeat = glm::distance(feet, boatSeatPoint(boat));
        if (toSeat < rowOf(boat).boardRadius && toSeat < best.score) {
            best = {&boat, BoatAction::Helm, toSeat};
            continue;
        }
        // Reached when this trawler's helm was not the better offer. The score of 50 set here
        // still gives way to a nearer helm or a scooter further down the list.
        if (trawler && swimming && boatBoxDistance(boat, eye) < 1.6f && best.score > 100.0f)
            best = {&boat, BoatAction::Climb, 50.0f};
    }
    if (best.boat == nullptr) return;

    Boat& boat = *best.boat;
    const char* offer = "";
    switch (best.action) {
    case BoatAction::Right: offer = "[E] Enderezar"; break;
    case BoatAction::Scooter: offer = "[E] Agarrar el scooter subacuatico"; break;
    case BoatAction::Helm: offer = boat.type == BoatKind::Raft ? "[E] Remar" : "[E] Timonear"; break;
    case BoatAction::Climb: offer = "[E] Subir a bordo"; break;
    case BoatAction::None: return;
    }
    // The prompt is claimed before the key is read, so a press counts when this offer is the one
    // on screen and otherwise stays in the input for others.
    if (!claimPrompt(player.prompt, offer) || !input.interactPressed) return;
    input.interactPressed = false;

    VoxelObject& object = *boat.object.get();
    const glm::mat4 m = object.transform;
    switch (best.action) {
    case BoatAction::Right: {
        // Place and heading are kept while roll and pitch are dropped. The hull starts 0.5 above
        // the calm level, and both velocities are zeroed so that the old spin does not tip it over
        // again.
        const float a = bowHeading(m);
        const glm::vec3 p(m[3]);
        physics.setPositionAndRotation(object.body, glm::vec3(p.x, water.level + 0.5f, p.z),
                                       glm::quat(std::cos(0.5f * a), 0.0f, std::sin(0.5f * a), 0.0f));
        physics.setLinearVelocity(object.body, glm::vec3(0.0f));
        physics.setAngularVelocity(object.body, glm::vec3(0.0f));
        if (audio) {
            audio->play(Sfx::splash, std::nullopt, 0.8f, 0.1f, 1.0f);
            audio->play(Sfx::grab, std::nullopt, 0.7f, 0.1f, 1.0f);
        }
        break;
    }
    case BoatAction::Scooter: setScooterActive(*this, true); break;
    case BoatAction::Climb:
        player.viewOffset = glm::vec3(0.0f);
        moves.prone = false;
        moves.sprinting = false;
        if (player.character) {
            player.character->setPosition(transformPoint(m, kTrawlerClimbPoint));
            player.character->setLinearVelocity(physics.linearVelocity(object.body));
        }
        player.velocity = glm::vec3(0.0f);
        if (audio) audio->play(Sfx::grab, std::nullopt, 0.6f, 0.1f, 1.0f);
        break;
    case BoatAction::Helm: {
        // The eye has to be read before the character moves to the seat. The difference taken
        // below becomes the starting offset, which updateBoatRide then eases away.
        const glm::vec3 before = eyePosition();
        player.viewOffset = glm::vec3(0.0f);
        moves.prone = false;
        moves.sprinting = false;
        boats.boarded = Ref<Boat>(&boat);
        if (player.character) player.character->setPosition(boatSeatPoint(boat));
        player.yaw = bowHeading(m);
        player.pitch = -0.12f;
        player.viewOffset = before - eyePosition();  // the camera glides into the seat
        if (audio) {
            audio->play(Sfx::grab, std::nullopt, 0.6f, 0.1f, 1.0f);
            if (boat.type != BoatKind::Raft) audio->play(Sfx::car_start, std::nullopt, 0.6f, 0.05f, 1.0f);
        }
        showMessage(boat.type == BoatKind::Raft
                        ? "[W/S] remar   [A/D] girar   [CLICK] disparar   [E] soltar el remo"
                        : "[W/S] acelerar / marcha atras   [A/D] timon   [CLICK] disparar   [E] soltar el timon",
                    glm::vec3(0.9f), 0.45f);
        break;
    }
    case BoatAction::None: break;
    }
}

// ---------------------------------------------------------------------------
// Riding at the helm (once per frame)
// ---------------------------------------------------------------------------
void World::updateBoatRide(float dt, const PlayerInput& input) {
    // Comes first because the function returns early when no one is at a helm, and the scooter has
    // to be updated then too.
    updateScooter(*this, dt);
    BoatState& boats = boatState(*this);

    // Night lights of the trawlers, manned or not.
    if (scenario.environment.daylight() < 0.45f) {
        for (const std::unique_ptr<Boat>& boat : boats.list) {
            if (boat->type != BoatKind::Trawler || boat->holed || !boatAfloat(*this, *boat)) continue;
            const glm::mat4& m = boat->object->transform;
            addFrameLight(transformPoint(m, glm::vec3(0.0f, 0.6f, 2.7f)), {2.2f, 1.804f, 1.21f}, 6.0f);
            addFrameLight(transformPoint(m, glm::vec3(0.0f, 1.9f, -5.2f)), {2.6f, 2.34f, 1.82f}, 11.0f);
        }
    }

    Boat* boat = boats.boarded.get();
    if (boat == nullptr) return;
    if (!boatAfloat(*this, *boat) || player.dead) {
        leaveBoat(*this, false, glm::vec3(0.0f));
        return;
    }
    const VoxelObject& object = *boat->object.get();
    const BodyId body = object.body;
    const glm::mat4 m = physics.bodyTransform(body);
    // Below 0.3 the hull leans more than about 73 degrees. Boarding needs 0.55, so a boat may roll
    // a good deal further than that before it throws out its helmsman.
    if (glm::normalize(glm::vec3(m[1])).y < 0.3f) {
        leaveBoat(*this, true, physics.linearVelocity(body) + glm::vec3(0.0f, 2.0f, 0.0f));  // capsized: tossed out
        return;
    }
    const BoatType& row = rowOf(*boat);
    const float throttleTarget = boat->holed ? 0.0f : input.moveZ;
    const float k = boat->type == BoatKind::Trawler ? 1.2f : 3.5f;
    // Closes a share of the gap to the key: at a step of 0.02 s that is 7 percent for k = 3.5 and
    // 2.4 percent for the trawler. The cap of 1 keeps a long frame from overshooting. A holed
    // boat's target is 0, though its steering still follows the keys.
    boat->throttle += (throttleTarget - boat->throttle) * std::min(k * dt, 1.0f);
    boat->steer += (input.moveX - boat->steer) * std::min(4.0f * dt, 1.0f);
    easeViewOffset(player.viewOffset, dt);
    if (boat->type == BoatKind::JetSki) {
        player.eyeHeight += (1.2f - player.eyeHeight) * std::min(6.0f * dt, 1.0f);
        moves.crouchBlend += (1.0f - moves.crouchBlend) * std::min(9.0f * dt, 1.0f);
    }
    player.yaw += dt * physics.angularVelocity(body).y;

    const float a = std::fabs(boat->throttle);
    const glm::vec3 v = physics.linearVelocity(body);
    const float f = std::clamp(glm::length(v) / row.topSpeed, 0.0f, 1.2f);
    if (boat->type == BoatKind::Raft) {
        // The timer runs at throttle + 0.3, so the 0.9 set below lasts about 0.7 s at full
        // throttle and 1.1 s at half. It goes on running at rest, so the first stroke after a
        // pause comes at once.
        boat->strokeTimer -= (a + 0.3f) * dt;
        if (a > 0.2f && boat->strokeTimer <= 0.0f) {
            boat->strokeTimer = 0.9f;
            if (audio) audio->play(Sfx::swim, std::nullopt, 0.6f, 0.2f, 1.0f);
            // A nod of the view's kick spring, as recoil gives it: added to the
            // angles themselves, each stroke threw the view half a radian.
            view.kickPitchVelocity += 0.5f;
            view.kickYawVelocity += rngFloat(rng()) < 0.5f ? 0.5f : -0.5f;
        }
    } else if (const std::optional<Sfx> loop = engineLoop(boat->type); loop && audio) {
        // At rest the last two arguments are 0.3 and 0.7; at full throttle and top speed they
        // reach 0.8 and 1.5. A manned motor boat therefore idles audibly even when it stands
        // still.
        audio->setLoop(*loop, true, 0.3f + 0.3f * a + 0.2f * f, 0.7f + 0.35f * a + 0.45f * f);
    }
    if (boat->type == BoatKind::Skiff || boat->type == BoatKind::JetSki)
        view.cameraShake = std::max(view.cameraShake, 0.1f * std::clamp((glm::length(v) - 8.0f) / 12.0f, 0.0f, 1.0f));

    // The helm holds the walking keys: the seat keeps the character from walking
    // or jumping, and a dive press does not carry over to the water.
    player.diveRequested = false;
}

// ---------------------------------------------------------------------------
// The map build
// ---------------------------------------------------------------------------
void World::removeBoatsAndSubmarines() {
    BoatState& boats = boatState(*this);
    // The loops are stopped here because leaveBoat is not called, and the test needs `boarded`, so
    // it must come before the reset.
    if (boats.boarded && audio)
        for (const Sfx loop : kEngineLoops) audio->setLoop(loop, false, 1.0f, 1.0f);
    boats.boarded.reset();
    boats.list.clear();  // their objects go with the map's object list
    // A deckTimer still running from the old map then makes boatDeckVelocity return zero instead
    // of the drift of a boat that is gone.
    boats.deckVelocity = glm::vec3(0.0f);
    removeSubmarines(*this);
}
