// How a dead body of several parts comes to rest (a person's or an animal's).
//
// Once its dying motors are slack a corpse's parts rest by drift
// (world/RestByDrift.h), not by speed: a part pinned under a fallen slab a few
// hundred times its mass jitters in place at up to a metre a second and would
// never drop below a resting speed, keeping the whole heap awake with it. A
// part counts as resting while it stays within kCorpseRestDrift of where its
// rest began; after kCorpseRestTime so, and with every part of the body (its
// joints make one island of them) and everything it touches ready too, the
// corpse sleeps as a whole, and its jitter with it. It wakes like any resting
// body: a shot, a blast or a blow pushes it, something lands on it, or the
// ground under it is carved away.
//
// Some never settle that way: a foot caught between the ground and its own
// thigh (pressed in, lifted back out of the ground, pressed in again), or a limb
// squeezed under a slab, flails against its joints for good while the body goes
// nowhere. A corpse whose centre of mass has stayed below kCorpseStaySpeed for
// kCorpseStayTime (never reaching kCorpseMoveSpeed) is stilled and put to sleep
// as a whole. Lying alone it stays so; touching bodies still awake, the library
// wakes it with them and the count starts again.
#pragma once

#include "voxel/VoxelObject.h"
#include "world/Physics.h"
#include "world/RestByDrift.h"

constexpr float kCorpseRestSpeed = 0.2f;   // m/s, resting speeds should a part lose its drift rule
constexpr float kCorpseRestSpin = 1.5f;    // rad/s
constexpr float kCorpseRestDrift = 0.05f;  // m its centre may wander while it rests
constexpr float kCorpseRestTurn = 0.25f;   // rad it may turn while it rests
constexpr float kCorpseRestTime = 0.5f;    // s within the drift before it may sleep
constexpr float kMovingSleepSpeed = 0.05f; // m/s and rad/s, every moving body's resting speeds
constexpr float kCorpseStaySpeed = 0.2f;   // m/s of the centre of mass: going nowhere
constexpr float kCorpseMoveSpeed = 0.5f;   // m/s of the centre of mass: on its way somewhere
constexpr float kCorpseStayTime = 2.0f;    // s going nowhere before it is stilled

// Gives a dead body's parts the corpse's rest, or (`corpse` false: it rose
// again) a moving body's. Null parts and parts whose body is gone are skipped.
template <class Parts>
void setCorpseRest(Physics& physics, const Parts& parts, bool corpse) {
    for (const VoxelObject* part : parts) {
        if (part == nullptr || !physics.isValid(part->body)) continue;
        physics.setSleepingThresholds(part->body, corpse ? kCorpseRestSpeed : kMovingSleepSpeed,
                                      corpse ? kCorpseRestSpin : kMovingSleepSpeed);
        physics.setTimeBeforeSleep(part->body, corpse ? kCorpseRestTime : 0.0f);
        setRestDrift(physics, part->body, corpse ? kCorpseRestDrift : 0.0f, corpse ? kCorpseRestTurn : 0.0f);
    }
}

// One frame of a corpse's rest once its dying motors are slack; `stayTime` is
// the body's own count of time going nowhere (0 when it starts).
template <class Parts>
void settleCorpseParts(Physics& physics, const Parts& parts, float& stayTime, float dt) {
    float mass = 0.0f;
    glm::vec3 momentum(0.0f);
    bool awake = false;
    for (const VoxelObject* part : parts) {
        if (part == nullptr || !physics.isValid(part->body)) continue;
        const float m = physics.mass(part->body);
        mass += m;
        momentum += m * physics.linearVelocity(part->body);
        awake = awake || physics.isActive(part->body);
    }
    const float speed = mass > 0.0f ? glm::length(momentum) / mass : 0.0f;
    if (!awake || speed >= kCorpseMoveSpeed) {
        stayTime = 0.0f;
        return;
    }
    if (speed < kCorpseStaySpeed) stayTime += dt;
    if (stayTime < kCorpseStayTime) return;
    stayTime = 0.0f;
    for (const VoxelObject* part : parts) {
        if (part == nullptr || !physics.isValid(part->body)) continue;
        physics.setLinearVelocity(part->body, glm::vec3(0.0f));
        physics.setAngularVelocity(part->body, glm::vec3(0.0f));
        physics.deactivate(part->body);
    }
}
