// Image files through GL: textures loaded from PNG files and the window's image
// saved as an upright, opaque PNG.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include "gl_context.h"
#include "render/ImageFiles.h"

namespace fs = std::filesystem;

namespace {

// Checks loading and saving of image files against stb, which writes the input PNGs and decodes
// the saved one independently of the functions under test. SetUp secures the shared GL context and
// an empty folder, the tests work on files inside it, and TearDown deletes it. Loaded textures are
// compared by reading them back through a temporary framebuffer, while the save test paints the
// hidden window with clears and inspects the resulting file.
class GlImages : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(testgl::ensureContext()) << "no OpenGL 3.3 core context";
        // The process id keeps test programs running at the same time out of each other's folder;
        // the removal below clears what an earlier run with the same id may have left.
        dir = fs::temp_directory_path() / ("ts_render_gl_images_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Texture texels through a framebuffer, first texture row first.
    std::vector<uint8_t> texels(uint32_t texture, int w, int h) {
        GLuint fbo = 0;
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        // With the texture as colour attachment, framebuffer row 0 is the texture's first row, so
        // the bottom-first order of readPixels gives texture order here.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        std::vector<uint8_t> pixels = testgl::readPixels(fbo, w, h);
        glDeleteFramebuffers(1, &fbo);
        return pixels;
    }

    fs::path dir;
};

} // namespace

TEST_F(GlImages, GreyPngBecomesAnRgbaTextureOfTheSameSizeInFileRowOrder) {
    // 3 x 2 grey image: top row 10, 20, 30; bottom row 40, 50, 60.
    const uint8_t grey[] = {10, 20, 30, 40, 50, 60};
    const std::string path = (dir / "grey.png").string();
    // The last argument is the row stride in bytes: 3 pixels of 1 channel.
    ASSERT_TRUE(stbi_write_png(path.c_str(), 3, 2, 1, grey, 3));
    int32_t w = 0;
    int32_t h = 0;
    const uint32_t texture = loadTexture(path, &w, &h);
    ASSERT_NE(texture, 0u);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    const std::vector<uint8_t> got = texels(texture, 3, 2);
    // Texel 3 starts the second row and must be 40; a loader that flipped the rows would put 10
    // there. Grey has to be repeated in red, green and blue, with alpha filled in as 255.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(got[i * 4 + 0], grey[i]) << "texel " << i;
        EXPECT_EQ(got[i * 4 + 1], grey[i]);
        EXPECT_EQ(got[i * 4 + 2], grey[i]);
        EXPECT_EQ(got[i * 4 + 3], 255);
    }
    glDeleteTextures(1, &texture);
    EXPECT_NE(loadTexture(path, nullptr, nullptr), 0u) << "the size outputs are optional";
}

TEST_F(GlImages, MissingBrokenOrHugeFilesGiveNoTexture) {
    // No image has a negative width, so finding -7 afterwards proves that nothing was written.
    int32_t w = -7;
    EXPECT_EQ(loadTexture((dir / "absent.png").string(), &w, nullptr), 0u);
    EXPECT_EQ(w, -7) << "outputs untouched on failure";

    const fs::path broken = dir / "broken.png";
    // The text starts with the genuine PNG signature, so looking at that alone would not reject
    // the file. The temporary stream closes at the end of the statement, which puts the bytes on
    // disk before the load.
    std::ofstream(broken, std::ios::binary) << "\x89PNG\r\n\x1a\n this is no image";
    EXPECT_EQ(loadTexture(broken.string(), nullptr, nullptr), 0u);

    // A tiny file may still declare a size that would take gigabytes to decode.
    std::vector<uint8_t> column(kMaxTextureSide + 1, 128);
    const std::string tall = (dir / "tall.png").string();
    // Only the height exceeds the limit, and by a single pixel, so a check of the width alone or
    // one that is off by one would fail here.
    ASSERT_TRUE(stbi_write_png(tall.c_str(), 1, kMaxTextureSide + 1, 1, column.data(), 1));
    EXPECT_EQ(loadTexture(tall, nullptr, nullptr), 0u);
}

TEST_F(GlImages, WindowImageIsSavedUprightAndOpaque) {
    // Window: blue with alpha 0 below, red in the top quarter.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 64, 64);
    glClearColor(0.0f, 0.0f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // A viewport does not confine glClear, but the scissor box does. It covers rows 48 to 63
    // counted from the bottom, the top 16 of 64.
    glEnable(GL_SCISSOR_TEST);
    testgl::scissor(0, 48, 64, 16);
    glClearColor(1.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The context is shared, so a scissor test left on would clip the clears and draws of later
    // tests.
    glDisable(GL_SCISSOR_TEST);

    const std::string path = (dir / "window.png").string();
    ASSERT_TRUE(saveWindowPng(path, 64, 64));
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels makes stb supply alpha 255 when the file has none, so the check below
    // accepts both an RGB file and an opaque RGBA one.
    stbi_uc* data = stbi_load(path.c_str(), &w, &h, &channels, 4);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 64);
    const uint8_t* top = data;
    // First pixel of the last row, at byte 63 * 64 * 4 = 16128.
    const uint8_t* bottom = data + (63 * 64) * 4;
    EXPECT_EQ(top[0], 255) << "the file's first row is the window's top";
    EXPECT_EQ(top[2], 0);
    EXPECT_EQ(bottom[0], 0);
    EXPECT_EQ(bottom[2], 255);
    for (int i = 0; i < 64 * 64; ++i) ASSERT_EQ(data[i * 4 + 3], 255) << "pixel " << i;
    stbi_image_free(data);

    // A zero width must be refused before a file is left behind.
    EXPECT_FALSE(saveWindowPng((dir / "none.png").string(), 0, 64));
    EXPECT_FALSE(fs::exists(dir / "none.png"));
}
