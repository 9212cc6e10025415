// The definition file parser: small files and the messages, voxels and fields
// they give, the hostile files players could drop in the folder, and the
// small helpers (materials, the default sight point).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "weapons/WeaponDefs.h"

namespace {

using Messages = std::vector<std::string>;

// One row of a table: a definition file's text and the exact outcome parseWeaponDefText must give
// for it. parsed and messages are independent, since a file full of complaints can still parse.
// messages must match in number, order and wording, and the "linea N" in them counts raw lines
// from 1, blank ones included. accessory is passed through to the parser; when true, the closing
// demand for a right-hand grip is not made. check may be nullptr when the count and the messages
// say enough.
struct ParseCase {
    const char* name;
    std::string text;
    bool accessory;
    bool parsed;
    Messages messages;
    int voxels;
    std::function<void(const WeaponDef&)> check;
};

// Parses each row into a fresh WeaponDef, so no fields or messages carry over from one row to the
// next. The expectations do not stop the loop: a failing row is reported under its name and the
// rest still run.
void runCases(const std::vector<ParseCase>& cases) {
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        WeaponDef def;
        // A mismatch here does not end the row, so check below also runs on a def whose parse was
        // refused. A check that indexes model.voxels therefore depends on its text having set up a
        // grid.
        EXPECT_EQ(parseWeaponDefText(c.text, def, c.accessory), c.parsed);
        EXPECT_EQ(def.messages, c.messages);
        EXPECT_EQ(def.voxelCount, c.voxels);
        // Rows without a check hold an empty std::function, and calling one throws
        // std::bad_function_call.
        if (c.check) c.check(def);
    }
}

// Each corner fits in a 32-bit int, but the span of about 4 billion cells does not, so a width
// computed before clipping to the grid would overflow. The text draws with colour A, which the
// file must define on an earlier line.
const std::string kHugeBox = "box -2000000000 -2000000000 -2000000000 2000000000 2000000000 2000000000 A\n";

}  // namespace

// Every row sets accessory except the two on weapon checks, so grips and muzzle stay out of the
// drawing and key rows. Faulty lines are reported and passed over while the rest of the file is
// still read; in this table only a file with no size at all fails to parse.
TEST(WeaponDefParser, SmallFilesGiveTheirMessagesVoxelsAndFields) {
    runCases({
        {"capitalised key and a comment", "NAME = Fusil Largo   # el nombre\nsize = 2 2 2\ncolor A metal 1 1 1\nbox 0 0 0 1 1 1 A\n",
         true, true, {}, 8,
         [](const WeaponDef& d) {
             // The key matches in any case, while the value keeps its own case and inner space.
             // The # comment and the blanks before it are cut off.
             EXPECT_EQ(d.name, "Fusil Largo");
             EXPECT_EQ(d.slot, -1);  // no slot line: nothing said, the loader drops it
             EXPECT_FALSE(d.isNew);
             // 2 is what base holds when the file has no base line; the row with the unknown base
             // "lanza" ends with the same value.
             EXPECT_EQ(d.base, 2);
         }},
        {"a box before size", "color A metal 1 1 1\n\nbox 0 0 0 1 1 1 A\nsize = 2 2 2\nvox 0 0 0 A\n", true, true,
         {"linea 3: falta 'size = X Y Z' antes de dibujar"}, 1, nullptr},
        {"no size at all", "color A metal 1 1 1\nbox 0 0 0 1 1 1 A\n", true, false,
         {"linea 2: falta 'size = X Y Z' antes de dibujar", "el archivo no tiene 'size'"}, 0, nullptr},
        {"colours over 1 are read as 0..255", "size = 1 1 2\nnoise = 0\ncolor A metal 200 100 50\ncolor B madera 1 0.5 0.2\nvox 0 0 0 A\nvox 0 0 1 B\n",
         true, true, {}, 2,
         [](const WeaponDef& d) {
             // The grid is 1 x 1 x 2, so indices 0 and 1 are the two vox lines. Colour A has
             // components over 1 and is taken as 200, 100, 50. Colour B is scaled by 255: 0.5
             // gives 127.5 and 0.2 gives 51, and the tolerance of 1 accepts either rounding of the
             // half.
             const Voxel a = d.model.voxels[0], b = d.model.voxels[1];
             EXPECT_EQ(a.material, 12);
             EXPECT_NEAR(a.r, 200, 1);
             EXPECT_NEAR(a.g, 100, 1);
             EXPECT_NEAR(a.b, 50, 1);
             EXPECT_EQ(b.material, 11);
             EXPECT_NEAR(b.r, 255, 1);
             EXPECT_NEAR(b.g, 127, 1);
             EXPECT_NEAR(b.b, 51, 1);
         }},
        {"a clipped box is reported once", "size = 4 1 1\ncolor A metal 1 1 1\nbox -2 0 0 3 0 0 A\n", true, true,
         {"linea 3: box se sale de la grilla (se recorta)"}, 4, nullptr},
        {"corners given in reverse", "size = 3 3 3\ncolor A metal 1 1 1\nbox 2 2 2 1 1 1 A\nhole 2 2 2 2 2 2\n", true, true,
         {}, 7, nullptr},
        {"a second size empties the model", "size = 2 2 2\ncolor A metal 1 1 1\nbox 0 0 0 1 1 1 A\nsize = 3 1 1\nvoxel = 0.01\nvox 2 0 0 A\n",
         true, true, {}, 1,
         [](const WeaponDef& d) {
             // The first box filled 8 cells of the 2 x 2 x 2 grid. The expected count of 1 shows
             // that the new size threw them away and only the vox after it remains.
             EXPECT_EQ(d.model.nx, 3);
             EXPECT_FLOAT_EQ(d.model.voxelSize, 0.01f);
             EXPECT_TRUE(d.model.solidAt(2, 0, 0));
         }},
        {"a cylinder along z", "size = 5 5 3\ncolor A metal 1 1 1\ncyl z 2.5 2.5 1.5 0 2 A\n", true, true, {}, 27,
         [](const WeaponDef& d) {
             // Cells are measured from their centres. Cell (1, 3) has its centre at (1.5, 3.5),
             // which is 1.41 from the axis at (2.5, 2.5) and inside the radius of 1.5; cell (0, 0)
             // is 2.83 away. That leaves 3 x 3 cells in each of 3 layers, the 27 expected.
             EXPECT_TRUE(d.model.solidAt(1, 3, 1));
             EXPECT_FALSE(d.model.solidAt(0, 0, 1));
         }},
        {"a cylinder along y", "size = 5 1 5\ncolor A metal 1 1 1\ncyl y 2.5 2.5 1.5 0 9 A\n", true, true, {}, 9,
         [](const WeaponDef& d) { EXPECT_TRUE(d.model.solidAt(3, 0, 1)); }},
        {"points, hold and extras",
         "slot = Nueva\nsize = 1 1 1\ncolor A tela 1 1 1\nvox 0 0 0 A\nads = 1 2 3.5\nads_distance = 0.3\nhold = Gangster\n"
         "charging_handle = 1 1 1\nmag_size = 8\nmag_size = 9\nallow_optic = 0\ndesc_ru = Быстрый\n",
         true, true, {}, 1,
         [](const WeaponDef& d) {
             EXPECT_TRUE(d.isNew);
             EXPECT_TRUE(d.hasPoint[DefAds]);
             EXPECT_EQ(d.ads, glm::vec3(1, 2, 3.5f));
             EXPECT_FLOAT_EQ(d.ads_distance, 0.3f);
             EXPECT_TRUE(d.gangsterHold);
             EXPECT_TRUE(d.hasChargingHandle);
             EXPECT_EQ(d.model.voxels[0].material, 8);
             // Keys without a field of their own are kept as pairs, repeats included: mag_size
             // twice and allow_optic once. charging_handle and ads_distance are known keys and do
             // not count.
             ASSERT_EQ(d.extras.size(), 3u);
             EXPECT_EQ(d.number("mag_size", -1), 8.0f);  // the first pair
             // The second argument comes back when no pair has that key.
             EXPECT_EQ(d.number("missing", -1), -1.0f);
             EXPECT_EQ(d.desc_ru, "Быстрый");
         }},
        {"badly written drawing lines",
         "size = 2 2 2\nbox 0 0 0 1 1 A\nhole 0 0\ncyl z 1 1 x 0 1 A\nvox 0 0 A\ncolor A metal 1 1\nbox 0 0 0 1 1 1 Z\n"
         "color Z metal 1 1 1\nvox 5 5 5 Z\n",
         true, true,
         {"linea 2: box mal escrito (box x0 y0 z0 x1 y1 z1 ID)", "linea 3: hole mal escrito (hole x0 y0 z0 x1 y1 z1)",
          "linea 4: cyl mal escrito (cyl EJE c1 c2 radio desde hasta ID)", "linea 5: vox mal escrito (vox x y z ID)",
          "linea 6: color mal escrito (color ID material r g b)", "linea 7: color 'Z' no definido",
          "linea 9: vox fuera de la grilla", "el modelo no tiene ningun voxel"},
         0, nullptr},
        {"badly written keys",
         "size = 2 2 2\nhola\nsize = 97 1 1\ngrip_right = 1 2\nslot = Custom7\nbase = lanza\n",
         true, true,
         {"linea 2: no entiendo: 'hola'", "linea 3: size fuera de rango (maximo 96 x 96 x 256)",
          "linea 4: grip_right necesita tres numeros (x y z)",
          "linea 5: slot desconocido: 'Custom7' (new, pistol, shotgun, rifle, sniper, double, minigun...)",
          "linea 6: base desconocida: 'lanza'", "el modelo no tiene ningun voxel"},
         0,
         [](const WeaponDef& d) {
             // A bad value leaves the field as it was instead of clearing it. The refused 97 x 1 x
             // 1 size likewise leaves the earlier grid standing, which is why the last message is
             // about missing voxels and not about a missing size.
             EXPECT_EQ(d.base, 2);
             EXPECT_EQ(d.slot, -1);
             EXPECT_FALSE(d.hasPoint[DefGripRight]);
         }},
        {"the weapon checks at the end",
         "slot = pistol\nsize = 4 4 20\nvoxel = 0.001\ncolor A metal 1 1 1\nbox 0 0 0 3 3 3 A\ngrip_left = 2 2 15\nmuzzle = 2 2 10\n",
         false, true,
         {"voxel raro (0.001000 m): lo normal es 0.006 a 0.012",
          "falta grip_right (empuñadura): la mano derecha no sabe donde ir",
          "grip_left no toca el arma (no hay voxels a 2 de distancia)",
          "muzzle lejos de z = 0: el caño tiene que apuntar hacia z = 0"},
         64, [](const WeaponDef& d) { EXPECT_EQ(d.slot, 0); }},
        {"a weapon whose grip touches", "size = 4 4 20\ncolor A metal 1 1 1\nbox 0 0 0 3 3 3 A\ngrip_right = 2 2 5.5\nmuzzle = 2 2 0\n",
         false, true, {}, 64, nullptr},
        {"an accessory needs no grip", "size = 1 1 1\ncolor A glass 1 1 1\nvox 0 0 0 A\n", true, true, {}, 1, nullptr},
    });
}

// Limits on what one file can cost: grid size, cells drawn, line length and number of messages.
// Going over one of them costs the file the offending lines or messages, but it still parses; the
// rows that expect a refusal are those with a voxel edge of zero or less.
TEST(WeaponDefParser, HostileFilesAreCutDownToSize) {
    // 5007 characters before the newline, over the 4096 allowed. The whole line is skipped, not
    // cut short, so its row expects the name to stay empty.
    const std::string longLine = "name = " + std::string(5000, 'x') + "\n";
    std::string manyProblems;
    for (int i = 0; i < 500; ++i) manyProblems += "hola\n";
    // One box far outside the grid, counted at its clipped size, then grid-sized ones.
    std::string manyBoxes = "size = 96 96 256\ncolor A metal 1 1 1\n" + kHugeBox;
    for (int i = 0; i < 19; ++i) manyBoxes += "box 0 0 0 95 95 255 A\n";
    // 500 lines it does not understand and an empty model: five shown, one line for the rest.
    Messages firstFew(kMaxDefMessages);
    for (size_t i = 0; i < kMaxDefMessages; ++i) firstFew[i] = "linea " + std::to_string(i + 1) + ": no entiendo: 'hola'";
    // 501 is the 500 unknown lines plus the closing complaint about a model without voxels. With
    // five kept, this line announces 496 more, and the list ends up one longer than
    // kMaxDefMessages.
    firstFew.push_back("y " + std::to_string(501 - kMaxDefMessages) + " problemas mas (no se muestran)");
    // Fourteen grid-sized boxes fit the budget; the fifteenth (line 17) does not.
    const Messages clippedBoxes = {"linea 3: box se sale de la grilla (se recorta)",
                                   "linea 17: demasiado dibujo: se ignora el resto del dibujo"};

    // In the hole and cylinder row, the last hole clears z 0 to 3 of an 8 x 8 x 8 grid, leaving at
    // most 8 * 8 * 4 = 256 cells. Holes and boxes report being clipped; cylinders are clipped
    // silently. In the row on numbers, 2147483648 and -2147483649 lie one step outside a 32-bit
    // int and make their lines badly written, whereas a voxel of nan or a noise of inf is ignored
    // without a message and the voxel edge stays at 0.028.
    runCases({
        {"a box spanning two billion cells each way", "size = 96 96 256\ncolor A metal 1 1 1\n" + kHugeBox, true, true,
         {"linea 3: box se sale de la grilla (se recorta)"}, 96 * 96 * 256, nullptr},
        {"a hole and a cylinder just as big",
         "size = 8 8 8\ncolor A metal 1 1 1\nbox 0 0 0 7 7 7 A\nhole -2000000000 0 0 2000000000 7 3\ncyl z 4 4 3e38 -2000000000 2000000000 A\n"
         "cyl x 4 4 -3e38 0 7 A\ncyl y 1e30 -1e30 5 0 7 A\nhole -2000000000 0 0 2000000000 7 3\n",
         true, true, {"linea 4: hole se sale de la grilla (se recorta)", "linea 8: hole se sale de la grilla (se recorta)"}, 256, nullptr},
        {"numbers outside int or not finite",
         "size = 2 2 99999999999\nsize = 2 2 2\nvoxel = nan\nnoise = inf\ncolor A metal nan 1 1\ncolor B metal 1 1 1e39\n"
         "grip_right = nan 0 0\nads = 1 inf 1\nbox 0 0 0 1 1 2147483648 A\nvox 0 0 -2147483649 A\n",
         true, true,
         {"linea 1: size fuera de rango (maximo 96 x 96 x 256)", "linea 5: color mal escrito (color ID material r g b)",
          "linea 6: color mal escrito (color ID material r g b)", "linea 7: grip_right necesita tres numeros (x y z)",
          "linea 8: ads necesita tres numeros (x y z)", "linea 9: box mal escrito (box x0 y0 z0 x1 y1 z1 ID)",
          "linea 10: vox mal escrito (vox x y z ID)", "el modelo no tiene ningun voxel"},
         0, [](const WeaponDef& d) { EXPECT_FLOAT_EQ(d.model.voxelSize, 0.028f); }},
        {"a zero voxel edge drops the file", "voxel = 0\nsize = 1 1 1\ncolor A metal 1 1 1\nvox 0 0 0 A\n", true, false,
         {"voxel raro (0.000000 m): lo normal es 0.006 a 0.012"}, 1, nullptr},
        {"a negative voxel edge drops the file", "size = 1 1 1\nvoxel = -0.01\ncolor A metal 1 1 1\nvox 0 0 0 A\n", true, false,
         {"voxel raro (-0.010000 m): lo normal es 0.006 a 0.012"}, 1, nullptr},
        {"a line over 4 KB is skipped", longLine + "size = 1 1 1\ncolor A metal 1 1 1\nvox 0 0 0 A\n", true, true,
         {"linea 1: linea demasiado larga (mas de 4 KB), se salta"}, 1,
         [](const WeaponDef& d) { EXPECT_EQ(d.name, ""); }},
        {"the first few problems, then their count", manyProblems + "size = 1 1 1\n", true, true, firstFew, 0, nullptr},
        {"control bytes leave names and echoes",
         std::string("name = Fu\x01sil\x7f\ndesc = a\tb\nhola\x02\nsize = 1 1 1\ncolor A metal 1 1 1\nvox 0 0 0 A\n"), true, true,
         {"linea 3: no entiendo: 'hola\\x02'"}, 1,
         [](const WeaponDef& d) {
             // In names and descriptions a control byte is dropped, the tab in desc too. In an
             // echoed line it is spelled out instead, as the four characters \x02, so the message
             // still shows what was there.
             EXPECT_EQ(d.name, "Fusil");
             EXPECT_EQ(d.desc, "ab");
         }},
        {"text with a format directive stays text", "name = %s%n%x\nsize = 1 1 1\ncolor %s metal 1 1 1\nvox 0 0 0 %n\n",
         true, true, {"linea 4: color '%n' no definido", "el modelo no tiene ningun voxel"}, 0,
         [](const WeaponDef& d) { EXPECT_EQ(d.name, "%s%n%x"); }},
        {"a budget for drawing", manyBoxes, true, true, clippedBoxes, 96 * 96 * 256, nullptr},
        // Found by the fuzz run: a line of only a vertical tab or a form feed had no first word.
        {"lines of other white space", "\v\nsize = 1 1 1\n\f \v\ncolor A metal 1 1 1\n\t\f\nvox 0 0 0 A\n", true, true, {}, 1,
         nullptr},
    });
}

TEST(WeaponDefParser, FilesOverFourMegabytesAreRefused) {
    ScratchFolder folder;
    const std::string path = folder.file("grande.txt");
    std::string text = "size = 1 1 1\ncolor A metal 1 1 1\nvox 0 0 0 A\n";
    // The 45 bytes before the padding are a valid file by themselves, and # only starts a comment,
    // so the size alone can cause the refusal.
    text += std::string(kMaxDefFileBytes, '#');
    writeText(path, text);
    WeaponDef def;
    EXPECT_FALSE(parseWeaponDef(path, def, true));
    EXPECT_EQ(def.messages, Messages{"archivo demasiado grande (mas de 4 MB), no se lee"});
    // The path is filled in even when the contents are not read.
    EXPECT_EQ(def.path, path);

    WeaponDef missing;
    // A file that cannot be found also gives false, but without a message, unlike one refused for
    // its size.
    EXPECT_FALSE(parseWeaponDef(folder.file("no_existe.txt"), missing, true));
    EXPECT_TRUE(missing.messages.empty());
}

TEST(WeaponDefParser, MaterialsAndTheDefaultSightPoint) {
    const std::pair<const char*, int> materials[] = {
        {"wood", 11}, {"Madera", 11}, {"cloth", 8}, {"TELA", 8}, {"rubber", 8}, {"goma", 8}, {"glass", 27},
        {"vidrio", 27}, {"lens", 27}, {"Lente", 27}, {"metal", 12}, {"oro", 12}, {"", 12},
    };
    // Names match in any case, in English or Spanish. One that is not in the list, such as "oro",
    // gets 12, the same as metal.
    for (const auto& [name, material] : materials) EXPECT_EQ(materialFromName(name), material) << name;

    VoxelModel empty;
    empty.init(4, 6, 11);
    // With nothing solid to sight over, the point is half the width, height zero and half the
    // length: 4 / 2, 0, 11 / 2.
    EXPECT_EQ(defaultAdsPoint(empty), glm::vec3(2.0f, 0.0f, 5.5f));

    // Layers 3..9 are searched; the top row 4 is filled in layers 5 and 7:
    // the sight goes over the last of them.
    VoxelModel m;
    m.init(4, 6, 11);
    // Inside the searched layers but only in row 2, so the filled cells in row 4 win over it.
    m.setVoxel(1, 2, 3, 12, glm::vec3(1.0f));
    m.setVoxel(1, 4, 5, 12, glm::vec3(1.0f));
    m.setVoxel(2, 4, 7, 12, glm::vec3(1.0f));
    // If layer 10 were searched, this higher cell would move the sight to y = 6 and z = 10.5.
    m.setVoxel(0, 5, 10, 12, glm::vec3(1.0f));  // outside the searched layers
    // y is the top face of row 4, 4 + 1 = 5, and z is the middle of layer 7, 7.5. x is 2, the
    // middle of the width of 4.
    EXPECT_EQ(defaultAdsPoint(m), glm::vec3(2.0f, 5.0f, 7.5f));
}
