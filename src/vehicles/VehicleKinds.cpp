/*
 * Builds the physical description of each vehicle kind: collision boxes, centre of mass, and the
 * wheels and drive train. The box lists are plain data, which the two shape makers turn into a
 * compound with a shifted centre of mass. Car specs take their wheel and engine values from the
 * `CarType` row, while the motorbike's and tank's are written out here. Wheel order matters
 * throughout, because anti-roll bars and differentials refer to wheels by index.
 */
#include "vehicles/VehicleKinds.h"

#include <cmath>

#include "vehicles/VehicleTypes.h"

namespace vehicles {

namespace {
// The last three values are half extents, so a box spans twice those sizes about its centre.
BodyBox box(float x, float y, float z, float hx, float hy, float hz) { return {{x, y, z}, {hx, hy, hz}}; }

// A convex radius below zero rounds each box by the general rule (`boxConvexRadius`).
ShapeRef compoundOf(const std::vector<BodyBox>& boxes, float convexRadius = -1.0f) {
    std::vector<ShapePart> parts;
    parts.reserve(boxes.size());
    for (const BodyBox& b : boxes)
        parts.push_back(ShapePart{makeBoxShape(b.halfExtents, convexRadius), b.centre, glm::quat(1, 0, 0, 0)});
    return makeStaticCompoundShape(parts);
}
}  // namespace

std::vector<BodyBox> carBodyBoxes(int type, bool withRearDoors) {
    switch (clampCarType(type)) {
        // The load space is hollow, built from floor, sides and roof, so that things can lie
        // inside; the side panels leave x from -0.88 to 0.88 free. The doors are added last, so
        // the other boxes keep their indices with or without them.
        case kVan: {
            std::vector<BodyBox> b = {box(0, -0.54f, -0.5f, 0.97f, 0.08f, 1.95f), box(0, 0.8f, 0.97f, 0.97f, 0.47f, 0.5f),
                                      box(0, -0.12f, 1.47f, 0.97f, 0.45f, 0.98f),
                                      box(0.93f, 0.38f, -0.99f, 0.05f, 0.86f, 1.48f),
                                      box(-0.93f, 0.38f, -0.99f, 0.05f, 0.86f, 1.48f),
                                      box(0, 1.25f, -0.99f, 0.97f, 0.05f, 1.48f)};
            if (withRearDoors) b.push_back(box(0, 0.38f, -2.43f, 0.92f, 0.86f, 0.05f));
            return b;
        }
        case kAuto: return {box(0, -0.5f, 0, 0.9f, 0.32f, 2.2f), box(0, 0.13f, -0.15f, 0.82f, 0.31f, 0.9f)};
        case kPickup:
            return {box(0, -0.47f, 0, 0.96f, 0.21f, 2.58f), box(0, -0.05f, 1.8f, 0.92f, 0.21f, 0.76f),
                    box(0, 0.31f, 0.45f, 0.92f, 0.57f, 0.6f), box(0.94f, -0.05f, -1.39f, 0.03f, 0.2f, 1.19f),
                    box(-0.94f, -0.05f, -1.39f, 0.03f, 0.2f, 1.19f), box(0, -0.05f, -2.55f, 0.94f, 0.2f, 0.03f)};
        // The last five boxes and the floor before them form the hopper, closed in front by the
        // big body box that ends at z = -2.4. The loading gap at the rear runs from the floor's
        // top at y = -0.34 to the rear panel's lower edge at 0.74, about 1.08 m high.
        case kGarbageTruck:
            return {box(0, 0.55f, 2.96f, 1.15f, 1.0f, 0.76f),    box(0, -0.45f, 3.8f, 1.15f, 0.12f, 0.1f),
                    box(0, -0.5f, 0, 0.6f, 0.1f, 3.7f),          box(0, 0.81f, -0.14f, 1.2f, 1.19f, 2.26f),
                    box(0, -0.4f, -3.11f, 1.2f, 0.06f, 0.71f),    box(1.12f, 0.78f, -3.11f, 0.08f, 1.22f, 0.71f),
                    box(-1.12f, 0.78f, -3.11f, 0.08f, 1.22f, 0.71f), box(0, 1.65f, -3.11f, 1.2f, 0.35f, 0.71f),
                    box(0, 1.02f, -3.74f, 1.2f, 0.28f, 0.08f)};
        default: return jeepBodyBoxes();
    }
}

// These are absolute points in car space, as `makeCarBodyShape` expects, and not shifts from the
// boxes' own centre.
glm::vec3 carCentreOfMass(int type) {
    switch (clampCarType(type)) {
        case kVan: return {0, -0.28f, 0.15f};
        case kAuto: return {0, -0.52f, 0.1f};
        case kPickup: return {0, -0.4f, 0.25f};
        case kGarbageTruck: return {0, -0.05f, 0.1f};
        default: return {0, -0.5f, 0};
    }
}

std::vector<BodyBox> jeepBodyBoxes() { return {box(0, -0.12f, 0, 0.86f, 0.26f, 1.9f), box(0, 0.52f, -0.12f, 0.64f, 0.38f, 0.6f)}; }
std::vector<BodyBox> motorbikeBodyBoxes() { return {box(0, 0.06f, 0, 0.18f, 0.22f, 0.6f), box(0, 0.16f, 0.83f, 0.1f, 0.12f, 0.2f)}; }
// The second box covers the turret around its pivot's x and z, but it is a fixed part of the hull
// body and does not turn with the turret.
std::vector<BodyBox> tankBodyBoxes() { return {box(0, -0.05f, 0, 1.38f, 0.38f, 2.85f), box(0, 0.65f, -0.3f, 0.78f, 0.3f, 0.88f)}; }

ShapeRef makeCarBodyShape(const std::vector<BodyBox>& boxes, const glm::vec3& centreOfMass) {
    // Car bodies round every box by 5 cm; a panel thinner than that (the
    // pickup's bed sides, 3 cm half thick) is rounded by its own half thickness,
    // so the shape still builds.
    const ShapeRef inner = compoundOf(boxes, 0.05f);
    // An empty result is handed back before its centre of mass is asked for, so the caller has to
    // check for it.
    if (!inner) return inner;
    // The shift is relative, so the shape's own centre is subtracted first: with that at y = 0.1
    // and a wanted -0.28, the shift is -0.38.
    return makeOffsetCenterOfMassShape(inner, centreOfMass - shapeCentreOfMass(inner));
}

// Unlike `makeCarBodyShape`, this takes a shift from the shape's natural centre of mass, so
// changing the boxes also moves the final centre.
ShapeRef makeOffsetBodyShape(const std::vector<BodyBox>& boxes, const glm::vec3& offset) {
    const ShapeRef inner = compoundOf(boxes);
    if (!inner) return inner;
    return makeOffsetCenterOfMassShape(inner, offset);
}

VehicleSpec carVehicleSpec(int type) {
    const CarType& r = carType(type);
    VehicleSpec spec;
    for (int i = 0; i < 4; ++i) {
        WheelSpec w;
        w.position = r.wheelPositions[size_t(i)];
        w.suspensionMinLength = r.suspensionMinLength;
        w.suspensionMaxLength = r.suspensionMaxLength;
        w.suspensionFrequency = r.suspensionFrequency;
        w.suspensionDamping = r.suspensionDamping;
        w.radius = r.wheelRadius;
        w.width = r.wheelWidth;
        // Wheels 0 and 1 are the front pair and steer; 2 and 3 are the rear pair and alone take
        // the hand brake. The row's `wheelPositions` must keep that order.
        w.maxSteerAngle = i < 2 ? r.maxSteerAngle : 0.0f;
        w.maxHandBrakeTorque = i < 2 ? 0.0f : 6000.0f;
        spec.wheels.push_back(w);
    }
    spec.antiRollBars = {{0, 1, r.antiRollStiffness}, {2, 3, r.antiRollStiffness}};
    spec.engine.maxTorque = r.engineTorque;
    spec.gearbox.switchTime = 0.15f;
    spec.gearbox.clutchReleaseTime = 0.12f;
    spec.gearbox.switchLatency = 0.25f;
    const float front = r.fourWheelDrive ? 0.5f : 0.3f;
    // The two torque shares add up to 1: half each with four-wheel drive, otherwise 0.3 front and
    // 0.7 rear, so the front wheels are still driven.
    spec.differentials = {{0, 1, 3.42f, 0.5f, front, 1.4f}, {2, 3, 3.42f, 0.5f, 1.0f - front, 1.4f}};
    return spec;
}

VehicleSpec motorbikeVehicleSpec() {
    VehicleSpec spec;
    spec.maxPitchRollAngle = 1.0472f;
    WheelSpec front;
    front.position = {0, -0.122f, 0.629f};
    // The same attachment point and 0.4712 rad rake as in `motorbikeForkFrame`; change both
    // together, or the drawn fork and the simulated wheel part.
    front.suspensionDirection = {0, -std::cos(0.4712f), std::sin(0.4712f)};
    front.steeringAxis = -front.suspensionDirection;
    front.suspensionMinLength = 0.06f;
    front.suspensionMaxLength = 0.34f;
    front.suspensionFrequency = 1.7f;
    front.suspensionDamping = 0.5f;
    front.maxSteerAngle = 0.5585f;
    front.maxBrakeTorque = 520.0f;
    front.maxHandBrakeTorque = 0.0f;
    front.radius = 0.32f;
    front.width = 0.1f;
    // The rear wheel starts as a copy, so any front value not overwritten below, such as the
    // radius and width, applies to both.
    WheelSpec rear = front;
    rear.position = {0, -0.11f, -0.7f};
    rear.suspensionDirection = {0, -1, 0};
    rear.steeringAxis = {0, 1, 0};
    rear.suspensionMinLength = 0.1f;
    rear.suspensionMaxLength = 0.3f;
    rear.suspensionFrequency = 2.0f;
    rear.suspensionDamping = 0.55f;
    rear.maxSteerAngle = 0.0f;
    rear.maxBrakeTorque = 260.0f;
    rear.maxHandBrakeTorque = 1100.0f;
    spec.wheels = {front, rear};
    spec.engine = {160.0f, 1000.0f, 10000.0f};
    spec.gearbox.gearRatios = {2.27f, 1.63f, 1.3f, 1.09f, 0.96f, 0.88f};
    spec.gearbox.reverseRatio = -4.0f;
    // The gap between the shift points prevents hunting: going from first to second at 8000 rpm
    // drops the engine to about 8000 * 1.63 / 2.27 = 5744 rpm, far above the downshift.
    spec.gearbox.shiftUpRpm = 8000.0f;
    spec.gearbox.shiftDownRpm = 2000.0f;
    spec.gearbox.clutchStrength = 2.0f;
    // The -1 stands for no wheel on that side; wheel 1, the rear, takes all the torque.
    spec.differentials = {{-1, 1, 4.825f, 0.5f, 1.0f}};
    spec.lean.enabled = true;
    spec.lean.maxLeanAngle = 0.7854f;
    spec.lean.springConstant = 5000.0f;
    spec.lean.springDamping = 450.0f;
    spec.lean.integrationCoefficient = 0.0f;
    spec.lean.integrationDecay = 4.0f;
    spec.lean.smoothingFactor = 0.8f;
    return spec;
}

VehicleSpec tankVehicleSpec() {
    VehicleSpec spec;
    const float zs[4] = {2.1f, 0.7f, -0.7f, -2.1f};
    for (int i = 0; i < 8; ++i) {
        WheelSpec w;
        // Even wheels are on the left and each pair shares an axle: wheel 5 is on the right at
        // zs[2] = -0.7. The two front axles steer and the two rear ones take the hand brake.
        w.position = {i % 2 == 0 ? 1.18f : -1.18f, -0.3f, zs[i / 2]};
        w.suspensionMinLength = 0.2f;
        w.suspensionMaxLength = 0.45f;
        w.suspensionFrequency = 1.4f;
        w.suspensionDamping = 0.7f;
        w.radius = 0.4f;
        w.width = 0.32f;
        w.maxSteerAngle = i < 4 ? 0.38f : 0.0f;
        w.maxBrakeTorque = 30000.0f;
        w.maxHandBrakeTorque = i < 4 ? 0.0f : 40000.0f;
        spec.wheels.push_back(w);
    }
    for (int a = 0; a < 4; ++a) {
        spec.antiRollBars.push_back({2 * a + 1, 2 * a, 1000.0f});
        // Each of the four axles gets a quarter of the torque, so the shares add up to 1; another
        // axle would need a new share.
        spec.differentials.push_back({2 * a + 1, 2 * a, 3.42f, 0.5f, 0.25f});
    }
    spec.engine = {9000.0f, 1000.0f, 4500.0f};
    spec.gearbox.clutchStrength = 120.0f;
    return spec;
}

}  // namespace vehicles
