// The main-menu screen: the World runs behind the menu with empty input and is
// its background; the menu's scripts of a test run act after it.
#include "app/app_state.h"

#include <GLFW/glfw3.h>

#include "app/ui_setup.h"
#include "imgui.h"
#include "render/gl.h"
#include "world/PlayerInput.h"
#include "world/World.h"

void menuScreen(App& app, const FrameTime& t) {
    const float dt = t.dt;
    const PlayerInput noInput;
    app.world->update(dt, noInput);
    int w = 0, h = 0;
    glfwGetFramebufferSize(app.window, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(0.06f, 0.06f, 0.08f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    ImGui::SetNextWindowPos(ImVec2(40, 40));
    ImGui::Begin("##menu", nullptr,
                 ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::PushFont(uiFonts().title);
    ImGui::TextUnformatted("TESSARANTH");
    ImGui::PopFont();
    ImGui::End();

    if (app.shell.disclaimerClock < 0.0f) {  // scripts wait while the opening notice shows
        ScenarioFrameContext frame = scenarioFrame(app, t);
        PlayerInput menuInput;
        frame.scenario.input = &menuInput;
        frame.scenario.menu = app.menu.get();
        if (app.scenarios->runMenuScreen(frame)) glfwSetWindowShouldClose(app.window, GLFW_TRUE);
    }
    frameEnd(app, true, false, false, dt, w, h);
}

