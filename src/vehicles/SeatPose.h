// The driver's body in the seat: what the body pose and the third-person
// camera take from the seat frame of the driven car or motorbike, and how far
// the view has settled into the seat after getting in.
#pragma once

#include "vehicles/DrivingRules.h"
#include "vehicles/DrivingState.h"

struct DriverSeat;

namespace vehicles {

// How far a car driver leans toward the wheel and a rider toward the bars (rad).
inline constexpr float kCarSeatLean = 0.0f;
inline constexpr float kMotorbikeSeatLean = 0.3f;
// How far back of the eye the first-person body sits, so the chest stays out
// of the view: a car's seat back (its chest's front 13 cm behind the eye; at
// 12 cm back the chest's top sat under the eye and filled a sideways look),
// the motorbike's rider behind the tank.
inline constexpr float kCarSeatBack = 0.24f;
inline constexpr float kMotorbikeSeatBack = 0.26f;

// The seat the body sits in `mountTime` seconds after getting in: the frame's
// points and axes, the driving state's sway (the eye's lean springs the
// vehicle's lean) and the weapon arm (the raised weapon takes the right hand
// off the controls, the two-handed grip the left).
DriverSeat driverSeatOf(const SeatFrame& frame, const DrivingState& driving, int carType, float mountTime);

// The seat blend `seconds` after getting in: 0 at once, rising to 1 as the
// view glides into the seat (the glide's offset dies away as exp(-7 t)).
float seatBlendAfter(float seconds);

// How far the held item sinks while the view settles into a car's seat (m).
float seatDipAt(float seatBlend);

}  // namespace vehicles
