// Defaults every unit-test process runs with, whether started by ctest, by
// scripts/test or by hand: the null audio driver (no sound card), fixed frame
// steps, and where the source tree is. Values already set are kept.
#include <cstdlib>

namespace {
struct TestEnvironment {
    TestEnvironment() {
        setenv("ALSOFT_DRIVERS", "null", 0);
        setenv("TS_FIXED_STEP", "1", 0);
#ifdef TS_SOURCE_DIR
        setenv("TS_SOURCE_DIR", TS_SOURCE_DIR, 0);
#endif
    }
};
const TestEnvironment kEnvironment;
}  // namespace
