// A person that is down is a dynamic ragdoll, not a limp one: its joint motors
// hold a posture chosen by why it is down (falling, lying hurt, dying,
// crawling) and where it was last wounded, with a strength the per-tick update
// smooths. Also the start of getting up (the lying transforms become the start
// of the blend back to the upright pose) and the switches of part bodies
// between kinematic and dynamic.
//
// Swing-twist targets are given as a forward swing h about the person's side
// axis, measured from the standing pose, and a sideways swing l (positive away
// from the body on either side); the joint's constraint space is centred on
// its rest angle, so the target turns by h - rest about the plane axis.
#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "voxel/Skeleton.h"
#include "world/World.h"

namespace {

// +1 for the left limbs, -1 for the right.
float sideSign(int part) {
    return (part == PartLeftUpperArm || part == PartLeftForearm || (part >= PartLeftThigh && part <= PartLeftFoot)) ? 1.0f
                                                                                                                      : -1.0f;
}

bool onLeftArm(int u) { return u == PartLeftUpperArm || u == PartLeftForearm; }
bool onRightArm(int u) { return u == PartRightUpperArm || u == PartRightForearm; }
bool onLeftLeg(int u) { return u >= PartLeftThigh && u <= PartLeftFoot; }
bool onRightLeg(int u) { return u >= PartRightThigh && u <= PartRightFoot; }

bool isHingeJoint(int part) {
    return part == PartLeftForearm || part == PartRightForearm || part == PartLeftShin || part == PartRightShin ||
           part == PartLeftFoot || part == PartRightFoot;
}

DownPoseMotor motorOn(bool hinge, float h, float l, float torque) {
    DownPoseMotor m;
    m.on = true;
    m.hinge = hinge;
    m.h = h;
    m.l = l;
    m.torque = torque;
    return m;
}

DownPoseMotor cone(float h, float l, float torque) { return motorOn(false, h, l, torque); }
DownPoseMotor hingeAt(float angle, float torque) { return motorOn(true, angle, 0.0f, torque); }

// Where the shoulder (upper arm `part`) goes while lying, by the last wound u.
DownPoseMotor lyingShoulder(int part, int u, float f) {
    const float s = sideSign(part);
    const bool left = part == PartLeftUpperArm;
    if (left ? onLeftArm(u) : onRightArm(u)) return DownPoseMotor{};  // the wounded arm hangs
    if (left ? onRightArm(u) : onLeftArm(u)) return cone(-0.9f, -0.7f * s, 40.0f);  // the hand reaches across
    if (u == PartPelvis || u == PartAbdomen) return cone(-0.35f, -0.25f * s, 40.0f);  // hands to the belly
    if (u == PartHead) return cone(-1.6f, -0.15f * s, 40.0f);                          // hand to the head
    if (u >= PartLeftThigh) {
        const bool ownSide = left ? onLeftLeg(u) : onRightLeg(u);
        return ownSide ? cone(-0.25f, 0.05f * s, 40.0f) : cone(-0.5f, -0.35f * s, 40.0f);
    }
    return cone(-0.8f + 0.2f * f, -0.15f * s, 40.0f);
}

DownPoseMotor crawlMotor(int i, float t, int u) {
    const float s = sideSign(i);
    const float c = 6.9f * t;
    const float phase = s > 0.0f ? 0.0f : 3.14f;
    const bool hurt = s > 0.0f ? onLeftLeg(u) : onRightLeg(u);
    switch (i) {
        case PartLeftShin:
        case PartRightShin: return hingeAt(hurt ? 1.4f : 0.3f + 0.4f * std::max(std::sin(c + phase), 0.0f), 60.0f);
        case PartHead: return cone(-0.45f, 0.0f, 25.0f);
        case PartLeftThigh:
        case PartRightThigh: return cone(hurt ? -0.9f : -0.1f + 0.25f * std::sin(c + phase), 0.0f, 80.0f);
        default: {  // elbows, ankles, spine and shoulders go slack
            DownPoseMotor off;
            off.hinge = isHingeJoint(i);
            return off;
        }
    }
}

}  // namespace

DownPoseMotor downPoseMotor(int i, int mode, float t, int u, bool shellShocked) {
    DownPoseMotor m;
    if (i <= PartPelvis || i >= kPersonParts || mode == DownPoseNone) {
        m.hinge = isHingeJoint(i);
        return m;
    }
    if (mode == DownPoseCrawling) {
        m = crawlMotor(i, t, u);
    } else {
        const float s = sideSign(i);
        const float f = mode == DownPoseLying ? std::sin(0.9f * float(i) + 1.7f * t) : 0.0f;
        switch (i) {
            case PartLeftShin:
            case PartRightShin:
                m = hingeAt(mode == DownPoseFalling ? 0.7f : mode == DownPoseLying ? 1.8f + 0.25f * std::sin(float(i) + 1.9f * t) : 0.5f,
                            70.0f);
                break;
            case PartLeftForearm:
            case PartRightForearm:
                if (mode == DownPoseFalling) {
                    m = hingeAt(shellShocked ? -2.2f : -0.5f, 22.0f);
                } else if (mode == DownPoseLying) {
                    m = hingeAt((u == PartPelvis || u == PartAbdomen) ? -1.3f : u >= PartLeftThigh ? -0.35f : -2.0f, 22.0f);
                    // The elbow of the arm that holds the wound goes slack.
                    if (i == PartLeftForearm ? onLeftArm(u) : onRightArm(u)) m.on = false;
                } else {
                    m = hingeAt(-0.8f, 22.0f);
                }
                break;
            case PartLeftFoot:
            case PartRightFoot: m = hingeAt(0.0f, 10.0f); break;
            case PartAbdomen:
            case PartChest:
                m = cone(mode == DownPoseFalling ? 0.12f : mode == DownPoseLying ? 0.3f + 0.1f * f : 0.15f, 0.0f, 140.0f);
                break;
            case PartHead:
                m = cone(mode == DownPoseFalling ? 0.35f : mode == DownPoseLying ? 0.5f + 0.15f * f : 0.2f, 0.0f, 25.0f);
                break;
            case PartLeftUpperArm:
            case PartRightUpperArm:
                if (mode == DownPoseFalling) {
                    m = shellShocked ? cone(-2.5f, 0.2f * s, 40.0f) : cone(-1.3f, 0.4f * s, 40.0f);
                } else if (mode == DownPoseLying) {
                    m = lyingShoulder(i, u, f);
                } else {
                    m = cone(-0.4f, -0.15f * s, 40.0f);
                }
                break;
            default: {  // thighs
                const bool woundedLeg =
                    s > 0.0f ? (u == PartLeftThigh || u == PartLeftShin) : (u == PartRightThigh || u == PartRightShin);
                const float h = mode == DownPoseFalling ? -0.5f
                                : mode == DownPoseLying ? (woundedLeg ? -1.7f : -1.3f + 0.25f * f)
                                                        : -0.3f;
                m = cone(h, 0.05f * s, 110.0f);
                break;
            }
        }
    }
    m.frequency = mode == DownPoseFalling ? 6.0f : 4.0f;
    return m;
}

// Constraint space: x the twist axis, z the side (plane) axis; the cone is
// centred on the rest angle, and a turn about -y carries the limb away from
// the body toward +z.
glm::quat swingTwistTarget(int part, float h, float l) {
    const glm::quat sideways = glm::angleAxis(l, glm::vec3(0.0f, -1.0f, 0.0f));
    const glm::quat forwardSwing = glm::angleAxis(h - jointRestAngle(part), glm::vec3(0.0f, 0.0f, 1.0f));
    return sideways * forwardSwing;
}

void Person::driveDownPose(World& world, float a, int mode, float t) {
    Physics& physics = world.physics;
    const bool on = a > 0.02f && mode != DownPoseNone;
    for (int i = 1; i < kPersonParts; ++i) {
        const ConstraintId joint = joints[size_t(i)];
        if (joint == kInvalidConstraintId || !partJointed[size_t(i)] || parts[size_t(i)] == nullptr) continue;
        const DownPoseMotor m = on ? downPoseMotor(i, mode, t, lastWoundedPart, shellShock > 0.0f) : DownPoseMotor{};
        if (!m.on) {
            physics.setJointMotorOff(joint);
            continue;
        }
        MotorDrive drive;
        drive.frequency = m.frequency;
        drive.dampingRatio = 1.0f;
        drive.maxTorque = m.torque * a;
        if (m.hinge) {
            physics.setHingeMotorAngle(joint, m.h, drive);
        } else {
            physics.setSwingTwistMotor(joint, swingTwistTarget(i, m.h, m.l), drive);
        }
    }
}

void Person::startGetUp(World& world) {
    VoxelObject* pelvis = parts[PartPelvis];
    if (pelvis == nullptr) return;
    releaseBalancer(world);
    stopVoice(world, 0.12f);

    // Facing from the pelvis; its up axis when it faces the sky or the ground.
    const glm::vec3 pelvisPosition = world.physics.bodyPosition(pelvis->body);
    const glm::quat pelvisRotation = world.physics.bodyRotation(pelvis->body);
    glm::vec3 facing = pelvisRotation * glm::vec3(0.0f, 0.0f, 1.0f);
    if (glm::length(glm::vec2(facing.x, facing.z)) < 0.3f) facing = pelvisRotation * glm::vec3(0.0f, 1.0f, 0.0f);
    yaw = targetYaw = std::atan2(facing.x, facing.z);

    // The root on the ground below the pelvis (height 0 when nothing is within 2.5 m).
    RayHit hit;
    const bool ground =
        world.physics.rayCast(pelvisPosition + glm::vec3(0.0f, 0.5f, 0.0f), glm::vec3(0.0f, -1.0f, 0.0f), 3.0f, hit,
                              BodyFilter(), RayMask::StaticOnly);
    position = glm::vec3(pelvisPosition.x, ground ? hit.point.y : 0.0f, pelvisPosition.z);

    // Connected parts join the blend from where they lie; broken or disabled
    // arms and legs, and loose parts, stay simulated and dangle.
    for (int i = 0; i < kPersonParts; ++i) {
        VoxelObject* part = parts[size_t(i)];
        if (part == nullptr || !isPartConnected(i)) continue;
        if (boneBroken[size_t(i)]) continue;
        if (i == PartLeftForearm && (boneBroken[PartLeftUpperArm] || armDisabled[0])) continue;
        if (i == PartRightForearm && boneBroken[PartRightUpperArm]) continue;
        if (i == PartLeftUpperArm && armDisabled[0]) continue;
        if ((i == PartRightUpperArm || i == PartRightForearm) && armDisabled[1]) continue;
        savedPartPositions[size_t(i)] = world.physics.bodyPosition(part->body);
        savedPartRotations[size_t(i)] = world.physics.bodyRotation(part->body);
        if (!partKinematic[size_t(i)]) {
            world.physics.setMotionType(part->body, Motion::Kinematic);
            partKinematic[size_t(i)] = true;
        }
    }

    speed = 0.0f;
    flinch = 0.0f;
    driveDownPose(world, 0.0f, DownPoseNone, 0.0f);
    stoop = 1.0f;
    recoverTime = 1.0f;
    downPose = DownPoseNone;
    downStrength = 0.0f;
    posture = PostureGettingUp;
    postureTime = 0.0f;
}

void Person::releaseLooseParts(World& world) {
    for (int i = 0; i < kPersonParts; ++i) {
        VoxelObject* part = parts[size_t(i)];
        if (part == nullptr || !partKinematic[size_t(i)] || isPartConnected(i)) continue;
        world.physics.setMotionType(part->body, Motion::Dynamic);
        partKinematic[size_t(i)] = false;
    }
}

void Person::setPartKinematic(World& world, int part, bool kinematic) {
    if (part < 0 || part >= kPersonParts) return;
    VoxelObject* object = parts[size_t(part)];
    if (object == nullptr || partKinematic[size_t(part)] == kinematic) return;
    world.physics.setMotionType(object->body, kinematic ? Motion::Kinematic : Motion::Dynamic);
    partKinematic[size_t(part)] = kinematic;
}
