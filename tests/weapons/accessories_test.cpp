// Weapon accessories: which weapon takes what in which slot, the files and their
// lines, where each slot sits on a model, the held weapon's multipliers, flash and
// scope view, the loader's default fittings and the choices file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "weapons/Accessory.h"
#include "world/World.h"

namespace {

// Puts a colour line for "A" in front of the text, so the snippets below can place voxels of A
// without declaring it. The path is set before parsing and later supplies the accessory's key and
// the prefix of its log lines. A failed parse marks the calling test as failed but still returns
// the definition.
WeaponDef definition(const std::string& text, const char* path = "x/prueba.txt") {
    WeaponDef def;
    def.path = path;
    EXPECT_TRUE(parseWeaponDefText("color A metal 0.1 0.1 0.1\n" + text, def, true));
    return def;
}

// Key and name come from the type alone, so two fixtures of one type share a key. The tests that
// use them therefore address accessories by their index in the list, not by key.
Accessory fixture(int type) {
    Accessory a;
    a.key = "acc" + std::to_string(type);
    a.name = a.key;
    a.type = type;
    return a;
}

// The process id in the name keeps test processes running side by side from overwriting each
// other's file.
std::string scratchFile(const char* name) {
    return (std::filesystem::temp_directory_path() / ("ts_acc_" + std::to_string(::getpid()) + "_" + name)).string();
}

// Returns -1 when the key is missing, which is also the index of an empty slot. A comparison with
// attachmentIndex would thus pass for a missing key on an empty slot, so the shipped accessories
// test first checks that its keys are found.
int indexOfKey(const World& world, const std::string& key) {
    for (size_t i = 0; i < world.accessories.size(); ++i)
        if (world.accessories[i].key == key) return int(i);
    return -1;
}

}  // namespace

TEST(Accessories, SlotRulesOverWeaponAndSlot) {
    WeaponStats gun;  // an ordinary firearm row
    WeaponStats blade;
    blade.melee = true;
    WeaponStats thrown;
    thrown.projectile = true;
    const WeaponDef noAccessories = definition("size = 1 1 1\nvox 0 0 0 A\nallow_attachment = 0\n");
    // Only the side slot is closed here. The matching case expects {true, true, true, false}, so
    // one allow key must not affect the other slots, whereas allow_attachment = 0 above closes all
    // four.
    const WeaponDef noSide = definition("size = 1 1 1\nvox 0 0 0 A\nallow_side = 0\nallow_optic = 1\n");
    struct Case {
        const char* what;
        int weapon;
        // A reference to one of the rows above, so those must outlive the table.
        const WeaponStats& row;
        const WeaponDef* def;
        // Indexed by slot: 0 muzzle, 1 optic, 2 under-barrel, 3 side. These are the same numbers
        // as the accessory types, which is how a device is matched to its slot.
        std::array<bool, 4> slots;
    };
    const Case cases[] = {
        {"rifle", 2, gun, nullptr, {true, true, true, true}},
        {"pistol: no under-barrel", 0, gun, nullptr, {true, true, false, true}},
        {"sniper rifle: no optic", 3, gun, nullptr, {true, false, true, true}},
        {"railgun: no optic", 17, gun, nullptr, {true, false, true, true}},
        {"flamethrower", 5, gun, nullptr, {false, false, false, false}},
        {"minigun", 11, gun, nullptr, {false, false, false, false}},
        {"physics gun", 21, gun, nullptr, {false, false, false, false}},
        {"sling", 28, gun, nullptr, {false, false, false, false}},
        {"melee row", 7, blade, nullptr, {false, false, false, false}},
        {"projectile row", 4, thrown, nullptr, {false, false, false, false}},
        {"allow_attachment 0", 31, gun, &noAccessories, {false, false, false, false}},
        {"allow_side 0", 31, gun, &noSide, {true, true, true, false}},
        {"out of range", 94, gun, nullptr, {false, false, false, false}},
    };
    // Thirteen cases by four slots. The message names both, since a bare true/false mismatch would
    // not show which rule broke.
    for (const Case& c : cases)
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_EQ(attachmentAllowed(c.weapon, c.row, c.def, slot), c.slots[size_t(slot)]) << c.what << " slot " << slot;
    // The rifle takes all four slots, so a refusal here can come only from the slot number being
    // outside 0 to 3.
    EXPECT_FALSE(attachmentAllowed(2, gun, nullptr, 4));
    EXPECT_FALSE(attachmentAllowed(2, gun, nullptr, -1));
    EXPECT_FALSE(weaponAllowsAttachment(93, 0)) << "an unused custom id";
    EXPECT_TRUE(weaponAllowsAttachment(2, 1));
}

TEST(Accessories, SlotNamesAndFileKeys) {
    // English and Spanish words lead to the same slot number. "Muzzle" giving -1 shows that the
    // match is case-sensitive, and an unknown or empty word gives -1 as well.
    const std::pair<const char*, int> names[] = {
        {"muzzle", 0}, {"boca", 0}, {"optic", 1}, {"mira", 1}, {"underbarrel", 2}, {"grip", 2}, {"bajo", 2},
        {"side", 3}, {"laser", 3}, {"costado", 3}, {"Muzzle", -1}, {"", -1}, {"scope", -1}};
    for (const auto& [text, type] : names) EXPECT_EQ(accessoryTypeFromName(text), type) << text;

    // The key is the file name without directory and extension, with awkward characters turned
    // into "_": "a/b=c#d\te.txt" drops "a/" and becomes b_c_d_e. White space has to go because the
    // choices file separates its fields by it, and a key with a space would be read as two words.
    // A name with nothing before the extension still gets a key, "_".
    const std::pair<const char*, const char*> keys[] = {
        {"assets/accessories/Punto Rojo.txt", "Punto_Rojo"},  // case kept, white space replaced
        {"a/b=c#d\te.txt", "b_c_d_e"},
        {"solo.txt", "solo"},
        {"dir/.txt", "_"},
    };
    for (const auto& [path, key] : keys) EXPECT_EQ(accessoryKeyFromFileName(path), key) << path;
}

TEST(Accessories, FilesGiveTheirPointsKeysAndLines) {
    std::vector<std::string> log;
    Accessory a;
    // 4 x 2 x 6 at 0.1 m: metres are 0.1 p - (0.2, 0.1, 0.3).
    ASSERT_TRUE(accessoryFromDefinition(definition("type = optic\nvoxel = 0.1\nsize = 4 2 6\nbox 0 0 0 3 1 5 A\n"
                                                   "ads = 2 2 5\nads_distance = 0.1\nzoom = 0.5\nscope = 1\n"
                                                   "sound_volume = 0.3\nrecoil_mul = 0.8\nreticle = cross\n",
                                                   "x/Mira Larga.txt"),
                                        a, log));
    // No name is given in the text, so the name falls back to the key, which is the file name with
    // its space replaced.
    EXPECT_EQ(a.key, "Mira_Larga");
    EXPECT_EQ(a.name, "Mira_Larga");
    EXPECT_EQ(a.type, 1);
    EXPECT_TRUE(a.hasSight);
    EXPECT_FALSE(a.hasLaser);
    // The "ads" point (2, 2, 5) goes through the conversion above: 0.1 * (2, 2, 5) - (0.2, 0.1,
    // 0.3) = (0, 0.1, 0.2). The default mount below is the grid point (2, 0, 3), which gives (0,
    // -0.1, 0).
    EXPECT_NEAR(glm::distance(a.sight, glm::vec3(0.0f, 0.1f, 0.2f)), 0.0f, 1e-6f);
    // Without "mount": the centre of the bottom face, and a line says so.
    EXPECT_NEAR(glm::distance(a.mount, glm::vec3(0.0f, -0.1f, 0.0f)), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(a.adsDistance, 0.1f);
    EXPECT_FLOAT_EQ(a.zoom, 0.5f);
    EXPECT_TRUE(a.scope);
    // The text has no "flash" key, so an accessory leaves the muzzle flash on unless its file says
    // otherwise.
    EXPECT_TRUE(a.flash);
    EXPECT_EQ(a.reticle, 3);
    // The parser's own messages come first, each as a line of the accessory.
    EXPECT_EQ(log, (std::vector<std::string>{"Accesorio x/Mira Larga.txt: voxel raro (0.100000 m): lo normal es 0.006 a 0.012",
                                             "Accesorio x/Mira Larga.txt: falta 'mount' (uso el centro de abajo)",
                                             "Accesorio x/Mira Larga.txt -> optic (48 voxels)"}));

    struct Drop {
        const char* text;
        const char* line;
    };
    // A missing type and an unknown one are refused with the same line. The third text parses and
    // has a valid type but places no voxel, and is reported as unreadable.
    const Drop drops[] = {
        {"size = 2 2 2\nvox 0 0 0 A\nmount = 1 0 1\n", "Accesorio x/prueba.txt: falta 'type' (muzzle, optic, underbarrel o side)"},
        {"size = 2 2 2\nvox 0 0 0 A\ntype = mirilla\n", "Accesorio x/prueba.txt: falta 'type' (muzzle, optic, underbarrel o side)"},
        {"size = 2 2 2\ntype = side\n", "Accesorio x/prueba.txt: no se pudo leer"},
    };
    for (const Drop& d : drops) {
        log.clear();
        EXPECT_FALSE(accessoryFromDefinition(definition(d.text), a, log)) << d.text;
        // back() on an empty vector is undefined, so the test has to stop here if nothing was
        // logged.
        ASSERT_FALSE(log.empty());
        // Only the last line is compared, because messages from the parser may come before the
        // reason for the refusal.
        EXPECT_EQ(log.back(), d.line);
    }

    // A dot without its lens is kept but warned about; a missing file is not read.
    log.clear();
    ASSERT_TRUE(accessoryFromDefinition(
        definition("size = 2 2 2\nvox 0 0 0 A\ntype = mira\nmount = 1 0 1\nreticle = dot\nflash = 0\n"), a, log));
    // The warning is looked for at the front because an accepted accessory ends its log with a
    // "->" summary line.
    EXPECT_EQ(log.front(), "Accesorio x/prueba.txt: tiene reticula pero falta 'lens_min' / 'lens_max' (no se va a ver)");
    EXPECT_FALSE(a.hasLens);
    EXPECT_FALSE(a.flash);
    log.clear();
    EXPECT_FALSE(readAccessoryFile("/no/existe/nada.txt", a, log));
    EXPECT_EQ(log, (std::vector<std::string>{"Accesorio /no/existe/nada.txt: no se pudo leer"}));
}

TEST(Accessories, MountPointsOnASmallModel) {
    // 4 x 3 x 10 at 0.1 m: a barrel row at y = 1 (x 1..2) along the whole length,
    // a raised top at y = 2 from z = 5 on, and no voxel in layer 3.
    VoxelModel model;
    model.voxelSize = 0.1f;
    model.init(4, 3, 10);
    for (int z = 0; z < 10; ++z) {
        // Leaves a gap in the barrel so that a grip placed over layer 3 finds no voxel to hang
        // from. The "empty grip layer" case depends on it.
        if (z == 3) continue;
        model.setVoxel(1, 1, z, 12, glm::vec3(1.0f));
        model.setVoxel(2, 1, z, 12, glm::vec3(1.0f));
        if (z >= 5) model.setVoxel(1, 2, z, 12, glm::vec3(1.0f));
    }
    // Expected unchanged as the side point in each case below: slot 3 takes the laser position it
    // is given and does not search the model.
    const glm::vec3 laser(0.05f, 0.0f, -0.2f);
    struct Case {
        const char* what;
        glm::vec3 sight, grip;
        const char* defText;  // null: no definition
        std::array<glm::vec3, 4> expected;
    };
    // Cell coordinates become metres by 0.1 p - (0.2, 0.15, 0.5), half the model's extent. For the
    // computed optic, the sight at z = 0.3 lies at 3 + 5 = 8 cells; 8 - 1.2 = 6.8 picks layer 6,
    // whose centre is 0.65 - 0.5 = 0.15, and the top at 3 cells is 0.3 - 0.15 = 0.15. The
    // definitions are 1 x 1 x 1, yet their points are converted with the size of the model passed
    // in: muzzle (2, 1, 1) gives (0, -0.05, -0.4). Slots without a point keep the computed one.
    const Case cases[] = {
        // muzzle: layer 0, mean (1.5, 1) + 0.5; optic: layer int(8 - 1.2) = 6, top 3;
        // under: layer 4, lowest row 1.
        {"computed", {0, 0, 0.3f}, {0, 0, -0.1f}, nullptr,
         {glm::vec3(0, 0, -0.5f), glm::vec3(0, 0.15f, 0.15f), glm::vec3(0, -0.05f, -0.05f), laser}},
        // under: layer 3 is empty, the row comes from the grip's height: int(2.2) = 2.
        {"empty grip layer", {0, 0, 0.3f}, {0, 0.07f, -0.2f}, nullptr,
         {glm::vec3(0, 0, -0.5f), glm::vec3(0, 0.15f, 0.15f), glm::vec3(0, 0.05f, -0.15f), laser}},
        // far outside the model: clamped to the first and last layers.
        {"clamped layers", {0, 0, 9.0f}, {0, 0, -9.0f}, nullptr,
         {glm::vec3(0, 0, -0.5f), glm::vec3(0, 0.15f, 0.45f), glm::vec3(0, -0.05f, -0.45f), laser}},
        {"definition points", {0, 0, 0.3f}, {0, 0, -0.1f},
         "size = 1 1 1\nvox 0 0 0 A\nmuzzle = 2 1 1\nmount_optic = 1 2 3\nmount_under = 2 0 8\n",
         {glm::vec3(0, -0.05f, -0.4f), glm::vec3(-0.1f, 0.05f, -0.2f), glm::vec3(0, -0.15f, 0.3f), laser}},
        {"mount_muzzle wins over muzzle", {0, 0, 0.3f}, {0, 0, -0.1f},
         "size = 1 1 1\nvox 0 0 0 A\nmuzzle = 2 1 1\nmount_muzzle = 3 3 0\n",
         {glm::vec3(0.1f, 0.15f, -0.5f), glm::vec3(0, 0.15f, 0.15f), glm::vec3(0, -0.05f, -0.05f), laser}},
    };
    for (const Case& c : cases) {
        WeaponDef def;
        if (c.defText != nullptr) def = definition(c.defText);
        // A null definition and one without mount keys are different inputs, so the pointer is
        // passed only when the case has a text.
        const auto points = weaponMountPoints(model, c.sight, c.grip, laser, c.defText != nullptr ? &def : nullptr);
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_NEAR(glm::distance(points[size_t(slot)], c.expected[size_t(slot)]), 0.0f, 1e-5f)
                << c.what << " slot " << slot;
    }
    // With no voxel set there is nothing to mount on, and all four points are the origin. That
    // includes the side point, although the laser position passed in is not zero.
    VoxelModel empty;
    empty.init(2, 2, 2);
    for (const glm::vec3& p : weaponMountPoints(empty, {0, 0, 1}, {0, 0, 1}, laser, nullptr)) EXPECT_EQ(p, glm::vec3(0.0f));
}

TEST(Accessories, FittedAccessoriesSetTheHeldWeaponsMultipliersAndFlash) {
    World world;
    Accessory suppressor = fixture(0);
    suppressor.soundVolume = 0.3f;
    suppressor.flash = false;
    Accessory grip = fixture(2);
    grip.recoilMul = 0.8f;
    Accessory optic = fixture(1);
    // List indices used below: 0 the suppressor, 1 the grip, 2 the optic. The world has not loaded
    // the shipped accessories, so there are no default fittings and the rifle starts bare.
    world.accessories = {suppressor, grip, optic};
    world.setWeaponId(2);
    EXPECT_TRUE(world.showsMuzzleFlash());

    // The arguments are weapon, slot and list index. An accessory goes in only if its type equals
    // the slot and the weapon takes that slot; otherwise the call leaves the slot as it was, which
    // is why the suppressor survives the optic below.
    world.setAttachment(2, 0, 0);
    world.setAttachment(2, 2, 1);
    world.setAttachment(2, 0, 2);  // an optic in the muzzle slot changes nothing
    world.setAttachment(2, 1, 0);  // nor a muzzle device in the optic slot
    world.setAttachment(2, 1, 7);  // nor an index past the list
    EXPECT_EQ(world.attachmentIndex(2, 0), 0);
    EXPECT_EQ(world.attachmentIndex(2, 1), -1);
    EXPECT_EQ(world.attachmentIndex(2, 2), 1);
    // Indexed by multiplier kind. Kind 0 takes the suppressor's soundVolume of 0.3 and kind 2 the
    // grip's recoilMul of 0.8; the others stay at the neutral 1.
    const float expected[5] = {0.3f, 1.0f, 0.8f, 1.0f, 1.0f};
    for (int kind = 0; kind < 5; ++kind) EXPECT_FLOAT_EQ(world.attachmentMultiplier(kind), expected[kind]) << kind;
    EXPECT_FALSE(world.showsMuzzleFlash());

    world.setAttachment(0, 2, 1);  // the pistol refuses the grip
    EXPECT_EQ(world.attachmentIndex(0, 2), -1);
    // A weapon id or slot out of range has to be ignored by the setter and read as -1 by the
    // getter, since both would otherwise index outside the fittings table.
    world.setAttachment(94, 0, 0);
    world.setAttachment(2, 5, 0);
    EXPECT_EQ(world.attachmentIndex(94, 0), -1);
    world.setAttachment(2, 0, -1);  // a negative index empties the slot
    EXPECT_EQ(world.attachment(2, 0), nullptr);
    EXPECT_FLOAT_EQ(world.attachmentMultiplier(0), 1.0f);
    EXPECT_TRUE(world.showsMuzzleFlash());
    // The grip is still on the rifle, but multipliers are read from the held weapon only, so the
    // recoil kind returns to 1.
    world.setWeaponId(1);  // another weapon carries nothing
    EXPECT_FLOAT_EQ(world.attachmentMultiplier(2), 1.0f);
}

TEST(Accessories, ScopeViewDecision) {
    World world;
    Accessory dot = fixture(1);
    dot.zoom = 0.9f;
    Accessory scope = fixture(1);
    scope.scope = true;
    scope.zoom = 0.25f;
    Accessory side = fixture(3);
    world.accessories = {dot, scope, side};
    weaponDefList();  // the key lookup below needs the registry read
    // Gives a negative id if the definition is not found. The loop below skips that case, and the
    // assertion after it reports the missing weapon once the other cases have run.
    const int sentinel = weaponIdFromKey("centinela");  // a definition with "scope = 1" and no optics
    struct Case {
        const char* what;
        int weapon;
        int optic;  // forced into slot 1, -1 none
        bool sideFitted, laserOn;
        bool scoped;
    };
    // An optic, when fitted, decides in place of the weapon's own scope: the sniper rifle is
    // scoped when bare but not with the red dot. The laser switches the scope view off only when a
    // side device is fitted as well; the flag alone changes nothing.
    const Case cases[] = {
        {"rifle", 2, -1, false, false, false},
        {"rifle, red dot", 2, 0, false, false, false},
        {"rifle, scope optic", 2, 1, false, false, true},
        {"rifle, scope optic, laser on with a side device", 2, 1, true, true, false},
        {"rifle, scope optic, laser on without a side device", 2, 1, false, true, true},
        {"javelin", 24, -1, false, false, true},
        {"sniper rifle", 3, -1, false, false, true},
        {"sniper rifle with a non-scope optic", 3, 0, false, false, false},
        {"sniper rifle with a scope optic", 3, 1, false, false, true},
        {"railgun", 17, -1, false, false, true},
        {"definition with scope", sentinel, -1, false, false, true},
    };
    for (const Case& c : cases) {
        if (c.weapon < 0) continue;
        // Written straight into the table because setAttachment would refuse some of these states,
        // such as an optic on the sniper rifle. The 2 is the list index of the side fixture, not a
        // slot number.
        world.fittings.fitted[size_t(c.weapon)] = {-1, c.optic, -1, c.sideFitted ? 2 : -1};
        world.player.laserOn = c.laserOn;
        world.setWeaponId(c.weapon);
        EXPECT_EQ(world.aimsThroughScope(), c.scoped) << c.what;
    }
    ASSERT_GE(sentinel, 30) << "the shipped weapon with a scope key";

    world.player.laserOn = false;
    world.options.playerFov = 80.0f;
    world.setWeaponId(2);
    world.fittings.fitted[2] = {-1, 1, -1, -1};
    // 80 * 0.25 = 20. The optic scale stays at 1 meanwhile, so the zoom of a scope is not applied
    // twice.
    EXPECT_FLOAT_EQ(world.scopeFov(), 20.0f);  // the player's field of view times the zoom
    EXPECT_FLOAT_EQ(world.opticFovScale(), 1.0f);
    world.fittings.fitted[2] = {-1, 0, -1, -1};
    // The red dot is not a scope, so its zoom leaves scopeFov at 16 instead of giving 80 * 0.9 =
    // 72. It shows up in opticFovScale instead. Weapon 24 has a narrow view of its own, 18.
    EXPECT_FLOAT_EQ(world.scopeFov(), 16.0f);
    EXPECT_FLOAT_EQ(world.opticFovScale(), 0.9f);
    world.setWeaponId(24);
    EXPECT_FLOAT_EQ(world.scopeFov(), 18.0f);
}

TEST(Accessories, ShippedAccessoriesLoadCleanlyAndFitTheirDefaults) {
    weaponDefList();  // the registry's own lines are not the accessories'
    World world;
    // loadAccessories reports on standard output, so capturing it is how the test counts the lines
    // and looks for warnings.
    testing::internal::CaptureStdout();
    world.loadAccessories();
    const std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(world.accessories.size(), 6u) << out;
    for (const char* key : {"silenciador", "punto_rojo", "holografica", "mira_4x", "grip_vertical", "laser"})
        EXPECT_GE(indexOfKey(world, key), 0) << key;
    // One "->" line per accessory and nothing else.
    size_t lines = 0;
    for (size_t at = out.find('\n'); at != std::string::npos; at = out.find('\n', at + 1)) ++lines;
    EXPECT_EQ(lines, 6u) << out;
    EXPECT_EQ(out.find("falta"), std::string::npos) << out;

    const int laser = indexOfKey(world, "laser");
    EXPECT_EQ(world.attachmentIndex(2, 3), laser) << "the first side device goes on every weapon that takes it";
    EXPECT_EQ(world.attachmentIndex(0, 3), laser);
    // Weapon 5, the flamethrower, takes no accessories, so the default side device must pass it
    // over.
    EXPECT_EQ(world.attachmentIndex(5, 3), -1);
    EXPECT_EQ(world.attachmentIndex(2, 1), -1);
    const int carbine = weaponIdFromKey("carabina_nocturna");
    const int vector = weaponIdFromKey("vector");
    // Ids of weapons from definition files start at 30; a lower value means the key was not found
    // or belongs to a built-in weapon.
    ASSERT_GE(carbine, 30);
    ASSERT_GE(vector, 30);
    EXPECT_EQ(world.defaultOptic(carbine), indexOfKey(world, "punto_rojo"));
    EXPECT_EQ(world.attachmentIndex(carbine, 1), indexOfKey(world, "punto_rojo"));
    EXPECT_EQ(world.attachmentIndex(vector, 1), indexOfKey(world, "holografica"));
    EXPECT_EQ(world.defaultOptic(2), -1);

    // The sight follows the optic: mount point of the slot - its mount + its sight.
    const int dot = indexOfKey(world, "punto_rojo");
    world.setAttachment(2, 1, dot);
    // Refers into the world's list, so the list must not change while it is in use. The mesh
    // pointer compared at the end relies on the same: instances point at the accessory's own mesh,
    // not at a copy.
    const Accessory& a = world.accessories[size_t(dot)];
    EXPECT_NEAR(glm::distance(world.sightPoint(2), world.mountPoint(2, 1) - a.mount + a.sight), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(world.adsDistance(2), a.adsDistance);
    const glm::mat4 m = world.attachmentTransform(2, 1);
    EXPECT_NEAR(glm::distance(glm::vec3(m[3]), world.mountPoint(2, 1) - a.mount), 0.0f, 1e-6f);
    // An empty slot gives the identity matrix; the rifle has nothing on its muzzle here.
    EXPECT_EQ(world.attachmentTransform(2, 0), glm::mat4(1.0f));
    std::vector<std::pair<const Mesh*, glm::mat4>> instances;
    // The weapon matrix is a diagonal of 2 rather than the identity, so that leaving it out would
    // change the result. Instances come in slot order, with the optic of slot 1 before the laser
    // of slot 3.
    world.collectAttachmentInstances(2, glm::mat4(2.0f), instances);
    ASSERT_EQ(instances.size(), 2u);  // the red dot and the laser
    EXPECT_EQ(instances[0].first, &a.mesh);
    EXPECT_EQ(instances[0].second, glm::mat4(2.0f) * m);
}

TEST(Accessories, ChoicesFileRoundTripsAndStopsAtAMalformedEntry) {
    World first;
    testing::internal::CaptureStdout();
    first.loadAccessories();
    World second;
    second.loadAccessories();
    World third;
    third.loadAccessories();
    // GoogleTest allows one capture of standard output at a time, so this one must end before the
    // loop below starts its own.
    testing::internal::GetCapturedStdout();
    const int carbine = weaponIdFromKey("carabina_nocturna");
    ASSERT_GE(carbine, 30);

    first.setAttachment(2, 0, indexOfKey(first, "silenciador"));
    first.setAttachment(2, 1, indexOfKey(first, "mira_4x"));
    first.setAttachment(2, 2, indexOfKey(first, "grip_vertical"));
    // The pistol gets the laser by default, in the second world too. The tables can be equal after
    // loading only if the file also records slots that were emptied.
    first.setAttachment(0, 3, -1);
    first.setAttachment(carbine, 1, indexOfKey(first, "holografica"));
    const std::string path = scratchFile("accesorios.txt");
    ASSERT_TRUE(first.saveAttachmentChoices(path));
    ASSERT_TRUE(second.loadAttachmentChoices(path));
    EXPECT_EQ(second.fittings.fitted, first.fittings.fitted);

    const auto load = [&](World& world, const std::string& text) {
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before it is read back on the next line.
        std::ofstream(path, std::ios::binary) << text;
        return world.loadAttachmentChoices(path);
    };
    // "-" on the optic slot of a weapon with a default optic keeps that optic; on
    // other slots it empties them; an unknown accessory changes nothing.
    ASSERT_TRUE(load(third, "carabina_nocturna 1 -\nrifle 3 -\npistol 3 nada\n"));
    EXPECT_EQ(third.attachmentIndex(carbine, 1), indexOfKey(third, "punto_rojo"));
    EXPECT_EQ(third.attachmentIndex(2, 3), -1);
    EXPECT_EQ(third.attachmentIndex(0, 3), indexOfKey(third, "laser"));

    struct Case {
        const char* what;
        std::string text;
        int rifleMuzzle;  // expected key index in slot 0 of the rifle, -1 none
        bool gripFitted;
    };
    // Also valid in the fresh worlds below, since each of them loads the same accessory files.
    const int silencer = indexOfKey(third, "silenciador");
    // Entries are three words, with line breaks counting as plain white space. A malformed entry
    // ends the reading but keeps what came before: after "rifle 2x grip_vertical" the suppressor
    // stays and the correct grip entry that follows is not reached. An entry that is well formed
    // but does not apply, such as an unknown weapon or slot 7, is skipped and reading goes on.
    const Case cases[] = {
        {"two good entries", "rifle 0 silenciador rifle 2 grip_vertical", silencer, true},
        {"slot not an integer", "rifle 0 silenciador\nrifle x grip_vertical\nrifle 2 grip_vertical\n", silencer, false},
        {"slot with trailing text", "rifle 0 silenciador\nrifle 2x grip_vertical\nrifle 2 grip_vertical\n", silencer, false},
        {"over-long weapon word", std::string(64, 'a') + " 0 laser\nrifle 0 silenciador\n", -1, false},
        {"over-long accessory word", "rifle 0 " + std::string(128, 'b') + "\nrifle 0 silenciador\n", -1, false},
        {"missing third field", "rifle 0 silenciador\nrifle 2", silencer, false},
        {"wrong slot, unknown weapon, slot out of range",
         "rifle 1 silenciador\nnadie 0 silenciador\nrifle 7 grip_vertical\nrifle 2 grip_vertical\n", -1, true},
        {"pistol refuses the grip", "pistol 2 grip_vertical\n", -1, false},
    };
    for (const Case& c : cases) {
        // A new world for each case, so that fittings from one text cannot satisfy the checks of
        // the next.
        World world;
        testing::internal::CaptureStdout();
        world.loadAccessories();
        testing::internal::GetCapturedStdout();
        // Loading returns true even when it stops at a malformed entry; false is left for a file
        // that cannot be opened, as checked after the loop.
        ASSERT_TRUE(load(world, c.text)) << c.what;
        EXPECT_EQ(world.attachmentIndex(2, 0), c.rifleMuzzle) << c.what;
        EXPECT_EQ(world.attachmentIndex(2, 2) >= 0, c.gripFitted) << c.what;
        EXPECT_EQ(world.attachmentIndex(0, 2), -1) << c.what;
        EXPECT_EQ(world.attachmentIndex(2, 1), -1) << c.what;
    }
    std::filesystem::remove(path);
    EXPECT_FALSE(third.loadAttachmentChoices(path));
    EXPECT_FALSE(third.saveAttachmentChoices("/no/existe/accesorios.txt"));
}

TEST(Accessories, GunPreviewNameRule) {
    const std::vector<const WeaponDef*>& defs = weaponDefList();
    ASSERT_FALSE(defs.empty());
    // The built-in key is found regardless of case.
    EXPECT_EQ(previewWeaponId("RIFLE", defs), 2);
    EXPECT_EQ(previewWeaponId("sniper", defs), weaponIdFromKey("sniper_desierto"))
        << "a path containing the name overrides the built-in key";
    // An empty string is contained in every path, so without a rule of its own it would pick some
    // weapon instead of none.
    EXPECT_EQ(previewWeaponId("", defs), -1);
    EXPECT_EQ(previewWeaponId("no_hay_tal_arma", defs), -1);
    // Names found in several paths take the highest id; "customN" finds 30 + N.
    WeaponDef a, b;
    a.path = "armas/uno.txt";
    a.slot = 33;
    b.path = "armas/dos.txt";
    b.slot = 35;
    // Holds pointers to the two local definitions. Their slot is the id that the lookup returns.
    const std::vector<const WeaponDef*> fixtureDefs = {&a, &b};
    EXPECT_EQ(previewWeaponId("armas", fixtureDefs), 35);
    EXPECT_EQ(previewWeaponId("uno", fixtureDefs), 33);
    // Works with an empty list, so "custom3" is computed as 30 + 3 without a definition in that
    // slot. In the next line no path contains "rifle", and the built-in key answers.
    EXPECT_EQ(previewWeaponId("custom3", {}), 33);
    EXPECT_EQ(previewWeaponId("rifle", fixtureDefs), 2);
}
