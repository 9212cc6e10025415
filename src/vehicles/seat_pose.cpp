// The driver's body in the seat (vehicles/SeatPose.h).
#include "vehicles/SeatPose.h"

#include <algorithm>
#include <cmath>

#include "player/body/BodyPose.h"

namespace vehicles {

// Only the two off-wheel weights are limited here; frame vectors, carType and mountTime pass
// through unchecked.
DriverSeat driverSeatOf(const SeatFrame& frame, const DrivingState& driving, int carType, float mountTime) {
    DriverSeat s;
    s.active = true;
    s.isCar = frame.isCar;
    s.carType = carType;
    s.seat = frame.seat;
    s.leftFoot = frame.leftFoot;
    s.rightFoot = frame.rightFoot;
    s.leftHand = frame.leftHand;
    s.rightHand = frame.rightHand;
    s.forward = frame.forward;
    // The side axis is the frame's left, so positive offsets along it go left.
    s.side = frame.left;
    s.up = frame.up;
    s.pelvisRotation = frame.rotation;
    s.bodyRotation = frame.tilt;
    s.floor = frame.ground;
    s.speed = frame.speed;
    s.seatLean = frame.isCar ? kCarSeatLean : kMotorbikeSeatLean;
    s.vehicleLean = driving.eyeLean;
    s.backOffset = frame.isCar ? kCarSeatBack : kMotorbikeSeatBack;
    s.rightOffWheel = std::clamp(driving.weaponRaise, 0.0f, 1.0f);
    s.leftOffWheel = std::clamp(driving.twoHandGrip, 0.0f, 1.0f);
    s.mountTime = mountTime;
    return s;
}

// Exponential ease from 0 towards 1: 0.1 s gives about 0.50, 0.5 s about 0.97. Negative times
// count as 0.
float seatBlendAfter(float seconds) { return 1.0f - std::exp(-7.0f * std::max(seconds, 0.0f)); }

// Falls linearly as the blend grows: 0.55 at 0, 0.275 at 0.5, nothing at 1.
float seatDipAt(float seatBlend) { return 0.55f * (1.0f - std::clamp(seatBlend, 0.0f, 1.0f)); }

}  // namespace vehicles
