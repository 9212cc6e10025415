// The voxel-editor screen: the editor's update, render and UI.
#include "app/app_state.h"

#include <GLFW/glfw3.h>

#include "editors/VoxelEditor.h"
#include "render/gl.h"

void editorScreen(App& app, float dt) {
    int w = 0, h = 0;
    glfwGetFramebufferSize(app.window, &w, &h);
    glViewport(0, 0, w, h);
    glClearColor(0.12f, 0.12f, 0.14f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    app.editor->frame(dt, w, h);
    frameEnd(app, false, false, false, dt, w, h);
}

