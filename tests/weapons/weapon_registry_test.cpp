// The definition registry on a scratch folder: which files it reads, the ids
// and keys of new weapons, replacements and the 64-weapon limit; the key
// lookups; and the weapons the game ships in assets/weapons.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_test_support.h"
#include "app/localization.h"
#include "voxel/WeaponModels.h"
#include "weapons/WeaponDefs.h"
#include "world/World.h"

namespace {

const std::string kModel = "size = 2 2 2\ncolor A metal 1 1 1\nbox 0 0 0 1 1 1 A\ngrip_right = 1 1 1\n";

// Matches a whole log line, not a part of it, so a change in the wording of a message breaks the
// tests that use it.
bool logHas(const WeaponDefRegistry& r, const std::string& line) {
    return std::find(r.log().begin(), r.log().end(), line) != r.log().end();
}

}  // namespace

TEST(WeaponRegistry, ReadsTheFolderInNameOrder) {
    ScratchFolder folder;
    writeText(folder.file("a_pistola.txt"), "slot = pistol\nname = Primera\n" + kModel);
    // The capital P shows that slot names ignore case. This file sorts after a_pistola.txt and
    // takes the same slot, so its definition is the one that stays.
    writeText(folder.file("b_pistola.txt"), "slot = Pistol\nname = Segunda\n" + kModel);
    writeText(folder.file("c_sin_slot.txt"), kModel);
    // This file has a size but no voxels, and the next lacks even the size; each must be refused
    // with its own message and take no id.
    writeText(folder.file("d_vacia.txt"), "slot = new\nsize = 2 2 2\n");
    writeText(folder.file("e_rota.txt"), "slot = new\n");
    // The extension is matched by case: were this file read, it would sort before zz_nueva.txt and
    // take id 31 from it.
    writeText(folder.file("notas.TXT"), "slot = new\n" + kModel);
    writeText(folder.file("zz_nueva.txt"), "slot = new\n" + kModel);
    // A folder whose name ends in .txt must be neither read as a file nor searched for the file
    // inside it.
    std::filesystem::create_directory(folder.file("carpeta.txt"));
    writeText(folder.file("carpeta.txt/dentro.txt"), "slot = new\n" + kModel);
    ASSERT_EQ(mkfifo(folder.file("tubo.txt").c_str(), 0600), 0);  // opening it would block
    ASSERT_EQ(symlink(folder.file("zz_nueva.txt").c_str(), folder.file("enlace.txt").c_str()), 0);

    WeaponDefRegistry r;
    r.load(folder.path(), false);
    const std::string b = folder.file("b_pistola.txt");
    ASSERT_NE(r.byId(0), nullptr);
    EXPECT_EQ(r.byId(0)->name, "Segunda");
    EXPECT_TRUE(logHas(r, "Arma " + b + ": reemplaza a pistol otra vez (queda la ultima)"));
    EXPECT_TRUE(logHas(r, "Arma " + b + " -> pistol (8 voxels, 2x2x2 de 28.0 mm)"));
    EXPECT_TRUE(logHas(r, "Arma " + folder.file("d_vacia.txt") + ": el modelo no tiene ningun voxel"));
    EXPECT_TRUE(logHas(r, "Arma " + folder.file("e_rota.txt") + ": el archivo no tiene 'size'"));

    // The link (sorted before "zz") and the file itself, nothing else.
    ASSERT_EQ(r.inIdOrder().size(), 3u);
    EXPECT_EQ(r.byId(30)->key, "enlace");
    EXPECT_EQ(r.byId(31)->key, "zz_nueva");
    EXPECT_EQ(r.byId(32), nullptr);
    // Index 0 is the replaced pistol with id 0, so the first new weapon is at index 1.
    EXPECT_EQ(r.inIdOrder()[1]->slot, 30);
    EXPECT_EQ(r.byId(-1), nullptr);
    // New weapons have ids 30 to 93, 64 in all, so 94 is the first one past the end.
    EXPECT_EQ(r.byId(94), nullptr);

    // Loading again starts from nothing.
    r.load(folder.file("no_existe"), false);
    EXPECT_TRUE(r.inIdOrder().empty());
    EXPECT_TRUE(r.log().empty());
}

TEST(WeaponRegistry, ADamagedFileShowsAFewEscapedProblemsAndCountsTheRest) {
    // Random bytes in lines, named with an 8-bit escape and a Cyrillic word: the
    // kind of file a shared download can hold.
    std::string bytes;
    // A xorshift generator with a fixed seed, so every run tests the same bytes. The seed must not
    // be zero, because the shifts and xors would then yield zero forever.
    uint32_t state = 2463534242u;
    for (int i = 0; i < 6000; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Every 60th byte is a line break, which makes about 100 lines out of the 6000 bytes; the
        // others take the top 8 bits of the state.
        bytes += i % 60 == 59 ? '\n' : static_cast<char>(state >> 24);
    }
    // One line surely not understood, long and full of what a terminal acts on.
    bytes = "\x9B" "2J\xC2\x9B\x1B]0;\xE2\x80\xAE" + std::string(200, '\xC0') + "\n" + bytes;
    ScratchFolder folder;
    const std::string name = "Винтовка\x9B.txt";
    writeText(folder.file(name), bytes);

    WeaponDefRegistry r;
    r.load(folder.path(), false);
    EXPECT_TRUE(r.inIdOrder().empty());
    // Printable Cyrillic letters stay as they are; only the stray byte 9B is shown as an escape.
    const std::string shown = "Arma " + folder.path() + "/Винтовка\\x9B.txt: ";
    ASSERT_EQ(r.log().size(), kMaxDefMessages + 1) << "the first few problems and one line for the rest";
    EXPECT_EQ(r.log().front(), shown + "linea 1: no entiendo: '\\x9B2J\\xC2\\x9B\\x1B]0;\\xE2\\x80\\xAE\\xC0...'");
    for (const std::string& line : r.log()) {
        EXPECT_TRUE(line.starts_with(shown)) << line;
        // Escaping a line a second time changes nothing only if no byte in it still needs an
        // escape. This also requires escapedText to leave its own backslashes alone.
        EXPECT_EQ(escapedText(line), line) << "every byte printable: " << line;
        EXPECT_LT(line.size(), shown.size() + 100) << "a quoted fragment is cut: " << line;
    }
    const std::string& last = r.log().back();
    ASSERT_TRUE(last.ends_with(" problemas mas (no se muestran)")) << last;
    // The summary reads "y N problemas mas" after the prefix, so adding 2 skips "y " and atoi
    // stops at the space behind the number.
    const int more = std::atoi(last.c_str() + shown.size() + 2);
    EXPECT_GT(more, 50) << "about a hundred lines of the file are not understood";
}

TEST(WeaponRegistry, TheSixtyFifthNewWeaponIsRefused) {
    ScratchFolder folder;
    for (int i = 0; i < 65; ++i) {
        char name[32];
        // The zero padding makes name order equal to number order: n000 gets id 30, n063 gets 93,
        // and n064 is the one refused.
        std::snprintf(name, sizeof name, "n%03d.txt", i);
        writeText(folder.file(name), "slot = new\n" + kModel);
    }
    WeaponDefRegistry r;
    r.load(folder.path(), false);
    EXPECT_EQ(r.inIdOrder().size(), 64u);
    EXPECT_EQ(r.byId(93)->key, "n063");
    EXPECT_TRUE(logHas(r, "Arma " + folder.file("n064.txt") + ": no hay mas lugar para armas nuevas (maximo 64)"));
}

TEST(WeaponRegistry, NewWeaponsAreKeyedByTheirFileNames) {
    struct Case {
        const char* file;
        const char* key;
    };
    // Spaces, line breaks, tabs, '=' and '#' turn into '_' in the key. The pistol.txt case is
    // different: its key collides with a built-in one.
    const Case cases[] = {
        {"Fusil Largo.txt", "fusil_largo"},
        {"LINEA\nROTA.txt", "linea_rota"},
        {"a=b#c\td.txt", "a_b_c_d"},
        {"pistol.txt", "pistol"},
        {"ÑANDÚ Z.txt", "ÑandÚ_z"},  // only A..Z are lowered
    };
    ScratchFolder folder;
    for (const Case& c : cases) writeText(folder.file(c.file), "slot = new\n" + kModel);
    // Without the extension nothing is left of this name, so there is no key to give the weapon
    // and the file is reported.
    writeText(folder.file(".txt"), "slot = new\n" + kModel);
    WeaponDefRegistry r;
    r.load(folder.path(), false);
    EXPECT_TRUE(logHas(r, "Arma " + folder.file(".txt") + ": el nombre del archivo no sirve de clave"));
    // The path in the log shows the line break as \x0A, while the key has '_' in its place.
    EXPECT_TRUE(logHas(r, "Arma " + folder.file("LINEA\\x0AROTA.txt") + " -> linea_rota (8 voxels, 2x2x2 de 28.0 mm)"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const int id = r.idFromKey(c.key);
        if (std::string(c.key) == "pistol") {
            EXPECT_EQ(id, 0);  // the built-in key wins; "custom" and a number still reach it
            continue;
        }
        ASSERT_GE(id, 30);
        EXPECT_EQ(r.keyName(id), std::string(c.key));
        EXPECT_EQ(std::string(weaponKeyFromFileName(c.file)), c.key);
    }
    // The weapon from pistol.txt has to be found by its path, since looking up "pistol" gives the
    // built-in id 0.
    const auto isPistolFile = [&](int id) { return r.byId(id) != nullptr && r.byId(id)->path == folder.file("pistol.txt"); };
    int pistolFile = -1;
    for (int id = 30; id < 94; ++id)
        if (isPistolFile(id)) pistolFile = id;
    ASSERT_GE(pistolFile, 30);
    // "custom" plus a number counts from the first new id, so N stands for id 30 + N.
    EXPECT_EQ(r.idFromKey("custom" + std::to_string(pistolFile - 30)), pistolFile);
}

TEST(WeaponRegistry, KeysResolveToIds) {
    // Nothing is loaded, yet custom0 to custom63 resolve: the id comes from the number alone, as
    // 30 + 7 = 37 for Custom7. A sign, a trailing letter, a number above 63 or one too long for an
    // int gives -1, and a leading space is not trimmed.
    WeaponDefRegistry r;
    const std::pair<const char*, int> cases[] = {
        {"pistol", 0},    {"PISTOL", 0},    {"machete", 29},   {"Custom7", 37},   {"custom0", 30},
        {"custom63", 93}, {"custom", -1},   {"custom64", -1},  {"custom7a", -1},  {"custom-1", -1},
        {"custom99999999999999999999", -1}, {"", -1},          {"fusil", -1},     {" pistol", -1},
    };
    for (const auto& [key, id] : cases) EXPECT_EQ(r.idFromKey(key), id) << key;
    EXPECT_STREQ(r.keyName(3), "sniper");
    // Id 30 is in range but has no definition here, and it gets the same "?" as ids out of range.
    EXPECT_STREQ(r.keyName(30), "?");
    EXPECT_STREQ(r.keyName(94), "?");
    EXPECT_STREQ(r.keyName(-1), "?");
    EXPECT_STREQ(weaponKeyName(10), "double");
}

// The weapons the game ships: all load without a message, new, with names,
// descriptions and translations, and fire from their base weapon's row.
TEST(WeaponRegistry, TheShippedWeaponsLoadCleanly) {
    WeaponDefRegistry shipped;
    // TS_SOURCE_DIR must be set where the tests run, because the result of getenv goes straight
    // into a std::string, which cannot be built from null.
    shipped.load(std::string(std::getenv("TS_SOURCE_DIR")) + "/assets/weapons", false);
    // A weapon that loads writes a line with " -> "; any line without it is a problem report.
    for (const std::string& line : shipped.log()) EXPECT_NE(line.find(" -> "), std::string::npos) << line;
    const char* const keys[] = {"carabina_nocturna", "carabina_oliva", "centinela", "cuervo", "escorpion",
                                "fusil_compacto", "nexo_90", "subfusil_dorado", "vector", "fusil_explorador",
                                "sniper_desierto"};
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        // An unknown key gives -1, for which byId returns null, so a shipped file that is absent
        // or refused stops at the assertion below.
        const WeaponDef* def = shipped.byId(shipped.idFromKey(key));
        ASSERT_NE(def, nullptr);
        EXPECT_TRUE(def->isNew);
        EXPECT_TRUE(def->messages.empty());
        for (const std::string* text : {&def->name, &def->name_en, &def->name_ru, &def->desc, &def->desc_en, &def->desc_ru})
            EXPECT_FALSE(text->empty());
        for (int p : {DefGripRight, DefAds, DefMuzzle}) EXPECT_TRUE(def->hasPoint[size_t(p)]);
    }

    // The game's own registry reads the same folder; the World fills the table from it.
    applyWeaponDefinitions();
    const int vector = weaponIdFromKey("vector");
    ASSERT_GE(vector, 30);
    EXPECT_TRUE(isUsableWeaponId(vector));
    // The shipped weapons do not reach the last new id, so it has no definition and must not be
    // selectable.
    EXPECT_FALSE(isUsableWeaponId(93));
    const WeaponStats& row = weaponTable[size_t(vector)];
    EXPECT_STREQ(row.name, "Vector");
    EXPECT_EQ(row.mag_size, 25);
    EXPECT_EQ(row.pellets, weaponTable[2].pellets);
    EXPECT_STREQ(weaponTable[size_t(weaponIdFromKey("cuervo"))].name, "Cuervo");
    EXPECT_EQ(weaponTable[size_t(weaponIdFromKey("cuervo"))].pellets, 8);

    // The name in the row is the Spanish text, and tr looks up its translation: language 1 gives
    // English and 2 Russian.
    setLanguage(1);
    EXPECT_STREQ(tr(weaponTable[size_t(weaponIdFromKey("centinela"))].name), "Sentinel");
    setLanguage(2);
    EXPECT_STREQ(tr(weaponTable[size_t(weaponIdFromKey("centinela"))].name), "Часовой");
    // The language is shared by the whole process, so it goes back to 0 for the tests that run
    // after this one.
    setLanguage(0);

    World world;
    world.weapons.weaponId = weaponIdFromKey("centinela");
    EXPECT_STREQ(world.weaponName(), "Centinela");
    const WeaponGripAnchors* anchors = world.weaponGripAnchors(world.weapons.weaponId);
    ASSERT_NE(anchors, nullptr);
    EXPECT_TRUE(anchors->muzzle.has_value());
    EXPECT_EQ(world.weaponGripAnchors(0), nullptr);
    VoxelModel drawn;
    buildWeaponTypeModel(drawn, world.weapons.weaponId);  // the definition's drawing
    EXPECT_EQ(drawn.voxels, weaponDef(world.weapons.weaponId)->model.voxels);
}
