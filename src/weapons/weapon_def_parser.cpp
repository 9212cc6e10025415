// The definition file parser: one text file into a `WeaponDef`, with every
// problem as a message. See WeaponDefs.h for the format.
#include "weapons/WeaponDefs.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include <glm/common.hpp>

namespace {

// The white space of a line: the same that separates its words.
constexpr std::string_view kBlank = " \t\r\n\v\f";
// Cells the drawing commands of one file may visit: many times any real
// drawing, so a file of thousands of grid-sized boxes cannot hang the start-up.
constexpr int64_t kDrawWorkBudget = int64_t(32) << 20;
// Points further out than this (in voxels) are pulled back to it.
constexpr float kPointLimit = 4096.0f;

// Finds the first and last non-blank characters and returns the stretch between them as a view
// into `s`, so nothing is copied. For "  a b " they are at 2 and 4, giving length 4 - 2 + 1 = 3,
// "a b".
std::string_view trimmed(std::string_view s) {
    const size_t first = s.find_first_not_of(kBlank);
    // Without this exit a blank-only line would use npos as a start position, and `substr` would
    // throw.
    if (first == std::string_view::npos) return {};
    const size_t last = s.find_last_not_of(kBlank);
    return s.substr(first, last - first + 1);
}

// Splits on blanks in two steps: skip a run of blanks, then take the run of other characters. The
// results are views into `s`, so they must not outlive the text being parsed.
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\v' || s[i] == '\f')) ++i;
        size_t j = i;
        while (j < s.size() && !(s[j] == ' ' || s[j] == '\t' || s[j] == '\r' || s[j] == '\v' || s[j] == '\f')) ++j;
        // Trailing blanks leave both indices at the end of the text; the test keeps an empty word
        // from being added for them.
        if (j > i) out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// A whole word as an int: optional sign and digits that fit.
bool readInt(std::string_view word, int& out) {
    // The length limit bounds the copy below, which is needed because `strtoll` wants a terminated
    // string and a view has no terminator.
    if (word.empty() || word.size() > 24) return false;
    const std::string text(word);
    // `strtoll` leaves errno alone when it succeeds, so an old ERANGE would otherwise reject a
    // good number.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // Stopping before the end means leftover characters, so "12a" and "3.5" are rejected rather
    // than cut to 12 and 3. `out` is written only after these tests pass, and callers rely on it
    // keeping its value on failure.
    if (end != text.c_str() + text.size() || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    if (!std::isdigit(static_cast<unsigned char>(text.back()))) return false;
    out = int(v);
    return true;
}

// A whole word as a finite float.
bool readFloat(std::string_view word, float& out) {
    if (word.empty() || word.size() > 64) return false;
    const std::string text(word);
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // `strtod` also accepts "inf" and "nan", which are refused here. The 3.0e38 limit lies below
    // the largest float, so the cast cannot overflow: "1e39" is a fine double but is rejected.
    if (end != text.c_str() + text.size() || !std::isfinite(v) || std::fabs(v) > 3.0e38) return false;
    out = float(v);
    return true;
}

// The text without control bytes (names and descriptions are shown as they are).
std::string plainText(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    // The cast to unsigned keeps bytes from 0x80 up, which a signed char would make negative;
    // accented and Cyrillic text in UTF-8 therefore survives.
    for (const char c : s)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out.push_back(c);
    return out;
}

// One `color` line after parsing. The default material 12 is also what `materialFromName` gives
// for a word it does not know.
struct DefColor {
    uint8_t material = 12;
    float r = 0.0f, g = 0.0f, b = 0.0f;
};

// The shading of one painted cell: the same cell always gets the same factor.
float brightness(int x, int y, int z, float noise) {
    // Mixes the three coordinates into one hash. The unsigned arithmetic wraps by definition, so
    // large products are harmless, and with no random state a file gives the same shading on each
    // load.
    const uint32_t h = (uint32_t(x) * 73856093u) ^ (uint32_t(z) * 83492791u) ^ (uint32_t(y) * 19349663u);
    const uint32_t t = ((h >> 13) ^ h) * 4294025057u;
    const uint32_t u = (t >> 8) & 0xFFFFu;
    // Maps the 16 hash bits from 0..65535 to -1..1, then scales by the noise around 1. With noise
    // 0.05 the factor runs from 0.95 to 1.05.
    return (float(u) / 65535.0f * 2.0f - 1.0f) * noise + 1.0f;
}

// The clamp comes first because shading can push a channel above 1, and converting an out-of-range
// float to a byte is undefined. The fraction is dropped: 0.5 * 255 = 127.5 becomes 127.
uint8_t colourByte(float c) { return uint8_t(std::clamp(c, 0.0f, 1.0f) * 255.0f); }

// An inclusive range clipped to 0..n-1 in doubles, so that no huge value is
// ever converted. `clipped` tells whether anything was cut; lo > hi is empty.
struct Span {
    // The default is the empty range, so `hi - lo + 1` gives 0 cells for it.
    int lo = 0, hi = -1;
};
// Sets `clipped` but does not reset it, so a caller can pass one flag through several axes. With n
// = 4, the range 5..-3 is swapped to -3..5 and cut to 0..3, while 10..12 ends up with lo 10 above
// hi 3 and returns the empty span.
Span clipSpan(double a, double b, int n, bool& clipped) {
    if (a > b) std::swap(a, b);
    const double lo = std::max(a, 0.0), hi = std::min(b, double(n - 1));
    if (lo != a || hi != b) clipped = true;
    if (lo > hi) return {};
    return {int(lo), int(hi)};
}

// Runs parallel to `kPointFields` below, and the same index selects the flag in `hasPoint`. A new
// or moved point must change in both tables and keep the order of the DefGripRight-style indices.
const char* const kPointKeys[kDefPointCount] = {"grip_right", "grip_left", "magazine", "muzzle", "stock", "ads", "laser"};
glm::vec3 WeaponDef::*const kPointFields[kDefPointCount] = {&WeaponDef::grip_right, &WeaponDef::grip_left,
                                                            &WeaponDef::magazine,   &WeaponDef::muzzle,
                                                            &WeaponDef::stock,      &WeaponDef::ads,
                                                            &WeaponDef::laser};

// Reads into a local first, so a bad second or third number leaves `out` as it was. Words after
// the third are ignored.
bool readPoint(const std::vector<std::string_view>& w, glm::vec3& out) {
    if (w.size() < 3) return false;
    glm::vec3 p;
    for (int i = 0; i < 3; ++i)
        if (!readFloat(w[size_t(i)], p[i])) return false;
    out = glm::clamp(p, glm::vec3(-kPointLimit), glm::vec3(kPointLimit));
    return true;
}

// State for parsing one file. `run` feeds lines to `handleLine`, which draws into the model or
// sets a field at once, so the order of lines matters: `size` and colours come before the drawing
// that uses them, and later drawing overwrites earlier.
class Parser {
public:
    Parser(WeaponDef& def, bool isAccessory) : def_(def), isAccessory_(isAccessory) {}

    bool run(std::string_view text) {
        size_t start = 0;
        int lineNumber = 0;
        while (start < text.size()) {
            // The last line may lack its line break; then `end` is the text size and `start` moves
            // one past it, which ends the loop.
            size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            ++lineNumber;
            // Set before the length check so that the message about an overlong line carries the
            // right number.
            line_ = lineNumber;
            std::string_view line = text.substr(start, end - start);
            start = end + 1;
            if (line.size() > kMaxDefLineBytes) {
                lineMessage("linea demasiado larga (mas de 4 KB), se salta");
                continue;
            }
            handleLine(line);
        }
        // `finish` can still add messages, so the problem list is closed after it.
        const bool parsed = finish();
        problems_.close();
        return parsed;
    }

private:
    // The first few problems are kept; the rest are counted into one last line.
    void message(std::string text) { problems_.add(std::move(text)); }
    void lineMessage(const std::string& text) { message("linea " + std::to_string(line_) + ": " + text); }

    void handleLine(std::string_view raw) {
        // Comments are cut before anything else is looked at, so a value cannot contain '#'.
        const size_t hash = raw.find('#');
        const std::string_view line = trimmed(hash == std::string_view::npos ? raw : raw.substr(0, hash));
        if (line.empty()) return;
        const std::vector<std::string_view> w = words(line);
        if (w.empty()) return;
        // Drawing commands are recognised by their first word, before the search for '='. A line
        // such as "box = 3" is therefore a malformed box and not a key.
        const std::string command = lowerCased(w.front());
        if (command == "color") return colorCommand(w);
        if (command == "box" || command == "hole") return boxCommand(w, command == "hole");
        if (command == "cyl") return cylCommand(w);
        if (command == "vox") return voxCommand(w);
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            lineMessage("no entiendo: '" + shownFragment(line) + "'");
            return;
        }
        // Splits at the first '=', so a value may hold more of them, and "size=8 8 8" works
        // without blanks. The key is lowered here, which is why the names in `keyLine` and the
        // keys kept in `extras` are lower case.
        keyLine(lowerCased(trimmed(line.substr(0, eq))), trimmed(line.substr(eq + 1)));
    }

    // A repeated key overwrites the earlier value. For `voxel` and `noise` an unreadable number
    // leaves the previous value in place without a message, because `readFloat` writes only on
    // success.
    void keyLine(const std::string& key, std::string_view value) {
        if (key == "name") def_.name = plainText(value);
        else if (key == "name_en") def_.name_en = plainText(value);
        else if (key == "name_ru") def_.name_ru = plainText(value);
        else if (key == "category") def_.category = plainText(value);
        else if (key == "desc") def_.desc = plainText(value);
        else if (key == "desc_en") def_.desc_en = plainText(value);
        else if (key == "desc_ru") def_.desc_ru = plainText(value);
        else if (key == "slot") slotKey(value);
        else if (key == "base") baseKey(value);
        else if (key == "voxel") readFloat(firstWord(value), def_.model.voxelSize);
        else if (key == "noise") readFloat(firstWord(value), noise_);
        else if (key == "size") sizeKey(value);
        else if (key == "ads_distance") {
            float d = 0.0f;
            if (readFloat(firstWord(value), d)) def_.ads_distance = std::clamp(d, -1.0f, 100.0f);
        } else if (key == "hold") def_.gangsterHold = lowerCased(value) == "gangster";
        else if (key == "charging_handle") {
            // The flag is set only after a successful read, so a malformed line does not turn the
            // handle on.
            if (readPoint(words(value), def_.charging_handle)) def_.hasChargingHandle = true;
            else lineMessage(key + " necesita tres numeros (x y z)");
        } else if (const int which = pointIndex(key); which >= 0) {
            if (readPoint(words(value), def_.*kPointFields[which])) def_.hasPoint[size_t(which)] = true;
            else lineMessage(key + " necesita tres numeros (x y z)");
        } else {
            // An unknown key is kept without a message; `findValue`, `number` and `point` read it
            // later by name.
            def_.extras.emplace_back(key, plainText(value));
        }
    }

    // An empty value gives an empty view, which `readFloat` refuses, so callers need no check of
    // their own.
    static std::string_view firstWord(std::string_view value) {
        const std::vector<std::string_view> w = words(value);
        return w.empty() ? std::string_view() : w.front();
    }
    static int pointIndex(const std::string& key) {
        for (int i = 0; i < kDefPointCount; ++i)
            if (key == kPointKeys[i]) return i;
        return -1;
    }

    void slotKey(std::string_view value) {
        const std::string v = lowerCased(value);
        if (v == "new" || v == "nueva" || v == "nuevo") {
            // A new weapon has no id yet. The -1 stays until `WeaponDefRegistry::load` hands out
            // the next free one.
            def_.isNew = true;
            def_.slot = -1;
            return;
        }
        // Resets the flag in case an earlier line said `new`: the last `slot` line decides.
        def_.isNew = false;
        def_.slot = builtInWeaponId(v);
        // An unknown name leaves -1 with `isNew` false, and the registry skips such a definition
        // after printing this message.
        if (def_.slot < 0)
            lineMessage("slot desconocido: '" + shownFragment(value) +
                        "' (new, pistol, shotgun, rifle, sniper, double, minigun...)");
    }

    void baseKey(std::string_view value) {
        def_.base = builtInWeaponId(lowerCased(value));
        if (def_.base < 0) {
            lineMessage("base desconocida: '" + shownFragment(value) + "'");
            // Falls back to id 2, "rifle" in `kBuiltInWeaponKeys`, so an unknown name does not
            // leave -1 behind.
            def_.base = 2;
        }
    }

    void sizeKey(std::string_view value) {
        const std::vector<std::string_view> w = words(value);
        int x = 0, y = 0, z = 0;
        // Short-circuit order matters: the word count is tested before the words are indexed, and
        // the numbers are read before they are compared. A refused size leaves the model and
        // `hasSize_` as they were.
        if (w.size() < 3 || !readInt(w[0], x) || !readInt(w[1], y) || !readInt(w[2], z) || x < 1 || y < 1 || z < 1 ||
            x > kMaxDefGridX || y > kMaxDefGridY || z > kMaxDefGridZ) {
            lineMessage("size fuera de rango (maximo 96 x 96 x 256)");
            return;
        }
        def_.model.init(x, y, z);
        hasSize_ = true;
    }

    // Called first by the drawing commands, since the grid they clip against and write to is set
    // up by `sizeKey`.
    bool needsSize() {
        if (hasSize_) return true;
        lineMessage("falta 'size = X Y Z' antes de dibujar");
        return false;
    }

    // The colour of an ID, or null with its message.
    const DefColor* colourOf(std::string_view id) {
        // IDs are compared exactly, with case, so "A" and "a" are two colours; the exporter
        // depends on this. The returned pointer stays valid while the map grows, as std::map does
        // not move its elements.
        const auto it = colours_.find(std::string(id));
        if (it != colours_.end()) return &it->second;
        lineMessage("color '" + shownFragment(id) + "' no definido");
        return nullptr;
    }

    // Whether the drawing budget lets `cells` more cells be visited.
    bool spend(int64_t cells) {
        // The cost is checked before drawing, so a command is done whole or not at all. On a 96 x
        // 96 x 256 grid a full box costs 2,359,296 cells: 14 of them fit in the 33,554,432 and the
        // 15th is refused.
        if (work_ + cells <= kDrawWorkBudget) {
            work_ += cells;
            return true;
        }
        // Reported once per file, so thousands of refused commands do not fill the message list.
        if (!budgetReported_) lineMessage("demasiado dibujo: se ignora el resto del dibujo");
        budgetReported_ = true;
        return false;
    }

    // Writes without a bounds check, so callers must pass a cell inside the grid: box and cylinder
    // clip first, `vox` asks `inside`. It uses the noise in force at this moment, so a later
    // `noise` line does not change cells already painted.
    void paint(int x, int y, int z, const DefColor& c) {
        const float f = brightness(x, y, z, noise_);
        Voxel& v = def_.model.voxels[size_t(def_.model.index(x, y, z))];
        v.material = c.material;
        // A channel of 0.5 with a factor of 1.05 gives 0.525, stored as 133.
        v.r = colourByte(c.r * f);
        v.g = colourByte(c.g * f);
        v.b = colourByte(c.b * f);
    }

    void colorCommand(const std::vector<std::string_view>& w) {
        DefColor c;
        // The words are the command, ID, material and three channels, hence at least 6.
        if (w.size() < 6 || !readFloat(w[3], c.r) || !readFloat(w[4], c.g) || !readFloat(w[5], c.b)) {
            lineMessage("color mal escrito (color ID material r g b)");
            return;
        }
        c.material = materialFromName(w[2]);
        // One channel above 1 means that the three are on the 0..255 scale: 255 128 0 becomes 1.0,
        // 0.502, 0. A line of 1 1 1 stays on the 0..1 scale and is white.
        if (c.r > 1.0f || c.g > 1.0f || c.b > 1.0f) {
            c.r /= 255.0f;
            c.g /= 255.0f;
            c.b /= 255.0f;
        }
        // Defining an ID again replaces it for the lines that follow. Cells painted earlier keep
        // their colour, since `paint` stores the bytes and not the ID.
        colours_[std::string(w[1])] = c;
    }

    void boxCommand(const std::vector<std::string_view>& w, bool hole) {
        if (!needsSize()) return;
        const char* word = hole ? "hole" : "box";
        int v[6];
        // A box has the command, six coordinates and an ID, 8 words; a hole takes no colour and
        // needs 7.
        bool ok = w.size() >= (hole ? 7u : 8u);
        // Stops at the first bad number. `v` starts uninitialised and is used only when the six
        // reads succeeded.
        for (int i = 0; ok && i < 6; ++i) ok = readInt(w[size_t(i + 1)], v[i]);
        if (!ok) {
            lineMessage(std::string(word) + " mal escrito (" + word + " x0 y0 z0 x1 y1 z1" + (hole ? ")" : " ID)"));
            return;
        }
        const DefColor* c = nullptr;
        if (!hole && (c = colourOf(w[7])) == nullptr) return;
        const VoxelModel& m = def_.model;
        bool clipped = false;
        // Corners are inclusive and may come in either order: x0 = 5 and x1 = 2 cover the four
        // cells 2..5. The flag collects cuts from the three axes, so one box gives at most one
        // clipping message.
        const Span sx = clipSpan(v[0], v[3], m.nx, clipped);
        const Span sy = clipSpan(v[1], v[4], m.ny, clipped);
        const Span sz = clipSpan(v[2], v[5], m.nz, clipped);
        if (clipped) lineMessage(std::string(word) + " se sale de la grilla (se recorta)");
        // The first factor is widened to 64 bits so that the whole product is computed that way.
        const int64_t cells = int64_t(sx.hi - sx.lo + 1) * (sy.hi - sy.lo + 1) * (sz.hi - sz.lo + 1);
        // Empty spans are tested before `spend`, so a box entirely outside the grid costs nothing.
        if (sx.lo > sx.hi || sy.lo > sy.hi || sz.lo > sz.hi || !spend(cells)) return;
        for (int z = sz.lo; z <= sz.hi; ++z)
            for (int y = sy.lo; y <= sy.hi; ++y)
                for (int x = sx.lo; x <= sx.hi; ++x) {
                    // A hole puts default voxels back over what was drawn so far; boxes on later
                    // lines can fill it again.
                    if (hole) def_.model.voxels[size_t(m.index(x, y, z))] = Voxel{};
                    else paint(x, y, z, *c);
                }
    }

    void cylCommand(const std::vector<std::string_view>& w) {
        if (!needsSize()) return;
        float c1 = 0.0f, c2 = 0.0f, r = 0.0f;
        int from = 0, to = 0;
        if (w.size() < 8 || !readFloat(w[2], c1) || !readFloat(w[3], c2) || !readFloat(w[4], r) ||
            !readInt(w[5], from) || !readInt(w[6], to)) {
            lineMessage("cyl mal escrito (cyl EJE c1 c2 radio desde hasta ID)");
            return;
        }
        const DefColor* c = colourOf(w[7]);
        if (c == nullptr) return;
        const VoxelModel& m = def_.model;
        // Layer axis and the two axes of the disc, as grid sizes.
        const int axis = w[1] == "x" ? 0 : (w[1] == "y" ? 1 : 2);
        // For axis x the disc lies in y and z, for y in x and z, for z in x and y. These sizes
        // must agree with the argument order of the three `paint` calls below, or a cell could be
        // written outside the grid.
        const int layerN = axis == 0 ? m.nx : (axis == 1 ? m.ny : m.nz);
        const int jN = axis == 0 ? m.ny : m.nx;
        const int kN = axis == 2 ? m.ny : m.nz;
        // Half-width of the square searched around the centre, with a cell to spare for fractional
        // centres. For c1 = 8 and r = 2.5 it is 4, so j runs over 4..12 and the distance test
        // keeps 5..10.
        const double reach = std::ceil(double(r)) + 1.0;
        bool ignored = false;
        // Cylinders are cut to the grid without a message, so this flag is not read afterwards.
        const Span si = clipSpan(from, to, layerN, ignored);
        // The disc's square, within the bounds the file gave (never swapped), then clipped.
        const double j0 = std::floor(double(c1)) - reach, j1 = std::ceil(double(c1)) + reach;
        const double k0 = std::floor(double(c2)) - reach, k1 = std::ceil(double(c2)) + reach;
        // A radius of -5 gives a reach of -4, which puts the lower bound above the upper one.
        // `clipSpan` would swap them into a real range, so the command ends here.
        if (j0 > j1 || k0 > k1) return;
        const Span sj = clipSpan(j0, j1, jN, ignored);
        const Span sk = clipSpan(k0, k1, kN, ignored);
        if (si.lo > si.hi || sj.lo > sj.hi || sk.lo > sk.hi) return;
        // The budget is charged for the whole square in each layer, since the loops visit the
        // corners too even though they paint nothing there.
        if (!spend(int64_t(si.hi - si.lo + 1) * (sj.hi - sj.lo + 1) * (sk.hi - sk.lo + 1))) return;
        const double r2 = double(r) * double(r);
        for (int i = si.lo; i <= si.hi; ++i)
            for (int j = sj.lo; j <= sj.hi; ++j)
                for (int k = sk.lo; k <= sk.hi; ++k) {
                    // Distances are measured from the middle of a cell, hence the 0.5: a centre at
                    // 8.0 lies on the border between cells 7 and 8. Comparing squares saves a
                    // root.
                    const double dj = j + 0.5 - c1, dk = k + 0.5 - c2;
                    if (dj * dj + dk * dk > r2) continue;
                    if (axis == 0) paint(i, j, k, *c);
                    else if (axis == 1) paint(j, i, k, *c);
                    else paint(j, k, i, *c);
                }
    }

    void voxCommand(const std::vector<std::string_view>& w) {
        if (!needsSize()) return;
        int x = 0, y = 0, z = 0;
        if (w.size() < 5 || !readInt(w[1], x) || !readInt(w[2], y) || !readInt(w[3], z)) {
            lineMessage("vox mal escrito (vox x y z ID)");
            return;
        }
        const DefColor* c = colourOf(w[4]);
        if (c == nullptr) return;
        // This check is what makes the unchecked write in `paint` valid here. No budget is spent,
        // as one line paints at most one cell.
        if (!def_.model.inside(x, y, z)) {
            lineMessage("vox fuera de la grilla");
            return;
        }
        paint(x, y, z, *c);
    }

    // Whether a filled voxel lies within two cells of the point.
    bool touches(const glm::vec3& p) const {
        // `floor` and not a plain cast, which would round -0.5 up to cell 0 instead of -1.
        // `readPoint` has limited the coordinates to 4096 either way, so they fit an int. The
        // search covers 5 x 5 x 5 cells and can reach past the grid, so `solidAt` has to accept
        // such coordinates.
        const glm::ivec3 cell(std::floor(p.x), std::floor(p.y), std::floor(p.z));
        for (int z = cell.z - 2; z <= cell.z + 2; ++z)
            for (int y = cell.y - 2; y <= cell.y + 2; ++y)
                for (int x = cell.x - 2; x <= cell.x + 2; ++x)
                    if (def_.model.solidAt(x, y, z)) return true;
        return false;
    }
    void touchCheck(const char* key, const glm::vec3& p) {
        if (!touches(p)) message(std::string(key) + " no toca el arma (no hay voxels a 2 de distancia)");
    }

    // Checks that need the complete file. False means the definition cannot be used; the remaining
    // problems are only messages. An empty model still returns true, and the registry drops it by
    // its `voxelCount`.
    bool finish() {
        if (!hasSize_) {
            message("el archivo no tiene 'size'");
            return false;
        }
        def_.voxelCount = def_.model.countSolid();
        if (def_.voxelCount == 0) message("el modelo no tiene ningun voxel");
        const float edge = def_.model.voxelSize;
        // An edge outside this range is reported but kept if it is positive: 0.1 gives a message
        // and passes, -0.01 gives the message and fails.
        if (!(edge >= 0.002f && edge <= 0.05f)) {
            char text[96];
            std::snprintf(text, sizeof text, "voxel raro (%f m): lo normal es 0.006 a 0.012", double(edge));
            message(text);
            // A grid without extent cannot be drawn, placed or given a body.
            if (!(edge > 0.0f)) return false;
        }
        // Accessories need a grid and a positive voxel size, but the grip and muzzle checks below
        // are not applied to them.
        if (isAccessory_) return true;
        if (!def_.hasPoint[DefGripRight]) {
            message("falta grip_right (empuñadura): la mano derecha no sabe donde ir");
        } else {
            touchCheck("grip_right", def_.grip_right);
        }
        if (def_.hasPoint[DefGripLeft]) touchCheck("grip_left", def_.grip_left);
        // The barrel points to z = 0, so a muzzle beyond the first 35% of the length suggests a
        // model drawn backwards. With nz = 100, z = 40 is reported and z = 30 is not.
        if (def_.hasPoint[DefMuzzle] && def_.muzzle.z > 0.35f * float(def_.model.nz))
            message("muzzle lejos de z = 0: el caño tiene que apuntar hacia z = 0");
        return true;
    }

    // Belongs to the caller and is filled in place, so after a failed parse it still holds the
    // messages and the fields read so far.
    WeaponDef& def_;
    // Built from `def_.messages`, so it must stay declared after `def_`: members are initialised
    // in declaration order.
    ProblemLines problems_{def_.messages, kMaxDefMessages};
    bool isAccessory_ = false;
    int line_ = 0;
    bool hasSize_ = false;
    float noise_ = 0.05f;
    int64_t work_ = 0;
    bool budgetReported_ = false;
    std::map<std::string, DefColor> colours_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Small helpers
// ---------------------------------------------------------------------------
std::string lowerCased(std::string_view text) {
    // Changes only the ASCII letters, independent of the locale; the bytes of UTF-8 characters
    // pass through unchanged.
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Accepts English and Spanish words. "metal" has no line of its own: it gets 12 like any unknown
// word, without a message.
uint8_t materialFromName(std::string_view name) {
    const std::string n = lowerCased(name);
    if (n == "wood" || n == "madera") return 11;
    if (n == "cloth" || n == "tela" || n == "rubber" || n == "goma") return 8;
    if (n == "glass" || n == "vidrio" || n == "lens" || n == "lente") return 27;
    return 12;
}

glm::vec3 defaultAdsPoint(const VoxelModel& m) {
    // Looks for the sight in the layers from 35% to 90% of the length, which leaves out the muzzle
    // end and the very back. With nz = 30 these are layers 10 to 27.
    const int a = int(std::floor(0.35 * m.nz));
    const int b = std::max(int(std::floor(0.9 * m.nz)), a);
    int top = -1, topLayer = -1;
    // Each layer is searched from the top down, only through rows above the best one so far, so
    // `top` can only rise and ends as the highest filled row in the range.
    for (int z = a; z <= b && z < m.nz; ++z)
        for (int y = m.ny - 1; y > top; --y) {
            bool filled = false;
            for (int x = 0; x < m.nx && !filled; ++x) filled = m.solidAt(x, y, z);
            if (filled) {
                top = y;
                topLayer = z;
                break;
            }
        }
    // Nothing filled in those layers: use the middle of the length at the bottom of the grid.
    if (top < 0) return glm::vec3(float(m.nx) / 2.0f, 0.0f, float(m.nz / 2) + 0.5f);
    int layer = topLayer;
    // Searches the same row from the back, so the point sits at its rearmost filled layer.
    // `topLayer` itself qualifies, so a layer is found.
    for (int z = std::min(b, m.nz - 1); z >= a; --z) {
        bool filled = false;
        for (int x = 0; x < m.nx && !filled; ++x) filled = m.solidAt(x, top, z);
        if (filled) {
            layer = z;
            break;
        }
    }
    // `top + 1` is the upper face of that voxel and the 0.5 centres the point in its layer. With
    // nx = 9, top = 12 and layer = 20 the result is (4.5, 13, 20.5).
    return glm::vec3(float(m.nx) / 2.0f, float(top + 1), float(layer) + 0.5f);
}

// ---------------------------------------------------------------------------
// WeaponDef lookups of extra keys
// ---------------------------------------------------------------------------
const std::string* WeaponDef::findValue(std::string_view k) const {
    // The first of several equal keys wins here, while a repeated built-in key keeps the last.
    // Stored keys are lower case, so `k` must be too. The pointer refers into `extras` and is good
    // only while that list is unchanged.
    for (const auto& [key, value] : extras)
        if (key == k) return &value;
    return nullptr;
}

float WeaponDef::number(std::string_view k, float fallback) const {
    const std::string* value = findValue(k);
    // The fallback is for an absent key only. A value that is present but holds no number gives 0,
    // and "12 mm" gives 12, since `strtod` stops at the first character it cannot use.
    if (value == nullptr) return fallback;
    const double v = std::strtod(value->c_str(), nullptr);
    return std::isfinite(v) && std::fabs(v) <= 3.0e38 ? float(v) : 0.0f;
}

bool WeaponDef::point(std::string_view k, glm::vec3& out) const {
    // Follows the rules of `readPoint`: `out` is unchanged when the key is absent or malformed.
    const std::string* value = findValue(k);
    return value != nullptr && readPoint(words(*value), out);
}

// An index out of range is pulled to the nearest end, so -1 returns `grip_right`.
const glm::vec3& WeaponDef::pointAt(int which) const { return this->*kPointFields[std::clamp(which, 0, kDefPointCount - 1)]; }

// ---------------------------------------------------------------------------
// Parsing
// ---------------------------------------------------------------------------
// The words definition files name the built-in weapons by, in id order.
const std::array<const char*, kBuiltInWeaponCount> kBuiltInWeaponKeys = {
    "pistol",  "shotgun",  "rifle",   "sniper",   "launcher", "flamer",      "katana",  "chainsaw",
    "bat",     "hammer",   "double",  "minigun",  "crossbow", "molotov",     "harpoon", "knives",
    "mine",    "railgun",  "sawblade", "singularity", "freezer", "physgun",  "fists",   "rpg",
    "javelin", "spear",    "spray",   "lasso",    "sling",    "machete",
};

// The position in `kBuiltInWeaponKeys` is the id, so "rifle" gives 2 and reordering that table
// would renumber weapons. The comparison is exact; callers lower the text first.
int builtInWeaponId(std::string_view key) {
    for (int id = 0; id < kBuiltInWeaponCount; ++id)
        if (key == kBuiltInWeaponKeys[size_t(id)]) return id;
    return -1;
}

bool parseWeaponDefText(std::string_view text, WeaponDef& def, bool isAccessory) {
    // A fresh parser per text, so colours, noise and the drawing budget do not carry over from one
    // file to the next.
    return Parser(def, isAccessory).run(text);
}

bool parseWeaponDef(const std::string& path, WeaponDef& def, bool isAccessory) {
    // Set before opening, so the path is known even when the file cannot be read.
    def.path = path;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    // Fails without adding a message, unlike the size limit below.
    if (file == nullptr) return false;
    std::string text;
    char buffer[1 << 16];
    size_t got = 0;
    bool tooBig = false;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        // Tested before appending, so the text in memory does not grow past the limit, however
        // long the file is.
        if (text.size() + got > kMaxDefFileBytes) {
            tooBig = true;
            break;
        }
        text.append(buffer, got);
    }
    // Closed here, before the two ways out, so the size failure does not leak the handle.
    std::fclose(file);
    if (tooBig) {
        def.messages.push_back("archivo demasiado grande (mas de 4 MB), no se lee");
        return false;
    }
    return parseWeaponDefText(text, def, isAccessory);
}
