// The main-menu screen: the World runs behind the menu as its live background
// with no player input; over it the opening notice of a normal start, then the
// main menu, whose choice starts a mode, opens the voxel editor or quits. The
// menu-screen scripts of a test run act here too.
#include "app/app_state.h"
#include "app/scripts/menu_scripts.h"
#include "app/scripts/challenge_scripts.h"
#include "app/scripts/frontend_scripts.h"
#include "app/scripts/god_scripts.h"
#include "app/scripts/workshop_scripts.h"

#include <GLFW/glfw3.h>

#include <algorithm>

#include "app/localization.h"
#include "app/menu_results.h"
#include "audio/Audio.h"
#include "editors/maps/MapDoc.h"
#include "editors/maps/MapWorld.h"
#include "app/mouse_capture.h"
#include "app/ui_setup.h"
#include "editors/voxel/VoxelEditor.h"
#include "imgui.h"
#include "render/PostFX.h"
#include "render/Renderer.h"
#include "render/gl.h"
#include "ui/menus/MainMenu.h"
#include "ui/menus/MenuState.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

// ---------------------------------------------------------------------------
// Opening notice
// ---------------------------------------------------------------------------
// Draws the notice for a clock value over everything else.
void drawDisclaimer(float clock) {
    const ImGuiIO& io = ImGui::GetIO();
    const float W = io.DisplaySize.x, H = io.DisplaySize.y;
    const float s = H / 900.0f;
    const float fade = clock > 8.4f ? (9.0f - clock) / 0.6f : 1.0f;
    const float a = std::clamp(fade, 0.0f, 1.0f);
    const float k = std::clamp(clock / 0.5f, 0.0f, 1.0f) * a;
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    draw->AddRectFilled(ImVec2(0, 0), ImVec2(W, H), IM_COL32(0, 0, 0, int(255.0f * a)));

    ImFont* title = uiFonts().title ? uiFonts().title : ImGui::GetFont();
    ImFont* body = uiFonts().body ? uiFonts().body : ImGui::GetFont();
    const char* heading = tr("AVISO");
    const float titleSize = 64.0f * s;
    const ImVec2 titleExtent = title->CalcTextSizeA(titleSize, 1e9f, 0.0f, heading);
    draw->AddText(title, titleSize, ImVec2(W * 0.5f - titleExtent.x * 0.5f, 0.24f * H),
                  IM_COL32(230, 45, 35, int(255.0f * k)), heading);

    float y = 0.24f * H + 90.0f * s;
    const float column = std::min(980.0f * s, W - 64.0f);
    const float bodySize = 24.0f * s;
    static const char* const kParagraphs[] = {
        "Tessaranth es una obra de ficción. Todos los personajes, lugares, organizaciones y hechos son inventados: "
        "cualquier parecido con personas, lugares o hechos reales es pura coincidencia.",
        "El juego contiene violencia extrema y gore caricaturesco. No apoya, promueve ni incita a la violencia, al uso "
        "de armas ni a ninguna conducta ilegal o dañina en la vida real.",
        "Lo que pasa en el juego no representa las opiniones de Halvane Games.",
    };
    for (const char* paragraph : kParagraphs) {
        const char* text = tr(paragraph);
        draw->AddText(body, bodySize, ImVec2(W * 0.5f - column * 0.5f, y), IM_COL32(225, 220, 215, int(255.0f * k)),
                      text, nullptr, column);
        y += body->CalcTextSizeA(bodySize, 1e9f, column, text).y + 22.0f * s;
    }
    if (clock > 1.5f) {
        const char* hint = tr("Click o cualquier tecla para continuar");
        const float hintSize = 18.0f * s;
        const ImVec2 extent = body->CalcTextSizeA(hintSize, 1e9f, 0.0f, hint);
        draw->AddText(body, hintSize, ImVec2(W * 0.5f - extent.x * 0.5f, 0.86f * H),
                      IM_COL32(150, 145, 140, int(200.0f * k)), hint);
    }
}

// ---------------------------------------------------------------------------
// Menu results
// ---------------------------------------------------------------------------
// The shell's side of the menu's results.
class AppMenuShell final : public MenuShellActions {
public:
    explicit AppMenuShell(App& app) : app_(app) {}
    void startMode(int mapKind, bool waves) override { ::startMode(app_, mapKind, waves); }
    // The squad's weapons, read by the raid's loadout when the map is built.
    void setRaidOptions(int first, int second, int third) override {
        app_.world->setRaidOptions(first, second, third);
    }
    void setGodMode(bool on) override { app_.world->setGodMode(on); }
    void setRobotMode(bool on) override { app_.world->setRobotMode(on); }
    void startDroneMission() override { app_.world->startDroneMission(true, -1); }
    void openVoxelEditor() override {
        app_.shell.screen = kScreenEditor;
        app_.shell.editorFromMenu = true;
        app_.editor->refreshFiles();
    }
    void openMapEditor() override {
        app_.audio->loop(Sfx::menu_music, false);
        app_.world->setMapEditorOpen(true, nullptr);
        ShellState& s = app_.shell;
        s.screen = kScreenGame;
        s.pauseOpen = false;
        s.fadeAlpha = 1.0f;
        s.mapTestPlay = false;
        setMouseCaptured(app_.window, false);
    }
    bool loadCustomMap(const std::string& path) override {
        MapDoc document;
        if (!document.load(path)) return false;
        setMapDoc(*app_.world, document);
        app_.shell.mapTestPlay = false;
        return true;
    }
    void releaseCursor() override { setMouseCaptured(app_.window, false); }
    void quit() override { glfwSetWindowShouldClose(app_.window, GLFW_TRUE); }

private:
    App& app_;
};

}  // namespace

void actOnMainMenuResult(App& app, int result) {
    AppMenuShell shell(app);
    actOnMenuResult(result, app.settings, *app.menu, shell);
}

void menuScreen(App& app, const FrameTime& t) {
    const float dt = t.dt;
    ShellState& s = app.shell;
    MouseState& mouse = mouseState();
    mouse.mouseDeltaX = mouse.mouseDeltaY = 0.0;
    mouse.scrollDelta = 0.0f;
    PlayerInput noInput;

    app.world->updateMenuScene(dt);
    app.world->update(dt, noInput);

    bool settingsChanged = false;
    int result = 0;
    if (s.disclaimerClock >= 0.0f) {
        s.disclaimerClock += dt;
        drawDisclaimer(s.disclaimerClock);
        if (anyPressThisFrame() && s.disclaimerClock > 1.5f && s.disclaimerClock < 8.4f) s.disclaimerClock = 8.4f;
        if (s.disclaimerClock >= 9.0f) s.disclaimerClock = -1.0f;
        // "--disclaimertest" pictures the notice once it is fully shown, then closes.
        if (app.commandLine.scripts.has(ScriptFlagId("--disclaimertest"))) {
            const float clock = s.disclaimerClock;
            if (clock > 2.0f && clock - dt <= 2.0f) s.capturePath = s.outDir + "/disclaimer.bmp";
            if (clock > 2.6f) glfwSetWindowShouldClose(app.window, GLFW_TRUE);
        }
    } else {
        ScenarioFrameContext frame = scenarioFrame(app, t);
        frame.scenario.input = &noInput;
        frame.scenario.menu = app.menu.get();
        if (app.scenarios->runMenuScreen(frame)) glfwSetWindowShouldClose(app.window, GLFW_TRUE);
        result = MainMenu::draw(*app.menu, dt, app.settings, settingsChanged);
        if (app.scenarios->hasMenuTest()) result = 0;
        // "--menutest" walks the screens itself and starts the raid.
        if (app.commandLine.scripts.has(ScriptFlagId("--menutest"))) {
            const int asked = menuTestMenuFrame(app, t.now, dt);
            if (asked != 0) result = asked;
        }
        // "--godtest" shows the credits and the play cards, then starts god mode.
        if (app.commandLine.scripts.has(ScriptFlagId("--godtest"))) {
            const int asked = godTestMenuFrame(app, t.now, dt);
            if (asked != 0) result = asked;
        }
        // "--workshoptest" browses the sample maps, then opens the map editor.
        if (app.commandLine.scripts.has(ScriptFlagId("--workshoptest"))) {
            const int asked = workshopTestMenuFrame(app, t.now, dt);
            if (asked != 0) result = asked;
        }
        // "--statstest" ends on the records screen after its game.
        if (app.commandLine.scripts.has(ScriptFlagId("--statstest")) && statsTestMenuFrame(app, t.now, dt))
            glfwSetWindowShouldClose(app.window, GLFW_TRUE);
        // "--challengetest" pictures the challenges screen, then plays under its choices.
        if (app.commandLine.scripts.has(ScriptFlagId("--challengetest"))) challengeTestMenuFrame(app, t.now, dt);
    }
    if (settingsChanged) {
        (*app.applyUserSettings)();
        app.settings.save("settings.ini");
        app.arsenal.refreshIcons();
    }

    // The World behind the menu, once the notice and the scripts asked for their pictures.
    int w = 0, h = 0;
    glfwGetFramebufferSize(app.window, &w, &h);
    if (w > 0 && h > 0 && decideFrameDrawn(app)) {
        const bool post = app.settings.postfx;
        if (post) app.postfx->begin(*app.renderer, w, h);
        app.world->render(*app.renderer, w, h);
        if (post) {
            const PostFXOptions options{app.settings.bloom, app.settings.ssao, app.settings.fxaa, 0.4f};
            app.postfx->end(*app.renderer, app.world->frameView(), options, 0, 0);
        }
    }
    actOnMainMenuResult(app, result);
    frameEnd(app, true, false, false, dt, w, h);
}
