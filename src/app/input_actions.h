// Input actions and key bindings: the 45 actions the player can bind, their
// default keys, the live binding table the game reads, the per-frame held and
// pressed flags of every action, and the edge latches of the fixed keys.
//
// Key codes are ints: 0 no key, 32 .. 348 a keyboard key by its GLFW key code,
// 1000 + n mouse button n (0 .. 7). Every query goes through an InputDevice,
// so the logic runs against a GLFW window in the game and a scripted device in
// tests.
#pragma once
#include <array>
#include <cstdint>

struct GLFWwindow;

constexpr int kActionCount = 45;
constexpr int kLastKeyCode = 348;       // GLFW_KEY_LAST
constexpr int kMouseButtonBase = 1000;  // code of mouse button 0
constexpr int kMouseButtonCount = 8;
constexpr int kKeyEscape = 256;
constexpr int kKeyDelete = 261;

// One row of the static action table.
struct InputAction {
    const char* id = "";          // stable key of "bind_" / "bind2_" in "profile.ini"
    const char* label = "";       // Spanish label of the options screen (translated when drawn)
    const char* category = nullptr;  // Spanish heading above the first action of a group
    int defaultKey1 = 0;
    int defaultKey2 = 0;
};

extern const std::array<InputAction, kActionCount> inputActions;

// Row = action number, column = slot (slot 0 is shown first).
using BindingTable = std::array<std::array<int, 2>, kActionCount>;

const char* actionId(int i);
const char* actionLabel(int i);
const char* actionCategory(int i);  // may be null
// Action number of an id, -1 when no action has it.
int findAction(const char* id, int length);

// The one process-wide table the game and the key hints read; holds the
// defaults before the first apply of the settings.
BindingTable& liveBindings();
void resetBindings(BindingTable& table);
// Unbinds the keys of actions without default keys that another action has
// as one of its default keys and still holds (run once after loading).
void clearBindingClashes(BindingTable& table);

// What the input layer asks of the keyboard and mouse.
class InputDevice {
public:
    virtual ~InputDevice() = default;
    virtual bool keyDown(int key) const = 0;            // key 32 .. 348
    virtual bool mouseButtonDown(int button) const = 0;  // button 0 .. 7
};

// The presses of the frame's event poll. A key or button pressed and let go
// between two frames (a quick tap at a few frames a second) is up again by the
// time the frame looks at it, and the game would never see it go down: the
// window's callbacks note every press here and the GLFW device counts a key or
// button pressed in this poll as down for this one frame.
// Key codes as in the binding table: a key's GLFW code, 1000 + n for button n.
void noteInputPress(int code);
// Before the frame's event poll: the last frame's presses are forgotten.
void startInputFrame();
bool pressedThisFrame(int code);

// The keyboard and mouse of a GLFW window; a key or button pressed during this
// frame's event poll counts as down (`noteInputPress`).
class GlfwInputDevice final : public InputDevice {
public:
    explicit GlfwInputDevice(GLFWwindow* window) : window_(window) {}
    bool keyDown(int key) const override;
    bool mouseButtonDown(int button) const override;

private:
    GLFWwindow* window_ = nullptr;
};

// Whether the key or mouse button of a code is held now; unknown codes never are.
bool isBindingDown(const InputDevice& device, int code);
bool isBindingDown(GLFWwindow* window, int code);

// Held flags of the 45 actions this frame and at the previous update.
struct ActionState {
    std::array<uint8_t, kActionCount> current{};
    std::array<uint8_t, kActionCount> previous{};
    void clear();
};

// Once per game-screen frame, before any action is read.
void updateActions(ActionState& state, const InputDevice& device);
void updateActions(ActionState& state, GLFWwindow* window);
bool actionDown(const ActionState& state, int i);
bool actionPressed(const ActionState& state, int i);

// Whether each key code 0 .. 348 and then each mouse button was down at its
// last edge query.
struct KeyLatch {
    std::array<uint8_t, kLastKeyCode + 1 + kMouseButtonCount> down{};
    void clear();
};

// True when the key (32 .. 348) or button (0 .. 7) is down now and was up at
// its previous query. Each fixed key is queried at one place per frame.
bool keyPressed(KeyLatch& latch, const InputDevice& device, int key);
bool keyPressed(KeyLatch& latch, GLFWwindow* window, int key);
bool mouseButtonPressed(KeyLatch& latch, const InputDevice& device, int button);
bool mouseButtonPressed(KeyLatch& latch, GLFWwindow* window, int button);

// ---------------------------------------------------------------------------
// The frame's keys
// ---------------------------------------------------------------------------
// The window keeps a key or button that went down and up between two polls
// as down until its next query, and that query alone sees it. At a few frames
// a second most taps are such, so a key read by two rules in one frame (Space:
// the jump action and god mode's time) reached only the first, and a key no
// screen asked about (Escape read by the menus through the UI library) stayed
// down until the game screen asked, frames later, and paused the game it had
// just started. The shell reads every key and button once a frame, right after
// the events and before the UI library reads the mouse; every query of a GLFW
// window in that frame reads this copy.
void readFrameKeys(GLFWwindow* window);
// What the copy of the frame says of a code (a key 32 .. 348 or 1000 + a
// button), for the window it was read from; false for anything else.
bool frameKeyDown(GLFWwindow* window, int code);

// A screen that starts showing (the game after the menu, an editor) starts from
// the keys as they are: a key still held from the screen before (the Enter that
// chose a card, the F5 that tried a model) is no press of the new screen. Every
// edge latch and action flag takes the state of now.
void settleKeys(KeyLatch& latch, ActionState& actions, const InputDevice& device);

// A key a screen took this frame (the map test's F5) reaches no action bound
// to it: those actions read as held but not pressed.
void consumeKey(ActionState& actions, int code);
