// The character editor: the random look's draws, current options of plain
// and mapped rows, damaged profile values, outfit slots and the back key.
#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "app/settings.h"
#include "ui/headless_ui.h"
#include "ui/menus/CharacterEditor.h"
#include "ui/menus/MenuState.h"
#include "voxel/Random.h"

using namespace CharacterEditor;

namespace {

const RowDef& rowOf(int part, std::string_view caption) {
    for (const RowDef& row : partRows(part)) {
        if (caption == row.caption) return row;
    }
    ADD_FAILURE() << caption;
    return partRows(part)[0];
}

constexpr int kHeadField = 7, kTopField = 9;

struct Editor {
    HeadlessUi ui;
    MenuState menu;
    Settings settings;
    bool changed = false;
    Editor() {
        ui.moveMouse(5, 5);
        menu.setScreen(kMenuCharacter);
    }
    bool frame(bool back = false, float dt = 0.05f) {
        ui.frame(dt, [&] {
            menu.beginFrame(dt);
            changed = CharacterEditor::draw(menu, settings, 1600, 900, 1.0f, back);
            menu.endFrame();
        });
        return changed;
    }
};

}  // namespace

TEST(CharacterEditor, RandomLookDrawsInTheFixedOrder) {
    const uint64_t seed = 0x1234abcdull;
    uint64_t mine = seed;
    const Appearance look = randomLook(mine);

    // The same draws by hand: draw(n) = (next >> 16) mod n, chance(p) = next float < p.
    uint64_t g = seed;
    const auto draw = [&](uint32_t n) { return int(uint32_t(rngStep(g) >> 16) % n); };
    const auto chance = [&](float p) { return rngFloat(g) < p; };
    Appearance want{};
    want[0] = draw(7);
    want[1] = draw(8);
    for (int f = 2; f <= 6; ++f) want[size_t(f)] = draw(18);
    want[7] = draw(14);
    want[8] = chance(0.5f) ? 0 : draw(5) + 1;
    want[9] = draw(10);
    want[10] = chance(0.5f) ? 0 : draw(4) + 1;
    want[11] = chance(0.5f) ? 0 : draw(4) + 1;
    want[12] = draw(3);
    want[13] = draw(4);
    want[14] = chance(0.6f) ? 0 : draw(2) + 1;
    want[15] = draw(2);
    EXPECT_EQ(look, want);
    EXPECT_EQ(mine, g) << "exactly as many values consumed";

    // Over many seeds every field stays inside its table.
    uint64_t s = 99;
    const int limits[kAppearanceCount] = {7, 8, 18, 18, 18, 18, 18, 14, 6, 10, 5, 5, 3, 4, 3, 2};
    for (int i = 0; i < 500; ++i) {
        const Appearance a = randomLook(s);
        for (int f = 0; f < kAppearanceCount; ++f) {
            EXPECT_GE(a[size_t(f)], 0);
            EXPECT_LT(a[size_t(f)], limits[f]) << f;
        }
    }
}

TEST(CharacterEditor, CurrentOptionsOfPlainAndMappedRows) {
    Appearance look{};
    look[kHeadField] = 3;  // pasamontañas
    EXPECT_EQ(currentItem(rowOf(2, "GORRO"), look), 3);
    EXPECT_EQ(currentItem(rowOf(3, "MÁSCARA"), look), -1);
    look[kHeadField] = 13;  // calavera, chosen under MÁSCARAS
    EXPECT_EQ(currentItem(rowOf(3, "MÁSCARA"), look), 8);
    EXPECT_EQ(currentItem(rowOf(2, "GORRO"), look), -1);
    look[kTopField] = 0;  // "Nada" under ROPA ESPECIAL is the plain tee under TORSO
    EXPECT_EQ(currentItem(rowOf(6, "ROPA ESPECIAL"), look), 0);
    EXPECT_EQ(currentItem(rowOf(5, "PRENDA"), look), 0);
    look[kTopField] = 7;
    EXPECT_EQ(currentItem(rowOf(6, "ROPA ESPECIAL"), look), 5);
    EXPECT_EQ(currentItem(rowOf(5, "PRENDA"), look), -1);
    // The ready-made outfits never have a current one.
    look = presets()[0].values;
    EXPECT_EQ(currentItem(rowOf(0, "LISTOS PARA USAR"), look), -1);
}

TEST(CharacterEditor, DamagedProfileValuesShowNoCurrentChoice) {
    Appearance look{};
    look[0] = 99;  // pSkin from a damaged profile
    EXPECT_EQ(currentItem(rowOf(1, "PIEL"), look), -1);
    look[0] = -1;
    EXPECT_EQ(currentItem(rowOf(1, "PIEL"), look), -1);
    look[0] = 6;
    EXPECT_EQ(currentItem(rowOf(1, "PIEL"), look), 6);
    look[4] = 18;  // one past the clothing palette
    EXPECT_EQ(currentItem(rowOf(10, "COLOR"), look), -1);

    // Every part draws with every field far out of range, and nothing is written.
    Editor e;
    Appearance bad{};
    bad.fill(1 << 30);
    e.settings.setAppearance(bad);
    for (int part = 0; part < kPartCount; ++part) {
        e.menu.characterPart = part;
        e.menu.characterPartTime = 1.0f;
        EXPECT_FALSE(e.frame()) << partLabel(part);
    }
    EXPECT_EQ(e.settings.appearance(), bad);
}

TEST(CharacterEditor, PartTablesMatchTheirPalettesAndPresets) {
    EXPECT_EQ(skinPalette().size(), 7u);
    EXPECT_EQ(hairPalette().size(), 8u);
    EXPECT_EQ(clothingPalette().size(), 18u);
    ASSERT_EQ(presets().size(), size_t(kPresetCount));
    for (const Preset& p : presets()) {
        // Every value of a preset shows as current in some row of the editor.
        for (int f = 0; f < kAppearanceCount; ++f) {
            bool shown = false;
            for (int part = 1; part < kPartCount; ++part) {
                for (const RowDef& row : partRows(part)) shown |= row.field == f && currentItem(row, p.values) >= 0;
            }
            EXPECT_TRUE(shown) << p.name << " field " << f;
        }
    }
    EXPECT_STREQ(partLabel(0), "CONJUNTOS");
    EXPECT_STREQ(partLabel(10), "CALZADO");
    EXPECT_EQ(partLabel(11), nullptr);
}

TEST(CharacterEditor, BackKeyClosesThePartThenLeaves) {
    Editor e;
    e.menu.characterPart = 5;
    e.frame(true);
    EXPECT_EQ(e.menu.characterPart, -1);
    EXPECT_EQ(e.menu.screen, kMenuCharacter);
    e.frame(true);
    EXPECT_EQ(e.menu.screen, kMenuTitle);
}

TEST(CharacterEditor, OutfitSlotsSaveAndLoad) {
    Editor e;
    e.menu.characterPart = 0;
    e.menu.characterPartTime = 1.0f;
    e.frame();
    // The slots' rows: captions and the eight presets above them; find the first
    // slot's save button by its place (right 36 % of the content).
    const float W = 1600, s = 1.0f;
    const float left = 0.655f * W + 16.0f * s, width = 0.29f * W - 32.0f * s;
    const float saveX = left + width - 0.18f * width;
    const Appearance mine = e.settings.appearance();
    bool saved = false;
    for (float y = 0.2f * 900; y < 900 && !saved; y += 10.0f) {
        e.ui.moveMouse(saveX, y);
        e.frame();
        e.ui.setButton(true);
        e.frame();
        e.ui.setButton(false);
        e.frame();
        saved = e.settings.outfitUsed[0];
        if (e.settings.appearance() != mine) {
            e.settings.setAppearance(mine);  // a preset was hit on the way down
        }
    }
    ASSERT_TRUE(e.settings.outfitUsed[0]);
    EXPECT_EQ(e.settings.outfitValues[0], mine);
    EXPECT_EQ(e.menu.savedOutfitSlot, 0);
    EXPECT_GT(e.menu.savedOutfitTime, 0.0f);
    for (int i = 0; i < 30; ++i) e.frame();  // 1.5 s
    EXPECT_LE(e.menu.savedOutfitTime, 0.0f);
}

TEST(CharacterEditor, TheBodyBehindTheEditorTurnsAndComesNearerFromTheMiddleOnly) {
    // 1600 wide: the part list ends at 0.255 W, the panel starts at 0.655 W.
    struct Case {
        const char* what;
        float x, dx;
        bool held;
        float wheel;
        float turn, distance;
    };
    const Case cases[] = {
        {"a drag over the body turns it", 800.0f, 100.0f, true, 0.0f, -1.0f, 3.9f},
        {"moving without a button does not", 800.0f, 100.0f, false, 0.0f, 0.0f, 3.9f},
        {"the wheel brings it nearer", 800.0f, 0.0f, false, 2.0f, 0.0f, 3.2f},
        {"no nearer than 1.8 m", 800.0f, 0.0f, false, 50.0f, 0.0f, 1.8f},
        {"no farther than 6 m", 800.0f, 0.0f, false, -50.0f, 0.0f, 6.0f},
        {"over the part list nothing moves", 200.0f, 100.0f, true, 2.0f, 0.0f, 3.9f},
        {"over the panel nothing moves", 1200.0f, 100.0f, true, 2.0f, 0.0f, 3.9f},
        {"a broken mouse value moves nothing", 800.0f, NAN, true, NAN, 0.0f, 3.9f},
    };
    for (const Case& c : cases) {
        CharacterEditor::CharacterView view;
        CharacterEditor::steerCharacterView(view, c.x, c.dx, c.held, c.wheel, 1600.0f);
        EXPECT_NEAR(view.turn, c.turn, 1e-4f) << c.what;
        EXPECT_NEAR(view.distance, c.distance, 1e-4f) << c.what;
    }
    // A long drag keeps the turn within one revolution.
    CharacterEditor::CharacterView view;
    for (int i = 0; i < 100; ++i) CharacterEditor::steerCharacterView(view, 800.0f, 400.0f, true, 0.0f, 1600.0f);
    EXPECT_LE(std::abs(view.turn), 3.1416f);
}
