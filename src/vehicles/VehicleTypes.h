// The fixed tables of the wheeled vehicles: the five car types, the paints and
// the small pure operations on them (cargo box test, the press plate's pose,
// the random traffic type).
//
// Car space: +x left, +y up, +z forward; the body origin is the point the body
// spawn places at the requested spot raised by the spawn height.
#pragma once

#include <array>
#include <cstdint>

#include <glm/vec3.hpp>

namespace vehicles {

enum CarTypeIndex : int { kJeep = 0, kVan = 1, kAuto = 2, kPickup = 3, kGarbageTruck = 4 };
constexpr int kCarTypeCount = 5;

struct CarType {
    const char* name;
    std::array<glm::vec3, 4> wheelPositions;  // front left, front right, rear left, rear right
    float wheelRadius;
    float wheelWidth;
    float suspensionMinLength;
    float suspensionMaxLength;
    float suspensionFrequency;
    float suspensionDamping;
    float maxSteerAngle;
    float antiRollStiffness;
    bool fourWheelDrive;
    float mass;
    float engineTorque;
    glm::vec3 seatPoint;
    glm::vec3 steeringWheelCentre;
    float steeringWheelTilt;
    glm::vec3 leftFootPoint;
    glm::vec3 rightFootPoint;
    float eyeHeight;
    float exitDistance;
    float halfLength;
    glm::vec3 cargoBoxMin;  // all zero: no cargo box
    glm::vec3 cargoBoxMax;
};

extern const std::array<CarType, kCarTypeCount> carTypes;

// The row of `type` clamped to 0..4 (negative: the jeep, above 4: the garbage truck).
const CarType& carType(int type);
inline int clampCarType(int type) { return type < 0 ? 0 : (type > 4 ? 4 : type); }

extern const std::array<glm::vec3, 7> carPaints;
extern const std::array<glm::vec3, 3> garbageTruckPaints;
extern const std::array<glm::vec3, 7> jeepPaints;
extern const std::array<glm::vec3, 6> motorbikePaints;

// Traffic type from one uniform draw f in [0, 1): AUTO below 0.45, VAN below
// 0.65, CAMIONETA below 0.85, else JEEP; never the garbage truck.
int carTypeForDraw(float f);

// Paint index of a car: paint mod 7 when paint >= 0, else from the generator
// (a VAN is white on a first draw below 0.5, otherwise one more draw mod 7).
int carPaintIndex(int type, int paint, uint64_t& state);
// The garbage truck's own colour index: paint mod 3, else a draw mod 3.
int garbageTruckPaintIndex(int paint, uint64_t& state);
// The jeep's: paint mod 7, else a draw mod 7.
int jeepPaintIndex(int paint, uint64_t& state);

// A car-space point inside the type's cargo box widened by `margin`, the top
// raised by a further 0.5 m (the box is open above).
bool cargoBoxContains(int type, const glm::vec3& point, float margin);

// The garbage truck's press plate for a press phase: car-space position and
// swing angle about x (rad). Idle (phase < 0 or >= 1) is the raised pose.
struct PlatePose {
    glm::vec3 position;
    float angle;
};
PlatePose pressPlatePose(float phase);

}  // namespace vehicles
