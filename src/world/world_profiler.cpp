// The frame profiler's clock, totals and report line.
#include "world/FrameProfiler.h"

#include <chrono>
#include <cstdio>

const std::array<const char*, kProfileSectionCount> kProfileSectionNames = {
    "update", "paso fijo", "fisica", "sangre", "terreno", "render", "sombras", "pase principal",
};

// Sums in milliseconds, indexed like the names above; they keep growing over frames until
// resetProfile clears them.
std::array<double, kProfileSectionCount> profileTotals{};
int32_t fixedStepCount = 0;

namespace {

// A steady clock never runs backwards, so a difference of two readings cannot be negative even if
// the system time is changed.
int64_t monotonicNanoseconds() {
    using namespace std::chrono;
    return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void resetProfile() {
    profileTotals.fill(0.0);
    fixedStepCount = 0;
}

// An index outside the table leaves the scope idle: section_ becomes -1 and the matching end adds
// nothing and returns 0.
void ProfileScope::begin(int section) {
    if (section < 0 || section >= kProfileSectionCount) {
        section_ = -1;
        return;
    }
    section_ = section;
    start_ = monotonicNanoseconds();
}

double ProfileScope::end() {
    if (section_ < 0) return 0.0;
    const int section = section_;
    // Cleared before the sum, so a second end without a new begin cannot count the same span
    // twice.
    section_ = -1;
    // Nanoseconds to milliseconds: a span of 2,500,000 ns adds 2.5. The return value is the
    // section's running total, not this span.
    profileTotals[section] += double(monotonicNanoseconds() - start_) / 1000000.0;
    return profileTotals[section];
}

// Works like snprintf: the return value is the full length without the terminator, even when the
// buffer is too small, so a result of size or more means the text was cut. Once used reaches size,
// the later calls get a null pointer and size 0 and only measure. A negative result from a section
// or the newline is passed straight back.
int formatProfileReport(char* out, size_t size, int frames) {
    if (out == nullptr || size == 0) return 0;
    // Zero or negative frame counts divide by one, so the report then shows the plain totals.
    const double n = frames < 1 ? 1.0 : double(frames);
    size_t used = 0;
    int total = std::snprintf(out, size, "perf     ");
    used = total < 0 ? 0 : size_t(total);
    for (int s = 0; s < kProfileSectionCount; ++s) {
        const int wrote = std::snprintf(used < size ? out + used : nullptr, used < size ? size - used : 0,
                                        " %s %.2f ms |", kProfileSectionNames[s], profileTotals[s] / n);
        if (wrote < 0) return wrote;
        used += size_t(wrote);
        total += wrote;
    }
    const int wrote = std::snprintf(used < size ? out + used : nullptr, used < size ? size - used : 0, "\n");
    return wrote < 0 ? wrote : total + wrote;
}
