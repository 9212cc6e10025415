// The sea monster's rams against the boats, and the sweep that drops boats whose
// hull object was destroyed (aircraft/Boats.h).
#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "aircraft/BoatModels.h"
#include "aircraft/Boats.h"
#include "audio/Audio.h"
#include "ocean/Leviathan.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr float kRamReach = 2.4f;       // box distance within which the head strikes a hull
constexpr float kRamCooldown = 4.0f;    // s before the same boat can be rammed again
// Starting from a hull of 100, for example, three rams leave 66, 32 and -2, so the third one holes
// it.
constexpr float kTrawlerRamCost = 34.0f;

// The player stands on (or holds the helm of) this boat.
bool playerAboard(const World& world, const Boat& boat) {
    const BoatState& boats = boatState(world);
    if (boats.boarded.refersTo(&boat)) return true;
    const CharacterController* character = world.player.character.get();
    // Away from the helm, the player counts as aboard only while standing on something; the loop
    // then looks for the afloat boat whose body is that ground.
    if (character == nullptr || character->groundState() != GroundState::OnGround) return false;
    for (const std::unique_ptr<Boat>& other : boats.list)
        if (boatAfloat(world, *other) && other->object->body == character->groundBodyId()) return other.get() == &boat;
    return false;
}

}  // namespace

// Strikes the first boat in list order that is afloat, off cooldown and in reach, not necessarily
// the nearest. Returns false with nothing changed when there is none.
bool ramBoat(World& world, const glm::vec3& point, const glm::vec3& direction) {
    BoatState& boats = boatState(world);
    Boat* target = nullptr;
    for (const std::unique_ptr<Boat>& boat : boats.list) {
        if (boatAfloat(world, *boat) && boat->ramCooldown <= 0.0f && boatBoxDistance(*boat, point) < kRamReach) {
            target = boat.get();
            break;
        }
    }
    if (target == nullptr) return false;
    Boat& boat = *target;
    const BoatType& row = boatType(int(boat.type));
    const BodyId body = boat.object->body;
    // Read before the boat is pushed or the player leaves the helm, because either could change
    // the answer that the later steps rely on.
    const bool aboard = playerAboard(world, boat);

    const glm::vec3 p = glm::vec3(world.physics.bodyTransform(body)[3]);
    const glm::vec2 flat(p.x - point.x, p.z - point.z);
    glm::vec3 n;
    // n points level from the strike toward the boat. Closer than 0.2 m that direction means
    // little, so a random one is drawn, which is not scaled to unit length.
    if (glm::length(flat) > 0.2f) {
        n = glm::vec3(flat.x, 0.0f, flat.y) / glm::length(flat);
    } else {
        const float a = rngFloat(rng());
        const float b = rngFloat(rng());
        n = glm::vec3(2.0f * a - 1.0f, 0.0f, 2.0f * b - 1.0f);
    }

    // Blocks another ram on this boat; stepBoatForces counts it down.
    boat.ramCooldown = kRamCooldown;
    if (world.audio) world.audio->play(Sfx::hull_crash, std::nullopt, 1.0f, 0.06f, 1.0f);
    world.view.cameraShake = std::min(world.view.cameraShake + (aboard ? 1.0f : 0.5f), 1.0f);
    for (int i = 0; i < 4; ++i) {
        // Steps of 1.6 rad are close to quarter turns, so the four splashes ring the hull.
        const float a = 1.6f * float(i);
        const float hx = row.halfExtents.x;
        world.waterSplash(glm::vec3(p.x + hx * std::cos(a), world.water.level, p.z + hx * std::sin(a)), 1.6f);
    }

    if (boat.type == BoatKind::Trawler) {
        // The trawler is only lifted, but each ram breaks a third of its hull.
        world.physics.addImpulseAt(body, row.mass * glm::vec3(1.4f * n.x, 3.2f, 1.4f * n.z), point);
        boat.hull -= kTrawlerRamCost;
        // The holed test lets the sinking start and be announced once. From then on stepBoatForces
        // floods the hull and ignores its helm.
        if (boat.hull <= 0.0f && !boat.holed) {
            boat.holed = true;
            world.showMessage("EL BARCO SE HUNDE", glm::vec3(1.0f, 0.3f, 0.2f), 1.1f);
            if (boats.boarded.refersTo(&boat)) leaveBoatNow(world);
        } else if (boat.hull > 0.0f) {
            world.showMessage("LE ABRIO EL CASCO", glm::vec3(1.0f, 0.6f, 0.2f), 0.9f);
        }
        // Tested after the possible leaveBoatNow, so it covers someone standing on deck as well as
        // a helmsman just put off. The push adds to the player's present velocity.
        if (aboard && !boats.boarded && !world.player.dead && world.player.character)
            world.player.character->setLinearVelocity(world.player.character->linearVelocity() +
                                                      glm::vec3(2.0f * n.x, 4.5f, 2.0f * n.z));
    } else {
        // A small boat is flung and spun, and whoever is on it thrown clear.
        world.physics.addImpulseAt(body, row.mass * (8.0f * direction + glm::vec3(0.0f, 4.0f, 0.0f) + 3.0f * n),
                                   point + 0.4f * n);
        world.physics.addAngularImpulse(body, 1.2f * row.mass * randomUnitVector());
        boat.hull = 0.0f;
        if (aboard && !world.player.dead) {
            // Thrown at 5 to 7.5 m/s along n and 7 to 9 m/s upward. This replaces the player's
            // velocity, unlike the trawler's added push.
            const float s = 5.0f + 2.5f * rngFloat(rng());
            const glm::vec3 thrown(s * n.x, 7.0f + 2.0f * rngFloat(rng()), s * n.z);
            if (boats.boarded.refersTo(&boat)) leaveBoat(world, true, thrown);
            else if (world.player.character) world.player.character->setLinearVelocity(thrown);
            world.player.deckTimer = 0.0f;
            world.damagePlayer(18.0f, direction, world.playerPosition() + glm::vec3(0.0f, 1.0f, 0.0f), false);
        }
    }
    if (aboard) leviathanState(world).catchBlocked = true;
    return true;
}

void World::pruneBoats() {
    BoatState& boats = boatState(*this);
    // Walks backwards so that erasing an entry shifts only those already visited.
    for (size_t i = boats.list.size(); i-- > 0;) {
        const Boat& boat = *boats.list[i];
        const VoxelObject* object = boat.object.get();
        if (object != nullptr && !object->destroyed) continue;
        // The boarded reference must be cleared before the erase below destroys the boat it refers
        // to. All three engine loops are stopped, so the boat's type need not be looked up.
        if (boats.boarded.refersTo(&boat)) {
            boats.boarded = {};
            if (audio)
                for (Sfx loop : {Sfx::boat_engine, Sfx::jetski_engine, Sfx::trawler_engine}) audio->setLoop(loop, false, 1.0f, 1.0f);
        }
        boats.list.erase(boats.list.begin() + std::ptrdiff_t(i));
    }
}
