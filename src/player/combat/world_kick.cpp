// The player's kick and its two special forms. Behind an unaware person it
// becomes a silent knife kill at the neck; looking down at a head at the
// player's feet it becomes a stomp. Otherwise the kick meets the nearest thing
// within 1.7 m ahead and below the view: a person falls, a shield leaves its
// bearer's hands, a door bangs open or off its hinges, glass shatters, a loose
// object is punted and wooden, plaster, leafy or charred terrain gives way.
// Both special forms hit through short traces of a modified weapon row, so
// wounds and kill credit follow the ordinary hit path.
#include <algorithm>
#include <cmath>
#include <optional>

#include "app/localization.h"
#include "audio/Audio.h"
#include "player/combat/CombatHelpers.h"
#include "destruction/ObjectDamage.h"
#include "player/combat/MeleeRules.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "weapons/WeaponTable.h"
#include "world/World.h"

using namespace melee;

namespace {

constexpr uint32_t kKickMask = (1u << Layers::NON_MOVING) | (1u << Layers::MOVING) | (1u << Layers::DEBRIS);


WeaponStats takedownRow() {
    WeaponStats row = weaponTable[kKatana];
    row.crater = 2.4f;
    row.penetration = 12.0f;
    row.impulse = 2.0f;
    return row;
}

WeaponStats stompRow() {
    WeaponStats row = weaponTable[kHammer];
    row.crater = 3.4f;
    row.penetration = 7.0f;
    row.impulse = 25.0f;
    row.stun = 4.0f;
    row.gore = 0.7f;
    row.max_meat = 16;
    return row;
}

bool givesWay(uint8_t material) {
    return material == MatWood || material == MatPlaster || material == MatLeaves || material == MatCharcoal;
}

bool isHostage(const Person& p) { return p.role == 5; }

}  // namespace

// All of these must hold at once. Someone already down, surrendered or unconscious is not taken
// for unaware, so the silent kill passes them by.
bool Person::isUnaware() const {
    return !engaged && !targetSeen && alertTime <= 0.0f && behaviour != BehaviourFlee && behaviour != BehaviourChase &&
           posture != PostureDown && !surrendered && !unconscious;
}

int World::stealthKillCount() const { return melee.takedowns; }
int World::stompCount() const { return melee.stomps; }
void World::kickNow() { kick(); }

// ---------------------------------------------------------------------------
// The silent takedown
// ---------------------------------------------------------------------------
bool World::silentTakedown() {
    // Picks the victim before it changes anything, so a false return leaves kick() free to try the
    // stomp and then the plain kick.
    const glm::vec3 P = playerPosition();
    const glm::vec3 f = viewDirection();
    const float h = glm::length(glm::vec2(f.x, f.z));
    // A view within about 6 degrees of straight up or down has no usable heading, and h is a
    // divisor below.
    if (h < 0.1f) return false;
    const glm::vec2 v = glm::vec2(f.x, f.z) / h;
    Person* victim = nullptr;
    // Starts as the 1.6 m limit and shrinks to the distance of each person accepted, so later ones
    // are judged against the last one chosen.
    float best = 1.6f;
    for (const PersonPtr& person : people.list) {
        Person& p = *person;
        if (p.removed || p.dead || p.isSquad || isHostage(p) || p.cuffed || !p.hasAnyPart() || !p.isUnaware()) continue;
        // The cut is placed from this part's body, so it must exist, be whole and still be joined
        // to the person.
        if (p.parts[3] == nullptr || p.parts[3]->destroyed || !p.isPartConnected(3)) continue;
        const glm::vec2 d(p.position.x - P.x, p.position.z - P.z);
        if (!takedownQualifies(d, p.yaw, v, best)) continue;
        victim = &p;
        best = glm::length(d);
    }
    if (victim == nullptr) return false;

    DamageSourceScope source(weapons.damageSource, kKnifeSource);
    const float a = victim->yaw;
    const glm::vec3 N = physics.bodyPosition(victim->parts[3]->body) - glm::vec3(0.0f, 0.12f, 0.0f);
    // A level direction across the victim's yaw: at yaw 0 it is (-1, 0, 0), while the blood below
    // leaves along (0, 0.3, 1).
    const glm::vec3 c = glm::normalize(glm::vec3(-std::cos(a), 0.0f, std::sin(a)));
    const WeaponStats row = takedownRow();
    // The three traces share one budget, so together they spend no more than one full hit of this
    // row.
    int budget = row.max_meat;
    // Three parallel traces, 3 cm apart in height, start 0.35 m to the side of the neck and run
    // across it, which makes a band of cuts and not one hole.
    for (const float dy : {-0.03f, 0.0f, 0.03f})
        traceShot(N - 0.35f * c + glm::vec3(0.0f, dy, 0.0f), c, N, row, &budget, nullptr, 0.0f, 0.7f);
    notePlayerHit(victim);
    particles.spawnBlood(N, glm::vec3(std::sin(a), 0.3f, std::cos(a)), 50, 0.5f, 2.0f, 6.0f, bloodTintOf(*victim));
    playSound(Sfx::katana_slice, N, 0.6f, 0.1f);
    melee.takedowns += 1;
    addStylePoints(80.0f);
    // The larger value wins, so a longer slow motion already running is not cut short.
    time.slowMotionTimer = std::max(time.slowMotionTimer, 0.4f);
    return true;
}

// ---------------------------------------------------------------------------
// The head stomp
// ---------------------------------------------------------------------------
bool World::headStomp() {
    const glm::vec3 E = eyePosition();
    const glm::vec3 f = viewDirection();
    // -0.45 is about 27 degrees below level for a unit view vector.
    if (f.y > -0.45f) return false;
    const glm::vec3 P = playerPosition();
    Person* victim = nullptr;
    glm::vec3 H(0.0f);
    float best = 1.0f;
    for (const PersonPtr& person : people.list) {
        Person& p = *person;
        // A dead person is not skipped here, unlike in the takedown, and a hostage is spared once
        // freed.
        if (p.removed || p.isSquad || (isHostage(p) && p.freed) || !p.hasAnyPart()) continue;
        const VoxelObject* head = p.parts[3];
        if (head == nullptr || head->destroyed) continue;
        const glm::vec3 at = physics.bodyPosition(head->body);
        const float w = stompMiss(E, f, P, at);
        // A negative miss rules the head out; otherwise the smallest one below 1.0 wins.
        if (w < 0.0f || w >= best) continue;
        victim = &p;
        // Copied now because the traces may destroy the head, and the blood and sounds below still
        // need the place.
        H = at;
        best = w;
    }
    if (victim == nullptr) return false;

    DamageSourceScope source(weapons.damageSource, kKickSource);
    uint64_t& state = rng();
    const WeaponStats row = stompRow();
    int budget = row.max_meat;
    for (int i = 0; i < 3; ++i) {
        // Each trace begins 0.45 m above the head, up to 5 cm off in x and z, and tilts by at most
        // about 9 degrees, so the three do not follow one line.
        const glm::vec3 from = H + glm::vec3(rngRange(state, -0.05f, 0.05f), 0.45f, rngRange(state, -0.05f, 0.05f));
        const glm::vec3 down = glm::normalize(0.15f * randomUnitVector(state) + glm::vec3(0.0f, -1.0f, 0.0f));
        traceShot(from, down, from, row, &budget, nullptr, 0.0f, 0.8f);
    }
    notePlayerHit(victim);
    particles.spawnBlood(H, glm::vec3(0.0f, 0.3f, 0.0f), 40, 1.2f, 1.0f, 5.0f);
    playSound(Sfx::bone_crack, H, 1.0f, 0.1f);
    playSound(Sfx::kick_hit, H, 0.9f, 0.1f);
    view.cameraShake = std::max(view.cameraShake, 0.45f);
    time.slowMotionTimer = std::max(time.slowMotionTimer, 0.35f);
    melee.stomps += 1;
    if (options.announcerOn) showMessage("PISOTON", glm::vec3(0.9f, 0.2f, 0.15f), 0.7f);
    addStylePoints(40.0f);
    addStat("pisotones", nullptr);
    return true;
}

// ---------------------------------------------------------------------------
// The kick
// ---------------------------------------------------------------------------
void World::kick() {
    // The || stops at the first success, so a takedown rules out the stomp and either one ends the
    // kick. Each sets its own damage source, which is why the scope below comes after.
    if (silentTakedown() || headStomp()) return;
    DamageSourceScope source(weapons.damageSource, kKickSource);
    uint64_t& state = rng();
    const glm::vec3 E = eyePosition();
    const glm::vec3 f = viewDirection();
    const glm::vec3 h = glm::normalize(glm::vec3(f.x + 0.0001f, 0.0f, f.z));
    const glm::vec3 s = glm::normalize(glm::vec3(-h.z, 0.0f, h.x));
    // The view itself, then rays about 9, 22 and 35 degrees below level, then two lowered ones
    // turned about 14 degrees to either side, so that low or slightly off-centre things are met
    // too.
    const glm::vec3 rays[6] = {f,
                               glm::normalize(h + glm::vec3(0.0f, -0.15f, 0.0f)),
                               glm::normalize(h + glm::vec3(0.0f, -0.4f, 0.0f)),
                               glm::normalize(h + glm::vec3(0.0f, -0.7f, 0.0f)),
                               glm::normalize(h + 0.25f * s + glm::vec3(0.0f, -0.5f, 0.0f)),
                               glm::normalize(h - 0.25f * s + glm::vec3(0.0f, -0.5f, 0.0f))};
    RayHit hit;
    bool met = false;
    const BodyFilter everything;
    for (const glm::vec3& r : rays) {
        RayHit candidate;
        if (!physics.rayCast(E, r, 1.7f, candidate, everything, kKickMask)) continue;
        // Strictly nearer wins, so at equal distance the earlier ray keeps its hit; the view ray
        // comes first.
        if (!met || candidate.distance < hit.distance) hit = candidate;
        met = true;
    }
    if (!met) return;
    const glm::vec3 k = glm::normalize(glm::vec3(h.x, 0.25f, h.z));
    view.cameraShake = std::max(view.cameraShake, 0.2f);
    const glm::vec3 P = hit.point;
    // userData carries the address of a BodyTag as an integer; zero gives the null tag tested
    // next.
    const BodyTag* tag = reinterpret_cast<const BodyTag*>(static_cast<uintptr_t>(hit.userData));
    const auto dullKick = [&] { playSound(Sfx::body_fall, P, 0.6f, 0.1f); };

    if (tag == nullptr || tag->kind == BodyKind::StaticMap) {
        dullKick();
        return;
    }
    if (tag->kind == BodyKind::TerrainChunk) {
        // Steps 5 cm inward, because a point right on the face could round to the empty cell in
        // front.
        const glm::ivec3 cell = terrain.worldToCell(P + 0.05f * h);
        const uint8_t material = terrain.cellAt(cell.x, cell.y, cell.z);
        if (!givesWay(material)) {
            dullKick();
            return;
        }
        VoxelList removed;
        // Takes the struck cell and the one below it, but the lower one goes only if it is of the
        // same material.
        for (const glm::ivec3& c : {cell - glm::ivec3(0, 1, 0), cell}) {
            if (terrain.cellAt(c.x, c.y, c.z) != material) continue;
            const glm::vec3 colour = terrain.voxelColor(c, material);
            if (!terrain.removeVoxel(c)) continue;
            removed.push_back(c);
            const glm::vec3 centre = terrain.voxelCenter(c);
            for (int i = 0; i < 10; ++i) {
                const glm::vec3 velocity = (1.0f + 3.0f * rngFloat(state)) * h + randomUnitVector(state);
                particles.spawnParticle(centre + 0.1f * randomUnitVector(state), velocity, colour,
                                        0.015f + 0.025f * rngFloat(state), false, 1.0f, false, -1.0f);
            }
            particles.spawnDebris(centre, (2.0f + 3.0f * rngFloat(state)) * h + glm::vec3(0.0f, 1.0f, 0.0f), colour, 0.06f,
                                  false);
        }
        if (!removed.empty()) releaseLooseTerrain(removed, false);
        playSound(Sfx::wood_hit, P, 0.9f, 0.1f);
        return;
    }
    // The owner is cast to VoxelObject below, so every other kind has to leave here.
    if (tag->kind != BodyKind::VoxelObject) {
        if (physics.isValid(hit.bodyId) && physics.isDynamic(hit.bodyId)) physics.addImpulseAt(hit.bodyId, 4.0f * k, P);
        playSound(Sfx::metal_hit, P, 0.5f, 0.2f);
        return;
    }

    VoxelObject& object = *static_cast<VoxelObject*>(tag->owner);
    // Tested before the person and loose-object cases, so a held shield leaves its bearer's hands
    // and is not merely punted.
    if (object.holder != nullptr && object.holder->shieldBody == &object) {
        Person& bearer = *object.holder;
        notePlayerHit(&bearer);
        knockShieldOff(bearer, 6.0f * k + glm::vec3(0.0f, 2.0f, 0.0f));
        bearer.addStun(*this, 2.5f);
        playSound(Sfx::metal_hit, P, 1.0f, 0.1f);
        if (options.announcerOn) showMessage(tr("LE SACASTE EL ESCUDO"), glm::vec3(0.7f, 0.8f, 1.0f), 0.7f);
        return;
    }
    if (object.glassPane) {
        shatterObject(object, P, k);
        return;
    }
    if (object.door) {
        bool broke = false;
        for (Door& door : indoor.doors) {
            // A door already off its hinge matches nothing here and is just pushed below.
            if (door.object != &object || door.hinge == kInvalidConstraintId || !physics.isConstraintValid(door.hinge))
                continue;
            physics.setHingeMotorOff(door.hinge);
            door.motorTimer = 0.0f;
            if (doorBreaksOff(object.solidCount, door.solidAtHang, rngFloat(state))) {
                broke = true;
                breakDoorHinge(door);  // sounds "hinge_break" itself
            }
            break;
        }
        physics.activate(object.body);
        physics.addImpulseAt(object.body, (broke ? 170.0f : 240.0f) * k, P);
        if (!broke) playSound(Sfx::door_bang, P, 1.0f, 0.1f);
        view.cameraShake = std::max(view.cameraShake, 0.3f);
        return;
    }
    if (Person* person = object.ownerPerson; person != nullptr) {
        if (person->frozen) {
            shatterFrozenPerson(*person, k);
            return;
        }
        notePlayerHit(person);
        person->addStun(*this, 3.0f);
        const int kicked = object.bodyPart;
        if (kicked >= 0) person->bluntHit(*this, kicked, 0.6f);
        // Impulses, as with the blunt strike: 55 m/s would fling a body away.
        const bool mule = (options.mutators & Mutator::MuleKick) != 0u;
        // Parts 0 to 2 get 55 each and the kicked part 30 more. A kicked part 1 gets 85 in all, a
        // kicked part 7 gets 30, and a kicked part of -1 is dropped by the range test.
        const int pushed[4] = {0, 1, 2, kicked};
        for (int i = 0; i < 4; ++i) {
            if (pushed[i] < 0 || pushed[i] >= kPersonParts) continue;
            const VoxelObject* part = person->parts[size_t(pushed[i])];
            if (part == nullptr || part->destroyed || !physics.isDynamic(part->body)) continue;
            glm::vec3 change = k * (i == 3 ? 30.0f : 55.0f);
            // With the mutator, 55 along k becomes 275, plus 90 straight up.
            if (mule) change = 5.0f * change + glm::vec3(0.0f, 90.0f, 0.0f);
            physics.addImpulse(part->body, change);
        }
        playSound(Sfx::kick_hit, P, 1.0f, 0.1f);
        return;
    }
    if (object.isStatic || !physics.isDynamic(object.body)) {
        dullKick();
        return;
    }
    // The impulse is the same whatever the object weighs, so mass decides the speed: 90 moves 10
    // kg at 9 m/s and 45 kg at 2.
    physics.addImpulseAt(object.body, 90.0f * k, P);
    const auto first = std::find_if(object.model.voxels.begin(), object.model.voxels.end(),
                                    [](const Voxel& v) { return v.solid(); });
    // The first solid voxel speaks for the whole object; a model with none sounds like wood.
    const bool metal = first != object.model.voxels.end() && first->material == MatMetal;
    playSound(metal ? Sfx::metal_hit : Sfx::wood_hit, P, 0.8f, 0.1f);
}
