// What the files of other players can cost, within the readers' bounds.
//
// BM_PaintWholeMapSlab: the reported slab (-1e30 to 1e30 every way, as thick
// as the map is high) painted into a 320 m map, after the reader held it to
// the map. Target: under 50 ms.
//
// BM_OpenMap/<case>: a map file read and its terrain built, every chunk meshed
// and uploaded (a hidden window; the software renderer keeps the buffers in
// the process) with its collision made, each case in a process of its own so
// that its peak memory is its own. Cases: 0 the 320 m sample town, a real map
// of that size; 1 the reported file, 160 slabs over the whole map; 2 a lattice
// of full-height walls every half metre (cut at the face bound); 3 the worst
// map the bounds allow: 54 ground slabs (near four grids of cells), then walls
// up to the face bound. Target: every case opens within 3 s and peaks at most
// 300 MB over the town. Counters: the elements kept, the faces meshed, the
// peak memory in MB, the processor seconds of the whole child (every thread,
// the window's set-up included).
//
// BM_SubscribedMaps: 10,000 subscriptions (the most read) and the map list's
// question of which are installed maps: the first call reads the file, a call
// with nothing changed only looks at it. Counter: the file's reads.
#include <benchmark/benchmark.h>

#include <GLFW/glfw3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "editors/maps/MapDoc.h"
#include "render/gl.h"
#include "steam/Steam.h"
#include "steam/Workshop.h"
#include "steam/WorkshopStore.h"
#include "terrain/Terrain.h"
#include "world/Physics.h"

namespace fs = std::filesystem;

namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A file in this run's own folder under the temporary folder, removed when the run ends.
std::string scratchFile(const std::string& name) {
    static const fs::path folder = fs::temp_directory_path() / ("ts_bench_hostile_" + std::to_string(getpid()));
    static const struct Remover {
        ~Remover() {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } remover;
    fs::create_directories(folder);
    return (folder / name).string();
}

void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

void BM_PaintWholeMapSlab(benchmark::State& state) {
    Terrain t;
    t.uploadMeshes = false;
    MapDoc doc;
    doc.size = 320.0f;
    t.buildFromMapDoc(doc);
    MapElement slab;
    slab.kind = MapElementKind::Slab;
    slab.a = glm::vec3(-1e30f, 1e30f, -1e30f);
    slab.b = glm::vec3(1e30f, 1e30f, 1e30f);
    slab.height = 1e30f;
    slab.material = MatConcrete;
    clampMapElement(mapGridFor(doc.size), slab);
    for (auto _ : state) {
        rasterizeMapElement(t, slab, false);
        benchmark::ClobberMemory();
    }
    state.counters["cells_M"] = double(mapElementCost(mapGridFor(doc.size), slab, 8).cells) / 1e6;
}
BENCHMARK(BM_PaintWholeMapSlab)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

std::string mapText(int which) {
    std::string text = "name = Prueba\nsize = 320\n";
    switch (which) {
        case 0: {
            MapDoc town;
            makeLargeSampleMap(town, 320.0f);
            const std::string path = scratchFile("town.txt");
            town.save(path);
            std::ifstream in(path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        }
        case 1:
            for (int i = 0; i < 160; ++i) text += "slab -1e30 -1e30 1e30 1e30 " + std::to_string(i % 24) + " 1e30 concrete\n";
            break;
        case 2:
            for (int x = 0; x < 640; ++x)
                text += "wall " + std::to_string(x * 0.5 - 160) + " 0 -160 " + std::to_string(x * 0.5 - 160) + " 160 30 0.25 brick\n";
            break;
        default:
            // Ground slabs show no face of their own: they take the cells up to
            // the cell bound, and the walls after them the faces up to the face
            // bound (the walls are cut where the faces pass it; what follows the
            // cut is left out, so the slabs come first).
            for (int i = 0; i < 54; ++i) text += "slab -1e30 -1e30 1e30 1e30 0 1e30 concrete\n";
            for (int x = 0; x < 640; ++x)
                text += "wall " + std::to_string(x * 0.5 - 160) + " 0 -160 " + std::to_string(x * 0.5 - 160) + " 160 30 0.25 brick\n";
            break;
    }
    return text;
}

struct Opened {
    double seconds = 0.0;
    double processorSeconds = 0.0;
    double peakMb = 0.0;
    double elements = 0.0;
    double faces = 0.0;
    int ok = 0;
};

// In a child process: a hidden window, the file read and the terrain built.
Opened openInChild(int which) {
    const std::string path = scratchFile("map_" + std::to_string(which) + ".txt");
    writeText(path, mapText(which));
    Opened result;
    int out[2];
    if (pipe(out) != 0) return result;
    const pid_t child = fork();
    if (child == 0) {
        close(out[0]);
        Opened r;
        if (glfwInit()) {
            glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
            glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
            glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
            glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
            glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
            GLFWwindow* window = glfwCreateWindow(64, 64, "bench", nullptr, nullptr);
            if (window) {
                glfwMakeContextCurrent(window);
                loadGlFunctions(reinterpret_cast<GlProcLookup>(glfwGetProcAddress));
            }
            Physics physics;
            physics.init();
            Terrain t;
            t.uploadMeshes = window != nullptr;
            const auto start = std::chrono::steady_clock::now();
            MapDoc doc;
            if (doc.load(path)) {
                t.buildFromMapDoc(doc);
                t.rebuildAllChunks(physics);
                r.seconds = secondsSince(start);
                r.elements = double(doc.elements.size());
                for (const TerrainChunk& c : t.chunks) r.faces += double(c.mesh.indexCount) / 6.0;
                r.ok = window != nullptr ? 1 : 2;
            }
            rusage usage{};
            getrusage(RUSAGE_SELF, &usage);
            r.peakMb = double(usage.ru_maxrss) / 1024.0;
            r.processorSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                                 double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        }
        if (write(out[1], &r, sizeof r) != ssize_t(sizeof r)) _exit(1);
        _exit(0);
    }
    close(out[1]);
    if (read(out[0], &result, sizeof result) != ssize_t(sizeof result)) result = Opened{};
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return result;
}

void BM_OpenMap(benchmark::State& state) {
    Opened opened;
    for (auto _ : state) {
        opened = openInChild(int(state.range(0)));
        state.SetIterationTime(opened.seconds);
    }
    if (opened.ok == 0) state.SkipWithError("the map did not open");
    if (opened.ok == 2) state.SkipWithError("no GL window: the meshes were not uploaded");
    state.counters["elements"] = opened.elements;
    state.counters["faces_M"] = opened.faces / 1e6;
    state.counters["peak_MB"] = opened.peakMb;
    state.counters["cpu_s"] = opened.processorSeconds;
}
BENCHMARK(BM_OpenMap)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_SubscribedMaps(benchmark::State& state) {
    const bool changed = state.range(0) == 1;
    const std::string root = scratchFile("platform");
    steam::shutdown();
    steam::setRoot(root);
    steam::init();
    fs::create_directories(steam::workshopRoot());
    std::string lines;
    for (int id = 1; id <= 10000; ++id) lines += std::to_string(1000 + id) + " " + std::to_string(id) + "\n";
    const std::string path = steam::workshopRoot() + "/subscriptions.txt";
    writeText(path, lines);
    const uint64_t before = steam::subscriptionFileReads();
    size_t found = 0;
    for (auto _ : state) {
        if (changed) {
            state.PauseTiming();
            writeText(path, lines + std::to_string(state.iterations()) + " 1\n");
            state.ResumeTiming();
        }
        found = steam::subscribedItems().size() + subscribedMapFiles().size();
    }
    state.counters["subscriptions"] = double(found);
    state.counters["reads_per_call"] = double(steam::subscriptionFileReads() - before) / double(state.iterations());
    steam::shutdown();
    steam::setRoot("platform");
}
// Arg 0: nothing changed between calls; arg 1: the file changed before each.
BENCHMARK(BM_SubscribedMaps)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
