// Local platform client. See Steam.h.
#include "steam/Steam.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <vector>

#include "app/text_files.h"
#include "steam/AchievementFile.h"
#include "steam/Challenges.h"
#include "steam/WorkshopStore.h"

namespace steam {
namespace {

// Keeps the local platform client in one function-local state, gated by the running flag that init
// sets and shutdown clears. runCallbacks is its clock: each call advances the pump count, pumps
// the Workshop store, then delivers queued completions. Achievements are loaded from disk by init,
// marked in memory, and reach the disk only through storeStats. The root folder must be chosen
// before init, because that is when the file is read.
constexpr uint64_t kSteamIdBase = 76561197960265728ull;

struct ClientState {
    bool running = false;
    std::string root = "platform";
    uint64_t pumps = 0;
    std::vector<std::function<void()>> pending;
    std::map<std::string, std::string> presence;
    std::set<std::string, std::less<>> achieved;
    std::map<uint64_t, uint64_t> personaAsked;  // owner -> pump of the first ask
};

ClientState& state() {
    static ClientState s;
    return s;
}

std::string achievementsPath() { return state().root + "/achievements.ini"; }

bool knownAchievement(std::string_view name) {
    for (const ChallengeRow& c : challengeRows())
        if (achievementId(c) == name) return true;
    return false;
}

// Clearing first makes a second init() reflect the file alone. A missing file simply leaves the
// set empty, and names outside the challenge table are filtered by the predicate.
void readAchievements() {
    state().achieved.clear();
    std::FILE* file = std::fopen(achievementsPath().c_str(), "r");
    if (file == nullptr) return;
    readAchievementLines(file, knownAchievement, state().achieved);
    std::fclose(file);
}

}  // namespace

bool init() {
    state().running = true;
    readAchievements();
    return true;
}

bool isRunning() { return state().running; }

std::string personaName() {
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name && *pw->pw_name) return pw->pw_name;
    if (const char* user = std::getenv("USER"); user && *user) return user;
    return "jugador";
}

void queueCallback(std::function<void()> callback) {
    if (state().running && callback) state().pending.push_back(std::move(callback));
}

void runCallbacks() {
    if (!state().running) return;
    ++state().pumps;
    pumpStore();
    std::vector<std::function<void()>> batch;
    // Swapping the queue out lets a callback queue another one without changing the vector being
    // walked.
    batch.swap(state().pending);
    for (auto& callback : batch) callback();
}

void setRichPresence(const std::string& key, const std::string& value) {
    if (state().running) state().presence[key] = value;
}

std::string richPresence(const std::string& key) {
    auto it = state().presence.find(key);
    return it == state().presence.end() ? std::string() : it->second;
}

// Marks not yet written by storeStats are dropped here. The root folder and the pump count
// survive, so a later init() continues from both.
void shutdown() {
    ClientState& s = state();
    s.running = false;
    s.pending.clear();
    s.presence.clear();
    s.achieved.clear();
    s.personaAsked.clear();
    resetStore();
}

void setRoot(const std::string& folder) { state().root = folder; }
const std::string& root() { return state().root; }

// The base has its low 32 bits clear, so accountId() gives back the user id: uid 1000 becomes
// 76561197960266728, whose account id is 1000.
uint64_t steamId() { return state().running ? kSteamIdBase + uint64_t(::getuid()) : 0; }
bool loggedOn() { return state().running; }
uint64_t pumpCount() { return state().pumps; }

std::string friendPersonaName(uint64_t owner) {
    if (!state().running) return {};
    if (owner == steamId()) return personaName();
    // emplace keeps the pump of the first ask. Asked first at pump 10, an owner reads "[unknown]"
    // at pumps 10 to 12 and gets a name from 13.
    auto [it, first] = state().personaAsked.emplace(owner, state().pumps);
    if (state().pumps - it->second < uint64_t(kPersonaLagPumps)) return "[unknown]";
    return "jugador_" + std::to_string(accountId(owner));
}

bool getAchievement(const std::string& name, bool& achieved) {
    if (!state().running || !knownAchievement(name)) return false;
    achieved = state().achieved.count(name) != 0;
    return true;
}

bool setAchievement(const std::string& name) {
    if (!state().running || !knownAchievement(name)) return false;
    state().achieved.insert(name);
    return true;
}

bool storeStats() {
    if (!state().running) return false;
    std::error_code ignored;
    // The error is dropped because opening the writer decides whether the save can go on.
    std::filesystem::create_directories(state().root, ignored);
    AtomicFileWriter writer(achievementsPath());
    if (!writer.open()) return false;
    for (const std::string& name : state().achieved) std::fprintf(writer.stream(), "%s=1\n", name.c_str());
    return writer.commit();
}

}  // namespace steam
