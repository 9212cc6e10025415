// Input actions and key bindings: the action table, the live bindings, the
// action flags and the raw-key edge latches.
#include "app/input_actions.h"

#include <GLFW/glfw3.h>

#include <cstring>

// ---------------------------------------------------------------------------
// The action table. The index is the action number used everywhere else.
// Q and E are the defaults of two actions each: the game screen decides by
// context which one a press means.
// ---------------------------------------------------------------------------
const std::array<InputAction, kActionCount> inputActions = {{
    {"move_fwd", "Adelante", "MOVIMIENTO", 87, 265},
    {"move_back", "Atrás", nullptr, 83, 264},
    {"move_left", "Izquierda", nullptr, 65, 263},
    {"move_right", "Derecha", nullptr, 68, 262},
    {"jump", "Saltar / trepar", nullptr, 32, 0},
    {"sprint", "Correr (dos veces: sprint táctico)", nullptr, 340, 0},
    {"crouch", "Agacharse / deslizarse", nullptr, 67, 341},
    {"dive", "Salto en plancha", nullptr, 342, 0},
    {"fire", "Disparar", "COMBATE", 1000, 0},
    {"aim", "Apuntar / agarrar", nullptr, 1001, 0},
    {"grab_alt", "Agarrar (botón del medio)", nullptr, 1002, 0},
    {"reload", "Recargar / inspeccionar", nullptr, 82, 0},
    {"grenade", "Granada", nullptr, 81, 0},
    {"grenade_type", "Tipo de granada", nullptr, 294, 0},
    {"kick", "Patear", nullptr, 86, 0},
    {"fists", "Puños (sacar / guardar)", nullptr, 48, 0},
    {"laser", "Láser del arma", nullptr, 292, 1003},
    {"flashlight", "Linterna", nullptr, 76, 0},
    {"night_vision", "Visión nocturna", nullptr, 293, 0},
    {"lean_left", "Asomarse a la izquierda (apuntando)", nullptr, 81, 0},
    {"lean_right", "Asomarse a la derecha (apuntando)", nullptr, 69, 0},
    {"interact", "Usar / arrestar / subir al auto", "ACCIONES", 69, 0},
    {"bandage", "Menú de salud", nullptr, 71, 0},
    {"shout", "Gritar órdenes", nullptr, 89, 0},
    {"squad_follow", "Escuadrón: seguime", nullptr, 72, 0},
    {"squad_hold", "Escuadrón: quietos", nullptr, 74, 0},
    {"squad_clear", "Escuadrón: despejen ese cuarto", nullptr, 75, 0},
    {"airstrike", "Bombardeo", nullptr, 77, 0},
    {"turret", "Torreta", nullptr, 85, 0},
    {"barricade", "Barricada", nullptr, 73, 0},
    {"gadget", "Usar gadget", nullptr, 295, 0},
    {"gadget_next", "Cambiar de gadget", nullptr, 296, 0},
    {"slowmo", "Cámara lenta", nullptr, 84, 0},
    {"weapon_menu", "Menú de armas", "MENÚS", 258, 0},
    {"spawn_menu", "Menú de spawn / mapas", nullptr, 66, 0},
    {"shop", "Tienda (oleadas)", nullptr, 79, 0},
    {"photo", "Modo foto", nullptr, 80, 0},
    {"replay", "Grabar replay / verlo", nullptr, 298, 0},
    {"environment", "Ambiente", nullptr, 78, 0},
    {"spawn_civil", "Spawnear civil (en la redada: gritar)", "SANDBOX", 70, 0},
    {"spawn_zombie", "Spawnear zombie", nullptr, 90, 0},
    {"spawn_soldier", "Spawnear soldado", nullptr, 88, 0},
    {"spawn_crowd", "Spawnear multitud", nullptr, 0, 0},
    {"clear_gore", "Limpiar sangre y restos", nullptr, 261, 0},
    {"reset_map", "Reiniciar el mapa", nullptr, 259, 0},
}};

// These three lookups index the table without a range check, so i must be 0 .. kActionCount - 1. A
// -1 from findAction has to be filtered out first.
const char* actionId(int i) { return inputActions[i].id; }
const char* actionLabel(int i) { return inputActions[i].label; }
const char* actionCategory(int i) { return inputActions[i].category; }

int findAction(const char* id, int length) {
    if (id == nullptr || length <= 0) return -1;
    // The id needs no terminating zero, since its length comes with it. Comparing lengths first
    // keeps a prefix from matching and memcmp inside both strings: "grenade" with length 7 gives
    // action 12 and never "grenade_type", which has 12 characters.
    for (int i = 0; i < kActionCount; ++i) {
        const char* candidate = inputActions[i].id;
        if (std::strlen(candidate) == static_cast<size_t>(length) && std::memcmp(candidate, id, length) == 0) return i;
    }
    return -1;
}

// ---------------------------------------------------------------------------
// Binding tables
// ---------------------------------------------------------------------------
BindingTable& liveBindings() {
    // Filled on the first call, whoever makes it. Later calls return the same table by reference,
    // so a write through it changes what updateActions and consumeKey read from then on.
    static BindingTable table = [] {
        BindingTable defaults{};
        resetBindings(defaults);
        return defaults;
    }();
    return table;
}

void resetBindings(BindingTable& table) {
    for (int i = 0; i < kActionCount; ++i) {
        // Both slots of each row are overwritten, so no custom binding survives. A default of 0
        // leaves its slot unbound.
        table[i][0] = inputActions[i].defaultKey1;
        table[i][1] = inputActions[i].defaultKey2;
    }
}

namespace {
bool hasDefaultKey(int action) {
    // In the table above only "spawn_crowd" has neither key, so it is the one action that
    // clearBindingClashes can unbind.
    return inputActions[action].defaultKey1 != 0 || inputActions[action].defaultKey2 != 0;
}

bool isDefaultKeyOf(int action, int code) {
    // A code of 0 would match any action with an empty second default, so callers must rule out 0
    // first.
    return code == inputActions[action].defaultKey1 || code == inputActions[action].defaultKey2;
}
}  // namespace

void clearBindingClashes(BindingTable& table) {
    // Only actions without default keys give way: a key that a default-bound
    // action still uses would otherwise fire both. Bindings made on the
    // options screen may share keys on purpose and are not checked.
    for (int i = 0; i < kActionCount; ++i) {
        if (hasDefaultKey(i)) continue;
        for (int s = 0; s < 2; ++s) {
            const int code = table[i][s];
            if (code == 0) continue;
            for (int j = 0; j < kActionCount; ++j) {
                if (j == i) continue;
                const bool boundToJ = table[j][0] == code || table[j][1] == code;
                // Both halves are needed. With "spawn_crowd" on 66 and "spawn_menu" still on its
                // default 66, the crowd's slot becomes 0. If the menu has been moved to another
                // key, the crowd keeps 66. An action that merely borrowed the code without having
                // it as a default doesn't count either.
                if (boundToJ && isDefaultKeyOf(j, code)) {
                    table[i][s] = 0;
                    break;
                }
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Devices and held tests
// ---------------------------------------------------------------------------
namespace {
std::array<uint8_t, kLastKeyCode + 1 + kMouseButtonCount>& framePresses() {
    // One set of notes for the whole process, indexed by pressSlot and kept until startInputFrame
    // clears it.
    static std::array<uint8_t, kLastKeyCode + 1 + kMouseButtonCount> presses{};
    return presses;
}
// The slot of a key or button code, -1 for none.
int pressSlot(int code) {
    if (code >= GLFW_KEY_SPACE && code <= kLastKeyCode) return code;
    // Buttons follow straight after the keys: code 1000 gets slot 349 and code 1003 slot 352, the
    // last being 356. KeyLatch::down has the same layout, so the two must change together.
    if (code >= kMouseButtonBase && code < kMouseButtonBase + kMouseButtonCount) return kLastKeyCode + 1 + code - kMouseButtonBase;
    return -1;
}

// The frame's copy of the keys and buttons of one window (see readFrameKeys).
struct FrameKeys {
    // Null until a window has been read. GlfwInputDevice compares its own window with this one to
    // choose between the copy and a direct query.
    GLFWwindow* window = nullptr;
    std::array<uint8_t, kLastKeyCode + 1 + kMouseButtonCount> down{};
};

FrameKeys& frameKeys() {
    static FrameKeys keys;
    return keys;
}

}  // namespace

void noteInputPress(int code) {
    // Codes without a slot are dropped, among them the -1 that GLFW reports for a key it doesn't
    // know.
    if (const int slot = pressSlot(code); slot >= 0) framePresses()[size_t(slot)] = 1;
}

// The order in a frame is this call, the event poll that notes the presses, readFrameKeys, then
// the queries. Clearing after the poll would lose the quick taps the notes exist for.
void startInputFrame() { framePresses().fill(0); }

bool pressedThisFrame(int code) {
    const int slot = pressSlot(code);
    return slot >= 0 && framePresses()[size_t(slot)] != 0;
}

// A key tapped and let go inside the frame's event poll counts as down for the
// frame: the callbacks noted it (noteInputPress) though the window reads it up.
void readFrameKeys(GLFWwindow* window) {
    FrameKeys& keys = frameKeys();
    // The window is stored before the null test on purpose: reading null leaves an empty copy that
    // belongs to no window, so devices go back to asking GLFW directly.
    keys.window = window;
    keys.down.fill(0);
    if (window == nullptr) return;
    // The loop starts at GLFW_KEY_SPACE (32) because GLFW treats lower codes as invalid keys.
    // Slots 0 .. 31 stay 0.
    for (int key = GLFW_KEY_SPACE; key <= kLastKeyCode; ++key) {
        keys.down[size_t(key)] = glfwGetKey(window, key) == GLFW_PRESS || pressedThisFrame(key);
    }
    for (int button = 0; button < kMouseButtonCount; ++button) {
        keys.down[size_t(kLastKeyCode + 1 + button)] =
            glfwGetMouseButton(window, button) == GLFW_PRESS || pressedThisFrame(kMouseButtonBase + button);
    }
}

bool frameKeyDown(GLFWwindow* window, int code) {
    const FrameKeys& keys = frameKeys();
    // False here can also mean that the copy belongs to another window, not that the key is up. A
    // caller that needs to tell the two apart compares the windows first, as GlfwInputDevice does.
    if (window == nullptr || keys.window != window) return false;
    const int slot = pressSlot(code);
    return slot >= 0 && keys.down[size_t(slot)] != 0;
}

// A window whose keys were read this frame answers from the copy; another
// (the tests' own windows) is asked directly.
bool GlfwInputDevice::keyDown(int key) const {
    if (window_ == nullptr || key < GLFW_KEY_SPACE || key > GLFW_KEY_LAST) return false;
    if (frameKeys().window == window_) return frameKeyDown(window_, key);
    return glfwGetKey(window_, key) == GLFW_PRESS || pressedThisFrame(key);
}

bool GlfwInputDevice::mouseButtonDown(int button) const {
    if (window_ == nullptr || button < 0 || button >= kMouseButtonCount) return false;
    if (frameKeys().window == window_) return frameKeyDown(window_, kMouseButtonBase + button);
    return glfwGetMouseButton(window_, button) == GLFW_PRESS || pressedThisFrame(kMouseButtonBase + button);
}

bool isBindingDown(const InputDevice& device, int code) {
    // 0 marks an empty slot, so an action with one key can ask about both slots without a special
    // case.
    if (code <= 0) return false;
    // Codes from 349 to 999 belong to no device and read as up. From 1000 on the rest is the
    // button number, so 1003 asks for button 3 and 1008 is refused.
    if (code < kMouseButtonBase) return code <= kLastKeyCode && device.keyDown(code);
    const int button = code - kMouseButtonBase;
    return button < kMouseButtonCount && device.mouseButtonDown(button);
}

bool isBindingDown(GLFWwindow* window, int code) { return isBindingDown(GlfwInputDevice(window), code); }

// ---------------------------------------------------------------------------
// Action flags
// ---------------------------------------------------------------------------
void ActionState::clear() {
    // With both arrays at 0, a key still held counts as a new press at the next updateActions.
    // Where that is unwanted, settleKeys is the call to use.
    current.fill(0);
    previous.fill(0);
}

void updateActions(ActionState& state, const InputDevice& device) {
    const BindingTable& table = liveBindings();
    for (int i = 0; i < kActionCount; ++i) {
        // The old state must move over before the new one is read. A second update in the same
        // frame would copy the fresh state into previous and wipe out the frame's presses.
        state.previous[i] = state.current[i];
        // The two slots merge into one flag. With 87 held for "move_fwd", pressing 265 as well
        // leaves the flag at 1 and makes no new press.
        state.current[i] = (isBindingDown(device, table[i][0]) || isBindingDown(device, table[i][1])) ? 1 : 0;
    }
}

void updateActions(ActionState& state, GLFWwindow* window) { updateActions(state, GlfwInputDevice(window)); }

bool actionDown(const ActionState& state, int i) {
    // An unknown action, such as the -1 of findAction, reads as not held instead of indexing
    // outside the array.
    if (i < 0 || i >= kActionCount) return false;
    return state.current[i] != 0;
}

bool actionPressed(const ActionState& state, int i) {
    if (i < 0 || i >= kActionCount) return false;
    // True from one update to the next only: for a key read as up, down, down it holds after the
    // second update and not after the third.
    return state.current[i] != 0 && state.previous[i] == 0;
}

// ---------------------------------------------------------------------------
// Raw edge latches
// ---------------------------------------------------------------------------
void KeyLatch::clear() { down.fill(0); }

namespace {
bool takeEdge(uint8_t& flag, bool downNow) {
    // The comparison must come before the flag is overwritten. Queries that see down, down, up,
    // down return true, false, false, true. Since every query stores the state, a second one in
    // the same frame returns false, and a key held since before the first query counts as a press.
    const bool pressed = downNow && flag == 0;
    flag = downNow ? 1 : 0;
    return pressed;
}
}  // namespace

bool keyPressed(KeyLatch& latch, const InputDevice& device, int key) {
    // A key outside the range is refused before the latch is touched, which also keeps the index
    // inside the array.
    if (key < GLFW_KEY_SPACE || key > kLastKeyCode) return false;
    return takeEdge(latch.down[key], device.keyDown(key));
}

bool keyPressed(KeyLatch& latch, GLFWwindow* window, int key) {
    return keyPressed(latch, GlfwInputDevice(window), key);
}

bool mouseButtonPressed(KeyLatch& latch, const InputDevice& device, int button) {
    // This takes the plain button number 0 .. 7, not the binding code; 1000 would be refused.
    if (button < 0 || button >= kMouseButtonCount) return false;
    return takeEdge(latch.down[kLastKeyCode + 1 + button], device.mouseButtonDown(button));
}

bool mouseButtonPressed(KeyLatch& latch, GLFWwindow* window, int button) {
    return mouseButtonPressed(latch, GlfwInputDevice(window), button);
}

void settleKeys(KeyLatch& latch, ActionState& actions, const InputDevice& device) {
    for (int key = GLFW_KEY_SPACE; key <= kLastKeyCode; ++key) latch.down[size_t(key)] = device.keyDown(key) ? 1 : 0;
    for (int button = 0; button < kMouseButtonCount; ++button) {
        latch.down[size_t(kLastKeyCode + 1 + button)] = device.mouseButtonDown(button) ? 1 : 0;
    }
    updateActions(actions, device);
    // updateActions has just moved the older state into previous, so a key that went down since
    // would read as pressed. Copying current over it removes that edge, and the key must be let go
    // before it can press again.
    actions.previous = actions.current;
}

void consumeKey(ActionState& actions, int code) {
    // Without this test a code of 0 would match each action with an empty slot, "jump" among them,
    // and cancel presses that have nothing to do with the key.
    if (code <= 0) return;
    const BindingTable& table = liveBindings();
    for (int i = 0; i < kActionCount; ++i) {
        // This works only after the frame's updateActions and before the actions are read.
        // actionDown stays true while actionPressed turns false, also when the action's other key
        // caused the press. Key latches are untouched, so keyPressed can still report the same
        // key.
        if (table[size_t(i)][0] == code || table[size_t(i)][1] == code) actions.previous[size_t(i)] = actions.current[size_t(i)];
    }
}
