/*
 * Sorts weapons into categories, gives each its texts and stat bars, and applies slot, equip and
 * accessory choices to the World. Built-in weapons read their data from tables indexed by weapon
 * id, while other weapons derive a category from their base design and may replace texts and bars
 * through their definition. registryCategories produces one category per id, and tabList turns
 * that list into tab counts and an ordered weapon list. The slot functions check their arguments
 * before they touch the World and return whether they changed it.
 */
#include "ui/menus/ArsenalRules.h"

#include <algorithm>
#include <cmath>

#include "weapons/Accessory.h"
#include "weapons/WeaponDefs.h"
#include "weapons/WeaponTable.h"
#include "world/World.h"

namespace arsenal {

namespace {

// The position is the weapon id, and the values index the names in categoryName. A new built-in
// weapon needs its entry here and in kBlurbs at the same position; an entry left out here would be
// zero, which tabList skips.
constexpr std::array<int, kBuiltInWeaponCount> kBuiltInCategories = {
    1, 3, 2, 4, 6, 7, 5, 5, 5, 5,  // pistol .. hammer
    3, 2, 7, 6, 7, 7, 6, 7, 7, 7,  // double .. singularity
    7, 7, 5, 6, 6, 7, 7, 7, 7, 5,  // freezer .. machete
};

const std::array<BlurbRow, kBuiltInWeaponCount> kBlurbs = {{
    {"Fuego", "Confiable y precisa. 12 balas por cargador.", {0.35f, 0.55f, 0.7f}},
    {"Fuego", "9 perdigones: de cerca vuela pedazos enteros.", {0.8f, 0.2f, 0.35f}},
    {"Fuego", "Automatico, 30 balas. Rafagas que desarman.", {0.45f, 0.9f, 0.8f}},
    {"Fuego", "Atraviesa cuerpos, paredes de yeso y lo que venga.", {1.0f, 0.1f, 1.0f}},
    {"Explosivo", "Granadas que explotan al impacto: crateres y miembros volando.", {1.0f, 0.15f, 0.7f}},
    {"Fuego", "Chorro de fuego real: prende madera, ropa, piel y pasto.", {0.5f, 1.0f, 0.25f}},
    {"Cuerpo a cuerpo", "Corte plano a lo largo del golpe: decapita, parte cajas y tira arboles.", {0.75f, 0.6f, 0.15f}},
    {"Cuerpo a cuerpo", "Mantener click: muele todo lo que toca. Sangre a chorros.", {0.9f, 1.0f, 0.12f}},
    {"Contundente", "Bate con clavos: rompe huesos, noquea y manda a volar.", {0.5f, 0.45f, 0.15f}},
    {"Contundente", "Martillo de demolicion: golpe vertical lento que aplasta craneos.", {0.8f, 0.25f, 0.13f}},
    {"Fuego", "Dos caños, 12 perdigones cada uno: de cerca parte a la gente al medio.", {0.95f, 0.3f, 0.3f}},
    {"Fuego", "Mantener click: los cañones giran y escupe 33 balas por segundo. Te frena.", {0.55f, 1.0f, 0.75f}},
    {"Especial", "El virote atraviesa y clava a la gente contra la pared.", {0.9f, 0.12f, 0.85f}},
    {"Explosivo", "Botella con nafta: charco de fuego que prende pasto, madera y gente.", {0.6f, 0.2f, 0.45f}},
    {"Especial",
     "Arpon con soga: trae a la gente arrastrando, o te lleva hasta la pared / techo que enganches.",
     {0.35f, 0.25f, 0.6f}},
    {"Arrojadiza",
     "Cuchillos que giran en el aire: a la cabeza matan de una. Quedan clavados; se levantan con E.",
     {0.65f, 0.45f, 0.35f}},
    {"Explosivo", "Mina: se tira cerca y se arma en 1.5 s (luz roja). El primero que la pisa vuela.",
     {0.85f, 0.15f, 0.2f}},
    {"Especial",
     "Riel electromagnetico: perfora paredes y atraviesa a todos los que esten en la linea. 4 cargas.",
     {1.0f, 0.1f, 1.0f}},
    {"Especial",
     "Lanza sierras circulares que giran: cortan miembros, atraviesan hasta 3 cuerpos, rebotan una vez y "
     "quedan clavadas.",
     {0.85f, 0.35f, 0.55f}},
    {"Especial",
     "Abre un agujero negro 5 s: chupa gente, autos y escombros, desgarra lo que llega al centro e implota.",
     {1.0f, 0.08f, 0.6f}},
    {"Especial",
     "Chorro de nitrogeno: congela a la gente en estatuas de hielo que se hacen añicos con un tiro, una patada "
     "o una explosion.",
     {0.7f, 1.0f, 0.25f}},
    {"Especial",
     "Agarra, lleva, rota y congela objetos, autos y partes de cuerpos. Tirar de un cuerpo sostenido lo "
     "desgarra.",
     {0.1f, 0.5f, 0.6f}},
    {"Cuerpo a cuerpo",
     "Siempre los tenés. Toque: jab. Mantener: golpe cargado que tira, quiebra y, a la cabeza, la revienta.",
     {0.4f, 0.85f, 0.08f}},
    {"Antitanque",
     "Cohete que acelera dejando estela. Perfora blindaje: un auto vuela de un tiro, un tanque con dos. "
     "Cuidado con el fogonazo de atras.",
     {1.0f, 0.1f, 0.75f}},
    {"Antitanque",
     "Click derecho: camara termica. Mantené el vehiculo en el centro hasta que quede FIJADO y el misil le "
     "cae de arriba. Sin fijar, sigue la mira.",
     {1.0f, 0.05f, 1.0f}},
    {"Arrojadiza",
     "Lanza de madera. Mantené el click para tirarla mas fuerte: vuela en arco, atraviesa a la gente y la "
     "deja clavada en la pared o en el piso.",
     {0.9f, 0.15f, 0.5f}},
    {"Arte",
     "Lata de aerosol. Mantené el click para pintar paredes, el piso, autos, cuerpos y lo que tengas "
     "enfrente. Click derecho: otro color. De cerca el trazo es fino; de lejos sale salpicado.",
     {0.0f, 1.0f, 0.1f}},
    {"Especial",
     "Lazo de cowboy. Mantené el click para revolearlo y soltá para tirarlo: al que agarra lo ata de los "
     "pies. Caminando o a caballo lo arrastrás; click derecho tira de la soga, click lo suelta.",
     {0.15f, 0.4f, 0.45f}},
    {"Arrojadiza",
     "Honda de cuero. Mantené el click para revolearla (cuantas mas vueltas, mas fuerte) y soltá para largar "
     "la piedra en arco. A la cabeza y con fuerza, la revienta.",
     {0.75f, 0.3f, 0.65f}},
    {"Cuerpo a cuerpo",
     "Machete. Cada machetazo abre un tajo y la hoja queda clavada un segundo, hasta que la arrancás de un "
     "tirón. Cuatro o cinco en el mismo lugar cortan el brazo, la pierna o la cabeza. En la madera se clava; "
     "en la piedra y el metal rebota.",
     {0.7f, 0.45f, 0.14f}},
}};

// Has static storage because builtInBlurb returns a reference to it for ids outside the built-in
// range.
const BlurbRow kFallbackBlurb{"Fuego", "", {0.5f, 0.5f, 0.5f}};

}  // namespace

const char* categoryName(int category) {
    static const char* const kNames[kCategoryCount] = {"TODAS",      "PISTOLAS",  "FUSILES",         "ESCOPETAS",
                                                       "PRECISIÓN", "CUERPO A CUERPO", "EXPLOSIVOS", "ESPECIALES"};
    // Index 0 names the tab that shows all categories; weapons themselves belong to 1 and up.
    // Out-of-range values give an empty string, so the result is never null.
    return category >= 0 && category < kCategoryCount ? kNames[category] : "";
}

int builtInCategory(int id) {
    return id >= 0 && id < kBuiltInWeaponCount ? kBuiltInCategories[size_t(id)] : 0;
}

int categoryFor(int id, int base) {
    // Built-in ids ignore `base` and use their own table entry.
    if (id >= 0 && id < kBuiltInWeaponCount) return builtInCategory(id);
    const int c = builtInCategory(base);
    // Other weapons inherit only categories 1 to 4 from their base and otherwise land in 2: base
    // id 1 gives 3, while base id 6 has category 5 and so gives 2. An invalid base yields 0 and
    // also ends up in 2.
    return c >= 1 && c <= 4 ? c : 2;
}

int weaponCategory(int id) {
    // Zero marks an unusable id, which tabList then leaves out. The check must precede the array
    // access below.
    if (!isUsableWeaponId(id)) return 0;
    return categoryFor(id, weaponDesign[size_t(id)]);
}

const BlurbRow& builtInBlurb(int id) {
    return id >= 0 && id < kBuiltInWeaponCount ? kBlurbs[size_t(id)] : kFallbackBlurb;
}

// Turns raw weapon numbers into bars that stay between a small visible minimum and 1, whatever the
// definition contains.
Bars computedBars(const WeaponStats& row) {
    // Non-finite or odd numbers from a definition land on a clamp, never NaN.
    auto clampOr = [](float v, float lo, float hi) { return std::isnan(v) ? lo : std::clamp(v, lo, hi); };
    Bars b;
    // The square root softens the effect of many pellets: 9 pellets with a crater of 0.5 give 3 *
    // 0.5 / 2.6, about 0.58. Negative pellet counts become 0 so that the root stays real.
    b.damage = clampOr(std::sqrt(float(std::max(0, row.pellets))) * row.crater / 2.6f, 0.1f, 1.0f);
    const float interval = row.fire_interval;
    // An interval of 0.1 gives 0.6, and 0.06 or less fills the bar. Zero is handled apart to avoid
    // the division; negative and NaN intervals fail both comparisons and get the minimum.
    b.rate = interval > 0.0f ? clampOr(0.06f / interval, 0.08f, 1.0f) : interval == 0.0f ? 1.0f : 0.08f;
    // A spread of 0.05 gives 1 - 0.6 = 0.4; from 0.075 upwards the bar rests at its minimum of
    // 0.1.
    b.range = clampOr(1.0f - 12.0f * row.spread, 0.1f, 1.0f);
    return b;
}

// Starts from the built-in row, or the fallback, and lays the definition's non-empty fields over
// it. An empty field therefore means that the existing text is kept.
Blurb weaponBlurb(int id) {
    const BlurbRow& row = builtInBlurb(id);
    Blurb b{row.kind, row.desc, row.bars, true};
    const WeaponDef* def = weaponDef(id);
    if (def == nullptr) return b;
    if (!def->category.empty()) {
        b.kind = def->category;
        // Replacing either text clears the flag, even if the other one still comes from the
        // built-in row.
        b.builtInTexts = false;
    }
    if (!def->desc.empty()) {
        b.desc = def->desc;
        b.builtInTexts = false;
    }
    // Only definitions marked as new get computed bars; one that changes an existing weapon keeps
    // the bars of its row.
    if (def->isNew) b.bars = computedBars(weaponTable[size_t(id)]);
    return b;
}

// The position in `categories` is taken as the weapon id, so the span must cover the ids from 0
// without gaps.
TabList tabList(int tab, std::span<const int> categories) {
    TabList list;
    for (int c : categories) {
        // Skips 0 and out-of-range categories, which keeps such weapons out of the total as well
        // and protects the array access below.
        if (c < 1 || c >= kCategoryCount) continue;
        ++list.counts[size_t(c)];
        ++list.counts[0];
    }
    // Needs the finished counts: a tab that is invalid or has no weapons falls back to 0, so an
    // empty tab is never shown while any weapon is listed.
    list.tab = tab >= 0 && tab < kCategoryCount && list.counts[size_t(tab)] > 0 ? tab : 0;
    // The outer loop runs over categories, which groups the list by category and then by id.
    // Categories {3, 1, 3, 0} on tab 0 give weapons 1, 0, 2 and a total of 3.
    for (int c = 1; c < kCategoryCount; ++c) {
        if (list.tab != 0 && c != list.tab) continue;
        for (size_t id = 0; id < categories.size(); ++id)
            if (categories[id] == c) list.weapons.push_back(int(id));
    }
    return list;
}

std::vector<int> registryCategories() {
    std::vector<int> out(size_t(kWeaponCount), 0);
    for (int id = 0; id < kWeaponCount; ++id) out[size_t(id)] = weaponCategory(id);
    return out;
}

int slotOf(const World& world, int weapon) {
    // Returns the first match, so a weapon held in several slots reports the lowest one.
    for (int i = 0; i < kSlotCount; ++i)
        if (world.weapons.weaponSlots[size_t(i)] == weapon) return i;
    return -1;
}

bool dropOnSlot(World& world, int slot, int weapon) {
    // Checks ranges only, not whether the weapon is owned. False means that nothing changed, which
    // includes dropping a weapon on a slot that already holds it.
    if (slot < 0 || slot >= kSlotCount || weapon < 0 || weapon >= kWeaponCount) return false;
    if (world.weapons.weaponSlots[size_t(slot)] == weapon) return false;
    world.setWeaponSlot(slot, weapon);
    return true;
}

bool clearSlot(World& world, int slot) {
    // The range checks come first so that the array is read only with a valid slot. A negative
    // entry means the slot is already empty, and there is nothing to report.
    if (slot < 0 || slot >= kSlotCount || world.weapons.weaponSlots[size_t(slot)] < 0) return false;
    world.setWeaponSlot(slot, -1);
    return true;
}

bool toggleSlot(World& world, int slot, int weapon) {
    if (slot < 0 || slot >= kSlotCount) return false;
    // Choosing the weapon the slot already holds empties it; any other weapon replaces the current
    // one through dropOnSlot and its checks.
    if (world.weapons.weaponSlots[size_t(slot)] == weapon) return clearSlot(world, slot);
    return dropOnSlot(world, slot, weapon);
}

bool equipWeapon(World& world, int weapon) {
    // The range check guards the ownership lookup, so an invalid id is refused before the array is
    // read.
    if (weapon < 0 || weapon >= kWeaponCount || !world.weapons.ownedWeapons[size_t(weapon)]) return false;
    world.weapons.weaponId = weapon;
    // The reload and the melee swing belong to the weapon held until now, so both are reset to
    // keep them from running on with the new one. This also happens when the weapon is already in
    // hand.
    world.weapons.reloading = false;
    world.shots.meleeSwing = -1.0f;
    return true;
}

std::vector<int> accessoryOptions(const World& world, int weapon, int slot) {
    std::vector<int> options;
    if (slot < 0 || slot >= kAccessorySlots || !weaponAllowsAttachment(weapon, slot)) return options;
    // -1 stands for no accessory. It is left out for slot 1 when the weapon has a default optic,
    // so that slot cannot be set to empty.
    if (!(slot == 1 && world.defaultOptic(weapon) >= 0)) options.push_back(-1);
    const std::vector<Accessory>& defs = world.accessoryDefinitions();
    // The options are indices into the World's accessory list, so they hold only as long as that
    // list keeps its order.
    for (size_t i = 0; i < defs.size(); ++i)
        if (defs[i].type == slot) options.push_back(int(i));
    return options;
}

int steppedOption(const std::vector<int>& options, int fitted, int step) {
    if (options.empty()) return -1;
    const int n = int(options.size());
    const auto at = std::find(options.begin(), options.end(), fitted);
    // A fitted accessory that is not among the options counts as the first one, so a step of +1
    // then picks the second.
    const int current = at == options.end() ? 0 : int(at - options.begin());
    // Wraps both ways: with {-1, 4, 7}, +1 from 7 gives index 3 % 3 = 0, so -1, and -1 from the
    // first gives index 2, so 7. Adding n makes up for the negative remainder in C++.
    return options[size_t(((current + step) % n + n) % n)];
}

const char* accessorySlotName(int slot) {
    static const char* const kNames[kAccessorySlots] = {"Boca", "Mira", "Bajo el caño", "Costado"};
    // The names follow the accessory slot numbers; slot 1 is the sight that accessoryOptions
    // treats specially.
    return slot >= 0 && slot < kAccessorySlots ? kNames[slot] : "";
}

}  // namespace arsenal
