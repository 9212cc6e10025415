// A headless World on a small hand-built terrain for the tests of buildings that
// fall: 64 × 48 × 64 voxels of 0.25 m over one layer of bedrock (layer 1 starts at
// 0 m), the player out of the way in a corner, and a support analysis that a
// test can hold open until it says so.
#pragma once

#include <atomic>
#include <future>
#include <string>

#include "audio/Audio.h"
#include "object_fixture.h"

// A fake support analysis: waits until opened, then answers the cells it was given.
struct HeldSolver {
    std::promise<void> release;
    std::shared_future<void> gate = release.get_future().share();
    VoxelList answer;
    std::atomic<int> calls{0};
    std::atomic<int> finished{0};  // calls that returned their answer
    bool opened = false;

    SupportSolver solver() {
        return [this](const std::vector<uint8_t>&, const glm::ivec3&, const glm::ivec3&, bool, float, VoxelList& out,
                      float* maxRatio, glm::ivec3* peak) {
            calls += 1;
            gate.wait();
            out = answer;
            if (maxRatio) *maxRatio = 1.5f;
            if (peak && !answer.empty()) *peak = answer.front();
            finished += 1;
        };
    }
    void open() {
        if (opened) return;
        opened = true;
        release.set_value();
    }
};

// One sound the World started: id and volume.
struct HeardSound {
    Sfx id;
    float volume;
};

class StructureWorld : public ObjectWorld {
protected:
    void SetUp() override {
        ObjectWorld::SetUp();
        Terrain& t = world->terrain;
        t.clearChunks(world->physics);
        t.origin = glm::vec3(-8.0f, -0.25f, -8.0f);
        t.resize(64, 48, 64);
        t.fillBox(0, 63, 0, 0, 0, 63, MatBedrock);
        t.resetChunks();
        t.rebuildAllChunks(world->physics);
        world->placePlayerLookingAt(glm::vec3(7.0f, 0.0f, 7.0f), glm::vec3(0.0f, 1.0f, 0.0f));
        audio.hook = [this](Sfx id, std::optional<glm::vec3>, float volume, bool) { heard.push_back({id, volume}); };
        world->setAudio(&audio);
    }
    void TearDown() override {
        held.open();  // a job still held would never let the World go
        world->setAudio(nullptr);
        ObjectWorld::TearDown();
    }

    // Fills a box of cells (inclusive) and rebuilds the chunks.
    void build(const glm::ivec3& lo, const glm::ivec3& hi, uint8_t material) {
        world->terrain.fillBox(lo.x, hi.x, lo.y, hi.y, lo.z, hi.z, material);
        world->terrain.rebuildAllChunks(world->physics);
    }
    // The cells of a box, in x, then z, then y order.
    static VoxelList cellsOf(const glm::ivec3& lo, const glm::ivec3& hi) {
        VoxelList cells;
        for (int y = lo.y; y <= hi.y; ++y)
            for (int z = lo.z; z <= hi.z; ++z)
                for (int x = lo.x; x <= hi.x; ++x) cells.emplace_back(x, y, z);
        return cells;
    }
    // Empties a box of cells as a shot would and lists them.
    VoxelList emptyBox(const glm::ivec3& lo, const glm::ivec3& hi) {
        VoxelList cells = cellsOf(lo, hi);
        for (const glm::ivec3& c : cells) world->terrain.removeVoxel(c);
        return cells;
    }
    uint8_t cell(int x, int y, int z) const { return world->terrain.cellAt(x, y, z); }

    int fragments() const {
        return int(std::count_if(world->objects.begin(), world->objects.end(),
                                 [](const VoxelObjectPtr& o) { return o && !o->destroyed && o->crushes; }));
    }
    int looseObjects() const {
        return int(std::count_if(world->objects.begin(), world->objects.end(), [](const VoxelObjectPtr& o) {
            return o && !o->destroyed && o->loosePiece && !o->crushes;
        }));
    }
    int embers() const { return world->particles.liveEmbers; }
    // Fills the object list up to `count` with small bodies (no registry work).
    void fillObjects(size_t count) {
        while (world->objects.size() < count) addBoxObject(glm::vec3(0.0f, -50.0f, 0.0f), true);
    }
    // A queued region straight into the queue.
    void queueRegion(const glm::ivec3& lo, const glm::ivec3& hi, float delay = 0.0f) {
        world->structures.structureQueue.push_back(StructureRegion{lo, hi, delay, false, 0.0f});
    }
    void holdSolver() { world->structures.solver = held.solver(); }
    int heardCount(Sfx id) const {
        return int(std::count_if(heard.begin(), heard.end(), [id](const HeardSound& s) { return s.id == id; }));
    }

    Audio audio;  // never started: every sound reaches the hook and nothing plays
    std::vector<HeardSound> heard;
    HeldSolver held;
};

// Runs `body` with standard output captured and returns what it printed.
template <typename F>
std::string printedBy(F&& body) {
    ::testing::internal::CaptureStdout();
    body();
    return ::testing::internal::GetCapturedStdout();
}
