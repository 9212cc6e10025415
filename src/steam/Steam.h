// Platform client: a small local service that answers the calls the game makes
// of its online platform. Start-up always succeeds, the persona is the
// operating-system user name, rich presence is kept in memory, and the
// per-frame pump delivers queued completions on the main thread.
//
// What the platform keeps lives under its root folder ("platform" in the
// working folder; tests point it elsewhere): the achievements in
// "achievements.ini" and the Workshop store in "workshop/".
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace steam {

// Starts the client. Always succeeds here; returns whether it runs.
bool init();
// True between init() and shutdown().
bool isRunning();
// The user's persona name: the operating-system user name ("jugador" when unknown).
std::string personaName();
// Queues a completion to be delivered by the next runCallbacks().
void queueCallback(std::function<void()> callback);
// Delivers queued completions; those queued while delivering wait for the next call.
void runCallbacks();
// Sets or reads one rich-presence value.
void setRichPresence(const std::string& key, const std::string& value);
std::string richPresence(const std::string& key);
// Stops the client and drops what is queued.
void shutdown();

// The folder the platform keeps its files in; set before init().
void setRoot(const std::string& folder);
const std::string& root();

// The user: a fixed base plus the operating-system user id; 0 while not running.
uint64_t steamId();
inline uint32_t accountId(uint64_t id) { return uint32_t(id & 0xFFFFFFFFu); }
// True while running.
bool loggedOn();
// How many pumps an owner's name reads "[unknown]" before it is known.
constexpr int kPersonaLagPumps = 3;
// The persona of a user: the user's own name, or "[unknown]" for the first
// pumps after the first ask about another owner, then "jugador_" + account id.
std::string friendPersonaName(uint64_t owner);
// Pumps counted by runCallbacks() (the lag of persona names and Workshop calls).
uint64_t pumpCount();

// Achievements: only the challenge table's names exist. getAchievement is false
// for any other name or while not running; setAchievement marks it in memory and
// storeStats writes "achievements.ini" atomically. Set achievements are read back
// by init(), so they survive a restart.
bool getAchievement(const std::string& name, bool& achieved);
bool setAchievement(const std::string& name);
bool storeStats();

}  // namespace steam
