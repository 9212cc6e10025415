// Crushing by falling fragments.
//
// Fragments of a fracture are heavy: for their first 20 s they thud and dust
// when they land, and one that moves fast enough with enough mass strikes the
// nearest body part of every person it touches, and the player. The blow grows
// with the fragment's momentum: a stun and a blunt hit for a light piece, carved
// flesh above 1800 kg·m/s, death above 6000 kg·m/s or when a carving blow lands
// on the trunk or the head. Runs once a frame, at the end of the structure update.
#include <algorithm>

#include "audio/Audio.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

constexpr float kStrikeSpeed = 2.2f;     // m/s
constexpr float kStrikeMomentum = 250.0f;  // kg·m/s
constexpr float kPersonReach = 1.3f;     // m beyond the fragment's reach
constexpr float kPartReach = 0.18f;
constexpr float kPlayerReach = 0.45f;
constexpr float kPlayerBodyHeight = 0.9f;
constexpr float kStun = 3.0f;
constexpr int kThudDust = 6;

// The push a struck part takes. The blow's impulse is sized for a whole body;
// on a foot or a hand alone (about a kilogram) it would throw the part at up
// to 100 m/s, faster than anything that fell on it, through the floor and out
// of the map with the rest of the body hanging on its joint. A part is carried
// along with the fragment, never sent faster than it moves.
float partBlowImpulse(float impulse, float partMass, float fragmentSpeed) {
    return std::min(impulse, std::max(partMass, 0.0f) * fragmentSpeed);
}

// The trunk and the head: a carving blow there kills.
bool vitalPart(int part) { return part == PartAbdomen || part == PartChest || part == PartHead; }

}  // namespace

// ---------------------------------------------------------------------------
// Pure rules
// ---------------------------------------------------------------------------
CrushBlow crushBlow(int voxels, float edge, float speed) {
    CrushBlow blow;
    blow.mass = float(voxels) * edge * edge * edge * kFragmentDensity;
    blow.momentum = blow.mass * speed;
    const float p = blow.momentum;
    blow.strikes = speed >= kStrikeSpeed && p >= kStrikeMomentum;
    blow.blunt = std::clamp(p / 1500.0f, 0.4f, 2.0f);
    blow.carves = p > 1800.0f;
    blow.carveRadius = std::clamp(p / 9000.0f, 0.1f, 0.22f);
    blow.kills = p > 6000.0f;
    blow.impulse = std::min(120.0f, p * 0.05f);
    blow.playerDamage = std::clamp(p / 60.0f, 8.0f, 120.0f);
    return blow;
}

bool landsWithThud(float lastSpeed, float speed, float mass) {
    return lastSpeed > 3.5f && speed < lastSpeed * 0.5f && mass > 60.0f;
}

// ---------------------------------------------------------------------------
// The crush step
// ---------------------------------------------------------------------------
void World::crushUnderFragments(float dt) {
    std::vector<VoxelObject*> fragments;
    for (const VoxelObjectPtr& object : objects)
        if (object && !object->destroyed && object->crushes && object->age <= kFragmentAgeLimit)
            fragments.push_back(object.get());

    uint64_t& random = rng();
    const float e = terrain.voxelSize;
    for (VoxelObject* fragment : fragments) {
        if (fragment->destroyed) continue;
        fragment->crushCooldown = std::max(0.0f, fragment->crushCooldown - dt);
        const glm::vec3 v = physics.linearVelocity(fragment->body);
        const float speed = glm::length(v);
        const glm::vec3 at(fragment->transform[3]);
        const CrushBlow blow = crushBlow(fragment->solidCount, e, speed);

        if (landsWithThud(fragment->lastSpeed, speed, blow.mass) && structures.crashSoundsThisFrame < kThudsPerFrame) {
            structures.crashSoundsThisFrame += 1;
            if (audio) audio->play(Sfx::rubble_hit, at, std::clamp(blow.mass / 1500.0f + 0.25f, 0.25f, 1.0f), 0.2f, 1.0f);
            for (int k = 0; k < kThudDust; ++k) {
                const float g = 0.5f + rngFloat(random) * 0.15f;
                const float life = 1.5f + rngFloat(random) * 1.5f;
                const float size = 0.07f + rngFloat(random) * 0.09f;
                const glm::vec3 velocity = randomUnitVector(random) * 0.8f + glm::vec3(0.0f, 0.4f, 0.0f);
                const glm::vec3 position = at + randomUnitVector(random) * 0.4f;
                particles.spawnParticle(position, velocity, g * glm::vec3(1.0f, 0.95f, 0.86f), size, false, -0.03f,
                                        false, life);
            }
        }
        fragment->lastSpeed = speed;

        if (speed < kStrikeSpeed || fragment->crushCooldown > 0.0f || !blow.strikes) continue;
        const VoxelModel& m = fragment->model;
        const float reach = 0.8f * glm::length(glm::vec3(float(m.nx), float(m.ny), float(m.nz)) * (m.voxelSize * 0.5f));
        const glm::vec3 u = v / speed;
        const int savedSource = weapons.damageSource;
        weapons.damageSource = fragment->playerCaused ? kDebrisDamageSource : -1;

        bool struck = false;
        for (const PersonPtr& entry : people.list) {
            Person* person = entry.get();
            if (person == nullptr || person->removed || !person->hasAnyPart()) continue;
            if (glm::length(person->bodyPosition(*this) - at) > reach + kPersonReach) continue;
            int part = -1;
            float nearest = kPartReach;
            for (int k = 0; k < kPersonParts; ++k) {
                const VoxelObject* object = person->parts[size_t(k)];
                if (object == nullptr || object->destroyed) continue;
                const float gap = glm::length(physics.bodyPosition(object->body) - at) - reach;
                if (gap < nearest) {
                    nearest = gap;
                    part = k;
                }
            }
            if (part < 0) continue;

            struck = true;
            structures.crushes.peopleStruck += 1;
            structures.crushes.lastSource = weapons.damageSource;
            notePlayerHit(person);
            person->addStun(*this, kStun);
            person->bluntHit(*this, part, blow.blunt);
            if (blow.carves) {
                const VoxelObject* object = person->parts[size_t(part)];
                const glm::vec3 partAt = object != nullptr ? physics.bodyPosition(object->body) : at;
                carveBodyPart(*person, part, partAt + u * 0.05f, blow.carveRadius);
                if (vitalPart(part) || blow.kills) person->die(*this);
            }
            const VoxelObject* object = person->parts[size_t(part)];
            if (object != nullptr && !object->destroyed && physics.isValid(object->body) &&
                physics.isDynamic(object->body))
                physics.addImpulse(object->body, u * partBlowImpulse(blow.impulse, physics.mass(object->body), speed));
        }

        const glm::vec3 playerBody = playerPosition() + glm::vec3(0.0f, kPlayerBodyHeight, 0.0f);
        if (!player.dead && glm::length(at - playerBody) < reach + kPlayerReach) {
            structures.crushes.playerStruck += 1;
            structures.crushes.lastSource = weapons.damageSource;
            damagePlayer(blow.playerDamage, u, at, 1);
            fragment->crushCooldown = kStrikeCooldown;
        } else if (struck) {
            fragment->crushCooldown = kStrikeCooldown;
        }
        weapons.damageSource = savedSource;
    }
}
