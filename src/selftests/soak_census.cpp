// The soak's census and its rule between rounds (see soak_census.h).
#include "selftests/soak_census.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include <malloc.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
// The sanitizer's runtime has it; GCC ships no header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "audio/Audio.h"
#include "audio/AudioCensus.h"
#include "render/GlCensus.h"
#include "render/Mesh.h"
#include "world/World.h"

namespace {

// A double, so dividing bytes by it keeps the fraction that the one-decimal figures print.
constexpr double kMiB = 1024.0 * 1024.0;

}  // namespace

// ---------------------------------------------------------------------------
// Process memory
// ---------------------------------------------------------------------------
uint64_t residentBytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (f == nullptr) return 0;
    unsigned long long size = 0, resident = 0;
    // The first two fields of statm are total and resident size, counted in pages. Both must
    // parse, or the function reports 0.
    const int read = std::fscanf(f, "%llu %llu", &size, &resident);
    std::fclose(f);
    if (read != 2) return 0;
    const long page = sysconf(_SC_PAGESIZE);
    // Pages to bytes: 25600 pages of 4096 are 100 MiB. If sysconf fails and returns -1, 4096 is
    // used in its place.
    return resident * uint64_t(page > 0 ? page : 4096);
}

// Walks the status text until the "VmHWM:" line, skips its six characters and reads the number
// after them. If the line is absent or has no number, the result stays 0.
uint64_t peakResidentBytes() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) return 0;
    char line[256];
    unsigned long long kib = 0;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) {
            if (std::sscanf(line + 6, "%llu", &kib) != 1) kib = 0;
            break;
        }
    }
    std::fclose(f);
    // The kernel's "kB" here means 1024 bytes.
    return uint64_t(kib) * 1024u;
}

uint64_t heapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return uint64_t(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    // Large blocks are mapped on their own and do not appear in uordblks, so hblkhd is added to
    // count them too.
    return uint64_t(info.uordblks) + uint64_t(info.hblkhd);
#endif
}

// ---------------------------------------------------------------------------
// Census
// ---------------------------------------------------------------------------
SoakCensus takeSoakCensus(const World& world) {
    SoakCensus c;
    c.residentMiB = double(residentBytes()) / kMiB;
    c.heapMiB = double(heapBytes()) / kMiB;
    c.bodies = world.physics.bodyCount();
    c.joints = world.physics.constraintCount();
    c.objects = int(world.objects.size());
    c.people = int(world.people.list.size());
    c.animals = int(world.animals.list.size());
    c.vehicles = int(world.vehicles.size());
    // Has to run before the subtractions below, which use this count. A vao of 0 is a weapon whose
    // mesh has not been built.
    for (const Mesh& mesh : world.weaponMeshes.byWeapon) c.weaponMeshes += mesh.vao != 0 ? 1 : 0;
    const GlObjectCounts gl = liveGlObjects();
    c.textures = gl.textures;
    c.glBuffers = gl.buffers - 2 * c.weaponMeshes;  // a mesh is a vertex and an index buffer
    // One vertex array a mesh, against two buffers: with 3 weapon meshes, 40 buffers become 34 and
    // 20 vertex arrays become 17.
    c.meshes = gl.vertexArrays - c.weaponMeshes;
    c.framebuffers = gl.framebuffers;
    c.retainedMeshKiB = int(retainedMeshBytes() / 1024u);
    const AlObjectCounts al = liveAlObjects();
    c.soundsPlaying = al.playing;
    c.decodedSounds = al.decodedOnFirstPlay;
    c.loopChannels = al.loopChannels;
    // A playing sound and a loop channel each account for a buffer and a source, a decoded sound
    // for a buffer alone. With 4 playing, 10 decoded and 2 loops, 60 buffers leave 44 and 20
    // sources leave 14. What remains must be equal between rounds.
    c.soundBuffers = al.buffers - al.playing - al.decodedOnFirstPlay - al.loopChannels;
    c.soundSources = al.sources - al.playing - al.loopChannels;
    return c;
}

// The order and length are the same on each call, and soakRoundFailures depends on that: it pairs
// two lists by index. A new count needs its flag chosen here, and it then shows up in the printed
// line as well.
std::vector<SoakCount> soakCounts(const SoakCensus& c) {
    return {
        {"cuerpos", c.bodies, true},
        {"juntas", c.joints, true},
        {"objetos", c.objects, true},
        {"personas", c.people, true},
        {"animales", c.animals, true},
        {"vehiculos", c.vehicles, true},
        {"texturas", c.textures, true},
        {"buferes", c.glBuffers, true},
        {"mallas", c.meshes, true},
        {"framebuffers", c.framebuffers, true},
        {"mallas_replay_kib", c.retainedMeshKiB, true},
        {"sonidos", c.soundBuffers, true},
        {"fuentes", c.soundSources, true},
        {"sonando", c.soundsPlaying, false},
        {"armas", c.weaponMeshes, false},
        {"decodificados", c.decodedSounds, false},
        {"bucles", c.loopChannels, false},
    };
}

// The fixed buffer holds the memory figures alone; a very long label would be cut there by
// snprintf. The counts are appended to the string and have no such limit.
std::string soakCensusLine(const std::string& label, int round, const SoakCensus& c) {
    char head[160];
    std::snprintf(head, sizeof head, "%s ronda %d: residente=%.1f MiB pico=%.1f MiB monton=%.1f MiB", label.c_str(),
                  round, c.residentMiB, c.peakMiB, c.heapMiB);
    std::string line = head;
    for (const SoakCount& count : soakCounts(c)) {
        line += ' ';
        line += count.name;
        line += '=';
        line += std::to_string(count.value);
    }
    return line;
}

// ---------------------------------------------------------------------------
// Rounds
// ---------------------------------------------------------------------------
std::vector<std::string> soakRoundFailures(const std::vector<SoakRecord>& records, int earlier, int later,
                                           const ResidentBound& bound) {
    std::vector<std::string> failures;
    // The limit itself still passes. With a fraction of 0.03 and a slack of 10, 200 MiB before
    // allows up to 216 after.
    const auto above = [&bound](double grown, double before, double slack) {
        return grown > before * (1.0 + bound.fraction) + slack;
    };
    for (const SoakRecord& before : records) {
        if (before.round != earlier) continue;
        // Pairs records by label, so the order of scenarios may differ between the two rounds. If
        // a label occurs twice in the later round, the first one is taken.
        const auto after = std::find_if(records.begin(), records.end(), [&](const SoakRecord& r) {
            return r.round == later && r.label == before.label;
        });
        // A scenario the later round has not run is passed over and is not a failure.
        if (after == records.end()) continue;
        const std::vector<SoakCount> was = soakCounts(before.census);
        const std::vector<SoakCount> now = soakCounts(after->census);
        for (size_t i = 0; i < was.size(); ++i) {
            // Any difference is a breach, a drop as much as a rise, unlike the memory figures
            // below, which may shrink freely.
            if (!was[i].equal || was[i].value == now[i].value) continue;
            failures.push_back(before.label + ": " + was[i].name + " " + std::to_string(was[i].value) + " -> " +
                               std::to_string(now[i].value));
        }
        char text[200];
        if (above(after->census.residentMiB, before.census.residentMiB, bound.slackMiB)) {
            std::snprintf(text, sizeof text, "%s: residente %.1f -> %.1f MiB", before.label.c_str(),
                          before.census.residentMiB, after->census.residentMiB);
            // The string copies the text, so the same buffer can serve the heap message below.
            failures.emplace_back(text);
        }
        if (above(after->census.heapMiB, before.census.heapMiB, bound.heapSlackMiB)) {
            std::snprintf(text, sizeof text, "%s: monton %.1f -> %.1f MiB", before.label.c_str(), before.census.heapMiB,
                          after->census.heapMiB);
            failures.emplace_back(text);
        }
    }
    return failures;
}

std::vector<SoakRoundSummary> soakRoundSummaries(const std::vector<SoakRecord>& records) {
    // The map sorts by round number, so the second loop can compare neighbours.
    std::map<int, SoakRoundSummary> rounds;
    for (const SoakRecord& r : records) {
        SoakRoundSummary& s = rounds[r.round];
        s.round = r.round;
        s.peakMiB = std::max(s.peakMiB, r.census.peakMiB);
        s.residentMiB = r.census.residentMiB;  // records come in the order they were taken
    }
    std::vector<SoakRoundSummary> list;
    // Taken by reference because the growth is written into the summary before it is copied to the
    // list.
    for (auto& [round, summary] : rounds) {
        // The list's back is still the previous round here: 200 then 206 MiB gives 3 percent. The
        // first round has none before it, and a previous figure of 0 (memory not readable) would
        // divide by zero; both keep 0.
        if (!list.empty() && list.back().residentMiB > 0.0)
            summary.growthPercent = 100.0 * (summary.residentMiB / list.back().residentMiB - 1.0);
        list.push_back(summary);
    }
    return list;
}
