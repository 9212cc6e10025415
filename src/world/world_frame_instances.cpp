// Frame instances: the small things of the running world that have no mesh of
// their own, built as boxes every drawn frame. The render walk empties its frame
// instance list and `fillFrameInstances` fills it (grenades, police light bars,
// street lamp heads, mines, the bullet camera's bullet, launcher grenades, lamps,
// light switches, the lightning bolt), then the tools' and modes' boxes follow.
// The scene's own sets come at their places in the lit pass: the corpse flies and
// the casings among the scene features, the people's laser sights and the
// railgun beams after the player's body.
//
// Everything here only reads the World; the lists and sets it fills live in
// `renderWalk`. Spent railgun beams are removed by the frame update
// (`ageRailgunBeams`), not by the drawing.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "aircraft/Boats.h"
#include "aircraft/Seaplane.h"
#include "animals/Riding.h"
#include "editors/maps/MapEditor.h"
#include "ocean/SeaLife.h"
#include "ocean/SeaSurface.h"
#include "ocean/Submarines.h"
#include "render/Renderer.h"
#include "world/SmallVisuals.h"
#include "world/World.h"

namespace {

constexpr float kLampDaylight = 0.45f;   // street lamps glow below this daylight
constexpr float kMineArmAge = 1.5f;      // s before a mine blinks
constexpr float kLightningShown = 0.22f; // s the bolt shows after a strike
constexpr float kLaserReach = 45.0f;

const glm::vec4 kFlashbangGrey(0.45f, 0.47f, 0.5f, 1.0f);
const glm::vec4 kGrenadeOlive(0.22f, 0.28f, 0.15f, 1.0f);
const glm::vec4 kStreetLampGlow(1.0f, 0.85f, 0.55f, 3.0f);
const glm::vec4 kMineBlink(1.0f, 0.1f, 0.05f, 3.0f);
const glm::vec4 kBulletBrass(0.85f, 0.62f, 0.25f, 1.0f);
const glm::vec4 kLauncherGrenade(0.3f, 0.32f, 0.22f, 1.0f);
const glm::vec4 kLampBroken(0.12f, 0.12f, 0.12f, 1.0f);
const glm::vec4 kLampOn(1.0f, 0.9f, 0.7f, 3.0f);
const glm::vec4 kLampOff(0.3f, 0.3f, 0.28f, 1.0f);
const glm::vec4 kSwitchPlate(0.85f, 0.85f, 0.8f, 1.0f);
const glm::vec4 kSwitchLive(0.2f, 1.0f, 0.3f, 3.0f);
const glm::vec4 kSwitchDead(1.0f, 0.2f, 0.1f, 3.0f);
const glm::vec4 kLightning(1.6f, 1.7f, 2.0f, 3.0f);
const glm::vec4 kSquadLaser(0.3f, 1.0f, 0.3f, 3.0f);
const glm::vec4 kEnemyLaser(1.0f, 0.12f, 0.08f, 3.0f);


}  // namespace

// ---------------------------------------------------------------------------
// The frame instance list
// ---------------------------------------------------------------------------
void World::fillFrameInstances(std::vector<ModelInstance>& instances) {
    fillSmallVisualInstances(instances);
    appendToolAndModeInstances(instances);
}

void World::fillSmallVisualInstances(std::vector<ModelInstance>& out) const {
    const float clock = time.clock;

    for (const std::unique_ptr<Grenade>& grenade : weaponSide.liveGrenades) {
        if (!grenade) continue;
        out.push_back({glm::scale(grenade->transform, glm::vec3(0.09f, 0.12f, 0.09f)),
                       grenade->flashbang ? kFlashbangGrey : kGrenadeOlive});
    }

    glm::vec4 first, second;
    policeBarColors(clock, first, second);
    for (const std::unique_ptr<Vehicle>& vehicle : vehicles) {
        if (!vehicle || !vehicle->police || vehicle->destroyed || !physics.isValid(vehicle->bodyId)) continue;
        const glm::mat4 body = physics.bodyTransform(vehicle->bodyId);
        const glm::vec3 bar(0.45f, 0.1f, 0.2f);
        out.push_back({glm::scale(glm::translate(body, glm::vec3(0.3f, 0.99f, -0.68f)), bar), first});
        out.push_back({glm::scale(glm::translate(body, glm::vec3(-0.3f, 0.99f, -0.68f)), bar), second});
    }

    if (daylight() < kLampDaylight) {
        for (const glm::vec3& lamp : scenario.streetLamps) out.push_back({boxAt(lamp, glm::vec3(0.35f, 0.12f, 0.35f)), kStreetLampGlow});
    }

    if (std::fmod(clock, 0.8f) < 0.25f) {
        for (const VoxelObjectPtr& object : objects) {
            if (!object || !object->proximityMine || !object->explosive || object->destroyed || object->age <= kMineArmAge)
                continue;
            out.push_back({boxAt(glm::vec3(object->transform[3]) + glm::vec3(0.0f, 0.05f, 0.0f), glm::vec3(0.018f)), kMineBlink});
        }
    }

    const BulletCamera& cam = view.bulletCam;
    if (cam.active && !cam.orbiting) {
        out.push_back({boxAlong(cam.bulletPosition, directionOr(cam.shotDirection, glm::vec3(0.0f, 0.0f, 1.0f)), 0.012f, 0.045f),
                       kBulletBrass});
    }

    for (const Projectile& projectile : weaponSide.projectiles) {
        if (projectile.kind != ProjectileKind::LauncherGrenade) continue;
        out.push_back({boxAlong(projectile.position, directionOr(projectile.velocity, glm::vec3(0.0f, 0.0f, 1.0f)), 0.06f, 0.2f),
                       kLauncherGrenade});
    }

    for (const std::unique_ptr<RoomLight>& lamp : indoor.roomLights) {
        if (!lamp) continue;
        const glm::vec4 colour = lamp->broken ? kLampBroken : (lamp->on ? kLampOn : kLampOff);
        out.push_back({boxAt(lamp->pos, glm::vec3(0.36f, 0.08f, 0.36f)), colour});
    }

    for (const std::unique_ptr<LightSwitch>& plate : indoor.lightSwitches) {
        if (!plate) continue;
        out.push_back({boxAt(plate->pos, switchPlateSize(plate->normal)), kSwitchPlate});
        const bool live = lampCircuitLit(plate->room);
        out.push_back({boxAt(plate->pos + 0.03f * plate->normal, glm::vec3(0.03f)), live ? kSwitchLive : kSwitchDead});
    }

    const std::vector<glm::vec3>& bolt = scenario.lightningBolt;
    const float sinceStrike = scenario.sinceLightning;
    if (sinceStrike >= 0.0f && sinceStrike < kLightningShown && bolt.size() >= 2) {
        for (size_t i = 0; i + 1 < bolt.size(); ++i) {
            const glm::vec3 d = bolt[i + 1] - bolt[i];
            const float length = glm::length(d);
            if (length < 0.01f) continue;
            out.push_back({boxAlong((bolt[i] + bolt[i + 1]) * 0.5f, d / length, 0.18f, length), kLightning});
        }
    }
}

// The boxes of the tools and modes: pickups, gadgets, god tools, rider hands,
// drone projectiles, the map editor, the robot.
void World::appendToolAndModeInstances(std::vector<ModelInstance>& instances) {
    drawPhysgunBeam(instances);                               // the physics gun's beam
    drawGadgets(instances);
    appendRobotGlow(instances);                               // robot/world_robot_model.cpp
    drawDroneProjectiles(instances);                          // drone mission's shots
    drawGodTools(instances);                                  // god/world_god_overlays.cpp
    drawReins(instances);                                     // the ridden animal's reins (animals/world_riding.cpp)
    drawPickups(instances);                                   // treatment kits (player/world_player_health.cpp)
    drawMapEditor(*this, instances);                          // the map editor's marks (editors/maps/map_editor_overlay.cpp)
}

// ---------------------------------------------------------------------------
// Scene features of the lit pass, in their order
// ---------------------------------------------------------------------------
void World::drawSceneFeatures(Renderer& renderer, const CameraView& camera) {
    buildHelicopterMeshes();
    drawDisasterFeatures(renderer);
    drawCorpseFlies(renderer);
    drawRaceCheckpoints(renderer);
    drawShellCasings(renderer);
    drawAbomination(renderer);
    drawMagazines(renderer);
    drawShredders(renderer);
    drawLateSceneFeatures(renderer, camera);
}

// Submarines, planes, the sea and the fish.
void World::drawLateSceneFeatures(Renderer& renderer, const CameraView& camera) {
    drawScooter(*this, renderer);                             // the underwater scooter (aircraft/world_scooter.cpp)
    drawSubmarines(*this, renderer);                          // propellers, lamps and panels (ocean/submarine_drawing.cpp)
    drawPlanes(*this, renderer);                              // the planes' moving parts (aircraft/world_plane_drawing.cpp)
    drawSea(*this, renderer, camera.eye);                     // the deep-water backdrop and the sea monster
    drawFish(*this, renderer, camera.eye);                    // fish schools (ocean/fish_drawing.cpp)
}

// ---------------------------------------------------------------------------
// Laser sights and railgun beams
// ---------------------------------------------------------------------------
void World::drawLaserSights(Renderer& renderer) {
    RenderWalkState& walk = renderWalk;
    walk.laserCount = 0;
    std::vector<ModelInstance>& beams = walk.visualScratch;
    beams.clear();
    walk.laserSources.clear();
    peopleLaserSights(walk.laserSources);
    IgnoreBodiesFilter filter;
    for (const LaserSightSource& laser : walk.laserSources) {
        const glm::vec3 d = directionOr(laser.direction, glm::vec3(0.0f, 0.0f, -1.0f));
        filter.ids = laser.ownBodies;
        float length = kLaserReach;
        RayHit hit;
        if (physics.rayCast(laser.origin, d, kLaserReach, hit, filter, RayMask::Gameplay)) length = hit.distance;
        float toPlayer = 0.0f;
        if (rayHitsPlayer(laser.origin, d, length, toPlayer)) length = std::min(length, toPlayer);
        ModelInstance boxes[2];
        laserBeamBoxes(laser.origin, d, length, laser.squad ? kSquadLaser : kEnemyLaser, boxes);
        beams.push_back(boxes[0]);
        beams.push_back(boxes[1]);
        walk.laserCount += 1;
    }
    drawLaserSight(beams);
    if (walk.laserSet.vao != 0 && !beams.empty()) {
        walk.laserSet.setInstances(beams.data(), int32_t(beams.size()));
        renderer.drawInstanced(walk.laserSet);
    }
    drawRailgunBeams(renderer);
}

// The frame update ages the beams and drops the spent ones in the same frame.
void World::ageRailgunBeams(float h) {
    std::vector<RailBeam>& beams = weaponSide.railgunBeams;
    for (size_t i = 0; i < beams.size();) {
        beams[i].life -= h;
        if (beams[i].life > 0.0f) {
            ++i;
            continue;
        }
        beams[i] = beams.back();
        beams.pop_back();
    }
}

void World::drawRailgunBeams(Renderer& renderer) {
    RenderWalkState& walk = renderWalk;
    std::vector<ModelInstance>& boxes = walk.visualScratch;
    boxes.clear();
    for (const RailBeam& beam : weaponSide.railgunBeams) {
        if (beam.life <= 0.0f) continue;
        ModelInstance pair[2];
        const int n = railgunBeamBoxes(beam.from, beam.to, beam.life, pair);
        boxes.insert(boxes.end(), pair, pair + n);
    }
    if (walk.railgunSet.vao == 0 || boxes.empty()) return;
    walk.railgunSet.setInstances(boxes.data(), int32_t(boxes.size()));
    renderer.drawInstanced(walk.railgunSet);
}
