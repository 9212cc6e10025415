// The structural support analysis, its two entry points (live terrain and a
// copied box), and the support pillars that map generators add under whatever
// their buildings left unsupported.
#include "terrain/SupportAnalysis.h"

#include "voxel/SolidBytes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "voxel/Materials.h"

namespace {

// ---------------------------------------------------------------------------
// Material table: lateral cost per sideways step, section and span capacity
// ---------------------------------------------------------------------------
struct SupportRow {
    uint8_t material;
    int32_t lateralCost;
    float sectionCapacity;
    float spanCapacity;
};

constexpr SupportRow kSupportRows[] = {
    {MatMetal, 4, 3000.0f, 600.0f},
    {MatConcrete, 11, 640.0f, 185.0f},
    {MatBrick, 28, 260.0f, 45.0f},
    {MatPlaster, 36, 200.0f, 12.0f},
    {MatTile, 20, 400.0f, 80.0f},
};
constexpr SupportRow kOtherRow = {0, 64, 40.0f, 5.0f};  // glass and anything else

const SupportRow& supportRow(uint8_t material) {
    for (const SupportRow& row : kSupportRows)
        if (row.material == material) return row;
    return kOtherRow;
}

// Per-cell flags of the work area.
constexpr uint8_t kStructural = 1;
constexpr uint8_t kSeed = 2;
constexpr uint8_t kDone = 4;
constexpr uint8_t kVertical = 8;
constexpr uint8_t kInSection = 16;
constexpr uint8_t kFailed = 32;

constexpr int kLevels = 256;

// The debug switch, read once per process for each of the two entry points.
bool terrainDebug() {
    static const bool on = std::getenv("TS_STRUCT_DEBUG") != nullptr;
    return on;
}
bool copyDebug() {
    static const bool on = std::getenv("TS_STRUCT_DEBUG") != nullptr;
    return on;
}

// The analysis's buffers, kept by each thread from one analysis to the next: a
// whole map's check fills several map-sized buffers, and fresh ones cost more
// in page faults than the check itself (the city's blocks and a map's pillars
// run it many times over).
struct AnalysisBuffers {
    std::vector<uint8_t> level;
    std::vector<uint8_t> flags;
    std::vector<float> load;
    std::vector<int32_t> order;
    std::vector<int32_t> structural;  // the structural cells, in box order
    std::vector<int32_t> seeds;       // the seed cells, in box order
    std::vector<uint8_t> box;  // the terrain box copied for a terrain analysis
    std::vector<std::vector<int32_t>> buckets;  // the level spread's queue, one list a level
    std::vector<int32_t> members, stack;        // the section walk's
};

AnalysisBuffers& analysisBuffers() {
    [[gnu::tls_model("initial-exec")]] thread_local AnalysisBuffers buffers;
    return buffers;
}

// A cell's place in the box.
struct BoxCell {
    int32_t x = 0, y = 0, z = 0;
};

// Division by a divisor fixed for the whole analysis, as a multiply and a
// shift: exact for every dividend below 2^31 (a box holds at most that many
// cells). With L = ceil(log2 d) and m = ceil(2^(32 + L) / d), n * m / 2^(32 + L)
// exceeds n / d by less than 2^-L <= 1 / d, too little to reach the next whole
// number; m < 2^33, so n * m fits 64 bits.
struct FixedDivisor {
    uint64_t multiplier = 1;
    int shift = 0;
    explicit FixedDivisor(int32_t d = 1) {
        int bits = 0;
        while ((int64_t(1) << bits) < int64_t(d)) ++bits;
        shift = 32 + bits;
        multiplier = ((uint64_t(1) << shift) + uint64_t(d) - 1) / uint64_t(d);
    }
    int32_t divide(int32_t n) const { return int32_t((uint64_t(uint32_t(n)) * multiplier) >> shift); }
};

struct Analysis {
    const uint8_t* bytes = nullptr;
    glm::ivec3 min{0};
    int32_t w = 0, h = 0, d = 0;
    bool glass = true;
    float factor = 1.0f;
    bool debug = false;

    // One analysis runs at a time on a thread (run() calls nothing that
    // analyses), so the thread's buffers are this analysis's own.
    std::vector<uint8_t>& level = analysisBuffers().level;
    std::vector<uint8_t>& flags = analysisBuffers().flags;
    std::vector<float>& load = analysisBuffers().load;
    std::vector<int32_t>& order = analysisBuffers().order;
    std::vector<int32_t>& structuralCells = analysisBuffers().structural;
    std::vector<int32_t>& seeds = analysisBuffers().seeds;

    // The material table by byte, the capacities already scaled by the factor
    // (the same product the checks would form).
    int32_t lateral[256];
    float sectionLimit[256];
    float spanLimit[256];

    FixedDivisor byWidth, byDepth;  // set with the box's size before run()

    int32_t layer() const { return w * d; }
    // Two divisions for all three coordinates: the walks below ask them once a
    // cell and step to its neighbours from there.
    BoxCell cellOf(int32_t i) const {
        const int32_t row = byWidth.divide(i), y = byDepth.divide(row);
        return {i - row * w, y, row - y * d};
    }
    glm::ivec3 gridOf(int32_t i) const {
        const BoxCell c = cellOf(i);
        return min + glm::ivec3(c.x, c.y, c.z);
    }

    bool structural(uint8_t m) const { return isStructuralMaterial(m) && (m != MatGlass || glass); }

    // Neighbour of cell i at c in direction dir (0 +x, 1 -x, 2 +y, 3 -y, 4 +z,
    // 5 -z), or -1 outside the box.
    [[gnu::always_inline]] int32_t neighbour(int32_t i, const BoxCell& c, int dir) const {
        switch (dir) {
        case 0: return c.x + 1 < w ? i + 1 : -1;
        case 1: return c.x > 0 ? i - 1 : -1;
        case 2: return c.y + 1 < h ? i + layer() : -1;
        case 3: return c.y > 0 ? i - layer() : -1;
        case 4: return c.z + 1 < d ? i + w : -1;
        default: return c.z > 0 ? i - w : -1;
        }
    }

    // The cell directly below carries i's whole load when it is done and at least as strong.
    [[gnu::always_inline]] int32_t verticalSupport(int32_t i, const BoxCell& c) const {
        const int32_t below = neighbour(i, c, 3);
        if (below < 0 || !(flags[size_t(below)] & kDone)) return -1;
        return level[size_t(below)] >= level[size_t(i)] ? below : -1;
    }

    void run(VoxelList& out, float* maxRatioOut, glm::ivec3* peakOut);
    void seed();
    void spreadLevels();
    void addLoads();
    void checkSections(float& maxRatio, glm::ivec3& peak, bool& peakFound);
    void checkSpans(float& maxRatio, glm::ivec3& peak, bool& peakFound);
    void spreadFailure();
};

void Analysis::seed() {
    // Only structural cells are ever read back from level and load (every other
    // read is behind a structural or done flag), so those two are cleared cell
    // by cell below instead of across the box: a map-wide box is mostly air.
    const size_t cells = size_t(w) * size_t(h) * size_t(d);
    if (level.size() < cells) level.resize(cells);
    if (load.size() < cells) load.resize(cells);
    flags.assign(cells, 0);
    order.clear();
    structuralCells.clear();
    seeds.clear();
    bool isStructural[256];
    for (int m = 0; m < 256; ++m) isStructural[m] = structural(uint8_t(m));

    // One pass in box order: the cell below has its flag by the time a cell
    // asks whether it stands on a non-structural base.
    uint8_t* const f = flags.data();
    uint8_t* const lv = level.data();
    float* const ld = load.data();
    const int32_t layerCells = layer();
    for (int32_t y = 0, i = 0; y < h; ++y) {
        for (int32_t z = 0; z < d; ++z) {
            for (int32_t x = 0; x < w; ++x, ++i) {
                // Air eight cells at a time: a map-wide box is mostly air.
                const int32_t skipped = skipZeroWords(bytes + (i - x), x, w) - x;
                x += skipped;
                i += skipped;
                if (x >= w) break;
                if (!isStructural[bytes[i]]) continue;
                f[i] = kStructural;
                lv[i] = 0;
                ld[i] = 0.0f;
                structuralCells.push_back(i);
                bool isSeed = min.y + y <= 1 || y == 0 || x == 0 || x == w - 1 || z == 0 || z == d - 1;
                if (!isSeed) {
                    const int32_t below = i - layerCells;
                    isSeed = bytes[below] != 0 && !(f[below] & kStructural);
                }
                if (!isSeed) continue;
                f[i] |= kSeed;
                lv[i] = 255;
                seeds.push_back(i);
            }
        }
    }
}

void Analysis::spreadLevels() {
    // A bucket queue that always serves the highest level; stale entries are
    // skipped. The lists keep their room from one analysis to the next.
    std::vector<std::vector<int32_t>>& buckets = analysisBuffers().buckets;
    buckets.resize(kLevels);
    for (std::vector<int32_t>& bucket : buckets) bucket.clear();
    buckets[255] = seeds;

    uint8_t* const f = flags.data();
    uint8_t* const lv = level.data();
    order.reserve(structuralCells.size());
    for (int o = kLevels - 1; o >= 1; --o) {
        std::vector<int32_t>& bucket = buckets[size_t(o)];
        // Climbing keeps the level, so the list may grow while it is served.
        for (size_t k = 0; k < bucket.size(); ++k) {
            const int32_t i = bucket[k];
            if (lv[i] != o || (f[i] & kDone)) continue;
            f[i] |= kDone;
            order.push_back(i);
            const BoxCell c = cellOf(i);
            for (int dir = 0; dir < 6; ++dir) {
                if (dir == 3) continue;  // support never flows downward
                const int32_t j = neighbour(i, c, dir);
                if (j < 0) continue;
                const uint8_t fj = f[j];
                if (!(fj & kStructural) || (fj & kDone)) continue;
                const int candidate = dir == 2 ? o : o - lateral[bytes[j]];
                if (candidate <= int(lv[j])) continue;
                lv[j] = uint8_t(candidate);
                buckets[size_t(candidate)].push_back(j);
            }
        }
        bucket.clear();
    }
}

void Analysis::addLoads() {
    static const int kHorizontal[4] = {0, 1, 4, 5};
    uint8_t* const f = flags.data();
    const uint8_t* const lv = level.data();
    float* const ld = load.data();
    for (size_t k = order.size(); k-- > 0;) {
        const int32_t i = order[k];
        ld[i] += 1.0f;
        if (f[i] & kSeed) continue;
        const BoxCell c = cellOf(i);
        const int32_t below = verticalSupport(i, c);
        if (below >= 0) {
            ld[below] += ld[i];
            f[i] |= kVertical;
            continue;
        }
        int32_t supports[4];
        int count = 0;
        for (int dir : kHorizontal) {
            const int32_t j = neighbour(i, c, dir);
            if (j >= 0 && (f[j] & kDone) && lv[j] > lv[i]) supports[count++] = j;
        }
        if (count == 0) continue;
        const float share = ld[i] / float(count);
        for (int s = 0; s < count; ++s) ld[supports[s]] += share;
    }
}

void Analysis::checkSections(float& maxRatio, glm::ivec3& peak, bool& peakFound) {
    static const int kHorizontal[4] = {0, 1, 4, 5};
    std::vector<int32_t>& members = analysisBuffers().members;
    std::vector<int32_t>& stack = analysisBuffers().stack;
    uint8_t* const f = flags.data();
    const float* const ld = load.data();
    for (const int32_t first : order) {
        if (!(f[first] & kVertical) || (f[first] & kInSection)) continue;
        members.clear();
        stack.assign(1, first);
        f[first] |= kInSection;
        float sum = 0.0f, capacity = 0.0f;
        bool anyCapacity = false;
        while (!stack.empty()) {
            const int32_t i = stack.back();
            stack.pop_back();
            members.push_back(i);
            sum += ld[i];
            const float k = sectionLimit[bytes[i]];
            capacity = anyCapacity ? std::min(capacity, k) : k;
            anyCapacity = true;
            const BoxCell c = cellOf(i);
            for (int dir : kHorizontal) {
                const int32_t j = neighbour(i, c, dir);
                if (j < 0) continue;
                const uint8_t fj = f[j];
                if (!(fj & kVertical) || (fj & kInSection)) continue;
                f[j] |= kInSection;
                stack.push_back(j);
            }
        }
        const int n = int(members.size());
        const float ratio = (sum / float(n)) / capacity;
        if (debug && ratio > 0.3f && n < 40) {
            const glm::ivec3 g = gridOf(first);
            std::printf("  seccion %2d voxels en la celda %d %d %d: %3.0f%%\n", n, g.x, g.y, g.z, double(ratio * 100.0f));
        }
        if (ratio > maxRatio) {
            maxRatio = ratio;
            peak = gridOf(first);
            peakFound = true;
        }
        if (ratio > 1.0f)
            for (const int32_t m : members) f[m] |= kFailed;
    }
}

void Analysis::checkSpans(float& maxRatio, glm::ivec3& peak, bool& peakFound) {
    uint8_t* const f = flags.data();
    const float* const ld = load.data();
    for (const int32_t i : order) {
        if (f[i] & (kVertical | kSeed | kFailed)) continue;
        const float ratio = ld[i] / spanLimit[bytes[i]];
        if (ratio > maxRatio) {
            maxRatio = ratio;
            peak = gridOf(i);
            peakFound = true;
        }
        if (ratio > 1.0f) f[i] |= kFailed;
    }
}

void Analysis::spreadFailure() {
    static const int kHorizontal[4] = {0, 1, 4, 5};
    uint8_t* const f = flags.data();
    const uint8_t* const lv = level.data();
    for (const int32_t i : order) {
        if (f[i] & (kFailed | kSeed)) continue;
        const BoxCell c = cellOf(i);
        const int32_t below = verticalSupport(i, c);
        if (below >= 0) {
            if (f[below] & kFailed) f[i] |= kFailed;
            continue;
        }
        int supports = 0, failed = 0;
        for (int dir : kHorizontal) {
            const int32_t j = neighbour(i, c, dir);
            if (j < 0 || !(f[j] & kDone) || lv[j] <= lv[i]) continue;
            ++supports;
            if (f[j] & kFailed) ++failed;
        }
        if (supports > 0 && failed == supports) f[i] |= kFailed;
    }
}

void Analysis::run(VoxelList& out, float* maxRatioOut, glm::ivec3* peakOut) {
    if (maxRatioOut) *maxRatioOut = 0.0f;
    const int64_t cells = int64_t(w) * int64_t(h) * int64_t(d);
    if (w <= 0 || h <= 0 || d <= 0 || cells > int64_t(INT32_MAX) || bytes == nullptr) return;

    byWidth = FixedDivisor(w);
    byDepth = FixedDivisor(d);
    for (int m = 0; m < 256; ++m) {
        const SupportRow& row = supportRow(uint8_t(m));
        lateral[m] = row.lateralCost;
        sectionLimit[m] = row.sectionCapacity * factor;
        spanLimit[m] = row.spanCapacity * factor;
    }
    seed();
    spreadLevels();
    addLoads();
    float maxRatio = 0.0f;
    glm::ivec3 peak(0);
    bool peakFound = false;
    checkSections(maxRatio, peak, peakFound);
    checkSpans(maxRatio, peak, peakFound);
    if (maxRatioOut) *maxRatioOut = maxRatio;
    if (peakOut && peakFound) *peakOut = peak;
    spreadFailure();

    for (const int32_t i : structuralCells) {
        const uint8_t f = flags[size_t(i)];
        if (!(f & kDone) || (f & kFailed)) out.push_back(gridOf(i));
    }
}

// Copies the box (clamped or not) in box order; voxels outside the grid or in
// columns that are not resident read 0.
void copyTerrainBox(const Terrain& t, const glm::ivec3& min, const glm::ivec3& max, std::vector<uint8_t>& bytes) {
    const glm::ivec3 size = max - min + 1;
    bytes.assign(size_t(size.x) * size_t(size.y) * size_t(size.z), 0);
    const int32_t xa = std::max(min.x, 0), xb = std::min(max.x, t.nx - 1);
    for (int32_t y = std::max(min.y, 0); y <= std::min(max.y, t.ny - 1); ++y) {
        for (int32_t z = std::max(min.z, 0); z <= std::min(max.z, t.nz - 1); ++z) {
            uint8_t* row = &bytes[(size_t(y - min.y) * size_t(size.z) + size_t(z - min.z)) * size_t(size.x)];
            if (!t.streamed) {
                if (xa <= xb) std::memcpy(row + (xa - min.x), &t.voxels[size_t(t.cellIndex(xa, y, z))], size_t(xb - xa + 1));
                continue;
            }
            for (int32_t x = xa; x <= xb; ++x) row[x - min.x] = t.rawCell(x, y, z);
        }
    }
}

// Clamps a box to the grid in place; false when nothing is left.
bool clampBox(const Terrain& t, glm::ivec3& min, glm::ivec3& max) {
    min = glm::max(min, glm::ivec3(0));
    max = glm::min(max, glm::ivec3(t.nx - 1, t.ny - 1, t.nz - 1));
    return min.x <= max.x && min.y <= max.y && min.z <= max.z;
}

} // namespace

// ---------------------------------------------------------------------------
// Table and entry points
// ---------------------------------------------------------------------------
int32_t lateralCost(uint8_t material) { return supportRow(material).lateralCost; }
float sectionCapacity(uint8_t material) { return supportRow(material).sectionCapacity; }
float spanCapacity(uint8_t material) { return supportRow(material).spanCapacity; }

void analyseSupport(const Terrain& terrain, const glm::ivec3& min, const glm::ivec3& max, bool glassIsStructural,
                    float capacityFactor, VoxelList& out, float* maxRatio, glm::ivec3* peakCell) {
    if (maxRatio) *maxRatio = 0.0f;
    if (min.x > max.x || min.y > max.y || min.z > max.z) return;
    Analysis a;
    // A fixed grid is stored in box order: the whole grid is read in place.
    const glm::ivec3 gridMax(terrain.nx - 1, terrain.ny - 1, terrain.nz - 1);
    if (!terrain.streamed && min == glm::ivec3(0) && max == gridMax &&
        terrain.voxels.size() >= size_t(terrain.nx) * size_t(terrain.ny) * size_t(terrain.nz)) {
        a.bytes = terrain.voxels.data();
    } else {
        std::vector<uint8_t>& bytes = analysisBuffers().box;
        copyTerrainBox(terrain, min, max, bytes);
        a.bytes = bytes.data();
    }
    a.min = min;
    a.w = max.x - min.x + 1;
    a.h = max.y - min.y + 1;
    a.d = max.z - min.z + 1;
    a.glass = glassIsStructural;
    a.factor = capacityFactor;
    a.debug = terrainDebug();
    a.run(out, maxRatio, peakCell);
}

void analyseSupport(const VoxelBoxCopy& copy, bool glassIsStructural, float capacityFactor, VoxelList& out,
                    float* maxRatio, glm::ivec3* peakCell) {
    Analysis a;
    a.bytes = copy.bytes;
    a.min = copy.min;
    a.w = copy.size.x;
    a.h = copy.size.y;
    a.d = copy.size.z;
    a.glass = glassIsStructural;
    a.factor = capacityFactor;
    a.debug = copyDebug();
    a.run(out, maxRatio, peakCell);
}

void solveSupportInCopy(const std::vector<uint8_t>& bytes, const glm::ivec3& min, const glm::ivec3& max,
                        bool glassIsStructural, float capacityFactor, VoxelList& out, float* maxRatio,
                        glm::ivec3* peakCell) {
    const glm::ivec3 size = max - min + 1;
    if (maxRatio) *maxRatio = 0.0f;
    // A copy shorter than its corners say would be read past its end.
    if (size.x <= 0 || size.y <= 0 || size.z <= 0 ||
        bytes.size() < size_t(size.x) * size_t(size.y) * size_t(size.z))
        return;
    VoxelBoxCopy copy;
    copy.bytes = bytes.data();
    copy.min = min;
    copy.size = size;
    analyseSupport(copy, glassIsStructural, capacityFactor, out, maxRatio, peakCell);
}

// ---------------------------------------------------------------------------
// Terrain side
// ---------------------------------------------------------------------------
void Terrain::findUnsupported(glm::ivec3& min, glm::ivec3& max, VoxelList& out, float* maxRatio) {
    if (maxRatio) *maxRatio = 0.0f;
    if (!clampBox(*this, min, max)) return;
    // The peak is written only when some check found a load; keep the last one otherwise.
    const glm::ivec3 none(INT32_MIN);
    glm::ivec3 peak = none;
    analyseSupport(*this, min, max, glassIsStructural, loadCapacityFactor, out, maxRatio, &peak);
    if (peak != none) peakLoadPoint = voxelCenter(peak);
}

bool Terrain::copyBox(glm::ivec3& min, glm::ivec3& max, std::vector<uint8_t>& bytes) const {
    if (!clampBox(*this, min, max)) return false;
    copyTerrainBox(*this, min, max, bytes);
    return true;
}

namespace {

// Restores the capacity factor however the pillar search ends.
struct FactorGuard {
    float& factor;
    float saved;
    FactorGuard(float& f, float temporary) : factor(f), saved(f) { factor = temporary; }
    ~FactorGuard() { factor = saved; }
};

struct PillarTile {
    int64_t sumX = 0, sumY = 0, sumZ = 0;
    int32_t count = 0;
    int32_t minY = INT32_MAX;
};

constexpr int kTile = 16;             // columns per tile side
constexpr int kMaxPasses = 8;
constexpr int kMaxRing = 6;           // candidate rings around a tile's centre
constexpr int kMaxPillarSpan = 20;    // t - b: at most 21 voxels of pillar
constexpr float kProtectedRadius = 1.3f;

int32_t roundHalfAway(double v) { return int32_t(std::lround(v)); }

} // namespace

int Terrain::addSupportPillars(std::vector<glm::vec3>* outPoints, const std::vector<glm::vec3>& protectedPoints) {
    FactorGuard guard(loadCapacityFactor, 0.85f);
    if (nx <= 0 || ny <= 0 || nz <= 0) return 0;
    const int32_t tilesX = (nx + kTile - 1) / kTile, tilesZ = (nz + kTile - 1) / kTile;
    int placed = 0;
    VoxelList unsupported;
    std::vector<PillarTile> tiles;

    auto empty = [&](int32_t x, int32_t y, int32_t z) { return cellAt(x, y, z) == 0; };
    // One candidate column pair: the pillar's span [b, t], or false.
    auto tryPillar = [&](int32_t cx, int32_t cz, int32_t m) {
        if (!(cx > 0 && cz > 0 && cx + 1 < nx - 1 && cz + 1 < nz - 1)) return false;
        const float px = float(cx + 1) * voxelSize + origin.x, pz = float(cz + 1) * voxelSize + origin.z;
        for (const glm::vec3& p : protectedPoints) {
            const float dx = px - p.x, dz = pz - p.z;
            if (std::sqrt(dx * dx + dz * dz) < kProtectedRadius) return false;
        }
        int32_t t = std::min(m, ny - 1);
        while (t >= 0 && !empty(cx, t, cz)) --t;
        if (t < 0) return false;
        int32_t ground = t;
        while (ground >= 0 && empty(cx, ground, cz)) --ground;
        if (ground < 0) return false;
        const int32_t b = ground + 1;
        if (t - b > kMaxPillarSpan) return false;
        for (int32_t y = b; y <= t; ++y)
            for (int32_t z = cz - 1; z <= cz + 2; ++z)
                for (int32_t x = cx - 1; x <= cx + 2; ++x)
                    if (!empty(x, y, z)) return false;
        for (int32_t y = b; y <= t; ++y)
            for (int32_t z = cz; z <= cz + 1; ++z)
                for (int32_t x = cx; x <= cx + 1; ++x) {
                    voxels[size_t(cellIndex(x, y, z))] = MatConcrete;
                    if (!chunks.empty()) markDirty(glm::ivec3(x, y, z), true);
                }
        if (outPoints) outPoints->push_back(glm::vec3(px, float(b) * voxelSize + origin.y, pz));
        return true;
    };

    for (int pass = 0; pass < kMaxPasses; ++pass) {
        unsupported.clear();
        glm::ivec3 lo(0), hi(nx - 1, ny - 1, nz - 1);
        findUnsupported(lo, hi, unsupported, nullptr);
        if (unsupported.empty()) break;

        tiles.assign(size_t(tilesX) * size_t(tilesZ), PillarTile{});
        for (const glm::ivec3& v : unsupported) {
            PillarTile& tile = tiles[size_t(v.x / kTile) + size_t(tilesX) * size_t(v.z / kTile)];
            tile.sumX += v.x;
            tile.sumY += v.y;
            tile.sumZ += v.z;
            ++tile.count;
            tile.minY = std::min(tile.minY, v.y);
        }

        int placedThisPass = 0;
        for (int32_t tz = 0; tz < tilesZ; ++tz) {
            for (int32_t tx = 0; tx < tilesX; ++tx) {
                const PillarTile& tile = tiles[size_t(tx) + size_t(tilesX) * size_t(tz)];
                if (tile.count == 0) continue;
                const int32_t gx = roundHalfAway(double(tile.sumX) / tile.count);
                const int32_t gz = roundHalfAway(double(tile.sumZ) / tile.count);
                bool done = false;
                for (int r = 0; r <= kMaxRing && !done; ++r)
                    for (int oz = -r; oz <= r && !done; ++oz)
                        for (int ox = -r; ox <= r && !done; ++ox) {
                            if (std::max(std::abs(ox), std::abs(oz)) != r) continue;
                            done = tryPillar(gx + ox, gz + oz, tile.minY);
                        }
                if (done) ++placedThisPass;
            }
        }
        placed += placedThisPass;
        if (placedThisPass == 0) break;
    }
    return placed;
}

// ---------------------------------------------------------------------------
// Props for what the pillar pass cannot reach
// ---------------------------------------------------------------------------
// The pillar pass aims at the middle of each 16 x 16 tile of failing voxels,
// tops its pillar at the tile's lowest failing layer and needs a 2 x 2 pillar
// with a free voxel all around it. A shop's display opening split by its first
// pillar leaves a gap of three voxels under five or six floors of wall: no pillar
// fits there. In a building of several storeys the tile's lowest failing layer
// is often on the ground floor where no pillar helps (a pier beside a wide door),
// so the slabs higher up get no pillar, and a pillar set on an upper slab with
// nothing under it punches through it. A failure starts at its lowest voxels
// (whatever fails higher up rests on them), so each round sets one post under the
// lowest failing layer that hangs over air (its first voxel, or the middle of its
// patch when asked) and judges again: as few voxels as it takes, and nothing at
// all in a sound grid.
namespace {

constexpr int32_t kMaxPropSpan = 20;  // the pillars' height limit: at most 21 voxels

// The empty run under (x, y, z) down to the first solid voxel, as [b, y - 1]; false
// when there is no air below, no floor under it, or the run is too tall.
bool propRun(const Terrain& t, const glm::ivec3& v, int32_t& b) {
    if (!t.isCellValid(v.x, v.y, v.z)) return false;
    const int32_t top = v.y - 1;
    if (top < 0 || t.cellAt(v.x, top, v.z) != 0) return false;
    int32_t ground = top;
    while (ground >= 0 && t.cellAt(v.x, ground, v.z) == 0) --ground;
    if (ground < 0) return false;
    b = ground + 1;
    return top - b <= kMaxPropSpan;
}

// A 2 x 2 post holding up (x, y, z): the corner columns of one of the four
// squares that contain the column, every one over the same empty run with solid
// above it. False when none fits.
bool squareRun(const Terrain& t, const glm::ivec3& v, int32_t b, glm::ivec3& corner) {
    for (const glm::ivec2 o : {glm::ivec2(0, 0), glm::ivec2(-1, 0), glm::ivec2(0, -1), glm::ivec2(-1, -1)}) {
        bool fits = true;
        for (int32_t dz = 0; dz <= 1 && fits; ++dz)
            for (int32_t dx = 0; dx <= 1 && fits; ++dx) {
                const glm::ivec3 c(v.x + o.x + dx, v.y, v.z + o.y + dz);
                int32_t cb = 0;
                fits = t.isCellValid(c.x, c.y, c.z) && t.cellAt(c.x, c.y, c.z) != 0 && propRun(t, c, cb) && cb == b;
            }
        if (!fits) continue;
        corner = glm::ivec3(v.x + o.x, v.y, v.z + o.y);
        return true;
    }
    return false;
}

// The failing voxel nearest the middle of the lowest patch of failing voxels that
// hang over air: the patch is that layer's failing voxels within a pillar tile
// (16 columns) of its first one.
bool patchCentre(const Terrain& t, const VoxelList& failing, glm::ivec3& target, int32_t& b) {
    constexpr int32_t kPatch = 16;
    size_t first = failing.size();
    for (size_t i = 0; i < failing.size() && first == failing.size(); ++i)
        if (propRun(t, failing[i], b)) first = i;
    if (first == failing.size()) return false;
    const glm::ivec3 v0 = failing[first];
    glm::dvec2 sum(0.0);
    int32_t count = 0;
    for (size_t i = first; i < failing.size() && failing[i].y == v0.y; ++i) {
        const glm::ivec3& v = failing[i];
        if (std::abs(v.x - v0.x) > kPatch || std::abs(v.z - v0.z) > kPatch) continue;
        sum += glm::dvec2(v.x, v.z);
        ++count;
    }
    const glm::dvec2 centre = sum / double(count);
    double best = 1e30;
    for (size_t i = first; i < failing.size() && failing[i].y == v0.y; ++i) {
        const glm::ivec3& v = failing[i];
        int32_t vb = 0;
        const double d = glm::dot(glm::dvec2(v.x, v.z) - centre, glm::dvec2(v.x, v.z) - centre);
        if (d >= best || std::abs(v.x - v0.x) > kPatch || std::abs(v.z - v0.z) > kPatch || !propRun(t, v, vb)) continue;
        best = d;
        target = v;
        b = vb;
    }
    return true;
}

} // namespace

int32_t Terrain::propUnsupportedSpans(const PropSettings& settings) {
    int32_t posts = 0;
    VoxelList failing;
    const glm::ivec3 gridHi(nx - 1, ny - 1, nz - 1);
    glm::ivec3 regionLo(0), regionHi = gridHi;
    bool wholeGrid = true;
    for (int32_t round = 0; round < settings.maxRounds; ++round) {
        failing.clear();
        glm::ivec3 lo = regionLo, hi = regionHi;
        findUnsupported(lo, hi, failing, nullptr);

        glm::ivec3 target(0);
        int32_t b = 0;
        bool found = false;
        if (settings.patchCentres) found = patchCentre(*this, failing, target, b);
        // The list runs layer by layer from the bottom. Only its lowest layer is
        // propped: a post under a voxel that merely rests on a failure lower down
        // would carry nothing.
        for (size_t i = 0; !found && i < failing.size() && failing[i].y == failing.front().y; ++i) {
            target = failing[i];
            found = propRun(*this, target, b);
        }
        if (!found) {
            if (wholeGrid) break;
            // The region is sound, or nothing in it can be propped: the whole grid decides.
            regionLo = glm::ivec3(0);
            regionHi = gridHi;
            wholeGrid = true;
            continue;
        }
        glm::ivec3 corner = target;
        const int32_t side = settings.squarePosts && squareRun(*this, target, b, corner) ? 2 : 1;
        for (int32_t y = b; y < target.y; ++y)
            for (int32_t z = corner.z; z < corner.z + side; ++z)
                for (int32_t x = corner.x; x < corner.x + side; ++x) {
                    voxels[size_t(cellIndex(x, y, z))] = MatConcrete;
                    if (!chunks.empty()) markDirty(glm::ivec3(x, y, z), true);
                }
        ++posts;
        if (settings.regionHalf > 0) {
            regionLo = glm::ivec3(target.x - settings.regionHalf, 0, target.z - settings.regionHalf);
            regionHi = glm::ivec3(target.x + settings.regionHalf, ny - 1, target.z + settings.regionHalf);
            wholeGrid = false;
        }
    }
    return posts;
}
