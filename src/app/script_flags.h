// The 121 inline scenario script flags of the shell, as one table of names.
//
// A flag is named in code by its command-line text: `ScriptFlagId("--walktest")`
// (or any function taking a ScriptFlagId, e.g. `cl.scripts.has("--walktest")`)
// is checked at compile time, so a misspelt flag does not build. Run-time lookup
// of an argument goes through `findScriptFlag`.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

inline constexpr std::size_t kScriptFlagCount = 121;

// Alphabetical, as the command line documents them; the index is the flag's id.
inline constexpr std::array<std::string_view, kScriptFlagCount> kScriptFlagNames = {
    "--abomtest", "--adstest", "--agonytest", "--alarmtest", "--ammotest", "--arenatest",
    "--atttest", "--autotest", "--balancetest", "--banktest", "--barrtest", "--behaviortest",
    "--biketest", "--birdtest", "--bloodguntest", "--bloodraintest", "--blunttest", "--bodytest",
    "--boomtest", "--bulletcamtest", "--cartest", "--casingtest", "--challengetest", "--citytest",
    "--covertest", "--crawltest", "--damagetest", "--demotest", "--digtest", "--disclaimertest",
    "--divetest", "--dmgtest", "--dogtest", "--doortest", "--dronenight", "--dronetest",
    "--editortest", "--envtest", "--evactest", "--facetest", "--factiontest", "--feeltest",
    "--firetest", "--fliestest", "--foresttest", "--freezetest", "--gastest", "--gfxtest",
    "--godtest", "--grindtest", "--groundtest", "--gunpreview", "--harpoontest", "--headtest",
    "--helitest", "--holetest", "--hospitaltest", "--impacttest", "--juggtest", "--keyart",
    "--keystest", "--knifetest", "--labtest", "--lasertest", "--mapbig", "--maptest", "--meleetest",
    "--menutest", "--meteortest", "--minetest", "--movetest", "--nadetest", "--nighttest",
    "--nvtest", "--phototest", "--plasertest", "--polishtest", "--printtest", "--quaketest",
    "--racetest", "--ragtest", "--raidtest", "--railtest", "--recoiltest", "--reloadtest",
    "--reporttest", "--risetest", "--robotcity", "--robottest", "--sawtest", "--scopetest",
    "--shieldtest", "--shoptest", "--smoketest", "--snowtest", "--soldiertest", "--splattest",
    "--squadtest", "--staggertest", "--statstest", "--stealthtest", "--sticktest", "--stomptest",
    "--striketest", "--swimtest", "--tanktest", "--tornadotest", "--touchtest", "--tptest",
    "--turrettest", "--voicetest", "--walktest", "--walltest", "--wantedtest", "--watertest",
    "--wavestest", "--weapontest", "--workshoptest", "--woundtest", "--zombietest",
    "--zspecialtest",
};

struct ScriptFlagId {
    int index = 0;

    // Compile-time lookup by name; an unknown name is a build error.
    template <std::size_t N>
    consteval ScriptFlagId(const char (&name)[N]) : index(indexOf(std::string_view(name, N - 1))) {}

    static constexpr ScriptFlagId fromIndex(int i) { return ScriptFlagId(i, 0); }
    std::string_view name() const { return kScriptFlagNames[static_cast<std::size_t>(index)]; }
    constexpr bool operator==(const ScriptFlagId&) const = default;

private:
    constexpr ScriptFlagId(int i, int) : index(i) {}

    static consteval int indexOf(std::string_view name) {
        for (std::size_t i = 0; i < kScriptFlagCount; ++i) {
            if (kScriptFlagNames[i] == name) return static_cast<int>(i);
        }
        unknownScriptFlag();  // not a constant expression: stops the build
        return -1;
    }
    static void unknownScriptFlag() {}
};

// Index of the flag equal to the whole argument, or -1.
int findScriptFlag(std::string_view arg);

// One bool per script flag.
struct ScriptFlags {
    std::array<bool, kScriptFlagCount> on{};

    bool has(ScriptFlagId id) const { return on[static_cast<std::size_t>(id.index)]; }
    void set(ScriptFlagId id) { on[static_cast<std::size_t>(id.index)] = true; }
    bool any() const;
};
