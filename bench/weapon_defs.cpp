// Weapon definition files: reading the weapons folder as start-up does (the 30
// built-in weapons exported, beside the weapons the game ships; target: at most
// 40 ms on one core), and a hostile box that spans two billion cells each way
// against the same box given as the grid's corners (target: at most 1.2 times
// its time, measured in the same run; see the "ratio" counter).
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "app/asset_folders.h"
#include "voxel/WeaponModels.h"
#include "weapons/WeaponDefs.h"
#include "world/WorldRules.h"

namespace fs = std::filesystem;

namespace {

// A scratch folder with the exported built-ins and the shipped weapons.
class DefinitionFolder {
public:
    DefinitionFolder() {
        char pattern[] = "/tmp/ts_bench_weapons_XXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made != nullptr ? made : "";
        for (int id = 0; id < kBuiltInWeaponCount; ++id) {
            VoxelModel model;
            buildWeaponTypeModel(model, id);
            glm::vec3 r, l, m;
            weaponGripPoints(id, r, l, m);
            std::ofstream(path_ + "/" + kBuiltInWeaponKeys[size_t(id)] + ".txt")
                << weaponFileText(model, kBuiltInWeaponKeys[size_t(id)], r, l, m);
        }
        std::error_code ec;
        const std::string shipped = firstExistingDir(assetCandidates()) + "/weapons";
        for (const auto& entry : fs::directory_iterator(shipped, ec))
            fs::copy_file(entry.path(), path_ + "/" + entry.path().filename().string(), ec);
    }
    ~DefinitionFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

void BM_LoadWeaponFolder(benchmark::State& state) {
    const DefinitionFolder folder;
    WeaponDefRegistry registry;
    for (auto _ : state) {
        registry.load(folder.path(), false);
        benchmark::DoNotOptimize(registry.inIdOrder().size());
    }
    state.counters["definitions"] = double(registry.inIdOrder().size());
}
BENCHMARK(BM_LoadWeaponFolder)->Unit(benchmark::kMillisecond);

std::string boxFile(const char* box) {
    return std::string("size = 96 96 256\ncolor A metal 0.5 0.5 0.5\n") + box + "\n";
}
const std::string kHostile = boxFile("box -2000000000 -2000000000 -2000000000 2000000000 2000000000 2000000000 A");
const std::string kCorners = boxFile("box 0 0 0 95 95 255 A");

double parseSeconds(const std::string& text) {
    const auto start = std::chrono::steady_clock::now();
    WeaponDef def;
    parseWeaponDefText(text, def, true);
    benchmark::DoNotOptimize(def.voxelCount);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both files each iteration, alternating which goes first.
void BM_HostileBoxAgainstCorners(benchmark::State& state) {
    double hostile = 0.0, corners = 0.0;
    bool hostileFirst = true;
    for (auto _ : state) {
        if (hostileFirst) {
            hostile += parseSeconds(kHostile);
            corners += parseSeconds(kCorners);
        } else {
            corners += parseSeconds(kCorners);
            hostile += parseSeconds(kHostile);
        }
        hostileFirst = !hostileFirst;
    }
    const double n = double(state.iterations());
    state.counters["hostile_ms"] = hostile / n * 1000.0;
    state.counters["corners_ms"] = corners / n * 1000.0;
    state.counters["ratio"] = corners > 0.0 ? hostile / corners : 0.0;
}
BENCHMARK(BM_HostileBoxAgainstCorners)->Unit(benchmark::kMillisecond);

}  // namespace
