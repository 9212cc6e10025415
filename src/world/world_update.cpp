// The World's frame update: one call per displayed frame with the frame's time
// step and the player's input. Every step that depends on the frame runs here
// with h = min(dt, 0.1) (input, player actions, camera feel, HUD timers, the
// features that run at frame rate); then the fixed sub-steps advance the
// simulation; then terrain streams and the voxel objects' transforms and meshes
// are brought up to date. The steps' order is the game's frame order: a feature
// joins as one named step of its own, never inside another feature's step.
#include <algorithm>
#include <cmath>

#include "aircraft/Seaplane.h"
#include "audio/Audio.h"
#include "destruction/FallenBodies.h"
#include "ocean/Submarines.h"
#include "render/FrameMath.h"
#include "render/Mesh.h"
#include "voxel/Random.h"
#include "world/FrameProfiler.h"
#include "world/World.h"

namespace {

constexpr float kRespawnYaw = 3.14159f;
constexpr float kRespawnPitch = -0.1f;
constexpr float kNavRefreshInterval = 0.25f;
constexpr float kNavRecentreDistance = 16.0f;  // m, streamed maps
constexpr float kSmokePuffLife = 14.0f;
constexpr float kDamageIndicatorLife = 1.2f;

// God mode drives the camera, not the player: only these keys reach the World.
PlayerInput godModeInput(const PlayerInput& input, bool droneMission) {
    PlayerInput kept;
    kept.clearGorePressed = input.clearGorePressed;
    kept.resetMapPressed = input.resetMapPressed && !droneMission;
    return kept;
}

// The robot consumes the input; walking, looking and the global keys stay.
PlayerInput robotModeInput(const PlayerInput& input) {
    PlayerInput kept;
    kept.moveX = input.moveX;
    kept.moveZ = input.moveZ;
    kept.lookDx = input.lookDx;
    kept.lookDy = input.lookDy;
    kept.jumpHeld = input.jumpHeld;
    kept.sprintHeld = input.sprintHeld;
    kept.spawnCivilPressed = input.spawnCivilPressed;
    kept.spawnZombiePressed = input.spawnZombiePressed;
    kept.spawnCrowdPressed = input.spawnCrowdPressed;
    kept.spawnSoldierPressed = input.spawnSoldierPressed;
    kept.zombieKind = input.zombieKind;
    kept.clearGorePressed = input.clearGorePressed;
    kept.slowMotionPressed = input.slowMotionPressed;
    kept.resetMapPressed = input.resetMapPressed;
    kept.flashlightPressed = input.flashlightPressed;
    kept.restartPressed = input.restartPressed;
    return kept;
}

float decay(float value, float rate, float h) { return std::max(0.0f, value - rate * h); }

}  // namespace

float clampFrameStep(float dt) {
    if (!std::isfinite(dt) || dt <= 0.0f) return 0.0f;
    return std::min(dt, kMaxFrameStep);
}

glm::vec3 World::aimDirection() const {
    if (view.bulletCam.active) return view.bulletCam.lookDirection;
    if (drivenTank) return tankViewDirection;
    return directionFromAngles(player.yaw, player.pitch);
}


// ---------------------------------------------------------------------------
// update
// ---------------------------------------------------------------------------
void World::update(float dt, const PlayerInput& frameInput) {
    ProfileScope section(kProfileUpdate);
    const float h = clampFrameStep(dt);
    // The time played counts the player's own seconds: at a few frames a second
    // the game's step is clamped to 0.1 s and the game runs slower than the clock
    // on the wall. A frame longer than a second (a stall, a dragged window) is
    // not play.
    time.frameSeconds = std::isfinite(dt) && dt > 0.0f ? std::min(dt, 1.0f) : 0.0f;
    PlayerInput input = frameInput;
    shots.stepSoundBudget = 8;  // people's step and contact sounds of this frame

    if (gameModeRunning() && !god.godMode) gameModePreUpdate(input);
    updateGameOver(h);
    // The match report's "play again": this frame acts as if confirm was pressed.
    if (modeRun.restartRequested == 1) {
        input.restartPressed = true;
        modeRun.restartRequested = 0;
    }

    // God mode: the free camera takes the input; its pause stops the world.
    if (god.godMode) {
        const bool confirm = input.restartPressed;
        input = godModeInput(input, isDroneMissionActive());
        god.godConfirm = confirm;
        if (scenario.mapEditorOpen) {
            updateMapEditor(h);
        } else if (isDroneMissionActive()) {
            updateDroneMission(h);
        } else {
            updateGodMode(h);
        }
        time.slowMotionToggle = god.godTimeMode == GodTimeMode::Slow;
        if (god.godTimeMode == GodTimeMode::Frozen) {
            if (audio) audio->setListener(god.cameraEye, godCameraForward());
            purgeRemovedObjects();
            purgeRemovedPeople();
            return;
        }
    }

    if (robotMode) {
        updateRobotControls(h, input);
        input = robotModeInput(input);
    }
    updateGadgets(h, input);
    updatePhysgun(h, input);

    player.damageFlash = decay(player.damageFlash, 1.5f, h);
    updateDeathAndHealth(h, input);
    updatePickups(h);
    time.clock += h;

    handleWeaponChoiceAndSpawnKeys(h, input);
    if (input.clearGorePressed) clearGore();
    if (input.resetMapPressed) resetLevel();

    effects.frameLights.clear();

    updateDriving(h, input);
    updateBoatRide(h, input);
    updateSubmarineControls(h, input);
    consumeSubmarineInput(*this, input);
    updatePlaneControls(h, input);
    consumePlaneInput(*this, input);
    updateFish(h);
    updateVehicles(h, input);
    updateRiding(h, input);
    updatePlayerRagdoll(h, input);
    updateBulletCamera(h, input);

    updateScopeAndAimSpring(h, input);
    updateWeaponSway(h, input.lookDx, input.lookDy);
    updateBodyMotion(h, player.character && player.character->groundState() == GroundState::OnGround);
    updateRecoilAndMouseLook(h, input);
    updateThirdPersonCamera(h, input.wheel);
    updateViewSprings(h);

    updateHandGrenades(h, input);
    updateInspect(h, input);
    updateMagazines(h);
    updateReload(h, input);

    for (size_t i = 0; i < effects.transientLights.size();) {
        TransientLight& light = effects.transientLights[i];
        light.life -= h;
        if (light.life > 0.0f) {
            ++i;
            continue;
        }
        light = effects.transientLights.back();
        effects.transientLights.pop_back();
    }

    updateSwitchesAndPrompt(h, input);
    refreshNavGrid(h);

    updateWeather(h);
    checkRagdollSlams(h);
    processKills(h);
    updateStructures(h);
    updateBloodAndWater(h);
    updateFirePools(h);

    gameModeUpdate(h);
    if (input.restartPressed && gameModeRunning() && gameModeIsOver()) newGame(scenario.mapKind, scenario.waveMode);

    updateArenaAmbience(h);
    updatePumpFires(h);
    updatePolice(h);
    updateZombieRise(h);
    updateRace(h);
    updateMeteors(h);
    updateStormFlicker(h);
    updateRandomEvents(h);
    updateBirds(h);
    updateSmallVisuals(h);
    updateMusic(h);
    updateGasLeaks(h);
    updateMines(h);

    updateParticleCamera();
    updateScreenBloodAndMarkers(h);

    if (input.airstrikePressed) callAirStrike();
    if (input.turretPressed) placeTurret();
    if (input.barricadePressed) placeBarricade();
    chooseGrenadeType(input);

    updateSmokePuffs(h);
    updateNightVisionAndDive(h, input);
    ageFrameTimers(h);
    washWeapons(h);

    ageMovementCooldown(h);
    updateTurrets(h);
    updateAirStrikes(h);
    time.slowMotionTimer = decay(time.slowMotionTimer, 1.0f, h);

    for (const Ref<Person>& person : pendingDeaths) {
        if (Person* p = person.get()) killPendingPerson(*p);
    }
    pendingDeaths.clear();

    player.flashBlind = decay(player.flashBlind, 1.0f, h);
    ageShoutCooldown(h);
    if (audio) audio->reapFinished();

    if (input.shoutPressed) shout();
    if (input.squadOrder >= 0 && input.squadOrder <= 2) orderSquad(input.squadOrder);
    reportFallenSquadMembers();

    updateMelee(h, input);
    updateDoors(h);
    updateKick(h, input);
    updateFists(h, input);
    updateSpear(h, input);
    updateSprayPaint(h, input);
    updateLasso(h, input);
    updateSling(h, input);
    updateStuckMachete(h);
    updateTurretUse(input);

    weapons.fireCooldown -= h;
    ageSecondShotCooldown(h);
    weapons.shotKick = decay(weapons.shotKick, 6.0f, h);
    updateMinigunAndGrab(h, input);

    runFixedSubSteps(h, input);

    time.corpseLimitTimer -= h;
    if (time.corpseLimitTimer <= 0.0f) {
        time.corpseLimitTimer = 1.0f;
        limitCorpses();
        removeFallenBodies(*this);
    }
    updateListener();

    {
        ProfileScope terrain(kProfileTerrain);
        streamMetro(h);
        streamOpenDesert(h);
        updateTerrainChunks();
    }

    updateObjectTransforms(h);
    purgeRemovedObjects();
    purgeRemovedPeople();
    remeshObjects();
}

// ---------------------------------------------------------------------------
// Steps of the frame
// ---------------------------------------------------------------------------
// A dead player sees and does nothing until the respawn, if the mode allows one.
void World::updateDeathAndHealth(float h, PlayerInput& input) {
    if (player.dead) {
        input.moveX = input.moveZ = input.lookDx = input.lookDy = 0.0f;
        input.jumpHeld = input.fireHeld = input.firePressed = false;
        input.aimHeld = input.aimPressed = input.grenadePressed = false;
        player.respawnTimer -= h;
        if (player.respawnTimer > 0.0f) return;
        if (gameModeRunning() && !gameModeAllowsRespawn()) return;
        player.dead = false;
        player.hudHealth = 100.0f;
        resetPlayerHealth();
        player.velocity = glm::vec3(0.0f);
        if (player.character) {
            player.character->setPosition(scenario.spawnPoint);
            player.character->setLinearVelocity(glm::vec3(0.0f));
        }
        player.yaw = kRespawnYaw;
        player.pitch = kRespawnPitch;
        return;
    }
    if (healthModelActive()) {
        updatePlayerHealth(h, input);
        return;
    }
    // Simple health comes back 4 s after the last hit.
    if (time.clock - player.lastDamageTime > 4.0f) player.hudHealth = std::min(100.0f, player.hudHealth + 12.0f * h);
}

void World::refreshNavGrid(float h) {
    NavGrid& grid = scenario.navGrid;
    if (!grid.exists()) return;
    grid.refreshTimer -= h;
    if (grid.refreshTimer > 0.0f) return;
    grid.refreshTimer = kNavRefreshInterval;
    if (terrainEditCounter() != grid.builtForLayout) {
        buildNavGrid();
    } else if (isStreamedMap()) {
        const glm::vec3 p = playerPosition();
        if (glm::length(glm::vec2(p.x, p.z) - grid.center) > kNavRecentreDistance) buildNavGrid();
    }
    updatePlayerDistanceField();
}

// A new light pushes out the oldest once 25 are alive; the frame update ages
// them and the render walk fades each by its life left.
void World::addLight(const glm::vec3& position, const glm::vec3& colour, float radius, float life) {
    std::vector<TransientLight>& lights = effects.transientLights;
    if (lights.size() >= kMaxTransientLights) lights.erase(lights.begin());
    TransientLight light;
    light.light.pos = position;
    light.light.color = colour;
    light.light.radius = radius;
    light.life = life;
    light.maxLife = life;
    lights.push_back(light);
}

// Smoke clouds breathe thick smoke for 11 s, then thin out; gone after 14 s.
void World::updateSmokePuffs(float h) {
    uint64_t& state = rng();
    for (size_t i = 0; i < effects.smokePuffs.size();) {
        SmokePuff& puff = effects.smokePuffs[i];
        puff.age += h;
        if (puff.age > kSmokePuffLife) {
            puff = effects.smokePuffs.back();
            effects.smokePuffs.pop_back();
            continue;
        }
        const float chance = (puff.age < 11.0f ? 26.0f : 6.0f) * h;
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (rngFloat(state) >= chance) continue;
            const float r = std::min(3.5f, 1.2f * puff.age + 0.8f);
            const glm::vec3 position = puff.position + glm::vec3(0.8f * rngRange(state, -r, r), rngRange(state, 0.0f, 0.9f * r),
                                                                 0.8f * rngRange(state, -r, r));
            const float grey = 0.62f + 0.16f * rngFloat(state);
            const glm::vec3 velocity = glm::vec3(rngRange(state, -0.2f, 0.2f), 0.02f + 0.13f * rngFloat(state),
                                                 rngRange(state, -0.2f, 0.2f)) + 0.2f * scenario.wind;
            const float size = 0.22f + 0.23f * rngFloat(state);
            const float life = 3.0f + 2.0f * rngFloat(state);
            spawnSmokeParticle(position, velocity, glm::vec3(grey, grey, 1.02f * grey), size, -0.02f, life);
        }
        ++i;
    }
}

// Hit-stop, near misses, delayed sounds and the HUD's hit markers.
void World::ageFrameTimers(float h) {
    time.hitStop = decay(time.hitStop, 1.0f, h);
    player.whizTimer -= h;
    player.suppressionHold -= h;
    if (player.suppressionHold <= 0.0f || player.dead) player.suppression = decay(player.suppression, 0.4f, h);
    player.nearMissFlash = decay(player.nearMissFlash, 3.5f, h);
    ageShotCooldown(h);

    std::vector<DelayedSound>& sounds = feedback.delayedSounds;
    for (size_t i = 0; i < sounds.size();) {
        DelayedSound& sound = sounds[i];
        sound.delay -= h;
        if (sound.delay > 0.0f) {
            ++i;
            continue;
        }
        if (audio) audio->play(Sfx(sound.sound), sound.position, sound.volume, 0.1f);
        sound = sounds.back();
        sounds.pop_back();
    }

    const float oldest = time.clock - kDamageIndicatorLife;
    std::erase_if(feedback.damageIndicators, [oldest](const DamageIndicator& d) { return d.time < oldest; });

    updateFrozenPeople(h);
    ageRailgunBeams(h);
    ageLyingSawBlades(h);
}

// Deep water, and rain out in the open, wash the blood off the weapons.
void World::washWeapons(float h) {
    float wash = playerSubmersion() > 1.0f ? 0.5f : 0.0f;
    const float rain = scenario.environment.rain;
    if (rain > 0.3f && !playerUnderRoof() && (options.mutators & Mutator::BloodRain) == 0) wash += 0.03f * rain;
    if (wash <= 0.0f) return;
    for (int id = 0; id < kWeaponCount; ++id) {
        if (weapons.weaponBlood[size_t(id)] > 0.0f) addWeaponBlood(id, -wash * h);
    }
}


void World::updateListener() {
    if (audio == nullptr) return;
    if (god.godMode) {
        audio->setListener(god.cameraEye, godCameraForward());
    } else {
        audio->setListener(eyePosition(), aimDirection());
    }
}

void World::updateObjectTransforms(float h) {
    for (const VoxelObjectPtr& object : objects) {
        if (!object || object->destroyed) continue;
        if (!object->isStatic) object->transform = physics.bodyTransform(object->body);
        object->age += h;
    }
}

// At most one rebuild per object and frame, into buffers reused by every remesh.
void World::remeshObjects() {
    for (const VoxelObjectPtr& object : objects) {
        if (!object || !object->meshDirty) continue;
        object->model.buildMesh(meshScratch_);
        if (gpuMeshes_) object->mesh.upload(meshScratch_.vertices, meshScratch_.indices);
        object->meshDirty = false;
    }
}

// ---------------------------------------------------------------------------
// Fixed sub-steps
// ---------------------------------------------------------------------------
float subStepTimeScale(const TimeScaleState& s) {
    if (s.healthMenuSlow) return 0.08f;
    if (s.hitStop > 0.0f) return 0.06f;
    if (s.bulletCamActive) return s.bulletCamOrbiting ? 0.12f : 0.02f;
    if (s.slowMotionToggle || s.slowMotionTimer > 0.0f) return 0.25f;
    return 1.0f;
}

float World::subStepScale() const {
    TimeScaleState s;
    s.healthMenuSlow = time.healthMenuSlow;
    s.hitStop = time.hitStop;
    s.bulletCamActive = view.bulletCam.active;
    s.bulletCamOrbiting = view.bulletCam.orbiting;
    s.slowMotionToggle = time.slowMotionToggle;
    s.slowMotionTimer = time.slowMotionTimer;
    return subStepTimeScale(s);
}

// At most four sub-steps a frame: a slow frame slows the game down instead of
// spiralling, and what a capped frame left over is dropped.
void World::runFixedSubSteps(float h, const PlayerInput& input) {
    time.stepAccumulator += h;
    time.subStepsThisFrame = 0;
    while (time.stepAccumulator >= kFixedSubStep && time.subStepsThisFrame < kMaxSubStepsPerFrame) {
        time.subStepDt = subStepScale() * kFixedSubStep;
        tick(time.subStepDt, input);
        time.stepAccumulator -= kFixedSubStep;
        time.subStepsThisFrame += 1;
    }
    if (time.subStepsThisFrame == kMaxSubStepsPerFrame) time.stepAccumulator = 0.0f;
}
