// The frame end every screen shares, the scenario record of a frame, and the
// App's construction.
#include "app/app_state.h"

#include <GLFW/glfw3.h>

#include <algorithm>

#include "app/bmp_capture.h"
#include "app/game_frame.h"
#include "audio/Audio.h"
#include "backends/imgui_impl_opengl3.h"
#include "editors/voxel/VoxelEditor.h"
#include "god/SpawnMenu.h"
#include "imgui.h"
#include "render/PostFX.h"
#include "render/Renderer.h"
#include "replay/Replay.h"
#include "steam/Steam.h"
#include "steam/Workshop.h"
#include "ui/hud/HudState.h"
#include "ui/menus/MenuState.h"
#include "world/World.h"

App::App() = default;
App::~App() = default;

// The record a scenario script gets this frame.
ScenarioFrameContext scenarioFrame(App& app, const FrameTime& t) {
    ScenarioFrameContext frame;
    ScenarioContext& c = frame.scenario;
    c.world = app.world.get();
    c.now = t.now;
    c.dt = t.dt;
    c.fps = ImGui::GetIO().Framerate;
    c.outDir = &app.shell.outDir;
    c.capturePath = &app.shell.capturePath;
    c.healthPanelOpen = &app.shell.healthMenuOpen;
    c.environmentPanelOpen = &app.shell.environmentOpen;
    c.spawnPanelOpen = &app.shell.spawnMenuOpen;
    c.spawnMenu = app.spawnMenu.get();
    if (app.shell.testRun) {
        c.mouse = &app.injectedMouse;
        c.shell = &scenarioShell(app);
    }
    frame.commandLine = &app.commandLine;
    frame.app = &app;
    return frame;
}

bool decideFrameDrawn(App& app) {
    ShellState& s = app.shell;
    const bool fixedStepTestRun = s.testRun && app.clock && app.clock->fixedStep();
    // A recording replay's capture is no picture: the game screen records an
    // undrawn frame without rasterising it (recordUndrawnFrame).
    const bool pictureWanted = !s.capturePath.empty() || !s.stillPath.empty() || app.photoMode->shotRequested;
    // A run may ask for another interval ("TS_DRAW_EVERY").
    s.drawn = drawsFrame(fixedStepTestRun, app.clock ? app.clock->frames() : 0, pictureWanted,
                         s.drawInterval > 0 ? s.drawInterval : kTestDrawInterval);
    return s.drawn;
}

void frameEnd(App& app, bool rebind, bool presence, bool title, float dt, int fbWidth, int fbHeight) {
    ShellState& s = app.shell;
    if (rebind) captureRebind(app.rebind, app.window);

    ImGui::Render();
    if (s.drawn) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());

    if (!s.capturePath.empty() && fbWidth >= 1 && fbHeight >= 1) {
        // A picture asked for after this frame's draw was decided (by an overlay)
        // would read an undrawn frame: it is taken on the next frame, which is drawn.
        if (s.drawn) app.scenarios->noteCapture(s.capturePath, captureBmp(s.capturePath, fbWidth, fbHeight));
        else s.lateCapture = std::move(s.capturePath);
    }

    if (presence) {
        PresenceInputs in;
        in.screen = s.screen;
        in.mapEditorOpen = app.world->isMapEditorOpen();
        in.droneMission = app.world->isDroneMissionActive();
        in.robotMode = app.world->isRobotMode();
        in.godMode = app.world->isGodMode();
        in.mapKind = app.world->mapKind();
        app.presence.send(chooseRichPresence(in));
    }
    if (app.platformRunning) steam::runCallbacks();
    Workshop::update();
    if (s.drawn) glfwSwapBuffers(app.window);

    if (title) {
        s.titleFrames += 1;
        s.titleTimer += double(dt);
        if (s.titleTimer >= 0.5) {
            TitleInputs t;
            t.fps = double(s.titleFrames) / s.titleTimer;
            t.weaponName = app.world->weaponName();
            t.slowMotion = app.world->isSlowMotion();
            t.living = app.world->livingPeopleCount();
            t.objects = app.world->objectCount();
            t.cubes = app.world->debrisCubeCount();
            t.particles = app.world->particleCount();
            char buf[256];
            formatWindowTitle(buf, sizeof buf, t);
            glfwSetWindowTitle(app.window, buf);
            s.titleFrames = 0;
            s.titleTimer = 0.0;
        }
    }
}

