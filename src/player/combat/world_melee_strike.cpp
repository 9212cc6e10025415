// Blows that do more than a bullet. The bat's and hammer's strike sweeps a fan
// of rays along the swing, traces the weapon's damage into the first thing in
// reach, clubs and shoves a person and knocks a loose object away. A crossbow
// bolt wounds, kills or fells, and nails the hit limb to a wall close behind;
// a thrown knife wounds, kills in the head and stays stuck in the part it hit.
// Both leave their object where they stop: stuck in the wall, or loose.
#include <algorithm>
#include <cmath>
#include <optional>

#include "audio/Audio.h"
#include "player/combat/CombatHelpers.h"
#include "destruction/ObjectDamage.h"
#include "player/combat/MeleeRules.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "voxel/WeaponModels.h"
#include "weapons/WeaponTable.h"
#include "world/SmallVisuals.h"
#include "world/World.h"

using namespace melee;

namespace {

// Resolves the moment a swing, a bolt or a thrown knife lands. Each handler lets traceShot deal
// the wound from a WeaponStats row, then adds its own push, death or stun, and sound. meleeStrike
// finds its target with its own rays and reads the outcome back from shots.lastHit, so that record
// must be cleared before the trace. The bolt and knife handlers are given a ray hit and must
// recheck the struck object after the trace, since the wound can destroy it. What stays behind is
// a new voxel object, a pin in weaponSide.bodyPins or a record in weaponSide.stuckWeapons.
constexpr uint32_t kStaticMask = 1u << Layers::NON_MOVING;
// The swing can meet walls, moving bodies and debris. The bolt's search for a wall uses
// kStaticMask alone, so another person or a loose object never counts as the wall.
constexpr uint32_t kStrikeMask = kStaticMask | (1u << Layers::MOVING) | (1u << Layers::DEBRIS);

WeaponStats boltRow() { return thrownBladeRow("Virote", kCrossbow, 0.9f, 45.0f, 30.0f, 1.0f, 4, int32_t(Sfx::crossbow_shot)); }

WeaponStats knifeRow() { return thrownBladeRow("Cuchillo", kKnives, 0.6f, 9.0f, 6.0f, 1.2f, 2, int32_t(Sfx::katana_swing)); }

// A crossbow bolt: a wooden shaft with a steel head at z = 0 and pale fletching
// at the back, 0.4 m long.
void buildBoltModel(VoxelModel& model) {
    model.voxelSize = 0.0125f;
    model.init(2, 2, 32);
    for (int z = 0; z < 32; ++z) {
        // Of the 32 slices of 1.25 cm, 0 to 3 are the 5 cm head and 26 to 31 the fletching, which
        // differs from the shaft in colour only. The head lies at low z, which is why addStuckBolt
        // turns -Z onto the flight direction.
        const bool head = z < 4, fletch = z >= 26;
        const uint8_t material = head ? MatMetal : MatWood;
        const glm::vec3 colour = head ? glm::vec3(0.55f, 0.56f, 0.6f)
                                      : fletch ? glm::vec3(0.85f, 0.82f, 0.7f) : glm::vec3(0.45f, 0.3f, 0.16f);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 2; ++x) model.setVoxel(x, y, z, material, colour);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The blunt strike
// ---------------------------------------------------------------------------
void World::meleeStrike() {
    // The clamp keeps the id a valid index for the weaponTable lookup below.
    const int id = std::clamp(weapons.weaponId, 0, kWeaponCount - 1);
    DamageSourceScope source(weapons.damageSource, id);
    const WeaponStats& row = weaponTable[size_t(id)];
    const bool hammer = id == kHammer;
    const bool fromHand = meleeSwingActive();
    const glm::vec3 origin = fromHand ? playerHandPoint() : eyePosition();
    // A strike that starts at the hand gives up 0.4 m: the hammer reaches 1.6 m instead of 2.0,
    // other weapons 1.8 m instead of 2.2.
    const float reach = (hammer ? 2.0f : 2.2f) - (fromHand ? 0.4f : 0.0f);
    const glm::vec3 f = viewDirection();
    glm::vec3 R(-f.z, 0.0f, f.x);
    // R is the horizontal right of the view: looking along -Z gives +X. Looking straight up or
    // down leaves it with no length, and normalizing that would give NaN, so +X stands in.
    R = glm::length(R) > 1e-6f ? glm::normalize(R) : glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 Up = glm::cross(R, f);
    const glm::vec3 S = strikeAxis(id, body.meleeComboStep, R, Up);

    // The sweep: the first ray that meets something.
    RayHit ray;
    glm::vec3 d(0.0f);
    float theta = 0.0f;
    bool met = false;
    const BodyFilter everything;
    // At most 21 rays turn from S (theta 0) towards the view direction (theta 90 degrees). The
    // first hit ends the loop, so theta, d and ray all still describe the ray that met something.
    for (int k = 0; k <= 20 && !met; ++k) {
        theta = sweepAngle(k);
        d = glm::normalize(std::cos(theta) * S + std::sin(theta) * f);
        met = physics.rayCast(origin, d, reach, ray, everything, kStrikeMask);
    }
    if (!met) return;
    // This is the derivative of d by theta, the way the weapon is travelling at contact. At theta
    // 0 it points along the view, at 90 degrees it is -S, so a blow landing straight ahead pushes
    // sideways with the swing.
    const glm::vec3 v = glm::normalize(std::cos(theta) * f - std::sin(theta) * S);

    // The weapon's damage along that ray.
    LastShotHit& last = shots.lastHit;
    // Cleared first because everything after the trace decides by this record; a leftover from an
    // earlier shot would be knocked and clubbed again.
    last.kind = 0;
    last.body = kInvalidBodyId;
    last.person = Ref<Person>();
    last.part = -1;
    int budget = row.max_meat;
    // The extra 0.1 m lets the trace still reach a surface that the sweep met at the very end of
    // its reach.
    traceShot(origin, d, origin, row, &budget, nullptr, 0.0f, reach + 0.1f);
    if (last.kind == 1) meleeImpactFeedback(0.12f);

    // The knock.
    const float J = row.impulse;
    // The body the trace recorded takes the knock, with 1.3 times the impulse and some lift. The
    // sweep's own body is used only if the trace recorded nothing, and debris chunks are then left
    // alone. Validity is asked again because the trace may have removed the body.
    if (last.body != kInvalidBodyId && physics.isValid(last.body) && physics.isDynamic(last.body)) {
        physics.addImpulseAt(last.body, 1.3f * J * (v + glm::vec3(0.0f, 0.35f, 0.0f)), last.point);
    } else if (last.kind == 0 && physics.isValid(ray.bodyId) && physics.isDynamic(ray.bodyId) &&
               tagOfKind(ray.userData, BodyKind::DebrisChunk) == nullptr) {
        physics.addImpulseAt(ray.bodyId, J * v, ray.point);
    }

    // The person clubbed and shoved.
    if (Person* person = last.person.get(); person != nullptr) {
        if (last.part >= 0) person->bluntHit(*this, last.part, hammer ? 1.6f : 1.0f);
        // Applied as impulses: as velocities these figures would fling a body
        // tens of metres and through the floor.
        const float k = hammer ? 0.6f : 1.0f;
        // Each of the parts 0 to 2 gets this whole impulse, so the person receives up to three
        // times it. With J = 10 and a level v, a part gets 8 along the swing and 4.5 upwards, or
        // 4.8 and 2.7 from the hammer.
        const glm::vec3 change = J * k * (0.8f * v + glm::vec3(0.0f, 0.45f, 0.0f));
        for (int part = 0; part <= 2; ++part) {
            const VoxelObject* o = person->parts[size_t(part)];
            if (o == nullptr || o->destroyed || !physics.isDynamic(o->body)) continue;
            physics.addImpulse(o->body, change);
        }
    }

    // The sound by surface.
    if (last.kind == 1) {
        playSound(hammer ? Sfx::hammer_hit : Sfx::bat_hit, last.point, 1.0f, 0.1f);
    } else {
        const glm::vec3 at = last.kind == 2 ? last.point : ray.point;
        Sfx sound = Sfx::stone_hit;
        if (tagOfKind(ray.userData, BodyKind::TerrainChunk) != nullptr) {
            // The sample lies 3 cm past the surface, inside the struck cell; on the surface itself
            // it could read the empty cell in front.
            const int material = materialAt(ray.point + 0.03f * d);
            sound = material == MatWood ? Sfx::wood_hit : material == MatMetal ? Sfx::metal_hit : Sfx::stone_hit;
        }
        playSound(sound, at, 0.9f, 0.1f);
    }
    // Taking the maximum keeps a stronger shake already under way from being cut short.
    view.cameraShake = std::max(view.cameraShake, hammer ? 0.45f : 0.3f);
}

// ---------------------------------------------------------------------------
// Bolts and knives
// ---------------------------------------------------------------------------
VoxelObject* World::addStuckBolt(const glm::vec3& point, const glm::vec3& direction, bool stuck) {
    VoxelObjectPtr object = makeVoxelObject();
    if (!object) return nullptr;
    buildBoltModel(object->model);
    object->destructible = false;
    object->loosePiece = true;  // swept with the other loose things
    object->isStatic = stuck;
    const float half = modelHalfSize(object->model).z;
    BodySpec spec;
    // The body's position is its centre. With a half length of 0.2 m the centre sits 0.12 m before
    // the point, which leaves the tip 8 cm inside the surface.
    spec.position = point + (0.08f - half) * direction;
    spec.rotation = rotationBetween(glm::vec3(0.0f, 0.0f, -1.0f), direction);
    // Motion type and layer change together. A stuck bolt is in the static layer, so later rays
    // limited to kStaticMask can meet it as well.
    spec.motionType = stuck ? Motion::Static : Motion::Dynamic;
    spec.layer = stuck ? Layers::NON_MOVING : Layers::MOVING;
    spec.mass = 0.08f;
    spec.friction = 0.6f;
    spec.restitution = 0.1f;
    return addObject(std::move(object), spec);
}

// Follows addStuckBolt, but the object also carries the knife's weapon id and an ammo of 1, and
// its tip goes 5 cm deep. Returns null if no object could be made.
VoxelObject* World::addStuckKnife(const glm::vec3& point, const glm::vec3& direction, bool stuck) {
    VoxelObjectPtr object = makeVoxelObject();
    if (!object) return nullptr;
    ::buildWeaponTypeModel(object->model, kKnives);
    object->disposable = true;
    object->destructible = false;
    object->loosePiece = true;
    object->isStatic = stuck;
    object->weaponId = kKnives;
    object->ammo = 1;
    const float half = modelHalfSize(object->model).z;
    BodySpec spec;
    spec.position = point + (0.05f - half) * direction;
    spec.rotation = rotationBetween(glm::vec3(0.0f, 0.0f, -1.0f), direction);
    spec.motionType = stuck ? Motion::Static : Motion::Dynamic;
    // A knife that fell out is a small piece: the player walks over it.
    spec.layer = stuck ? Layers::NON_MOVING : Layers::DEBRIS;
    spec.mass = 0.3f;
    spec.friction = 0.6f;
    spec.restitution = 0.1f;
    return addObject(std::move(object), spec);
}

// Takes one of three ways out: a person's part is wounded and perhaps nailed, a loose dynamic
// object is shoved and the bolt drops beside it, and anything else holds the bolt fast. d must be
// of unit length, as it is scaled directly in metres.
void World::crossbowBoltHit(const glm::vec3& d, const RayHit& hit) {
    uint64_t& state = rng();
    const glm::vec3 P = hit.point;
    playSound(Sfx::bolt_hit, P, 0.9f, 0.1f);
    VoxelObject* object = voxelObjectOfHit(hit);
    if (object != nullptr && !object->destroyed && object->ownerPerson != nullptr) {
        Person& person = *object->ownerPerson;
        // Copied before the trace, which may tear the part off, because the choice between death
        // and stun below depends on where the bolt struck.
        const int part = object->bodyPart;
        const WeaponStats row = boltRow();
        int gore = 4;
        // Starting 25 cm before the hit lets the ray enter the part from outside; with a length of
        // 1.2 m it ends 0.95 m beyond.
        traceShot(P - 0.25f * d, d, P, row, &gore, nullptr, 0.0f, 1.2f);
        particles.spawnBlood(P, d, 30, 0.6f, 2.0f, 6.0f, bloodTintOf(person));
        notePlayerHit(&person);
        // Parts 1 to 3 are always fatal. Any other part kills half the time and otherwise stuns.
        if (part >= 1 && part <= 3) {
            person.die(*this);
        } else if (randomChance(state, 0.5f)) {
            person.die(*this);
        } else {
            person.addStun(*this, 6.0f);
        }
        // The wound trace may have torn the part off or destroyed it.
        if (object->destroyed || !physics.isValid(object->body)) return;
        RayHit wall;
        IgnoreBodiesFilter none;
        // With no static surface within 2.2 m behind the wound nothing is nailed, and no bolt
        // object is left either.
        if (!physics.rayCast(P, d, 2.2f, wall, none, kStaticMask)) return;
        const glm::vec3 W = wall.point, N = wall.normal;
        VoxelObject* bolt = addStuckBolt(W, d, true);
        const glm::vec3 Q = W - 0.1f * d;
        if (bolt != nullptr && physics.isDynamic(object->body)) {
            // The part is shifted by an offset instead of being placed at Q, so the wound, not the
            // part's centre, heads for the wall. With the wall 1.1 m behind, Q is 1 m away and the
            // part moves 0.85 m; the point constraint has to close the rest.
            physics.setPosition(object->body, physics.bodyPosition(object->body) + 0.85f * (Q - P), false);
            const ConstraintId pin = physics.addPointConstraint(bolt->body, object->body, Q);
            if (pin != kInvalidConstraintId)
                weaponSide.bodyPins.push_back(BodyPin{pin, bolt, object, bolt->body, object->body});
        }
        const std::optional<glm::vec3> tint = bloodTintOf(person);
        particles.spawnBlood(Q, -d, 20, 0.5f, 1.0f, 3.0f, tint);
        // The splat is lifted 2 mm off the wall so the two surfaces do not coincide.
        particles.addSplat(W + 0.002f * N, N, 0.2f + 0.15f * rngFloat(state), tint);
        return;
    }
    if (object != nullptr && !object->destroyed && !object->isStatic && physics.isDynamic(object->body)) {
        physics.addImpulseAt(object->body, 25.0f * d, P);
        addStuckBolt(P, d, false);
        return;
    }
    addStuckBolt(P, d, true);
    for (int i = 0; i < 5; ++i) {
        const glm::vec3 velocity = 0.8f * randomUnitVector(state) + (0.5f + 1.5f * rngFloat(state)) * hit.normal;
        particles.spawnParticle(P - 0.02f * d, velocity, glm::vec3(0.5f, 0.45f, 0.4f), 0.01f + 0.01f * rngFloat(state),
                                false, 1.0f, false, -1.0f);
    }
}

// Branches like crossbowBoltHit, but a knife in a person gets no body of its own: it becomes a
// record tied to the part it struck.
void World::knifeHit(const glm::vec3& d, const RayHit& hit) {
    uint64_t& state = rng();
    const glm::vec3 P = hit.point;
    VoxelObject* object = voxelObjectOfHit(hit);
    if (object != nullptr && !object->destroyed && object->ownerPerson != nullptr) {
        Person& person = *object->ownerPerson;
        const int part = object->bodyPart;
        const WeaponStats row = knifeRow();
        int gore = 2;
        // The trace ends only 15 cm past the hit point, so the wound stays far shallower than the
        // bolt's.
        traceShot(P - 0.2f * d, d, P, row, &gore, nullptr, 0.0f, 0.35f);
        particles.spawnBlood(P, -d, 18, 0.5f, 1.0f, 3.5f, bloodTintOf(person));
        playSound(Sfx::flesh_hit, P, 0.9f, 0.1f);
        notePlayerHit(&person);
        // Part 3 always kills and counts as a brain kill. Part 2 kills with a chance of 35 percent
        // and clears that flag; every other outcome is a stun.
        if (part == 3) {
            person.die(*this);
            person.brainKill = true;
        } else if (part == 2 && randomChance(state, 0.35f)) {
            person.die(*this);
            person.brainKill = false;
        } else {
            person.addStun(*this, 1.5f);
        }
        if (object->destroyed || !physics.isValid(object->body)) return;
        const float half = weaponView.weaponHalfExtents[kKnives].z;
        const glm::vec3 at = P - (half - 0.06f) * d;
        const glm::mat4 world = glm::translate(glm::mat4(1.0f), at) *
                                glm::mat4_cast(rotationBetween(glm::vec3(0.0f, 0.0f, -1.0f), d));
        // The knife's pose is stored relative to the part at impact. Multiplying the part's later
        // transform by it gives the knife's place again, so the knife can follow the body. The
        // inverse needs a live body, hence the check after the trace.
        const glm::mat4 local = glm::inverse(physics.bodyTransform(object->body)) * world;
        weaponSide.stuckWeapons.push_back(StuckWeapon{object, object->body, local, kKnives});
        return;
    }
    if (object != nullptr && !object->destroyed && !object->isStatic && physics.isDynamic(object->body)) {
        physics.addImpulseAt(object->body, 6.0f * d, P);
        addStuckKnife(P, d, false);
        playSound(Sfx::metal_hit, P, 0.5f, 0.2f);
        return;
    }
    addStuckKnife(P, d, true);
    playSound(Sfx::bolt_hit, P, 0.6f, 0.15f);
}
