// ".tsvox" prop files, prop listing and templates.
//
// File layout (little-endian, no alignment; L = name length):
//   0 "TSVX" | 4 u32 version (1) | 8 u16 L | 10 name bytes | 10+L u8 category |
//   11+L u8 dynamic | 12+L f32 mass | 16+L f32 density | 20+L f32 friction |
//   24+L f32 bounce | 28+L u8 flags (bit 0 destructible, bit 1 explosive) |
//   29+L f32 power | 33+L i32 nx, ny, nz | 45+L f32 voxel size |
//   49+L runs of (u16 count, material, R, G, B) covering the cells in index order.
// The reader treats the file as outside input: every size is checked before use,
// every number is held to the range the editor offers, a model whose surface
// would cost more than kMaxPropFaces faces to mesh is refused, and nothing
// reaches the target prop unless the whole file made sense.
#include "voxel/PropAsset.h"

#include "app/shown_text.h"
#include "app/text_files.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "voxel/PropModels.h"

namespace {

constexpr char kMagic[4] = {'T', 'S', 'V', 'X'};
constexpr uint32_t kVersion = 1;
constexpr size_t kMaxNameBytes = 65535;
constexpr int kMaxCells = 256;     // per axis
constexpr uint32_t kMaxRun = 65535;
constexpr size_t kHeaderFixed = 49; // header bytes besides the name
// No valid file needs more than this many bytes (one 6-byte run per cell of the
// largest grid); anything past it can only be trailing bytes, which are ignored.
constexpr size_t kMaxUsefulBytes = kHeaderFixed + kMaxNameBytes + 6ull * kMaxCells * kMaxCells * kMaxCells;
constexpr size_t kMaxStemBytes = 200;

// ---------------------------------------------------------------------------
// Byte writer and bounded reader
// ---------------------------------------------------------------------------
struct Writer {
    std::vector<uint8_t>& out;
    void bytes(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        out.insert(out.end(), b, b + n);
    }
    void u8(uint8_t v) { out.push_back(v); }
    void u16(uint16_t v) { u8(uint8_t(v)); u8(uint8_t(v >> 8)); }
    void u32(uint32_t v) { for (int i = 0; i < 4; ++i) u8(uint8_t(v >> (8 * i))); }
    void i32(int32_t v) { u32(uint32_t(v)); }
    void f32(float v) { uint32_t bits; std::memcpy(&bits, &v, 4); u32(bits); }
};

// Reads fields in order; a field that would run past the end reads as zero and
// clears `intact`.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool intact = true;

    bool has(size_t n) const { return n <= size - at; }
    uint8_t u8() {
        if (!has(1)) { intact = false; return 0; }
        return data[at++];
    }
    uint16_t u16() {
        if (!has(2)) { intact = false; return 0; }
        const uint16_t v = uint16_t(data[at] | (data[at + 1] << 8));
        at += 2;
        return v;
    }
    uint32_t u32() {
        if (!has(4)) { intact = false; return 0; }
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(data[at + size_t(i)]) << (8 * i);
        at += 4;
        return v;
    }
    int32_t i32() { return int32_t(u32()); }
    float f32() { const uint32_t bits = u32(); float v; std::memcpy(&v, &bits, 4); return v; }
    std::string text(size_t n) {
        if (!has(n)) { intact = false; return std::string(); }
        std::string s(reinterpret_cast<const char*>(data + at), n);
        at += n;
        return s;
    }
};

bool validCount(int32_t n) { return n >= 1 && n <= kMaxCells; }

void fail(const char** why, const char* reason) {
    if (why) *why = reason;
}

// Faces between a solid cell and an empty one or the grid's outside: what the
// mesher makes a quad of. Stops counting past `limit`.
uint64_t exposedFaces(const VoxelModel& m, uint64_t limit) {
    uint64_t faces = 0;
    const auto solid = [&m](int x, int y, int z) { return m.solidAt(x, y, z); };
    for (int z = 0; z < m.nz; ++z) {
        for (int y = 0; y < m.ny; ++y) {
            const Voxel* row = &m.voxels[size_t(m.index(0, y, z))];
            for (int x = 0; x < m.nx; ++x) {
                if (!row[x].solid()) continue;
                faces += uint64_t(!solid(x - 1, y, z)) + uint64_t(!solid(x + 1, y, z)) + uint64_t(!solid(x, y - 1, z)) +
                         uint64_t(!solid(x, y + 1, z)) + uint64_t(!solid(x, y, z - 1)) + uint64_t(!solid(x, y, z + 1));
            }
            if (faces > limit) return faces;
        }
    }
    return faces;
}

} // namespace

// ---------------------------------------------------------------------------
// Derived values
// ---------------------------------------------------------------------------
float PropAsset::resolvedMass() const {
    if (mass > 0.0f) return mass;
    const float s = model.voxelSize;
    return std::max(density * float(model.countSolid()) * s * s * s, 0.05f);
}

VoxelModel PropAsset::trimmedModel() const {
    VoxelModel out;
    out.voxelSize = model.voxelSize;
    int lo[3] = {model.nx, model.ny, model.nz}, hi[3] = {-1, -1, -1};
    for (int z = 0; z < model.nz; ++z)
        for (int y = 0; y < model.ny; ++y)
            for (int x = 0; x < model.nx; ++x) {
                if (!model.voxels[size_t(model.index(x, y, z))].solid()) continue;
                const int c[3] = {x, y, z};
                for (int i = 0; i < 3; ++i) {
                    lo[i] = std::min(lo[i], c[i]);
                    hi[i] = std::max(hi[i], c[i]);
                }
            }
    if (hi[0] < 0) {
        out.init(1, 1, 1);
        return out;
    }
    out.init(hi[0] - lo[0] + 1, hi[1] - lo[1] + 1, hi[2] - lo[2] + 1);
    for (int z = 0; z < out.nz; ++z)
        for (int y = 0; y < out.ny; ++y)
            for (int x = 0; x < out.nx; ++x)
                out.voxels[size_t(out.index(x, y, z))] =
                    model.voxels[size_t(model.index(x + lo[0], y + lo[1], z + lo[2]))];
    return out;
}

// ---------------------------------------------------------------------------
// File names
// ---------------------------------------------------------------------------
std::string propFileStem(const std::string& name) {
    std::string stem;
    stem.reserve(name.size());
    for (const char ch : name) {
        const unsigned char c = static_cast<unsigned char>(ch);
        const bool refused = c < 0x20 || c == 0x7F || std::strchr("/\\:*?\"<>|", ch) != nullptr;
        stem.push_back(refused ? '_' : ch);
    }
    // No hidden files, no "." or "..", no names that start with a space.
    const size_t first = stem.find_first_not_of(". ");
    stem.erase(0, first == std::string::npos ? stem.size() : first);
    if (stem.size() > kMaxStemBytes) {
        size_t cut = kMaxStemBytes;
        // Do not split a UTF-8 sequence: back up over continuation bytes.
        while (cut > 0 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80) --cut;
        stem.resize(cut);
    }
    while (!stem.empty() && (stem.back() == ' ' || stem.back() == '.')) stem.pop_back();
    if (stem.empty()) stem = "_";
    return stem;
}

std::string propModelPath(const std::string& modelsDir, const std::string& name) {
    return modelsDir + "/" + propFileStem(name) + ".tsvox";
}

// ---------------------------------------------------------------------------
// Encoding and decoding
// ---------------------------------------------------------------------------
std::vector<uint8_t> encodePropAsset(const PropAsset& prop) {
    std::vector<uint8_t> out;
    const size_t nameLen = std::min(prop.name.size(), kMaxNameBytes);
    out.reserve(kHeaderFixed + nameLen + 64);
    Writer w{out};
    w.bytes(kMagic, 4);
    w.u32(kVersion);
    w.u16(uint16_t(nameLen));
    w.bytes(prop.name.data(), nameLen);
    w.u8(prop.category);
    w.u8(prop.dynamic ? 1 : 0);
    w.f32(prop.mass);
    w.f32(prop.density);
    w.f32(prop.friction);
    w.f32(prop.bounce);
    w.u8(uint8_t((prop.destructible ? 1 : 0) | (prop.explosive ? 2 : 0)));
    w.f32(prop.power);
    w.i32(prop.model.nx);
    w.i32(prop.model.ny);
    w.i32(prop.model.nz);
    w.f32(prop.model.voxelSize);

    const std::vector<Voxel>& cells = prop.model.voxels;
    const size_t total = std::min(cells.size(), size_t(std::max(prop.model.cellCount(), 0)));
    for (size_t i = 0; i < total;) {
        size_t j = i + 1;
        while (j < total && cells[j] == cells[i] && j - i < kMaxRun) ++j;
        w.u16(uint16_t(j - i));
        w.u8(cells[i].material);
        w.u8(cells[i].r);
        w.u8(cells[i].g);
        w.u8(cells[i].b);
        i = j;
    }
    return out;
}

bool decodePropAsset(const uint8_t* data, size_t size, PropAsset& prop, const char** why) {
    if (!data || size < 8) return fail(why, "archivo demasiado corto"), false;
    if (std::memcmp(data, kMagic, 4) != 0) return fail(why, "no es un modelo TSVX"), false;
    Reader r{data, size, 4};
    if (r.u32() >= 2) return fail(why, "version no soportada"), false;

    PropAsset in;
    in.name = r.text(r.u16());
    in.category = std::min<uint8_t>(r.u8(), 3);
    in.dynamic = r.u8() != 0;
    in.mass = r.f32();
    in.density = r.f32();
    in.friction = r.f32();
    in.bounce = r.f32();
    const uint8_t flags = r.u8();
    in.destructible = (flags & 1) != 0;
    in.explosive = (flags & 2) != 0;
    in.power = r.f32();
    const int32_t nx = r.i32(), ny = r.i32(), nz = r.i32();
    const float voxelSize = r.f32();
    if (!r.intact) return fail(why, "cabecera incompleta"), false;
    if (!validCount(nx) || !validCount(ny) || !validCount(nz)) return fail(why, "dimensiones fuera de 1..256"), false;
    for (const float v : {in.mass, in.density, in.friction, in.bounce, in.power, voxelSize})
        if (!std::isfinite(v)) return fail(why, "valor no numerico"), false;
    if (!(voxelSize > 0.0f)) return fail(why, "tamano de voxel no valido"), false;

    in.model.voxelSize = voxelSize;
    in.model.init(nx, ny, nz);
    const size_t total = in.model.voxels.size();
    size_t filled = 0;
    while (filled < total) {
        if (!r.has(2)) break;
        const uint16_t count = r.u16();
        if (count == 0 || !r.has(4)) break;
        const Voxel cell{r.u8(), r.u8(), r.u8(), r.u8()};
        // An over-long run is cut at the last cell.
        const size_t n = std::min(size_t(count), total - filled);
        std::fill_n(in.model.voxels.begin() + std::ptrdiff_t(filled), n, cell);
        filled += n;
    }
    if (filled < total) return fail(why, "faltan voxeles"), false;
    if (exposedFaces(in.model, kMaxPropFaces) > kMaxPropFaces)
        return fail(why, "demasiadas caras a la vista (mas de 2 millones)"), false;

    // The ranges the editor's own steppers keep; a mass of 0 or less follows
    // from the density.
    in.model.voxelSize = std::clamp(voxelSize, kPropVoxelSizeRange[0], kPropVoxelSizeRange[1]);
    in.mass = in.mass > 0.0f ? std::clamp(in.mass, kPropMassRange[0], kPropMassRange[1]) : 0.0f;
    in.density = std::clamp(in.density, kPropDensityRange[0], kPropDensityRange[1]);
    in.friction = std::clamp(in.friction, kPropFrictionRange[0], kPropFrictionRange[1]);
    in.bounce = std::clamp(in.bounce, kPropBounceRange[0], kPropBounceRange[1]);
    in.power = std::clamp(in.power, kPropPowerRange[0], kPropPowerRange[1]);
    prop = std::move(in);
    return true;
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------
bool savePropAsset(const std::string& path, const PropAsset& prop) {
    const std::vector<uint8_t> image = encodePropAsset(prop);
    // Written beside the target and renamed over it, so a crash mid-save keeps the old prop.
    AtomicFileWriter writer(path);
    if (!writer.open()) return false;
    if (std::fwrite(image.data(), 1, image.size(), writer.stream()) != image.size()) return false;
    return writer.commit();
}

bool loadPropAsset(const std::string& path, PropAsset& prop) {
    const char* why = "no se pudo abrir";
    std::vector<uint8_t> data;
    FILE* f = std::fopen(path.c_str(), "rb");
    bool read = false;
    if (f) {
        // Read in blocks up to the largest size a valid file can need; the rest is
        // trailing bytes the format ignores.
        constexpr size_t kBlock = 1 << 16;
        size_t got = 0;
        for (;;) {
            const size_t want = std::min(kBlock, kMaxUsefulBytes - got);
            if (want == 0) break;
            data.resize(got + want);
            const size_t n = std::fread(data.data() + got, 1, want, f);
            got += n;
            if (n < want) break;
        }
        data.resize(got);
        read = !std::ferror(f);
        std::fclose(f);
        if (!read) why = "error de lectura";
    }
    if (read && decodePropAsset(data.data(), data.size(), prop, &why)) return true;
    std::fprintf(stderr, "Modelo: no se pudo cargar %s (%s)\n", escapedText(path).c_str(), why);
    return false;
}

// Only a file whose stem is already clean is listed: loading and saving rebuild
// the path from the stem, and another stem would reach another file.
std::vector<std::string> listPropModels(const std::string& modelsDir) {
    namespace fs = std::filesystem;
    std::vector<std::string> stems;
    std::error_code ec;
    fs::directory_iterator it(modelsDir, ec);
    if (ec) return stems;
    const std::string ext = ".tsvox";
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc)) continue;
        const std::string file = it->path().filename().string();
        if (file.size() <= ext.size() || file.compare(file.size() - ext.size(), ext.size(), ext) != 0) continue;
        std::string stem = file.substr(0, file.size() - ext.size());
        if (propFileStem(stem) == stem) stems.push_back(std::move(stem));
    }
    std::sort(stems.begin(), stems.end());
    return stems;
}

// ---------------------------------------------------------------------------
// Templates and names
// ---------------------------------------------------------------------------
PropAsset propFromTemplate(int templateId, int n) {
    PropAsset p;
    switch (templateId) {
    case PropTemplateCrate:
        p.name = "caja";
        buildWoodenCrateModel(p.model, n, 0.05f, 7);
        p.mass = 18.0f;
        break;
    case PropTemplateBarrel:
        p.name = "barril";
        buildExplosiveBarrelModel(p.model, 7);
        p.mass = 30.0f;
        p.explosive = true;
        break;
    case PropTemplatePillar:
        p.name = "pilar";
        buildStonePillarModel(p.model, 12, 60, 0.05f, 7);
        p.category = 1;
        p.dynamic = false;
        break;
    default:
        p.name = "nuevo";
        p.model.voxelSize = 0.05f;
        p.model.init(n, n, n);
        break;
    }
    return p;
}

const char* propTemplateName(int templateId) {
    static const char* const kNames[] = {"Vacio", "Caja de madera", "Barril explosivo", "Pilar de piedra"};
    return (templateId >= 0 && templateId < 4) ? kNames[templateId] : "?";
}

const char* propCategoryName(int category) {
    static const char* const kNames[] = {"Prop", "Estructura / suelo", "Decoracion", "Arma"};
    return (category >= 0 && category < 4) ? kNames[category] : "?";
}
