// The player's reload: a magazine change in stages (magazine out, the empty one
// drops, magazine in, the bolt when it started empty), the rocket launchers in one
// motion, and tube-fed weapons a shell at a time. Each stage plays its sound once
// and jolts the held weapon's springs, the view kick and the camera shake.
// updateReload runs once per frame from the frame update.
#include <algorithm>

#include "audio/Audio.h"
#include "world/World.h"

namespace {

// Ids 23 and 24 take the launcher branch of updateReload, which has one timed stage and leaves a
// single round loaded whatever the table's magazine size says.
constexpr int kRocketLauncher = 23;
constexpr int kJavelinLauncher = 24;

// Fractions of the reload time at which the magazine stages happen.
constexpr float kStageAt[4] = {0.14f, 0.28f, 0.66f, 0.87f};

}  // namespace

// Only arms the reload; the rounds move later in updateReload. A reserve of exactly zero gives the
// empty click, while a negative reserve passes that test and stands for endless ammunition, which
// the later steps fill from without counting down.
void World::startReload() {
    const int id = weapons.weaponId;
    if (id < 0 || id >= kWeaponCount) return;
    const WeaponStats& row = weaponTable[size_t(id)];
    if (row.melee || weapons.reloading) return;
    const size_t i = size_t(id);
    if (weapons.magazine[i] >= row.mag_size) return;
    if (weapons.reserve[i] == 0) {
        if (audio) audio->play(Sfx::empty_click, std::nullopt, 0.8f, 0.08f, 1.0f);
        return;
    }
    weapons.reloading = true;
    weapons.reloadTime = 0.0f;
    weapons.reloadStage = 0;
    body.inspectTime = -1.0f;
    // Latched at the start, because it later decides whether the bolt stage runs.
    weapons.emptyReload = weapons.magazine[i] == 0;
}

// One jolt: springs of the held weapon (angles scaled by how far the player aims),
// the view kick and the shake.
void World::reloadJolt(const glm::vec3& offset, const glm::vec3& angles, float kickPitch, float kickYaw, float shake) {
    // The factor runs from 1.0 at the hip to 2.6 fully aimed, and scales the angles but not the
    // offset.
    const float k = 1.0f + 1.6f * std::clamp(view.aimAmount, 0.0f, 1.0f);
    sway.recoilOffsetVelocity += offset;
    sway.recoilAnglesVelocity += angles * k;
    view.kickPitchVelocity += kickPitch;
    view.kickYawVelocity += kickYaw;
    view.cameraShake = std::min(view.cameraShake + shake, 1.0f);
}

void World::playReloadSound(Sfx sound, float volume, float jitter) {
    if (audio) audio->play(sound, std::nullopt, volume, jitter, 1.0f);
}

// A key press is handled before the reloading test, so a new reload already advances by dt in the
// frame that starts it.
void World::updateReload(float dt, const PlayerInput& input) {
    updateInspect(dt, input);
    updateMagazines(dt);
    if (input.reloadPressed && !player.dead) startReload();
    if (!weapons.reloading) return;

    const int id = std::clamp(weapons.weaponId, 0, kWeaponCount - 1);
    const size_t i = size_t(id);
    const WeaponStats& row = weaponTable[i];
    int& magazine = weapons.magazine[i];
    int& reserve = weapons.reserve[i];
    weapons.reloadTime += dt;
    const float aimK = 1.0f + 1.6f * std::clamp(view.aimAmount, 0.0f, 1.0f);

    // One full reload_time buys one shell and the timer restarts from zero. With 5 of 8 loaded and
    // 2 in reserve, two periods give 7 loaded and then the cocking.
    if (row.shell_by_shell) {
        if (weapons.reloadTime < row.reload_time) return;
        weapons.reloadTime = 0.0f;
        if (magazine < row.mag_size && reserve != 0) {
            magazine += 1;
            if (reserve > 0) reserve -= 1;
            playReloadSound(Sfx::shotgun_shell, 0.8f, 0.08f);
            reloadJolt({0.0f, 0.5f, -0.65f}, {0.9f, 0.0f, 0.0f}, 0.0f, 0.0f, 0.08f);
        }
        // Tested after loading, so the last shell and the closing cock fall in the same frame. A
        // negative reserve is not zero, so then only a full magazine ends it.
        if (magazine >= row.mag_size || reserve == 0) {
            weapons.reloading = false;
            playReloadSound(Sfx::gun_cock, 0.8f, 0.08f);
            reloadJolt({0.0f, 0.0f, 1.3f}, {0.0f, 0.0f, -1.4f}, 0.7f, 0.0f, 0.16f);
        }
        return;
    }

    // Progress from 0 to 1; the floor keeps a zero duration from dividing by zero.
    const float f = weapons.reloadTime / std::max(reloadDuration(), 1e-4f);
    if (id == kRocketLauncher || id == kJavelinLauncher) {
        if (weapons.reloadStage < 1 && f > 0.6f) {
            weapons.reloadStage = 1;
            playReloadSound(Sfx::rpg_reload, 0.9f, 0.05f);
            reloadJolt({0.0f, -0.8f, 1.2f}, {-1.4f, 0.0f, 0.8f}, 0.0f, 0.0f, 0.15f);
        }
        if (f >= 1.0f) {
            magazine = 1;
            if (reserve > 0) reserve -= 1;
            weapons.reloading = false;
            playReloadSound(Sfx::gun_cock, 0.6f, 0.05f);
            sway.recoilAnglesVelocity += glm::vec3(0.0f, 0.0f, -aimK);
        }
        return;
    }

    // Separate ifs rather than an else chain, so a long frame that crosses several thresholds
    // still runs the skipped stages in order. With a duration of 2 s they fall at 0.28, 0.56, 1.32
    // and 1.74 s.
    if (weapons.reloadStage < 1 && f > kStageAt[0]) {
        weapons.reloadStage = 1;
        playReloadSound(Sfx::reload_mag_out, 0.8f, 0.05f);
        reloadJolt({0.0f, -0.9f, 0.25f}, {-1.7f, 0.0f, 1.5f}, -0.45f, 0.12f, 0.15f);
    }
    if (weapons.reloadStage < 2 && f > kStageAt[1]) {
        weapons.reloadStage = 2;
        dropMagazine();
    }
    if (weapons.reloadStage < 3 && f > kStageAt[2]) {
        weapons.reloadStage = 3;
        playReloadSound(Sfx::reload_mag_in, 0.85f, 0.05f);
        reloadJolt({0.0f, 1.7f, -0.3f}, {2.6f, 0.0f, -1.3f}, 1.0f, -0.15f, 0.24f);
    }
    if (weapons.reloadStage < 4 && f > kStageAt[3] && weapons.emptyReload) {
        weapons.reloadStage = 4;
        playReloadSound(Sfx::gun_cock, 0.8f, 0.05f);
        reloadJolt({0.0f, 0.0f, 1.9f}, {0.9f, 0.0f, -2.1f}, 0.65f, -0.2f, 0.18f);
    }
    // Until here the counts are untouched. With 12 of 30 loaded and 10 in reserve, n is 10, giving
    // 22 and 0.
    if (f >= 1.0f) {
        if (reserve < 0) {
            magazine = row.mag_size;
        } else {
            const int n = std::max(0, std::min(reserve, row.mag_size - magazine));
            magazine += n;
            reserve -= n;
        }
        weapons.reloading = false;
    }
}

// ---------------------------------------------------------------------------
// The held weapon as the firearm scripts see it
// ---------------------------------------------------------------------------
void World::setMagazine(int count) {
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow. The reserve is left alone.
    const int id = weapons.weaponId;
    if (id < 0 || id >= kWeaponCount) return;
    weapons.magazine[size_t(id)] = std::clamp(count, 0, std::max(0, weaponTable[size_t(id)].mag_size));
}

glm::vec3 World::holoSightInView() const {
    const glm::mat4 camera = cameraTransform();
    return glm::vec3(camera * heldItemTransform(camera) * glm::vec4(sightPoint(weapons.weaponId), 1.0f));
}

glm::vec3 World::laserPointInView() const {
    const glm::mat4 camera = cameraTransform();
    return glm::vec3(camera * heldItemTransform(camera) * glm::vec4(laserPoint(weapons.weaponId), 1.0f));
}

// Takes the negated z axis of the weapon in view space as the barrel. The result is 1 when it
// points straight down the view, and 0 for a degenerate matrix instead of a division by zero.
float World::laserAimDot() const {
    const glm::mat4 camera = cameraTransform();
    const glm::vec3 barrel = -glm::vec3((camera * heldItemTransform(camera))[2]);
    const float length = glm::length(barrel);
    return length > 1e-6f ? glm::dot(barrel / length, glm::vec3(0.0f, 0.0f, -1.0f)) : 0.0f;
}
