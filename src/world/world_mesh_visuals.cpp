// Small visuals drawn as meshes: projectiles in flight, turrets, lying saw
// blades, stuck items and the harpoon line (after the lit pass's tools), the
// evacuation helicopter (shadow and lit pass), and the first-person pass's held
// weapon, minigun and kicking leg. A mesh that does not exist yet (empty) draws
// nothing. Everything here only reads the World; stuck items whose object is gone
// are dropped by the frame update (`pruneStuckWeapons`).
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "render/Renderer.h"
#include "world/SmallVisuals.h"
#include "world/World.h"

namespace {

constexpr int kMolotovWeapon = 13;
constexpr int kHarpoonWeapon = 14;
constexpr int kKnifeWeapon = 15;
constexpr int kMineWeapon = 16;
constexpr int kMinigunWeapon = 11;
constexpr int kFistsWeapon = 22;
constexpr float kDriverWeaponShown = 0.05f;

const glm::vec3 kForward(0.0f, 0.0f, 1.0f);
const glm::vec3 kBack(0.0f, 0.0f, -1.0f);
const glm::vec3 kX(1.0f, 0.0f, 0.0f);
const glm::vec3 kY(0.0f, 1.0f, 0.0f);
const glm::vec3 kZ(0.0f, 0.0f, 1.0f);
const glm::vec4 kBead(0.55f, 0.45f, 0.3f, 1.0f);

glm::mat4 translation(const glm::vec3& p) { return glm::translate(glm::mat4(1.0f), p); }
glm::mat4 turn(const glm::vec3& from, const glm::vec3& to) { return glm::mat4_cast(rotationBetween(from, to)); }


bool validWeapon(int id) { return id >= 0 && id < kWeaponCount; }

}  // namespace

// ---------------------------------------------------------------------------
// Thrown and stuck things, after the tools of the lit pass
// ---------------------------------------------------------------------------
void World::drawThrownAndStuck(Renderer& renderer) {
    const WeaponMeshes& meshes = weaponMeshes;
    for (const Projectile& p : weaponSide.projectiles) {
        const glm::vec3 v = directionOr(p.velocity, kForward);
        const glm::mat4 at = translation(p.position);
        const float w = p.spin;
        switch (p.kind) {
            case ProjectileKind::SawBlade:
                renderer.drawMesh(meshes.sawBlade, at * turn(kForward, v) * glm::rotate(glm::mat4(1.0f), -4.0f * w, kX));
                break;
            case ProjectileKind::Molotov:
                renderer.drawMesh(weaponModelMesh(kMolotovWeapon), at * turn(kBack, v) * glm::rotate(glm::mat4(1.0f), w, kX));
                break;
            case ProjectileKind::Knife:
                renderer.drawMesh(weaponModelMesh(kKnifeWeapon), at * turn(kBack, v) * glm::rotate(glm::mat4(1.0f), 2.2f * w, kX));
                break;
            case ProjectileKind::Mine:
                renderer.drawMesh(weaponModelMesh(kMineWeapon), glm::rotate(at, w, glm::vec3(1.0f, 0.0f, 0.3f)));
                break;
            case ProjectileKind::TankShell:
            case ProjectileKind::Harpoon:
            case ProjectileKind::Bolt: {
                const float scale = p.kind == ProjectileKind::TankShell ? 2.5f : (p.kind == ProjectileKind::Harpoon ? 1.5f : 1.0f);
                renderer.drawMesh(meshes.crossbowBolt, at * turn(kBack, v) * glm::scale(glm::mat4(1.0f), glm::vec3(scale)));
                break;
            }
            default:  // launcher grenades are boxes, singularities the black holes', acid only a trail
                break;
        }
    }

    for (const std::unique_ptr<Turret>& turret : weaponSide.turrets) {
        if (!turret) continue;
        glm::mat4 m = translation(turret->position);
        m = glm::rotate(m, turret->yaw, kY);
        m = glm::rotate(m, turret->pitch, kX);
        m = glm::rotate(m, turret->barrelSpin, kZ);
        renderer.drawMesh(weaponModelMesh(kMinigunWeapon), m);
    }

    for (const LyingSawBlade& blade : weaponSide.lyingSawBlades) {
        renderer.drawMesh(meshes.sawBlade, translation(blade.position) * glm::mat4_cast(blade.rotation));
    }

    for (const StuckWeapon& item : weaponSide.stuckWeapons) {
        if (!validWeapon(item.weaponId) || !physics.isValid(item.body) || item.object == nullptr || item.object->destroyed)
            continue;
        renderer.drawMesh(weaponModelMesh(item.weaponId), item.object->transform * item.local);
    }

    drawHarpoonLine(renderer);
}

// A pin goes with either of its objects: the constraint leaves the physics
// world before the object's body does. The last entry takes its place.
void World::pruneSpearPins() {
    std::vector<BodyPin>& pins = weaponSide.bodyPins;
    for (size_t i = 0; i < pins.size();) {
        const BodyPin& pin = pins[i];
        const bool anchorLive = pin.anchor != nullptr && !pin.anchor->destroyed && physics.isValid(pin.anchorBody);
        const bool partLive = pin.part != nullptr && !pin.part->destroyed && physics.isValid(pin.partBody);
        if (anchorLive && partLive && physics.isConstraintValid(pin.constraint)) {
            ++i;
            continue;
        }
        physics.removeConstraint(pin.constraint);
        pins[i] = pins.back();
        pins.pop_back();
    }
}

// An item whose object was destroyed or swept goes; the last entry takes its place.
void World::pruneStuckWeapons() {
    std::vector<StuckWeapon>& items = weaponSide.stuckWeapons;
    for (size_t i = 0; i < items.size();) {
        const StuckWeapon& item = items[i];
        if (physics.isValid(item.body) && item.object != nullptr && !item.object->destroyed) {
            ++i;
            continue;
        }
        items[i] = items.back();
        items.pop_back();
    }
}

// The bolt where the line is hooked, and the beaded line from the harpoon gun's
// muzzle while the gun is held.
void World::drawHarpoonLine(Renderer& renderer) {
    const HarpoonLine& line = weaponSide.harpoon;
    glm::vec3 anchor(0.0f);
    bool found = false;
    if (line.hooked) {
        anchor = harpoonAnchor();
        found = true;
    } else {
        for (const Projectile& p : weaponSide.projectiles) {
            if (p.kind != ProjectileKind::Harpoon) continue;
            anchor = p.position;
            found = true;
        }
    }
    if (!found) return;
    if (line.hooked) {
        const glm::vec3 d = glm::normalize(anchor - eyePosition() + glm::vec3(1e-4f));
        renderer.drawMesh(weaponMeshes.crossbowBolt,
                          translation(anchor - 0.2f * d) * turn(kBack, d) * glm::scale(glm::mat4(1.0f), glm::vec3(1.5f)));
    }
    RenderWalkState& walk = renderWalk;
    if (weapons.weaponId != kHarpoonWeapon || walk.harpoonSet.vao == 0) return;
    const glm::vec3 h = weaponView.weaponHalfExtents[kHarpoonWeapon];
    const glm::vec3 start = glm::vec3(heldItemTransform(cameraTransform()) * glm::vec4(0.0f, 0.4f * h.y, -h.z, 1.0f));
    harpoonBeads(start, anchor, line.hooked, walk.beadScratch);
    std::vector<ModelInstance>& boxes = walk.visualScratch;
    boxes.clear();
    for (const glm::vec3& bead : walk.beadScratch) boxes.push_back({boxAt(bead, glm::vec3(0.018f)), kBead});
    walk.harpoonSet.setInstances(boxes.data(), int32_t(boxes.size()));
    renderer.drawInstanced(walk.harpoonSet);
}

// ---------------------------------------------------------------------------
// Tools and vehicles of the lit pass, with the evacuation helicopter among them
// ---------------------------------------------------------------------------
void World::drawToolsAndVehicles(Renderer& renderer, const CameraView& camera, bool thermal) {
    drawSprayPaintAndCars(renderer, camera, thermal);
    drawEvacHelicopter(renderer);
    drawRocketsAndRopes(renderer, camera);
}

void World::drawRocketsAndRopes(Renderer& renderer, const CameraView&) {
    drawRockets(renderer);
    drawFlyingSpears(renderer);                               // thrown weapons: spears, lasso, sling
    drawLasso(renderer, cameraTransform());
    drawSling(renderer, cameraTransform());
}

void World::drawEvacHelicopter(Renderer& renderer) {
    const EvacHelicopter& heli = evacHelicopter;
    if (!heli.visible) return;
    buildHelicopterMeshes();
    const glm::vec3 to = heli.target - heli.position;
    const float heading = glm::length(glm::vec2(to.x, to.z)) > 0.1f ? std::atan2(to.x, to.z) : 0.0f;
    const glm::mat4 body = glm::translate(glm::rotate(translation(heli.position), heading, kY), glm::vec3(0.0f, -1.5f, 0.0f));
    const HelicopterMeshes& meshes = renderWalk.helicopter;
    renderer.drawMesh(meshes.body, body);
    renderer.drawMesh(meshes.mainRotor, glm::rotate(glm::translate(body, glm::vec3(0.0f, 0.9f, 0.0f)), heli.rotorAngle, kY));
    renderer.drawMesh(meshes.tailRotor,
                      glm::rotate(glm::translate(body, glm::vec3(0.25f, 0.4f, -4.6f)), 1.7f * heli.rotorAngle, kX));
}

// ---------------------------------------------------------------------------
// First-person pass: held weapon, accessories, arms, kicking leg, sight lens
// ---------------------------------------------------------------------------
void World::drawFirstPersonItems(Renderer& renderer, const CameraView& camera) {
    // A turret in use, or a car whose driver has not raised the weapon, hides it.
    const bool hidden = weapons.usedTurret || (drivenCar && driverWeaponBlend() < kDriverWeaponShown);
    drawHeldWeapon(renderer, hidden);
    if (!hidden && weapons.weaponId != kFistsWeapon)
        drawAttachments(renderer, weapons.weaponId, heldItemTransform(cameraTransform()));
    drawPlayerBody(renderer, 3);
    drawKickLeg(renderer);
    drawSightLens(renderer, camera);
}

void World::drawHeldWeapon(Renderer& renderer, bool hidden) {
    const glm::mat4 held = heldItemTransform(cameraTransform());
    if (weapons.weaponId == kMinigunWeapon) {
        const glm::vec3 h = weaponView.weaponHalfExtents[kMinigunWeapon];
        const glm::vec3 o(6.5f * 0.012f - h.x, 9.5f * 0.012f - h.y, 0.0f);
        const glm::mat4 barrels =
            glm::translate(glm::rotate(glm::translate(held, o), weapons.minigunBarrelAngle, kZ), -o);
        const float glow = std::clamp(weapons.barrelHeat - 0.5f, 0.0f, 1.0f);
        const glm::vec3 tint = glm::vec3(1.0f) * (1.0f - glow) + glm::vec3(3.2f, 1.1f, 0.45f) * glow;
        renderer.drawMesh(weaponMeshes.minigunHousing, held);
        renderer.drawMesh(weaponMeshes.minigunBarrels, barrels, tint);
        return;
    }
    if (weapons.weaponId == kFistsWeapon || hidden) return;
    renderer.drawMesh(heldWeaponMesh(), held);
}

void World::drawKickLeg(Renderer& renderer) {
    if (weapons.kickTime < 0.0f) return;
    const KickLegPose pose = kickLegPose(weapons.kickTime);
    const glm::mat4 toWorld = glm::inverse(cameraTransform());
    renderer.drawMesh(weaponMeshes.thigh, toWorld * pose.thigh);
    renderer.drawMesh(weaponMeshes.shin, toWorld * pose.shin);
    renderer.drawMesh(weaponMeshes.foot, toWorld * pose.footMesh);
}
