// A running World on a real GL context, drawn by its render walk through the
// post-processing stage at the scenario look's size, for the GL tests that look
// at what the World shows (people, voxel objects, the walk from the eye).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "gl_context.h"
#include "render/PostFX.h"
#include "render/Renderer.h"
#include "world/World.h"

namespace testgl {

constexpr float kWorldFrameStep = 1.0f / 60.0f;  // what TS_FIXED_STEP=1 gives every frame
constexpr int kWorldWidth = 320, kWorldHeight = 180;

class GlWorld {
public:
    Renderer renderer;
    PostFX postfx;
    std::unique_ptr<World> world;

    // The context, the renderer, the post-processing and a World on map kind
    // `mapKind` (negative: the World's own first map).
    ::testing::AssertionResult open(int mapKind) {
        if (!ensureContext()) return ::testing::AssertionFailure() << "no OpenGL 3.3 core context";
        if (!renderer.init()) return ::testing::AssertionFailure() << "renderer";
        if (!postfx.init()) return ::testing::AssertionFailure() << "post-processing";
        world = std::make_unique<World>();
        if (mapKind >= 0) world->scenario.mapKind = mapKind;
        if (!world->init(renderer)) return ::testing::AssertionFailure() << "World";
        return ::testing::AssertionSuccess();
    }
    ~GlWorld() {
        if (world && world->physics.isInitialised()) world->shutdown();
        world.reset();
        postfx.destroy();
        renderer.destroy();
    }

    void run(int frames, const PlayerInput& input = PlayerInput{}) {
        for (int i = 0; i < frames; ++i) world->update(kWorldFrameStep, input);
    }

    // One frame's RGBA pixels, bottom row first.
    std::vector<uint8_t> draw(const PostFxSettings& options = PostFxSettings{}) {
        postfx.begin(renderer, kWorldWidth, kWorldHeight);
        world->render(renderer, kWorldWidth, kWorldHeight);
        postfx.end(renderer, world->frameView(), options, kWorldWidth, kWorldHeight);
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(postfx.readFrame(pixels, w, h));
        EXPECT_EQ(w, kWorldWidth);
        EXPECT_EQ(h, kWorldHeight);
        return pixels;
    }
};

// Pixels of the box [x0, x1) × [y0, y1) (rows bottom first, clamped to the
// picture) whose colour differs clearly between two pictures of the World's size.
inline int changedPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x0, int y0, int x1, int y1) {
    int changed = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, kWorldHeight); ++y) {
        for (int x = std::max(x0, 0); x < std::min(x1, kWorldWidth); ++x) {
            const size_t i = size_t(4 * (y * kWorldWidth + x));
            if (i + 2 >= a.size() || i + 2 >= b.size()) continue;
            const int d = std::abs(int(a[i]) - int(b[i])) + std::abs(int(a[i + 1]) - int(b[i + 1])) +
                          std::abs(int(a[i + 2]) - int(b[i + 2]));
            changed += d > 40 ? 1 : 0;
        }
    }
    return changed;
}

}  // namespace testgl
