// The whole soak in one process: the game itself, started on "--soakrun" in a
// scratch folder, goes from the main menu through every map kind and the modes
// each offers, both editors, a replay and the Workshop browser, three rounds of
// 5 s of play each (see selftests/scripts/soak_tests.cpp). One iteration; its
// lines (a census after each scenario of each round) go to the log.
//
// It runs at the scenario look (320 x 180, no multisampling, shadows, ambient
// occlusion or bloom; TS_SOAK_LOOK=player keeps a player's defaults instead).
// On the software rasteriser the GL objects' memory is the process's own: at a
// player's 1600 x 900 its frame buffers come and go between two censuses of the
// same scenario (about 44 MB either way), which would hide a 3 % growth; the
// game's own allocations are the same at both looks.
//
// Counters:
//   peak_MiB           the highest resident memory of the run
//   round_<n>_MiB      resident memory after round n's last scenario
//   growth_<n>_pct     its growth over round n - 1
//   worst_map_pct      the largest growth of one scenario's resident figure from
//                      round 2 to round 3 (the soak holds it to 3 %)
//   failures           breaches of the soak's rule (0 when memory levelled off)
//   exit_code          the game's (1 when the rule was breached)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "app/app.h"
#include "selftests/scripts/soak_tests.h"

namespace {

void BM_SoakThreeRounds(benchmark::State& state) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path home = fs::current_path(ec);
    char pattern[] = "/tmp/ts_soak_XXXXXX";
    const char* scratch = mkdtemp(pattern);
    if (scratch == nullptr || chdir(scratch) != 0) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const char* look = std::getenv("TS_SOAK_LOOK");
    if (look == nullptr || std::string(look) != "player") {
        std::FILE* settings = std::fopen("settings.ini", "w");
        if (settings != nullptr) {
            std::fputs("shadows=0\nssao=0\nbloom=0\n", settings);
            std::fclose(settings);
        }
        setenv("TS_WINDOW", "320x180", 0);
        setenv("TS_WINDOW_SAMPLES", "0", 0);
    }
    setenv("TS_FIXED_STEP", "1", 1);
    setenv("ALSOFT_DRIVERS", "null", 0);
    // What a drawn frame makes once (the rain's mask, a weapon's model) is made in
    // round 1 when one frame in 30 is drawn; one in 300 may first draw it later.
    setenv("TS_DRAW_EVERY", "30", 0);
    // The rasteriser in the calling thread, as in every test run: its worker
    // threads' own memory comes and goes with what they drew last, a noise of
    // up to a hundred megabytes between two censuses of the same scenario.
    setenv("LP_NUM_THREADS", "0", 0);
    int exitCode = 0;
    for (auto _ : state) {
        char program[] = "tessaranth";
        char flag[] = "--soakrun";
        char out[] = "out";
        char* argv[] = {program, flag, out, nullptr};
        exitCode = runApp(3, argv);
    }
    if (chdir(home.c_str()) != 0) std::fprintf(stderr, "bench: could not return to %s\n", home.c_str());
    fs::remove_all(scratch, ec);

    const std::vector<SoakRecord>& records = soakRecords();
    if (records.empty()) {
        state.SkipWithError("the soak took no census");
        return;
    }
    double peak = 0.0;
    for (const SoakRecord& r : records) peak = std::max(peak, r.census.peakMiB);
    state.counters["peak_MiB"] = peak;
    for (const SoakRoundSummary& round : soakRoundSummaries(records)) {
        state.counters["round_" + std::to_string(round.round) + "_MiB"] = round.residentMiB;
        if (round.round > 1) state.counters["growth_" + std::to_string(round.round) + "_pct"] = round.growthPercent;
    }
    double worst = 0.0;
    for (const SoakRecord& later : records) {
        if (later.round != 3) continue;
        for (const SoakRecord& before : records) {
            if (before.round != 2 || before.label != later.label || before.census.residentMiB <= 0.0) continue;
            worst = std::max(worst, 100.0 * (later.census.residentMiB / before.census.residentMiB - 1.0));
        }
    }
    state.counters["worst_map_pct"] = worst;
    // A breach of the soak's rule fails the game's run (its exit code) and is
    // counted here; the figures are reported either way.
    state.counters["failures"] = double(soakRoundFailures(records, 2, 3, ResidentBound{}).size());
    state.counters["exit_code"] = exitCode;
}
BENCHMARK(BM_SoakThreeRounds)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
