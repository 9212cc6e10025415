// The voxel editor's 3-D view on a small hidden window: the crate it starts with
// is drawn under the game's light, and its overlay follows the grid.
#include <gtest/gtest.h>

#include "editors/voxel/VoxelEditor.h"
#include "gl_context.h"
#include "render/Renderer.h"

TEST(GlVoxelEditor, CrateTemplateMakesAPictureAndTheOverlayFollowsTheGrid) {
    ASSERT_TRUE(testgl::ensureContext()) << "no OpenGL 3.3 core context";
    Renderer renderer;
    ASSERT_TRUE(renderer.init());
    VoxelEditor editor;
    editor.init(renderer);
    ASSERT_EQ(editor.document.model.nx, 16);

    editor.render(renderer, 64, 64);
    EXPECT_FALSE(editor.meshDirty);
    EXPECT_GT(editor.mesh.indexCount, 0u);
    const std::vector<uint8_t> pixels = testgl::readPixels(0, 64, 64);
    const testgl::Rgba middle = testgl::pixelAt(pixels, 64, 32, 32);
    EXPECT_GT(middle.r, middle.b + 20) << "the wooden crate, not the sky";
    int lo = 1 << 20, hi = 0;
    for (int y = 0; y < 64; y += 4)
        for (int x = 0; x < 64; x += 4) {
            const int l = testgl::pixelAt(pixels, 64, x, y).luminance();
            lo = std::min(lo, l);
            hi = std::max(hi, l);
        }
    EXPECT_GT(hi - lo, 300) << "a picture, not a blank frame";
    // Floor, 17 + 17 grid lines, 12 edges of the grid's box.
    EXPECT_EQ(editor.overlay.count, 1 + 34 + 12);

    // A loaded 200 x 8 x 100 grid draws no grid lines; the mirror adds its middle line.
    PropAsset wide;
    wide.model.voxelSize = 0.02f;
    wide.model.init(200, 8, 100);
    editor.setDocument(wide);
    editor.mirrorX = true;
    editor.render(renderer, 64, 64);
    EXPECT_EQ(editor.overlay.count, 1 + 12 + 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    editor.close();
    renderer.destroy();
}
