// The options record and its two files: defaults, the exact written form,
// round trips, read rules and clamps, damaged files, atomic saves and the
// apply step.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/input_actions.h"
#include "app/settings.h"
#include "app/settings_apply.h"
#include "app_test_support.h"

namespace {

// Checks the options record from file text to live effect, mostly by writing settings.ini and
// profile.ini in a scratch folder, loading them and comparing the fields. loadProfile covers the
// reading side, while expectSameRecord compares two records field by field. Callers pass the
// display file's path, and the profile is found beside it. The apply tests use no files: an
// ApplyRecorder takes the place of the world and the audio and notes what reaches it. They also
// touch process-wide state, TS_MUTE and the live binding table, and reset the latter at the end.
int countLines(const std::string& text, const std::string& prefix) {
    int count = 0;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        // A last line without a line end still counts: substr then takes the rest of the text.
        const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (line.compare(0, prefix.size(), prefix) == 0) ++count;
        if (end == std::string::npos) break;
        // After a closing line end this equals the text's size, so the loop stops without counting
        // an empty last line.
        at = end + 1;
    }
    return count;
}

// Loads a profile written by the test into a fresh record.
Settings loadProfile(const ScratchFolder& folder, const std::string& profile, const std::string& display = "") {
    // With no display text settings.ini is not created at all, so the load runs on the profile
    // alone.
    if (!display.empty()) writeText(folder.file("settings.ini"), display);
    writeText(folder.file("profile.ini"), profile);
    Settings s;
    s.load(folder.file("settings.ini"));
    return s;
}

// Floats are compared within a few units in the last place, so callers must use values that
// survive the written decimals. A field added to the record needs a line here, or the round-trip
// test will not notice that it is lost.
void expectSameRecord(const Settings& a, const Settings& b) {
    EXPECT_EQ(a.shadows, b.shadows);
    EXPECT_EQ(a.vsync, b.vsync);
    EXPECT_EQ(a.display, b.display);
    EXPECT_EQ(a.resW, b.resW);
    EXPECT_EQ(a.resH, b.resH);
    EXPECT_FLOAT_EQ(a.renderScale, b.renderScale);
    EXPECT_EQ(a.postfx, b.postfx);
    EXPECT_EQ(a.bloom, b.bloom);
    EXPECT_EQ(a.ssao, b.ssao);
    EXPECT_EQ(a.fxaa, b.fxaa);
    EXPECT_EQ(a.wet, b.wet);
    EXPECT_FLOAT_EQ(a.sensitivity, b.sensitivity);
    EXPECT_FLOAT_EQ(a.fov, b.fov);
    EXPECT_FLOAT_EQ(a.master, b.master);
    EXPECT_FLOAT_EQ(a.sfx, b.sfx);
    EXPECT_FLOAT_EQ(a.voices, b.voices);
    EXPECT_FLOAT_EQ(a.music, b.music);
    EXPECT_EQ(a.gore, b.gore);
    EXPECT_EQ(a.weaponSkin, b.weaponSkin);
    EXPECT_EQ(a.language, b.language);
    EXPECT_EQ(a.mutators, b.mutators);
    EXPECT_EQ(a.swat0, b.swat0);
    EXPECT_EQ(a.swat1, b.swat1);
    EXPECT_EQ(a.swat2, b.swat2);
    EXPECT_EQ(a.appearance(), b.appearance());
    EXPECT_EQ(a.outfitUsed, b.outfitUsed);
    for (int n = 0; n < kOutfitCount; ++n) {
        // Values of an unused slot are never written, so after a load they may differ from the
        // saved record without being an error.
        if (a.outfitUsed[n]) {
            EXPECT_EQ(a.outfitValues[n], b.outfitValues[n]) << n;
        }
    }
    EXPECT_EQ(a.bindings, b.bindings);
    EXPECT_EQ(a.controlsSeen, b.controlsSeen);
    EXPECT_EQ(a.workshopNotice, b.workshopNotice);
    EXPECT_EQ(a.tips, b.tips);
    EXPECT_EQ(a.damage, b.damage);
    EXPECT_EQ(a.immortal, b.immortal);
    EXPECT_FLOAT_EQ(a.shake, b.shake);
    EXPECT_EQ(a.announcer, b.announcer);
    EXPECT_EQ(a.zombies, b.zombies);
    EXPECT_EQ(a.robotSkin, b.robotSkin);
}

}  // namespace

// With neither file present load returns false and leaves the record at its defaults. The text
// checks below pin key order and number format, so a new key or a changed default has to be
// entered here too.
TEST(Settings, MissingFilesGiveTheDefaultsAndTheFirstSaveWritesBothFiles) {
    ScratchFolder folder;
    Settings s;
    EXPECT_FALSE(s.load(folder.file("settings.ini")));
    expectSameRecord(s, Settings());
    // The sixteen values stand in the order of the profile's keys from pSkin to pBoots: the third,
    // 6, is pShirt and the fourteenth, 1, is pGloves.
    EXPECT_EQ(s.appearance(), (Appearance{1, 1, 6, 9, 12, 10, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0}));
    EXPECT_EQ(s.language, -1);
    EXPECT_FLOAT_EQ(s.music, 0.6f);

    ASSERT_TRUE(s.save(folder.file("settings.ini")));
    EXPECT_EQ(readText(folder.file("settings.ini")),
              "shadows=1\nvsync=1\ndisplay=0\nresW=0\nresH=0\nrenderScale=1.00\n"
              "postfx=1\nbloom=1\nssao=1\nfxaa=1\nwet=1\n");
    const std::string profile = readText(folder.file("profile.ini"));
    // rfind with start position 0 can match only at the very beginning, which makes this a
    // starts-with check. The remaining bindings follow the part compared here.
    EXPECT_EQ(profile.rfind("sensitivity=1.000\nfov=75.0\nmaster=1.000\nsfx=1.000\nvoices=1.000\nmusic=0.600\n"
                            "gore=2\nweaponSkin=0\nmutators=0\nlanguage=-1\nswat0=2\nswat1=1\nswat2=0\n"
                            "pSkin=1\npHair=1\npShirt=6\npPants=9\npShoes=12\npAccent=10\npGloveCol=0\n"
                            "pHead=0\npPaint=0\npTop=0\npShirtPat=0\npPantsPat=0\npVest=0\npGloves=1\n"
                            "pBlood=0\npBoots=0\noutfit0=0\noutfit1=0\noutfit2=0\noutfit3=0\n"
                            "robotSkin=0\nzombies=1\ncontrolsSeen=0\n"
                            "damage=1\nimmortal=0\ntips=0\nworkshopNotice=0\nannouncer=1\nshake=1.00\n"
                            "bind_move_fwd=87\nbind2_move_fwd=265\n",
                            0),
              0u);
    // Just the four in-use flags begin with this word. The values of a slot have keys such as o3_0
    // and are absent while no slot is used.
    EXPECT_EQ(countLines(profile, "outfit"), 4);
    // The prefix matches both bind_ and bind2_ lines, so 90 lines are two keys for each of 45
    // actions.
    EXPECT_EQ(countLines(profile, "bind"), 90);
    EXPECT_NE(profile.find("bind_reset_map=259\nbind2_reset_map=0\n"), std::string::npos);
    EXPECT_EQ(profile.back(), '\n');
    // The temporary file must be gone once a save has succeeded.
    EXPECT_FALSE(std::filesystem::exists(folder.file("settings.ini.tmp")));
}

// Sets most fields away from their defaults, so a key that is dropped on writing or reading shows
// up as a default in the loaded record.
TEST(Settings, SaveAndLoadGiveTheSameRecord) {
    ScratchFolder folder;
    Settings s;
    s.shadows = false;
    s.vsync = false;
    s.display = 1;
    s.resW = 1280;
    s.resH = 720;
    s.renderScale = 0.5f;
    s.fxaa = false;
    // These floats fit the decimals their keys are written with, three for 2.125 and one for 90.5,
    // so the trip through text loses nothing.
    s.sensitivity = 2.125f;
    s.fov = 90.5f;
    s.master = 0.25f;
    s.sfx = 0.5f;
    s.voices = 0.75f;
    s.music = 0.0f;
    s.gore = 3;
    s.weaponSkin = 11;
    s.language = 2;
    s.mutators = 0x7fffffff;  // bit masks survive whole
    s.swat0 = 5;
    // Sixteen different values, so two swapped keys would be seen.
    s.setAppearance({3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18});
    s.outfitUsed[1] = true;
    s.outfitValues[1] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, -16};
    s.bindings[8] = {1001, 1007};
    s.bindings[0] = {500, 1500};  // codes nobody can press stay as they are
    s.controlsSeen = true;
    s.workshopNotice = true;
    // A float keeps 24 significant bits, so at this size its steps are 128 wide. Reading the mask
    // through a float would lose the 5 in the low bits.
    s.tips = (1 << 30) | (1 << 29) | 5;
    s.damage = 0;
    s.immortal = true;
    s.shake = 0.5f;
    s.announcer = false;
    s.zombies = false;
    s.robotSkin = 2;
    ASSERT_TRUE(s.save(folder.file("settings.ini")));

    Settings loaded;
    ASSERT_TRUE(loaded.load(folder.file("settings.ini")));
    expectSameRecord(s, loaded);
}

// Values are rounded to the nearest written decimal: three places for sensitivity, one for fov,
// two for renderScale and shake. So 80.26 is written as 80.3 and 0.666 as 0.67, and the loaded
// record differs slightly from the one saved.
TEST(Settings, FloatsComeBackCutToTheirWrittenPrecision) {
    ScratchFolder folder;
    Settings s;
    s.sensitivity = 1.23456f;
    s.fov = 80.26f;
    s.renderScale = 0.666f;
    s.shake = 0.333f;
    ASSERT_TRUE(s.save(folder.file("settings.ini")));
    Settings loaded;
    loaded.load(folder.file("settings.ini"));
    EXPECT_FLOAT_EQ(loaded.sensitivity, 1.235f);
    EXPECT_FLOAT_EQ(loaded.fov, 80.3f);
    EXPECT_FLOAT_EQ(loaded.renderScale, 0.67f);
    EXPECT_FLOAT_EQ(loaded.shake, 0.33f);
}

// Each row writes its text to one of the two files, loads it into a fresh record and checks a
// single field.
TEST(Settings, ReadRulesClampAndConvertValues) {
    struct Case {
        const char* line;
        bool displayFile;
        // One of the three member pointers is set in each row; the null ones skip their check in
        // the loop.
        int Settings::*intField;
        float Settings::*floatField;
        bool Settings::*boolField;
        // A double holds both the int limits and the largest float exactly, so one column serves
        // all three field types.
        double expected;
    };
    // Display, renderScale, shake and damage go to the nearest bound, but gore falls to 2 from
    // either side. Integers drop their fraction toward zero, 1.9 to 1 and -2.7 to -2, and huge
    // numbers stop at the type's limit. A flag is true for anything but zero, even 0.5.
    // fullscreen=1 sets display to 2, and the later of two lines wins. Not-a-number and infinity
    // leave the default 75. Keys are case-sensitive and lose leading blanks only, while text after
    // the number is ignored.
    const Case cases[] = {
        {"gore=7", false, &Settings::gore, nullptr, nullptr, 2},
        {"gore=-1", false, &Settings::gore, nullptr, nullptr, 2},
        {"gore=3", false, &Settings::gore, nullptr, nullptr, 3},
        {"display=5", true, &Settings::display, nullptr, nullptr, 2},
        {"display=-3", true, &Settings::display, nullptr, nullptr, 0},
        {"display=1.9", true, &Settings::display, nullptr, nullptr, 1},
        {"renderScale=0.1", true, nullptr, &Settings::renderScale, nullptr, 0.25},
        {"renderScale=3", true, nullptr, &Settings::renderScale, nullptr, 1.0},
        {"shake=1.5", false, nullptr, &Settings::shake, nullptr, 1.0},
        {"shake=-2", false, nullptr, &Settings::shake, nullptr, 0.0},
        {"damage=3", false, &Settings::damage, nullptr, nullptr, 1},
        {"damage=-3", false, &Settings::damage, nullptr, nullptr, 0},
        {"weaponSkin=-2.7", false, &Settings::weaponSkin, nullptr, nullptr, -2},
        {"resW=1e12", true, &Settings::resW, nullptr, nullptr, 2147483647},
        {"resH=-1e12", true, &Settings::resH, nullptr, nullptr, -2147483647.0 - 1.0},
        {"fov=1e300", false, nullptr, &Settings::fov, nullptr, 3.4028234663852886e38},
        {"immortal=0.5", false, nullptr, nullptr, &Settings::immortal, 1},
        {"zombies=0", false, nullptr, nullptr, &Settings::zombies, 0},
        {"fullscreen=1", true, &Settings::display, nullptr, nullptr, 2},
        {"fullscreen=1\ndisplay=1", true, &Settings::display, nullptr, nullptr, 1},
        {"display=1\nfullscreen=0", true, &Settings::display, nullptr, nullptr, 0},
        {"language=7", false, &Settings::language, nullptr, nullptr, 7},
        {"swat2=4", false, &Settings::swat2, nullptr, nullptr, 4},
        {"fov=nan", false, nullptr, &Settings::fov, nullptr, 75},
        {"fov=inf", false, nullptr, &Settings::fov, nullptr, 75},
        {"  fov = 90", false, nullptr, &Settings::fov, nullptr, 75},  // the key is "fov "
        {"  fov= 90", false, nullptr, &Settings::fov, nullptr, 90},
        {"fov=90abc", false, nullptr, &Settings::fov, nullptr, 90},
        {"Fov=90", false, nullptr, &Settings::fov, nullptr, 75},
        {"fov=90\r", false, nullptr, &Settings::fov, nullptr, 90},
    };
    for (const Case& c : cases) {
        ScratchFolder folder;
        // The other file is left out, so each row also shows that one file is enough for load to
        // return true.
        writeText(folder.file(c.displayFile ? "settings.ini" : "profile.ini"), std::string(c.line) + "\n");
        Settings s;
        EXPECT_TRUE(s.load(folder.file("settings.ini"))) << c.line;
        if (c.intField != nullptr) {
            EXPECT_EQ(s.*(c.intField), static_cast<int>(c.expected)) << c.line;
        }
        if (c.floatField != nullptr) {
            EXPECT_FLOAT_EQ(s.*(c.floatField), static_cast<float>(c.expected)) << c.line;
        }
        if (c.boolField != nullptr) {
            EXPECT_EQ(s.*(c.boolField), c.expected != 0) << c.line;
        }
    }
}

// Feeds indexed keys with good, out-of-range and malformed numbers. A bad index must not reach the
// arrays, and the good lines around it must still count.
TEST(Settings, OutfitAndBindingKeys) {
    ScratchFolder folder;
    const Settings s = loadProfile(folder,
                                   "o2_7=33\n"          // stored though outfit 2 is not in use
                                   "o0_16=5\n"          // value index out of range
                                   "o4_1=5\n"           // outfit out of range
                                   "o1_-1=5\n"
                                   "o3_15=44\n"
                                   "outfit3=1\n"
                                   "outfitx=1\n"        // no digits: slot 0
                                   "outfit9=1\n"
                                   "outfit99999999999999999=1\n"
                                   "oops=1\n"
                                   "bind_fire=1001\n"
                                   "bind2_fire=1003\n"
                                   "bind2_nothing=5\n"
                                   "bind_=5\n"
                                   "bind_spawn_crowd=71\n"  // G is bandage's default: cleared
                                   "bind3_jump=80\n");
    EXPECT_EQ(s.outfitValues[2][7], 33);
    // The keys o0_16 and o1_-1 lie just outside the sixteen values, so outfits 0 and 1 stay as a
    // fresh record has them.
    EXPECT_EQ(s.outfitValues[0], Appearance{});
    EXPECT_EQ(s.outfitValues[1], Appearance{});
    EXPECT_EQ(s.outfitValues[3][15], 44);
    // Slot 0 comes from outfitx and slot 3 from outfit3. The 9 and the number too long for an
    // integer mark no slot.
    EXPECT_EQ(s.outfitUsed, (std::array<bool, 4>{true, false, false, true}));
    EXPECT_EQ(s.bindings[8][0], 1001);
    EXPECT_EQ(s.bindings[8][1], 1003);
    // Key 71 already belongs to another action, so this one reads back as 0, unbound, and does not
    // share the key.
    EXPECT_EQ(s.bindings[42][0], 0);
    // bind3_ is not a binding prefix, so jump keeps its default 32 instead of taking 80.
    EXPECT_EQ(s.bindings[4][0], 32);

    // Outfit values are written only for slots in use.
    s.save(folder.file("settings.ini"));
    // The save rewrites the whole profile, so the o2_7 line that the test put there disappears.
    const std::string profile = readText(folder.file("profile.ini"));
    EXPECT_EQ(profile.find("o2_7="), std::string::npos);
    // A used slot's values directly follow its flag, and the next check shows that robotSkin comes
    // right after the last of them.
    EXPECT_NE(profile.find("outfit3=1\no3_0=0\n"), std::string::npos);
    EXPECT_NE(profile.find("o3_15=44\nrobotSkin="), std::string::npos);
}

// Puts a good line after the bad ones, so a reader that stops early or loses its place fails on
// the value that follows.
TEST(Settings, DamagedLinesAreSkippedAndTheLinesAfterThemStillLoad) {
    ScratchFolder folder;
    // This key and the 5000-character line below are far longer than any real entry. Neither may
    // spill over into the next line, which gore=1 proves.
    const std::string longKey(64, 'k');
    const Settings s = loadProfile(folder,
                                   "fov=80\n"
                                   "this line has no equals sign\n"
                                   "sfx=0.5\n"
                                   "voices=loud\n"
                                   "music=0.25\n"
                                   "=3\n" +
                                       longKey + "=1\n" + std::string(5000, 'x') +
                                       "\n"
                                       "\n\n   \n"
                                       "gore=1\n"
                                       "tips=12",  // no line end at the end of the file
                                   "shadows=oops\nvsync=0\n");
    EXPECT_FLOAT_EQ(s.fov, 80.0f);
    EXPECT_FLOAT_EQ(s.sfx, 0.5f);
    // A value that is not a number leaves the default; it does not become 0.
    EXPECT_FLOAT_EQ(s.voices, 1.0f);
    EXPECT_FLOAT_EQ(s.music, 0.25f);
    EXPECT_EQ(s.gore, 1);
    EXPECT_EQ(s.tips, 12);
    EXPECT_TRUE(s.shadows);
    EXPECT_FALSE(s.vsync);
}

// Only the last part of the path is replaced, after either kind of slash, whatever the settings
// file is called. Two settings files in one folder therefore share one profile.
TEST(Settings, ProfileSitsBesideTheSettingsFile) {
    EXPECT_EQ(profilePath("settings.ini"), "profile.ini");
    EXPECT_EQ(profilePath("a/b/settings.ini"), "a/b/profile.ini");
    EXPECT_EQ(profilePath("out/keys_settings.ini"), "out/profile.ini");
    EXPECT_EQ(profilePath("c:\\juego\\settings.ini"), "c:\\juego\\profile.ini");
    EXPECT_EQ(profilePath("/settings.ini"), "/profile.ini");

    ScratchFolder folder;
    // The folders have to exist beforehand, as save does not create them.
    std::filesystem::create_directories(folder.file("a/b"));
    Settings s;
    s.fov = 100.0f;
    ASSERT_TRUE(s.save(folder.file("a/b/keys_settings.ini")));
    EXPECT_TRUE(std::filesystem::exists(folder.file("a/b/profile.ini")));
    Settings loaded;
    ASSERT_TRUE(loaded.load(folder.file("a/b/keys_settings.ini")));
    EXPECT_FLOAT_EQ(loaded.fov, 100.0f);
}

// Load lays the file's values over the record and does not reset it first. A caller who wants
// defaults for absent keys must start from a new record.
TEST(Settings, LoadKeepsValuesTheFilesDoNotMention) {
    ScratchFolder folder;
    writeText(folder.file("profile.ini"), "fov=60\n");
    Settings s;
    // Neither value is the default, 1 for sfx and 0 for display, so a hidden reset would be
    // noticed.
    s.sfx = 0.125f;
    s.display = 2;
    EXPECT_TRUE(s.load(folder.file("settings.ini")));  // only the profile exists
    EXPECT_FLOAT_EQ(s.fov, 60.0f);
    EXPECT_FLOAT_EQ(s.sfx, 0.125f);
    EXPECT_EQ(s.display, 2);
}

// Saves a good pair of files, then makes two later saves fail in different ways. A failed save
// must return false and keep the earlier contents readable.
TEST(Settings, FailedSaveLeavesTheOldFilesWhole) {
    ScratchFolder folder;
    const std::string path = folder.file("settings.ini");
    Settings before;
    before.fov = 66.0f;
    before.vsync = false;
    ASSERT_TRUE(before.save(path));
    const std::string oldDisplay = readText(path);
    const std::string oldProfile = readText(folder.file("profile.ini"));

    // The temporary file cannot be created: nothing changes.
    std::filesystem::create_directory(path + ".tmp");
    // A folder now has the temporary file's name, so opening that name for writing fails.
    Settings after;
    after.fov = 120.0f;
    EXPECT_FALSE(after.save(path));
    EXPECT_EQ(readText(path), oldDisplay);
    // A failure on the display file must leave the profile alone as well, so the new fov of 120 is
    // found nowhere.
    EXPECT_EQ(readText(folder.file("profile.ini")), oldProfile);
    std::filesystem::remove(path + ".tmp");

    // The disk fills up in the middle of the profile: the old one stays whole.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // The display text is under 100 bytes and fits, while the profile's 90 binding lines alone go
    // past 300. With the signal ignored, the write past the limit returns an error instead of
    // ending the process. Only the soft limit is lowered, so it can be raised again.
    small.rlim_cur = 300;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved300 = after.save(path);
    // Restored before the checks, because the limit holds for the whole process and would also cut
    // a test log written to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(saved300);
    EXPECT_EQ(readText(folder.file("profile.ini")), oldProfile);
    // The half-written temporary file is removed when the save fails.
    EXPECT_FALSE(std::filesystem::exists(folder.file("profile.ini.tmp")));

    Settings reloaded;
    ASSERT_TRUE(reloaded.load(path));
    EXPECT_FLOAT_EQ(reloaded.fov, 66.0f);
}

// Save returns false when the folder is missing, so a caller has to create it first.
TEST(Settings, SaveIntoAMissingFolderFails) {
    ScratchFolder folder;
    Settings s;
    EXPECT_FALSE(s.save(folder.file("missing/settings.ini")));
}

// ---------------------------------------------------------------------------
// Apply step
// ---------------------------------------------------------------------------
namespace {

// Records the order and the values of the calls made by the apply step. The callbacks keep a
// pointer to this object, so it must stay in place and outlive the step that holds them.
struct ApplyRecorder {
    std::vector<std::string> calls;
    // No test sends -1, so a volume that was never set stands out.
    float volumes[4] = {-1, -1, -1, -1};
    int worldFov = 0;

    SettingsTargets targets() {
        SettingsTargets t;
        t.applyToWorld = [this](const Settings& s) {
            calls.push_back("world");
            worldFov = static_cast<int>(s.fov);
            // Bindings are in the live table before the World sees the record.
            EXPECT_EQ(liveBindings(), s.bindings);
        };
        // The arguments come as master, effects, voices and music, and the array keeps that order.
        t.setVolumes = [this](float m, float e, float v, float mu) {
            calls.push_back("volumes");
            volumes[0] = m;
            volumes[1] = e;
            volumes[2] = v;
            volumes[3] = mu;
        };
        return t;
    }
};

}  // namespace

// Four different volumes show that none is swapped on the way, and the call list shows that the
// world is served before the audio.
TEST(ApplyUserSettings, PushesBindingsWorldAndVolumesInOrder) {
    // A value inherited from the shell that runs the tests would silence the master volume checked
    // below.
    unsetenv("TS_MUTE");
    Settings s;
    s.bindings[11] = {71, 0};
    s.fov = 95.0f;
    s.master = 0.8f;
    s.sfx = 0.7f;
    s.voices = 0.6f;
    s.music = 0.5f;
    ApplyRecorder recorder;
    ApplyUserSettings apply(s, recorder.targets());
    apply();
    EXPECT_EQ(liveBindings()[11][0], 71);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"world", "volumes"}));
    EXPECT_EQ(recorder.worldFov, 95);
    EXPECT_FLOAT_EQ(recorder.volumes[0], 0.8f);
    EXPECT_FLOAT_EQ(recorder.volumes[1], 0.7f);
    EXPECT_FLOAT_EQ(recorder.volumes[2], 0.6f);
    EXPECT_FLOAT_EQ(recorder.volumes[3], 0.5f);
    EXPECT_FALSE(apply.muted());

    // The record is read at every call, not copied when the step was made.
    s.master = 0.1f;
    apply();
    EXPECT_FLOAT_EQ(recorder.volumes[0], 0.1f);
    // The live table is shared by the whole process, so the changed binding would otherwise reach
    // later tests.
    resetBindings(liveBindings());
}

// Muting replaces only the master volume sent to the audio. The record keeps 0.9, so saving it
// later does not store silence.
TEST(ApplyUserSettings, MuteIsNotedOnceAndLeavesTheSavedVolume) {
    setenv("TS_MUTE", "", 1);
    Settings s;
    s.master = 0.9f;
    ApplyRecorder recorder;
    ApplyUserSettings apply(s, recorder.targets());
    apply();
    EXPECT_TRUE(apply.muted());
    EXPECT_FLOAT_EQ(recorder.volumes[0], 0.0f);
    EXPECT_FLOAT_EQ(recorder.volumes[1], 1.0f);
    EXPECT_FLOAT_EQ(s.master, 0.9f);

    // Noted on the first apply of the run only.
    unsetenv("TS_MUTE");
    apply();
    EXPECT_FLOAT_EQ(recorder.volumes[0], 0.0f);

    // A new step looks at the environment again. The variable is gone by now, so the real volume
    // is sent.
    ApplyUserSettings fresh(s, recorder.targets());
    fresh();
    EXPECT_FLOAT_EQ(recorder.volumes[0], 0.9f);
    resetBindings(liveBindings());
}
