// The shell's side of selftests/scenario_shell.h: each move a scenario asks for
// goes through the call a player's menu choice, pause menu or key makes.
#include "app/app_state.h"

#include <GLFW/glfw3.h>

#include "app/mouse_capture.h"
#include "audio/Audio.h"
#include "replay/Replay.h"
#include "selftests/scenario_shell.h"
#include "ui/menus/MenuState.h"
#include "world/World.h"

namespace {

class AppScenarioShell final : public ScenarioShell {
public:
    int screen() const override { return app->shell.screen; }

    void menuChoice(int result, int mapCard) override {
        app->menu->mapIndex = mapCard;
        actOnMainMenuResult(*app, result);
    }

    void backToMenu() override {
        // The voxel editor goes back as its own button does; the game screen as
        // the pause menu's entry does, with the menu's opening.
        const bool fromEditor = app->shell.screen == kScreenEditor;
        if (fromEditor) app->shell.editorFromMenu = false;
        ::backToMenu(*app, !fromEditor);
    }

    void startReplay() override { app->replay->start(app->audio.get()); }
    void stopReplay() override { app->replay->stopRecording(); }
    void openReplayViewer() override {
        ::openReplayViewer(*app);
        app->shell.replayViewerOpen = true;
    }
    void closeReplayViewer() override {
        ::closeReplayViewer(*app);
        app->shell.replayViewerOpen = false;
    }

    void playEditedMap() override {
        ::startMode(*app, 14, false);
        app->shell.mapTestPlay = true;
    }

    void setGodInput(const GodInput& input) override { app->scriptGodInput = input; }

    App* app = nullptr;
};

}  // namespace

ScenarioShell& scenarioShell(App& app) {
    static AppScenarioShell shell;
    shell.app = &app;
    return shell;
}
