// The World's stand-alone balancing figures: spawning, the step of every
// physics sub-step, clearing, the figures' parts destroyed by the object sweep,
// the lookup of a hit part's figure and explosions.
#include <algorithm>

#include "people/balancer/Balancer.h"
#include "voxel/Skeleton.h"
#include "world/World.h"

BalancerPtr& World::spawnBalancer(const glm::vec3& point, float heading) {
    const glm::vec3 feetPoint(point.x, terrain.groundBelow(point + glm::vec3(0.0f, 1.0f, 0.0f)) + 0.02f, point.z);
    Physics::installBodyPartRestitution(&isBalancerBodyPart);
    BalancerPtr figure;
    makeBalancer(figure);
    const int serial = balancers.serial++;
    // The collision group comes from the people's serial, like every ragdoll's,
    // so a figure never shares a group with a person.
    const uint32_t group = uint32_t(people.personSerial++);
    figure->build(*this, feetPoint, heading, serial, group);
    balancers.list.push_back(std::move(figure));
    return balancers.list.back();
}

void World::updateBalancers(float dt) {
    for (BalancerPtr& figure : balancers.list)
        if (figure) figure->update(*this, dt);
    std::erase_if(balancers.list, [](const BalancerPtr& figure) {
        return !figure || std::all_of(figure->parts.begin(), figure->parts.end(),
                                      [](const VoxelObject* part) { return part == nullptr; });
    });
}

void World::clearBalancers() {
    for (BalancerPtr& figure : balancers.list) {
        if (!figure) continue;
        for (ConstraintId& joint : figure->joints) {
            physics.removeConstraint(joint);
            joint = kInvalidConstraintId;
        }
        for (int i = 0; i < kBalancerParts; ++i) {
            if (VoxelObject* part = figure->parts[size_t(i)]) destroyObject(*part);
            figure->parts[size_t(i)] = nullptr;
            figure->bodies[size_t(i)] = kInvalidBodyId;
            figure->partJointed[size_t(i)] = false;
        }
    }
    balancers.list.clear();
}

void World::pruneBalancerParts() {
    for (BalancerPtr& figure : balancers.list) {
        if (!figure) continue;
        Balancer& b = *figure;
        for (int i = 0; i < kBalancerParts; ++i) {
            const VoxelObject* part = b.parts[size_t(i)];
            if (part == nullptr || !part->destroyed) continue;
            b.releaseJoint(*this, i);
            for (int j = i + 1; j < kBalancerParts; ++j) {
                if (skeletonPart(j).parent != i) continue;
                b.releaseJoint(*this, j);
                b.loosenBelow(*this, j);
            }
            b.parts[size_t(i)] = nullptr;
            b.bodies[size_t(i)] = kInvalidBodyId;
        }
    }
}

BalancerPtr* World::findBalancerByPart(const VoxelObject* object) {
    if (object == nullptr || object->ownerPerson != nullptr || !object->balancerPart) return nullptr;
    for (BalancerPtr& figure : balancers.list)
        if (figure && std::find(figure->parts.begin(), figure->parts.end(), object) != figure->parts.end())
            return &figure;
    return nullptr;
}

Balancer* World::findBalancerByPart(const VoxelObject& object) {
    BalancerPtr* figure = findBalancerByPart(&object);
    return figure != nullptr ? figure->get() : nullptr;
}

void World::burnBalancer(Balancer& balancer, int burningVoxels, float dt) { balancer.burn(burningVoxels, dt); }

// A bullet that carved one of a figure's parts: the figure takes the wound and
// staggers from it.
void World::balancerTakesHit(VoxelObject& object, const BodyHit& hit) {
    if (Balancer* balancer = findBalancerByPart(object)) balancer->applyHit(*this, hit);
}

void World::blastBalancers(const glm::vec3& point, float radius, float power) {
    for (BalancerPtr& figure : balancers.list) {
        if (!figure || figure->parts[PartPelvis] == nullptr || figure->dead) continue;
        Balancer& b = *figure;
        const float d = glm::length(point - b.com);
        if (d > radius) continue;
        b.stun = std::min(3.0f, b.stun + 2.5f);
        b.pain = std::min(100.0f, b.pain + 45.0f * (1.0f - d / std::max(radius, 1e-6f)));
        if (d < 2.2f * power) {
            b.die(*this);
        } else {
            b.fall(*this, "explosion");
        }
    }
}
