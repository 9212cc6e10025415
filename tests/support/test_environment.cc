// Defaults every unit-test process runs with, whether started by ctest, by
// scripts/test or by hand: the null audio driver (no sound card), fixed frame
// steps, the software rasteriser in the calling thread (each test process is one
// processor to ctest, so parallel runs never oversubscribe the cores), and where
// the source tree is. Values already set are kept.
//
// Every test also starts from the process-wide state a fresh program has, so it
// passes alone, after any other test and in any order (ctest runs one test per
// process; a test program run whole or shuffled runs them all in one):
// - the game's random generator at its start value, whatever earlier tests drew;
// - Spanish, the language a run starts in (applying default settings switches
//   to the locale's, which changes every text a test compares);
// - the weapon table with its built-in rows only, the weapons folder's
//   definitions applied again by the next World set-up.
#include <cstdlib>

#include <gtest/gtest.h>

#include "app/localization.h"
#include "voxel/Random.h"
#include "weapons/WeaponDefs.h"

namespace {

class FreshProcessState final : public ::testing::EmptyTestEventListener {
public:
    // Before a suite's shared set-up as well as before each of its tests.
    void OnTestSuiteStart(const ::testing::TestSuite&) override { reset(); }
    void OnTestStart(const ::testing::TestInfo&) override { reset(); }

private:
    static void reset() {
        rng() = kGameRandomStart;
        setLanguage(kLanguageSpanish);
        forgetWeaponDefinitions();
    }
};

struct TestEnvironment {
    TestEnvironment() {
        setenv("ALSOFT_DRIVERS", "null", 0);
        setenv("TS_FIXED_STEP", "1", 0);
        setenv("LP_NUM_THREADS", "0", 0);
#ifdef TS_SOURCE_DIR
        setenv("TS_SOURCE_DIR", TS_SOURCE_DIR, 0);
#endif
        // The listeners own what is appended.
        ::testing::UnitTest::GetInstance()->listeners().Append(new FreshProcessState);
    }
};
const TestEnvironment kEnvironment;

}  // namespace
