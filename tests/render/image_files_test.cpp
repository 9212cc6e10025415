// Photo names and PNG writing without GL: suffixes for names already taken,
// folder creation, upright and opaque files, and the writer's flip switch never
// left on for other writers.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "render/ImageFiles.h"

namespace fs = std::filesystem;

namespace {

fs::path freshDir(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / ("ts_render_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    return dir;
}

void touch(const fs::path& p) { std::ofstream(p) << "x"; }

struct Decoded {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
};

Decoded decode(const std::string& path) {
    Decoded d;
    int channels = 0;
    stbi_uc* data = stbi_load(path.c_str(), &d.w, &d.h, &channels, 4);
    if (data) {
        d.rgba.assign(data, data + static_cast<size_t>(d.w) * d.h * 4);
        stbi_image_free(data);
    }
    return d;
}

} // namespace

TEST(PhotoPath, TakenNamesGetNumberedSuffixesBeforeTheExtension) {
    const fs::path dir = freshDir("suffix");
    fs::create_directories(dir);
    const std::string base = (dir / "Tessaranth_2026-01-02_03-04-05").string();
    struct Case {
        std::vector<std::string> existing;
        std::string expected;
    };
    const Case cases[] = {
        {{}, base + ".png"},
        {{base + ".png"}, base + "_2.png"},
        {{base + ".png", base + "_2.png"}, base + "_3.png"},
        {{base + ".png", base + "_2.png", base + "_3.png", base + "_4.png"}, base + "_5.png"},
    };
    for (const Case& c : cases) {
        for (const std::string& f : c.existing) touch(f);
        EXPECT_EQ(freePhotoPath(base), c.expected);
    }
    fs::remove_all(dir);
}

TEST(PhotoPath, CreatesTheFolderAndStampsLocalTime) {
    const fs::path dir = freshDir("folder") / "screenshots";
    const std::string path = photoPath(dir.string());
    EXPECT_TRUE(fs::is_directory(dir));
    EXPECT_EQ(fs::path(path).parent_path(), dir);
    // "Tessaranth_YYYY-MM-DD_HH-MM-SS.png": digits where the pattern has 9.
    const std::string pattern = "Tessaranth_9999-99-99_99-99-99.png";
    const std::string name = fs::path(path).filename().string();
    ASSERT_EQ(name.size(), pattern.size()) << name;
    for (size_t i = 0; i < name.size(); ++i) {
        const bool ok = pattern[i] == '9' ? (name[i] >= '0' && name[i] <= '9') : name[i] == pattern[i];
        EXPECT_TRUE(ok) << name << " at " << i;
    }
    // A second photo in the same second must not overwrite the first.
    touch(path);
    const std::string second = photoPath(dir.string());
    EXPECT_NE(second, path);
    EXPECT_FALSE(fs::exists(second));
    fs::remove_all(dir.parent_path());
}

TEST(SavePng, WritesUprightOpaqueRowsAndDecodesToTheSamePixels) {
    const fs::path dir = freshDir("png");
    fs::create_directories(dir);
    const std::string path = (dir / "shot.png").string();
    // 3 x 2, bottom row first as GL reads it; alphas deliberately not 255.
    std::vector<uint8_t> pixels = {
        10, 20, 30, 0,   40, 50, 60, 7,   70, 80, 90, 128,    // bottom row
        100, 110, 120, 1, 130, 140, 150, 2, 160, 170, 180, 3, // top row
    };
    const std::vector<uint8_t> original = pixels;
    ASSERT_TRUE(savePng(path, 3, 2, pixels));
    const Decoded d = decode(path);
    ASSERT_EQ(d.w, 3);
    ASSERT_EQ(d.h, 2);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const uint8_t* file = &d.rgba[(y * 3 + x) * 4];
            const uint8_t* gl = &original[((1 - y) * 3 + x) * 4];  // the file's top row is GL's last
            EXPECT_EQ(file[0], gl[0]);
            EXPECT_EQ(file[1], gl[1]);
            EXPECT_EQ(file[2], gl[2]);
            EXPECT_EQ(file[3], 255) << "written opaque";
        }
    }
    for (size_t i = 3; i < pixels.size(); i += 4) EXPECT_EQ(pixels[i], 255) << "the caller's alphas are set too";
    // The file was written beside itself and renamed: nothing else is left.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    fs::remove_all(dir);
}

TEST(SavePng, AFileThatCannotBeWrittenReportsFailureAndKeepsTheOldOne) {
    const fs::path dir = freshDir("unwritable");
    std::vector<uint8_t> pixels(2 * 2 * 4, 200);
    // No such folder: nothing to write into.
    EXPECT_FALSE(savePng((dir / "missing" / "shot.png").string(), 2, 2, pixels));
    EXPECT_FALSE(fs::exists(dir / "missing"));

    // A photo already there survives a write that cannot finish: its temporary
    // name is taken by a folder, so the new file never replaces it.
    fs::create_directories(dir / "shot.png.tmp" / "busy");
    touch(dir / "shot.png");
    EXPECT_FALSE(savePng((dir / "shot.png").string(), 2, 2, pixels));
    std::ifstream kept(dir / "shot.png");
    std::string text;
    kept >> text;
    EXPECT_EQ(text, "x");
    fs::remove_all(dir);
}

TEST(SavePng, LeavesTheWritersFlipSwitchOffForOtherWriters) {
    const fs::path dir = freshDir("flip");
    fs::create_directories(dir);
    std::vector<uint8_t> pixels(2 * 2 * 4, 255);
    ASSERT_TRUE(savePng((dir / "a.png").string(), 2, 2, pixels));
    // Someone else writes top row first: red on top, blue below.
    const uint8_t topFirst[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    ASSERT_TRUE(stbi_write_png((dir / "b.png").string().c_str(), 2, 2, 4, topFirst, 8));
    const Decoded d = decode((dir / "b.png").string());
    ASSERT_EQ(d.rgba.size(), 16u);
    EXPECT_EQ(d.rgba[0], 255) << "top row stays red";
    EXPECT_EQ(d.rgba[10], 255) << "bottom row stays blue";
    fs::remove_all(dir);
}

TEST(SavePng, RejectsEmptySizesAndShortBuffersWithoutWriting) {
    const fs::path dir = freshDir("short");
    fs::create_directories(dir);
    const std::string path = (dir / "x.png").string();
    struct Case {
        int w, h;
        size_t bytes;
    };
    const Case cases[] = {{4, 3, 4 * 3 * 4 - 1}, {0, 3, 64}, {4, 0, 64}, {-1, 3, 64}};
    for (const Case& c : cases) {
        std::vector<uint8_t> pixels(c.bytes, 9);
        EXPECT_FALSE(savePng(path, c.w, c.h, pixels)) << c.w << "x" << c.h;
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ(pixels[3], 9) << "nothing is touched";
    }
    fs::remove_all(dir);
}
