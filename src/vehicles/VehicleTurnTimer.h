// What the vehicles' share of a frame costs: the driving update and the
// all-vehicles update (crashes, run-overs, alarms, fire) add the milliseconds
// they take to `vehicleTurnMs`. The vehicle benchmark reads and zeroes it, so
// it can set that cost against the people update of the same run; the game
// itself never reads it. Main thread only.
#pragma once

#include <chrono>

namespace vehicles {

extern double vehicleTurnMs;

// Times its scope into `vehicleTurnMs`, whichever way the scope is left.
class VehicleTurnTimer {
public:
    VehicleTurnTimer() : start_(std::chrono::steady_clock::now()) {}
    ~VehicleTurnTimer() {
        vehicleTurnMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
    }
    VehicleTurnTimer(const VehicleTurnTimer&) = delete;
    VehicleTurnTimer& operator=(const VehicleTurnTimer&) = delete;

private:
    std::chrono::steady_clock::time_point start_;
};

}  // namespace vehicles
