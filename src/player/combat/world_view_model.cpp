// The World's side of the first-person view model and of the screen overlay:
// both gather what the World holds and hand it to the pure pose and rectangle
// rules (ViewModel.cpp, ScreenOverlay.cpp). Both only read the World: the view
// model is asked for by the render walk, the shot, the casings and the tools;
// the overlay is drawn by the game screen after the World's picture.
#include <algorithm>
#include <cmath>

#include "player/combat/ScreenOverlay.h"
#include "player/combat/ViewModel.h"
#include "render/Renderer.h"
#include "vehicles/SeatPose.h"
#include "weapons/Accessory.h"
#include "weapons/WeaponDefs.h"
#include "world/World.h"

namespace {

constexpr int kChainsaw = 7;
constexpr int kSprayCan = 26;
constexpr int kMachete = 29;

// A unit direction that changes every frame and never touches the random
// generator: drawing must not change the game.
glm::vec3 shakeDirection(float clock) {
    const float t = clock * 60.0f;
    const glm::vec3 v(std::sin(12.9898f * t + 1.0f), std::sin(78.233f * t + 2.0f), std::sin(37.719f * t + 3.0f));
    const float length = glm::length(v);
    return length > 1e-4f ? v / length : glm::vec3(0.0f, 1.0f, 0.0f);
}

}  // namespace

glm::mat4 World::heldItemTransform(const glm::mat4& viewMatrix) const {
    const int id = std::clamp(weapons.weaponId, 0, kWeaponCount - 1);
    // The spear, the sling, the lasso and the spray can give their whole world
    // pose in the view, their throws and swings included: the guns' hold, aim,
    // run and recoil layers are not stacked on it.
    if (id == thrown::kSlingId) return slingViewTransform(viewMatrix);
    if (id == thrown::kSpearId) return spearHoldOffset(viewMatrix);
    if (id == thrown::kLassoId) return lassoViewTransform(viewMatrix);
    if (id == kSprayCan) return sprayCanViewTransform(viewMatrix);
    const size_t i = size_t(id);
    const WeaponStats& row = weaponTable[i];
    const WeaponDef* def = weaponDef(id);
    ViewModelInput in;
    in.view = viewMatrix;
    in.weaponId = weapons.weaponId;
    in.grip = weaponView.weaponGrip[i];
    in.halfExtents = weaponView.weaponHalfExtents[i];
    in.sight = sightPoint(id);
    in.laser = laserPoint(id);
    in.adsDistance = adsDistance(id);
    in.definition = def != nullptr;
    in.gangster = heldWeaponGangsterHold();
    in.laserOn = laserSightOn();
    // A lens optic (not a magnifying scope) turns the sway about its sight while aiming.
    const Accessory* optic = attachment(id, 1);
    in.lensSight = optic != nullptr && optic->hasLens && !optic->scope;
    in.kickTime = weapons.kickTime;
    // The item rises into view as the view settles into the seat.
    if (drivenCar) in.seatDip = vehicles::seatDipAt(vehicles::seatBlendAfter(body.mountTime));
    in.shotKick = weapons.shotKick;
    in.aimAmount = view.aimAmount;
    in.sprintBlend = moves.sprintBlend;
    in.dashBlend = moves.dashBlend;
    in.vaultBob = vaultBob();
    in.slideBlend = moves.slideBlend;
    in.wallTilt = moves.wallTuckAngle;
    in.wallPushBack = moves.wallTuckPush;
    in.recoilOffset = sway.recoilOffset;
    in.recoilAngles = sway.recoilAngles;
    in.cycleTime = shots.cycleTime;
    in.cycleWeapon = shots.cycleWeapon;
    if (id == kChainsaw) {
        // The throttle shakes the saw in the hands, cutting shakes it more.
        in.shake = shakeDirection(time.clock);
        in.chainsawRev = melee.chainsawRev;
        in.chainsawCutting = melee.chainsawCutTimer > 0.0f;
    }
    if (id == kMachete) in.machetePull = stuckMachetePull();
    in.reloading = weapons.reloading;
    in.shellByShell = row.shell_by_shell;
    in.reloadTime = weapons.reloadTime;
    in.reloadDuration = in.reloading ? reloadDuration() : 1.0f;
    if (isSwungWeapon(id)) {
        glm::vec3 axis, forward;
        meleeSwingPose(axis, forward, in.bladeDirection, in.bladeUp);
    }
    in.inspect = [this](const glm::mat4& pose) { return applyInspectPose(pose); };
    return viewModelTransform(in);
}

void World::drawScreenOverlay(Renderer& renderer, int width, int height) const {
    const int id = std::clamp(weapons.weaponId, 0, kWeaponCount - 1);
    const WeaponStats& row = weaponTable[size_t(id)];
    RideSeat seat;
    OverlayInput in;
    in.bulletCamera = view.bulletCam.active;
    in.grabbing = weapons.grab.bodyId != kInvalidBodyId;
    in.thirdPersonBlend = view.thirdPersonBlend;
    in.aimAmount = view.aimAmount;
    in.scopeBlend = weapons.scopeBlend;
    in.flyingPlane = planeSeat(seat);
    in.crosshairSpread = sway.crosshairSpread;
    in.reloading = weapons.reloading;
    in.shellByShell = row.shell_by_shell;
    in.magazine = weapons.magazine[size_t(id)];
    in.magazineSize = row.mag_size;
    in.reloadTime = weapons.reloadTime;
    in.reloadDuration = row.reload_time;
    in.flashBlind = player.flashBlind;
    in.slowMotion = time.slowMotionToggle;
    in.damageFlash = player.damageFlash;
    in.postFx = options.postFxEnabled;
    in.dead = player.dead;
    in.staged = selfTest.hudHidden || scenario.mapEditorOpen;  // the editor has its own cursor
    const std::vector<OverlayRect> rects = screenOverlayRects(in, width, height);
    if (rects.empty()) return;
    renderer.begin2D(width, height);
    for (const OverlayRect& r : rects) renderer.addRect2D(r.x, r.y, r.w, r.h, r.colour);
    renderer.flush2D();
}
