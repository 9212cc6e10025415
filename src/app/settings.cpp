// The options record, its reader and its writer. Every key, its file, its
// read rule and its written precision are in the one table below, in the
// order the keys are written.
#include "app/settings.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/text_files.h"

namespace {

// Decides only which file a key is written to. Reading ignores it: storeKey takes a known key from
// either file, so a display key found in "profile.ini" is stored too.
enum class SettingsFile { Display, Profile };
// Float, Int and Bool name the one field pointer a row has set. The two block kinds stand for a
// whole run of generated keys and have no field pointer.
enum class FieldKind { Float, Int, Bool, OutfitBlock, BindingBlock };

// One key of the files. Floats are written with `precision` decimals; a
// clamped key is limited to lo .. hi when read.
struct SettingsKey {
    const char* key = "";
    SettingsFile file = SettingsFile::Profile;
    FieldKind kind = FieldKind::Int;
    // Only the pointer that matches kind is set. storeValue and writeKey follow it without a null
    // check, so rows should be built with the helpers below.
    float Settings::*floatField = nullptr;
    int Settings::*intField = nullptr;
    bool Settings::*boolField = nullptr;
    int precision = 0;
    bool clamped = false;
    double lo = 0.0;
    double hi = 0.0;
};

constexpr SettingsKey floatKey(const char* key, SettingsFile file, float Settings::*field, int precision) {
    SettingsKey k;
    k.key = key;
    k.file = file;
    k.kind = FieldKind::Float;
    k.floatField = field;
    k.precision = precision;
    return k;
}

constexpr SettingsKey intKey(const char* key, SettingsFile file, int Settings::*field) {
    SettingsKey k;
    k.key = key;
    k.file = file;
    k.kind = FieldKind::Int;
    k.intField = field;
    return k;
}

constexpr SettingsKey boolKey(const char* key, SettingsFile file, bool Settings::*field) {
    SettingsKey k;
    k.key = key;
    k.file = file;
    k.kind = FieldKind::Bool;
    k.boolField = field;
    return k;
}

// Takes a finished row by value and returns a limited copy, so it can wrap intKey or floatKey
// inside the table. The limits act on reading only; writeKey prints the field as it stands.
constexpr SettingsKey clampedKey(SettingsKey k, double lo, double hi) {
    k.clamped = true;
    k.lo = lo;
    k.hi = hi;
    return k;
}

// The row's place in the table decides where its block of lines is written.
constexpr SettingsKey blockKey(FieldKind kind) {
    SettingsKey k;
    k.kind = kind;
    return k;
}

constexpr SettingsFile D = SettingsFile::Display;
constexpr SettingsFile P = SettingsFile::Profile;

// Adding a plain option takes one row here, which serves both storeKey and writeFile. The member
// pointer must have the type the helper expects, so a mismatch fails to compile.
const SettingsKey kSettingsKeys[] = {
    // "settings.ini"
    boolKey("shadows", D, &Settings::shadows),
    boolKey("vsync", D, &Settings::vsync),
    clampedKey(intKey("display", D, &Settings::display), 0, 2),
    intKey("resW", D, &Settings::resW),
    intKey("resH", D, &Settings::resH),
    clampedKey(floatKey("renderScale", D, &Settings::renderScale, 2), 0.25, 1.0),
    boolKey("postfx", D, &Settings::postfx),
    boolKey("bloom", D, &Settings::bloom),
    boolKey("ssao", D, &Settings::ssao),
    boolKey("fxaa", D, &Settings::fxaa),
    boolKey("wet", D, &Settings::wet),
    // "profile.ini"
    floatKey("sensitivity", P, &Settings::sensitivity, 3),
    floatKey("fov", P, &Settings::fov, 1),
    floatKey("master", P, &Settings::master, 3),
    floatKey("sfx", P, &Settings::sfx, 3),
    floatKey("voices", P, &Settings::voices, 3),
    floatKey("music", P, &Settings::music, 3),
    intKey("gore", P, &Settings::gore),  // range fixed after both files
    intKey("weaponSkin", P, &Settings::weaponSkin),
    intKey("mutators", P, &Settings::mutators),
    intKey("language", P, &Settings::language),
    intKey("swat0", P, &Settings::swat0),
    intKey("swat1", P, &Settings::swat1),
    intKey("swat2", P, &Settings::swat2),
    intKey("pSkin", P, &Settings::pSkin),
    intKey("pHair", P, &Settings::pHair),
    intKey("pShirt", P, &Settings::pShirt),
    intKey("pPants", P, &Settings::pPants),
    intKey("pShoes", P, &Settings::pShoes),
    intKey("pAccent", P, &Settings::pAccent),
    intKey("pGloveCol", P, &Settings::pGloveCol),
    intKey("pHead", P, &Settings::pHead),
    intKey("pPaint", P, &Settings::pPaint),
    intKey("pTop", P, &Settings::pTop),
    intKey("pShirtPat", P, &Settings::pShirtPat),
    intKey("pPantsPat", P, &Settings::pPantsPat),
    intKey("pVest", P, &Settings::pVest),
    intKey("pGloves", P, &Settings::pGloves),
    intKey("pBlood", P, &Settings::pBlood),
    intKey("pBoots", P, &Settings::pBoots),
    blockKey(FieldKind::OutfitBlock),
    intKey("robotSkin", P, &Settings::robotSkin),
    boolKey("zombies", P, &Settings::zombies),
    boolKey("controlsSeen", P, &Settings::controlsSeen),
    clampedKey(intKey("damage", P, &Settings::damage), 0, 1),
    boolKey("immortal", P, &Settings::immortal),
    intKey("tips", P, &Settings::tips),
    boolKey("workshopNotice", P, &Settings::workshopNotice),
    boolKey("announcer", P, &Settings::announcer),
    clampedKey(floatKey("shake", P, &Settings::shake, 2), 0.0, 1.0),
    blockKey(FieldKind::BindingBlock),
};

// The appearance block in the order of its keys "pSkin" .. "pBoots".
constexpr int Settings::*kAppearanceFields[kAppearanceCount] = {
    &Settings::pSkin,  &Settings::pHair,     &Settings::pShirt,    &Settings::pPants,
    &Settings::pShoes, &Settings::pAccent,   &Settings::pGloveCol, &Settings::pHead,
    &Settings::pPaint, &Settings::pTop,      &Settings::pShirtPat, &Settings::pPantsPat,
    &Settings::pVest,  &Settings::pGloves,   &Settings::pBlood,    &Settings::pBoots,
};

// The longest key the files hold, and a line that cannot be one of ours.
constexpr size_t kMaxKeyLength = 63;
constexpr size_t kMaxLineLength = 256;

// Truncates toward zero like a cast, without the undefined cast of values an
// int cannot hold.
int toInt(double value) {
    // The limits are tested as doubles before the cast: 3000000000 becomes INT_MAX, while 2.9
    // becomes 2 and -2.9 becomes -2.
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

float toFloat(double value) {
    // The largest finite float. Converting a double beyond the float range is undefined, so 1e39
    // is first brought down to this value.
    constexpr double kMax = 3.4028234663852886e38;
    return static_cast<float>(std::clamp(value, -kMax, kMax));
}

// Like atoi on the front of a text: optional white space and sign, then
// digits; 0 without digits, saturated instead of overflowing.
long long leadingInt(std::string_view text, size_t& used) {
    // The cast to unsigned char below matters because std::isspace is undefined for negative
    // values, which a plain char can hold for non-ASCII bytes.
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const size_t digitsStart = i;
    long long number = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Digits stop counting once the number reaches a billion, so it never exceeds 9999999999
        // and cannot overflow. The remaining digits are still stepped over, so used covers the
        // whole run, and such a number still fails the callers' range checks.
        if (number < 1000000000LL) number = number * 10 + (text[i] - '0');
        ++i;
    }
    // Counts from the front of the text, white space and sign included. Zero means no digits were
    // found, which lets a caller tell a missing number from a real 0.
    used = i > digitsStart ? i : 0;
    return negative ? -number : number;
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

void storeValue(Settings& s, const SettingsKey& k, double value) {
    // Limits apply before the conversion to the field's type: display=7 is stored as 2, and
    // renderScale=0.1 as 0.25.
    if (k.clamped) value = std::clamp(value, k.lo, k.hi);
    switch (k.kind) {
        case FieldKind::Float: s.*(k.floatField) = toFloat(value); break;
        case FieldKind::Int: s.*(k.intField) = toInt(value); break;
        case FieldKind::Bool: s.*(k.boolField) = value != 0.0; break;
        default: break;
    }
}

// "outfit" + n (slot in use) and "o%d_%d" (one appearance value of a slot).
void storeOutfitKey(Settings& s, std::string_view key, double value) {
    if (key.size() < 2) return;
    size_t used = 0;
    // The second character separates the two forms: "outfit2" has a 'u' there, "o2_5" a digit.
    if (key[1] == 'u') {
        if (!startsWith(key, "outfit")) return;
        const long long slot = leadingInt(key.substr(6), used);
        if (slot >= 0 && slot < kOutfitCount) s.outfitUsed[slot] = value != 0.0;
        return;
    }
    // leadingInt would also accept a space or a sign here, so a digit is demanded first; "o-1_2"
    // is dropped.
    if (key[1] < '0' || key[1] > '9') return;
    const long long slot = leadingInt(key.substr(1), used);
    // used was counted from the second character, hence the 1. For "o2_13" used is 1, the
    // underscore is at 2, and the index is read from position 3, giving slot 2, value 13.
    const size_t underscore = 1 + used;
    if (underscore >= key.size() || key[underscore] != '_') return;
    const long long index = leadingInt(key.substr(underscore + 1), used);
    // Without this test "o2_" would read as index 0 and overwrite the first value of slot 2.
    if (used == 0) return;
    if (slot < 0 || slot >= kOutfitCount || index < 0 || index >= kAppearanceCount) return;
    s.outfitValues[slot][index] = toInt(value);
}

void storeBindingKey(Settings& s, std::string_view key, double value) {
    int slot = -1;
    std::string_view id;
    if (startsWith(key, "bind_")) {
        slot = 0;
        id = key.substr(5);
    } else if (startsWith(key, "bind2_")) {
        slot = 1;
        id = key.substr(6);
    }
    if (slot < 0) return;
    // id is a view into the key with no terminator of its own, so its length goes along. A
    // negative result means an unknown action, and the line is ignored.
    const int action = findAction(id.data(), static_cast<int>(id.size()));
    if (action >= 0) s.bindings[action][slot] = toInt(value);
}

void storeKey(Settings& s, std::string_view key, double value) {
    if (key == "fullscreen") {  // the key before "display": read, never written
        // A nonzero value selects exclusive fullscreen (2), zero the window (0). If "display" is
        // present as well, whichever key is handed over last wins.
        s.display = value != 0.0 ? 2 : 0;
        return;
    }
    for (const SettingsKey& k : kSettingsKeys) {
        // Block rows have no field to store into; their lines are recognised by prefix after the
        // loop.
        if (k.kind == FieldKind::OutfitBlock || k.kind == FieldKind::BindingBlock) continue;
        if (key == k.key) {
            storeValue(s, k, value);
            return;
        }
    }
    // Reached only when no table row matched. A key that fits none of the forms is dropped without
    // an error.
    if (key[0] == 'o') {
        storeOutfitKey(s, key, value);
        return;
    }
    storeBindingKey(s, key, value);
}

// The counterpart of storeKey: names printed here must stay readable there. With precision 3 a
// sensitivity of 1 is written as "sensitivity=1.000".
void writeKey(std::FILE* f, const Settings& s, const SettingsKey& k) {
    switch (k.kind) {
        case FieldKind::Float: std::fprintf(f, "%s=%.*f\n", k.key, k.precision, s.*(k.floatField)); break;
        case FieldKind::Int: std::fprintf(f, "%s=%d\n", k.key, s.*(k.intField)); break;
        case FieldKind::Bool: std::fprintf(f, "%s=%d\n", k.key, s.*(k.boolField) ? 1 : 0); break;
        case FieldKind::OutfitBlock:
            for (int n = 0; n < kOutfitCount; ++n) {
                std::fprintf(f, "outfit%d=%d\n", n, s.outfitUsed[n] ? 1 : 0);
                // An unused slot leaves just its "outfit2=0" line, so values still held in memory
                // for that slot are not saved.
                if (!s.outfitUsed[n]) continue;
                for (int m = 0; m < kAppearanceCount; ++m) std::fprintf(f, "o%d_%d=%d\n", n, m, s.outfitValues[n][m]);
            }
            break;
        case FieldKind::BindingBlock:
            for (int i = 0; i < kActionCount; ++i) {
                std::fprintf(f, "bind_%s=%d\nbind2_%s=%d\n", actionId(i), s.bindings[i][0], actionId(i),
                             s.bindings[i][1]);
            }
            break;
    }
}

bool writeFile(const std::string& path, const Settings& s, SettingsFile file) {
    AtomicFileWriter writer(path);
    if (!writer.open()) return false;
    for (const SettingsKey& k : kSettingsKeys) {
        // Block rows go to the profile whatever their file member says; the other rows follow that
        // member.
        const bool inFile = k.kind == FieldKind::OutfitBlock || k.kind == FieldKind::BindingBlock
                                ? file == SettingsFile::Profile
                                : k.file == file;
        if (inFile) writeKey(writer.stream(), s, k);
    }
    return writer.commit();
}

}  // namespace

// ---------------------------------------------------------------------------
// Settings
// ---------------------------------------------------------------------------
Settings::Settings() { resetBindings(bindings); }

bool Settings::readFile(const std::string& path) {
    // A damaged line is skipped and the lines after it still load, so the
    // next save cannot drop options the reader never reached.
    return readKeyValueFile(path, kMaxLineLength, kMaxKeyLength,
                            [this](std::string_view key, double value) { storeKey(*this, key, value); });
}

bool Settings::load(const std::string& path) {
    // Both results are stored before they are combined. Calling readFile directly inside the ||
    // would skip the profile whenever the first file opened.
    const bool displayRead = readFile(path);
    const bool profileRead = readFile(profilePath(path));
    // Out-of-range values fall back to the default instead of the nearest limit: 9 becomes 2, not
    // 3.
    if (gore < 0 || gore > 3) gore = 2;
    // Bindings arrive one key at a time, so clashes can be judged only once both files are in.
    clearBindingClashes(bindings);
    return displayRead || profileRead;
}

bool Settings::save(const std::string& path) const {
    // If the display file fails, the profile is not attempted. If the profile fails, the display
    // file has already been written.
    if (!writeFile(path, *this, SettingsFile::Display)) return false;
    return writeFile(profilePath(path), *this, SettingsFile::Profile);
}

// Index i means the same field here and in setAppearance because both go through
// kAppearanceFields, so a value taken here and set again restores the same look.
Appearance Settings::appearance() const {
    Appearance values{};
    for (int i = 0; i < kAppearanceCount; ++i) values[i] = this->*kAppearanceFields[i];
    return values;
}

void Settings::setAppearance(const Appearance& values) {
    for (int i = 0; i < kAppearanceCount; ++i) this->*kAppearanceFields[i] = values[i];
}

// The file name in path is ignored: "saves/settings.ini" gives "saves/profile.ini", and a bare
// "settings.ini" gives "profile.ini".
std::string profilePath(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return folder + "profile.ini";
}
