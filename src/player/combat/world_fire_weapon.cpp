// One shot of the player's held weapon, once the trigger's rules allowed it:
// the noise, the aim, the weapon's own mode (swings, sprays, launched bodies,
// rockets), the pellets through `traceShot`, the casing, blood on the weapon,
// the statistics, the muzzle flash and light, the recoil in all its channels
// and the cooldown. The current damage source is the weapon's for the whole
// shot and goes back to what it was on every way out.
//
// Also the two shot timers of the frame update: the spray sounds' gaps.
#include <algorithm>
#include <cmath>

#include "audio/Audio.h"
#include "player/combat/CombatHelpers.h"
#include "player/combat/ShotRules.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

constexpr int kShotgun = 1, kSniper = 3, kFlamethrower = 5, kKatana = 6, kChainsaw = 7, kBat = 8,
              kHammer = 9, kMinigun = 11, kCrossbow = 12, kMolotov = 13, kHarpoon = 14, kKnives = 15, kMines = 16,
              kRailgun = 17, kSawBlades = 18, kSingularity = 19, kFreezer = 20, kRpg = 23, kJavelin = 24,
              kMachete = 29;
constexpr uint32_t kShotMask = 7u;


// Velocity, life and kind of a launched body (U: the player's velocity).
Projectile launchedBody(int id, const glm::vec3& at, const glm::vec3& V, const glm::vec3& U, float& life) {
    Projectile p;
    p.position = at;
    switch (id) {
        case kMolotov: p.velocity = 15.0f * V + glm::vec3(0, 3, 0) + 0.5f * U; life = 6.0f; p.kind = ProjectileKind::Molotov; break;
        case kCrossbow: p.velocity = 75.0f * V; life = 3.0f; p.kind = ProjectileKind::Bolt; break;
        case kHarpoon: p.velocity = 55.0f * V; life = 0.7f; p.kind = ProjectileKind::Harpoon; break;
        case kKnives: p.velocity = 26.0f * V + glm::vec3(0, 1.2f, 0); life = 3.0f; p.kind = ProjectileKind::Knife; break;
        case kMines: p.velocity = 7.0f * V + glm::vec3(0, 2, 0) + 0.5f * U; life = 4.0f; p.kind = ProjectileKind::Mine; break;
        case kSawBlades: p.velocity = 34.0f * V; life = 3.0f; p.kind = ProjectileKind::SawBlade; break;
        case kSingularity: p.velocity = 24.0f * V; life = 4.0f; p.kind = ProjectileKind::Singularity; break;
        default: p.velocity = 38.0f * V + 0.5f * U; life = 6.0f; p.kind = ProjectileKind::LauncherGrenade; break;
    }
    return p;
}

}  // namespace

void World::fireWeapon() {
    const int id = std::clamp(weapons.weaponId, 0, kWeaponCount - 1);
    const WeaponStats& row = weaponTable[size_t(id)];
    DamageSourceScope source(weapons.damageSource, id);
    weapons.shotHit = false;
    uint64_t& state = rng();

    // Noise.
    const float noise = id == kChainsaw ? 12.0f : id == kFlamethrower ? 10.0f : row.melee ? 3.0f : 24.0f;
    emitNoise(eyePosition(), noise * attachmentMultiplier(1));

    // Aim and muzzle.
    const glm::vec3 E = eyePosition();
    glm::vec3 D = viewDirection();
    glm::vec3 right = glm::normalize(glm::cross(D, glm::vec3(0.0f, 1.0f, 0.0f)));
    glm::vec3 up = glm::cross(right, D);
    const glm::mat4 M = heldItemTransform(cameraTransform());
    const glm::vec3 half = weaponView.weaponHalfExtents[size_t(id)];
    const auto onWeapon = [&](float yFactor) { return glm::vec3(M * glm::vec4(0.0f, yFactor * half.y, -half.z, 1.0f)); };
    const glm::vec3 P = onWeapon(0.4f);
    const glm::vec3 U = player.velocity;

    // The weapon's own mode.
    bool noRecoil = false;
    if (id == kHarpoon && harpoonLineOut()) {
        releaseHarpoon();
        weapons.fireCooldown = 0.25f;
        return;
    }
    if (id == kKatana || id == kBat || id == kHammer || id == kMachete) {
        if (shots.meleeSwing >= 0.0f) return;
        shots.meleeSwing = 0.0f;
        shots.swingHit = false;
        if (audio) audio->play(id == kKatana ? Sfx::katana_swing : Sfx::blunt_swing, std::nullopt, 0.8f, 0.12f);
        noRecoil = true;
    } else if (id == kChainsaw) {
        chainsawCut();
        noRecoil = true;
    } else if (id == kFreezer || id == kFlamethrower) {
        // The sprays: a shake floor, a jittered push of the model, a sound
        // that waits out its gap.
        const bool flame = id == kFlamethrower;
        if (flame) flamethrowerSpray(onWeapon(0.35f), D);
        else freezerSpray(onWeapon(0.35f), D);
        view.cameraShake = std::max(view.cameraShake, flame ? 0.22f : 0.15f);
        view.modelPositionVelocity.y += rngFloat(state) * (flame ? 0.45f : 0.35f) - (flame ? 0.2f : 0.15f);
        view.modelPositionVelocity.x += rngFloat(state) * (flame ? 0.5f : 0.36f) - (flame ? 0.25f : 0.18f);
        view.modelPositionVelocity.z += flame ? 0.35f : 0.25f;
        if (flame) shots.jolt = std::max(shots.jolt, 0.6f);
        float& gap = flame ? shots.flameSoundTimer : shots.freezeSoundTimer;
        if (gap <= 0.0f) {
            if (audio) audio->play(flame ? Sfx::flamethrower : Sfx::freeze_spray, std::nullopt, flame ? 0.8f : 0.7f, 0.05f);
            gap = flame ? 0.3f : 0.45f;
        }
        noRecoil = true;
    }
    if (noRecoil) {
        weapons.fireCooldown = row.fire_interval;
        return;
    }

    // The shot's sound.
    if (id != kMinigun && id != kRpg && id != kJavelin && audio) {
        const float volume = attachmentMultiplier(0);
        audio->play(Sfx(row.sound), std::nullopt, 0.8f * volume, volume < 0.9f ? 0.04f : 0.1f);
    }

    // Rockets and launched bodies.
    const auto aimedAlong = [&](float length, float minDot) {
        IgnoreBodiesFilter filter;
        ignorePlayerVehicles(filter);
        RayHit hit;
        const glm::vec3 target = physics.rayCast(E, D, length, hit, filter, kShotMask) ? hit.point : E + D * length;
        const glm::vec3 to = target - P;
        glm::vec3 V = glm::dot(to, to) > 1e-8f ? glm::normalize(to) : D;
        if (glm::dot(D, V) < minDot) V = D;
        return V;
    };
    if (id == kRpg || id == kJavelin) {
        fireRocket(P, aimedAlong(300.0f, 0.2f));
    } else if (row.projectile) {
        float life = 0.0f;
        Projectile body = launchedBody(id, P, aimedAlong(150.0f, 0.2f), U, life);
        body.life = life;
        weaponSide.projectiles.push_back(body);
        if (id == kHarpoon) launchHarpoonLine();
    }

    // Crime, and the bullet camera.
    shots.goreBudget = row.max_meat;
    if ((scenario.mapKind == 10 || scenario.mapKind == 19) && !row.melee) {
        reportCrime(E, 0.3f, true);
        addGunfireNoise(0.03f);
    }
    const bool bulletCamera = id == kSniper && startBulletCamera(E, D, P);

    // The cone.
    shots.lastHit.kind = 0;
    ShotConeInput cone;
    cone.spread = row.spread;
    cone.horizontalSpeed = glm::length(glm::vec2(U.x, U.z));
    cone.airborne = !(player.character && player.character->isSupported());
    cone.minigun = id == kMinigun;
    cone.burstCount = shots.burstCount;
    cone.prone = moves.prone;
    cone.laserOn = player.laserOn;
    cone.aim = view.aimAmount;
    cone.scope = weapons.scopeBlend;
    cone.spreadMultiplier = attachmentMultiplier(3);
    cone.suppression = player.suppression;
    const float radiusMax = shotCone(cone);

    if (id == kRailgun) fireRailgun(E, D, P);

    if (!row.projectile && !bulletCamera && id != kRailgun) {
        for (int i = 0; i < row.pellets; ++i) {
            const float angle = rngFloat(state) * 6.2831f;
            const float radius = std::sqrt(rngFloat(state)) * radiusMax;
            const glm::vec3 pellet =
                glm::normalize(D + right * (std::cos(angle) * radius) + up * (std::sin(angle) * radius));
            traceShot(E, pellet, P, row, &shots.goreBudget, nullptr, 0.0f, 200.0f);
        }
    }

    // The casing.
    if (!row.melee && !row.projectile && id != kFlamethrower && id != kRailgun && id != kFreezer) {
        const float k = rngFloat(state) * 0.5f;
        const float a = rngFloat(state) + 1.2f;
        const float c = rngFloat(state) + 1.8f;
        const glm::vec3 velocity = right * c + up * a - D * k + U;
        ejectShellCasing(P - D * (1.1f * half.z) + right * 0.04f + up * 0.02f, velocity, row.pellets > 1);
        weapons.barrelHeat = std::min(1.5f, weapons.barrelHeat + (row.automatic ? 0.06f : 0.18f));
    }

    // Blood on the weapon, and the statistics.
    if (!row.projectile) {
        if (shots.lastHit.kind == 1 && glm::length(shots.lastHit.point - E) < 2.2f)
            addWeaponBlood(id, row.pellets > 1 ? 0.25f : 0.1f);
        addStat("disparos", nullptr);
        if (weapons.shotHit) addStat("aciertos", nullptr);
    }

    // Flash and light.
    const bool flashless = id >= kCrossbow && id <= kSingularity && id != kRailgun;
    if (!flashless && showsMuzzleFlash()) {
        particles.spawnMuzzleFlash(P, D, 0.14f * row.recoil + 0.03f);
        const float g = std::clamp(6.0f * row.recoil + 0.8f, 1.0f, 2.2f);
        addLight(P + 0.1f * D, glm::vec3(9.0f, 5.85f, 2.7f) * g, 3.0f * g + 7.0f, 0.07f);
    }

    // Recoil.
    weapons.shotKick = 1.0f;
    const float S = attachmentMultiplier(2);
    const float k = (row.automatic ? 0.38f : 0.42f) * row.recoil * S;
    player.pitch = std::min(1.5f, player.pitch + k);
    view.recoilDebt += k;
    if (view.sinceShot > 2.5f * row.fire_interval) shots.burstCount = 0;
    shots.burstCount += 1;
    const float bias = shots.burstCount <= 5 ? -0.25f : 0.8f * std::sin(0.7f * float(shots.burstCount));
    player.yaw += (rngFloat(state) - 0.5f + bias) * row.recoil * 0.11f;
    view.sinceShot = 0.0f;
    if (!row.melee) {
        if (id == kShotgun || id == kSniper) {
            shots.cycleTime = 0.0f;
            shots.cycleSounded = false;
            shots.cycleWeapon = id;
        }
        const ShotKick kick = shotKick(id, row.recoil);
        const float n = row.pellets > 1 ? 1.5f : 1.0f;
        const float v = kick.v, w = kick.w;
        glm::vec3& mp = view.modelPositionVelocity;
        glm::vec3& mr = view.modelRotationVelocity;
        mp.x += (rngFloat(state) * 0.3f - 0.15f) * S * v;
        mp.y += S * v * softKnee(4.0f * row.recoil + 0.2f, 0.6f, 0.2f);
        mp.z += S * v * std::min(1.2f, 7.0f * row.recoil * n + 0.8f);
        const float c1 = (2.0f * rngFloat(state) - 1.0f) * softKnee(14.0f * row.recoil + 0.6f, 1.5f, 0.3f);
        const float c2 = (2.0f * rngFloat(state) - 1.0f) * softKnee(8.0f * row.recoil + 0.4f, 1.2f, 0.3f);
        mr.x += S * v * softKnee(26.0f * row.recoil * n + 1.5f, 3.0f, 0.15f);
        mr.y += S * v * c2;
        mr.z += S * v * c1;
        const float q1 = rngFloat(state);
        const float q2 = rngFloat(state);
        view.kickPitchVelocity += (0.85f + 0.3f * q2) * S * w;
        view.kickYawVelocity += (2.0f * q1 - 1.0f) * S * w * 0.35f;
        if (rngFloat(state) < 0.7f) shots.rollSign = -shots.rollSign;
        view.rollKickVelocity += (0.7f + 0.5f * rngFloat(state)) * S * kick.o * shots.rollSign;
        shots.jolt = std::min(4.0f, shots.jolt + 0.4f * kick.t);
        if (playerLeaning())
            shots.leanSway += (1.0f - 0.5f * std::clamp(view.aimAmount, 0.0f, 1.0f)) * 0.3f * S * w;
        const float x = view.cameraShake + S * kick.u;
        view.cameraShake = row.automatic ? std::max(view.cameraShake, std::min(x, 0.55f)) : std::min(x, 1.0f);
    }

    weapons.fireCooldown = row.fire_interval;
}

// The scripts' shot: fireWeapon without the interval, magazine or reload tests.
// An id outside the table is no weapon: nothing is held or fired, as setWeaponId.
void World::fireWeaponAs(int id) {
    if (id < 0 || id >= kWeaponCount) return;
    weapons.weaponId = id;
    fireWeapon();
}

// The flamethrower's sound gap, the kill flash, the jolt and the lean kick.
void World::ageShotCooldown(float h) {
    shots.flameSoundTimer -= h;
    shots.killFlash = std::max(0.0f, shots.killFlash - 3.0f * h);
    shots.jolt = std::max(0.0f, shots.jolt - 6.0f * h);
    shots.leanSway *= std::exp(-8.0f * h);
}

// The freezer's sound gap. (The pump or bolt cycle runs with the weapon sway.)
void World::ageSecondShotCooldown(float h) { shots.freezeSoundTimer -= h; }

// The bullet camera arrived: the sniper rifle's bullet it carried is traced now,
// from the shot's eye point, with the streak from the muzzle.
void World::traceBulletCameraShot() {
    const BulletCamera& cam = view.bulletCam;
    const WeaponStats& row = weaponTable[kSniper];
    int gore = row.max_meat;
    traceShot(cam.shotOrigin, cam.shotDirection, cam.muzzle, row, &gore, nullptr, 0.0f, 200.0f);
}
