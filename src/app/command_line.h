// What the command line makes of a run, read as a pure function of argv.
//
// The shell calls `parseCommandLine` once at start-up and then acts on the record
// in this order: the two run-and-exit tools (`exportGuns`, then `audioTest`), the
// test-run preparation (`prepareTestRun`: unbuffered output and the output folder),
// and, once the settings are loaded, `lang` when it is not -1.
//
// The passes read the whole argument list each, in a fixed order, and a later pass
// never undoes what an earlier one decided; flags are compared with whole arguments,
// exactly; anything no pass knows is ignored.
#pragma once

#include "app/script_flags.h"

#include <cstdint>
#include <string>

struct ScenarioTest;

struct CommandLine {
    // Pass 1: "--exportguns <folder>" writes the built-in weapons and exits.
    bool exportGuns = false;
    std::string exportDir;

    // Pass 2: "--audiotest" prints a loudness check and exits.
    bool audioTest = false;

    // Pass 3: "--waves" starts the World in wave mode (not a test run by itself).
    bool waves = false;

    // Pass 4: the last argument naming a registered scenario test.
    const ScenarioTest* registered = nullptr;

    // Pass 5: the inline script flags ("--robotcity" also sets "--robottest").
    ScriptFlags scripts;

    // Passes 4 and 5: the argument after the last recognised test flag.
    std::string outDir = ".";

    // Pass 6: any script flag or a registered test.
    bool testRun = false;

    // "--lang" pass: -1 when not given (the loaded setting stays), else
    // 0 Spanish, 1 English ("en"), 2 Russian ("ru"); the last one wins.
    int lang = -1;

    // "--gunpreview <folder> <weapon>": the weapon name, empty when not given.
    std::string gunPreviewWeapon;
};

CommandLine parseCommandLine(int argc, const char* const* argv);

// Test runs only: standard output without any buffering, then the output folder
// created with its missing parents. Returns false when the folder cannot be made
// (reported on standard error; the run goes on and its captures will fail).
bool prepareTestRun(const CommandLine& cl);

// Starting counter of the looks-only random source in a test run:
// "TS_FX_SEED" as a whole number, decimal or "0x" hexadecimal. Anything else,
// and every normal run, starts at 0. A scenario whose printed lines change with
// it lets a spark, a blood drop or a puff decide something that happens.
uint64_t testLooksSeed(bool testRun, const char* env);

// Window size of a test run: "TS_WINDOW" as "<width>x<height>" (each 64..3840)
// makes scenario runs draw a small window on a software renderer; anything else,
// and every normal run, keeps the 1600 x 900 window.
struct WindowSize {
    int width = 1600;
    int height = 900;
};
WindowSize testWindowSize(bool testRun, const char* env);

// Multisampling of a test run's window: "TS_WINDOW_SAMPLES" as a whole number
// 0..16 (the scenario look asks for 0: on a software renderer a multisampled
// window costs a third of a second to open); anything else, and every normal
// run, asks for 4x (a display without it falls back to none).
int testWindowSamples(bool testRun, const char* env);

// Frames a fixed-step test run draws besides its pictures: "TS_DRAW_EVERY" as a
// whole number 1..100000 draws one frame in that many (a long run that pictures
// only a few moments draws little else); anything else, and every normal run,
// gives 0 (the usual test interval).
int testDrawInterval(bool testRun, const char* env);

// Creates `dir` and its missing parents; true when it exists as a folder afterwards.
bool ensureOutputFolder(const std::string& dir);
