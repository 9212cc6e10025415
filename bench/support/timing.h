// What most benchmarks share: the clock their hand-timed phases read, and the
// step of one game frame at 60 Hz that they advance the World by.
#pragma once

#include <chrono>

using Clock = std::chrono::steady_clock;
inline constexpr float kStep = 1.0f / 60.0f;
