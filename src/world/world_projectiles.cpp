// The projectile step of the fixed sub-step: hand grenades, then the rockets,
// spears and sling stones, then every small projectile moved by one ray per
// sub-step (launcher grenades, molotovs, bolts, harpoons, knives, mines, acid
// spit, tank shells, saw blades, singularity charges), then the explosions that
// waited their turn. Also the mine a thrown mine leaves where it lands.
//
// A projectile at rest casts no ray (its step has no length) and heads
// straight down, so it can still end by its life.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "voxel/FxRandom.h"
#include "voxel/Random.h"
#include "world/SmallVisuals.h"
#include "world/World.h"

namespace {

constexpr float kSpin = 12.0f;  // rad/s
constexpr int kExplosionSource = 100, kBoltSource = 12, kMolotovSource = 13, kHarpoonSource = 14,
              kKnifeSource = 15, kSawSource = 18;
constexpr int kMineWeapon = 16;

// Downward acceleration for each kind, subtracted from velocity.y in every sub-step; a lower value
// gives a flatter path. Kinds without a case of their own fall at 9.8.
float gravityOf(int kind) {
    switch (kind) {
        case ProjectileKind::LauncherGrenade:
        case ProjectileKind::TankShell: return 3.0f;
        case ProjectileKind::Molotov:
        case ProjectileKind::Mine:
        case ProjectileKind::AcidSpit: return 9.8f;
        case ProjectileKind::Bolt:
        case ProjectileKind::SawBlade:
        case ProjectileKind::Singularity: return 1.5f;
        case ProjectileKind::Harpoon: return 2.0f;
        case ProjectileKind::Knife: return 6.0f;
        default: return 9.8f;
    }
}

// Sets the damage source for one action and puts it back afterwards.
struct SourceScope {
    // A reference, so the destructor writes back to the very variable that was changed; that
    // variable must outlive the scope. Nested scopes unwind in reverse order, each restoring what
    // it found.
    int& source;
    int saved;
    SourceScope(int& s, int id) : source(s), saved(s) { source = id; }
    ~SourceScope() { source = saved; }
};

}  // namespace

void World::stepProjectiles(float dt) {
    stepGrenades(dt);
    updateRockets(dt);
    updateFlyingSpears(dt);
    updateSlingStones(dt);
    stepProjectileList(dt);
    // Runs last, so a blast queued by one of the steps above already has this dt taken off its
    // delay and can go off in the same sub-step.
    runPendingExplosions(dt);
}

// Each pass through the loop either advances i or removes entry i, never both, because a removal
// puts a different projectile into slot i that still has to be stepped.
void World::stepProjectileList(float dt) {
    uint64_t& state = rng();  // the molotov's embers: they may light a fire
    FxRng& looks = fxRng();   // smoke, flame and spit
    std::vector<Projectile>& list = weaponSide.projectiles;
    IgnoreBodiesFilter filter;
    ignorePlayerVehicles(filter);

    size_t i = 0;
    while (i < list.size()) {
        // Refers into the vector. After removeCurrent it no longer names this projectile, so each
        // path then either continues or works from a copy.
        Projectile& p = list[i];
        p.life -= dt;
        // Velocity changes before the step is taken from it, so the ray below covers exactly the
        // distance that position moves. With 9.8 and dt 0.01, a molotov with no vertical speed
        // gets -0.098 and drops 0.00098 in this step.
        p.velocity.y -= gravityOf(p.kind) * dt;
        p.spin += kSpin * dt;
        const glm::vec3 step = p.velocity * dt;
        const float L = glm::length(step);
        const bool moving = L > 1e-6f;
        const glm::vec3 u = moving ? step / L : glm::vec3(0.0f, -1.0f, 0.0f);
        // Fills the slot with the last entry, so the order of the list is not kept. If entry i is
        // itself the last, it is copied onto itself and popped.
        const auto removeCurrent = [&] {
            list[i] = list.back();
            list.pop_back();
        };

        // Acid spit splashing on the player's face leaves no pool.
        float playerDistance = 0.0f;
        // The player has no body in the ray casts, so the capsule is tested on its own, over this
        // step's length L.
        if (p.kind == ProjectileKind::AcidSpit && moving && rayHitsPlayer(p.position, u, L, playerDistance)) {
            const glm::vec3 at = p.position + playerDistance * u;
            weaponSide.acidHitsTaken += 1;
            damagePlayer(9.0f, u, at, true);
            player.damageFlash = std::min(player.damageFlash + 0.3f, 1.0f);
            if (audio) audio->play(Sfx::acid_sizzle, std::nullopt, 0.8f, 0.1f, 1.0f);
            for (int k = 0; k < 12; ++k)
                particles.spawnParticle(at, 1.5f * randomUnitVector(looks), glm::vec3(0.45f, 0.85f, 0.1f),
                                        rngRange(looks, 0.01f, 0.025f), false, 1.0f, false, -1.0f);
            removeCurrent();
            continue;
        }

        RayHit hit;
        const bool struck = moving && physics.rayCast(p.position, u, L, hit, filter, RayMask::Gameplay);
        // A saw blade that strikes something leaves the shared ending below to sawBladeHit, which
        // decides whether it lives on. A kept blade is not moved by this loop in this sub-step.
        // One whose life runs out without a strike still reaches the switch and explodes.
        if (struck && p.kind == ProjectileKind::SawBlade) {
            bool keeps = false;
            {
                SourceScope source(weapons.damageSource, kSawSource);
                keeps = sawBladeHit(p, u, hit);
            }
            if (!keeps) removeCurrent();
            else ++i;
            continue;
        }
        if (!struck && p.life > 0.0f) {
            glm::vec3 crossing;
            // Water is looked for only when the ray met nothing along this step. A bottle that
            // crosses the surface makes a splash and is gone, without reaching breakMolotov.
            if (p.kind == ProjectileKind::Molotov && moving && water.segmentHit(p.position, p.position + step, crossing)) {
                waterSplash(crossing, 0.3f);
                removeCurrent();
                continue;
            }
            p.position += step;
            if (p.kind == ProjectileKind::LauncherGrenade) {
                const float g = rngRange(looks, 0.5f, 0.7f);
                particles.spawnParticle(p.position, 0.3f * randomUnitVector(looks), glm::vec3(g), 0.05f, false, -0.2f,
                                        false, rngRange(looks, 0.6f, 1.2f));
                particles.spawnParticle(p.position, 0.5f * randomUnitVector(looks) - 2.0f * u,
                                        glm::vec3(1.0f, 0.6f, 0.15f), 0.04f, false, 0.0f, true, 0.08f);
            } else if (p.kind == ProjectileKind::Molotov) {
                if (rngFloat(state) < 0.7f) particles.spawnEmber(p.position, 0.3f * randomUnitVector(state), 0.035f, 0.25f);
            } else if (p.kind == ProjectileKind::AcidSpit) {
                particles.spawnParticle(p.position, 0.2f * randomUnitVector(looks), glm::vec3(0.5f, 0.9f, 0.12f), 0.05f,
                                        false, 0.0f, true, 0.12f);
                particles.spawnParticle(p.position, 0.6f * randomUnitVector(looks), glm::vec3(0.4f, 0.75f, 0.1f), 0.015f,
                                        false, 1.0f, false, -1.0f);
            }
            ++i;
            continue;
        }

        // The end: struck something, or its life ran out where it is.
        const Projectile ended = p;
        removeCurrent();
        // Pulled back 0.15 along the path so the effect starts in front of the surface: flying
        // along +x into a wall at x = 10, it is centred at x = 9.85. Without a strike it is the
        // last position, before this step's move.
        const glm::vec3 end = struck ? hit.point - 0.15f * u : ended.position;
        switch (ended.kind) {
            case ProjectileKind::LauncherGrenade:
            case ProjectileKind::SawBlade: {
                SourceScope source(weapons.damageSource, kExplosionSource);
                explode(end, 1.1f, true, 1.0f);
                break;
            }
            case ProjectileKind::TankShell: {
                SourceScope source(weapons.damageSource, kExplosionSource);
                explode(end, 2.4f, true, 1.0f);
                break;
            }
            case ProjectileKind::Molotov: {
                SourceScope source(weapons.damageSource, kMolotovSource);
                breakMolotov(end);
                break;
            }
            // Bolts, like knives and mines, do nothing when their life runs out in the air; they
            // just leave the list.
            case ProjectileKind::Bolt:
                if (struck) {
                    SourceScope source(weapons.damageSource, kBoltSource);
                    crossbowBoltHit(u, hit);
                }
                break;
            case ProjectileKind::Harpoon:
                // Cleared whether it struck or timed out, so the flag does not stay set after the
                // projectile is gone.
                weaponSide.harpoon.flying = false;
                if (struck) {
                    SourceScope source(weapons.damageSource, kHarpoonSource);
                    harpoonHit(u, hit);
                }
                break;
            case ProjectileKind::Knife:
                if (struck) {
                    SourceScope source(weapons.damageSource, kKnifeSource);
                    knifeHit(u, hit);
                }
                break;
            case ProjectileKind::Mine:
                // Takes the true contact point instead of the pulled-back one, since placeMine
                // adds its own lift from the surface.
                if (struck) placeMine(hit.point, hit.normal);
                break;
            case ProjectileKind::AcidSpit: acidSplash(end); break;
            case ProjectileKind::Singularity: spawnBlackHole(end); break;
            default: break;
        }
    }
}

void World::runPendingExplosions(float dt) {
    std::vector<PendingExplosion>& pending = objectDamage.pendingExplosions;
    // Due blasts are collected first and set off after the loop. If explode adds to the pending
    // list, the loop above is not disturbed and the new entry waits for the next call.
    std::vector<PendingExplosion> due;
    for (size_t i = 0; i < pending.size();) {
        pending[i].delay -= dt;
        if (pending[i].delay <= 0.0f) {
            due.push_back(pending[i]);
            pending[i] = pending.back();
            pending.pop_back();
        } else {
            ++i;
        }
    }
    SourceScope source(weapons.damageSource, kExplosionSource);
    for (const PendingExplosion& blast : due) explode(blast.position, blast.size, true, 1.0f);
}

VoxelObject* World::placeMine(const glm::vec3& point, const glm::vec3& normal) {
    VoxelObjectPtr object = makeVoxelObject();
    object->model = buildWeaponTypeModel(kMineWeapon);
    object->proximityMine = true;
    object->explosive = true;
    object->explosionPower = 1.25f;
    object->destructible = false;
    const glm::vec3 half = 0.5f * object->model.voxelSize *
                           glm::vec3(float(object->model.nx), float(object->model.ny), float(object->model.nz));
    // Only surfaces with normal.y above 0.5 tilt the mine: a normal of (0.6, 0.8, 0) is followed,
    // while a wall's (1, 0, 0) leaves it upright.
    const glm::vec3 up = normal.y > 0.5f ? glm::normalize(normal) : glm::vec3(0.0f, 1.0f, 0.0f);
    BodySpec spec;
    spec.halfExtents = glm::max(half, glm::vec3(0.01f));
    // The body's position is its centre, so it is raised by its half height plus a small gap: a
    // half height of 0.05 puts it 0.055 from the point along up.
    spec.position = point + up * (half.y + 0.005f);
    spec.rotation = rotationBetween(glm::vec3(0.0f, 1.0f, 0.0f), up);
    spec.motionType = Motion::Static;
    spec.layer = Layers::NON_MOVING;
    spec.friction = 0.6f;
    spec.restitution = 0.1f;
    object->isStatic = true;
    // Ownership passes to the World's object list here; object must not be used afterwards, and
    // the returned pointer does not own the mine.
    VoxelObject* placed = addObject(std::move(object), spec);
    playSound(Sfx::grenade_pin, point, 0.6f, 0.1f);
    return placed;
}

int World::acidHitCount() const { return weaponSide.acidHitsTaken; }

// Drops the charges in flight without ending them, so no black hole is spawned. It must not be
// called from inside the projectile loop, which holds a reference into this list.
void World::clearSingularityShots() {
    std::erase_if(weaponSide.projectiles, [](const Projectile& p) { return p.kind == ProjectileKind::Singularity; });
}

// Counts people, not parts: a frozen person with no part left, or already marked removed, is left
// out.
int World::countFrozen() const {
    return int(std::count_if(people.list.begin(), people.list.end(), [](const std::unique_ptr<Person>& p) {
        return p && !p->removed && p->frozen && p->hasAnyPart();
    }));
}

// A stuckTimer of zero or more marks a chunk as stuck; a negative one marks it as not stuck.
int World::stuckProjectileCount() const {
    return int(std::count_if(particles.debris.begin(), particles.debris.end(),
                             [](const std::unique_ptr<DebrisChunk>& c) { return c->stuckTimer >= 0.0f; }));
}

// A blade goes in the same call that uses up its life: with 0.01 left and h at 0.02 it is erased
// at once.
void World::ageLyingSawBlades(float h) {
    std::erase_if(weaponSide.lyingSawBlades, [h](LyingSawBlade& blade) {
        blade.life -= h;
        return blade.life <= 0.0f;
    });
}
