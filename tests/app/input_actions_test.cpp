// Input actions: the action table, clash clearing, held and pressed flags, the
// raw-key latches, the mouse accumulators and the rebind capture.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/input_actions.h"
#include "app/mouse_capture.h"
#include "app/rebind_capture.h"
#include "app/settings.h"
#include "ui/menus/MenuState.h"
#include "app_test_support.h"

namespace {

struct ActionRow {
    int index;
    const char* id;
    const char* category;  // null when the action starts no group
    int key1;
    int key2;
};

// The rows that pin ids, group headings and each kind of default key.
const ActionRow kRows[] = {
    {0, "move_fwd", "MOVIMIENTO", 87, 265},   {1, "move_back", nullptr, 83, 264},
    {4, "jump", nullptr, 32, 0},              {6, "crouch", nullptr, 67, 341},
    {8, "fire", "COMBATE", 1000, 0},          {9, "aim", nullptr, 1001, 0},
    {10, "grab_alt", nullptr, 1002, 0},       {12, "grenade", nullptr, 81, 0},
    {16, "laser", nullptr, 292, 1003},        {19, "lean_left", nullptr, 81, 0},
    {20, "lean_right", nullptr, 69, 0},       {21, "interact", "ACCIONES", 69, 0},
    {33, "weapon_menu", "MENÚS", 258, 0},     {37, "replay", nullptr, 298, 0},
    {39, "spawn_civil", "SANDBOX", 70, 0},    {42, "spawn_crowd", nullptr, 0, 0},
    {43, "clear_gore", nullptr, 261, 0},      {44, "reset_map", nullptr, 259, 0},
};

void expectCategory(int index, const char* expected) {
    const char* category = actionCategory(index);
    if (expected == nullptr) {
        EXPECT_EQ(category, nullptr) << index;
    } else {
        ASSERT_NE(category, nullptr) << index;
        EXPECT_STREQ(category, expected) << index;
    }
}

class InputActionsTest : public ::testing::Test {
protected:
    void SetUp() override { resetBindings(liveBindings()); }
    void TearDown() override { resetBindings(liveBindings()); }
};

}  // namespace

TEST_F(InputActionsTest, TableRowsHoldTheirIdsCategoriesAndDefaultKeys) {
    for (const ActionRow& row : kRows) {
        EXPECT_STREQ(actionId(row.index), row.id);
        expectCategory(row.index, row.category);
        EXPECT_EQ(inputActions[row.index].defaultKey1, row.key1) << row.id;
        EXPECT_EQ(inputActions[row.index].defaultKey2, row.key2) << row.id;
    }
    EXPECT_STREQ(actionLabel(5), "Correr (dos veces: sprint táctico)");
    EXPECT_STREQ(actionLabel(44), "Reiniciar el mapa");
}

TEST_F(InputActionsTest, TableHasFiveGroupsUniqueIdsAndOneActionWithoutKeys) {
    int groups = 0;
    int withoutKeys = 0;
    for (int i = 0; i < kActionCount; ++i) {
        if (actionCategory(i) != nullptr) ++groups;
        if (inputActions[i].defaultKey1 == 0 && inputActions[i].defaultKey2 == 0) ++withoutKeys;
        for (int j = i + 1; j < kActionCount; ++j) EXPECT_STRNE(actionId(i), actionId(j));
        EXPECT_EQ(findAction(actionId(i), static_cast<int>(std::strlen(actionId(i)))), i);
    }
    EXPECT_EQ(groups, 5);
    EXPECT_EQ(withoutKeys, 1);
    EXPECT_EQ(findAction("fir", 3), -1);
    EXPECT_EQ(findAction("", 0), -1);
}

TEST_F(InputActionsTest, LiveTableAndResetHoldTheDefaults) {
    BindingTable scrambled{};
    for (auto& row : scrambled) row = {7, 7};
    resetBindings(scrambled);
    for (int i = 0; i < kActionCount; ++i) {
        EXPECT_EQ(liveBindings()[i][0], inputActions[i].defaultKey1);
        EXPECT_EQ(liveBindings()[i][1], inputActions[i].defaultKey2);
        EXPECT_EQ(scrambled[i], liveBindings()[i]);
    }
}

TEST_F(InputActionsTest, ClashClearingOnlyUnbindsActionsWithoutDefaults) {
    struct Case {
        const char* name;
        int crowdKey;        // spawn_crowd slot 0
        int crouchSlot0;     // crouch slot 0 (default 67)
        int expectedCrowd;   // spawn_crowd slot 0 afterwards
    };
    const Case cases[] = {
        {"crowd on crouch's default while crouch keeps it", 67, 67, 0},
        {"crouch moved away: the key stays on crowd", 67, 90, 67},
        {"crowd on a key no action has by default", 293 + 100, 67, 393},
        {"crowd on Q, default of grenade and lean", 81, 67, 0},
    };
    for (const Case& c : cases) {
        BindingTable table{};
        resetBindings(table);
        table[42][0] = c.crowdKey;
        table[6][0] = c.crouchSlot0;
        clearBindingClashes(table);
        EXPECT_EQ(table[42][0], c.expectedCrowd) << c.name;
        EXPECT_EQ(table[6][0], c.crouchSlot0) << c.name;
    }

    // Actions with defaults never give way, even when they share keys.
    BindingTable table{};
    resetBindings(table);
    table[14][0] = 82;  // kick on reload's key
    clearBindingClashes(table);
    EXPECT_EQ(table[14][0], 82);
    EXPECT_EQ(table[11][0], 82);
}

TEST_F(InputActionsTest, OnlyKnownKeysAndButtonsAreEverDown) {
    ScriptedDevice device;
    for (int code : {0, 31, 32, 348, 349, 999, 1000, 1007, 1008, 5000, -3}) device.press(code);
    const struct {
        int code;
        bool down;
    } cases[] = {{0, false},    {-3, false},   {32, true},    {348, true},   {349, false},
                 {999, false},  {1000, true},  {1007, true},  {1008, false}, {5000, false}};
    for (const auto& c : cases) EXPECT_EQ(isBindingDown(device, c.code), c.down) << c.code;
}

TEST_F(InputActionsTest, PressedIsTheFirstHeldUpdateOverAScriptedSequence) {
    ScriptedDevice device;
    ActionState state;
    state.clear();
    const int fire = 8;
    const int forward = 0;
    // frame: keys down during that update -> expected (fire down, fire pressed, forward down, forward pressed)
    struct Frame {
        std::vector<int> down;
        bool fireDown, firePressed, fwdDown, fwdPressed;
    };
    const Frame frames[] = {
        {{}, false, false, false, false},
        {{1000}, true, true, false, false},
        {{1000}, true, false, false, false},
        {{1000, 87}, true, false, true, true},
        {{265}, false, false, true, false},  // the second slot keeps forward held
        {{}, false, false, false, false},
        {{265}, false, false, true, true},
    };
    int n = 0;
    for (const Frame& f : frames) {
        device.releaseAll();
        for (int code : f.down) device.press(code);
        updateActions(state, device);
        EXPECT_EQ(actionDown(state, fire), f.fireDown) << "frame " << n;
        EXPECT_EQ(actionPressed(state, fire), f.firePressed) << "frame " << n;
        EXPECT_EQ(actionDown(state, forward), f.fwdDown) << "frame " << n;
        EXPECT_EQ(actionPressed(state, forward), f.fwdPressed) << "frame " << n;
        ++n;
    }
    EXPECT_FALSE(actionDown(state, -1));
    EXPECT_FALSE(actionPressed(state, kActionCount));
}

TEST_F(InputActionsTest, SharedDefaultKeyHoldsBothActionsAndUnboundNeverHolds) {
    ScriptedDevice device;
    ActionState state;
    device.press(81);  // Q: grenade and lean_left
    device.press(69);  // E: lean_right and interact
    updateActions(state, device);
    for (int action : {12, 19, 20, 21}) EXPECT_TRUE(actionDown(state, action)) << action;
    EXPECT_FALSE(actionDown(state, 42));
}

TEST_F(InputActionsTest, ActionStopsHoldingWhenTheLiveTableMovesItsKey) {
    ScriptedDevice device;
    ActionState state;
    device.press(82);  // R held
    updateActions(state, device);
    ASSERT_TRUE(actionDown(state, 11));
    liveBindings()[11] = {71, 0};  // reload moved to G while R stays held
    updateActions(state, device);
    EXPECT_FALSE(actionDown(state, 11));
    device.press(71);
    updateActions(state, device);
    EXPECT_TRUE(actionPressed(state, 11));
}

TEST_F(InputActionsTest, LatchReportsEachPressOnceAndKeepsStateBetweenQueries) {
    ScriptedDevice device;
    KeyLatch latch;
    latch.clear();
    const int esc = 256;
    struct Step {
        bool down;
        bool query;
        bool expected;
    };
    // An unqueried frame keeps the flag: a key released and pressed again
    // between two queries is not seen as a new press.
    const Step steps[] = {{false, true, false}, {true, true, true},  {true, true, false}, {false, false, false},
                          {true, true, false},  {false, true, false}, {true, true, true}};
    int n = 0;
    for (const Step& s : steps) {
        if (s.down) device.press(esc); else device.release(esc);
        if (s.query) {
            EXPECT_EQ(keyPressed(latch, device, esc), s.expected) << "step " << n;
        }
        ++n;
    }

    device.press(1001);
    EXPECT_TRUE(mouseButtonPressed(latch, device, 1));
    EXPECT_FALSE(mouseButtonPressed(latch, device, 1));
    EXPECT_FALSE(keyPressed(latch, device, 349));
    EXPECT_FALSE(keyPressed(latch, device, -1));
    EXPECT_FALSE(mouseButtonPressed(latch, device, 8));
    latch.clear();
    EXPECT_TRUE(mouseButtonPressed(latch, device, 1));
}

TEST_F(InputActionsTest, AScreenThatStartsShowingTakesNoPressFromTheOneBefore) {
    // The Enter that chose a menu card and the F5 that tried a model are still
    // held on the new screen's first frame; an Escape let go on the menu reads up.
    ScriptedDevice device;
    KeyLatch latch;
    ActionState actions;
    device.press(257);    // Enter
    device.press(294);    // F5: grenade type by default
    device.press(1000);   // the left button: fire
    settleKeys(latch, actions, device);
    EXPECT_FALSE(keyPressed(latch, device, 257));
    EXPECT_FALSE(keyPressed(latch, device, kKeyEscape));
    EXPECT_FALSE(mouseButtonPressed(latch, device, 0));
    updateActions(actions, device);
    EXPECT_TRUE(actionDown(actions, 13));
    EXPECT_FALSE(actionPressed(actions, 13)) << "held across the change: no new press";
    EXPECT_FALSE(actionPressed(actions, 8));
    // Let go and pressed again on the new screen, each press counts once.
    device.releaseAll();
    updateActions(actions, device);
    EXPECT_FALSE(keyPressed(latch, device, 257));
    device.press(294);
    device.press(257);
    updateActions(actions, device);
    EXPECT_TRUE(actionPressed(actions, 13));
    EXPECT_TRUE(keyPressed(latch, device, 257));
}

TEST_F(InputActionsTest, AKeyTakenByAScreenReachesNoActionBoundToIt) {
    // While a map is tried F5 goes back to the editor; the grenade type bound
    // to it must not change in the same frame, nor fire a frame later.
    ScriptedDevice device;
    ActionState actions;
    updateActions(actions, device);
    device.press(294);
    device.press(81);  // Q, held in the same frame: the grenade keeps its press
    updateActions(actions, device);
    ASSERT_TRUE(actionPressed(actions, 13));
    consumeKey(actions, 294);
    EXPECT_FALSE(actionPressed(actions, 13));
    EXPECT_TRUE(actionDown(actions, 13));
    EXPECT_TRUE(actionPressed(actions, 12));
    updateActions(actions, device);
    EXPECT_FALSE(actionPressed(actions, 13));
    // A rebound action follows its key: the grenade type moved to G, F5 takes nothing of it.
    liveBindings()[13] = {71, 0};
    device.releaseAll();
    updateActions(actions, device);
    device.press(71);
    device.press(294);
    updateActions(actions, device);
    consumeKey(actions, 294);
    EXPECT_TRUE(actionPressed(actions, 13));
    consumeKey(actions, 0);  // no key: nothing
    EXPECT_TRUE(actionPressed(actions, 13));
}

TEST(MouseCapture, MotionCountsOnlyWhileCapturedAndNeverOnTheFirstEvent) {
    MouseState mouse;
    setCaptureFlags(mouse, true);
    accumulateCursor(mouse, 500, 300);  // first event after capture
    EXPECT_EQ(mouse.mouseDeltaX, 0.0);
    accumulateCursor(mouse, 510, 290);
    accumulateCursor(mouse, 515, 295);
    EXPECT_EQ(mouse.mouseDeltaX, 15.0);
    EXPECT_EQ(mouse.mouseDeltaY, -5.0);

    setCaptureFlags(mouse, false);
    accumulateCursor(mouse, 900, 900);
    accumulateCursor(mouse, 950, 800);
    EXPECT_EQ(mouse.mouseDeltaX, 15.0);
    accumulateScroll(mouse, -2.0);  // the wheel counts captured or not
    EXPECT_FLOAT_EQ(mouse.scrollDelta, -2.0f);

    // Capturing again: the jump from the released position adds nothing.
    setCaptureFlags(mouse, true);
    accumulateCursor(mouse, 100, 100);
    accumulateCursor(mouse, 101, 100);
    EXPECT_EQ(mouse.mouseDeltaX, 16.0);
}

// ---------------------------------------------------------------------------
// Rebind capture
// ---------------------------------------------------------------------------
namespace {

class RebindTest : public ::testing::Test {
protected:
    void SetUp() override {
        context.menu = &menu;
        context.settings = &settings;
        context.apply = [this] {
            ++applies;
            liveBindings() = settings.bindings;
        };
        context.settingsPath = folder.file("settings.ini");
        captureRebind(context, device);  // no capture pending: disarms
    }
    void TearDown() override { resetBindings(liveBindings()); }

    void frame() { captureRebind(context, device); }

    ScratchFolder folder;
    ScriptedDevice device;
    Settings settings;
    MenuState menu;
    int& rebindAction = menu.rebindAction;
    int& rebindSlot = menu.rebindSlot;
    int applies = 0;
    RebindContext context;
};

}  // namespace

TEST_F(RebindTest, HeldOpeningClickIsNotTakenAndDeleteUnbindsAndSaves) {
    device.press(1000);  // the click on the key cell
    rebindAction = 11;
    rebindSlot = 0;
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(rebindAction, 11) << "still waiting while the click is held";
    device.releaseAll();
    frame();  // arms
    frame();  // nothing pressed: keeps waiting
    EXPECT_EQ(rebindAction, 11);
    device.press(261);
    frame();
    EXPECT_EQ(rebindAction, -1);
    EXPECT_EQ(settings.bindings[11][0], 0);
    EXPECT_EQ(liveBindings()[11][0], 0);
    EXPECT_EQ(applies, 1);

    Settings reloaded;
    ASSERT_TRUE(reloaded.load(context.settingsPath));
    EXPECT_EQ(reloaded.bindings[11][0], 0);
}

TEST_F(RebindTest, FinishedCaptureStoresTheRightCode) {
    struct Case {
        const char* name;
        std::vector<int> down;
        int slot;
        int expected;
        int applies;
    };
    const Case cases[] = {
        {"escape cancels without apply or save", {256}, 0, 82, 0},
        {"fifth mouse button", {1004}, 1, 1004, 1},
        {"two keys: the lower code", {90, 70}, 0, 70, 1},
        {"key and button: the key", {1001, 341}, 0, 341, 1},
    };
    for (const Case& c : cases) {
        settings = Settings();
        applies = 0;
        std::remove(context.settingsPath.c_str());
        rebindAction = 11;
        rebindSlot = c.slot;
        device.releaseAll();
        frame();
        for (int code : c.down) device.press(code);
        frame();
        EXPECT_EQ(rebindAction, -1) << c.name;
        EXPECT_EQ(settings.bindings[11][c.slot], c.expected) << c.name;
        EXPECT_EQ(applies, c.applies) << c.name;
        EXPECT_EQ(std::filesystem::exists(context.settingsPath), c.applies == 1) << c.name;
    }
}

TEST_F(RebindTest, KeysOutsideTheScanListNeverFinishACapture) {
    rebindAction = 4;
    frame();
    for (int code : {94, 97, 270, 287, 317, 338}) device.press(code);
    frame();
    EXPECT_EQ(rebindAction, 4);
    EXPECT_EQ(firstCaptureCode(device), 0);
}

// The capture ends through the menu state, which stores only into a slot the
// options screen could have asked for.
TEST_F(RebindTest, OutOfRangeRequestEndsWithoutWriting) {
    const struct {
        int action, slot;
    } cases[] = {{kActionCount, 0}, {4, 2}, {4, -1}};
    for (const auto& c : cases) {
        const BindingTable before = settings.bindings;
        rebindAction = c.action;
        rebindSlot = c.slot;
        device.releaseAll();
        frame();
        device.press(70);
        frame();
        EXPECT_EQ(rebindAction, -1) << c.action << " " << c.slot;
        EXPECT_EQ(settings.bindings, before) << c.action << " " << c.slot;
        EXPECT_EQ(applies, 0) << c.action << " " << c.slot;
        EXPECT_FALSE(std::filesystem::exists(context.settingsPath)) << c.action << " " << c.slot;
    }
}
