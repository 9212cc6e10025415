// Defaults every unit-test process runs with, whether started by ctest, by
// scripts/test or by hand: the null audio driver (no sound card), fixed frame
// steps, the software rasteriser in the calling thread (each test process is one
// processor to ctest, so parallel runs never oversubscribe the cores), and where
// the source tree is. Values already set are kept.
#include <cstdlib>

namespace {
struct TestEnvironment {
    TestEnvironment() {
        setenv("ALSOFT_DRIVERS", "null", 0);
        setenv("TS_FIXED_STEP", "1", 0);
        setenv("LP_NUM_THREADS", "0", 0);
#ifdef TS_SOURCE_DIR
        setenv("TS_SOURCE_DIR", TS_SOURCE_DIR, 0);
#endif
    }
};
const TestEnvironment kEnvironment;
}  // namespace
