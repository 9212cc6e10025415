// The soak's rule between two rounds: every count that must come out equal for
// the same scenario does, the caches meant to grow may grow, and memory stays
// within its bound; and the rounds' summary.
#include "selftests/soak_census.h"
#include "world/FreedMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

SoakCensus census(double resident, double heap) {
    SoakCensus c;
    c.residentMiB = resident;
    c.peakMiB = resident + 10.0;
    c.heapMiB = heap;
    c.bodies = 742;
    c.objects = 337;
    c.glBuffers = 1490;
    c.meshes = 759;
    c.textures = 12;
    c.soundSources = 1628;
    return c;
}

std::vector<SoakRecord> twoRounds(const SoakCensus& second, const SoakCensus& third) {
    return {
        {"mapa 2", 2, second},
        {"mapa 7 oleadas", 2, census(400.0, 250.0)},
        {"mapa 2", 3, third},
        {"mapa 7 oleadas", 3, census(400.0, 250.0)},
    };
}

}  // namespace

TEST(SoakRounds, EqualCountsAndMemoryWithinTheBoundLevelOff) {
    const ResidentBound bound{0.03, 0.0, 0.0};
    SoakCensus later = census(400.0 * 1.029, 250.0 * 1.029);
    later.peakMiB = (400.0 + 10.0) * 1.029;
    EXPECT_TRUE(soakRoundFailures(twoRounds(census(400.0, 250.0), later), 2, 3, bound).empty());
}

TEST(SoakRounds, EachBreachIsNamedWithItsScenarioAndFigures) {
    struct Case {
        const char* what;
        void (*change)(SoakCensus&);
        const char* expected;  // the one failure, empty for none
    };
    const Case cases[] = {
        {"a body kept", [](SoakCensus& c) { c.bodies += 1; }, "mapa 2: cuerpos 742 -> 743"},
        {"a mesh kept", [](SoakCensus& c) { c.meshes += 1; }, "mapa 2: mallas 759 -> 760"},
        {"a texture kept", [](SoakCensus& c) { c.textures += 1; }, "mapa 2: texturas 12 -> 13"},
        {"a voice kept", [](SoakCensus& c) { c.soundSources += 2; }, "mapa 2: fuentes 1628 -> 1630"},
        {"resident above 3 %", [](SoakCensus& c) { c.residentMiB = 412.5; }, "mapa 2: residente 400.0 -> 412.5 MiB"},

        {"allocations above 3 %", [](SoakCensus& c) { c.heapMiB = 258.0; }, "mapa 2: monton 250.0 -> 258.0 MiB"},
        // Caches meant to grow gain what a round used first, and what plays comes and goes.
        {"a weapon model drawn the first time", [](SoakCensus& c) { c.weaponMeshes += 1; }, ""},
        {"a sound decoded at its first play", [](SoakCensus& c) { c.decodedSounds += 3; }, ""},
        {"a loop channel made", [](SoakCensus& c) { c.loopChannels += 1; }, ""},
        {"a sound still playing", [](SoakCensus& c) { c.soundsPlaying += 1; }, ""},
        {"less memory", [](SoakCensus& c) { c.residentMiB = 300.0; c.heapMiB = 100.0; }, ""},
        // The peak during play follows the play; what stays after it is held.
        {"a higher peak during play", [](SoakCensus& c) { c.peakMiB = 425.0; }, ""},
    };
    const ResidentBound bound{0.03, 0.0, 0.0};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SoakCensus later = census(400.0, 250.0);
        k.change(later);
        const std::vector<std::string> failures =
            soakRoundFailures(twoRounds(census(400.0, 250.0), later), 2, 3, bound);
        if (std::string(k.expected).empty()) {
            EXPECT_TRUE(failures.empty()) << failures.front();
        } else {
            ASSERT_EQ(failures.size(), 1u);
            EXPECT_EQ(failures[0], k.expected);
        }
    }
}

TEST(SoakRounds, TheSlackAddsToTheFractionAndOnlyTheNamedRoundsAreCompared) {
    const ResidentBound sanitizer{0.03, 64.0, 8.0};
    SoakCensus later = census(400.0 * 1.03 + 63.0, 250.0 * 1.03 + 7.5);
    EXPECT_TRUE(soakRoundFailures(twoRounds(census(400.0, 250.0), later), 2, 3, sanitizer).empty());
    later.heapMiB = 250.0 * 1.03 + 8.5;
    EXPECT_EQ(soakRoundFailures(twoRounds(census(400.0, 250.0), later), 2, 3, sanitizer).size(), 1u);

    // Round 1 builds what later rounds reuse: it is never held against round 2
    // unless asked, and a scenario missing from the later round is not compared.
    std::vector<SoakRecord> records = twoRounds(census(400.0, 250.0), census(400.0, 250.0));
    records.insert(records.begin(), SoakRecord{"mapa 2", 1, census(100.0, 50.0)});
    records.push_back(SoakRecord{"workshop", 2, census(400.0, 250.0)});
    EXPECT_TRUE(soakRoundFailures(records, 2, 3, ResidentBound{}).empty());
    EXPECT_FALSE(soakRoundFailures(records, 1, 2, ResidentBound{}).empty());
}

TEST(SoakRounds, SummaryGivesEachRoundsPeakAndTheGrowthOfItsLastFigure) {
    std::vector<SoakRecord> records;
    const double resident[3][2] = {{300.0, 400.0}, {410.0, 420.0}, {415.0, 420.0 * 1.01}};
    for (int round = 1; round <= 3; ++round) {
        for (int step = 0; step < 2; ++step) {
            SoakCensus c = census(resident[round - 1][step], 100.0);
            c.peakMiB = c.residentMiB + (step == 0 ? 50.0 : 5.0);
            records.push_back({step == 0 ? "a" : "b", round, c});
        }
    }
    const std::vector<SoakRoundSummary> rounds = soakRoundSummaries(records);
    ASSERT_EQ(rounds.size(), 3u);
    EXPECT_DOUBLE_EQ(rounds[0].peakMiB, 405.0);
    EXPECT_DOUBLE_EQ(rounds[0].growthPercent, 0.0);
    EXPECT_DOUBLE_EQ(rounds[1].peakMiB, 460.0);
    EXPECT_NEAR(rounds[1].growthPercent, 5.0, 1e-9);
    EXPECT_NEAR(rounds[2].growthPercent, 1.0, 1e-9);
}

TEST(SoakCensusLine, NamesEveryCountOnOneLine) {
    SoakCensus c = census(432.1, 250.5);
    c.weaponMeshes = 3;
    const std::string line = soakCensusLine("mapa 19 dios", 2, c);
    EXPECT_EQ(line.rfind("mapa 19 dios ronda 2: residente=432.1 MiB pico=442.1 MiB monton=250.5 MiB cuerpos=742 ", 0),
              0u)
        << line;
    EXPECT_NE(line.find(" mallas=759 "), std::string::npos);
    EXPECT_NE(line.find(" armas=3 "), std::string::npos);
    EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST(ProcessMemory, ResidentPeakAndAllocationsAnswerForThisProcess) {
    const uint64_t resident = residentBytes();
    EXPECT_GT(resident, 1u << 20);
    EXPECT_GE(peakResidentBytes(), resident / 2);  // sampled apart: the peak may lag a page or two
    const uint64_t before = heapBytes();
    std::vector<char> block(32u << 20, 1);
    EXPECT_GE(heapBytes(), before + (30u << 20));
    EXPECT_GE(residentBytes(), resident + (24u << 20)) << "the block was touched";
    EXPECT_EQ(block[12345], 1);
}

// What a worker thread freed among blocks still in use (as a map's row and
// chunk workers leave it) stays with the allocator until it is handed back;
// then the resident figure falls. The address sanitizer's allocator keeps its
// pages by design.
TEST(FreedMemory, HolesAWorkerLeftGoBackToTheSystem) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator keeps its pages";
#else
    constexpr size_t kBlock = 64u << 10, kBlocks = 1024;  // 64 MiB below the allocator's mmap threshold
    std::vector<std::unique_ptr<char[]>> blocks;
    std::thread worker([&blocks] {
        for (size_t i = 0; i < kBlocks; ++i) {
            blocks.emplace_back(new char[kBlock]);
            std::memset(blocks.back().get(), 1, kBlock);
        }
        for (size_t i = 0; i < kBlocks; i += 2) blocks[i].reset();  // every other one freed
    });
    worker.join();
    const uint64_t kept = residentBytes();
    returnFreedMemory();
    EXPECT_LT(residentBytes() + (24u << 20), kept) << "the 32 MiB of holes went back";
#endif
}
