// Key names and the rewriting of key hints in texts (Spanish texts: the
// localisation leaves them as they are).
#include <gtest/gtest.h>

#include <string>

#include "app/input_actions.h"
#include "app/key_names.h"
#include "app/localization.h"

namespace {

class KeyNamesTest : public ::testing::Test {
protected:
    void SetUp() override {
        setLanguage(0);  // the expected names are the Spanish ones
        setKeyNameProvider(nullptr);
        resetBindings(liveBindings());
    }
    void TearDown() override { SetUp(); }
};

// A French keyboard: the key GLFW calls Q carries an A, the keypad names digits.
const char* azerty(int code) {
    switch (code) {
        case 81: return "a";
        case 65: return "q";
        case 87: return "z";
        case 320: return "0";
        case 335: return nullptr;
        case 59: return "";
        default: return nullptr;
    }
}

}  // namespace

TEST_F(KeyNamesTest, FixedNamesWithoutALayout) {
    const struct {
        int code;
        const char* name;
    } cases[] = {
        {0, "-"},          {32, "Espacio"},     {65, "A"},          {55, "7"},           {91, "["},
        {256, "Esc"},      {257, "Enter"},      {258, "Tab"},       {259, "Retroceso"},  {261, "Supr"},
        {262, "Flecha der."}, {265, "Flecha arriba"}, {266, "Re Pág"}, {280, "Bloq Mayús"}, {290, "F1"},
        {300, "F11"},      {314, "F25"},        {320, "Num 0"},     {329, "Num 9"},      {335, "#335"},
        {340, "Shift izq."}, {343, "#343"},     {346, "Alt der."},  {348, "#348"},       {1000, "Click izq."},
        {1001, "Click der."}, {1002, "Rueda (click)"}, {1003, "Mouse 4"}, {1004, "Mouse 5"}, {5, "#5"},
    };
    for (const auto& c : cases) EXPECT_EQ(keyName(c.code), c.name) << c.code;
}

TEST_F(KeyNamesTest, LayoutNamesComeFirstInCapitalsAndFallBackWhenMissing) {
    setKeyNameProvider(azerty);
    EXPECT_EQ(keyName(81), "A");
    EXPECT_EQ(keyName(65), "Q");
    EXPECT_EQ(keyName(320), "0");
    EXPECT_EQ(keyName(335), "#335");
    EXPECT_EQ(keyName(59), ";");  // an empty layout name falls back
    EXPECT_EQ(keyName(1000), "Click izq.");  // buttons never ask the layout
    EXPECT_EQ(keyName(0), "-");
}

TEST_F(KeyNamesTest, BindingNameTakesTheFirstBoundSlot) {
    BindingTable table{};
    resetBindings(table);
    EXPECT_EQ(bindingName(table, 0), "W");
    table[0][0] = 0;
    EXPECT_EQ(bindingName(table, 0), "Flecha arriba");
    table[0][1] = 0;
    EXPECT_EQ(bindingName(table, 0), "-");
    EXPECT_EQ(bindingName(table, 42), "-");
    EXPECT_EQ(bindingName(table, 8), "Click izq.");

    liveBindings()[4][0] = 341;
    EXPECT_EQ(upperBindingName(4), "CTRL IZQ.");
    liveBindings()[4][0] = 262;
    EXPECT_EQ(upperBindingName(4), "FLECHA DER.");
}

TEST_F(KeyNamesTest, HintsNameTheKeysBoundNow) {
    struct Case {
        const char* name;
        int action, slot, code;  // one live binding changed before the rewrite (-1: none)
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"defaults change nothing", -1, 0, 0, "[E] Arrestar   [R] RECARGAR", "[E] Arrestar   [R] RECARGAR"},
        {"interact on left click", 21, 0, 1000, "[E] subir", "[CLICK IZQ.] subir"},
        {"interact unbound", 21, 0, 0, "(E) usar", "(-) usar"},
        {"jump on left ctrl", 4, 0, 341, "[ESPACIO] freno de mano", "[CTRL IZQ.] freno de mano"},
        {"jump in the English hint", 4, 0, 341, "[SPACE] handbrake", "[CTRL IZQ.] handbrake"},
        {"forward on I", 0, 0, 73, "[W/S] acelerar", "[I/S] acelerar"},
        {"strafe second slots unused", 3, 0, 76, "[A/D] girar", "[A/L] girar"},
        {"civilian key", 39, 0, 71, "F = gritar ordenes", "G = gritar ordenes"},
        {"grenade key", 12, 0, 294, "Q = granada", "F5 = granada"},
        {"other brackets stay", 21, 0, 70, "[H] [E] [e]", "[H] [F] [e]"},
        {"every occurrence", 14, 0, 1001, "[V] y [V]", "[CLICK DER.] y [CLICK DER.]"},
        {"kick, crouch, airstrike", 6, 0, 90, "[C] [M] [U] [I] [O]", "[Z] [M] [U] [I] [O]"},
    };
    for (const Case& c : cases) {
        resetBindings(liveBindings());
        if (c.action >= 0) {
            liveBindings()[c.action][c.slot] = c.code;
            if (c.code == 0) liveBindings()[c.action][1] = 0;
        }
        EXPECT_EQ(rebindKeyHints(c.text), c.expected) << c.name;
    }
}

TEST_F(KeyNamesTest, TwoBindingsSwapWithoutRewritingTheirOwnOutput) {
    // Reload on E and interact on R: each hint is rewritten once, so neither
    // turns into the other's key.
    liveBindings()[11][0] = 69;
    liveBindings()[21][0] = 82;
    EXPECT_EQ(rebindKeyHints("[E] Arrestar   [R] RECARGAR"), "[R] Arrestar   [E] RECARGAR");
    liveBindings()[11][0] = 71;
    liveBindings()[21][0] = 70;
    EXPECT_EQ(rebindKeyHints("[E] Arrestar   [R] RECARGAR"), "[F] Arrestar   [G] RECARGAR");
    // A replacement that contains its own pattern does not loop.
    liveBindings()[21][0] = 0;
    liveBindings()[21][1] = 0;
    EXPECT_EQ(rebindKeyHints("[E][E]"), "[-][-]");
    EXPECT_EQ(rebindKeyHints(static_cast<const char*>(nullptr)), "");
}

// The translated names follow the current language; hints raise only ASCII
// letters, so Cyrillic names reach the HUD as the text table writes them.
TEST_F(KeyNamesTest, NamesAndHintsInTheOtherLanguages) {
    struct Case {
        int language, code;
        const char* name;
        const char* hint;  // "[E] usar" with interact on the key
    };
    const Case cases[] = {
        {1, 32, "Space", "[SPACE] usar"},
        {1, 259, "Backspace", "[BACKSPACE] usar"},
        {1, 261, "Delete", "[DELETE] usar"},
        {1, 262, "Right arrow", "[RIGHT ARROW] usar"},
        {1, 266, "Page Up", "[PAGE UP] usar"},
        {1, 280, "Caps Lock", "[CAPS LOCK] usar"},
        {1, 325, "Num 5", "[NUM 5] usar"},
        {1, 341, "Left Ctrl", "[LEFT CTRL] usar"},
        {1, 346, "Right Alt", "[RIGHT ALT] usar"},
        {1, 1000, "Left click", "[LEFT CLICK] usar"},
        {1, 1002, "Wheel click", "[WHEEL CLICK] usar"},
        {1, 1005, "Mouse 6", "[MOUSE 6] usar"},
        {1, 290, "F1", "[F1] usar"},
        {1, 256, "Esc", "[ESC] usar"},
        {0, 1000, "Click izq.", "[CLICK IZQ.] usar"},
        {2, 1000, "ЛКМ", "[ЛКМ] usar"},
        {2, 340, "Левый Shift", "[Левый SHIFT] usar"},
        {2, 1003, "Мышь 4", "[Мышь 4] usar"},
    };
    for (const Case& c : cases) {
        setLanguage(c.language);
        resetBindings(liveBindings());
        liveBindings()[21][0] = c.code;
        EXPECT_EQ(keyName(c.code), c.name) << c.language << " " << c.code;
        EXPECT_EQ(rebindKeyHints("[E] usar"), c.hint) << c.language << " " << c.code;
    }
}
