// The overlay pass bound to the App: each call of OverlayCalls reaches the
// World, a panel's owner or one of the shell's actions.
#include <GLFW/glfw3.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/controls_card.h"
#include "app/free_cameras.h"
#include "app/game_overlays.h"
#include "app/localization.h"
#include "app/mouse_capture.h"
#include "app/shell_world_rows.h"
#include "app/shop_window.h"
#include "app/touch_mode.h"
#include "app/ui_setup.h"
#include "editors/MapEditorUi.h"
#include "editors/maps/MapEditor.h"
#include "editors/voxel/VoxelEditor.h"
#include "god/SpawnMenu.h"
#include "imgui.h"
#include "render/PostFX.h"
#include "replay/Replay.h"
#include "selftests/script_timing.h"
#include "ui/hud/DroneHud.h"
#include "ui/hud/GodHud.h"
#include "ui/hud/HealthPanel.h"
#include "ui/hud/HintCards.h"
#include "ui/hud/HudState.h"
#include "ui/hud/PlayHud.h"
#include "ui/menus/MenuState.h"
#include "ui/menus/PauseMenu.h"
#include "ui/menus/TouchControls.h"
#include "world/PlayerInput.h"
#include "world/World.h"

namespace {

// The run's one spawn menu (the App's, which the self-tests read as well) over
// the World, offering the voxel editor's saved models. A map entry restarts
// the World inside draw, as its last step: nothing here reads the World after it.
void spawnMenuPanel(SpawnMenu& menu, World& world, const VoxelEditor& editor, bool& open, const Settings& settings) {
    // The folder is handed over again on each draw, so the menu's modelsDir and the savedModels
    // list passed on the next line come from the same editor.
    menu.modelsDir = editor.modelsDir;
    menu.draw(world, editor.savedModels, open, settings);
}

// Holds references only and lives for one pass. Several methods share their name with a free
// function; inside the class the member hides it, so the leading :: is what reaches the free one.
// An unqualified saveEditedMap(world_) would find the member, which takes no argument, and not
// compile.
class AppOverlayCalls final : public OverlayCalls {
public:
    // app.world is dereferenced here, so a World must exist before the pass starts. The reference
    // is bound once: it stays on the object app.world points at now, even if that pointer were
    // changed during the pass.
    AppOverlayCalls(App& app, const FrameTime& t) : app_(app), world_(*app.world), t_(t) {}

    bool canOpenShop() override { return world_.canOpenShop(); }
    void setShopOpen(bool open) override { world_.setShopOpen(open); }
    bool playerDeadOrGodMode() override { return world_.playerDeadOrGodMode(); }
    bool godMode() override { return world_.isGodMode(); }
    bool droneMissionActive() override { return world_.isDroneMissionActive(); }
    bool mapEditorOpen() override { return world_.isMapEditorOpen(); }
    bool mapEditorUnsaved() override { return mapEditorHasChanges(world_); }
    void saveEditedMap() override { ::saveEditedMap(world_); }
    void openMapEditor() override { world_.setMapEditorOpen(true, nullptr); }
    bool gameOver() override { return world_.isGameOver(); }
    bool takeMenuRequest() override { return ::takeMenuRequest(world_); }
    bool hudHidden() override { return ::hudHidden(world_); }

    bool replayViewerOpen() override { return app_.shell.replayViewerOpen; }
    bool photoActive() override { return app_.photoMode->active; }
    bool photoPanelShown() override { return app_.photoMode->panelShown; }
    bool f5Pressed() override { return app_.shell.frameF5; }
    // ImGui settles this flag when its frame begins, so it tells whether a text field already had
    // the keyboard, not what the editor UI drawn just before the question has changed.
    bool wantTextInput() override { return ImGui::GetIO().WantTextInput; }
    bool cardKeyOrClick() override { return anyPressThisFrame(); }
    bool controlsSeen() override { return app_.settings.controlsSeen; }
    void markControlsSeen() override {
        // The flag goes up before the save so that the file carries it, and stepControlsCard,
        // which asks controlsSeen() every play frame, won't open the card again.
        app_.settings.controlsSeen = true;
        app_.settings.save("settings.ini");
    }
    bool touchTest() override { return app_.commandLine.scripts.has(ScriptFlagId("--touchtest")); }

    void drawShop(bool& open) override { drawShopWindow(world_, open); }
    void drawSpawnMenu(bool& open) override {
        spawnMenuPanel(*app_.spawnMenu, world_, *app_.editor, open, app_.settings);
    }
    // The open flag is left unnamed because this panel can't close itself through it. Apart from
    // the shell's own toggles, sidePanels lowers the flag when the player is dead or in god mode.
    void drawHealthPanel(bool&) override { ::drawHealthPanel(*app_.healthPanel, world_, t_.dt); }
    void drawArsenal(bool& open) override { app_.arsenal.draw(world_, &open, float(t_.now), t_.dt); }
    void drawEnvironmentPanel(bool&) override { world_.drawEnvironmentPanel(); }
    // When changed comes back true, pauseMenu calls applyAndSaveSettings before it acts on the
    // returned code, so new options are in force and on disk even if that code leaves the game.
    int drawPauseMenu(bool& changed) override { return PauseMenu::draw(*app_.menu, t_.dt, app_.settings, changed); }
    void applyAndSaveSettings() override {
        (*app_.applyUserSettings)();
        app_.settings.save("settings.ini");
        app_.arsenal.refreshIcons();
    }
    void saveSettings() override { app_.settings.save("settings.ini"); }

    int drawReplayViewer() override { return app_.replay->drawViewer(app_.audio.get(), app_.shell.replayUiHidden); }
    void switchReplayCamera() override {
        // The viewer's camera button is turned into a key record with only the camera entry set,
        // so it takes the same route as the viewer's keys.
        ReplayViewerKeys keys;
        keys.camera = true;
        applyReplayViewerKeys(*app_.replay, app_.shell.replayUiHidden, keys);
    }
    bool drawPhotoPanel() override { return app_.photoMode->drawPanel(app_.audio.get()); }
    void drawPhotoToast() override { app_.photoMode->drawToast(t_.dt); }
    void drawDroneHud() override { ::drawDroneHud(world_, uiFonts()); }
    bool drawMapEditorUi(int& action) override { return ::drawMapEditorUi(world_, uiFonts(), action); }
    void writeWorkshopPreview() override {
        std::vector<uint8_t> pixels;
        int width = 0, height = 0;
        // The size and pixels are filled by the read. When it reports failure nothing is written,
        // and this call leaves the preview file as it was.
        if (app_.postfx->readFrame(pixels, width, height))
            ::writeWorkshopPreview("maps/.workshop/preview.jpg", pixels, width, height);
    }
    bool drawGodHud() override { return ::drawGodHud(world_, uiFonts(), 0); }
    void drawPlayHud() override { ::drawPlayHud(world_, touchTest(), uiFonts().title); }
    void drawTestPlayBanner() override {
        // The text is translated once and the result is both measured and drawn, so the centring
        // fits the language in use. With a screen 1920 wide and a text 400 wide it starts at x =
        // (1920 - 400) * 0.5 = 760.
        const char* text = tr("PROBANDO EL MAPA   -   F5: volver al editor");
        const float width = ImGui::CalcTextSize(text).x;
        ImGui::GetForegroundDrawList()->AddText(ImVec2((ImGui::GetIO().DisplaySize.x - width) * 0.5f, 44.0f),
                                                IM_COL32(255, 220, 90, 230), text);
    }
    bool drawHintCards(const HintCardFlags& flags) override {
        return updateHintCards(world_, app_.settings, flags, t_.dt);
    }
    void drawControlsCard(float timer) override {
        const ImVec2 size = ImGui::GetIO().DisplaySize;
        ::drawControlsCard(timer, size.x, size.y);
    }
    void runTouchControlsTest() override;
    void drawRecordingIndicator() override { app_.replay->drawRecordingIndicator(t_.dt); }
    void drawFade(float alpha) override {
        const ImVec2 size = ImGui::GetIO().DisplaySize;
        // An alpha of 0.5 gives 127 and 1.0 gives 255. The colour has eight bits for it, so the
        // value must stay within 0 .. 1; runOverlayPass caps fadeAlpha at 1 before the call.
        ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(0.0f, 0.0f), size, IM_COL32(0, 0, 0, int(alpha * 255.0f)));
    }

    bool mouseCaptured() override { return mouseState().mouseCaptured; }
    void setMouseCaptured(bool on) override { ::setMouseCaptured(app_.window, on); }
    void backToMenu() override { ::backToMenu(app_, true); }
    // This only raises the window's close flag. The call returns and the rest of the pass still
    // runs; the program ends where its loop looks at the flag.
    void quit() override { glfwSetWindowShouldClose(app_.window, GLFW_TRUE); }
    void enterPhotoMode() override { ::enterPhotoMode(app_); }
    void leavePhotoMode() override { ::leavePhotoMode(app_); }
    void closeReplayViewer() override { ::closeReplayViewer(app_); }
    void startMapTestPlay() override { ::startMode(app_, 14, false); }

private:
    App& app_;
    World& world_;
    // A reference to the caller's FrameTime, so this object must not outlive the drawGameOverlays
    // call that made it.
    const FrameTime& t_;
};

// The touch-controls run: the game frame fed the fingers and took its input
// from them; here the controls are drawn, pictured and the run ended.
void AppOverlayCalls::runTouchControlsTest() {
    const TouchModeRun& run = touchModeRun();
    // A negative start means the touch run has not begun, so there is nothing to draw or time yet.
    if (run.start < 0.0) return;
    const double t = t_.now - run.start;
    const Crossed crossed(t, t_.dt);
    run.controls.draw(ImGui::GetForegroundDrawList(), world_, uiFonts());
    // The path is set when the run crosses 1.5 s; a plain t > 1.5 would set it again on each later
    // frame. Quitting waits until past 2.0 s, which leaves half a second of frames for the
    // capture.
    if (crossed(1.5)) app_.shell.capturePath = app_.shell.outDir + "/touch0.bmp";
    if (t > 2.0) quit();
}

}  // namespace

void drawGameOverlays(App& app, const FrameTime& t) {
    // The pass changes app.shell directly while the calls read the same object through app_. A
    // flag the pass changes is therefore seen at once by the calls that follow.
    AppOverlayCalls calls(app, t);
    runOverlayPass(app.shell, calls, t.dt);
}
