// What the main menu's result codes do: the shell's side of the menu. The
// actions go through an interface so that the table can be checked without a
// window; the menu screen wires it to the real shell.
#pragma once
#include <string>

class MenuState;
struct Settings;

class MenuShellActions {
public:
    virtual ~MenuShellActions() = default;
    // Starts a game on a map kind (replay reset, menu music off, game screen).
    virtual void startMode(int mapKind, bool waves) = 0;
    // The squad's three weapons for the raid about to start.
    virtual void setRaidOptions(int first, int second, int third) = 0;
    virtual void setGodMode(bool on) = 0;
    virtual void setRobotMode(bool on) = 0;
    // A drone mission at the level the player's progress gives.
    virtual void startDroneMission() = 0;
    // The voxel editor, its model files read again.
    virtual void openVoxelEditor() = 0;
    // The map editor on a new document (menu music off, game screen).
    virtual void openMapEditor() = 0;
    // Reads a map file and hands it to the World; false leaves all as it was.
    virtual bool loadCustomMap(const std::string& path) = 0;
    virtual void releaseCursor() = 0;
    virtual void quit() = 0;
};

// The map kind and wave flag a plain start result asks for; false otherwise.
bool menuStartFor(int result, int& mapKind, bool& waves);

// Acts on a result of the main menu; codes it does not know (0, the pause
// menu's) do nothing. Returns whether something was done.
bool actOnMenuResult(int result, const Settings& settings, const MenuState& menu, MenuShellActions& shell);
