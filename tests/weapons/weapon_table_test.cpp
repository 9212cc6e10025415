// The weapon table's invariants, and what definitions do to its rows: the
// custom rows, new weapons on their base row, replaced built-in rows and the
// stat keys with their clamps and caps.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "audio/Sfx.h"
#include "weapons/WeaponDefs.h"

namespace {

// Works on copies of the global table and design list, so a test can apply definitions without
// changing the rows other tests read.
struct PreparedTable {
    std::array<WeaponStats, kWeaponCount> rows = weaponTable;
    std::array<int32_t, kWeaponCount> design = weaponDesign;
    std::vector<std::string> log;
};

// The table as start-up leaves it for these definitions.
PreparedTable applied(const std::vector<const WeaponDef*>& defs) {
    PreparedTable t;
    // Start from the program's built-in rows, whatever a loaded registry did.
    for (int id = kBuiltInWeaponCount; id < kWeaponCount; ++id) t.rows[size_t(id)] = WeaponStats{};
    applyDefinitionsToTable(t.rows, t.design, defs, t.log, false);
    return t;
}

// Parses the text behind a one-voxel model, which lets a test write only the stat lines it cares
// about. A new weapon gets the given slot, as the registry would assign it; a replacement keeps
// the slot it names, and the argument is ignored.
WeaponDef definition(const std::string& text, int slot) {
    WeaponDef def;
    def.path = "prueba.txt";
    // EXPECT rather than ASSERT, because a failing ASSERT does a plain return, which a function
    // with a result does not allow.
    EXPECT_TRUE(parseWeaponDefText("size = 1 1 1\ncolor A metal 1 1 1\nvox 0 0 0 A\n" + text, def, true));
    if (def.isNew) def.slot = slot;
    return def;
}

// Compares every stat but leaves out id and name, which differ even between a custom row and the
// pistol row it copies. A stat added to WeaponStats must be added here too, or the tests that use
// this will not notice a change in it.
bool sameNumbers(const WeaponStats& a, const WeaponStats& b) {
    return a.fire_interval == b.fire_interval && a.pellets == b.pellets && a.spread == b.spread &&
           a.crater == b.crater && a.penetration == b.penetration && a.impulse == b.impulse && a.stun == b.stun &&
           a.gore == b.gore && a.max_meat == b.max_meat && a.automatic == b.automatic && a.recoil == b.recoil &&
           a.sound == b.sound && a.projectile == b.projectile && a.mag_size == b.mag_size &&
           a.reserve == b.reserve && a.reload_time == b.reload_time && a.shell_by_shell == b.shell_by_shell &&
           a.melee == b.melee;
}

}  // namespace

TEST(WeaponTable, RowsKeepTheirInvariants) {
    const PreparedTable t = applied({});
    const std::vector<int> tools = {21, 26, 27, 28};
    const std::vector<int> melee = {6, 7, 8, 9, 22, 29};
    const std::vector<int> projectiles = {4, 12, 13, 14, 15, 16, 18, 19, 23, 24, 25};
    const auto in = [](const std::vector<int>& list, int id) { return std::find(list.begin(), list.end(), id) != list.end(); };

    for (int id = 0; id < kWeaponCount; ++id) {
        const WeaponStats& row = t.rows[size_t(id)];
        SCOPED_TRACE(id);
        EXPECT_EQ(row.id, id);
        EXPECT_GE(row.pellets, 1);
        EXPECT_GE(row.mag_size, 1);
        if (id >= kBuiltInWeaponCount) {
            // A custom row no definition fills: the pistol's numbers, no name.
            EXPECT_STREQ(row.name, "");
            EXPECT_TRUE(sameNumbers(row, t.rows[0]));
            EXPECT_EQ(t.design[size_t(id)], 0);
            continue;
        }
        EXPECT_STRNE(row.name, "");
        // Comparing two truth values checks both directions: each tool has a reserve of -1, and no
        // other built-in weapon does. The melee, projectile and shell_by_shell checks below work
        // the same way.
        EXPECT_EQ(row.reserve == -1, in(tools, id));
        if (in(tools, id)) {
            EXPECT_EQ(row.reload_time, 0.0f);
        }
        EXPECT_EQ(row.melee, in(melee, id));
        if (row.melee) {
            EXPECT_EQ(row.mag_size, 1);
            EXPECT_EQ(row.reserve, 0);
            EXPECT_EQ(row.reload_time, 0.0f);
        }
        EXPECT_EQ(row.projectile, in(projectiles, id));
        if (row.projectile) {
            // A projectile weapon's row must leave all its direct-hit numbers at zero.
            for (float v : {row.penetration, row.impulse, row.stun, row.gore, row.crater}) EXPECT_EQ(v, 0.0f);
            EXPECT_EQ(row.max_meat, 0);
        }
        EXPECT_EQ(row.shell_by_shell, id == 1);
    }
    // The shotgun is the one row that loads shell by shell, so its reload time is for a single
    // shell and not for the whole magazine.
    EXPECT_EQ(t.rows[1].reload_time, 0.5f);  // one shell
    EXPECT_EQ(t.rows[1].pellets, 9);
    EXPECT_EQ(t.rows[10].pellets, 12);
    EXPECT_STREQ(t.rows[10].name, "Doble caño");
    EXPECT_STREQ(kBuiltInWeaponKeys[0], "pistol");
    EXPECT_STREQ(kBuiltInWeaponKeys[29], "machete");
}

TEST(WeaponTable, StatKeysSetTheirFieldsWithinClampsAndCaps) {
    using Field = std::function<double(const WeaponStats&)>;
    const Field pellets = [](const WeaponStats& r) { return r.pellets; };
    const Field magSize = [](const WeaponStats& r) { return r.mag_size; };
    const Field reserve = [](const WeaponStats& r) { return r.reserve; };
    const Field maxMeat = [](const WeaponStats& r) { return r.max_meat; };
    struct Case {
        const char* line;
        Field field;
        double expected;
    };
    // Whole-number stats drop the fraction, so 3.9 pellets become 3. Values outside the range go
    // to its nearest end, as 1e9 pellets become 128, but nan and inf fall to the lower end: an
    // infinite fire_interval gives 0.02, not a huge wait. For the on/off keys, text that is no
    // number counts as 0 and 2 counts as 1.
    const Case cases[] = {
        {"pellets = 0", pellets, 1},
        {"pellets = 3.9", pellets, 3},
        {"pellets = 1e9", pellets, 128},
        {"pellets = nan", pellets, 1},
        {"recoil = 2", [](const WeaponStats& r) { return r.recoil; }, 0.6f},
        {"crater = 0.1", [](const WeaponStats& r) { return r.crater; }, 0.5f},
        {"crater = 99", [](const WeaponStats& r) { return r.crater; }, 6.0f},
        {"reload_time = 0", [](const WeaponStats& r) { return r.reload_time; }, 0.1f},
        {"fire_interval = 0", [](const WeaponStats& r) { return r.fire_interval; }, 0.02f},
        {"fire_interval = inf", [](const WeaponStats& r) { return r.fire_interval; }, 0.02f},
        {"mag_size = 8", magSize, 8},
        {"mag_size = -5", magSize, 1},
        {"mag_size = 1e12", magSize, 100000},
        {"reserve = 0", reserve, 0},
        {"reserve = 250000", reserve, 100000},
        {"max_meat = 0", maxMeat, 0},
        {"max_meat = 5000", maxMeat, 1000},
        {"penetration = -3", [](const WeaponStats& r) { return r.penetration; }, 0},
        {"penetration = 1e30", [](const WeaponStats& r) { return r.penetration; }, 10000},
        {"impulse = 1e30", [](const WeaponStats& r) { return r.impulse; }, 10000},
        {"stun = 20000", [](const WeaponStats& r) { return r.stun; }, 10000},
        {"spread = 20000", [](const WeaponStats& r) { return r.spread; }, 10000},
        {"spread = 0.02", [](const WeaponStats& r) { return r.spread; }, 0.02f},
        {"gore = 3", [](const WeaponStats& r) { return r.gore; }, 1},
        {"automatic = abc", [](const WeaponStats& r) { return r.automatic; }, 0},
        {"automatic = 2", [](const WeaponStats& r) { return r.automatic; }, 1},
        {"shell_by_shell = 1", [](const WeaponStats& r) { return r.shell_by_shell; }, 1},
        {"sound = rifle_shot", [](const WeaponStats& r) { return r.sound; }, double(int(Sfx::rifle_shot))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const WeaponDef def = definition(std::string("slot = new\nbase = pistol\n") + c.line + "\n", 30);
        const PreparedTable t = applied({&def});
        EXPECT_NEAR(c.field(t.rows[30]), c.expected, 1e-6);
        // Clamping is silent: an out-of-range value is corrected without a message.
        EXPECT_TRUE(t.log.empty());
    }
}

TEST(WeaponTable, UnknownKeysAndSoundsAreReportedAndChangeNothing) {
    // Sound names must match in case, unlike slot names. The mount, optic and scope keys are
    // known, so they leave no message although they change no number in the row.
    const WeaponDef def = definition(
        "slot = new\nbase = rifle\nsound = RIFLE_SHOT\npelets = 3\nmount_muzzle = 1 2 3\nallow_optic = 0\n"
        "scope = 1\ndefault_optic = holo\npe\x02llets = 2\n",
        31);
    const PreparedTable t = applied({&def});
    // Messages come in the order of the lines in the file, and the control byte inside the last
    // key is shown as an escape.
    const std::vector<std::string> expected = {
        "Arma prueba.txt: sonido desconocido 'RIFLE_SHOT'",
        "Arma prueba.txt: no conozco 'pelets'",
        "Arma prueba.txt: no conozco 'pe\\x02llets'",
    };
    EXPECT_EQ(t.log, expected);
    // The refused sound leaves the one from the rifle row in place, because sameNumbers compares
    // the sound as well.
    EXPECT_TRUE(sameNumbers(t.rows[31], t.rows[2]));
}

TEST(WeaponTable, AFileOfUnknownKeysShowsAFewAndCountsTheRest) {
    std::string keys = "slot = new\nbase = rifle\n";
    // Thirty different keys, each ending in a stray byte, give thirty problems, which is more than
    // one file may show.
    for (int i = 0; i < 30; ++i) keys += "clave" + std::to_string(i) + "\x9B = 1\n";
    const WeaponDef flood = definition(keys, 30);
    const WeaponDef quiet = definition("slot = new\nbase = rifle\nsonido = 1\n", 31);
    const PreparedTable t = applied({&flood, &quiet});
    std::vector<std::string> expected;
    // The first kShownProblemsPerFile problems are listed in file order, and one summary line
    // counts the rest of the 30.
    for (size_t i = 0; i < kShownProblemsPerFile; ++i)
        expected.push_back("Arma prueba.txt: no conozco 'clave" + std::to_string(i) + "\\x9B'");
    expected.push_back("Arma prueba.txt: y " + std::to_string(30 - kShownProblemsPerFile) + " problemas mas (no se muestran)");
    // The next file's problems are its own.
    expected.push_back("Arma prueba.txt: no conozco 'sonido'");
    EXPECT_EQ(t.log, expected);
}

TEST(WeaponTable, NewWeaponsStartFromTheirBaseAndReplacementsKeepTheirRow) {
    // A katana-based new weapon fires like a gun with a magazine of one.
    const WeaponDef katana = definition("slot = new\nbase = katana\n", 30);
    const WeaponDef named = definition("slot = new\nbase = sniper\nname = Largo\nname_en = Long\n", 31);
    // The -1 has no effect here: the text names a built-in slot, so the definition keeps id 1.
    const WeaponDef shotgun = definition("slot = shotgun\nmag_size = 8\n", -1);
    const PreparedTable t = applied({&shotgun, &katana, &named});

    const WeaponStats& k = t.rows[30];
    EXPECT_EQ(k.id, 30);
    // The katana's row is melee, but a new weapon does not inherit that flag. Its magazine of 1
    // comes from the melee row, and the interval and impulse are copied as they are.
    EXPECT_FALSE(k.melee);
    EXPECT_FALSE(k.projectile);
    EXPECT_EQ(k.mag_size, 1);
    EXPECT_EQ(k.fire_interval, weaponTable[6].fire_interval);
    EXPECT_EQ(k.impulse, weaponTable[6].impulse);
    EXPECT_STREQ(k.name, "Katana");  // no name: the base weapon's
    // The design list records which built-in weapon a new one was based on: 6 for the katana here
    // and 3 for the sniper below.
    EXPECT_EQ(t.design[30], 6);

    EXPECT_STREQ(t.rows[31].name, "Largo");
    // This compares addresses, not characters. A definition must therefore outlive every table it
    // was applied to, or the name would point at freed memory.
    EXPECT_EQ(t.rows[31].name, named.name.c_str());  // the row points at the definition's text
    EXPECT_EQ(t.rows[31].penetration, 200.0f);
    EXPECT_EQ(t.design[31], 3);

    // Only the key in the file changes the row: the magazine becomes 8 while the 9 pellets stay.
    EXPECT_EQ(t.rows[1].mag_size, 8);
    EXPECT_EQ(t.rows[1].pellets, 9);
    // Row 1 must differ from the global table and every other built-in row must match it, so a
    // definition cannot spill into its neighbours.
    for (int id = 0; id < kBuiltInWeaponCount; ++id)
        EXPECT_EQ(sameNumbers(t.rows[size_t(id)], weaponTable[size_t(id)]), id != 1) << id;
}
