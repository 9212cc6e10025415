// God mode's chainsaw held at the cursor, and the ragdoll slams: a body part
// that was flying and stops hard against the ground splats there (dust, sound,
// bruises, blood, stains, carved flesh, torn limbs, death by impact). The slam
// check runs in and out of god mode, once per World clock value.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "people/BloodLoss.h"
#include "people/Person.h"
#include "people/TearOff.h"
#include "player/combat/MeleeRules.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

// Cutting in fixed steps keeps its speed independent of the frame rate. Changing this value also
// changes how many steps a part lasts.
constexpr float kSawStep = 0.045f;  // seconds of contact per cut step
// Mask for the slam check's ray, which starts close to the body part and must find the ground, not
// the body itself.
constexpr uint32_t kStaticOnly = 1;

// Every body held by a grip: the player's grab, the god hands, the robot's hands.
bool heldByAGrip(const World& w, BodyId body) {
    // Rejected first, since an unused grab may hold the same invalid id and would seem to match.
    if (body == kInvalidBodyId) return false;
    if (w.weapons.grab.bodyId == body) return true;
    for (const GodHand& hand : w.god.hands)
        if (hand.active && hand.body == body) return true;
    for (const RobotHand& hand : w.robot.hands)
        if (hand.active && hand.bodyId == body) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// Chainsaw
// ---------------------------------------------------------------------------
void World::updateGodChainsaw(float dt) {
    // Starts false in each call and is set only by a cut step that hits something.
    god.chainsawCutting = false;
    if (!god.chainsawInUse) {
        // Forgetting the victim makes the next contact start with cleared damage, even on the same
        // person.
        god.chainsawVictim.reset();
        return;
    }
    uint64_t& random = rng();
    god.chainsawPhase += 40.0f * dt;
    // Time short of a whole step is carried over: a frame of 0.1 s makes two steps and leaves 0.01
    // s.
    god.chainsawCutClock += dt;
    const glm::vec3 d = god.chainsawDir;
    // The small offsets keep the vector from being zero when the saw points straight up or down.
    // The two axes only spread the jitter, so they need not be exactly square to the direction.
    const glm::vec3 a = glm::normalize(glm::vec3(-d.z + 0.0001f, 0.0001f, d.x + 0.0001f));
    const glm::vec3 b = glm::cross(a, d);
    while (god.chainsawCutClock >= kSawStep) {
        god.chainsawCutClock -= kSawStep;
        // Each step strays by up to 0.012 on either axis, about 0.7 degrees, so the cuts do not
        // all follow one line.
        const glm::vec3 step =
            glm::normalize(d + a * (0.024f * rngFloat(random) - 0.012f) + b * (0.024f * rngFloat(random) - 0.012f));
        // traceShot leaves its result here. Without the reset a miss would be read as the previous
        // step's hit.
        shots.lastHit = LastShotHit{};
        int gore = weaponTable[melee::kChainsaw].max_meat;
        traceShot(god.chainsawOrigin, step, god.chainsawOrigin, weaponTable[melee::kChainsaw], &gore, nullptr, 0.0f, 250.0f);
        const LastShotHit report = shots.lastHit;
        if (report.kind == 0) continue;
        god.chainsawCutting = true;
        const glm::vec3 H = report.point;
        Person* person = report.person.get();
        // The person is looked up again because the trace itself may have removed them, and the
        // part is range-checked because it indexes the arrays below.
        if (person != nullptr && hasPerson(report.person) && report.part >= 0 && report.part < kPersonParts) {
            const glm::vec3 u = randomUnitVector(random);
            particles.spawnBlood(H, glm::normalize(-d * 0.6f + glm::vec3(0.0f, 0.8f, 0.0f) + u * 0.3f), 7, 0.5f, 2.0f,
                                 6.0f, report.bloodColour);
            if (rngFloat(random) < 0.08f) playSound(Sfx::blood_squirt, H, 0.5f, 0.2f);
            person->addStun(*this, 2.5f);
            if (isDynamicBody(report.body)) physics.addImpulse(report.body, randomUnitVector(random) * 2.2f);
            if (!person->dead && rngFloat(random) < 0.1f) playPersonCry(person, 0, H, 5, person->isZombie);

            // The torso comes apart at the waist before the chest can go.
            int v = report.part;
            // A hit on the pelvis counts for the abdomen. So does one on the chest, but only while
            // the abdomen is still joined; after that the chest collects its own damage.
            if (v == PartPelvis || (v == PartChest && person->partJointed[PartAbdomen])) v = PartAbdomen;
            // The damage counters belong to one victim at a time. Sawing another person clears
            // them, so coming back to the first starts over.
            if (!god.chainsawVictim.refersTo(person)) {
                god.chainsawVictim = Ref<Person>(person);
                god.chainsawDamage.fill(0.0f);
            }
            // A part already off takes no more cutting damage, though the blood, stun and push
            // above still happen.
            if (!person->partJointed[size_t(v)]) continue;
            god.chainsawDamage[size_t(v)] += kSawStep;
            const float threshold = v == PartAbdomen ? 0.9f : 0.45f;
            // The damage is seconds of contact: ten steps of 0.045 s for a limb, twenty for the
            // abdomen. The small margin absorbs the rounding of the repeated sum, which could
            // otherwise cost one step more.
            if (god.chainsawDamage[size_t(v)] < threshold - 1e-4f) continue;
            god.chainsawDamage[size_t(v)] = 0.0f;
            tearOffPart(*this, person, v, H);
            god.chainsawCutCount += 1;
            particles.spawnBlood(H, glm::vec3(0.0f, 1.0f, 0.0f), v == PartAbdomen ? 140 : 60, 1.0f, 3.0f, 9.0f,
                                 person->customBloodColor());
            playSound(Sfx::sawblade_hit, H, 1.0f, 0.08f);
            if (v == PartAbdomen && !person->dead) person->die(*this);
        } else if (report.kind == 2) {
            // Three small glowing bits, thrown mostly back against the saw's direction and a
            // little upward.
            for (int i = 0; i < 3; ++i) {
                const glm::vec3 u = randomUnitVector(random);
                const glm::vec3 velocity =
                    u - d * (1.0f + 2.0f * rngFloat(random)) + glm::vec3(0.0f, 0.5f + 1.5f * rngFloat(random), 0.0f);
                particles.spawnParticle(H, velocity, glm::vec3(1.0f, 0.8f, 0.4f), 0.008f + 0.007f * rngFloat(random),
                                        false, 1.0f, true, 0.2f);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Ragdoll slams
// ---------------------------------------------------------------------------
void World::checkRagdollSlams(float dt) {
    // A second pass at the same clock would run the cooldowns down twice and compare each velocity
    // with itself.
    if (god.slamClock == time.clock) return;
    god.slamClock = time.clock;
    god.slamSoundCooldown = std::max(god.slamSoundCooldown - dt, 0.0f);
    // The first eight slams of a pass get dust, sound and a blood burst. Later ones still bruise,
    // tear and kill, so a heap of falling bodies costs less but is hurt the same.
    int full = 8;
    for (size_t i = 0; i < people.list.size(); ++i) {
        Person* person = people.list[i].get();
        if (person == nullptr || person->removed) continue;
        if (!person->hasAnyPart() || person->posture != PostureDown) {
            // Someone not lying down has no usable history. Clearing the flag keeps the next fall
            // from being compared with velocities from an earlier one.
            person->slamVelocitiesValid = false;
            continue;
        }
        // Fades to about 5 percent in half a second, so only slams in quick succession add up to
        // the 60 that kills in slamSplat.
        person->slamTotal *= std::exp(-6.0f * dt);
        // A body on the lasso is jerked about by the rope, which is no impact:
        // the drag bruises it in its own way, and reading the tugs as slams
        // tore the limbs off a body towed from a car within a second or two.
        const bool roped = person == lassoVictim();
        const Ref<Person> watch(person);
        bool gone = false;
        for (int part = 0; part < kPersonParts && !gone; ++part) {
            float& cooldown = person->slamCooldown[size_t(part)];
            cooldown = std::max(cooldown - dt, 0.0f);
            VoxelObject* object = person->parts[size_t(part)];
            if (object == nullptr || object->destroyed || !isDynamicBody(object->body)) continue;
            const glm::vec3 v = physics.linearVelocity(object->body);
            const glm::vec3 p = person->slamPreviousVelocity[size_t(part)];
            // Stored before the tests below, so a held or cooling part still has last pass's
            // velocity when it becomes eligible again.
            person->slamPreviousVelocity[size_t(part)] = v;
            if (!person->slamVelocitiesValid) continue;
            if (roped || heldByAGrip(*this, object->body) || cooldown > 0.0f) continue;
            const float s = glm::length(p);
            // Also keeps the division below away from zero.
            if (s < 3.5f) continue;
            const glm::vec3 n = p / s;
            // Speed lost along the old direction of travel. Falling at 10 and still falling at 2
            // gives 8; bouncing back at 2 gives 12. A change purely sideways counts for nothing.
            const float impact = s - glm::dot(v, n);
            if (impact < 3.5f) continue;
            const glm::vec3 at = physics.bodyPosition(object->body);
            RayHit hit;
            // The ray starts 0.15 m behind the part and reaches 0.55 m past it along the old
            // motion. Without a surface there, the loss of speed had another cause and is no slam.
            if (!physics.rayCast(at - n * 0.15f, n, 0.7f, hit, BodyFilter{}, kStaticOnly)) continue;
            if (submersionAt(at) > 0.15f) continue;
            // Set before slamSplat, which may remove the person and with them the memory this
            // reference points to.
            cooldown = 0.12f;
            slamSplat(*person, part, hit, impact, n, full > 0);
            --full;
            if (!hasPerson(watch)) gone = true;
        }
        // Set only after the loop over the parts, so the first pass on the ground just records
        // velocities and none is compared with a stale one.
        if (!gone && hasPerson(watch)) person->slamVelocitiesValid = true;
    }
}

// The effects grow with the impact: dust from 3.5, bruises from 6, stains above 10, torn limbs
// above 13 or 16. n is the travel direction before the hit, N the surface normal. Steps that may
// remove the person are followed by a check of watch, which must stay ahead of further use of
// person.
void World::slamSplat(Person& person, int part, const RayHit& hit, float impact, const glm::vec3& n, bool full) {
    uint64_t& random = rng();
    const glm::vec3 Q = hit.point;
    const glm::vec3 N = hit.normal;
    const Ref<Person> watch(&person);
    // Noted on entry, since the bruise, blood loss or tearing may kill before the statistic is
    // reached.
    const bool wasAlive = !person.dead;
    const std::optional<glm::vec3> tint = person.customBloodColor();

    // 1. The surface under the part.
    const glm::ivec3 cell = terrain.worldToCell(Q - N * 0.05f);
    const uint8_t material = terrain.cellAt(cell.x, cell.y, cell.z);
    glm::vec3 colour = material != 0 ? terrain.voxelColor(cell, material) : glm::vec3(0.5f, 0.48f, 0.45f);
    const float snow = scenario.environment.snow;
    // Snow whitens only surfaces within 60 degrees of level; at 0.5 the colour is half ground,
    // half white.
    if (snow > 0.3f && N.y > 0.5f) colour = colour * (1.0f - snow) + glm::vec3(0.92f, 0.94f, 0.97f) * snow;
    // The slams' own table: bedrock at the bottom of the map counts as earth.
    const uint32_t kind =
        material != 0 && material != MatBedrock ? surfaceKindOfMaterial(material) : SurfaceKind::Earth;

    // 2. Dust and sound.
    if (full) {
        // Scales the dust's speed and size: 1 at an impact of 10, never under 0.35 or over 1.8.
        const float F = std::clamp(impact / 10.0f, 0.35f, 1.8f);
        particles.spawnImpactEffect(Q, N, colour, kind, F);
        const int dust = int(std::clamp(impact * 0.8f, 3.0f, 16.0f));
        for (int i = 0; i < dust; ++i) {
            const glm::vec3 w = randomUnitVector(random);
            const glm::vec3 velocity = (1.2f * w + (0.8f + 1.8f * rngFloat(random)) * N - 0.6f * n) * F;
            particles.spawnParticle(Q + N * 0.03f, velocity, colour * (0.8f + 0.3f * rngFloat(random)),
                                    (0.015f + 0.025f * rngFloat(random)) * F, false, 1.0f, false,
                                    1.5f + 1.5f * rngFloat(random));
        }
        // One cooldown serves all bodies, so the many parts of a ragdoll landing together do not
        // stack their sounds.
        if (god.slamSoundCooldown <= 0.0f) {
            god.slamSoundCooldown = 0.04f;
            const float volume = std::clamp(impact / 14.0f, 0.25f, 1.0f);
            playSound(impact > 11.0f ? Sfx::bone_crack : Sfx::body_fall, Q, volume, 0.15f);
            if (impact > 9.0f) {
                const Sfx surface = kind == SurfaceKind::Metal  ? Sfx::metal_hit
                                    : kind == SurfaceKind::Wood ? Sfx::wood_hit
                                                                : Sfx::stone_hit;
                playSound(surface, Q, volume * 0.5f, 0.15f);
            }
        }
    }

    // 3-4. Bruise and blood loss.
    person.slamTotal += impact;
    // Light slams stop here, but have already been added to slamTotal.
    if (impact < 6.0f) return;
    // An impact of 10 bruises with 0.8; the cap of 2.5 is reached at 18.5.
    person.bluntHit(*this, part, std::clamp((impact - 6.0f) / 5.0f, 0.3f, 2.5f));
    takeBlood(person, (impact - 6.0f) * 0.04f);
    if (!hasPerson(watch)) return;

    // 5. The blood burst.
    if (full)
        particles.spawnBlood(Q + N * 0.05f, glm::normalize(N - n * 0.5f), int(impact * 1.4f), 0.9f, 1.0f,
                             2.0f + 0.2f * impact, tint);

    // 6. Stain, shake and carved flesh.
    if (impact > 10.0f) {
        // Raised 4 mm so the stain does not lie in the same plane as the surface.
        particles.addSplat(Q + N * 0.004f, N,
                           std::clamp(impact / 12.0f, 0.8f, 1.8f) * (0.25f + 0.2f * rngFloat(random)), tint);
        if (glm::length(eyePosition() - Q) < 12.0f)
            view.cameraShake = std::min(view.cameraShake + std::clamp((impact - 10.0f) * 0.012f, 0.0f, 0.2f), 1.0f);
        // The chance of a wound is 0.2 just above 10, 0.5 at 13 and certain from 16.
        if (rngFloat(random) < std::clamp((impact - 10.0f) / 6.0f, 0.2f, 1.0f)) {
            // An impact of 14 gives 0.08 m, or 0.10 m on the head; the growth stops at 22.
            const float radius = std::min(impact - 10.0f, 12.0f) * 0.005f + (part == PartHead ? 0.08f : 0.06f);
            carveBodyPart(person, part, Q - N * 0.03f, radius);
            if (!hasPerson(watch)) return;
        }
    }

    // 7. Torn limbs: the hands, feet and shins go first; the trunk never tears.
    float threshold = -1.0f;
    // Parts in neither list keep -1, which fails the test for a positive threshold below.
    if (part == 5 || part == 7 || part == 9 || part == 10 || part == 12 || part == 13) threshold = 13.0f;
    if (part == 3 || part == 4 || part == 6 || part == 8 || part == 11) threshold = 16.0f;
    if (threshold > 0.0f && impact > threshold && person.parts[size_t(part)] != nullptr &&
        rngFloat(random) < std::clamp((impact - threshold) * 0.125f, 0.3f, 0.85f)) {
        // The chance grows by an eighth per unit over the threshold, within 0.3 and 0.85: a part
        // with threshold 13 hit at 17 tears half the time.
        tearOffPart(*this, &person, part, physics.bodyPosition(person.parts[size_t(part)]->body));
        if (!hasPerson(watch)) return;
    }

    // 8. Death by impact, and its pool.
    if (!person.dead && ((part == PartHead && impact > 13.0f) || (part <= PartChest && impact > 15.0f) ||
                         person.slamTotal > 60.0f)) {
        person.die(*this);
        // The search starts 0.3 m above the hit so it does not begin inside the floor. Someone
        // killed against a wall 1.5 m or more above the ground leaves no pool.
        const float ground = terrain.groundBelow(Q + glm::vec3(0.0f, 0.3f, 0.0f));
        if (Q.y - ground < 1.5f)
            particles.addSplat(glm::vec3(Q.x, ground + 0.004f, Q.z), glm::vec3(0.0f, 1.0f, 0.0f),
                               0.6f + 0.5f * rngFloat(random), tint);
    }

    // 9. The player's statistic.
    if (wasAlive && person.dead && time.clock - 6.0f < person.playerHitTime)
        stats().add("reventados_contra_el_piso", 1.0);
}
