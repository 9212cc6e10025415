// Riding: the player's mount prompt, the drive orders from the movement keys,
// jumps, trampling, dismounting and being thrown; the cavalry riders' horses;
// the seat the character follows and the eye above it.
#include <algorithm>
#include <cmath>

#include "aircraft/Boats.h"
#include "aircraft/Seaplane.h"
#include "ocean/Submarines.h"
#include "animals/Quadruped.h"
#include "animals/Riding.h"
#include "people/Person.h"
#include "player/body/BodyPose.h"
#include "voxel/Random.h"
#include "world/SmallVisuals.h"
#include "world/World.h"

namespace {

constexpr float kSeatDrop = 0.72f;  // the character's point under the seat
constexpr float kFallPointDrop = 1.0f;  // a thrown rider's hit point under his feet

}  // namespace

// Both reach limits are relative to the player: up to and including 2.4 across, and strictly less
// than 2 up or down. An animal already being driven is refused, which is why dismountQuadruped has
// to clear that flag before the same horse can be offered again.
bool riderMayMount(const Quadruped& animal, float horizontal, float height) {
    return animal.species->rideable && !animal.dead && !animal.limp && !animal.driven && horizontal <= 2.4f &&
           std::abs(height) < 2.0f;
}

// The bar lies above the trot, so an ordinary trot runs nobody down: with a trotSpeed of 4 the
// animal must go faster than 5.6.
bool trampleSpeed(const Quadruped& animal) { return animal.speed > 1.4f * animal.species->trotSpeed; }

bool World::ridingAnimal() const { return bool(animals.ridden); }

// On foot it returns false and leaves the seat as it was, so the caller must look at the result
// first. The vertical part of the velocity is the jump's alone and is zero when the animal is not
// jumping.
bool World::riderSeat(RideSeat& seat) const {
    const Quadruped* horse = animals.ridden.get();
    if (horse == nullptr) return false;
    seat.position = horse->seat - glm::vec3(0.0f, kSeatDrop, 0.0f);
    seat.velocity = horse->forward() * horse->speed + glm::vec3(0.0f, horse->jumping ? horse->jumpVelocity : 0.0f, 0.0f);
    return true;
}

// The seats are tried in a fixed order and the first that answers sets the eye; false means that
// none of them holds the player.
bool World::seatedEye(float eyeHeight, glm::vec3& eye) const {
    if (carSeatedEye(eye)) return true;  // the driver's seat (vehicles/world_boarding.cpp)
    if (const Boat* boat = boatState(*this).boarded.get(); boat != nullptr && boatAfloat(*this, *boat)) {  // the helm (aircraft/world_boats.cpp)
        eye = boatSeatPoint(*boat) + glm::vec3(0.0f, eyeHeight - player.limpDip, 0.0f) + player.viewOffset;
        return true;
    }
    if (submarinePointToWorld(*this, eye)) {  // the pilot's eye (ocean/world_submarine_helm.cpp)
        eye += player.viewOffset;
        return true;
    }
    if (planeCockpitPoint(*this, eye)) {  // the seaplane's cockpit (aircraft/world_plane_controls.cpp)
        eye += player.viewOffset;
        return true;
    }
    const Quadruped* horse = animals.ridden.get();
    if (horse == nullptr) return false;
    // The eye height counts from the character's point, which rides kSeatDrop below the seat, so
    // the drop comes off again: an eyeHeight of 1.62 puts the eye 0.90 above the seat, before
    // limpDip and the view offset.
    eye = horse->seat + glm::vec3(0.0f, eyeHeight - kSeatDrop - player.limpDip, 0.0f) + player.viewOffset;
    return true;
}

// Refuses a null animal, a second mount and a dead player, but does not test reach or species;
// updateRiding has done that through riderMayMount before it calls.
void World::mountQuadruped(Quadruped* animal) {
    if (animal == nullptr || animals.ridden || player.dead) return;
    animals.ridden = Ref<Quadruped>(animal);
    body.mountTime = 0.0f;  // the climb into the saddle starts
    // An order for the heading it already has, at zero speed, so that mounting does not turn the
    // animal.
    animal->drive(animal->heading, 0.0f);
    // A slide or dash begun on foot must not carry on in the saddle.
    moves.slideTime = -1.0f;
    moves.slideBlend = 0.0f;
    moves.dashBlend = 0.0f;
    if (player.character) {
        player.character->setPosition(animal->seat - glm::vec3(0.0f, kSeatDrop, 0.0f));
        player.character->setLinearVelocity(glm::vec3(0.0f));
    }
    player.viewOffset = glm::vec3(0.0f);
    if (audio) {
        audio->play(Sfx::grab, std::nullopt, 0.6f, 0.1f, 1.0f);
        // A negative callSound means the species has no call.
        if (animal->species->callSound >= 0) audio->play(Sfx(animal->species->callSound), std::nullopt, 0.7f, 0.1f, 1.0f);
    }
    showMessage("[W] trote   [Shift] galope   [C] al paso   [S] frenar   [ESPACIO] saltar   [E] bajarse",
                glm::vec3(0.9f), 0.45f);
}

// Ends the ride in one of two ways: a calm step down beside the animal, or, when thrown, a ragdoll
// launched from the seat with damage. The reference is cleared first in both; the pointer kept
// from it stays usable because animals.list owns the animal.
void World::dismountQuadruped(bool thrown) {
    Quadruped* horse = animals.ridden.get();
    animals.ridden.reset();
    if (horse == nullptr) return;
    horse->driven = false;
    const glm::vec3 s = horse->side();
    if (!thrown) {
        const glm::vec3 oldEye = eyePosition();
        glm::vec3 point = horse->position + s * 1.3f;
        // Tests for solid ground 0.4 above the chosen spot, and takes the animal's other side when
        // a wall or block fills it.
        if (terrain.isSolidAt(point + glm::vec3(0.0f, 0.4f, 0.0f))) point = horse->position - s * 1.3f;
        // The search for the ground starts 1.5 above the spot, so on a slope it also finds ground
        // higher than the animal's feet.
        point.y = terrain.groundBelow(point + glm::vec3(0.0f, 1.5f, 0.0f)) + 0.05f;
        if (player.character) {
            player.character->setPosition(point);
            player.character->setLinearVelocity(glm::vec3(0.0f));
        }
        player.velocity = glm::vec3(0.0f);
        player.viewOffset = glm::vec3(0.0f);
        // The jump of the eye from saddle to ground goes into the offset, so the view starts where
        // it was: an eye at 2.4 before and 1.7 after gives 0.7 upward. The offset is zeroed just
        // before so that the old one is not counted in the new eye.
        player.viewOffset = oldEye - eyePosition();
        return;
    }
    const glm::vec3 v = player.velocity;
    if (player.character) {
        player.character->setPosition(horse->seat);
        // The character keeps 60 % of the speed and the ragdoll below 85 %, each with an upward
        // kick: at 10 forward that makes 6 with 1.5 up, and 8.5 with 2.8 up. The ragdoll also gets
        // a random sideways push of up to 1.5 either way.
        player.character->setLinearVelocity(glm::vec3(0.6f * v.x, 0.6f * v.y + 1.5f, 0.6f * v.z));
    }
    player.viewOffset = glm::vec3(0.0f);
    const float r = rngRange(rng(), -1.5f, 1.5f);
    ragdollPlayer(horse->seat - glm::vec3(0.0f, 0.85f, 0.0f), glm::vec3(0.85f * v.x, 0.85f * v.y + 2.8f, 0.85f * v.z) + s * r);
    // The rider hits the ground with the whole body. The hit's point is taken a
    // metre under his feet, which the health model reads as a fall spread over
    // every zone; the seat itself (where the character now is, and a fallen
    // horse's body lies about as high) would read as a blow to one leg and leave
    // the overall health untouched.
    const glm::vec3 fallPoint = playerPosition() - glm::vec3(0.0f, kFallPointDrop, 0.0f);
    damagePlayer(riderThrowDamage(glm::length(v)), horse->forward(), fallPoint, true);
    view.cameraShake = std::min(view.cameraShake + 0.6f, 1.0f);
    if (audio) audio->play(Sfx::body_fall, std::nullopt, 0.9f, 0.1f, 1.0f);
}

// While riding, it turns the keys into a drive order, a jump and trampling; on foot, it looks for
// the nearest animal to offer. The offer is cleared at the start of each call, so it stands only
// while an animal is in reach.
void World::updateRiding(float h, PlayerInput& input) {
    animals.mountOffered = false;
    Quadruped* horse = animals.ridden.get();
    const bool blocked = player.dead || isGodMode() || robotMode;
    if (horse != nullptr) {
        if (blocked) {
            dismountQuadruped(false);
            return;
        }
        if (input.interactPressed) {
            // The press is used up here, so that the key that ends the ride cannot also trigger
            // another action read from the same input.
            input.interactPressed = false;
            dismountQuadruped(false);
            return;
        }
        cancelFootMoves(h);
        const RideOrder order = rideOrder(*horse->species, player.yaw, input.moveX, input.moveZ, input.sprintHeld,
                                          input.crouchHeld);
        // With no movement order the animal is given its own heading, so letting go of the keys
        // does not turn it.
        horse->drive(order.moving ? order.heading : horse->heading, order.speed);
        if (input.jumpHeld) {
            input.jumpHeld = false;
            // A faster animal jumps harder: with a walkSpeed of 1.6 the stronger jump needs more
            // than 2.4. The jump key is cleared first, so one press is not read as a jump twice.
            horse->jump(horse->speed > 1.5f * horse->species->walkSpeed ? 5.6f : 4.2f);
        }
        if (trampleSpeed(*horse)) trampleWithQuadruped(*horse, nullptr);
        return;
    }
    if (blocked || drivenTank || drivenCar || weapons.usedTurret) return;
    RideSeat seat;
    // Only the answer matters here: a player seated in the plane gets no mount offer, and the seat
    // itself is not used.
    if (planeSeat(seat)) return;
    const glm::vec3 p = playerPosition();
    Quadruped* best = nullptr;
    float bestDistance = 1e9f;
    for (const auto& a : animals.list) {
        if (!a) continue;
        const float d = glm::length(glm::vec2(a->position.x - p.x, a->position.z - p.z));
        // Keeps the nearest animal that passes; on equal distance the earlier one in the list
        // stays.
        if (!riderMayMount(*a, d, a->position.y - p.y) || d >= bestDistance) continue;
        bestDistance = d;
        best = a.get();
    }
    if (best == nullptr) return;
    animals.mountOffered = true;
    if (input.interactPressed) {
        input.interactPressed = false;
        mountQuadruped(best);
    }
}

// Turns the keys from the player's view into a world heading, where zero points along +z. At yaw
// 0, forward gives (0, 1) and heading 0, while a strafe of 1 gives (-1, 0) and a heading of minus
// a quarter turn. Sprint wins over crouch when both are held.
RideOrder rideOrder(const QuadSpecies& species, float yaw, float strafe, float forward, bool sprint, bool crouch) {
    RideOrder order;
    const glm::vec2 d(forward * std::sin(yaw) - strafe * std::cos(yaw), forward * std::cos(yaw) + strafe * std::sin(yaw));
    // Back alone is the brake and gives no movement order. Back together with a strafe of 0.3 or
    // more still counts as a direction, so the animal turns round towards it.
    const bool pullBack = forward < -0.5f && std::abs(strafe) < 0.3f;
    if (glm::length(d) > 0.1f && !pullBack) {
        order.moving = true;
        order.heading = std::atan2(d.x, d.y);
        order.speed = sprint ? species.runSpeed : crouch ? species.walkSpeed : species.trotSpeed;
    }
    return order;
}

SaddleSeat saddleSeat(const Quadruped& mount, float mountTime) {
    SaddleSeat s;
    s.active = true;
    s.point = mount.seat;
    s.heading = mount.heading;
    s.speed = mount.speed;
    s.runSpeed = mount.species->runSpeed;
    s.gait = mount.gait;
    s.gaitPhase = mount.gaitPhase;
    s.turnRate = mount.turnRate;
    s.bodyWidth = mount.species->bodyWidth;
    s.mountTime = mountTime;
    return s;
}

// Even a fall at a standstill costs 8; a throw at speed 10 costs 1.2 * 10 + 8 = 20.
float riderThrowDamage(float speed) { return 1.2f * speed + 8.0f; }

// Hits whoever stands just in front of the animal. A null rider means the player is riding: there
// are then no allies to spare, and the function ends before the part that can hurt the player.
void World::trampleWithQuadruped(Quadruped& animal, Person* rider) {
    const glm::vec3 f = animal.forward();
    // The strike point lies half a body length plus 0.5 ahead of the animal's position: 1.7 for a
    // body 2.4 long.
    const glm::vec3 strike = animal.position + f * (0.5f * animal.species->bodyLength + 0.5f);
    for (const auto& owned : people.list) {
        Person* p = owned.get();
        // People already down are passed over, so the animal does not strike them again as it runs
        // across; so are mounted people and the rider.
        if (p == nullptr || p->removed || !p->hasAnyPart() || p == rider || p->posture == PostureDown || p->mount) continue;
        if (glm::length(glm::vec2(p->position.x - strike.x, p->position.z - strike.z)) > 0.85f ||
            std::abs(p->position.y - strike.y) > 1.5f)
            continue;
        if (rider != nullptr) {
            // A rider with a side spares that side. One without a side spares only people who also
            // have none and are zombies or not, as he is.
            const bool ally = rider->battleSide != 0 ? p->battleSide == rider->battleSide
                                                      : p->battleSide == 0 && p->isZombie == rider->isZombie;
            if (ally) continue;
        } else {
            p->playerHitTime = time.clock;
        }
        p->bluntHit(*this, 2, 0.9f);
        p->addStun(*this, 2.6f);
        // Added to what each part already has, so earlier motion is kept. At heading 0 and speed 8
        // the push is 2.2 up and 4.4 along +z.
        const glm::vec3 push(std::sin(animal.heading) * 0.55f * animal.speed, 2.2f, std::cos(animal.heading) * 0.55f * animal.speed);
        for (const VoxelObject* part : p->parts)
            if (part != nullptr && isDynamicBody(part->body))
                physics.setLinearVelocity(part->body, physics.linearVelocity(part->body) + push);
        playSound(Sfx::body_fall, strike, 0.9f, 0.1f);
        if (rider == nullptr) view.cameraShake = std::min(view.cameraShake + 0.15f, 1.0f);
    }
    // From here on only the player can be hit, and riders of side 1 do not run him down.
    if (rider == nullptr || rider->battleSide == 1) return;
    if (player.dead || animals.ridden || player.playerRagdoll || animal.age < animal.nextTrampleTime) return;
    const glm::vec3 p = playerPosition();
    if (glm::length(glm::vec2(p.x - strike.x, p.z - strike.z)) > 0.9f || std::abs(p.y - strike.y) >= 1.5f) return;
    // The pause is counted on the animal's own age, so it holds back this animal for 1.5 but not
    // another one. People in the loop above are not covered by it.
    animal.nextTrampleTime = animal.age + 1.5f;
    damagePlayer(24.0f, f, p + glm::vec3(0.0f, 1.0f, 0.0f), true);
    view.cameraShake = std::min(view.cameraShake + 0.5f, 1.0f);
    if (audio) audio->play(Sfx::body_fall, std::nullopt, 1.0f, 0.0f, 1.0f);
}

Person* World::spawnRider(const glm::vec3& position, int personKind, int team) {
    Person* person = team > 0 ? spawnTeamPerson(position, personKind, team, -1) : nullptr;
    // Reached for team 0 and also when the team spawn gave nobody. The new person is then read
    // from the end of people.list, so this relies on spawnPerson appending there.
    if (person == nullptr) {
        spawnPerson(false, position, true, 0, personKind);
        person = people.list.empty() ? nullptr : people.list.back().get();
    }
    if (person == nullptr) return nullptr;
    person->mount = Ref<Quadruped>(spawnQuadruped(*horseSpecies(), position, rngFloat(rng()) * 6.28f));
    return person;
}

// The side is -1 or 1 and picks the cheek. A head of 8 by 10 by 16 cells at 0.05 per cell gives
// 0.2 out, 0.075 down and 0.22 forward, before the head's transform.
glm::vec3 reinBitPoint(const glm::mat4& headTransform, const glm::ivec3& cells, float voxelSize, float side) {
    const glm::vec3 local(0.5f * float(cells.x) * side, -0.15f * float(cells.y), 0.275f * float(cells.z));
    return glm::vec3(headTransform * glm::vec4(local * voxelSize, 1.0f));
}

// From the hands' grip point to either side of the animal's head, at its bit
// (half the head's width out, 15 % of its height down, 27.5 % of its depth
// forward), into the frame's box list, which both the shadow and the lit passes
// draw; nothing on foot, dead, or when the head is gone.
void World::drawReins(std::vector<ModelInstance>& out) const {
    const Quadruped* horse = animals.ridden.get();
    const PlayerBodyPose& pose = renderWalk.bodyPose;
    if (horse == nullptr || player.dead || !body.lookBuilt || !pose.reinsHeld) return;
    const VoxelObject* head = horse->parts[QuadHead];
    if (head == nullptr || head->destroyed) return;
    const glm::ivec3 cells(head->model.nx, head->model.ny, head->model.nz);
    for (const float side : {-1.0f, 1.0f})
        addStrapSegment(out, pose.reinsPoint, reinBitPoint(head->transform, cells, head->model.voxelSize, side));
}

// ---- the people's mounts ------------------------------------------------------------
bool World::mountView(const Person& rider, MountView& out) const {
    const Quadruped* a = rider.mount.get();
    if (a == nullptr) return false;
    const QuadSpecies& s = *a->species;
    out.rideable = s.rideable != 0;
    out.downOrDead = a->dead || a->limp || a->isGone();
    out.saddle = a->seat;
    out.heading = a->heading;
    out.speed = a->speed;
    out.walkSpeed = s.walkSpeed;
    out.runSpeed = s.runSpeed;
    out.topSpeed = s.runSpeed;
    out.gaitPhase = a->gaitPhase;
    out.gallop = a->gait == GaitGallop;
    // Readers of the view get a turn within -1 to 1, however fast the animal swings: a turnRate of
    // 1.8 arrives as 1.
    out.turn = std::clamp(a->turnRate, -1.0f, 1.0f);
    out.seatWidth = s.bodyWidth;
    return true;
}

void World::driveMount(Person& rider, float heading, float speed) {
    if (Quadruped* a = rider.mount.get()) a->drive(heading, speed);
}

// Passing the rider on is what spares him and his allies. Speed is not tested here, whereas
// updateRiding asks trampleSpeed before the player's horse tramples. Without a mount nothing
// happens.
void World::trampleWithMount(Person& rider) {
    if (Quadruped* a = rider.mount.get()) trampleWithQuadruped(*a, &rider);
}
