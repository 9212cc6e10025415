// Map files: the tables of words a map file uses, the reader and writer of
// the text format, the file name made from a map's name and the listing of the
// map files of a folder (the whole map list is in workshop_maps.cpp).
#include "editors/maps/MapDoc.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>

#include "app/shown_text.h"
#include "app/text_files.h"

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------
namespace {

// The building materials and then the grounds: one list for key lookups, so
// "concrete" always gives the building material's row.
constexpr MapMaterial kMaterialRows[] = {
    {MatBrick, "brick", "Ladrillo"},     {MatConcrete, "concrete", "Concreto"}, {MatPlaster, "plaster", "Yeso"},
    {MatWood, "wood", "Madera"},         {MatMetal, "metal", "Metal"},          {MatStone, "stone", "Piedra"},
    {MatGlass, "glass", "Vidrio"},       {MatTile, "tile", "Cerámica"},
    {MatGrass, "grass", "Pasto"},        {MatSand, "sand", "Arena"},            {MatDirt, "dirt", "Tierra"},
    {MatAsphalt, "asphalt", "Asfalto"},  {MatConcrete, "concrete", "Concreto"}, {MatWhiteFloor, "floor", "Piso blanco"},
};
// The split point of the table: mapMaterials() takes the rows before it and mapGrounds() the rest.
// A building material added to the first group must raise it too, or the last of that group would
// be offered as a ground.
constexpr size_t kBuildingRows = 8;

// A row's position is the number kept in MapElement::key, both when a file is read and when it is
// written. Keys and labels must therefore stay in step, and reordering rows changes the meaning of
// keys already held in memory.
constexpr const char* kPropKeys[] = {"barrel", "crate", "car", "palm", "tree", "lamp"};
constexpr const char* kPropLabels[] = {"Barril explosivo", "Caja", "Auto", "Palmera", "Árbol", "Farol"};
constexpr const char* kSpawnKeys[] = {"player", "civil", "zombie", "soldier", "hostile"};
constexpr const char* kSpawnLabels[] = {"Jugador (inicio)", "Civil", "Zombie", "Soldado", "Hostil armado"};

// An index outside the table gives the nearest end row instead of reading past the array: with the
// six props, -1 gives "barrel" and 9 gives "lamp".
template <size_t N>
const char* clampedRow(const char* const (&rows)[N], int32_t index) {
    return rows[size_t(std::clamp<int32_t>(index, 0, int32_t(N) - 1))];
}

// An unknown or empty word gives row 0, so a prop line with an unlisted word becomes a barrel and
// such a spawn line a player start.
template <size_t N>
int32_t rowIndex(const char* const (&rows)[N], std::string_view word) {
    for (size_t i = 0; i < N; ++i) {
        if (word == rows[i]) return int32_t(i);
    }
    return 0;
}

}  // namespace

std::span<const MapMaterial> mapMaterials() { return std::span(kMaterialRows).first(kBuildingRows); }
std::span<const MapMaterial> mapGrounds() { return std::span(kMaterialRows).subspan(kBuildingRows); }

// The first matching row wins and the match is exact, case included. Callers choose the fallback,
// which is how a wall and a slab with the same unknown word get different materials.
uint8_t materialFromKey(std::string_view key, uint8_t fallback) {
    for (const MapMaterial& row : kMaterialRows) {
        if (key == row.key) return row.material;
    }
    return fallback;
}

// The inverse of materialFromKey. A value with no row is written as "brick", so the word put in a
// file is one that the reader knows.
const char* materialKey(uint8_t material) {
    for (const MapMaterial& row : kMaterialRows) {
        if (row.material == material) return row.key;
    }
    return "brick";
}

const char* propKey(int32_t kind) { return clampedRow(kPropKeys, kind); }
const char* propLabel(int32_t kind) { return clampedRow(kPropLabels, kind); }
const char* spawnKey(int32_t kind) { return clampedRow(kSpawnKeys, kind); }
const char* spawnLabel(int32_t kind) { return clampedRow(kSpawnLabels, kind); }

// The end is trimmed first and bounds the second loop, so text made only of blanks comes out
// empty. Line breaks are removed at the end only; at the start just spaces and tabs go.
std::string trimText(std::string_view text) {
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\t' || text[end - 1] == '\r' || text[end - 1] == '\n'))
        --end;
    size_t start = 0;
    while (start < end && (text[start] == ' ' || text[start] == '\t')) ++start;
    return std::string(text.substr(start, end - start));
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// The words are views into the caller's line, not copies, so that text must outlive them. Runs of
// blanks count as one separator, and a blank line gives an empty list.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i])) ++i;
        const size_t start = i;
        while (i < line.size() && !isBlank(line[i])) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// The two failures are kept apart because props and spawns treat them differently: a malformed
// value ends the reading of the line, while one that is not finite drops it.
enum class Number { Read, Malformed, NotFinite };

// A whole word as a decimal number.
Number readNumber(std::string_view word, float& value) {
    // strtod needs a terminated string, and a view into the middle of a line has no terminator of
    // its own.
    const std::string text(word);
    char* end = nullptr;
    const double parsed = std::strtod(text.c_str(), &end);
    // The whole word must be used up, so "1.5x" is malformed rather than 1.5. The value is left
    // untouched on either failure.
    if (end == text.c_str() || *end != '\0') return Number::Malformed;
    // strtod accepts "inf" and "nan", and a word such as 1e39 is a finite double that no float can
    // hold. Both are caught before the narrowing below.
    if (!std::isfinite(parsed) || std::fabs(parsed) > double(std::numeric_limits<float>::max()))
        return Number::NotFinite;
    value = float(parsed);
    return Number::Read;
}

// A header's number; anything that is not a finite number reads as 0.
float headerNumber(const std::string& value) {
    // Looser than readNumber: text after the number is ignored, so "160 m" reads as 160. The clamp
    // comes before the conversion to float, which keeps the result finite.
    char* end = nullptr;
    const double parsed = std::strtod(value.c_str(), &end);
    if (end == value.c_str() || !std::isfinite(parsed)) return 0.0f;
    return float(std::clamp(parsed, -1e9, 1e9));
}

// The position in this list becomes MapElement::kind and is then compared with the MapElementKind
// values, so the order here must match theirs.
constexpr const char* kElementWords[] = {"wall", "slab", "road", "hole", "stairs", "prop", "spawn"};

int32_t elementKind(std::string_view word) {
    for (size_t i = 0; i < std::size(kElementWords); ++i) {
        if (word == kElementWords[i]) return int32_t(i);
    }
    return -1;
}

// An element line; false when the line is dropped.
bool readElement(const std::vector<std::string_view>& words, MapElement& e) {
    if (words.empty()) return false;
    // Starting from a fresh element means that fields the line does not give keep their defaults,
    // whatever the caller passed in.
    e = MapElement{};
    e.kind = elementKind(words[0]);
    if (e.kind < 0) return false;

    // The fields in the writer's order, then the material word.
    std::vector<float*> fields;
    // Each list must match the order in writeElement. A slab gives its two corners first and its
    // height above ground (a.y) after them; walls and stairs give one y only, which is copied to
    // the far end below.
    switch (e.kind) {
        case MapElementKind::Wall:
        case MapElementKind::Stairs:
            fields = {&e.a.x, &e.a.y, &e.a.z, &e.b.x, &e.b.z, &e.height, &e.thickness};
            break;
        case MapElementKind::Slab: fields = {&e.a.x, &e.a.z, &e.b.x, &e.b.z, &e.a.y, &e.height}; break;
        case MapElementKind::Road: fields = {&e.a.x, &e.a.z, &e.b.x, &e.b.z, &e.thickness}; break;
        case MapElementKind::Hole: fields = {&e.a.x, &e.a.y, &e.a.z, &e.b.x, &e.b.y, &e.b.z}; break;
        default: fields = {&e.a.x, &e.a.y, &e.a.z, &e.yaw}; break;
    }

    if (e.kind == MapElementKind::Prop || e.kind == MapElementKind::Spawn) {
        // Props and people keep what was read before a missing or malformed value.
        const std::string_view word = words.size() > 1 ? words[1] : std::string_view();
        e.key = e.kind == MapElementKind::Prop ? rowIndex(kPropKeys, word) : rowIndex(kSpawnKeys, word);
        // Numbers start at the third word, after the kind and the key. "prop crate 4 0 x 90" sets
        // a.x to 4 and a.y to 0, stops at "x", and leaves a.z and yaw at their defaults.
        for (size_t i = 0; i < fields.size() && i + 2 < words.size(); ++i) {
            const Number read = readNumber(words[i + 2], *fields[i]);
            if (read == Number::NotFinite) return false;
            if (read == Number::Malformed) break;
        }
        return true;
    }

    // The other kinds need every number: one missing or bad value drops the whole line, as half a
    // wall has no sensible shape.
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i + 1 >= words.size() || readNumber(words[i + 1], *fields[i]) != Number::Read) return false;
    }
    const bool hasMaterial = e.kind != MapElementKind::Road && e.kind != MapElementKind::Hole;
    // The material word follows the last number and is required. A slab has six numbers, so its
    // line needs at least eight words; words beyond those are ignored.
    if (hasMaterial && fields.size() + 1 >= words.size()) return false;
    const std::string_view materialWord = hasMaterial ? words[fields.size() + 1] : std::string_view();
    switch (e.kind) {
        case MapElementKind::Wall: e.material = materialFromKey(materialWord, MatBrick); break;
        case MapElementKind::Slab:
        case MapElementKind::Stairs: e.material = materialFromKey(materialWord, MatConcrete); break;
        case MapElementKind::Road: e.material = MatAsphalt; break;
        default: break;
    }
    // These kinds lie at one base height, so the far end takes the y of the near one. A hole is a
    // box with two heights of its own, both read from the line.
    if (e.kind != MapElementKind::Hole) e.b.y = e.a.y;
    return true;
}

// Unknown keys are ignored, and a repeated key replaces the earlier value. Numbers are clamped
// rather than refused: a size that is not a number reads as 0 and so becomes 40, and an hour of 24
// becomes 23.99.
void readHeader(MapDoc& doc, const std::string& key, const std::string& value) {
    if (key == "name") {
        doc.name = value;
    } else if (key == "size") {
        doc.size = std::clamp(headerNumber(value), 40.0f, 320.0f);
    } else if (key == "ground") {
        doc.ground = materialFromKey(value, MatGrass);
    } else if (key == "hour") {
        doc.hour = std::clamp(headerNumber(value), 0.0f, 23.99f);
    } else if (key == "desc") {
        // Turns the two characters backslash and n back into a line break, undoing what save does.
        // A backslash before anything else is kept as it stands.
        std::string text;
        for (size_t i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == 'n') {
                text.push_back('\n');
                ++i;
            } else {
                text.push_back(value[i]);
            }
        }
        doc.description = std::move(text);
    } else if (key == "workshop") {
        const std::vector<std::string_view> words = splitWords(value);
        if (!words.empty()) parseDecimalWord(words[0], doc.workshopItem);
        if (words.size() > 1) parseDecimalWord(words[1], doc.workshopOwner);
    }
}

// Opens a map file for reading: only a regular file no larger than the cap. A
// FIFO or device is never opened blocking, so a hostile name cannot hang the list.
std::FILE* openMapFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat info {};
    // The check is made on the open descriptor, not on the path, so the file examined is the very
    // one that will be read even if the name is changed meanwhile.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    if (uint64_t(info.st_size) > kMaxMapFileBytes) {
        std::fprintf(stderr, "map file %s is larger than %llu bytes; not read\n", escapedText(path).c_str(),
                     static_cast<unsigned long long>(kMaxMapFileBytes));
        ::close(fd);
        return nullptr;
    }
    // On success the stream owns the descriptor and the caller's fclose closes both; on failure it
    // is still ours to close.
    std::FILE* file = fdopen(fd, "r");
    if (file == nullptr) ::close(fd);
    return file;
}

// Holds every element to the map and cuts the list where painting it would
// cost more than a map may: a few kilobytes of lines must not keep the game
// busy for minutes, nor its meshes fill the memory.
void boundMapWork(MapDoc& doc, const std::string& path) {
    const MapGrid grid = mapGridFor(doc.size);
    const uint64_t maxCells = kMapPaintFactor * grid.cells();
    std::vector<MapElement> clamped;
    clamped.reserve(doc.elements.size());
    for (MapElement e : doc.elements)
        if (clampMapElement(grid, e)) clamped.push_back(e);
    // Worked out from the whole clamped list before any cut, so each element's cost is measured
    // against the same row.
    const int32_t openFrom = mapOpenRow(grid, clamped);
    uint64_t cells = 0, faces = 0;
    std::vector<MapElement> kept;
    kept.reserve(clamped.size());
    for (size_t i = 0; i < clamped.size(); ++i) {
        const MapElement& e = clamped[i];
        const MapElementCost cost = mapElementCost(grid, e, openFrom);
        // The test comes before the element is added, so a total exactly at the limit is kept. The
        // first element that does not fit ends the list, even if later ones are small: with a
        // limit of 100 cells, costs of 60, 50 and 10 keep only the first.
        if (cells + cost.cells > maxCells || faces + cost.faces > kMaxMapFaces) {
            std::fprintf(stderr,
                         "map file %s: its elements would paint more than %llu times the map's cells or show more "
                         "than %llu faces; only the first %zu of %zu are read\n",
                         escapedText(path).c_str(), static_cast<unsigned long long>(kMapPaintFactor),
                         static_cast<unsigned long long>(kMaxMapFaces), i, clamped.size());
            break;
        }
        cells += cost.cells;
        faces += cost.faces;
        kept.push_back(e);
    }
    doc.elements = std::move(kept);
}

}  // namespace

// Everything is read into a local document that replaces this one at the end, so a file that
// cannot be opened leaves the current map as it was. Bad lines are dropped without failing the
// load.
bool MapDoc::load(const std::string& filePath) {
    std::FILE* file = openMapFile(filePath);
    if (file == nullptr) return false;
    MapDoc doc;
    doc.path = filePath;
    LineReader reader(file, kMaxMapLineBytes);
    std::string_view raw;
    bool overlong = false;
    while (reader.next(raw, overlong)) {
        // A line over the limit is skipped whole: its tail never becomes a line of its own.
        if (overlong) continue;
        const std::string line = trimText(raw);
        if (line.empty() || line[0] == '#') continue;
        const size_t equals = line.find('=');
        const std::string_view first = std::string_view(line).substr(0, line.find_first_of(" \t="));
        // A known element word decides first, even if the line has an equals sign. A line with
        // neither also goes to readElement, which drops it. Headers split at the first equals
        // sign, so "name = a=b" gives the name "a=b".
        if (elementKind(first) >= 0 || equals == std::string::npos) {
            MapElement element;
            if (readElement(splitWords(line), element) && doc.elements.size() < kMaxMapElements)
                doc.elements.push_back(element);
        } else {
            readHeader(doc, trimText(std::string_view(line).substr(0, equals)),
                       trimText(std::string_view(line).substr(equals + 1)));
        }
    }
    std::fclose(file);
    // Must wait until all lines are read: the grid depends on the size header, which may come
    // after elements.
    boundMapWork(doc, filePath);
    *this = std::move(doc);
    return true;
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------
namespace {

// A header value on one line: line breaks in a name would start lines of their own.
std::string oneLine(const std::string& text) {
    std::string out = text;
    std::replace(out.begin(), out.end(), '\n', ' ');
    std::replace(out.begin(), out.end(), '\r', ' ');
    return out;
}

// The counterpart of readElement, so a change of field order must be made in both. Coordinates
// keep two decimals: 1.237 is written as 1.24 and reads back as that.
void writeElement(std::FILE* f, const MapElement& e) {
    const glm::vec3& a = e.a;
    const glm::vec3& b = e.b;
    switch (e.kind) {
        case MapElementKind::Wall:
            std::fprintf(f, "wall %.2f %.2f %.2f %.2f %.2f %.2f %.2f %s\n", a.x, a.y, a.z, b.x, b.z, e.height,
                         e.thickness, materialKey(uint8_t(e.material)));
            break;
        case MapElementKind::Slab:
            std::fprintf(f, "slab %.2f %.2f %.2f %.2f %.2f %.2f %s\n", a.x, a.z, b.x, b.z, a.y, e.height,
                         materialKey(uint8_t(e.material)));
            break;
        case MapElementKind::Road:
            std::fprintf(f, "road %.2f %.2f %.2f %.2f %.2f\n", a.x, a.z, b.x, b.z, e.thickness);
            break;
        case MapElementKind::Hole:
            std::fprintf(f, "hole %.2f %.2f %.2f %.2f %.2f %.2f\n", a.x, a.y, a.z, b.x, b.y, b.z);
            break;
        case MapElementKind::Stairs:
            std::fprintf(f, "stairs %.2f %.2f %.2f %.2f %.2f %.2f %.2f %s\n", a.x, a.y, a.z, b.x, b.z, e.height,
                         e.thickness, materialKey(uint8_t(e.material)));
            break;
        case MapElementKind::Prop:
            std::fprintf(f, "prop %s %.2f %.2f %.2f %.2f\n", propKey(e.key), a.x, a.y, a.z, e.yaw);
            break;
        case MapElementKind::Spawn:
            std::fprintf(f, "spawn %s %.2f %.2f %.2f %.2f\n", spawnKey(e.key), a.x, a.y, a.z, e.yaw);
            break;
        default: break;
    }
}

}  // namespace

bool MapDoc::save(const std::string& filePath) const {
    // The text goes to the writer's stream, and the result of commit at the end is the result of
    // the save.
    AtomicFileWriter writer(filePath);
    if (!writer.open()) return false;
    std::FILE* f = writer.stream();
    std::fprintf(f, "name = %s\nsize = %.0f\nground = %s\nhour = %.2f\n", oneLine(name).c_str(), size,
                 materialKey(ground), hour);
    if (!description.empty()) {
        std::string escaped;
        for (char c : description) {
            if (c == '\n') {
                escaped += "\\n";
            } else if (c != '\r') {
                escaped.push_back(c);
            }
        }
        std::fprintf(f, "desc = %s\n", escaped.c_str());
    }
    // Zero means no Workshop item. The line is then left out, and a later load keeps the default
    // ids.
    if (workshopItem != 0) {
        std::fprintf(f, "workshop = %llu %llu\n", static_cast<unsigned long long>(workshopItem),
                     static_cast<unsigned long long>(workshopOwner));
    }
    std::fputc('\n', f);
    for (const MapElement& element : elements) writeElement(f, element);
    return writer.commit();
}

// ---------------------------------------------------------------------------
// File names and the listing
// ---------------------------------------------------------------------------
std::string mapFileName(const MapDoc& doc) {
    // Capitals become lower case, and each run of other bytes becomes one underscore, with none at
    // the start. "Casa del Río 2" gives "casa_del_r_o_2": the two UTF-8 bytes of the accented
    // letter share one underscore. A name with nothing usable gives "mapa".
    std::string stem;
    for (const char c : doc.name) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            stem.push_back(c);
        } else if (c >= 'A' && c <= 'Z') {
            stem.push_back(char(c - 'A' + 'a'));
        } else if (!stem.empty() && stem.back() != '_') {
            stem.push_back('_');
        }
    }
    while (!stem.empty() && stem.back() == '_') stem.pop_back();
    if (stem.size() > 40) stem.resize(40);
    return stem.empty() ? std::string("mapa") : stem;
}

// Tries plaza.txt, then plaza_2.txt and so on, and answers the first name that is free or already
// the document's own file. An empty string means that every number up to 9999 was taken.
std::string mapSavePath(const MapDoc& doc) {
    namespace fs = std::filesystem;
    const std::string stem = mapsFolder() + "/" + mapFileName(doc);
    for (int n = 1; n <= 9999; ++n) {
        const std::string path = n == 1 ? stem + ".txt" : stem + "_" + std::to_string(n) + ".txt";
        std::error_code error;
        // Looks at the entry itself without following links, so a link whose target is gone still
        // counts as a taken name.
        const fs::file_status status = fs::symlink_status(path, error);
        if (!fs::exists(status)) return path;
        // The file the document came from is its own to replace; any other is not.
        if (!doc.path.empty() && fs::is_regular_file(status) && fs::equivalent(path, doc.path, error)) return path;
    }
    return {};
}

// Creating a folder that already exists is not an error, so this can run at each save. A failure
// is not reported here.
std::string mapsFolder() {
    std::error_code error;
    std::filesystem::create_directory(kUserMapsFolder, error);
    return kUserMapsFolder;
}

void addMapFiles(std::vector<MapListEntry>& list, const std::string& folder, bool example) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_directory(folder, error)) return;
    std::vector<std::string> paths;
    // The increment with an error code ends the loop on failure instead of throwing, and the paths
    // found so far are still listed.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        std::error_code typeError;
        if (path.extension() != ".txt" || !it->is_regular_file(typeError)) continue;
        paths.push_back(path.string());
    }
    // Directory order is unspecified; sorting keeps this folder's entries in a stable order, after
    // whatever the list already held.
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        MapDoc doc;
        // The shown name is inside the file, so each map is read in full. One that cannot be
        // opened is left out of the list.
        if (doc.load(path)) list.push_back({path, doc.name, example, false});
    }
}
