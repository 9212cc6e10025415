// Loose voxel objects in water float or sink by what they are made of.
//
// Once per sub-step, before the boats and the physics step: every dynamic
// object standing in a water cell is lifted by k times its weight times the
// submerged fraction of its mean size, slowed by the water, pushed along by the
// wind and made to mark its entry and its track with splashes and ripples.
// The factor k is the mean of its voxels' material factors, worked out once and
// kept in `VoxelObject::buoyancy`. Hulls that float by their own code
// (`ownFloat`: boats, planes, submarines), static props and hinged doors are
// left alone.
#include <algorithm>
#include <cmath>

#include "aircraft/Boats.h"
#include "voxel/Materials.h"
#include "world/World.h"

namespace {

// How well a material floats: above 1 it floats with 1/k under water, below 1 it sinks.
float materialFloatFactor(int material) {
    switch (material) {
    case MatBone: return 0.7f;
    case MatCloth: return 1.3f;
    case MatHair: return 1.5f;
    case MatWood:
    case MatLeaves:
    case MatCharcoal: return 1.9f;
    case MatMetal: return 0.25f;
    case MatStone:
    case MatDirt:
    case MatOre:
    case MatConcrete:
    case MatBrick:
    case MatPlaster:
    case MatTile:
    case MatWhiteFloor: return 0.45f;
    case MatGlass: return 0.5f;
    default: return materialInfo(material).organic ? 1.12f : 1.0f;
    }
}

// The object's factor: 1.6 for barrels and such, else the mean over its voxels.
float objectFloatFactor(const VoxelObject& object) {
    if (object.floater) return 1.6f;
    double sum = 0.0;
    int count = 0;
    for (const Voxel& voxel : object.model.voxels) {
        if (!voxel.solid()) continue;
        sum += materialFloatFactor(voxel.material);
        ++count;
    }
    return count > 0 ? float(sum / count) : 1.0f;
}

}  // namespace

void floatObjects(World& world, float dt) {
    if (!world.water.active) return;
    const float level = world.water.level;
    const glm::vec3 wind = world.scenario.environment.windVector();
    for (const VoxelObjectPtr& owned : world.objects) {
        if (!owned) continue;
        VoxelObject& object = *owned;
        if (object.destroyed || object.isStatic || object.hinged || object.ownFloat) continue;
        const glm::vec3 p(object.transform[3]);
        if (!world.water.hasWaterAt(p.x, p.z) || object.body == kNoBody || !world.isDynamicBody(object.body)) {
            object.inWater = false;
            continue;
        }
        const VoxelModel& m = object.model;
        const float s = m.voxelSize;
        const float h = std::max(0.05f, (float(m.nx) * s / 2.0f + float(m.ny) * s / 2.0f + float(m.nz) * s / 2.0f) / 3.0f);
        const float o = std::clamp((level - (p.y - h)) / (2.0f * h), 0.0f, 1.0f);
        const bool wet = o > 0.05f;
        const glm::vec3 v = world.physics.linearVelocity(object.body);
        const float bodyMass = world.physics.mass(object.body);
        const float mass = bodyMass > 0.0f ? bodyMass : 1.0f;
        const float l = std::max(0.2f, mass / 60.0f);

        if (wet && !object.inWater && v.y < -2.0f)
            world.waterSplash(glm::vec3(p.x, level, p.z), std::clamp(-v.y / 6.0f, 0.4f, 1.3f) * std::min(l, 1.6f));
        if (wet) {
            const float lr = std::min(l, 1.0f);
            const glm::vec2 at(p.x, p.z);
            float size = 0.0f;
            if (!object.inWater) size = std::clamp(1.2f * lr, 0.15f, 1.6f);
            else if (o < 0.98f && glm::length(at - object.lastRipple) > 0.55f) size = std::clamp(0.5f * lr, 0.15f, 1.6f);
            if (size > 0.0f) {
                world.addRipple(p, size);
                object.lastRipple = at;
            }
        }
        object.inWater = wet;
        if (!wet) continue;

        if (object.buoyancy < 0.0f) object.buoyancy = objectFloatFactor(object);
        const float k = object.buoyancy;
        world.physics.addForce(object.body, glm::vec3(0.0f, mass * 9.81f * world.options.gravityScale * k * o, 0.0f));
        const float keep = 1.0f - std::min(2.2f * o * dt, 0.9f);
        const float push = 0.02f * o * dt;
        world.physics.setLinearVelocity(object.body, glm::vec3(keep * v.x + push * wind.x,
                                                         (1.0f - std::min(4.0f * o * dt, 0.9f)) * v.y + push * wind.y,
                                                         keep * v.z + push * wind.z));
        world.physics.setAngularVelocity(object.body, world.physics.angularVelocity(object.body) * (1.0f - std::min(2.0f * o * dt, 0.9f)));
    }
}

void World::stepBuoyancy(float dt) { floatObjects(*this, dt); }
