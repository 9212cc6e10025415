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
