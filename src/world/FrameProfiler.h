// The frame profiler: where the World's frame time goes.
//
// Eight program-wide sections sum milliseconds of a monotonic clock. A
// `ProfileScope` times one section: it starts on construction (or `begin`) and
// adds its elapsed time when `end` is called or the scope is left by any path.
// Sections 1 to 4 run inside section 0, so the totals overlap. The performance
// self-test reads the totals and `fixedStepCount`, prints them and zeroes them
// with `resetProfile`; nothing else zeroes them. Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum ProfileSection : int {
    kProfileUpdate = 0,      // the whole frame update
    kProfileFixedStep = 1,   // each whole sub-step
    kProfilePhysics = 2,     // the physics step of a sub-step
    kProfileParticles = 3,   // the particle update of a sub-step
    kProfileTerrain = 4,     // terrain streaming and chunk updates of a frame
    kProfileRender = 5,      // the render walk
    kProfileShadows = 6,     // nothing adds to it
    kProfileMainPass = 7,    // nothing adds to it
    kProfileSectionCount = 8,
};

// The sections' names as the reports print them, in section order.
extern const std::array<const char*, kProfileSectionCount> kProfileSectionNames;

// Milliseconds summed per section since the last reset.
extern std::array<double, kProfileSectionCount> profileTotals;
// Fixed sub-steps run since the last reset.
extern int32_t fixedStepCount;

void resetProfile();

class ProfileScope {
public:
    ProfileScope() = default;
    explicit ProfileScope(int section) { begin(section); }
    ~ProfileScope() { end(); }
    ProfileScope(const ProfileScope&) = delete;
    ProfileScope& operator=(const ProfileScope&) = delete;

    // Out-of-range sections time nothing.
    void begin(int section);
    // Adds the elapsed milliseconds to the section's total and returns the new
    // total; a scope that is not running returns 0 and adds nothing.
    double end();

private:
    int section_ = -1;
    int64_t start_ = 0;  // nanoseconds of the monotonic clock
};

// The per-frame section line of the performance report:
// "perf     " then " <name> <ms per frame, %.2f> ms |" for each section, then "\n".
// `frames` below 1 counts as 1. Returns what snprintf returns.
int formatProfileReport(char* out, size_t size, int frames);
