// The UI library's OpenGL back end keeps its own loader: it must keep drawing
// alongside our entry-point table, and our frame must still draw after it.
#include <gtest/gtest.h>

#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>

#include <glm/gtc/matrix_transform.hpp>

#include "gl_context.h"
#include "render/Renderer.h"

TEST(GlWithUi, UiBackEndAndRendererShareTheContext) {
    ASSERT_TRUE(testgl::ensureContext()) << "no OpenGL 3.3 core context";
    Renderer renderer;
    ASSERT_TRUE(renderer.init());

    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(64.0f, 64.0f);
    io.IniFilename = nullptr;
    ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 330 core"));

    // A frame of ours into the window, then a UI rectangle over its top-left.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    renderer.env.fogColor = glm::vec3(0.0f, 0.0f, 1.0f);
    CameraView camera;
    camera.proj = glm::perspective(1.0f, 1.0f, 0.1f, 10.0f);
    renderer.beginScene(camera, 64, 64);

    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(32, 32), IM_COL32(255, 0, 0, 255));
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

    const std::vector<uint8_t> pixels = testgl::readPixels(0, 64, 64);
    const testgl::Rgba ui = testgl::pixelAt(pixels, 64, 8, 56);  // top-left, counted from the bottom
    const testgl::Rgba scene = testgl::pixelAt(pixels, 64, 56, 8);
    EXPECT_EQ(ui.r, 255);
    EXPECT_EQ(ui.b, 0);
    EXPECT_EQ(scene.b, 255);
    EXPECT_EQ(scene.r, 0);

    // Our own draws still work after the back end changed GL state.
    renderer.beginScene(camera, 64, 64);
    const testgl::Rgba cleared = testgl::pixelAt(testgl::readPixels(0, 64, 64), 64, 8, 56);
    EXPECT_EQ(cleared.b, 255);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    renderer.destroy();
}
