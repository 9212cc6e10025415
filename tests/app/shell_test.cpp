// The shell's pure pieces: BMP encoding, asset-folder choice, crash-report
// lines, rich-presence choice and sender, window title.
#include <gtest/gtest.h>

#include <signal.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/asset_folders.h"
#include "app/bmp_capture.h"
#include "app/crash_log.h"
#include "app/shell_status.h"
#include "steam/Steam.h"

namespace fs = std::filesystem;

namespace {

// Checks the shell's helpers against exact bytes, strings and return values, so a changed format
// shows up at once. Tests that touch the disk create a ScratchDir first and then use relative
// paths inside it, which works because the working folder belongs to the whole process. The BMP
// tests read header fields back through le32. The presence and callback tests share one client and
// therefore start and stop it themselves.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    // The bytes 44 33 22 11 give 0x11223344. Each byte is widened before the shift, so a top byte
    // of 0x80 or more does not overflow a signed int. The caller must leave four bytes from the
    // given offset.
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// A scratch folder that is removed again, with the working folder moved into it.
struct ScratchDir {
    // Set before the constructor body runs, so it holds the folder from before the move.
    fs::path old = fs::current_path();
    fs::path dir;
    ScratchDir() {
        // The process id and the test name keep tests that run side by side out of each other's
        // folder.
        dir = fs::temp_directory_path() / ("ts_shell_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        fs::current_path(dir);
    }
    ~ScratchDir() {
        // Go back first, so the process is not left standing in a folder that is being deleted,
        // even if a test moved to a subfolder.
        fs::current_path(old);
        fs::remove_all(dir);
    }
};

}  // namespace

// ---------------------------------------------------------------------------
// BMP
// ---------------------------------------------------------------------------
TEST(Bmp, HeaderSizesAndPaddingFollowTheRowStride) {
    struct Case {
        int width, height, stride;
    };
    // A row is three bytes a pixel, rounded up to a multiple of four: 1366 pixels need 4098 bytes
    // and take 4100, 5 need 15 and take 16, and 1600 need exactly 4800.
    const Case cases[] = {{1600, 900, 4800}, {1366, 2, 4100}, {1, 1, 4}, {2, 3, 8}, {3, 1, 12}, {5, 2, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(bmpRowStride(c.width), c.stride);
        // The filler is not zero, so padding copied from pixel data by mistake would be seen.
        std::vector<uint8_t> rgba(size_t(c.width) * size_t(c.height) * 4, 0x7F);
        const std::vector<uint8_t> file = encodeBmp(rgba.data(), c.width, c.height);
        // 54 is the 14-byte file header plus the 40-byte info header.
        ASSERT_EQ(file.size(), 54u + size_t(c.stride) * size_t(c.height));
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(le32(file, 2), file.size());
        EXPECT_EQ(le32(file, 10), 54u);
        EXPECT_EQ(le32(file, 14), 40u);
        EXPECT_EQ(le32(file, 18), uint32_t(c.width));
        // A positive height means that the rows are stored from the bottom up.
        EXPECT_EQ(le32(file, 22), uint32_t(c.height));
        EXPECT_EQ(file[26], 1);
        EXPECT_EQ(file[28], 24);
        EXPECT_EQ(le32(file, 30), 0u);
        EXPECT_EQ(le32(file, 34), uint32_t(c.stride) * uint32_t(c.height));
        // Padding bytes at the end of every row are zero.
        for (int y = 0; y < c.height; ++y) {
            // For width 1366 this visits bytes 4098 and 4099 of each row; for 1600 there is
            // nothing to visit.
            for (int p = c.width * 3; p < c.stride; ++p) EXPECT_EQ(file[54 + size_t(y) * c.stride + p], 0);
        }
    }
    // A missing picture or a zero width gives an empty result, not a header without pixels.
    EXPECT_EQ(encodeBmp(nullptr, 4, 4).size(), 0u);
    std::vector<uint8_t> one(4);
    EXPECT_EQ(encodeBmp(one.data(), 0, 1).size(), 0u);
}

TEST(Bmp, PixelsAreStoredBgrBottomRowFirstAndReadBack) {
    ScratchDir scratch;
    // 3 x 2 image in GL order: row 0 is the bottom row.
    const uint8_t rgba[] = {
        10, 20, 30, 255, 40, 50, 60, 255, 70, 80, 90, 255,        // bottom row
        100, 110, 120, 255, 130, 140, 150, 255, 160, 170, 180, 255,  // top row
    };
    ASSERT_TRUE(writeBmp("shot.bmp", rgba, 3, 2));
    std::ifstream in("shot.bmp", std::ios::binary);
    const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Three pixels take 9 bytes, padded to 12, in each of two rows.
    ASSERT_EQ(file.size(), 54u + 12u * 2u);
    // First stored pixel = bottom-left of the frame, as blue, green, red.
    EXPECT_EQ(file[54], 30);
    EXPECT_EQ(file[55], 20);
    EXPECT_EQ(file[56], 10);
    // The third pixel starts 2 x 3 = 6 bytes into the row. Alpha is not stored, otherwise it would
    // start at 8.
    EXPECT_EQ(file[54 + 6], 90);  // bottom-right pixel's blue
    EXPECT_EQ(file[54 + 9], 0);   // padding
    // The second stored row begins after the 12 padded bytes of the first.
    EXPECT_EQ(file[54 + 12], 120);  // top-left pixel's blue
    EXPECT_EQ(file[54 + 12 + 2], 100);
}

// The picture is written under a temporary name first, so a failure there does not touch the one
// already in place.
TEST(Bmp, APictureIsReplacedWholeOrNotAtAll) {
    ScratchDir scratch;
    const uint8_t big[3 * 2 * 4] = {};
    const uint8_t small[4] = {1, 2, 3, 255};
    const auto sizeOf = [](const char* path) { return std::filesystem::file_size(path); };
    ASSERT_TRUE(writeBmp("shot.bmp", big, 3, 2));
    // The file shrinks from 78 to 58 bytes, so no tail of the larger picture may remain.
    ASSERT_TRUE(writeBmp("shot.bmp", small, 1, 1));
    EXPECT_EQ(sizeOf("shot.bmp"), 54u + 4u);
    EXPECT_FALSE(std::filesystem::exists("shot.bmp.tmp"));
    // A write that cannot finish keeps the earlier picture readable.
    ASSERT_TRUE(writeBmp("shot.bmp", big, 3, 2));
    // A folder of that name stops the temporary file from being created.
    std::filesystem::create_directory("shot.bmp.tmp");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(writeBmp("shot.bmp", small, 1, 1));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(sizeOf("shot.bmp"), 54u + 12u * 2u);
}

TEST(Bmp, AFailedOpenIsReportedNotSilent) {
    const uint8_t px[4] = {1, 2, 3, 4};
    testing::internal::CaptureStderr();
    EXPECT_FALSE(writeBmp("/nonexistent_dir_for_tests/shot.bmp", px, 1, 1));
    const std::string err = testing::internal::GetCapturedStderr();
    // The message has to name the path that could not be written.
    EXPECT_NE(err.find("/nonexistent_dir_for_tests/shot.bmp"), std::string::npos);
}

// Writes at offset 2 so that the bytes on either side, 1 and 6, can show that exactly four were
// changed.
TEST(Bmp, PutLe32WritesLeastSignificantByteFirst) {
    uint8_t b[8] = {};
    putLe32(b, 2, 0x11223344u);
    EXPECT_EQ(b[2], 0x44);
    EXPECT_EQ(b[3], 0x33);
    EXPECT_EQ(b[4], 0x22);
    EXPECT_EQ(b[5], 0x11);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[6], 0);
}

// ---------------------------------------------------------------------------
// Asset folders
// ---------------------------------------------------------------------------
TEST(AssetFolders, FirstExistingDirectoryWinsAndFilesAreSkipped) {
    ScratchDir scratch;
    fs::create_directories("game/assets");
    fs::create_directories("game/sub");
    fs::create_directories("elsewhere");
    std::ofstream("elsewhere/assets").put('x');  // a file, not a folder

    // Nothing can exist below /dev/null, so the last entry can only be returned as the fallback.
    const std::vector<std::string> candidates = {"assets", "../assets", "/dev/null/dev_assets"};
    fs::current_path(scratch.dir / "game");
    EXPECT_EQ(firstExistingDir(candidates), "assets");
    fs::current_path(scratch.dir / "game/sub");
    EXPECT_EQ(firstExistingDir(candidates), "../assets");
    fs::current_path(scratch.dir / "elsewhere");
    // Here assets is a plain file and ../assets does not exist. With no folder found, the last
    // candidate comes back unchecked.
    EXPECT_EQ(firstExistingDir(candidates), "/dev/null/dev_assets");
}

// The third candidate is only counted; its path is not fixed by this test.
TEST(AssetFolders, CandidatesAreInOrderOfPreference) {
    const std::vector<std::string> c = assetCandidates();
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0], "assets");
    EXPECT_EQ(c[1], "../assets");
}

TEST(AssetFolders, ModelsDirIsCreatedInsideTheChosenRoot) {
    ScratchDir scratch;
    fs::create_directories("assets");
    // The call itself creates the models folder, which is why the next line finds it. Only the
    // assets folder was made beforehand.
    EXPECT_EQ(modelsDir(), "assets/models");
    EXPECT_TRUE(fs::is_directory("assets/models"));
    EXPECT_EQ(assetsRoot(), "assets");
}

// ---------------------------------------------------------------------------
// Crash report lines
// ---------------------------------------------------------------------------
TEST(CrashLog, SignalsMapToExceptionCodes) {
    EXPECT_EQ(crashCodeForSignal(SIGSEGV), 0xC0000005u);
    EXPECT_EQ(crashCodeForSignal(SIGFPE), 0xC0000094u);
    EXPECT_EQ(crashCodeForSignal(SIGILL), 0xC000001Du);
    EXPECT_EQ(crashCodeForSignal(SIGBUS), 0xC0000006u);
    EXPECT_EQ(crashCodeForSignal(SIGABRT), 0x40000015u);
}

TEST(CrashLog, HeaderAndFrameLinesAreFormatted) {
    char buf[256];
    size_t n = formatCrashHeader(buf, sizeof buf, 0xC0000005u, 0x7FF6A1B2C3D4ull);
    EXPECT_STREQ(buf, "\n=== CRASH: excepcion 0xC0000005 en 0x00007FF6A1B2C3D4 ===\n");
    // The returned length leaves out the terminating zero.
    EXPECT_EQ(n, std::strlen(buf));

    // The index is right-aligned in four columns. A null or empty name prints as a question mark,
    // and the address appears only when there is no source file to name.
    struct Case {
        int index;
        const char* name;
        const char* file;
        unsigned long line;
        uintptr_t pc;
        const char* expected;
    };
    const Case cases[] = {
        {0, "main", "app.cpp", 42, 0x1000, "   0 main  (app.cpp:42)\n"},
        {7, nullptr, nullptr, 0, 0x7f00dead, "   7 ?  [0x7f00dead]\n"},
        {12, "", nullptr, 0, 0xabc, "  12 ?  [0xabc]\n"},
        {31, "World::update", nullptr, 0, 0x1, "  31 World::update  [0x1]\n"},
    };
    for (const Case& c : cases) {
        formatCrashFrame(buf, sizeof buf, c.index, c.name, c.file, c.line, c.pc);
        EXPECT_STREQ(buf, c.expected);
    }
}

// Returns the characters kept, 15 plus the terminator in 16 bytes, and not the full length that
// snprintf would report.
TEST(CrashLog, LongNamesAreCutToTheBuffer) {
    char buf[16];
    const std::string name(100, 'x');
    const size_t n = formatCrashFrame(buf, sizeof buf, 3, name.c_str(), nullptr, 0, 0x10);
    EXPECT_EQ(n, 15u);
    EXPECT_EQ(std::strlen(buf), 15u);
}

// ---------------------------------------------------------------------------
// Rich presence and window title
// ---------------------------------------------------------------------------
TEST(RichPresence, FirstMatchingRuleWins) {
    struct Case {
        PresenceInputs in;
        const char* token;
    };
    // Rows that leave several conditions true prove the order of the rules. Going down the table,
    // the winning condition is taken away and the next one must win, until only the last number
    // decides: 15, then 16 or 17, then the plain playing text.
    const Case cases[] = {
        {{0, true, true, true, true, 15}, "#Status_Menu"},
        {{2, true, true, true, true, 15}, "#Status_Editor"},
        {{1, true, true, true, true, 15}, "#Status_MapEditor"},
        {{1, false, true, true, true, 15}, "#Status_Drone"},
        {{1, false, false, true, true, 15}, "#Status_Robot"},
        {{1, false, false, false, true, 15}, "#Status_God"},
        {{1, false, false, false, false, 15}, "#Status_War"},
        {{1, false, false, false, false, 16}, "#Status_Trench"},
        {{1, false, false, false, false, 17}, "#Status_Trench"},
        {{1, false, false, false, false, 0}, "#Status_Playing"},
    };
    for (const Case& c : cases) EXPECT_STREQ(chooseRichPresence(c.in), c.token);
}

TEST(RichPresence, OnlyChangesAreSentAndNothingWithoutTheClient) {
    // Stops a client that an earlier test may have left running, since the first send must find
    // none.
    steam::shutdown();
    RichPresenceSender sender;
    EXPECT_FALSE(sender.send("#Status_Playing"));
    ASSERT_TRUE(steam::init());
    // The same text failed a moment ago, so a failed send must not be remembered as sent.
    EXPECT_TRUE(sender.send("#Status_Playing"));
    EXPECT_EQ(steam::richPresence("steam_display"), "#Status_Playing");
    EXPECT_FALSE(sender.send("#Status_Playing"));
    EXPECT_TRUE(sender.send("#Status_Menu"));
    EXPECT_FALSE(sender.send("#Status_Menu"));
    EXPECT_EQ(steam::richPresence("steam_display"), "#Status_Menu");
    steam::shutdown();
}

// A pump runs only what was queued before it began. Otherwise a callback that queues itself again
// would keep the pump from ending.
TEST(PlatformClient, CallbacksRunOnThePumpAndPersonaIsKnown) {
    ASSERT_TRUE(steam::init());
    EXPECT_FALSE(steam::personaName().empty());
    int calls = 0;
    steam::queueCallback([&] {
        ++calls;
        // Adds 10 where the outer callback adds 1, so the total tells which have run: 1 after the
        // first pump, 11 after the second.
        steam::queueCallback([&] { calls += 10; });  // waits for the next pump
    });
    EXPECT_EQ(calls, 0);
    steam::runCallbacks();
    EXPECT_EQ(calls, 1);
    steam::runCallbacks();
    EXPECT_EQ(calls, 11);
    steam::shutdown();
    // Once the client is stopped a queued callback is not run, so the count stays at 11 and never
    // becomes -1.
    steam::queueCallback([&] { calls = -1; });
    steam::runCallbacks();
    EXPECT_EQ(calls, 11);
}

TEST(WindowTitle, FormatsCountsAndSlowMotion) {
    char buf[256];
    TitleInputs t;
    // Shown as a whole number rounded to the nearest, so 59.6 reads 60.
    t.fps = 59.6;
    t.weaponName = "Pistola";
    // Four different counts, so two swapped fields would change the text.
    t.living = 3;
    t.objects = 4;
    t.cubes = 5;
    t.particles = 6;
    formatWindowTitle(buf, sizeof buf, t);
    EXPECT_STREQ(buf, "Tessaranth | 60 FPS | Pistola | vivos: 3 | objetos: 4 | cubos: 5 | particulas: 6");
    t.slowMotion = true;
    formatWindowTitle(buf, sizeof buf, t);
    EXPECT_STREQ(buf, "Tessaranth | 60 FPS | Pistola | CAMARA LENTA | vivos: 3 | objetos: 4 | cubos: 5 | particulas: 6");
    // A long weapon name is cut at the buffer's end, never overflows.
    const std::string longName(400, 'w');
    // Only the pointer is stored, so the string must live until the title has been formatted.
    t.weaponName = longName.c_str();
    EXPECT_EQ(formatWindowTitle(buf, sizeof buf, t), 255u);
    EXPECT_EQ(std::strlen(buf), 255u);
}
