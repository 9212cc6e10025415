// The game screen's overlay pass: after the World is drawn, every panel, menu
// and HUD of the game screen in its fixed order and under its fixed conditions,
// and what the shell does with what they report. The pass only decides; the
// drawing and the shell's actions go through `OverlayCalls`, which the game
// screen binds to the App (and the tests to a recording fake).
#pragma once

struct App;
struct FrameTime;
struct HintCardFlags;
struct ShellState;

class OverlayCalls {
public:
    virtual ~OverlayCalls() = default;

    // World state of the frame.
    virtual bool canOpenShop() = 0;
    virtual void setShopOpen(bool open) = 0;  // the wave waits while the shop is open
    virtual bool playerDeadOrGodMode() = 0;
    virtual bool godMode() = 0;
    virtual bool droneMissionActive() = 0;
    virtual bool mapEditorOpen() = 0;
    virtual bool mapEditorUnsaved() = 0;
    virtual void saveEditedMap() = 0;
    virtual void openMapEditor() = 0;  // back from a play test onto the World's map document
    virtual bool gameOver() = 0;
    virtual bool takeMenuRequest() = 0;
    virtual bool hudHidden() = 0;

    // Screens and keys of the frame.
    virtual bool replayViewerOpen() = 0;
    virtual bool photoActive() = 0;
    virtual bool photoPanelShown() = 0;
    virtual bool f5Pressed() = 0;
    virtual bool wantTextInput() = 0;
    virtual bool cardKeyOrClick() = 0;  // a click or a key went down this frame
    virtual bool controlsSeen() = 0;
    virtual void markControlsSeen() = 0;  // sets "controlsSeen" and saves the settings
    virtual bool touchTest() = 0;

    // Panels. Each may clear its open flag when it closes itself.
    virtual void drawShop(bool& open) = 0;
    virtual void drawSpawnMenu(bool& open) = 0;
    virtual void drawHealthPanel(bool& open) = 0;
    virtual void drawArsenal(bool& open) = 0;
    virtual void drawEnvironmentPanel(bool& open) = 0;
    // The pause menu's result code (0 or 15..19); `changed` when an option changed.
    virtual int drawPauseMenu(bool& changed) = 0;
    virtual void applyAndSaveSettings() = 0;
    virtual void saveSettings() = 0;

    // The one-of overlays.
    virtual int drawReplayViewer() = 0;  // 1 leave the viewer, 2 switch the free camera
    virtual void switchReplayCamera() = 0;
    virtual bool drawPhotoPanel() = 0;  // true when its exit button was used
    virtual void drawPhotoToast() = 0;
    virtual void drawDroneHud() = 0;
    virtual bool drawMapEditorUi(int& action) = 0;  // 1 test the map, 2 leave, 3 Workshop photo
    virtual void writeWorkshopPreview() = 0;
    virtual bool drawGodHud() = 0;
    virtual void drawPlayHud() = 0;
    virtual void drawTestPlayBanner() = 0;
    virtual bool drawHintCards(const HintCardFlags& flags) = 0;  // true when the settings changed
    virtual void drawControlsCard(float timer) = 0;
    virtual void runTouchControlsTest() = 0;
    virtual void drawRecordingIndicator() = 0;
    virtual void drawFade(float alpha) = 0;

    // The shell's actions.
    virtual bool mouseCaptured() = 0;
    virtual void setMouseCaptured(bool on) = 0;
    virtual void backToMenu() = 0;
    virtual void quit() = 0;
    virtual void enterPhotoMode() = 0;
    virtual void leavePhotoMode() = 0;
    virtual void closeReplayViewer() = 0;
    virtual void startMapTestPlay() = 0;  // the custom map kind, on the editor's document
};

// A press closes the controls card only after it has been up this long.
inline constexpr float kControlsCardMinTime = 0.8f;

// One frame of the pass, in order: shop, spawn menu, health panel, arsenal,
// environment panel, pause menu, then exactly one of the replay viewer, photo
// mode, the drone HUD, the map editor, the god HUD or play (controls card, play
// HUD, play-test banner, hint cards, game over), then the recording indicator
// and the fade from black.
void runOverlayPass(ShellState& s, OverlayCalls& calls, float dt);

// The first-play controls card's part of the play branch: opening it once,
// its timer, and closing it on a click or key after the minimum time.
void stepControlsCard(ShellState& s, OverlayCalls& calls, float dt);

// The game screen's call: the pass over the App's objects.
void drawGameOverlays(App& app, const FrameTime& t);
