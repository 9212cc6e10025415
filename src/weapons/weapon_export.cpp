// Export of weapon models as definition files ("--exportguns FOLDER"): a
// palette of the model's colours, its points and the boxes that cover it, in
// the format the registry reads back.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include <glm/geometric.hpp>

#include "app/text_files.h"
#include "voxel/WeaponModels.h"
#include "weapons/WeaponDefs.h"
#include "world/WorldRules.h"

namespace {

// A distance in RGB with channels 0..1. For a change in a single channel, 17 steps of 255 (0.067)
// still match and 18 (0.071) do not.
constexpr float kSameColour = 0.07f;
constexpr std::string_view kColourLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// `first` is what new voxels are compared with and does not move; `sum` and `count` give the mean
// that is written. Comparing with a running mean would let an entry drift along a gradient.
struct PaletteEntry {
    uint8_t material = 0;
    glm::vec3 first{0.0f};
    glm::vec3 sum{0.0f};
    int count = 0;
};

// Letters first, then a letter with a number: 0 is "A", 51 is "z", 52 is "A1" and 104 is "A2". IDs
// stay distinct and hold no blanks, which the parser needs to read them as one word.
std::string colourId(size_t i) {
    std::string id(1, kColourLetters[i % kColourLetters.size()]);
    if (i >= kColourLetters.size()) id += std::to_string(i / kColourLetters.size());
    return id;
}

// The reverse of `materialFromName`, and the two must change together. A material without a word
// here is written as "metal" and reads back as 12.
const char* materialWord(uint8_t material) {
    switch (material) {
        case 11: return "wood";
        case 8: return "cloth";
        case 27: return "glass";
        default: return "metal";
    }
}

void appendf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void appendf(std::string& out, const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // `vsnprintf` returns the length the full text would have had, which can exceed the buffer.
    // The cap of 255 keeps the append inside it; longer output is cut, and an error adds nothing.
    if (n > 0) out.append(buffer, size_t(std::min(n, int(sizeof buffer) - 1)));
}

}  // namespace

std::string weaponFileText(const VoxelModel& m, std::string_view key, const glm::vec3& gripRight,
                           const glm::vec3& gripLeft, const glm::vec3& magazine) {
    // Palette: each voxel joins the first entry of its material whose first
    // colour is close enough.
    std::vector<PaletteEntry> palette;
    // One palette index per voxel, with -1 for empty cells; the box search below works on this and
    // not on the colours.
    std::vector<int> entryOf(m.voxels.size(), -1);
    for (size_t i = 0; i < m.voxels.size(); ++i) {
        const Voxel& v = m.voxels[i];
        if (!v.solid()) continue;
        const glm::vec3 c = glm::vec3(v.r, v.g, v.b) / 255.0f;
        int entry = -1;
        for (size_t e = 0; e < palette.size() && entry < 0; ++e)
            if (palette[e].material == v.material && glm::distance(palette[e].first, c) <= kSameColour) entry = int(e);
        if (entry < 0) {
            entry = int(palette.size());
            // The sum starts at zero because the voxel that creates the entry is added just below
            // like any other. An entry thus has a count of at least 1, and the mean can divide by
            // it.
            palette.push_back({v.material, c, glm::vec3(0.0f), 0});
        }
        palette[size_t(entry)].sum += c;
        palette[size_t(entry)].count += 1;
        entryOf[i] = entry;
    }

    std::string out;
    out += "slot = ";
    out += key;
    // The parser refuses drawing before `size` and colours before their `color` line, so the file
    // has to keep this order: size, palette, then boxes.
    appendf(out, "\nvoxel = %.4f\nsize = %d %d %d\n\n", double(m.voxelSize), m.nx, m.ny, m.nz);
    for (size_t e = 0; e < palette.size(); ++e) {
        const glm::vec3 mean = palette[e].sum / float(palette[e].count);
        appendf(out, "color %s %s %.2f %.2f %.2f\n", colourId(e).c_str(), materialWord(palette[e].material),
                double(mean.r), double(mean.g), double(mean.b));
    }
    const glm::vec3 ads = defaultAdsPoint(m);
    appendf(out, "\ngrip_right = %.1f %.1f %.1f\ngrip_left = %.1f %.1f %.1f\nmagazine = %.1f %.1f %.1f\n",
            double(gripRight.x), double(gripRight.y), double(gripRight.z), double(gripLeft.x), double(gripLeft.y),
            double(gripLeft.z), double(magazine.x), double(magazine.y), double(magazine.z));
    appendf(out, "ads = %.1f %.1f %.1f\n\n", double(ads.x), double(ads.y), double(ads.z));

    // Greedy boxes of one entry each: a run along x, grown along y, then z.
    std::vector<bool> covered(m.voxels.size(), false);
    // True for a voxel of this entry that no earlier box has taken. Each caller checks the upper
    // grid limit before asking.
    const auto free = [&](int x, int y, int z, int entry) {
        const size_t i = size_t(m.index(x, y, z));
        return entryOf[i] == entry && !covered[i];
    };
    // Cells earlier in the scan are empty or already covered when a new box starts, so it needs to
    // grow only towards higher x, y and z.
    for (int z = 0; z < m.nz; ++z)
        for (int y = 0; y < m.ny; ++y)
            for (int x = 0; x < m.nx; ++x) {
                const int entry = entryOf[size_t(m.index(x, y, z))];
                if (entry < 0 || !free(x, y, z, entry)) continue;
                int x1 = x, y1 = y, z1 = z;
                while (x1 + 1 < m.nx && free(x1 + 1, y, z, entry)) ++x1;
                // Captures `x1` by reference after the run along x is complete, so a row is
                // accepted only if it is free over the full width.
                const auto rowFree = [&](int yy, int zz) {
                    for (int xx = x; xx <= x1; ++xx)
                        if (!free(xx, yy, zz, entry)) return false;
                    return true;
                };
                while (y1 + 1 < m.ny && rowFree(y1 + 1, z)) ++y1;
                // `y1` is final by now, so a layer must match the whole rectangle. A uniform 4 x 2
                // x 3 block at the origin grows to x1 = 3, y1 = 1, z1 = 2 and becomes the single
                // line "box 0 0 0 3 1 2 A".
                const auto layerFree = [&](int zz) {
                    for (int yy = y; yy <= y1; ++yy)
                        if (!rowFree(yy, zz)) return false;
                    return true;
                };
                while (z1 + 1 < m.nz && layerFree(z1 + 1)) ++z1;
                // Marks the cells so that the scan passes over them and boxes do not overlap.
                for (int zz = z; zz <= z1; ++zz)
                    for (int yy = y; yy <= y1; ++yy)
                        for (int xx = x; xx <= x1; ++xx) covered[size_t(m.index(xx, yy, zz))] = true;
                appendf(out, "box %d %d %d %d %d %d %s\n", x, y, z, x1, y1, z1, colourId(size_t(entry)).c_str());
            }
    return out;
}

bool exportWeaponFile(const std::string& path, int id, const glm::vec3& gripRight, const glm::vec3& gripLeft,
                      const glm::vec3& magazine) {
    VoxelModel model;
    buildWeaponTypeModel(model, id);
    // An id without a filled voxel counts as a failure and no writer is opened for it.
    if (model.countSolid() == 0) return false;
    const std::string text = weaponFileText(model, weaponKeyName(id), gripRight, gripLeft, magazine);
    AtomicFileWriter writer(path);
    if (!writer.open()) return false;
    // A short write returns before `commit`, so incomplete text is not committed.
    if (std::fwrite(text.data(), 1, text.size(), writer.stream()) != text.size()) return false;
    return writer.commit();
}

int runWeaponExport(const std::string& folder) {
    std::error_code ec;
    // The overload with an error code does not throw, so the loop still runs.
    std::filesystem::create_directories(folder, ec);  // a failure shows as ERROR lines below
    loadWeaponDefs(false);
    bool allWritten = true;
    // Covers the built-in ids; weapons added by definition files are not exported.
    for (int id = 0; id < kBuiltInWeaponCount; ++id) {
        glm::vec3 gripRight, gripLeft, magazine;
        weaponGripPoints(id, gripRight, gripLeft, magazine);
        const std::string path = folder + "/" + weaponKeyName(id) + ".txt";
        const bool ok = exportWeaponFile(path, id, gripRight, gripLeft, magazine);
        allWritten = allWritten && ok;
        std::printf("%s %s\n", ok ? "ok" : "ERROR", path.c_str());
    }
    std::fflush(stdout);
    // A file that was not written goes on to the next weapon, but the tool does
    // not end as if it had exported everything: a caller sees the failure.
    return allWritten ? 0 : 1;
}
