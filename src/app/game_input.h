// Game-screen input: at the start of every game-screen frame the keyboard and
// the mouse become the Escape chain (leave the replay viewer or photo mode,
// close the panels, or pause), the panel and mode keys, and the frame's
// `PlayerInput`, which the World update consumes later in the same frame.
//
// The rules work on plain records so they can be driven without a window: the
// shell reads the raw keys once into `GameKeys`, the World's answers into
// `GameInputWorld`, and hands the shell actions in `GameInputActions`. Order of
// a frame: escapeChain, updateActions, replayAndPanelKeys, captureClick,
// buildPlayerInput.
#pragma once
#include <array>
#include <functional>
#include <string>

#include "app/built_screens.h"
#include "app/input_actions.h"
#include "app/shell_state.h"
#include "world/PlayerInput.h"

// Rows of the action table the game screen reads.
namespace Action {
constexpr int MoveForward = 0, MoveBack = 1, MoveLeft = 2, MoveRight = 3, Jump = 4, Sprint = 5, Crouch = 6, Dive = 7;
constexpr int Fire = 8, Aim = 9, GrabAlt = 10, Reload = 11, Grenade = 12, GrenadeType = 13, Kick = 14, Fists = 15;
constexpr int Laser = 16, Flashlight = 17, NightVision = 18, LeanLeft = 19, LeanRight = 20, Interact = 21;
constexpr int Bandage = 22, Shout = 23, SquadFollow = 24, SquadHold = 25, SquadClear = 26, Airstrike = 27;
constexpr int Turret = 28, Barricade = 29, Gadget = 30, GadgetNext = 31, SlowMotion = 32, WeaponMenu = 33;
constexpr int SpawnMenu = 34, Shop = 35, Photo = 36, Replay = 37, Environment = 38, SpawnCivil = 39;
constexpr int SpawnZombie = 40, SpawnSoldier = 41, SpawnCrowd = 42, ClearGore = 43, ResetMap = 44;
}  // namespace Action

// The raw keys of the frame, each queried once through the latch.
struct GameKeys {
    bool escape = false;
    bool enter = false;
    std::array<bool, 9> digits{};  // keys 1..9
    bool leftClick = false;
    bool rightClick = false;
    bool f5 = false;  // the map editor's test key, read by the overlays
};

// What the step asks of the World, the replay, photo mode and the UI.
struct GameInputWorld {
    bool mapEditorOpen = false;
    bool godMode = false;
    bool droneMissionActive = false;
    bool gameOver = false;
    bool canOpenShop = false;
    bool healthModelActive = false;
    bool playerDeadOrGodMode = false;
    bool raidRunning = false;
    bool canAimWeapon = true;
    bool replaysAllowed = false;
    bool photoModeActive = false;
    bool uiWantsMouse = false;
    bool wantTextInput = false;
    BuiltScreens screens;  // the panels and menus that are drawn (all of them unless told)
};

// Shell actions and services the step calls. Every member must be set.
struct GameInputActions {
    std::function<bool()> replayViewerOpen;
    std::function<bool()> replayRecording;
    std::function<bool()> replayHasRecording;
    std::function<bool()> replayFull;
    std::function<void()> closeReplayViewer;
    std::function<void()> openReplayViewer;
    std::function<void()> startReplay;  // with the sound engine, and the UI click
    std::function<void()> stopReplay;
    std::function<void()> enterPhotoMode;
    std::function<void()> leavePhotoMode;
    std::function<bool()> mapEditorCancelSelection;
    std::function<void()> resetMenuToTop;
    std::function<void()> stopLoopingSounds;
    std::function<void()> refreshEditorFiles;
    std::function<void()> openHealthPanel;
    std::function<bool()> mouseCaptured;
    std::function<void(bool)> setMouseCaptured;
    std::function<void(const std::string&, float)> showToast;
    std::function<std::string()> replayKeyName;  // display name of the first key of "replay"
};

// Step 2: Escape. Only the first branch that holds runs. Without a pause menu
// a second Escape resumes.
void escapeChain(ShellState& shell, const GameKeys& keys, const GameInputWorld& world, const GameInputActions& act);

// Steps 4 to 7: the replay key, stopping a recording where replays are not
// allowed, the replay-full notice, and the panel keys. A panel key opens only a
// panel that is drawn; it still closes its panel when something else opened it.
void replayAndPanelKeys(ShellState& shell, const ActionState& actions, const GameInputWorld& world,
                        const GameInputActions& act);

// Step 8: a left click on the game view captures the mouse and does nothing else;
// without a pause menu it also resumes a paused game.
void captureClick(ShellState& shell, const GameKeys& keys, const GameInputWorld& world, const GameInputActions& act);

// Step 9: the frame's PlayerInput. `captured` is the mouse capture after the
// steps above; dx, dy and wheel are the accumulators of the frame.
PlayerInput buildPlayerInput(const ActionState& actions, const GameKeys& keys, const GameInputWorld& world,
                             bool captured, bool clickCaptured, float dx, float dy, float wheel);
