// The open sea in the render walk: the lit program's sea parameters above and
// below the surface, the underwater fog and the player's light in it, and none
// of it on a lake map.
#include <gtest/gtest.h>

#include "gl_world_frame.h"
#include "ocean/Leviathan.h"
#include "ocean/SeaSurface.h"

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

}  // namespace
