// The player's own body in the World: the render walk's pose, the body and
// first-person arm passes, the laser sight, the held item's hand points, the
// look's meshes and the menu camera. The pose writes only the render walk's
// record; everything else here reads the World.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "animals/Quadruped.h"
#include "animals/Riding.h"
#include "app/settings.h"
#include "player/body/BodyLook.h"
#include "player/body/BodyPose.h"
#include "render/Renderer.h"
#include "vehicles/SeatPose.h"
#include "voxel/BodyPartModels.h"
#include "voxel/PropModels.h"
#include "weapons/WeaponDefs.h"
#include "world/World.h"

namespace {
// Poses and draws the player's own body, arms, held weapon and laser, and keeps the meshes of the
// player's look. posePlayerBody gathers the state of view, moves, weapon and mount, has poseBody
// solve it and stores the result in renderWalk.bodyPose. The body passes, the third-person laser
// and the menu camera read that record, so the pose must come before them. updatePlayerLook
// rebuilds the part meshes when the look's hash changes or after releaseWeaponMeshes has dropped
// them.
constexpr int kFistsId = 22;
constexpr int kSpearId = 25;
constexpr int kSprayCanId = 26;
constexpr int kMacheteId = 29;
constexpr int kMinigunId = 11;
constexpr int kRocketLauncherId = 23;
constexpr int kJavelinId = 24;
// Also the drawn length of the beam when it meets nothing.
constexpr float kLaserRange = 80.0f;
// The rocket sits in the left hand a little up and ahead of the palm.
constexpr glm::vec3 kRocketInHand{0.0f, 0.02f, -0.1f};

glm::vec3 apply(const glm::mat4& m, const glm::vec3& p) { return glm::vec3(m * glm::vec4(p, 1.0f)); }

glm::mat4 placed(const glm::vec3& position, const glm::quat& rotation) {
    // The rotation applies first and the translation after it, so a part turns about its own
    // origin.
    return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
}

// Rotation of a matrix with its columns made unit length.
glm::mat4 rotationOnly(const glm::mat4& m) {
    glm::mat4 r(1.0f);
    for (int c = 0; c < 3; ++c) {
        const glm::vec3 axis(m[c]);
        const float length = glm::length(axis);
        // A column of no length stays zero instead of being divided into NaN.
        r[c] = glm::vec4(length > 1e-6f ? axis / length : glm::vec3(0.0f), 0.0f);
    }
    return r;
}
}  // namespace

// ---------------------------------------------------------------------------
// Pose
// ---------------------------------------------------------------------------
bool World::weaponHasStock(int weaponId, glm::vec3& stock) const {
    // Only ids from 30 on have a definition to ask here. For the others the answer is false and
    // `stock` keeps its value.
    const WeaponDef* def = weaponId >= 30 ? weaponDef(weaponId) : nullptr;
    if (def == nullptr || !def->hasPoint[DefStock]) return false;
    const glm::vec3 grid(def->model.nx, def->model.ny, def->model.nz);
    const float size = def->model.voxelSize;
    // Moves the point from the grid's corner to its centre and into world size. On a grid 20 cells
    // wide with voxels of 0.05, a stock at 18 ends up at 0.9 - 0.5 = 0.4.
    stock = size * def->stock - grid * size / 2.0f;
    return true;
}

void World::posePlayerBody(const glm::mat4& viewMatrix) {
    // Clamped because the id indexes the weapon table and the grip arrays below.
    const int id = std::clamp(weapons.weaponId, 0, kWeaponCount - 1);
    const WeaponStats& row = weaponTable[size_t(id)];
    BodyPoseInput in;
    in.eye = eyePosition();
    in.playerPosition = playerPosition();
    in.yaw = player.yaw;
    in.pitch = player.pitch;
    in.viewDirection = viewDirection();
    in.view = viewMatrix;
    in.clock = time.clock;
    in.bodyYaw = body.bodyYaw;
    in.walkPhase = body.walkPhase;
    in.moveSpeed = body.moveSpeed;
    in.airborneBlend = body.airborneBlend;
    in.swayVector = body.swayVector;
    in.stopJolt = body.stopJolt;
    in.landingDip = body.landingDip;
    in.turnStepTime = body.turnStepTime;
    in.viewOffset = body.viewOffset;
    in.lastMoveDirection = body.lastMoveDirection;
    in.thirdPersonBlend = view.thirdPersonBlend;
    in.menuOverWorld = scenario.menuOverWorld;
    if (const Quadruped* horse = animals.ridden.get()) in.saddle = saddleSeat(*horse, body.mountTime);
    // The driven car is read only when a seat frame exists, and the driver's part of the input
    // keeps its default otherwise.
    if (vehicles::SeatFrame seat; driverSeatFrame(seat)) {
        in.driver = vehicles::driverSeatOf(seat, driving, drivenCar->typeIndex, body.mountTime);
        in.driver.eyeGlide = player.viewOffset;
    }
    in.crouchBlend = moves.crouchBlend;
    in.slideBlend = moves.slideBlend;
    in.sprintBlend = moves.sprintBlend;
    in.dashBlend = moves.dashBlend;
    in.proneBlend = moves.proneBlend;
    in.weaponId = id;
    in.melee = row.melee;
    in.shellByShell = row.shell_by_shell;
    in.hasStock = weaponHasStock(id, in.stockPoint);
    in.rightGrip = weaponView.weaponGrip[size_t(id)];
    in.leftGrip = leftGripPoint(id);
    in.reloading = weapons.reloading;
    in.reloadTimer = weapons.reloadTime;
    in.reloadDuration = reloadDuration();
    in.tableReloadTime = row.reload_time;
    // The lower bound keeps a reload of zero length from dividing by zero.
    in.reload.progress = weapons.reloadTime / std::max(reloadDuration(), 0.05f);
    // Both launchers reload in the rocket manner, but only one of them has the rocket drawn in the
    // hand.
    in.reload.rocketStyle = id == kRocketLauncherId || id == kJavelinId;
    in.reload.showsRocket = id == kRocketLauncherId;
    in.reload.fromEmpty = weapons.emptyReload;
    in.reload.magazinePoint = weaponView.weaponMagazinePoint[size_t(id)];
    in.reload.chargingHandle = weaponView.weaponChargingHandle[size_t(id)];
    if (id == kFistsId) {
        // The striking fist: the right one for a heavy punch or a right jab.
        const PunchClock& punch = closeCombat.fists.clock;
        in.punchExtension = punchExtension();
        in.punchRightHand = punch.heavy || punch.hand == 1;
    }
    // Fills the camera-space hands that the shield case below may overwrite, so it has to run
    // first.
    heldItemHandPoints(viewMatrix, in.viewRightHand, in.viewLeftHand, in.viewMagazine);
    if (player.humanShield && id != kFistsId) {
        // The left hand holds the shield person 0.14 m below its head.
        const glm::vec3 head = bodyPartPosition(player.humanShield.get(), PartHead);
        in.viewLeftHand = apply(viewMatrix, head - glm::vec3(0.0f, 0.14f, 0.0f));
        // The hand on the shield person cannot carry a magazine as well.
        in.viewMagazine = false;
    }
    in.aimBlend = std::clamp(view.aimAmount, 0.0f, 1.0f);
    // A swung weapon seen from outside follows the swing in the hand.
    in.meleeSwingActive = meleeSwingActive();
    // The transform is asked for only during a swing; the flag tells the pose whether to use it.
    if (in.meleeSwingActive) in.meleeSwing = meleeSwingTransform();

    BodyPoseResult r;
    poseBody(in, r);
    // Copied field by field into the render walk's record, because the result itself is local and
    // the drawing happens later.
    PlayerBodyPose& out = renderWalk.bodyPose;
    out.bodyRoot = r.root;
    out.bodyPartPositions = r.body.position;
    out.bodyPartRotations = r.body.rotation;
    out.bodyWeaponMatrix = r.weaponMatrix;
    out.armStretch = r.armStretch;
    out.bodyMagazinePoint = r.magazinePoint;
    out.bodyMagazineShown = r.magazineShown;
    out.reinsHeld = r.reinsHeld;
    out.reinsPoint = r.reinsPoint;
    out.viewArmPositions = r.viewArmPositions;
    out.viewArmRotations = r.viewArmRotations;
    out.viewArmStretch = r.viewArmStretch;
    out.viewLeftHandPoint = r.viewLeftHandPoint;
    out.viewMagazineShown = r.viewMagazineShown;
    out.poses += 1;
}

// Draws nothing itself: it refreshes the pose that the drawing passes then read.
void World::drawViewModel(const glm::mat4& viewMatrix) { posePlayerBody(viewMatrix); }

bool World::heldWeaponGangsterHold() const {
    const WeaponDef* def = weaponDef(weapons.weaponId);
    return def != nullptr && def->gangsterHold;
}

// The held item's hands in camera space: the fists' own pose, the grips of the
// held weapon, a free left hand for the one-handed tools, the vault's ledge,
// the reload's left hand.
void World::heldItemHandPoints(const glm::mat4& viewMatrix, glm::vec3& right, glm::vec3& left, bool& magazine) const {
    const int id = std::clamp(weapons.weaponId, 0, kWeaponCount - 1);
    const WeaponStats& row = weaponTable[size_t(id)];
    const auto onLedge = [&] {
        // The hands stay on the ledge for the first 80% of the vault, for example 0.4 s of a vault
        // lasting 0.5 s, and then return to the weapon.
        if (!moves.vaulting() || moves.vaultDuration <= 0.0f || moves.vaultElapsed >= 0.8f * moves.vaultDuration) return;
        glm::vec3 r, l;
        if (vaultHandTargets(viewMatrix, r, l)) {
            right = r;
            left = l;
        }
    };
    magazine = false;
    // Bare hands rest, guard, wind up and punch (or hold the shield's neck)
    // by the fists' own pose.
    if (fistsGrabHandPose(viewMatrix, right, left)) {
        // Runs after the fists' pose has written both hands, so the ledge wins.
        onLedge();
        return;
    }
    // Takes points of the weapon model to camera space: the item's transform leads into the world
    // and the view matrix on from there.
    const glm::mat4 W = viewMatrix * heldItemTransform(viewMatrix);
    right = apply(W, weaponView.weaponGrip[size_t(id)]);
    left = apply(W, leftGripPoint(id));
    // The spear's free hand reaches forward with the throw's charge; the other
    // one-handed tools let it hang. Both ride the sway.
    const glm::vec3 k = 0.6f * sway.recoilOffset;
    if (id == kSpearId) {
        // Charging moves the hand from (-0.19, -0.2, -0.5) to (-0.16, -0.15, -0.55); forward is -z
        // in camera space.
        const float g = spearCharge();
        left = glm::vec3(0.03f * g - 0.19f, 0.05f * g - 0.2f, -0.05f * g - 0.5f) + k;
    } else if ((id >= kSprayCanId && id <= kMacheteId) || heldWeaponGangsterHold()) {
        // A weapon held sideways is fired one-handed; the reload below still
        // brings the free hand to it.
        left = glm::vec3(-0.24f, -0.42f, -0.3f) + k;
    }
    // Placed after the free-hand cases so that it overrides them, and before the reload, which
    // starts from whatever left-hand point results.
    onLedge();
    if (!weapons.reloading || row.melee || id == kFistsId) return;
    if (row.shell_by_shell) {
        const float u = std::clamp(weapons.reloadTime / std::max(row.reload_time, 0.05f), 0.0f, 1.0f);
        // The sine is 0 at both ends and 1 halfway, so for each shell the hand leaves its place,
        // touches the loading point and comes back. With a table time of 0.5 s it arrives at 0.25
        // s.
        left = glm::mix(left, apply(W, weaponView.weaponMagazinePoint[size_t(id)]), std::sin(3.14159265f * u));
        return;
    }
    // A separate copy, so that `left` still holds the resting point while reloadPose writes the
    // moving one.
    glm::vec3 hand = left;
    magazine = reloadPose(W, left, hand);
    left = hand;
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------
void World::drawPlayerBody(Renderer& renderer, int pass) {
    // Until a look has been built there are no part meshes to draw.
    if (!body.lookBuilt) return;
    const PlayerBodyPose& pose = renderWalk.bodyPose;
    const int id = std::clamp(weapons.weaponId, 0, kWeaponCount - 1);
    // Pass 3 is the first-person arms; the other passes go on to the whole body below.
    if (pass == 3) {
        if (weapons.usedTurret) return;
        // The arms slim down from 0.62 to 0.5 as the weapon comes up to the eye, which leaves more
        // of the view free.
        const float width = 0.62f - 0.12f * std::clamp(view.aimAmount, 0.0f, 1.0f);
        for (int k = 0; k < 4; ++k) {
            // The first two pieces belong to one arm and the last two to the other, so each pair
            // shares a stretch factor.
            const float length = 1.15f * pose.viewArmStretch[k < 2 ? 0 : 1];
            const glm::mat4 model = glm::scale(placed(pose.viewArmPositions[size_t(k)], pose.viewArmRotations[size_t(k)]),
                                               glm::vec3(width, length, width));
            // The four pieces reuse the body's arm meshes, parts 4 to 7.
            renderer.drawMesh(body.playerPartMeshes[size_t(4 + k)], model);
        }
        if (pose.viewMagazineShown) {
            // The left hand brings a fresh magazine, or the launcher's rocket.
            const glm::mat4 held = rotationOnly(heldItemTransform(cameraTransform()));
            if (id == kRocketLauncherId)
                renderer.drawMesh(rocketSide.rpgWarheadMesh, glm::translate(glm::mat4(1.0f), pose.viewLeftHandPoint) * held *
                                                                  glm::translate(glm::mat4(1.0f), kRocketInHand));
            else
                renderer.drawMesh(body.magazineMesh, glm::translate(glm::mat4(1.0f), pose.viewLeftHandPoint + glm::vec3(0.0f, 0.04f, 0.0f)) * held);
        }
        return;
    }
    const bool kicking = weapons.kickTime >= 0.0f;
    for (int i = 0; i < kSkeletonPartCount; ++i) {
        if (!bodyPartShown(pass, i, player.eyeHeight, moves.proneBlend, kicking)) continue;
        glm::mat4 model = placed(pose.bodyPartPositions[size_t(i)], pose.bodyPartRotations[size_t(i)]);
        // Arm parts are stretched along their own y axis only, which lets the hand reach its
        // target without thickening the arm. Parts 4 and 5 take the first factor, 6 and 7 the
        // second.
        if (i >= 4 && i <= 7) model = glm::scale(model, glm::vec3(1.0f, pose.armStretch[i < 6 ? 0 : 1], 1.0f));
        renderer.drawMesh(body.playerPartMeshes[size_t(i)], model);
    }
    // The weapon and the magazine belong to pass 2 alone; the other body passes end with the
    // limbs.
    if (pass != 2) return;
    if (pose.bodyMagazineShown && id == kRocketLauncherId) {
        renderer.drawMesh(rocketSide.rpgWarheadMesh, glm::translate(glm::mat4(1.0f), pose.bodyMagazinePoint) *
                                                         rotationOnly(pose.bodyWeaponMatrix) * glm::translate(glm::mat4(1.0f), kRocketInHand));
    } else if (pose.bodyMagazineShown) {
        renderer.drawMesh(body.magazineMesh, glm::translate(glm::mat4(1.0f), pose.bodyMagazinePoint + glm::vec3(0.0f, 0.04f, 0.0f)) *
                                                 rotationOnly(pose.bodyWeaponMatrix));
    }
    if (scenario.menuOverWorld || id == kFistsId) return;
    // The driver's weapon shows once the right hand has left the controls.
    if (drivenCar && driving.weaponRaise < 0.5f) return;
    // Drawn from its plain model mesh and without attachments, hence the early return.
    if (id == kMinigunId) {
        renderer.drawMesh(weaponModelMesh(kMinigunId), pose.bodyWeaponMatrix);
        return;
    }
    renderer.drawMesh(heldWeaponMesh(), pose.bodyWeaponMatrix);
    drawAttachments(renderer, id, pose.bodyWeaponMatrix);
}

// ---------------------------------------------------------------------------
// Laser sight
// ---------------------------------------------------------------------------
bool World::laserSightOn() const {
    // A negative accessory id means that slot 3 is empty, and then there is no laser even when it
    // is switched on.
    return player.laserOn && canAimDownSights() && fittedAccessory(weapons.weaponId, 3) >= 0;
}

void World::drawLaserSight(std::vector<ModelInstance>& out) const {
    if (!laserSightOn() || player.dead || drivenTank || view.bulletCam.active || scenario.menuScene || scenario.menuOverWorld)
        return;
    if (scenario.fixedCamera && !body.lookBuilt) return;
    const int id = std::clamp(weapons.weaponId, 0, kWeaponCount - 1);
    // Seen from outside, the beam must leave the weapon in the body's hands, so the stored pose is
    // used; first person and fixed cameras take the held item's own transform.
    const glm::mat4 M = (view.thirdPersonBlend > 0.5f && !scenario.fixedCamera) ? renderWalk.bodyPose.bodyWeaponMatrix
                                                                                 : heldItemTransform(cameraTransform());
    const glm::vec3 barrel(-M[2]);
    // The barrel points along the model's -z axis. Normalising removes any scale in the matrix,
    // and a collapsed axis falls back to straight ahead.
    const glm::vec3 d = glm::length(barrel) > 1e-6f ? glm::normalize(barrel) : glm::vec3(0.0f, 0.0f, -1.0f);
    const glm::vec3 emitter = apply(M, laserPoint(id));
    const glm::mat4 turn = rotationOnly(M);
    // An accessory with no laser of its own gets a small dark housing, so that the beam does not
    // start in empty air.
    if (!accessoryCarriesLaser(fittedAccessory(id, 3))) {
        ModelInstance box;
        box.model = glm::scale(glm::translate(glm::mat4(1.0f), emitter + 0.03f * d) * turn, glm::vec3(0.022f, 0.022f, 0.065f));
        box.color = glm::vec4(0.06f, 0.06f, 0.07f, 1.0f);
        out.push_back(box);
    }
    // A little beyond the housing: a unit cube scaled to 0.065 and centred at 0.03 ends at 0.0625,
    // so the ray starts in front of it.
    const glm::vec3 start = emitter + 0.07f * d;
    float length = kLaserRange;
    RayHit hit;
    IgnoreBodiesFilter filter;
    // On a miss the length stays at the full range.
    if (physics.rayCast(start, d, kLaserRange, hit, filter, RayMask::Gameplay)) length = hit.distance;
    ModelInstance boxes[2];
    playerLaserBoxes(start, d, length, boxes);
    out.push_back(boxes[0]);
    out.push_back(boxes[1]);
}

// A strap of leather as a thin box: its first and third axes 1.4 cm across,
// its second along the strap.
void World::addStrapSegment(std::vector<ModelInstance>& boxes, const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 along = b - a;
    const float length = glm::length(along);
    // Refuses segments under a millimetre, whose direction would be unreliable, and NaN along with
    // them.
    if (!(length >= 0.001f)) return;
    const glm::vec3 d = along / length;
    // The helper axis changes for steep straps, because the cross product with a parallel axis is
    // zero and cannot be normalised.
    const glm::vec3 side = glm::normalize(glm::cross(d, std::fabs(d.y) >= 0.9f ? glm::vec3(1.0f, 0.0f, 0.0f)
                                                                                : glm::vec3(0.0f, 1.0f, 0.0f)));
    const glm::vec3 across = glm::cross(side, d);
    ModelInstance strap;
    // The second column keeps the full length, so a unit box reaches from a to b about their
    // midpoint. From (0, 0, 0) to (0, 2, 0) it is 2 long and centred at (0, 1, 0).
    strap.model = glm::mat4(glm::vec4(side * 0.014f, 0.0f), glm::vec4(along, 0.0f), glm::vec4(across * 0.014f, 0.0f),
                            glm::vec4(0.5f * (a + b), 1.0f));
    strap.color = glm::vec4(0.16f, 0.09f, 0.05f, 1.0f);
    boxes.push_back(strap);
}

// ---------------------------------------------------------------------------
// Look and meshes
// ---------------------------------------------------------------------------
void World::updatePlayerLook(const Settings& settings) {
    const LookValues values = settings.appearance();
    const uint32_t h = lookValuesHash(values);
    // The hash alone is not enough: after the meshes are released lookBuilt is false, and the same
    // look has to be built again.
    if (body.lookBuilt && h == body.lookHash) return;
    body.lookHash = h;
    body.lookBuilt = true;
    body.playerLook = lookFromValues(values);
    body.lookBuilds += 1;
    // Without GPU meshes the look is still recorded, since the ragdoll is built from it; only the
    // uploads are skipped.
    if (!gpuMeshes_) return;
    for (int part = 0; part < kSkeletonPartCount; ++part) {
        VoxelModel model;
        buildBodyPartModel(model, part, body.playerLook);
        // The scratch buffers are shared by all builds, so each mesh is uploaded before the next
        // one is built.
        model.buildMesh(meshScratch_);
        Mesh& mesh = body.playerPartMeshes[size_t(part)];
        // Gives up the old buffers before the upload makes new ones.
        mesh.release();
        mesh.upload(meshScratch_.vertices, meshScratch_.indices);
    }
}

void World::buildPlayerLimbMeshes() {
    if (!gpuMeshes_) return;
    // A plain look with set colours: drawing a random one here would move the
    // shared generator before the map is built.
    PersonLook look;
    look.skin = glm::vec3(0.87f, 0.66f, 0.5f);
    look.hair = glm::vec3(0.16f, 0.2f, 0.28f);
    look.shirt = glm::vec3(0.2f, 0.22f, 0.18f);
    look.shoes = glm::vec3(0.12f, 0.1f, 0.08f);
    // The order must match the part numbers counted up from PartRightThigh in the loop below.
    Mesh* legs[3] = {&weaponMeshes.thigh, &weaponMeshes.shin, &weaponMeshes.foot};
    for (int k = 0; k < 3; ++k) {
        VoxelModel model;
        buildBodyPartModel(model, PartRightThigh + k, look);
        model.buildMesh(meshScratch_);
        legs[k]->release();
        legs[k]->upload(meshScratch_.vertices, meshScratch_.indices);
    }
    VoxelModel magazine;
    buildMagazineModel(magazine);
    magazine.buildMesh(meshScratch_);
    body.magazineMesh.release();
    body.magazineMesh.upload(meshScratch_.vertices, meshScratch_.indices);
}

void World::releaseWeaponMeshes() {
    for (Mesh& mesh : weaponMeshes.byWeapon) mesh.release();
    // Cleared together with the meshes, so that no flag outlasts the mesh it belongs to.
    weaponMeshes.asked.fill(false);
    for (Mesh& mesh : body.playerPartMeshes) mesh.release();
    weaponMeshes.thigh.release();
    weaponMeshes.shin.release();
    weaponMeshes.foot.release();
    body.magazineMesh.release();
    // Makes the next updatePlayerLook rebuild the parts even when the settings have not changed.
    body.lookBuilt = false;
}

// ---------------------------------------------------------------------------
// Menu camera
// ---------------------------------------------------------------------------
bool World::menuCameraPose(glm::vec3& eye, glm::vec3& target) const {
    // Outside the menu both points keep the caller's values.
    if (!scenario.menuOverWorld) return false;
    const glm::vec3 root = renderWalk.bodyPose.bodyRoot;
    target = root + glm::vec3(0.0f, 0.95f, 0.0f);
    // clamp would pass a NaN through, so a distance that is not finite takes the default of 3.9
    // instead.
    const float d = std::isfinite(scenario.menuViewDistance) ? std::clamp(scenario.menuViewDistance, 1.0f, 8.0f) : 3.9f;
    const float yaw = body.bodyYaw + (std::isfinite(scenario.menuViewTurn) ? scenario.menuViewTurn : 0.0f);
    // Circles the body at distance d: with yaw 0 the eye stands on the +z side. At 1.15 it is 0.2
    // above the target, so the view tilts slightly down.
    eye = root + glm::vec3(d * std::sin(yaw), 1.15f, d * std::cos(yaw));
    return true;
}
