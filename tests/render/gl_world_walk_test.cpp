// A scripted walk through the game screen's input rules and the World's
// update at the fixed frame step, then the picture from the eye drawn by the
// render walk through the post-processing stage: ground below, sky above.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/bmp_capture.h"
#include "app/game_input.h"
#include "gl_world_frame.h"
#include "support/scratch_folder.h"

namespace {

using testgl::kWorldFrameStep;
constexpr int kWidth = testgl::kWorldWidth, kHeight = testgl::kWorldHeight;

struct Average {
    double r = 0, g = 0, b = 0;
};

// Mean colour of the rows [y0, y1) of an RGBA image, bottom row first.
Average rows(const std::vector<uint8_t>& pixels, int width, int y0, int y1) {
    Average a;
    const double n = double(width) * (y1 - y0);
    for (int y = y0; y < y1; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &pixels[size_t(4 * (y * width + x))];
            a.r += p[0] / n;
            a.g += p[1] / n;
            a.b += p[2] / n;
        }
    }
    return a;
}

}  // namespace

TEST(GlWorldWalk, AScriptedWalkCoversItsDistanceAndTheEyeSeesGroundAndSky) {
    testgl::GlWorld gl;
    ASSERT_TRUE(gl.open(-1));
    World* world = gl.world.get();
    Renderer& renderer = gl.renderer;
    PostFX& postfx = gl.postfx;
    // Without the map's people: armed ones fight the walking player, and being
    // shot at tints the picture this test reads.
    for (const PersonPtr& p : world->people.list) world->removePerson(*p);
    world->purgeRemovedPeople();

    // Stand, then hold "move_fwd" for three seconds with the mouse captured.
    gl.run(30);
    const glm::vec3 start = world->playerPosition();
    ActionState actions;
    actions.current[Action::MoveForward] = 1;
    const GameInputWorld noQueries;
    for (int frame = 0; frame < 180; ++frame) {
        const PlayerInput input = buildPlayerInput(actions, GameKeys{}, noQueries, true, false, 0.0f, 0.0f, 0.0f);
        world->update(kWorldFrameStep, input);
        actions.previous = actions.current;
    }
    const glm::vec3 end = world->playerPosition();
    const float walked = glm::length(glm::vec2(end.x - start.x, end.z - start.z));
    // 3 s at 5 m/s, less the first steps of the acceleration (14 per second).
    EXPECT_NEAR(walked, 15.0f - 5.0f / 28.0f, 0.3f);
    EXPECT_NEAR(end.y, start.y, 0.01f);

    // The picture from the eye at noon, looking at the horizon.
    world->scenario.environment.hour = 12.0f;
    world->player.pitch = 0.0f;
    PostFxSettings options;
    options.fxaa = true;
    const std::vector<uint8_t> pixels = gl.draw(options);
    ASSERT_EQ(pixels.size(), size_t(4 * kWidth * kHeight));
    const int w = kWidth, h = kHeight;
    const ScratchFolder scratch;
    const std::string bmp = picturePath(scratch, "tessaranth_walk_eye.bmp");
    EXPECT_TRUE(writeBmp(bmp, pixels.data(), w, h));
    std::printf("eye picture: %s\n", bmp.c_str());

    const Average sky = rows(pixels, w, h - 30, h);  // the top rows
    const Average ground = rows(pixels, w, 0, 30);   // the bottom rows
    EXPECT_GT(sky.b, sky.r);        // a blue sky
    EXPECT_GT(sky.b, 120.0);
    EXPECT_GT(ground.g, ground.b);  // grass
    EXPECT_GT(std::abs(sky.b - ground.b), 40.0);
    EXPECT_NEAR(world->renderWalk.aspect, float(kWidth) / kHeight, 1e-5f);

    // A height of 0 counts as 1 for the aspect ratio.
    postfx.begin(renderer, kWidth, kHeight);
    world->render(renderer, kWidth, 0);
    postfx.end(renderer, world->frameView(), options, kWidth, kHeight);
    EXPECT_NEAR(world->renderWalk.aspect, float(kWidth), 1e-3f);

}

// At dusk and at night every street lamp lights the frame: a warm light of
// 12 m just over its head; by day none does.
TEST(GlWorldWalk, StreetLampsLightTheNightFromJustOverTheirHeads) {
    testgl::GlWorld gl;
    ASSERT_TRUE(gl.open(2));
    World& w = *gl.world;
    const std::vector<glm::vec3> lamps = {{3.0f, 4.7f, 2.0f}, {-8.0f, 4.7f, 12.0f}};
    w.scenario.streetLamps = lamps;
    const auto lampLights = [&] {
        int n = 0;
        for (const PointLight& light : gl.renderer.lights) {
            for (const glm::vec3& lamp : lamps) {
                if (glm::distance(light.pos, lamp + glm::vec3(0.0f, 0.3f, 0.0f)) > 1e-4f) continue;
                EXPECT_FLOAT_EQ(light.radius, 12.0f);
                EXPECT_GT(light.color.r, light.color.b) << "warm";
                ++n;
            }
        }
        return n;
    };
    struct Case {
        float hour;
        int lit;
    };
    for (const Case c : {Case{23.0f, 2}, Case{12.0f, 0}, Case{19.5f, 2}}) {
        w.scenario.environment.hour = c.hour;
        gl.draw();
        EXPECT_EQ(lampLights(), c.lit) << c.hour;
    }
}
