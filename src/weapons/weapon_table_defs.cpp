// Custom weapons in the weapon table: the loaded definitions become rows 30..93
// (and may change built-in rows) once, during the World's set-up.
#include <algorithm>
#include <cstdio>

#include "app/localization.h"
#include "audio/Sfx.h"
#include "weapons/WeaponDefs.h"

namespace {

// The keys the accessories read; the table leaves them alone.
bool isAccessoryKey(const std::string& key) {
    // The prefixes accept whatever follows them, while scope and default_optic have to match in
    // full. A key accepted here only escapes the unknown-key report at the end of applyStat.
    return key.starts_with("allow_") || key.starts_with("mount_") || key == "scope" || key == "default_optic";
}

// A count from a decimal: truncated, with a floor for small values and a cap
// far above every built-in weapon.
int32_t countValue(float v, int32_t below, int32_t floorValue, int32_t cap) {
    // The cap is applied in double and before the cast, because converting a float beyond the
    // range of int32_t is undefined behaviour.
    const double capped = std::min(double(v), double(cap));
    const int32_t n = capped <= double(INT32_MIN) ? INT32_MIN : int32_t(capped);
    // Truncation comes first, then the floor. For pellets (below 2, floorValue 1) 2.9 gives 2,
    // while 1.9 and -5 both give 1.
    return n < below ? floorValue : n;
}

// One definition's lines: the first few problems, then one line with the count
// of the rest, so a damaged file cannot flood the terminal.
struct StatContext {
    const WeaponDef& def;
    std::vector<std::string>& log;
    bool print;
    std::string shown = "Arma " + escapedText(def.path) + ": ";
    // Members are initialised in the order they are declared, so log has to stay above this one.
    ProblemLines problems{log};
    void report(const std::string& text) {
        // add runs before print is tested, so the problem is counted even when nothing goes to the
        // terminal.
        if (problems.add(shown + text) && print) std::printf("%s\n", log.back().c_str());
    }
    void close() {
        if (problems.close(shown) && print) std::printf("%s\n", log.back().c_str());
    }
};

// Limits are applied here, as the column is written: crater 50 becomes 6, gore -1 becomes 0. A key
// that matches no column leaves the row as it was.
void applyStat(WeaponStats& row, const std::string& key, const std::string& value, StatContext& context) {
    // The value as the definition reads it (leading number, 0 when none).
    WeaponDef one;
    // The throwaway definition holds just this pair, so when a key appears twice in the real one,
    // number() reads this line's value and not the other's.
    one.extras.emplace_back(key, value);
    const float v = one.number(key, 0.0f);
    constexpr float kLargeCap = 10000.0f;
    if (key == "automatic") row.automatic = v != 0.0f;
    else if (key == "fire_interval") row.fire_interval = std::max(v, 0.02f);
    else if (key == "pellets") row.pellets = countValue(v, 2, 1, 128);
    else if (key == "spread") row.spread = std::clamp(v, 0.0f, kLargeCap);
    else if (key == "crater") row.crater = std::clamp(v, 0.5f, 6.0f);
    else if (key == "penetration") row.penetration = std::clamp(v, 0.0f, kLargeCap);
    else if (key == "impulse") row.impulse = std::clamp(v, 0.0f, kLargeCap);
    else if (key == "stun") row.stun = std::clamp(v, 0.0f, kLargeCap);
    else if (key == "gore") row.gore = std::clamp(v, 0.0f, 1.0f);
    else if (key == "max_meat") row.max_meat = countValue(v, 1, 0, 1000);
    else if (key == "recoil") row.recoil = std::clamp(v, 0.0f, 0.6f);
    else if (key == "mag_size") row.mag_size = countValue(v, 2, 1, 100000);
    else if (key == "reserve") row.reserve = countValue(v, 1, 0, 100000);
    else if (key == "reload_time") row.reload_time = std::max(v, 0.1f);
    else if (key == "shell_by_shell") row.shell_by_shell = v != 0.0f;
    else if (key == "sound") {
        // The return inside the loop keeps a known name from reaching the report below. An unknown
        // name leaves the sound the row already had, which for a new weapon is its base's.
        for (int id = 0; id < kSfxCount; ++id)
            if (value == sfxName(static_cast<Sfx>(id))) {
                row.sound = id;
                return;
            }
        context.report("sonido desconocido '" + shownFragment(value) + "'");
    } else if (!isAccessoryKey(key)) {
        context.report("no conozco '" + shownFragment(key) + "'");
    }
}

bool gApplied = false;

}  // namespace

void applyDefinitionsToTable(std::array<WeaponStats, kWeaponCount>& table, std::array<int32_t, kWeaponCount>& design,
                             const std::vector<const WeaponDef*>& defs, std::vector<std::string>& log, bool print) {
    // Custom slots are first overwritten with row 0, an empty name and design 0, which wipes what
    // an earlier call left there. Built-in rows are not reset here.
    for (int id = kBuiltInWeaponCount; id < kWeaponCount; ++id) {
        table[size_t(id)] = table[0];
        table[size_t(id)].name = "";
        table[size_t(id)].id = id;
        design[size_t(id)] = 0;
    }
    for (const WeaponDef* def : defs) {
        if (def == nullptr || def->slot < 0 || def->slot >= kWeaponCount) continue;
        WeaponStats& row = table[size_t(def->slot)];
        if (def->isNew) {
            // The base row is copied as it stands now, so changes made to it by an earlier
            // definition in the list are inherited. An out-of-range base is clamped: -1 becomes 0,
            // 40 becomes 29.
            const int base = std::clamp(def->base, 0, kBuiltInWeaponCount - 1);
            row = table[size_t(base)];
            row.id = def->slot;
            // The copy may come from a melee or projectile base such as Katana or Ballesta; both
            // flags are cleared, and applyStat has no key that sets them.
            row.melee = false;
            row.projectile = false;
            design[size_t(def->slot)] = base;
        }
        if (!def->name.empty()) {
            row.name = def->name.c_str();
            addTranslation(def->name.c_str(), def->name_en.c_str(), def->name_ru.c_str());
        }
        if (!def->desc.empty()) addTranslation(def->desc.c_str(), def->desc_en.c_str(), def->desc_ru.c_str());
        StatContext context{*def, log, print};
        // Runs after the base copy so these values override inherited ones; of two lines with the
        // same valid key, the later wins.
        for (const auto& [key, value] : def->extras) applyStat(row, key, value, context);
        context.close();
    }
}

void applyWeaponDefinitions() {
    if (gApplied) return;
    gApplied = true;
    std::vector<std::string> log;
    applyDefinitionsToTable(weaponTable, weaponDesign, weaponDefList(), log, true);
}

// Rows are restored together with the flag, so the next applyWeaponDefinitions starts from
// built-in values instead of stacking changes on changed rows.
void forgetWeaponDefinitions() {
    resetWeaponRows();
    gApplied = false;
}
