// The swung weapons and the chainsaw. Once a frame the melee step runs the
// swing clock the fire routine started: the katana cuts and the bat and hammer
// strike at a fixed moment of the swing, the machete sweeps all along it, a
// bright trail follows the blade, and the combo moves on when the swing ends.
// It also revs the chainsaw and drives its two loops. The katana's cut empties
// the voxels of objects and the wooden or plaster terrain in the blade's plane;
// the chainsaw's tooth pass is a short trace ahead of the eye.
#include <algorithm>
#include <cmath>
#include <optional>

#include "audio/Audio.h"
#include "player/combat/CombatHelpers.h"
#include "destruction/ObjectDamage.h"
#include "people/balancer/Balancer.h"
#include "player/combat/MeleeRules.h"
#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "weapons/WeaponTable.h"
#include "world/World.h"

using namespace melee;

namespace {

// Metres of slack on the quick plane test of the katana's cut: far above the
// rounding of the two ways of working out a cell's distance from the plane.
constexpr float kPlaneSlack = 0.002f;


// The view's right on level ground: looking along (0, 0, -1) gives (1, 0, 0). A view straight up
// or down leaves a zero vector, so world x stands in for what normalize could not give.
glm::vec3 horizontalRight(const glm::vec3& f) {
    const glm::vec3 r(-f.z, 0.0f, f.x);
    return glm::length(r) > 1e-6f ? glm::normalize(r) : glm::vec3(1.0f, 0.0f, 0.0f);
}

bool isSwung(int id) { return id == kKatana || id == kBat || id == kHammer || id == kMachete; }

}  // namespace

// ---------------------------------------------------------------------------
// Where the swing is seen
// ---------------------------------------------------------------------------
bool World::meleeSwingActive() const {
    // True once the third-person view is more than half blended in; updateMelee and katanaCut then
    // take the blade from the player's hand, not from the camera.
    if (!isSwung(weapons.weaponId) || !player.thirdPerson || view.thirdPersonBlend <= 0.5f) return false;
    return !drivenTank && !view.bulletCam.active && !scenario.fixedCamera && !scenario.menuScene && !player.dead;
}

// Forward and right are levelled first, so looking up or down does not swing the hand about; the
// 0.0001 keeps normalize off a zero vector.
glm::vec3 World::playerHandPoint() const {
    const glm::vec3 d = viewDirection();
    const glm::vec3 right = glm::normalize(glm::vec3(-d.z + 0.0001f, 0.0f, d.x));
    const glm::vec3 forward = glm::normalize(glm::vec3(d.x, 0.0f, d.z + 0.0001f));
    return eyePosition() + 0.38f * forward + 0.16f * right - glm::vec3(0.0f, 0.3f, 0.0f);
}

glm::mat4 World::meleeSwingTransform() const {
    glm::vec3 axis, forward, blade, bladeUp;
    meleeSwingPose(axis, forward, blade, bladeUp);
    const glm::vec3 d = viewDirection();
    const glm::vec3 r = glm::normalize(glm::vec3(-d.z + 0.0001f, 0.0f, d.x));
    const glm::vec3 up = glm::cross(r, d);
    // The pose comes in view axes: x right, y up and z backward, hence the minus before d.
    const auto toWorld = [&](const glm::vec3& v) { return v.x * r + v.y * up - v.z * d; };
    glm::vec3 f = toWorld(blade), u = toWorld(bladeUp);
    glm::vec3 position = playerHandPoint() + 0.04f * f;
    // A machete stuck in a body stays pointed at it, pulled toward it by the tugs.
    if (weapons.weaponId == kMachete && macheteStuck()) stuckMacheteViewPose(position, f, u);
    // The columns make the model's -z run along the blade and its -y along u, which is why
    // updateMelee finds the tip at -z.
    const glm::mat4 M(glm::vec4(glm::cross(u, f), 0.0f), glm::vec4(-u, 0.0f), glm::vec4(-f, 0.0f),
                      glm::vec4(0.0f, 0.0f, 0.0f, 1.0f));
    const int id = std::clamp(weapons.weaponId, 0, kWeaponCount - 1);
    // Read from the right: the grip is moved to the origin, the frame turned, and the result
    // carried to the hand, so the weapon turns about its grip.
    return glm::translate(glm::mat4(1.0f), position) * M * glm::translate(glm::mat4(1.0f), -weaponView.weaponGrip[size_t(id)]);
}

// Adding 3 before the second remainder brings negatives into 0 to 2, since % keeps the sign: -1
// gives 2, 4 gives 1.
void World::setMeleeMode(int mode) { body.meleeComboStep = ((mode % 3) + 3) % 3; }

// ---------------------------------------------------------------------------
// The melee step
// ---------------------------------------------------------------------------
void World::updateMelee(float dt, const PlayerInput& input) {
    // shots.meleeSwing is the swing's clock in seconds, and -1 means no swing. The hit runs first,
    // then the trail, then the end of the swing, so a frame long enough to pass both moments still
    // strikes, and with the old combo step.
    MeleeState& m = melee;
    const int id = weapons.weaponId;

    // A weapon change: the chainsaw starts; a running swing is cut short.
    if (id != m.lastWeapon) {
        if (id == kChainsaw) {
            if (audio) audio->play(Sfx::chainsaw_start, std::nullopt, 0.8f, 0.03f, 1.0f);
            m.chainsawRev = 0.0f;
        }
        // A swing the new swung weapon started this very frame (time still 0) stays.
        if (m.lastWeapon >= 0 && !(isSwung(id) && shots.meleeSwing == 0.0f)) {
            // Dropping the trail along with the swing keeps the next one from drawing a quad from
            // the old blade's last place.
            shots.meleeSwing = -1.0f;
            m.trailValid = false;
        }
        m.lastWeapon = id;
    }

    // The swing clock.
    if (shots.meleeSwing >= 0.0f) {
        const SwingFigures figures = swingFigures(id);
        const bool stuck = id == kMachete && macheteStuck();
        if (stuck) {
            // A stuck machete stops the clock: the sweep gets the same start and end time, and the
            // swing cannot run out until the blade comes free.
            sweepBlade(shots.meleeSwing, shots.meleeSwing, 0.36f, -0.3f, 2.75f);
        } else {
            const float before = shots.meleeSwing;
            shots.meleeSwing += dt;
            if (id == kMachete) {
                sweepBlade(before, shots.meleeSwing, 0.36f, -0.3f, 2.75f);
            } else if (!shots.swingHit && shots.meleeSwing >= figures.length * figures.hitFraction) {
                // One blow per swing. The test is >= because a frame can step over the exact
                // moment: in a swing of 0.5 s with a fraction of 0.4 it is due at 0.2 s and may
                // come at 0.206. The flag has to be false again when the next swing starts.
                shots.swingHit = true;
                if (id == kKatana) katanaCut();
                else meleeStrike();
            }
        }
        // The blade's segment and its trail.
        const int w = std::clamp(id, 0, kWeaponCount - 1);
        const glm::mat4 T = meleeSwingActive() ? meleeSwingTransform() : heldItemTransform(cameraTransform());
        const float L = weaponView.weaponHalfExtents[size_t(w)].z;
        const glm::vec3 origin(T[3]);
        const glm::vec3 F = glm::normalize(glm::vec3(T[2]));
        const glm::vec3 tip = origin - L * F, base = origin - 0.1f * L * F;
        const float u = shots.meleeSwing / figures.length;
        // Each quad joins last frame's blade to this one's, so it needs a valid stored segment; it
        // is drawn between 2 and 75 per cent of the swing.
        if (m.trailValid && u > 0.02f && u < 0.75f && !stuck)
            particles.addTrailQuad(m.trailBase, m.trailTip, base, tip, figures.trail, 0.11f);
        m.trailBase = base;
        m.trailTip = tip;
        m.trailValid = true;
        if (shots.meleeSwing >= figures.length) {
            shots.meleeSwing = -1.0f;
            m.trailValid = false;
            body.meleeComboStep = nextComboStep(id, body.meleeComboStep);
        }
    }

    // The chainsaw's engine.
    const bool sawHeld = id == kChainsaw && !player.dead;
    // The rev climbs from 0 to 1 in 0.2 s and falls back in a third of a second. Holding fire does
    // not rev it while something is grabbed.
    const float rate = sawHeld && input.fireHeld && weapons.grab.bodyId == kInvalidBodyId ? 5.0f : -3.0f;
    m.chainsawRev = std::clamp(m.chainsawRev + rate * dt, 0.0f, 1.0f);
    m.chainsawCutTimer -= dt;
    if (!audio) return;
    if (sawHeld) {
        audio->setLoop(Sfx::chainsaw_idle, true, 0.6f + 0.35f * m.chainsawRev, 1.0f + 0.45f * m.chainsawRev);
        // chainsawCut sets the timer to 0.12 s on contact, so the cutting loop holds through short
        // gaps between passes.
        audio->setLoop(Sfx::chainsaw_cut, m.chainsawCutTimer > 0.0f, 1.0f, 0.95f + 0.1f * m.chainsawRev);
        m.chainsawLoopsOn = true;
    } else if (m.chainsawLoopsOn) {
        audio->setLoop(Sfx::chainsaw_idle, false, 1.0f, 1.0f);
        audio->setLoop(Sfx::chainsaw_cut, false, 1.0f, 1.0f);
        m.chainsawLoopsOn = false;
    }
}

// ---------------------------------------------------------------------------
// The katana's cut
// ---------------------------------------------------------------------------
void World::katanaCut() {
    DamageSourceScope source(weapons.damageSource, kKatana);
    uint64_t& state = rng();
    const bool fromHand = meleeSwingActive();
    const glm::vec3 origin = fromHand ? playerHandPoint() : eyePosition();
    const float R = fromHand ? 1.7f : 2.1f;
    const glm::vec3 f = viewDirection();
    glm::vec3 d, n;
    // By their use below, f and d span the blade's plane and n is its normal.
    katanaBlade(f, body.meleeComboStep, d, n);
    const WeaponStats& katana = weaponTable[kKatana];
    int meatBudget = katana.max_meat;
    bool flesh = false, hard = false, wood = false;

    // Objects near the blade's plane.
    std::vector<VoxelObject*> candidates;
    // The candidates are gathered first because shattering, exploding and splitting below may
    // change the object list while it is walked.
    for (const VoxelObjectPtr& o : objects) {
        if (!o || o->destroyed || !o->destructible || !physics.isValid(o->body)) continue;
        const float b = glm::length(modelHalfSize(o->model));
        const glm::vec3 c = physics.bodyPosition(o->body) - origin;
        // The object is taken as a sphere of radius b: it must reach into the blade's range and
        // come within 5 cm of its plane.
        if (glm::length(c) <= b + R && std::fabs(glm::dot(c, n)) <= b + 0.05f) candidates.push_back(o.get());
    }
    std::vector<RemovedVoxel> cut;
    for (VoxelObject* object : candidates) {
        if (object->destroyed) continue;
        VoxelModel& model = object->model;
        if (model.cellCount() <= 0) continue;
        const glm::mat4 T = physics.bodyTransform(object->body);
        cut.clear();
        float angleSum = 0.0f;
        // The distance of a cell centre from the blade's plane is linear in its
        // grid coordinates: cells well off the plane are passed over before the
        // exact test below works out their point and angle.
        const float planeLimit = std::max(0.012f, 0.75f * model.voxelSize) + kPlaneSlack;
        // The normal turned into the grid's axes and scaled by the voxel size: each entry is how
        // much the plane distance changes per cell. With 0.05 m voxels and grid x along n, cell x
        // = 4 lies 0.2 m beyond cell 0.
        const glm::vec3 nGrid = glm::transpose(glm::mat3(T)) * n * model.voxelSize;
        const float nAt0 = glm::dot(transformPoint(T, cellCentreLocal(model, 0)) - origin, n);
        for (int i = 0; i < model.cellCount(); ++i) {
            Voxel& v = model.voxels[size_t(i)];
            if (!v.solid()) continue;
            // Unpacks the index x + nx * (y + ny * z): with nx 4 and ny 3, cell 17 is x 1, y 1, z
            // 1.
            const glm::vec3 g(float(i % model.nx), float((i / model.nx) % model.ny), float(i / (model.nx * model.ny)));
            if (std::fabs(nAt0 + glm::dot(g, nGrid)) > planeLimit) continue;
            const glm::vec3 p = transformPoint(T, cellCentreLocal(model, i));
            const BladeCoordinates c = bladeCoordinates(p - origin, f, d, n);
            if (!objectVoxelInBlade(c, model.voxelSize, R)) continue;
            if (materialInfo(v.material).hardness > 3.0f) {
                hard = true;
                continue;
            }
            cut.push_back({p, voxelColour(v), v.material});
            angleSum += c.angle;
            v = Voxel{};
        }
        if (cut.empty()) continue;
        object->meshDirty = true;
        glm::vec3 P(0.0f);
        for (const RemovedVoxel& r : cut) P += r.position;
        P /= float(cut.size());
        const float a = angleSum / float(cut.size());
        // The way the blade points at the mean angle: 0 gives f, and a quarter turn gives -d.
        const glm::vec3 D = glm::normalize(std::cos(a) * f - std::sin(a) * d);
        if (object->glassPane) {
            // Glass and explosives end in their own way and skip the wound, the split and the
            // push.
            shatterObject(*object, P, D);
            continue;
        }
        if (object->explosive) {
            explodeObject(object, 0.05f);
            continue;
        }
        Person* person = object->ownerPerson;
        const std::optional<glm::vec3> tint = person != nullptr ? bloodTintOf(*person) : std::nullopt;
        bool organicCut = false;
        for (size_t i = 0; i < cut.size(); ++i) {
            const RemovedVoxel& r = cut[i];
            const bool organic = materialInfo(r.material).organic;
            if (organic) {
                organicCut = true;
                // Organic voxels at every third place in the list bleed: nine in a row from the
                // start give three bursts, at 0, 3 and 6.
                if (i % 3 == 0) {
                    const float e = rngRange(state, -0.4f, 0.4f);
                    particles.spawnBlood(r.position, e * n + 0.8f * D + glm::vec3(0.0f, 0.3f, 0.0f), 2, 0.4f, 1.5f, 5.0f, tint);
                }
            } else {
                if (randomChance(state, 0.3f)) {
                    const glm::vec3 velocity = randomUnitVector(state) * 0.8f + D * rngRange(state, 0.5f, 2.0f);
                    particles.spawnParticle(r.position, velocity, r.color, rngRange(state, 0.01f, 0.02f), false, 1.0f,
                                            false, -1.0f);
                }
                if (r.material == MatWood) wood = true;
            }
            if (meatBudget > 0 && randomChance(state, organic ? 0.04f : 0.02f)) {
                const glm::vec3 velocity =
                    randomUnitVector(state) + D * rngRange(state, 1.5f, 4.0f) + glm::vec3(0.0f, 1.0f, 0.0f);
                particles.spawnDebris(r.position, velocity, r.color, 0.5f * model.voxelSize, organic);
                meatBudget -= 1;
            }
        }
        if (organicCut) {
            flesh = true;
            particles.spawnBlood(P, D + glm::vec3(0.0f, 0.4f, 0.0f), 18, 0.5f, 1.5f, 5.0f, tint);
            glm::vec3 outward = glm::dot(P - origin, n) >= 0.0f ? n : -n;
            outward = glm::normalize(outward + glm::vec3(0.0f, 0.001f, 0.0f));
            const glm::mat4 toLocal = glm::inverse(T);
            BleedPoint bleed;
            // Stored in the object's own frame, so the bleeding follows the body; the zero fourth
            // component in the normal keeps the translation out of it.
            bleed.localPoint = transformPoint(toLocal, P);
            bleed.localNormal = glm::normalize(glm::vec3(toLocal * glm::vec4(outward, 0.0f)));
            bleed.strength = 1.6f;
            bleed.seconds = 7.0f;
            object->bleedPoints.push_back(bleed);
        }
        BodyHit hit;
        hit.part = -1;
        hit.direction = D;
        hit.force = katana.stun;
        // The wound is judged while the object is still in one piece, before splitObject can part
        // it.
        assessWoundVoxels(*object, cut, P, hit);
        splitObject(*object);
        notePlayerHit(person);
        if (person != nullptr) {
            person->applyHit(*this, hit);
        } else if (Balancer* balancer = findBalancerByPart(*object)) {
            balancer->applyHit(*this, hit);
        }
        // The split or the hit may have destroyed the object or its body, so both are tested again
        // before the push, which is halved for anything that is not a person.
        if (!object->destroyed && physics.isValid(object->body) && physics.isDynamic(object->body))
            physics.addImpulseAt(object->body, D * katana.impulse * (person != nullptr ? 1.0f : 0.5f), P);
    }

    // Wooden, plaster, leafy and charred terrain in the blade.
    const Terrain& t = terrain;
    const float s = t.voxelSize;
    // The cube of cells around the blade's reach. floor matters below zero: with 0.25 m cells and
    // a terrain origin of 0, x 1.0 and R 1.7 start at -2.8, which is cell -3, where a plain cast
    // would give -2.
    const glm::ivec3 lo = glm::ivec3(glm::floor((origin - glm::vec3(R) - t.origin) / s));
    const glm::ivec3 hi = glm::ivec3(glm::floor((origin + glm::vec3(R) - t.origin) / s));
    VoxelList removedCells;
    for (int z = lo.z; z <= hi.z; ++z) {
        for (int y = lo.y; y <= hi.y; ++y) {
            for (int x = lo.x; x <= hi.x; ++x) {
                if (!t.isCellValid(x, y, z)) continue;
                const uint8_t material = t.cellAt(x, y, z);
                if (material != MatWood && material != MatPlaster && material != MatLeaves && material != MatCharcoal)
                    continue;
                const glm::vec3 centre = t.voxelCenter(x, y, z);
                const BladeCoordinates c = bladeCoordinates(centre - origin, f, d, n);
                if (!terrainCellInBlade(c, s, R)) continue;
                const glm::ivec3 cell(x, y, z);
                // The colour is read while the cell still holds its voxel; a cell that refuses
                // removal is left out of the list and throws no chips.
                const glm::vec3 colour = t.voxelColor(cell, material);
                if (!terrain.removeVoxel(cell)) continue;
                removedCells.push_back(cell);
                if (material == MatWood) wood = true;
                const glm::vec3 along = glm::normalize(std::cos(c.angle) * f - std::sin(c.angle) * d);
                for (int k = 0; k < 3; ++k) {
                    const glm::vec3 position = centre + randomUnitVector(state) * 0.08f;
                    const glm::vec3 velocity = along * rngRange(state, 0.5f, 2.5f) + randomUnitVector(state);
                    particles.spawnParticle(position, velocity, colour * rngRange(state, 0.85f, 1.1f),
                                            rngRange(state, 0.015f, 0.035f), false, 1.0f, false, -1.0f);
                }
            }
        }
    }
    // One call after the scan hands over all the removed cells together, so nothing is released
    // while the loop still reads the terrain.
    if (!removedCells.empty()) releaseLooseTerrain(removedCells, false);

    // Sound and shake.
    if (flesh && audio) audio->play(Sfx::katana_slice, std::nullopt, 0.9f, 0.1f);
    if (wood && audio) audio->play(Sfx::wood_hit, std::nullopt, 0.7f, 0.1f);
    float& shake = view.cameraShake;
    if (flesh) {
        shake = std::max(shake, 0.15f);
    } else if (hard) {
        // Flesh outranks the rest; metal is heard when the blade met something hard and cut
        // neither flesh nor wood.
        if (wood) {
            shake = std::max(shake, 0.15f);
        } else {
            if (audio) audio->play(Sfx::metal_hit, std::nullopt, 0.8f, 0.15f);
            shake = std::max(shake, 0.2f);
        }
    } else if (wood) {
        shake = std::max(shake, 0.15f);
    }
}

// ---------------------------------------------------------------------------
// The chainsaw's tooth pass
// ---------------------------------------------------------------------------
void World::chainsawCut() {
    // Works through shots.lastHit: the kind is cleared, the trace fills it in on a hit, and it is
    // then read back: 0 for nothing, 1 for flesh, and the rest give sparks.
    uint64_t& state = rng();
    const glm::vec3 f = viewDirection();
    const glm::vec3 r = horizontalRight(f);
    const glm::vec3 u = glm::cross(r, f);
    // The teeth wander more up and down than sideways: at 1.75 m about 6 cm against 2 cm either
    // way, so repeated passes open an upright slot.
    const glm::vec3 direction =
        glm::normalize(f + rngRange(state, -0.01f, 0.01f) * r + rngRange(state, -0.035f, 0.035f) * u);
    shots.lastHit.kind = 0;
    const glm::vec3 E = eyePosition();
    const WeaponStats& row = weaponTable[kChainsaw];
    int budget = row.max_meat;
    traceShot(E, direction, E, row, &budget, nullptr, 0.0f, 1.75f);
    const int result = shots.lastHit.kind;
    if (result == 1) meleeImpactFeedback(0.1f);
    if (result == 0) return;
    melee.chainsawCutTimer = 0.12f;
    view.cameraShake = std::max(view.cameraShake, 0.12f);
    const glm::vec3 H = shots.lastHit.point;
    if (result == 1) {
        // Blood is thrown up and back toward the player, since -f points from the cut to the eye.
        const glm::vec3 base = 0.8f * u - 0.6f * f + rngRange(state, -0.3f, 0.3f) * r;
        particles.spawnBlood(H, base, 7, 0.5f, 2.0f, 6.0f, shots.lastHit.bloodColour);
        if (randomChance(state, 0.08f)) playSound(Sfx::blood_squirt, H, 0.5f, 0.2f);
        return;
    }
    for (int i = 0; i < 3; ++i) {
        const glm::vec3 velocity = rngRange(state, 0.5f, 2.0f) * u - rngRange(state, 1.0f, 3.0f) * f + randomUnitVector(state);
        particles.spawnParticle(H, velocity, glm::vec3(1.0f, 0.8f, 0.4f), rngRange(state, 0.008f, 0.015f), false, 1.0f,
                                true, 0.2f);
    }
}
