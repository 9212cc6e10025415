// The census of a long session: the process's resident memory and the counts of
// what the World, the renderer and the sound engine hold, taken after each
// scenario of each round of the soak (selftests/scripts/soak_tests.cpp), and the
// rule that says whether memory levelled off from one round to the next.
//
//   SoakCensus c = takeSoakCensus(world);   // counts and resident memory now
//   std::string line = soakCensusLine("mapa 2", 3, c);
//   for (const std::string& f : soakRoundFailures(records, 2, 3, bound)) ...
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class World;

// ---------------------------------------------------------------------------
// Process memory
// ---------------------------------------------------------------------------
// Resident bytes of this process now (/proc/self/statm) and at its highest
// (/proc/self/status "VmHWM"); 0 where the system does not say.
uint64_t residentBytes();
uint64_t peakResidentBytes();
// Bytes the program's allocations hold now (the allocator's own figure: under
// the address sanitizer its count of live blocks, which leaves out its
// quarantine of freed ones, otherwise the C library's).
uint64_t heapBytes();

// ---------------------------------------------------------------------------
// Census
// ---------------------------------------------------------------------------
struct SoakCensus {
    double residentMiB = 0.0;  // when the census was taken
    double peakMiB = 0.0;      // the highest resident figure seen during the scenario
    double heapMiB = 0.0;      // the allocations' bytes when the census was taken
    // The World.
    int bodies = 0;
    int joints = 0;
    int objects = 0;
    int people = 0;
    int animals = 0;
    int vehicles = 0;
    // The renderer: every GL object the game made and did not delete, less the
    // weapon meshes, which are counted apart.
    int textures = 0;
    int glBuffers = 0;
    int meshes = 0;  // vertex arrays
    int framebuffers = 0;
    int retainedMeshKiB = 0;  // meshes a replay still keeps alive
    // The sound engine: voices and the buffers made at start-up; what grows to a
    // bound and what plays is counted apart.
    int soundBuffers = 0;
    int soundSources = 0;
    int soundsPlaying = 0;
    // Caches that are meant to grow, each to a bound of its own.
    int weaponMeshes = 0;      // at most one a weapon model
    int decodedSounds = 0;     // at most one a sound file
    int loopChannels = 0;      // at most one a looping sound
};

// Everything but peakMiB, which the caller follows through the scenario.
SoakCensus takeSoakCensus(const World& world);

// "<label> ronda <round>: residente=... MiB pico=... MiB cuerpos=... ..." (one line).
std::string soakCensusLine(const std::string& label, int round, const SoakCensus& c);

// Every count by its printed name, with whether it must come out equal for the
// same scenario in two rounds: the caches meant to grow may gain what a round
// used for the first time, up to their bound; the sounds playing when the census
// is taken are those the menu scene has just started.
struct SoakCount {
    const char* name;
    int value;
    bool equal;
};
std::vector<SoakCount> soakCounts(const SoakCensus& c);

// ---------------------------------------------------------------------------
// Rounds
// ---------------------------------------------------------------------------
struct SoakRecord {
    std::string label;  // the scenario, the same in every round
    int round = 0;      // from 1
    SoakCensus census;
};

// How much a scenario's memory may grow from one round to the next: later <=
// earlier * (1 + fraction) + slack, for the resident figure after it
// (slackMiB) and for the allocations' bytes (heapSlackMiB). The peak during
// play follows how that play went (a blast more or less, debris resting or not)
// and is reported, not held to the bound: what stays after the scenario is.
struct ResidentBound {
    double fraction = 0.03;
    double slackMiB = 0.0;
    double heapSlackMiB = 0.0;
};

// One text per breach of the rule, for every scenario of round `earlier` that
// round `later` has too: a count that must be equal and differs, a memory
// figure left after it above the bound. Empty when memory levelled off.
std::vector<std::string> soakRoundFailures(const std::vector<SoakRecord>& records, int earlier, int later,
                                           const ResidentBound& bound);

// The round's summary: the highest peak of its scenarios, and the growth of its
// last scenario's resident figure over the round before's (0 for round 1).
struct SoakRoundSummary {
    int round = 0;
    double peakMiB = 0.0;
    double residentMiB = 0.0;  // after its last scenario
    double growthPercent = 0.0;
};
std::vector<SoakRoundSummary> soakRoundSummaries(const std::vector<SoakRecord>& records);
