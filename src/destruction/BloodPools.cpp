// Blood pools: the index, deposits, the spreading and drying step and the flat
// boxes they are drawn as.
#include "destruction/BloodPools.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "render/Renderer.h"
#include "terrain/Terrain.h"
#include "terrain/Water.h"

namespace {

// A pool 2.5 mm deep or less never spreads. Depths are compared as amounts
// (depth / 0.016), which float holds exactly at the threshold.
constexpr float kSpreadAmount = 0.15625f;
constexpr float kEdgeWeight = 3.0f;        // weight of a run over an edge against <= 1 for level ground
constexpr int32_t kEdgeSearchFirst = 2;    // levels below the pool searched for a floor beyond an edge
constexpr int32_t kEdgeSearchLast = 7;
constexpr float kDryAge = 40.0f;           // s before a pool starts to dry
constexpr float kDryRate = 0.0035f;        // amount per second, times 25 rain + 1
constexpr float kGoneAmount = 0.002f;
constexpr float kDriedAmount = 0.012f;
constexpr float kStainRain = 0.3f;         // at or above this rain a dried pool leaves no stain
constexpr float kStainShade = 0.55f;
constexpr float kAgeCapOnDeposit = 5.0f;
constexpr int32_t kKeyLimit = 1 << 21;

// A transfer's target pool: its array position, kNoPool for a level neighbour
// found empty, kLookUp for a floor below an edge (looked up when the transfer is made).
constexpr int32_t kNoPool = -1, kLookUp = -2;

constexpr int32_t kNeighbourX[4] = {1, -1, 0, 0};
constexpr int32_t kNeighbourZ[4] = {0, 0, 1, -1};

bool finite(const glm::vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool keyable(int32_t x, int32_t y, int32_t z) {
    return x >= 0 && y >= 0 && z >= 0 && x < kKeyLimit && y < kKeyLimit && z < kKeyLimit;
}

bool solid(const Terrain& t, int32_t x, int32_t y, int32_t z) { return t.cellAt(x, y, z) != 0; }

// The terrain's voxels as the step reads them many times a pool: a dense grid
// straight from its array, a streamed one through the terrain's own checks.
class Cells {
public:
    explicit Cells(const Terrain& t)
        : t_(t), dense_(!t.streamed), nx_(t.nx), ny_(t.ny), nz_(t.nz), voxels_(t.voxels.data()) {}
    bool valid(int32_t x, int32_t y, int32_t z) const {
        if (!dense_) return t_.isCellValid(x, y, z);
        return uint32_t(x) < uint32_t(nx_) && uint32_t(y) < uint32_t(ny_) && uint32_t(z) < uint32_t(nz_);
    }
    bool solid(int32_t x, int32_t y, int32_t z) const {
        if (!dense_) return t_.cellAt(x, y, z) != 0;
        return valid(x, y, z) && voxels_[at(x, y, z)] != 0;
    }
    // A voxel of a dense grid whose four side neighbours and the voxel below it,
    // and theirs, lie inside the grid: those may be read by offset from `at`.
    bool inner(int32_t x, int32_t y, int32_t z) const {
        return dense_ && uint32_t(x - 1) < uint32_t(nx_ - 2) && uint32_t(z - 1) < uint32_t(nz_ - 2) &&
               uint32_t(y - 1) < uint32_t(ny_ - 1);
    }
    ptrdiff_t at(int32_t x, int32_t y, int32_t z) const {
        return ptrdiff_t(x) + ptrdiff_t(nx_) * (ptrdiff_t(z) + ptrdiff_t(nz_) * ptrdiff_t(y));
    }
    bool solidAt(ptrdiff_t at) const { return voxels_[at] != 0; }
    ptrdiff_t strideZ() const { return nx_; }
    ptrdiff_t strideY() const { return ptrdiff_t(nx_) * ptrdiff_t(nz_); }

private:
    const Terrain& t_;
    bool dense_;
    int32_t nx_, ny_, nz_;
    const uint8_t* voxels_;
};

glm::vec3 mix(const glm::vec3& a, const glm::vec3& b, float t) { return a * (1.0f - t) + b * t; }

}  // namespace

// ---------------------------------------------------------------------------
// The index
// ---------------------------------------------------------------------------
void PoolIndex::reserve(size_t entries) {
    size_t want = 16;
    while (want < 2 * entries + 2) want *= 2;
    if (want <= slots_.size()) return;
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(want, Slot{});
    mask_ = want - 1;
    shift_ = 64 - std::countr_zero(want);
    count_ = 0;
    for (const Slot& s : old) {
        if (s.key != kEmpty) set(s.key, s.value);
    }
}

void PoolIndex::clear() {
    std::fill(slots_.begin(), slots_.end(), Slot{});
    count_ = 0;
}

void PoolIndex::grow() { reserve(std::max<size_t>(count_ + 1, slots_.size())); }

int32_t PoolIndex::find(uint64_t k) const {
    if (slots_.empty()) return kMissing;
    for (size_t i = home(k);; i = (i + 1) & mask_) {
        const Slot& s = slots_[i];
        if (s.key == k) return s.value;
        if (s.key == kEmpty) return kMissing;
    }
}

void PoolIndex::set(uint64_t k, int32_t value) {
    if (2 * (count_ + 1) > slots_.size()) grow();
    for (size_t i = home(k);; i = (i + 1) & mask_) {
        Slot& s = slots_[i];
        if (s.key == k) {
            s.value = value;
            return;
        }
        if (s.key == kEmpty) {
            s.key = k;
            s.value = value;
            ++count_;
            return;
        }
    }
}

// Backward shift: every later entry of the run that may sit earlier moves up,
// so no probe run is ever broken by a hole.
void PoolIndex::erase(uint64_t k) {
    if (slots_.empty()) return;
    size_t i = home(k);
    while (slots_[i].key != k) {
        if (slots_[i].key == kEmpty) return;
        i = (i + 1) & mask_;
    }
    size_t hole = i;
    for (size_t j = (hole + 1) & mask_; slots_[j].key != kEmpty; j = (j + 1) & mask_) {
        const size_t h = home(slots_[j].key);
        // The entry at j may fill the hole when its home does not lie in (hole, j].
        const bool between = hole <= j ? (h > hole && h <= j) : (h > hole || h <= j);
        if (between) continue;
        slots_[hole] = slots_[j];
        hole = j;
    }
    slots_[hole] = Slot{};
    --count_;
}

// ---------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------
BloodPools::BloodPools() { index_.reserve(size_t(kDefaultCap)); }

void BloodPools::initMesh(Renderer& renderer) {
    if (renderer.cubeVbo == 0 || mesh.vao != 0) return;
    mesh.create(renderer.cubeVbo, renderer.cubeIbo);
    dirty = true;
}

void BloodPools::releaseMesh() { mesh.release(); }

void BloodPools::clear() {
    pools.clear();
    index_.clear();
    dirty = true;
}

// ---------------------------------------------------------------------------
// Blood in
// ---------------------------------------------------------------------------
void BloodPools::deposit(const Terrain& terrain, const glm::vec3& point, float amount, const glm::vec3& color) {
    if (!finite(point) || !finite(color) || !std::isfinite(amount) || amount <= 0.0f) return;
    const glm::ivec3 v = terrain.worldToCell(point + glm::vec3(0.0f, 0.02f, 0.0f));
    if (!terrain.isCellValid(v.x, v.y, v.z) || solid(terrain, v.x, v.y, v.z)) return;
    if (!solid(terrain, v.x, v.y - 1, v.z)) return;  // over a hole: lost
    add(v.x, v.y, v.z, amount, color);
    dirty = true;
}

int32_t BloodPools::add(int32_t x, int32_t y, int32_t z, float amount, const glm::vec3& color) {
    if (!keyable(x, y, z)) return -1;
    const uint64_t k = PoolIndex::key(x, y, z);
    const int32_t at = index_.find(k);
    if (at == PoolIndex::kMissing) {
        if (int32_t(pools.size()) >= cap) return -1;
        BloodPool pool;
        pool.x = x;
        pool.y = y;
        pool.z = z;
        pool.amount = amount;
        pool.color = color;
        pools.push_back(pool);
        const int32_t position = int32_t(pools.size()) - 1;
        index_.set(k, position);
        return position;
    }
    mixInto(pools[size_t(at)], amount, color);
    return at;
}

void BloodPools::mixInto(BloodPool& pool, float amount, const glm::vec3& color) {
    const float total = pool.amount + amount;
    if (total > 1e-6f) pool.color = (pool.amount * pool.color + amount * color) / total;
    pool.amount = total;
    pool.age = std::min(pool.age, kAgeCapOnDeposit);
}

void BloodPools::remove(int32_t position) {
    if (position < 0 || position >= int32_t(pools.size())) return;
    const BloodPool& gone = pools[size_t(position)];
    index_.erase(PoolIndex::key(gone.x, gone.y, gone.z));
    const int32_t last = int32_t(pools.size()) - 1;
    if (position != last) {
        pools[size_t(position)] = pools[size_t(last)];
        const BloodPool& moved = pools[size_t(position)];
        index_.set(PoolIndex::key(moved.x, moved.y, moved.z), position);
    }
    pools.pop_back();
}

// ---------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------
int32_t BloodPools::find(int32_t x, int32_t y, int32_t z) const {
    if (!keyable(x, y, z)) return -1;
    return index_.find(PoolIndex::key(x, y, z));
}

float BloodPools::amountAround(const Terrain& terrain, const glm::vec3& point, glm::vec3* colorOut) const {
    if (!finite(point) || pools.empty()) return 0.0f;
    const glm::ivec3 v = terrain.worldToCell(point + glm::vec3(0.0f, 0.02f, 0.0f));
    float best = 0.0f;
    const BloodPool* found = nullptr;
    for (int32_t z = v.z - 1; z <= v.z + 1; ++z) {
        for (int32_t y = v.y - 1; y <= v.y; ++y) {
            for (int32_t x = v.x - 1; x <= v.x + 1; ++x) {
                const int32_t at = find(x, y, z);
                if (at < 0) continue;
                const BloodPool& pool = pools[size_t(at)];
                if (pool.amount > best) {
                    best = pool.amount;
                    found = &pool;
                }
            }
        }
    }
    if (found != nullptr && colorOut != nullptr) *colorOut = found->color;
    return best;
}

float BloodPools::totalAmount() const {
    double sum = 0.0;
    for (const BloodPool& pool : pools) sum += pool.amount;
    return float(sum);
}

// ---------------------------------------------------------------------------
// The step
// ---------------------------------------------------------------------------
void BloodPools::update(float dt, const Terrain& terrain, const Water* water, float rain, DriedStainList& dried) {
    if (std::isfinite(dt) && dt > 0.0f) accumulator += dt;
    if (accumulator < kStepInterval || pools.empty()) return;
    const float h = std::min(accumulator, kMaxStep);
    accumulator = 0.0f;

    const Cells cells(terrain);
    const size_t n = pools.size();
    outflow_.resize(n);
    // The scratch only grows: shrinking it to the transfers made would have the
    // next step clear all of it again.
    if (transfers_.size() < 4 * n) transfers_.resize(4 * n);
    Transfer* out = transfers_.data();
    const float rate = std::min(5.0f * h, 0.9f);
    constexpr uint64_t kStepX = uint64_t(1) << 42;  // key steps of one voxel in x and z
    constexpr uint64_t kStepZ = 1;

    // Spreading: each pool deeper than 2.5 mm shares toward shallower level
    // neighbours and over edges onto a floor up to six voxels lower. Depth e and
    // the neighbour's depth D are kept as amounts; (e - D) / e is the same either way.
    for (size_t i = 0; i < n; ++i) {
        BloodPool& p = pools[i];
        p.age += h;
        outflow_[i] = 0.0f;
        const float e = p.amount;
        if (e <= kSpreadAmount) continue;
        // Most pools lie inside a dense grid: their neighbours and the voxels under
        // them are read by offset, the neighbours' keys by step from the pool's own.
        const bool inner = cells.inner(p.x, p.y, p.z);
        const ptrdiff_t at = inner ? cells.at(p.x, p.y, p.z) : 0;
        const uint64_t key = PoolIndex::key(p.x, p.y, p.z);
        Transfer* first = out;
        float weight[4];
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k) {
            const int32_t nx = p.x + kNeighbourX[k], nz = p.z + kNeighbourZ[k];
            const ptrdiff_t side = at + kNeighbourX[k] + kNeighbourZ[k] * cells.strideZ();
            if (inner ? cells.solidAt(side)
                      : (!cells.valid(nx, p.y, nz) || cells.solid(nx, p.y, nz)))
                continue;
            const bool level =
                inner ? cells.solidAt(side - cells.strideY()) : cells.solid(nx, p.y - 1, nz);
            float w;
            if (level) {
                const uint64_t nk = k == 0 ? key + kStepX : k == 1 ? key - kStepX : k == 2 ? key + kStepZ : key - kStepZ;
                const int32_t pool = inner ? index_.find(nk) : find(nx, p.y, nz);
                const float d = pool < 0 ? 0.0f : pools[size_t(pool)].amount;
                if (e <= d) continue;
                *out = Transfer{int32_t(i), pool, nx, p.y, nz, 0.0f};
                w = (e - d) / e;
            } else {
                int32_t floor = -1;
                const int32_t lowest = std::max(p.y - kEdgeSearchLast, 1);
                for (int32_t level = p.y - kEdgeSearchFirst; level >= lowest; --level) {
                    if (cells.solid(nx, level, nz)) {
                        floor = level;
                        break;
                    }
                }
                if (floor < 0) continue;
                *out = Transfer{int32_t(i), kLookUp, nx, floor + 1, nz, 0.0f};
                w = kEdgeWeight;
            }
            weight[out - first] = w;
            sum += w;
            ++out;
        }
        if (out == first) continue;
        const float flow = (e - kSpreadAmount) * rate * std::min(sum / 2.0f, 1.0f);
        for (Transfer* t = first; t != out; ++t) t->amount = flow * weight[t - first] / sum;
        outflow_[i] = flow;
    }
    const Transfer* const made = out;
    for (size_t i = 0; i < n; ++i) pools[i].amount -= outflow_[i];
    // A transfer refused by the cap is lost. Pools keep their places while new
    // ones are appended, so a position found above still names its pool, and a
    // level neighbour found empty stays empty until a new pool has been made.
    for (const Transfer* it = transfers_.data(); it != made; ++it) {
        const Transfer& t = *it;
        const glm::vec3 color = pools[size_t(t.source)].color;
        if (t.pool >= 0) {
            mixInto(pools[size_t(t.pool)], t.amount, color);
        } else if (t.pool == kLookUp || pools.size() < size_t(cap) || pools.size() > n) {
            add(t.x, t.y, t.z, t.amount, color);
        }
    }

    // Removal, last to first: a pool moved into a gap was already looked at.
    const float s = terrain.voxelSize;
    for (int32_t i = int32_t(pools.size()) - 1; i >= 0; --i) {
        BloodPool& p = pools[size_t(i)];
        const bool carved = cells.inner(p.x, p.y, p.z)
                                ? (!cells.solidAt(cells.at(p.x, p.y, p.z) - cells.strideY()) ||
                                   cells.solidAt(cells.at(p.x, p.y, p.z)))
                                : (!cells.solid(p.x, p.y - 1, p.z) || cells.solid(p.x, p.y, p.z));
        if (carved) {
            remove(i);
            continue;
        }
        const glm::vec3 floorPoint =
            glm::vec3((float(p.x) + 0.5f) * s, float(p.y) * s, (float(p.z) + 0.5f) * s) + terrain.origin;
        if (water != nullptr && water->submersion(floorPoint + glm::vec3(0.0f, 0.01f, 0.0f)) > 0.0f) {
            remove(i);
            continue;
        }
        const bool old = p.age > kDryAge;
        if (old) p.amount -= (25.0f * rain + 1.0f) * kDryRate * h;
        if (p.amount < kGoneAmount || (old && p.amount < kDriedAmount)) {
            if (old && rain < kStainRain) dried.push_back(DriedStain{floorPoint, p.color * kStainShade});
            remove(i);
        }
    }
    dirty = true;
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------
void BloodPools::rebuildInstances(const Terrain& terrain) {
    if (!dirty) return;
    dirty = false;
    const float s = terrain.voxelSize;
    const glm::vec3 o = terrain.origin;
    instances.resize(pools.size());
    for (size_t i = 0; i < pools.size(); ++i) {
        const BloodPool& p = pools[i];
        const float depth = p.amount * kDepthPerAmount;
        const float t = std::clamp(depth, 0.0015f, 0.03f);
        ModelInstance& m = instances[i];
        m.model = glm::mat4(0.0f);
        m.model[0][0] = 1.02f * s;
        m.model[1][1] = t;
        m.model[2][2] = 1.02f * s;
        m.model[3] = glm::vec4((float(p.x) + 0.5f) * s + o.x, float(p.y) * s + o.y + 0.004f + t / 2.0f,
                               (float(p.z) + 0.5f) * s + o.z, 1.0f);
        const float q = std::clamp(depth / 0.008f, 0.0f, 1.0f);
        const float k = 0.4f * (1.0f - q) + 0.28f * q;
        const float old = std::clamp((p.age - 30.0f) / 90.0f, 0.0f, 1.0f);
        const glm::vec3 browned = p.color * mix(glm::vec3(1.0f), glm::vec3(0.75f, 0.6f, 0.55f), old);
        m.color = glm::vec4(k * browned, 1.0f);
    }
    if (mesh.vao != 0) mesh.setInstances(instances.data(), int32_t(instances.size()));
}

void BloodPools::draw(Renderer& renderer) {
    if (mesh.vao == 0 || mesh.count == 0) return;
    renderer.drawInstanced(mesh);
}
