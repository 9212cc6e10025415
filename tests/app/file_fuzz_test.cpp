// A deterministic fuzz loop over the option-file and counter-file readers:
// random bytes, random lines built from the files' own words, and mutations
// of real files. No input may crash, hang or trip a sanitizer; whatever loads
// must respect the clamps and survive a save and a load unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/stats_store.h"
#include "voxel/WeaponModels.h"
#include "weapons/WeaponDefs.h"
#include "app_test_support.h"

namespace {

// FuzzInput draws from these words unless it is given others. Names with a missing, negative or
// very large number, such as o2_, o-1_2 and o9999999999_1, stand beside plain ones so that the
// parsing of name suffixes meets bad input too.
const char* const kWords[] = {
    "shadows", "vsync", "display", "fullscreen", "resW", "resH", "renderScale", "postfx", "bloom", "ssao",
    "fxaa", "wet", "sensitivity", "fov", "master", "sfx", "voices", "music", "gore", "weaponSkin",
    "language", "mutators", "swat0", "swat1", "swat2", "swat3", "swat", "pSkin", "pBoots", "outfit",
    "outfit0", "outfit3", "outfit-7", "outfit4", "o", "o0_0", "o3_15", "o3_16", "o-1_2", "o2_", "o9999999999_1",
    "robotSkin", "zombies", "controlsSeen", "damage", "immortal", "tips", "workshopNotice", "announcer",
    "shake", "bind_", "bind_fire", "bind2_fire", "bind2_", "bind_spawn_crowd", "bind_crouch", "bajas",
    "desafio_", "cabezas_arrancadas", "headshots",
};

// Chosen for number parsing: 1e400 is too large for a double and 1e-400 too small, 2147483648 and
// -2147483649 lie one step outside a 32-bit int, and " 5", "3abc" and "1.5e" are numbers only in
// part.
const char* const kValues[] = {
    "0", "1", "-1", "2", "3", "7", "0.5", "1e10", "-1e10", "1e400", "-1e400", "nan", "NAN", "inf",
    "-inf", "infinity", "0x1p4", "1e-400", "2147483648", "-2147483649", "999", "1008", "1000", " 5",
    "", "abc", "3abc", ".", "-", "+", "1.5e", "000000000000000000000000000000001",
};

// An array of characters and not a string literal, because it holds a zero byte in the middle.
// With one byte per element, sizeof is also the element count that pick() needs.
const char kSeparators[] = {'=', '\n', '\r', ' ', '\t', '\0', '#', '_', '\\', '\xff'};

// Words of weapon definition files: keys, drawing commands and their values.
const char* const kDefinitionWords[] = {
    "slot", "base", "name", "name_en", "desc_ru", "size", "voxel", "noise", "grip_right", "grip_left", "muzzle",
    "ads", "laser", "charging_handle", "ads_distance", "hold", "mag_size", "pellets", "sound", "allow_optic",
    "color A metal", "color B wood", "color A", "box 0 0 0", "box -2000000000 0 0 2000000000", "hole 0 0 0 9",
    "cyl z", "cyl x 1", "cyl y 1e30", "vox 1 1", "vox", "new", "rifle", "A", "B", "Z",
};
// 3e38 still fits a float while 1e39 does not. "%s%n" would matter if a quoted value were ever
// used as a printf format.
const char* const kDefinitionValues[] = {
    "0", "1", "-1", "2 2 2", "96 96 256", "97 1 1", "0.012", "1e39", "nan", "inf", "-inf", "2147483648",
    "-2147483649", "1 2 3", "1 2", "200 100 50", "3e38", "", "abc", "%s%n", "gangster", "1 1 1 A", "0 0 0 A",
};

// One generator feeds every choice, so a seed fixes the whole series of inputs and a failing round
// comes back on the next run. Adding, removing or reordering a pick() call changes all inputs
// after it.
class FuzzInput {
public:
    // Leaves the option-file words and values in place and joins them only with "=".
    explicit FuzzInput(unsigned seed) : rng_(seed) {}
    // Lines of other words; a word and its value are joined by "=" or a space.
    FuzzInput(unsigned seed, std::span<const char* const> words, std::span<const char* const> values)
        : rng_(seed), words_(words), values_(values), spaceJoins_(true) {}

    // Each of the three kinds of input has the same chance. The valid file is copied into
    // mutate(), so edits never add up from one round to the next.
    std::string next(const std::string& validFile) {
        switch (pick(3)) {
            case 0: return randomBytes();
            case 1: return randomLines();
            default: return mutate(validFile);
        }
    }

private:
    // Returns 0 to n - 1. n must be at least 1: for 0 the unsigned n - 1 wraps round to the
    // largest size_t, and the result would index far outside any list.
    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

    // The length is 0 to 699, so an empty file is among the inputs, and zero bytes can stand
    // anywhere in the text.
    std::string randomBytes() {
        std::string text(pick(700), '\0');
        for (char& c : text) c = static_cast<char>(pick(256));
        return text;
    }

    // Builds 0 to 39 lines that look nearly right. Each part of a line is left out or spoiled now
    // and then, so the input gets past the first checks of a reader more often than random bytes
    // do.
    std::string randomLines() {
        std::string text;
        const size_t lines = pick(40);
        for (size_t i = 0; i < lines; ++i) {
            if (pick(8) == 0) text += kSeparators[pick(sizeof(kSeparators))];
            text += words_[pick(words_.size())];
            // One line in ten gets no joiner, so "vsync" and "1" become "vsync1". The second
            // pick() is drawn only when spaces are allowed.
            if (pick(10) != 0) text += spaceJoins_ && pick(2) == 0 ? ' ' : '=';
            text += values_[pick(values_.size())];
            // About one line in twelve grows a tail of up to 399 characters, for readers that
            // assume short lines.
            if (pick(12) == 0) text += std::string(pick(400), 'x');
            // A missing line end glues the next word to this value, or leaves the file without a
            // final newline.
            if (pick(10) != 0) text += '\n';
        }
        return text;
    }

    std::string mutate(std::string text) {
        const size_t edits = 1 + pick(8);
        // Erasing can use up the text before all 1 to 8 edits are done. The empty check then ends
        // the loop, since pick(0) is not allowed.
        for (size_t i = 0; i < edits && !text.empty(); ++i) {
            const size_t at = pick(text.size());
            switch (pick(3)) {
                case 0: text[at] = static_cast<char>(pick(256)); break;
                // Asks for 1 to 6 characters; erase() stops at the end of the string when fewer
                // are left.
                case 1: text.erase(at, 1 + pick(6)); break;
                default: text.insert(at, 1, kSeparators[pick(sizeof(kSeparators))]); break;
            }
        }
        return text;
    }

    std::mt19937 rng_;
    // The spans only refer to the word lists, so a list passed to the constructor must outlive
    // this object. The ones used here are all static arrays.
    std::span<const char* const> words_{kWords};
    std::span<const char* const> values_{kValues};
    bool spaceJoins_ = false;
};

// The last check covers options for which only a finite value is required here, not a range. NaN
// also fails the range checks, because every comparison with it is false.
void expectSettingsInRange(const Settings& s) {
    EXPECT_GE(s.display, 0);
    EXPECT_LE(s.display, 2);
    EXPECT_GE(s.renderScale, 0.25f);
    EXPECT_LE(s.renderScale, 1.0f);
    EXPECT_GE(s.gore, 0);
    EXPECT_LE(s.gore, 3);
    EXPECT_GE(s.damage, 0);
    EXPECT_LE(s.damage, 1);
    EXPECT_GE(s.shake, 0.0f);
    EXPECT_LE(s.shake, 1.0f);
    for (float v : {s.sensitivity, s.fov, s.master, s.sfx, s.voices, s.music}) EXPECT_TRUE(std::isfinite(v));
}

}  // namespace

TEST(FileFuzz, OptionFileReadersTakeAnyInput) {
    ScratchFolder folder;
    Settings reference;
    reference.outfitUsed[2] = true;
    reference.save(folder.file("reference.ini"));
    const std::string validDisplay = readText(folder.file("reference.ini"));
    // save() puts the profile next to the named file under the fixed name profile.ini. It is read
    // here because the loop overwrites that file with fuzzed text.
    const std::string validProfile = readText(folder.file("profile.ini"));

    FuzzInput input(20261214);
    // A folder of its own, because the fixed profile name would otherwise make a save replace the
    // fuzzed profile.
    std::filesystem::create_directory(folder.file("out"));
    for (int round = 0; round < 1500; ++round) {
        writeText(folder.file("settings.ini"), input.next(validDisplay));
        writeText(folder.file("profile.ini"), input.next(validProfile));
        Settings s;
        // Bad content is no reason for load() to fail; it must still return true and leave usable
        // settings.
        ASSERT_TRUE(s.load(folder.file("settings.ini")));
        expectSettingsInRange(s);
        // Only every tenth round goes on to the save and load cycle: 0, 10, 20 and so on, 150 of
        // the 1500.
        if (round % 10 != 0) continue;

        // What loaded is stable: saved and loaded again, then saved again, the
        // files are identical.
        ASSERT_TRUE(s.save(folder.file("out/settings.ini")));
        // Both texts must be read before the second save, which writes to the same paths.
        const std::string firstDisplay = readText(folder.file("out/settings.ini"));
        const std::string firstProfile = readText(folder.file("out/profile.ini"));
        Settings again;
        ASSERT_TRUE(again.load(folder.file("out/settings.ini")));
        ASSERT_TRUE(again.save(folder.file("out/settings.ini")));
        EXPECT_EQ(readText(folder.file("out/settings.ini")), firstDisplay) << "round " << round;
        EXPECT_EQ(readText(folder.file("out/profile.ini")), firstProfile) << "round " << round;
        // Reached only in the rounds that save, so a range failure in round 3 ends the test at
        // round 10.
        if (HasFailure()) return;
    }
}

TEST(FileFuzz, CounterFileReaderTakesAnyInput) {
    ScratchFolder folder;
    StatsStore reference;
    reference.set("bajas", 120);
    reference.set("cabezas_arrancadas", 1234567);
    reference.set("desafio_katana", 1);
    // The fraction here and the seven digits above show up a writer that rounds: six significant
    // digits would turn 1234567 into 1234570.
    reference.set("oleada_max", 0.25);
    reference.save(folder.file("reference.ini"));
    const std::string valid = readText(folder.file("reference.ini"));

    FuzzInput input(424242);
    for (int round = 0; round < 1500; ++round) {
        writeText(folder.file("stats.ini"), input.next(valid));
        StatsStore store;
        ASSERT_TRUE(store.load(folder.file("stats.ini")));
        for (const auto& [name, value] : store.counters()) {
            // Names and values that could not be written and read back must be dropped while
            // loading, or the comparison after the save would not hold.
            EXPECT_TRUE(StatsStore::isWritableName(name));
            EXPECT_TRUE(std::isfinite(value));
        }
        if (round % 10 != 0) continue;

        ASSERT_TRUE(store.save(folder.file("out.ini")));
        StatsStore again;
        ASSERT_TRUE(again.load(folder.file("out.ini")));
        // The loop below looks up only the names of the first store, so a name that appears only
        // after reloading is caught by the size alone.
        ASSERT_EQ(again.counters().size(), store.counters().size()) << "round " << round;
        for (const auto& [name, value] : store.counters()) {
            // Exact equality is meant: the file has to hold enough digits to give back the same
            // number.
            EXPECT_EQ(again.get(name), value) << name;
        }
        if (HasFailure()) return;
    }
}

TEST(FileFuzz, WeaponDefinitionParserTakesAnyInput) {
    // Mutations of an exported built-in weapon and of a small hand-written one.
    VoxelModel rifle;
    buildWeaponTypeModel(rifle, 2);
    const std::string exported = weaponFileText(rifle, "rifle", glm::vec3(2, 3.5f, 36), glm::vec3(2, 6, 16), glm::vec3(2, 1, 26));
    const std::string written =
        "slot = new\nbase = sniper\nname = Largo\nvoxel = 0.012\nsize = 6 8 40\ncolor A metal 0.2 0.2 0.2\n"
        "color B wood 150 90 40\nbox 1 2 0 4 5 30 A\ncyl z 2.5 4 1.5 0 10 B\nhole 2 3 5 3 4 25\nvox 0 0 39 B\n"
        "grip_right = 2 2 28\nmuzzle = 2 4 0\nmag_size = 7\n";
    FuzzInput input(9102, kDefinitionWords, kDefinitionValues);
    for (int round = 0; round < 1500; ++round) {
        // The text alternates every round and the parser's flag is set every third, so within six
        // rounds both texts are parsed with the flag on and off.
        const std::string text = input.next(round % 2 == 0 ? exported : written);
        WeaponDef def;
        const bool parsed = parseWeaponDefText(text, def, round % 3 == 0);
        // The list may hold one entry more than the limit.
        EXPECT_LE(def.messages.size(), kMaxDefMessages + 1);
        EXPECT_LE(def.model.nx, kMaxDefGridX);
        EXPECT_LE(def.model.ny, kMaxDefGridY);
        EXPECT_LE(def.model.nz, kMaxDefGridZ);
        // Checked for failed parses as well: the stored count must match the grid whatever state
        // the parser stopped in.
        EXPECT_EQ(def.voxelCount, def.model.countSolid());
        EXPECT_TRUE(std::isfinite(def.model.voxelSize));
        // A rejected definition only needs a finite voxel size; an accepted one needs a positive
        // size too.
        if (parsed) {
            EXPECT_GT(def.model.voxelSize, 0.0f);
        }
        for (int p = 0; p < kDefPointCount; ++p)
            for (int axis = 0; axis < 3; ++axis) EXPECT_TRUE(std::isfinite(def.pointAt(p)[axis]));
        EXPECT_TRUE(std::isfinite(def.ads_distance));
        // What a message quotes of the file is escaped: every message prints as it is.
        for (const std::string& message : def.messages) EXPECT_EQ(escapedText(message), message);
        // The cast matters where char is signed: the bytes of Cyrillic text in UTF-8 would be
        // negative there and count as control characters.
        for (const std::string* text : {&def.name, &def.desc, &def.name_ru})
            for (const char c : *text) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20);
        if (HasFailure()) return;
    }
}
