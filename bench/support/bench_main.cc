// The entry of every benchmark program: Google Benchmark's own, except that the
// game's log lines ("Terreno: ...", "Ragdoll: ...", printed to standard output by
// the code being measured) go to a log file instead of into the result table,
// and a headless map build meshes every chunk anew each time, as a player's game
// does, instead of taking the previous iteration's results.
//
//   bench_terrain [benchmark flags]       table on standard output, game log in
//                                         $TS_BENCH_LOG (default bench_terrain.log)
//
// --benchmark_out=FILE --benchmark_out_format=json writes the results as JSON too.
// (".cc" keeps this file out of the benchmark programs' own sources.)
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ext/stdio_filebuf.h>
#include <iostream>
#include <string>

#include <unistd.h>

#include "terrain/ChunkBuildReuse.h"

namespace {

std::string defaultLogName(const char* argv0) {
    std::string name = argv0 ? argv0 : "bench";
    const size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name = name.substr(slash + 1);
    return name + ".log";
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    setChunkBuildReuse(false);

    // The table keeps the original standard output; everything else printed to
    // standard output from here on lands in the log.
    std::fflush(stdout);
    std::cout.flush();
    const int tableFd = dup(STDOUT_FILENO);
    const char* env = std::getenv("TS_BENCH_LOG");
    const std::string logPath = env && *env ? env : defaultLogName(argc > 0 ? argv[0] : nullptr);
    if (tableFd < 0 || !std::freopen(logPath.c_str(), "w", stdout)) {
        std::fprintf(stderr, "bench: could not open the log %s; the log goes with the table\n", logPath.c_str());
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }
    // A stream over the kept descriptor itself: reopening it by name would start a
    // file over from the beginning.
    __gnu_cxx::stdio_filebuf<char> tableBuffer(tableFd, std::ios::out);
    std::ostream table(&tableBuffer);
    // Colour only for a terminal: the table often goes to a file or a pipe.
    const auto options = isatty(tableFd) ? benchmark::ConsoleReporter::OO_ColorTabular : benchmark::ConsoleReporter::OO_Tabular;
    benchmark::ConsoleReporter reporter(options);
    reporter.SetOutputStream(&table);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    table.flush();
    return 0;
}
