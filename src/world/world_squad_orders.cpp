// The player's voice on the police and raid maps: the shout at whoever stands in
// front (which may make criminals around give up) and the three squad orders
// (follow, hold, clear the room ahead). Both speak through the squad radio; the
// members answer a moment later and carry the order out in their own brain.
// Called from the frame update's input step.
#include <algorithm>
#include <cmath>

#include "voxel/Random.h"
#include "world/BodyTag.h"
#include "world/World.h"
#include "world/WorldRules.h"

namespace {

// Turns the player's shout and squad orders into radio lines and per-person state. A shout picks a
// target, lets that person's state choose the line, then rolls a surrender chance for each
// eligible person in earshot. Squad orders write the order and its point or route onto the living
// members, and one of them gets a delayed reply cue. The shout cooldown must be aged every frame,
// or the first shout blocks the rest.
constexpr float kShoutReach = 15.0f;
constexpr float kShoutHeard = 12.0f;

// The person the eye aims at: a body part on the ray, else the living human
// nearest to the view's line within 12 m (cosine above 0.92).
Person* shoutTarget(const World& world, const glm::vec3& eye, const glm::vec3& view) {
    RayHit hit;
    if (world.physics.rayCast(eye, view, kShoutReach, hit, BodyFilter{}, RayMask::Gameplay)) {
        if (const BodyTag* tag = tagOfKind(hit.userData, BodyKind::VoxelObject)) {
            const VoxelObject* object = static_cast<const VoxelObject*>(tag->owner);
            // Only removal is checked here, so a corpse on the ray is still returned; shoutLine
            // handles that case. A hit on anything else falls through to the search below.
            if (object != nullptr && object->ownerPerson != nullptr && !object->ownerPerson->removed)
                return object->ownerPerson;
        }
    }
    Person* best = nullptr;
    // About 23 degrees off the view line. The bar rises with each match, so alignment beats
    // closeness: 0.95 at 10 m wins over 0.93 at 2 m.
    float bestDot = 0.92f;
    for (const PersonPtr& p : world.people.list) {
        if (p->dead || p->isZombie || p->removed) continue;
        const glm::vec3 d = p->bodyPosition(world) - eye;
        const float distance = glm::length(d);
        // The lower bound also keeps the division below away from zero.
        if (distance < 0.1f || distance > kShoutHeard) continue;
        const float dot = glm::dot(d / distance, view);
        if (dot > bestDot) {
            bestDot = dot;
            best = p.get();
        }
    }
    return best;
}

// The order that fits the person.
const char* shoutLine(const Person* target) {
    // The order of the tests matters: someone who has surrendered but can still use a weapon is
    // told to drop it, not that they are under arrest.
    if (target == nullptr || target->dead || target->isZombie) return "police";
    if (target->tied || target->freed) return "safe";
    if (target->canUseWeapon()) return "drop";
    if (target->surrendered) return target->cuffed ? "police" : "arrest";
    return rngFloat(rng()) < 0.5f ? "ground" : "hands";
}

}  // namespace

// Base chance by role plus additive bonuses, not clamped: a dazzled, hurt, targeted gang member
// gets 0.18 + 0.35 + 0.25 + 0.15 = 0.93, and an unarmed junkie can reach 1.05. Use it as a
// threshold for a roll.
float shoutSurrenderChance(const Person& person, bool isTarget) {
    if (person.isPolice) return 0.0f;  // officers never give up to the player
    float chance = 0.0f;
    switch (person.role) {
        case 1: chance = 0.02f; break;  // soldier
        case 2: chance = 0.03f; break;  // terrorist
        case 3: chance = 0.18f; break;  // gang member
        case 4: chance = person.canUseWeapon() ? 0.2f : 0.3f; break;  // junkie
        // Returns at once so the bonuses below cannot lift an unlisted role above zero.
        default: return 0.0f;           // nobody else reacts
    }
    if (person.dazzleTime > 0.0f) chance += 0.35f;
    if (person.pain > 30.0f || person.bloodFraction < 0.8f) chance += 0.25f;
    if (isTarget) chance += 0.15f;
    return chance;
}

void World::ageShoutCooldown(float h) { police.shoutCooldown = std::max(0.0f, police.shoutCooldown - h); }

void World::shout() {
    if (police.shoutCooldown > 0.0f || player.dead) return;
    const glm::vec3 eye = eyePosition();
    const glm::vec3 view = viewDirection();
    Person* target = shoutTarget(*this, eye, view);

    const float d = squadRadio(shoutLine(target));
    // Set before the busy check, so a shout that did not play still costs 1.2 s.
    police.shoutCooldown = std::max(d, 1.2f);
    if (d <= 0.0f) return;  // the radio is busy: nobody heard it
    emitNoise(eye, 14.0f);

    uint64_t& state = rng();
    for (const PersonPtr& ptr : people.list) {
        Person& p = *ptr;
        if (p.dead || p.removed || p.isZombie || p.isSquad || p.surrendered || p.cuffed || p.tied || p.freed ||
            !p.isStanding())
            continue;
        const glm::vec3 toward = p.bodyPosition(*this) - eye;
        const float distance = glm::length(toward);
        if (distance > kShoutHeard) continue;
        // With no target the comparison matches nobody, and the bonus goes unused.
        const float chance = shoutSurrenderChance(p, &p == target);
        if (chance <= 0.0f) continue;
        // The ray stops 0.3 m short of the body; closer than that it would have no length left.
        if (distance > 0.3f) {
            RayHit wall;
            if (physics.rayCast(eye, toward / distance, distance - 0.3f, wall, BodyFilter{}, RayMask::StaticOnly))
                continue;  // behind a wall
        }
        if (rngFloat(state) < chance) {
            // The taunt is rolled only after a failed surrender: at a chance of 0.18 it comes up
            // 0.82 * 0.35, about 29% of the time.
            p.surrender(*this);
        } else if (p.canUseWeapon() && rngFloat(state) < 0.35f) {
            p.pendingCue = "taunt";
            p.pendingCueDelay = 0.8f * d;
        }
    }
}

void World::orderSquad(int order) {
    std::vector<Person*> members;
    for (const PersonPtr& p : people.list) {
        if (p->isSquad && !p->dead && !p->removed) members.push_back(p.get());
    }
    // Also protects the modulo below from a zero count.
    if (members.empty()) return;
    Person& answerer = *members[rngMod(rng(), uint32_t(members.size()))];
    auto answer = [&](const char* line, float delay) {
        answerer.pendingCue = line;
        answerer.pendingCueDelay = delay;
    };

    if (order == 0) {
        squadRadio("follow");
        for (Person* m : members) {
            m->squadOrder = 0;
            // Drops any route left from an earlier clear order.
            m->clearPath.clear();
        }
        answer("copy", 1.2f);
    } else if (order == 1) {
        squadRadio("hold");
        for (Person* m : members) {
            m->squadOrder = 1;
            m->orderPoint = glm::vec2(m->position.x, m->position.z);
        }
        answer("holding", 1.0f);
    } else {
        const glm::vec3 eye = eyePosition();
        const glm::vec3 view = viewDirection();
        // Fallback when the ray hits nothing. On a hit the point is pushed 0.7 m past the surface,
        // so aiming at a door or wall can select the room behind it.
        glm::vec3 point = eye + 6.0f * view;
        RayHit hit;
        if (physics.rayCast(eye, view, 40.0f, hit, BodyFilter{}, RayMask::Gameplay)) point = hit.point + 0.7f * view;
        squadRadio("clearroom");
        int room = -1;
        const std::vector<RoomRect>& rooms = indoor.roomLayout.rooms;
        for (size_t i = 0; i < rooms.size(); ++i) {
            const RoomRect& r = rooms[i];
            // Corners may be stored in either order, hence the min and max. Height is ignored, and
            // the first matching room wins.
            if (point.x >= std::min(r.x0, r.x1) && point.x <= std::max(r.x0, r.x1) && point.z >= std::min(r.z0, r.z1) &&
                point.z <= std::max(r.z0, r.z1)) {
                room = int(i);
                break;
            }
        }
        squadClearRoom(room, point);
        answer("moving", 1.2f);
    }
}

void World::squadClearRoom(int room, const glm::vec3& point) {
    const std::vector<RoomRect>& rooms = indoor.roomLayout.rooms;
    const RoomRect* rect = room >= 0 && size_t(room) < rooms.size() ? &rooms[size_t(room)] : nullptr;
    // An index outside the list becomes -1, and the members then gather around the given point
    // instead.
    if (rect == nullptr) room = -1;
    glm::vec3 centre = point;
    float minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;
    if (rect != nullptr) {
        minX = std::min(rect->x0, rect->x1);
        maxX = std::max(rect->x0, rect->x1);
        minZ = std::min(rect->z0, rect->z1);
        maxZ = std::max(rect->z0, rect->z1);
        centre = glm::vec3(0.5f * (minX + maxX), indoor.roomLayout.floorY, 0.5f * (minZ + maxZ));
    }
    int i = 0;
    for (const PersonPtr& ptr : people.list) {
        Person& m = *ptr;
        if (!m.isSquad || m.dead || m.removed) continue;
        // Steps of 2.1 rad, about 120 degrees, spread three members around a 0.9 m circle.
        glm::vec3 spot = centre + glm::vec3(0.9f * std::cos(2.1f * float(i)), 0.0f, 0.9f * std::sin(2.1f * float(i)));
        ++i;
        if (rect != nullptr) {
            // Keeps the spot 0.5 m inside the walls: in a room from x = 0 to 2, the first spot at
            // 1.9 moves to 1.5.
            spot.x = std::min(std::max(spot.x, minX + 0.5f), maxX - 0.5f);
            spot.z = std::min(std::max(spot.z, minZ + 0.5f), maxZ - 0.5f);
        }
        m.squadOrder = 2;
        m.orderRoom = room;
        m.orderPoint = glm::vec2(spot.x, spot.z);
        m.clearPath.clear();
        // A failed search leaves an empty route, but the order and its point still stand.
        if (!findPath(m.position, spot, m.clearPath)) m.clearPath.clear();
        m.clearPathIndex = 0;
    }
}

// Unlike orderSquad, this filters by side and keeps dead or removed members, so callers must check
// for them. The pointers are borrowed from people.list.
std::vector<Person*> World::squadMembers() const {
    std::vector<Person*> members;
    for (const PersonPtr& p : people.list) {
        if (p->isSquad && p->battleSide == 0) members.push_back(p.get());
    }
    return members;
}
