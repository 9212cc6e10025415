// The seaplane's attitude indicator drawn by the UI library's OpenGL back end and
// read back: sky above and ground below the centre when level, and a bank
// tilts the horizon so that one side of the centre line turns to ground.
#include <gtest/gtest.h>

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include "gl_context.h"
#include "render/Mesh.h"
#include "render/Renderer.h"
#include "ui/hud/InstrumentRecords.h"
#include "ui/hud/PlaneInstruments.h"

namespace {

constexpr int kW = 640, kH = 360;  // layout unit 0.4: the indicator's radius is 18.4 pixels

bool isSky(const testgl::Rgba& c) { return c.b > c.r + 40; }
bool isGround(const testgl::Rgba& c) { return c.r > c.b + 40; }

}  // namespace

TEST(GlAttitudeIndicator, SkyAboveGroundBelowAndBankTiltsTheHorizon) {
    ASSERT_TRUE(testgl::ensureContext()) << "no OpenGL 3.3 core context";
    Renderer renderer;
    ASSERT_TRUE(renderer.init());
    RenderTarget target;
    ASSERT_TRUE(createRenderTarget(renderer, target, kW, kH));

    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(kW), float(kH));
    io.IniFilename = nullptr;
    ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330 core"));

    const auto draw = [&](float bank) {
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_NewFrame();
        ImGui::NewFrame();
        PlaneInstrumentRecord plane;
        plane.batteryMaster = true;
        plane.bank = bank;
        drawPlaneInstrumentsFrom(&plane, nullptr, nullptr, true);
        ImGui::Render();
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        return testgl::readPixels(target.fbo, kW, kH);
    };
    const int cx = kW / 2, cy = kH - 60;  // the instrument row's centre, H - 150 units
    // Screen y grows down; the read-back counts rows from the bottom.
    const auto at = [&](const std::vector<uint8_t>& pixels, int dx, int dy) {
        return testgl::pixelAt(pixels, kW, cx + dx, kH - 1 - (cy + dy));
    };

    const std::vector<uint8_t> level = draw(0.0f);
    EXPECT_TRUE(isSky(at(level, 8, -10)));
    EXPECT_TRUE(isGround(at(level, 8, 10)));
    EXPECT_TRUE(isSky(at(level, -8, -10)));
    EXPECT_TRUE(isGround(at(level, -8, 10)));

    const std::vector<uint8_t> banked = draw(0.5235988f);  // 30°
    EXPECT_TRUE(isGround(at(banked, 13, -2)));
    EXPECT_TRUE(isSky(at(banked, -13, -2)));
    EXPECT_TRUE(isSky(at(banked, 8, -10)) || isSky(at(banked, -8, -10)));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    target.release();
    renderer.destroy();
}
