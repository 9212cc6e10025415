// The map list with Workshop maps: listMaps over 200 of the player's maps and
// 50 installed Workshop maps (each one's status, install stamp and first map
// file looked up) against the same 250 files listed as the player's own maps.
// The editor's file panel lists every 2 s: the Workshop case should stay within
// 1.3x the baseline. Also a page of 50 results from a store of 1,000 items.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "editors/maps/MapDoc.h"
#include "steam/Steam.h"
#include "steam/Workshop.h"
#include "steam/WorkshopStore.h"

namespace fs = std::filesystem;

namespace {

MapDoc sampleMap(int i) {
    MapDoc doc;
    doc.name = "Mapa " + std::to_string(i);
    for (int k = 0; k < 12; ++k) {
        MapElement wall;
        wall.a = {float(k), 0.0f, 0.0f};
        wall.b = {float(k), 0.0f, 8.0f};
        doc.elements.push_back(wall);
    }
    return doc;
}

// A scratch working folder with `own` maps in "maps/" and `workshop` installed
// Workshop maps; the platform runs while workshop > 0.
struct Folder {
    Folder(int own, int workshop) {
        char pattern[] = "/tmp/ts_bench_workshop_XXXXXX";
        path = mkdtemp(pattern);
        previous = fs::current_path();
        fs::current_path(path);
        fs::create_directories("maps");
        for (int i = 0; i < own; ++i) sampleMap(i).save("maps/mapa_" + std::to_string(i) + ".txt");
        steam::shutdown();
        forgetWorkshopState();
        steam::setRoot(path + "/platform");
        if (workshop == 0) return;
        steam::init();
        for (int i = 0; i < workshop; ++i) {
            steam::StoreItem item;
            item.title = "Taller " + std::to_string(i);
            item.owner = steam::steamId() + 1;
            item.tags = "Maps";
            const uint64_t id = steam::addStoreItem(item, "");
            fs::create_directories(steam::itemFolder(id) + "/content");
            sampleMap(i).save(steam::itemFolder(id) + "/content/mapa.txt");
            steam::subscribeItem(id, true);
        }
        for (int frame = 0; frame < 10; ++frame) {
            subscribedMapFiles();  // starts the downloads
            steam::runCallbacks();
        }
    }
    ~Folder() {
        steam::shutdown();
        forgetWorkshopState();
        steam::setRoot("platform");
        fs::current_path(previous);
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    std::string path;
    fs::path previous;
};

void BM_ListOwnMapsBaseline(benchmark::State& state) {
    Folder folder(250, 0);
    size_t count = 0;
    for (auto _ : state) count = listMaps().size();
    state.counters["mapas"] = double(count);
}
BENCHMARK(BM_ListOwnMapsBaseline)->Unit(benchmark::kMillisecond);

void BM_ListMapsWithWorkshop(benchmark::State& state) {
    Folder folder(200, 50);
    size_t count = 0, workshop = 0;
    for (auto _ : state) {
        const auto list = listMaps();
        count = list.size();
        workshop = 0;
        for (const MapListEntry& e : list) workshop += e.workshop ? 1 : 0;
    }
    state.counters["mapas"] = double(count);
    state.counters["taller"] = double(workshop);
}
BENCHMARK(BM_ListMapsWithWorkshop)->Unit(benchmark::kMillisecond);

void BM_QueryPageOf50From1000(benchmark::State& state) {
    Folder folder(0, 0);
    steam::init();
    for (int i = 0; i < 1000; ++i) {
        steam::StoreItem item;
        item.title = "Item " + std::to_string(i);
        item.tags = "Maps";
        item.votesUp = uint32_t(i * 7 % 1000);
        steam::addStoreItem(item, "");
    }
    size_t got = 0;
    for (auto _ : state) {
        browseWorkshop(TopRated, "");
        while (workshopQueryPending()) {
            steam::runCallbacks();
            pumpWorkshop();
        }
        got = workshopResults().size();
    }
    state.counters["resultados"] = double(got);
}
BENCHMARK(BM_QueryPageOf50From1000)->Unit(benchmark::kMillisecond);

}  // namespace
