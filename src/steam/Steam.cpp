// Local platform client. See Steam.h.
#include "steam/Steam.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <vector>

namespace steam {
namespace {

struct ClientState {
    bool running = false;
    std::vector<std::function<void()>> pending;
    std::map<std::string, std::string> presence;
};

ClientState& state() {
    static ClientState s;
    return s;
}

}  // namespace

bool init() {
    state().running = true;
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
    std::vector<std::function<void()>> batch;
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

void shutdown() {
    ClientState& s = state();
    s.running = false;
    s.pending.clear();
    s.presence.clear();
}

}  // namespace steam
