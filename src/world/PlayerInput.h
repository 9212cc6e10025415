// PlayerInput: one frame of the player's intent, the only way it reaches the World.
//
// Main builds one per displayed frame from the input actions and the mouse (an
// empty one behind the main menu and in photo mode) and hands it to
// `World::update`, which works on its own copy. A held flag is set while its
// action is down, a pressed flag only in the frame the action went down. The
// game screen fills it (app/game_input.h): the mouse motion goes into
// `lookDx`/`lookDy` raw, in pixels; the number keys into `weaponSlot`; Enter
// into `restartPressed` (the "ENTER: otra vez" of a finished mode).
#pragma once

struct PlayerInput {
    float moveX = 0.0f;  // "move_right" held minus "move_left" held
    float moveZ = 0.0f;  // "move_fwd" held minus "move_back" held
    float lookDx = 0.0f;  // mouse movement of the frame, pixels (right and down positive)
    float lookDy = 0.0f;
    bool jumpHeld = false;
    bool sprintHeld = false;
    bool fireHeld = false;  // both fire flags stay clear for the click that captures the cursor
    bool firePressed = false;
    bool aimHeld = false;
    bool aimPressed = false;
    bool grabHeld = false;  // "grab_alt"
    bool grabPressed = false;
    float wheel = 0.0f;
    int weaponId = -1;    // a weapon id chosen directly (weapon menu, scripts)
    int weaponSlot = -1;  // number key 1..9 pressed this frame as 0..8
    bool spawnCivilPressed = false;  // not during a raid, where that key shouts
    bool spawnZombiePressed = false;
    bool spawnCrowdPressed = false;
    bool spawnSoldierPressed = false;
    int zombieKind = 0;  // zombie kind for "spawn_zombie" (scripts)
    bool clearGorePressed = false;
    bool slowMotionPressed = false;
    bool resetMapPressed = false;
    bool grenadePressed = false;
    bool flashlightPressed = false;
    bool interactPressed = false;
    bool restartPressed = false;  // Enter: restarts a finished mode
    bool laserPressed = false;
    bool sprintPressed = false;
    bool crouchHeld = false;
    bool crouchPressed = false;
    // Only while aiming with a weapon that can aim; the keys are shared with
    // interact and grenade, which are then cleared.
    bool leanLeftHeld = false;
    bool leanRightHeld = false;
    bool airstrikePressed = false;
    bool turretPressed = false;
    bool divePressed = false;
    bool barricadePressed = false;
    bool nightVisionPressed = false;
    bool grenadeHeld = false;
    bool grenadeTypePressed = false;
    bool reloadPressed = false;
    bool kickPressed = false;
    bool fistsPressed = false;
    bool shoutPressed = false;  // also "spawn_civil" during a raid
    bool gadgetPressed = false;
    bool gadgetNextPressed = false;
    bool gadgetHeld = false;
    bool interactHeld = false;
    int squadOrder = -1;  // 0 "squad_follow", 1 "squad_hold", 2 "squad_clear"

    // Back to a new record but for Enter: a gadget in control reads the input,
    // then the rest of the frame sees no player input.
    void consume() {
        const bool restart = restartPressed;
        *this = PlayerInput{};
        restartPressed = restart;
    }

    // A seat at a helm or in a cockpit took these keys: walking, the gun in
    // hand, the stance, the grab and the gadgets on foot must not act on them too.
    void releaseOnFootKeys() {
        moveX = 0.0f;
        moveZ = 0.0f;
        jumpHeld = false;
        fireHeld = firePressed = false;
        aimHeld = aimPressed = false;
        grabHeld = grabPressed = false;
        crouchHeld = crouchPressed = false;
        flashlightPressed = false;
        gadgetPressed = gadgetNextPressed = gadgetHeld = false;
        weaponId = -1;
        weaponSlot = -1;
    }
};
