// The fixed rules of bodies carried as cargo: how many a VAN and a pickup take,
// where each body lies in the cargo box or the garbage truck's hopper and how it
// is turned there, which player positions count as "at the back" or "beside the
// box", and the garbage press's timing (its effect windows and the compaction).
//
// Car space as in VehicleTypes.h: +x left, +y up, +z forward. A slot point is
// where a lying body's skeleton origin (its feet level) goes.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace vehicles {

constexpr int kVanCapacity = 8;
constexpr int kPickupCapacity = 4;

// The number of bodies a VAN or pickup takes; 0 for every other type (the
// garbage truck keeps no list: its hopper has no limit).
int cargoCapacity(int type);

// Slot n of a VAN's or pickup's box: two rows side by side, stacked 0.3 m apart.
glm::vec3 cargoSlotPoint(int type, int slot);
// A body in a cargo box lies face up, head to the front: the person's x goes to
// -x, its up to +z and its front to +y.
glm::quat cargoLyingRotation();

// Slot n of the garbage truck's hopper: rear and front rows, three layers, then
// the lowest layer again.
glm::vec3 hopperSlotPoint(int slot);
// A body in the hopper lies face up across the truck, head to +x: the person's x
// goes to +z, its up to +x and its front to +y.
glm::quat hopperLyingRotation();

// Whether a world point, taken into the truck's car space by `toTruck` (the
// inverse of the truck's transform), lies strictly inside the hopper widened by
// `margin` on every side.
bool hopperContains(const glm::mat4& toTruck, const glm::vec3& point, float margin);

// The scans of the hopper and the cargo boxes look first at where the last frame
// left each thing (its object's drawn transform): one farther than the reach
// from the box's centre cannot be in it, even having moved `kFrameSlack` since
// (60 m/s at 60 frames a second). Only the few within reach are asked for their
// exact position.
constexpr float kFrameSlack = 1.0f;
// The hopper widened by `margin`; centre `cargoBoxCentre(kGarbageTruck)`.
float hopperReach(float margin);
// What a VAN's or pickup's half-second scan takes in (`cargoBoxContains` with no
// margin), about `cargoScanCentre(type)`.
glm::vec3 cargoScanCentre(int type);
float cargoScanReach(int type);

// Whether a loaded body's reference point (car space) is still in its box: the
// box widened by 0.45 m on every side and 0.95 m upward, strictly.
bool insideCargoRide(int type, const glm::vec3& local);

// Where the player stands for the cargo prompts of a vehicle of `type`, with P
// in car space: behind the box's rear end, or (a pickup, carrying a body) beside
// the box.
struct CargoApproach {
    bool behind = false;
    bool beside = false;
    bool near() const { return behind || beside; }
};
CargoApproach cargoApproach(int type, const glm::vec3& local, bool carrying);

// The press: a cycle of 4.2 s; loose objects are pushed and bodies crushed only
// while the phase lies strictly between 0.22 and 0.74; the compaction runs on the
// frame the phase reaches 0.74.
constexpr float kPressCycleSeconds = 4.2f;
constexpr float kCrushTickSeconds = 0.12f;
bool pressEffectWindow(float phase);
bool compactionDue(float oldPhase, float phase);

// The fixed points of the truck's press (car space).
const glm::vec3 kPressSoundPoint(0.0f, 0.6f, -3.2f);
const glm::vec3 kPressSprayDirection(0.0f, 0.3303504f, -0.9438583f);  // backward, about 19 degrees up
glm::vec3 pressSprayPoint();     // under the hopper's rear edge
glm::vec3 pressPoolPoint();      // behind the truck, before it is dropped to the ground
glm::vec3 cargoBoxCentre(int type);

}  // namespace vehicles
