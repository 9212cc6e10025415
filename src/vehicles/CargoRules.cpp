/*
 * Pure geometry and timing for bodies loaded into vehicles. Nothing here keeps state: the box
 * functions read the cargo box from the type's `CarType` row, so changing a box moves the slots,
 * scan spheres and approach zones with it. Positions are in car space, except that
 * `hopperContains` takes a world point and transforms it first.
 */
#include "vehicles/CargoRules.h"

#include <cmath>

#include "vehicles/VehicleTypes.h"

namespace vehicles {

namespace {
// A rotation from the three images of the person's x, y and z axes.
glm::quat rotationOfAxes(const glm::vec3& x, const glm::vec3& y, const glm::vec3& z) {
    // The axes become the matrix's columns, so they must be perpendicular unit vectors with x
    // cross y equal to z; a mirrored set has no quaternion.
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}
}  // namespace

int cargoCapacity(int type) {
    if (type == kVan) return kVanCapacity;
    if (type == kPickup) return kPickupCapacity;
    return 0;
}

glm::vec3 cargoSlotPoint(int type, int slot) {
    const CarType& row = carType(type);
    const float width = row.cargoBoxMax.x - row.cargoBoxMin.x;
    // Even slots lie left, odd ones right, and each pair shares a layer: slot 5 lies right, 0.17 +
    // 0.3 * 2 = 0.77 m above the box's lower bound.
    const float x = (slot % 2 == 0 ? 0.24f : -0.24f) * width;
    const float y = row.cargoBoxMin.y + 0.17f + 0.3f * float(slot / 2);
    return {x, y, row.cargoBoxMax.z - 1.98f};
}

glm::quat cargoLyingRotation() {
    return rotationOfAxes(glm::vec3(-1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(0.0f, 1.0f, 0.0f));
}

glm::vec3 hopperSlotPoint(int slot) {
    const CarType& row = carType(kGarbageTruck);
    const float centreZ = cargoBoxCentre(kGarbageTruck).z;
    // The layer wraps after six bodies: slot 6 gives (6 / 2) % 3 = 0 and lands exactly on slot 0's
    // point.
    const float y = row.cargoBoxMin.y + 0.2f + 0.3f * float((slot / 2) % 3);
    return {-0.92f, y, centreZ + (slot % 2 == 0 ? -0.26f : 0.26f)};
}

glm::quat hopperLyingRotation() {
    return rotationOfAxes(glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
}

bool hopperContains(const glm::mat4& toTruck, const glm::vec3& point, float margin) {
    const CarType& row = carType(kGarbageTruck);
    const glm::vec3 p(toTruck * glm::vec4(point, 1.0f));
    const glm::vec3 lo = row.cargoBoxMin - glm::vec3(margin);
    const glm::vec3 hi = row.cargoBoxMax + glm::vec3(margin);
    return lo.x < p.x && p.x < hi.x && lo.y < p.y && p.y < hi.y && lo.z < p.z && p.z < hi.z;
}

float hopperReach(float margin) {
    const CarType& row = carType(kGarbageTruck);
    // Half the widened box's diagonal is the farthest an inside point can be from the centre, so
    // the sphere misses no corner.
    return glm::length(0.5f * (row.cargoBoxMax - row.cargoBoxMin) + glm::vec3(margin)) + kFrameSlack;
}

namespace {
// The room `cargoBoxContains` grants above a box's top with no margin.
constexpr float kScanHeadroom = 0.5f;
}  // namespace

// Raising the centre by half the headroom, while `cargoScanReach` adds the other half to the half
// height, extends the box upward only; its floor stays put.
glm::vec3 cargoScanCentre(int type) { return cargoBoxCentre(type) + glm::vec3(0.0f, 0.5f * kScanHeadroom, 0.0f); }

float cargoScanReach(int type) {
    const CarType& row = carType(type);
    return glm::length(0.5f * (row.cargoBoxMax - row.cargoBoxMin) + glm::vec3(0.0f, 0.5f * kScanHeadroom, 0.0f)) +
           kFrameSlack;
}

bool insideCargoRide(int type, const glm::vec3& p) {
    const CarType& row = carType(type);
    const glm::vec3 lo = row.cargoBoxMin - glm::vec3(0.45f);
    const glm::vec3 hi = row.cargoBoxMax + glm::vec3(0.45f, 0.95f, 0.45f);
    return lo.x < p.x && p.x < hi.x && lo.y < p.y && p.y < hi.y && lo.z < p.z && p.z < hi.z;
}

CargoApproach cargoApproach(int type, const glm::vec3& p, bool carrying) {
    const CarType& row = carType(type);
    const float rear = row.cargoBoxMin.z;
    const float front = row.cargoBoxMax.z;
    CargoApproach a;
    // This zone ends 5 cm behind the rear end and `beside` starts in front of it, so the two are
    // never both true.
    a.behind = rear - 2.0f < p.z && p.z < rear - 0.05f && std::fabs(p.x) < 1.3f && std::fabs(p.y) < 2.0f;
    a.beside = type == kPickup && carrying && 0.9f < std::fabs(p.x) && std::fabs(p.x) < 2.3f && rear < p.z &&
               p.z < front && std::fabs(p.y) < 2.0f;
    return a;
}

bool pressEffectWindow(float phase) { return 0.22f < phase && phase < 0.74f; }

// True only on the step that crosses the mark: 0.73 to 0.75 fires, 0.75 to 0.77 does not.
bool compactionDue(float oldPhase, float phase) { return oldPhase < 0.74f && 0.74f <= phase; }

glm::vec3 pressSprayPoint() { return {0.0f, -0.1f, carType(kGarbageTruck).cargoBoxMin.z - 0.1f}; }

glm::vec3 pressPoolPoint() { return {0.0f, 0.0f, carType(kGarbageTruck).cargoBoxMin.z - 0.9f}; }

glm::vec3 cargoBoxCentre(int type) {
    const CarType& row = carType(type);
    return 0.5f * (row.cargoBoxMin + row.cargoBoxMax);
}

}  // namespace vehicles
