// What a scenario that plays a whole session asks of the shell: the moves a
// player makes between the screens, each through the call the menus, the pause
// menu and the keys make, so the run leaves and enters maps, tools and viewers
// exactly as a player's does. Handed to the scripts of test runs in
// `ScenarioContext::shell` (app/scenario_shell.cpp implements it).
#pragma once

struct GodInput;

class ScenarioShell {
public:
    virtual ~ScenarioShell() = default;

    // 0 main menu, 1 game, 2 voxel editor.
    virtual int screen() const = 0;
    // The main menu's result `result` as the menu would hand it over, with the
    // god and robot starts' map card `mapCard` chosen first (0 .. 6).
    virtual void menuChoice(int result, int mapCard) = 0;
    // The pause menu's "back to the menu", or the voxel editor's way back.
    virtual void backToMenu() = 0;

    // The replay keys: start recording, stop, open and close the viewer.
    virtual void startReplay() = 0;
    virtual void stopReplay() = 0;
    virtual void openReplayViewer() = 0;
    virtual void closeReplayViewer() = 0;

    // The map editor's F5: play the map being edited (map kind 14).
    virtual void playEditedMap() = 0;
    // This frame's free-camera input for god mode, the drone or the map editor.
    virtual void setGodInput(const GodInput& input) = 0;
};
