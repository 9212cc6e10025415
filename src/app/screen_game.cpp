// The game screen: the frame's input, the scripts of a test run, the World
// update and the frame end.
#include "app/app_state.h"

#include <GLFW/glfw3.h>

#include "render/gl.h"
#include "world/PlayerInput.h"
#include "world/World.h"

void gameScreen(App& app, const FrameTime& t) {
    const float dt = t.dt;
    int w = 0, h = 0;
    glfwGetFramebufferSize(app.window, &w, &h);
    PlayerInput input;
    if (app.shell.testRun) {
        ScenarioFrameContext frame = scenarioFrame(app, t);
        frame.scenario.input = &input;
        if (app.scenarios->runGameScreen(frame)) glfwSetWindowShouldClose(app.window, GLFW_TRUE);
    }
    app.world->update(dt, input);
    glViewport(0, 0, w, h);
    glClearColor(0.55f, 0.70f, 0.90f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    frameEnd(app, true, true, true, dt, w, h);
}

