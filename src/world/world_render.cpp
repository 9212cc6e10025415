// World render walk: hands one frame of the running world to the renderer. The
// shell calls `render` once per displayed frame between the post-processing
// stage's begin and end, after the frame's update. The walk decides the camera
// and the projection, the lighting and the lights, fills the frame's instance
// list, then draws in a fixed order: the shadow pass, the lit pass (terrain,
// instance sets, features, the player's body, voxel objects), the water, and
// last the first-person pass over a cleared depth buffer.
//
// The walk only reads the World, apart from `renderWalk` (projection,
// view-projection, counts, the reused lists and instance sets, the helicopter
// meshes) and the particle system's and blood pools' instance buffers. Each
// feature's own draw is called at its place.
#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "ocean/SeaSurface.h"
#include "render/Renderer.h"
#include "vehicles/VehicleDrawing.h"
#include "world/FrameProfiler.h"
#include "world/World.h"

namespace {

constexpr float kNear = 0.03f;
constexpr float kFar = 300.0f;
constexpr float kShadowRadius = 28.0f;
constexpr int kHeadPart = 3;
constexpr uint32_t kBigHeads = 1u << 0;

// The player's camera and what of the player's body it shows.
struct CameraMode {
    bool firstPerson = false;
    bool bodyOutside = false;
};

// Flash of a lightning strike t seconds ago: a bright strike, a dip and a
// second flash, then a fade.
float lightningFlash(float t) {
    if (t < 0.0f) return 0.0f;
    if (t < 0.07f) return 1.0f;
    if (t < 0.13f) return 0.25f;
    if (t < 0.2f) return 0.85f;
    return std::max(0.0f, 1.0f - (t - 0.2f) / 0.2f) * 0.6f;
}

glm::vec3 mix(const glm::vec3& a, const glm::vec3& b, float t) { return a * (1.0f - t) + b * t; }

// The fixed dusk behind the main menu.
RenderEnv menuEnvironment() {
    RenderEnv env;
    env.sunDir = glm::normalize(glm::vec3(-0.8f, 0.22f, -0.4f));
    env.sunColor = glm::vec3(1.5f, 0.55f, 0.28f);
    env.skyColor = glm::vec3(0.3f, 0.14f, 0.16f);
    env.groundColor = glm::vec3(0.1f, 0.06f, 0.06f);
    env.fogColor = glm::vec3(0.22f, 0.09f, 0.08f);
    env.ambient = 0.7f;
    env.fogDensity = 0.035f;
    return env;
}

// Frustum planes of M = projection × view as (normal, d), normalised.
struct Frustum {
    glm::vec4 planes[6];
    explicit Frustum(const glm::mat4& m) {
        const auto row = [&m](int i) { return glm::vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        const glm::vec4 r1 = row(0), r2 = row(1), r3 = row(2), r4 = row(3);
        planes[0] = r4 + r1;
        planes[1] = r4 - r1;
        planes[2] = r4 + r2;
        planes[3] = r4 - r2;
        planes[4] = r4 + r3;
        planes[5] = r4 - r3;
        for (glm::vec4& p : planes) p /= std::max(glm::length(glm::vec3(p)), 1e-6f);
    }
    // False when the sphere lies wholly behind a plane.
    bool sees(const glm::vec3& centre, float radius) const {
        for (const glm::vec4& p : planes) {
            if (glm::dot(glm::vec3(p), centre) + p.w < -(radius + 0.05f)) return false;
        }
        return true;
    }
};

// Half the diagonal of an object's grid, metres.
float boundingRadius(const VoxelObject& object) {
    const VoxelModel& m = object.model;
    return 0.5f * glm::length(glm::vec3(m.nx, m.ny, m.nz) * m.voxelSize);
}

glm::vec3 centreOf(const VoxelObject& object) { return glm::vec3(object.transform[3]); }

}  // namespace

// ---------------------------------------------------------------------------
// Shared meshes of the walk
// ---------------------------------------------------------------------------
void World::createSharedMeshes(Renderer& renderer) {
    if (!gpuMeshes_) return;
    RenderWalkState& walk = renderWalk;
    for (InstancedMesh* set : {&walk.frameInstanceSet, &walk.staticSet, &walk.casingSet, &walk.laserSet, &walk.railgunSet,
                               &walk.flySet, &walk.harpoonSet, &walk.bossSet, &walk.disasterSet, &walk.shredderSet,
                               &weather.dropSet, &weather.crowdSet, &birds.set}) {
        set->create(renderer.cubeVbo, renderer.cubeIbo);
    }
    scenario.staticInstancesDirty = true;
}

void World::releaseSharedMeshes() {
    RenderWalkState& walk = renderWalk;
    for (InstancedMesh* set : {&walk.frameInstanceSet, &walk.staticSet, &walk.casingSet, &walk.laserSet, &walk.railgunSet,
                               &walk.flySet, &walk.harpoonSet, &walk.bossSet, &walk.disasterSet, &walk.shredderSet,
                               &weather.dropSet, &weather.crowdSet, &birds.set}) {
        set->release();
    }
    walk.waterMesh.release();
    walk.waterRevision = -1;
    walk.helicopter.body.release();
    walk.helicopter.mainRotor.release();
    walk.helicopter.tailRotor.release();
    walk.tank.turret.release();
    walk.tank.barrel.release();
    vehicles::releaseVehiclePartMeshes(*this);
    bloodPools.releaseMesh();
}

// ---------------------------------------------------------------------------
// Field of view
// ---------------------------------------------------------------------------
// Aiming narrows the view, less along a fitted laser than down a sight; only a
// laser that is on and fitted counts: the key's toggle alone (kept from the
// fists or a gun without one) leaves a sight's zoom as it is.
float frameFieldOfView(const World& world) {
    if (world.scenario.menuOverWorld) return 40.0f;
    if (world.scenario.fixedCamera) return world.scenario.menuScene ? 55.0f : world.options.fov;
    const bool laser = world.laserSightOn();
    const float aim = std::clamp(world.view.aimAmount, 0.0f, 1.0f);
    const float zoom = laser ? 0.05f : 0.18f;
    const float base = (1.0f - aim * zoom) * (world.options.playerFov + 6.0f * world.sway.speedBlend);
    const float m = laser ? 1.0f : world.opticFovScale();
    const float optic = 1.0f + (m - 1.0f) * aim;
    const float free = optic * base + world.options.shakeScale * world.view.fovKick;
    return free + (world.scopeFov() - free) * world.weapons.scopeBlend;
}

// ---------------------------------------------------------------------------
// render
// ---------------------------------------------------------------------------
void World::render(Renderer& renderer, int width, int height) {
    ProfileScope section(kProfileRender);
    RenderWalkState& walk = renderWalk;

    // Camera.
    glm::vec3 eye = leanEyePosition();
    glm::mat4 viewMatrix = cameraTransform();
    if (scenario.fixedCamera) {
        eye = scenario.fixedEye;
        viewMatrix = glm::lookAt(scenario.fixedEye, scenario.fixedTarget, scenario.fixedUp);
    }
    walk.aspect = float(width) / float(std::max(height, 1));
    god.aspect = walk.aspect;  // the god camera's pick ray

    // At the submarine's helm and in the plane's cockpit the player's own body
    // and held item stay undrawn: the eye sits in a seat they would fill.
    const bool eligible = !drivenTank && !aboardSubmarine() && !flyingPlane() && !player.dead &&
                          !view.bulletCam.active && !god.godMode && !robotMode && !player.playerRagdoll;
    const bool thirdPerson = view.thirdPersonBlend > 0.5f && !drivenTank && !view.bulletCam.active &&
                             !scenario.fixedCamera && !player.dead && !scenario.menuScene && !scenario.menuOverWorld;
    CameraMode mode;
    mode.firstPerson = eligible && !scenario.fixedCamera && !scenario.menuScene && !scenario.menuOverWorld && !thirdPerson;
    mode.bodyOutside = eligible && !mode.firstPerson &&
                       (scenario.menuOverWorld || (scenario.fixedCamera && !scenario.menuScene) || thirdPerson);
    if (mode.firstPerson || mode.bodyOutside) drawViewModel(cameraTransform());

    glm::vec3 poseEye, poseTarget;
    if (menuCameraPose(poseEye, poseTarget)) {
        eye = poseEye;
        viewMatrix = glm::lookAt(poseEye, poseTarget, glm::vec3(0.0f, 1.0f, 0.0f));
    }

    walk.projection = glm::perspective(glm::radians(frameFieldOfView(*this)), walk.aspect, kNear, kFar);
    const CameraView camera{eye, viewMatrix, walk.projection};
    const glm::mat4 viewProj = walk.projection * viewMatrix;
    const glm::vec3 viewDir = viewDirection();

    updateRainMask(renderer);
    const bool wetShading = options.wetEnabled && !scenario.menuScene;
    renderer.wet = wetShading ? wetness() : 0.0f;
    renderer.snow = wetShading ? scenario.groundSnow : 0.0f;

    // Lighting environment.
    RenderEnv env;
    if (scenario.menuScene) {
        env = menuEnvironment();
    } else {
        fillRenderEnv(env, lightningFlash(scenario.sinceLightning));
        if (eyeUnderwater()) {
            const float b = std::clamp(1.3f * waterBloodAt(eye), 0.0f, 1.0f);
            env.fogColor = mix(glm::vec3(0.08f, 0.2f, 0.2f), glm::vec3(0.3f, 0.03f, 0.02f), b) * std::max(daylight(), 0.25f);
            env.fogDensity = 0.35f;
        }
        if (isDroneMissionActive()) env.fogDensity = std::min(env.fogDensity, 0.0012f);
    }
    env.shadows = options.shadowsOn;
    renderer.env = env;
    renderer.sunDir = env.sunDir;
    renderer.thermal = scenario.menuScene ? 0 : thermalMode();
    applyUnderwaterFog(*this, renderer, eye);  // the camera's own eye, apart from the head under a chase camera

    // Point lights, in order: lamps, fire, the frame's, street lamps at dusk,
    // fading transient lights, the menu's key light on the character.
    std::vector<PointLight>& lights = walk.lights;
    lights.clear();
    appendLampLights(lights);
    appendFireLights(lights);
    lights.insert(lights.end(), effects.frameLights.begin(), effects.frameLights.end());
    if (daylight() < 0.45f) appendStreetLampLights(lights);
    for (const TransientLight& t : effects.transientLights) {
        PointLight light = t.light;
        light.color *= t.maxLife > 0.0f ? t.life / t.maxLife : 0.0f;
        lights.push_back(light);
    }
    if (scenario.menuOverWorld) {
        PointLight key;
        key.pos = mix(eye, playerPosition() + glm::vec3(0.0f, 1.2f, 0.0f), 0.35f) + glm::vec3(0.0f, 0.8f, 0.0f);
        key.color = glm::vec3(1.0f, 0.92f, 0.82f) * 3.0f;
        key.radius = 7.0f;
        lights.push_back(key);
    }

    // The flashlight.
    SpotLight spot;
    spot.on = player.flashlightOn && !player.dead && !scenario.fixedCamera;
    if (spot.on) {
        const glm::vec3 side = glm::cross(viewDir, glm::vec3(0.0f, 1.0f, 0.0f));
        const float sideLength = glm::length(side);
        spot.pos = eye + (sideLength > 1e-6f ? 0.2f * side / sideLength : glm::vec3(0.0f)) - glm::vec3(0.0f, 0.15f, 0.0f);
        spot.dir = viewDir;
        spot.color = glm::vec3(1.0f, 0.95f, 0.85f) * 1.3f;
        spot.innerCos = std::cos(glm::radians(9.0f));
        spot.outerCos = std::cos(glm::radians(26.0f));
        spot.range = 30.0f;
    }
    vehicleSpotLight(spot);
    renderer.setLights(lights, spot);

    // Instance lists of the frame.
    uploadParticleInstances();
    walk.frameInstances.clear();
    fillFrameInstances(walk.frameInstances);
    const bool instanceSets = walk.frameInstanceSet.vao != 0;
    if (instanceSets) {
        walk.frameInstanceSet.setInstances(walk.frameInstances.data(), int32_t(walk.frameInstances.size()));
        if (scenario.staticInstancesDirty) {
            walk.staticSet.setInstances(scenario.staticInstances.data(), int32_t(scenario.staticInstances.size()));
            scenario.staticInstancesDirty = false;
        }
    }
    buildWeatherInstances(camera);

    // Shadow pass around a point ahead of the eye.
    glm::vec3 focus = eye + 12.0f * glm::vec3(viewDir.x, 0.0f, viewDir.z);
    float radius = kShadowRadius;
    droneShadowFocus(focus, radius);

    const Frustum frustum(viewProj);
    const float partScale = (options.mutators & kBigHeads) != 0 ? 3.2f : 1.0f;
    walk.drawnObjects = 0;

    if (options.shadowsOn) {
        renderer.beginShadowPass(focus, radius);
        drawTerrain(renderer, viewProj, true, focus);
        if (instanceSets) {
            renderer.drawInstanced(walk.staticSet);
            renderer.drawInstanced(walk.frameInstanceSet);
        }
        for (const VoxelObjectPtr& object : objects) {
            if (!object || object->destroyed) continue;
            const float r = boundingRadius(*object);
            if (glm::length(centreOf(*object) - focus) < r + 1.5f * radius + 12.0f)
                renderer.drawMesh(object->mesh, object->transform, glm::vec3(1.0f));
        }
        drawShadowFeatures(renderer);
        if (mode.firstPerson || mode.bodyOutside) drawPlayerBody(renderer, 0);
        drawRobotParts(renderer);
        renderer.endShadowPass();
    } else {
        // The map is neither cleared nor sampled: on a software rasteriser both
        // cost a good part of the frame.
        renderer.skipShadowPass();
    }

    // Lit pass.
    renderer.beginScene(camera, width, height);
    drawTerrain(renderer, viewProj, false, eye);
    if (instanceSets) {
        renderer.drawInstanced(walk.staticSet);
        renderer.drawInstanced(walk.frameInstanceSet);
    }
    drawAmbienceAndBirds(renderer);
    drawSceneFeatures(renderer, camera);

    // The player's own body: what the player sees of it, and the whole body
    // for a replay.
    if (mode.firstPerson) {
        drawPlayerBody(renderer, 1);
        if (renderer.capture) {
            const bool recordOnly = renderer.capture->recordOnly;
            renderer.capture->recordOnly = true;
            drawPlayerBody(renderer, 2);
            renderer.capture->recordOnly = recordOnly;
        }
    } else if (mode.bodyOutside) {
        drawPlayerBody(renderer, 2);
    }
    drawRobotParts(renderer);
    drawLaserSights(renderer);

    // Voxel objects, culled by the view; a replay still records the culled ones.
    const bool thermal = !scenario.menuScene && (isDroneMissionActive() || (weapons.weaponId == 24 && weapons.scopeBlend > 0.6f));
    for (const VoxelObjectPtr& object : objects) {
        if (!object || object->destroyed) continue;
        const bool part = object->bodyPart >= 0;
        const float r = (part ? partScale : 1.0f) * boundingRadius(*object);
        if (!frustum.sees(centreOf(*object), r)) {
            if (renderer.capture) {
                const bool recordOnly = renderer.capture->recordOnly;
                renderer.capture->recordOnly = true;
                renderer.drawMesh(object->mesh, object->transform, glm::vec3(object->tint));
                renderer.capture->recordOnly = recordOnly;
            }
            continue;
        }
        walk.drawnObjects += 1;
        if (part && object->bodyPart == kHeadPart && (options.mutators & kBigHeads) != 0) {
            const float h = float(object->model.ny) * object->model.voxelSize;
            const glm::mat4 big = glm::scale(glm::translate(object->transform, glm::vec3(0.0f, h / 2.0f, 0.0f)), glm::vec3(2.1f));
            renderer.drawMesh(object->mesh, big, glm::vec3(object->tint));
            continue;
        }
        if (thermal) renderer.setHeat(thermalHeat(*object));
        renderer.drawMesh(object->mesh, object->transform, glm::vec3(object->tint));
    }
    renderer.setHeat(0.0f);
    drawParticlesAndTools(renderer, camera, thermal);

    walk.viewProj = viewProj;
    drawThrownAndStuck(renderer);
    drawBloodPools(renderer);
    drawWater(renderer, camera);
    drawWeatherInstances(renderer);

    // First-person pass over a cleared depth buffer, so the weapon never dips
    // into walls.
    renderer.clearDepth();
    const bool viewModel = mode.firstPerson && weapons.scopeBlend < 0.6f && view.thirdPersonBlend < 0.5f && !robotMode;
    if (viewModel) drawFirstPersonItems(renderer, camera);
}
