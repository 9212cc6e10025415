// The tool tests' shared terms on a headless World: the concrete wall built into
// the terrain ahead of the player, the held object that reads as gone once the
// World sweeps it, and the spray-can test that goes on when its person is missing.
#include <string>
#include <vector>

#include "app/scripts/scenario_frame.h"
#include "selftests/script_toolkit.h"
#include "selftests/scripts/tool_tests.h"
#include "voxel/Materials.h"
#include "world/world_test_support.h"

using ToolScripts = HeadlessWorld;

TEST_F(ToolScripts, TheSpearWallStandsEightMetresAheadAndSkipsCellsOffTheGrid) {
    const Terrain& terrain = world->terrain;
    const glm::vec3 origin(0.0f, 0.0f, 0.0f);
    const GroundAxes axes{glm::vec3(0.0f, 0.0f, 1.0f), glm::vec3(-1.0f, 0.0f, 0.0f)};
    const auto layout = terrain.layoutVersion;
    const int written = buildConcreteWall(*world, origin, axes, kSpearWall);
    EXPECT_EQ(written, 41 * 24 * 4) << "u -2.5..2.5 included, v 0.05..3 and w 8..8.4 not, in 0.125 m steps";
    EXPECT_GT(terrain.layoutVersion, layout);
    const auto material = [&](const glm::vec3& p) { return world->materialAt(p); };
    EXPECT_EQ(material({0.0f, 1.5f, 8.2f}), MatConcrete);
    EXPECT_EQ(material({2.4f, 2.9f, 8.3f}), MatConcrete);
    EXPECT_EQ(material({-2.4f, 0.1f, 8.1f}), MatConcrete);
    EXPECT_EQ(material({0.0f, 1.5f, 7.9f}), 0);
    EXPECT_EQ(material({0.0f, 1.5f, 8.55f}), 0);  // the wall is whole 0.25 m cells
    EXPECT_EQ(material({0.0f, 3.1f, 8.2f}), 0);
    EXPECT_EQ(material({2.8f, 1.5f, 8.2f}), 0);

    // At the edge of the grid only the cells inside are written.
    const glm::vec3 edge(terrain.origin.x + float(terrain.nx) * terrain.voxelSize - 7.99f, 0.0f, 1.0f);
    const GroundAxes outward{glm::vec3(1.0f, 0.0f, 0.0f), glm::vec3(0.0f, 0.0f, 1.0f)};
    EXPECT_EQ(buildConcreteWall(*world, edge, outward, kSpearWall), 0);
    EXPECT_EQ(buildConcreteWall(*world, edge - glm::vec3(0.2f, 0.0f, 0.0f), outward, kSpearWall), 41 * 24 * 2);
}

TEST_F(ToolScripts, AHeldObjectReadsAsGoneOnceMarked) {
    addBoxObject(glm::vec3(0.0f, 3.0f, 0.0f));
    VoxelObject* object = world->objects.back().get();
    EXPECT_TRUE(holdsObject(*world, object));
    EXPECT_FALSE(holdsObject(*world, nullptr));
    world->destroyObject(*object);
    EXPECT_FALSE(holdsObject(*world, object));
    world->purgeRemovedObjects();
    EXPECT_FALSE(holdsObject(*world, object)) << "not in the list any more";
}

// The person the spray-can test paints is gone before 1 s: the test says so,
// paints the wall and the floor and ends at 9.4 s without the person's lines.
TEST_F(ToolScripts, TheGraffitiTestGoesOnWithoutItsPerson) {
    const std::string outDir = "out";
    std::string capture;
    PlayerInput input;
    ScenarioContext ctx;
    ctx.world = world.get();
    ctx.input = &input;
    ctx.outDir = &outDir;
    ctx.capturePath = &capture;
    std::vector<std::string> captures;
    testing::internal::CaptureStdout();
    bool done = false;
    int frame = 0;
    for (; frame < 700 && !done; ++frame) {
        input = PlayerInput{};
        capture.clear();
        ctx.now = double(frame) * double(kFixedFrameStep);
        ctx.dt = kFixedFrameStep;
        done = graffitiTest(ctx);
        if (!capture.empty()) captures.push_back(capture);
        if (frame == 18 && world->personFromEnd(0) != nullptr) world->removePerson(*world->personFromEnd(0));
        world->update(kFixedFrameStep, input);
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(done);
    EXPECT_NEAR(double(frame - 1) * double(kFixedFrameStep), 9.4, 2.0 * kFixedFrameStep);
    EXPECT_NE(out.find("grafiti: sin persona\n"), std::string::npos);
    EXPECT_EQ(out.find("grafiti: sin persona"), out.rfind("grafiti: sin persona")) << "said once";
    EXPECT_NE(out.find("grafiti 4: celdas="), std::string::npos);
    EXPECT_EQ(out.find("grafiti 5:"), std::string::npos);
    EXPECT_EQ(captures, (std::vector<std::string>{"out/graffiti0_trazo.bmp", "out/graffiti1_cruz_chorreada.bmp",
                                                 "out/graffiti2_pared.bmp"}));
}
