// The open sea in the render walk: the lit program's sea parameters above and
// below the surface, the underwater fog and the player's light in it, none of
// it on a lake map, and no body of the player's own at the helm or in the
// cockpit.
#include <gtest/gtest.h>

#include <algorithm>

#include "aircraft/Seaplane.h"
#include "gl_world_frame.h"
#include "ocean/Leviathan.h"
#include "ocean/SeaSurface.h"
#include "ocean/Submarines.h"

namespace {

TEST(GlOpenSea, SeaParametersAboveAndBelowTheSurfaceAndTheFlashlightInTheFog) {
    testgl::GlWorld gl;
    ASSERT_TRUE(gl.open(21));
    gl.run(10);
    gl.draw();
    const glm::vec4 above = gl.renderer.sea;
    EXPECT_FLOAT_EQ(above.x, 420.0f);
    EXPECT_FLOAT_EQ(above.y, 1.0f);
    EXPECT_FLOAT_EQ(above.z, 0.075f);
    EXPECT_FLOAT_EQ(above.w, 0.0f);
    EXPECT_GT(gl.renderer.seaColor.z, 0.0f);
    EXPECT_NE(gl.renderer.env.fogDensity, 0.04f);  // the map's own fog
    // The backdrop alone while the monster stalks; its boxes once it rams.
    EXPECT_EQ(seaSurfaceState(*gl.world).instances.size(), 1u);
    spawnLeviathan(*gl.world, LeviathanState::Ram, 40.0f);
    gl.draw();
    EXPECT_GT(seaSurfaceState(*gl.world).instances.size(), 250u);

    // Under water, with the flashlight on: the fog brightens over about a dozen frames.
    gl.world->teleportPlayer(glm::vec3(20.0f, 405.0f, 20.0f));
    gl.world->player.flashlightOn = true;
    gl.run(1);
    gl.draw();
    EXPECT_FLOAT_EQ(gl.renderer.sea.w, 1.0f);
    EXPECT_FLOAT_EQ(gl.renderer.env.fogDensity, 0.04f);
    const float dim = gl.renderer.env.fogColor.b;
    for (int i = 0; i < 12; ++i) gl.draw();
    const float lit = gl.renderer.env.fogColor.b;
    EXPECT_GT(lit, dim);
    gl.world->player.flashlightOn = false;
    for (int i = 0; i < 6; ++i) gl.draw();
    EXPECT_LT(gl.renderer.env.fogColor.b, lit);
}

TEST(GlOpenSea, ALakeMapHasNoSeaParameters) {
    testgl::GlWorld gl;
    ASSERT_TRUE(gl.open(2));
    gl.run(2);
    gl.draw();
    EXPECT_EQ(gl.renderer.sea, glm::vec4(0.0f));
    EXPECT_EQ(gl.renderer.seaColor, glm::vec3(0.0f));
    EXPECT_TRUE(seaSurfaceState(*gl.world).instances.empty());
}

// Blood landing in the water changes its grid every frame; the texture follows
// it at most ten times a game second, at once for a new grid or a new game.
TEST(GlOpenSea, TheBloodTextureFollowsTheWaterAtMostTenTimesAGameSecond) {
    testgl::GlWorld gl;
    ASSERT_TRUE(gl.open(2));
    World& w = *gl.world;
    w.water.setupOpenSea(0.3f, 2.0f, 0.0f, 0.0f);
    gl.draw();
    EXPECT_FALSE(w.water.bloodChanged) << "a new grid goes up at once";
    EXPECT_EQ(gl.world->renderWalk.waterMesh.bloodWidth, 192);

    struct Step {
        float at;  // s of game time since that first upload
        bool uploaded;
    };
    const Step steps[] = {{0.02f, false}, {0.09f, false}, {0.11f, true}, {0.19f, false}, {0.23f, true}};
    const float start = w.time.clock;
    for (const Step& s : steps) {
        w.water.addBlood(glm::vec3(1.0f, 0.0f, 1.0f), 0.2f);
        w.time.clock = start + s.at;
        gl.draw();
        EXPECT_EQ(w.water.bloodChanged, !s.uploaded) << s.at;
    }
    w.water.addBlood(glm::vec3(1.0f, 0.0f, 1.0f), 0.2f);
    w.time.clock = start;  // a new game's clock
    gl.draw();
    EXPECT_FALSE(w.water.bloodChanged);
}

// The submarine's helm and the plane's cockpit put the eye in a seat: the held
// item, drawn over the cleared depth, hid the cockpit's lower panel. Neither the
// body nor the held item is posed or drawn there, nor anything in the
// first-person pass; swimming beside them, the body is posed as usual.
TEST(GlOpenSea, NoBodyOfThePlayersOwnAtTheHelmOrInTheCockpit) {
    testgl::GlWorld gl;
    ASSERT_TRUE(gl.open(21));
    World& w = *gl.world;
    gl.run(2);
    if (w.aboardSubmarine()) leaveSubmarine(w, false);
    ASSERT_FALSE(w.aboardSubmarine());
    gl.run(2);

    struct Drawn {
        int poses = 0;            // body poses the frame took
        int bodyParts = 0;        // draws of the player's own part meshes
        int firstPersonPass = 0;  // draws over the cleared depth
    };
    auto frame = [&] {
        const int posesBefore = int(w.renderWalk.bodyPose.poses);
        RenderCapture capture;
        gl.renderer.capture = &capture;
        gl.draw();
        gl.renderer.capture = nullptr;
        Drawn d;
        d.poses = int(w.renderWalk.bodyPose.poses) - posesBefore;
        for (const MeshDrawRecord& r : capture.meshDraws) {
            const bool part = std::any_of(w.body.playerPartMeshes.begin(), w.body.playerPartMeshes.end(),
                                          [&](const Mesh& m) { return m.vao != 0 && m.vao == r.vao; });
            d.bodyParts += part ? 1 : 0;
            d.firstPersonPass += r.layer == 3 ? 1 : 0;
        }
        return d;
    };

    const Drawn swimming = frame();
    EXPECT_GT(swimming.poses, 0) << "the body is posed in the water";

    boardSubmarine(w, 0);
    ASSERT_TRUE(w.aboardSubmarine());
    gl.run(2);
    const Drawn helm = frame();
    EXPECT_EQ(helm.poses, 0);
    EXPECT_EQ(helm.bodyParts, 0);
    EXPECT_EQ(helm.firstPersonPass, 0);
    leaveSubmarine(w, false);

    const glm::vec3 at = w.playerPosition() + glm::vec3(0.0f, 0.0f, 12.0f);
    ASSERT_NE(spawnPlane(w, 0, at, 0.0f), nullptr);
    ASSERT_TRUE(enterPlane(w, int(planeState(w).list.size()) - 1));
    gl.run(2);
    ASSERT_TRUE(w.flyingPlane());
    const Drawn cockpit = frame();
    EXPECT_EQ(cockpit.poses, 0);
    EXPECT_EQ(cockpit.bodyParts, 0);
    EXPECT_EQ(cockpit.firstPersonPass, 0);
}

}  // namespace
