// Platform client: a small local service that answers the calls the game makes
// of its online platform. Start-up always succeeds, the persona is the
// operating-system user name, rich presence is kept in memory, and the
// per-frame pump delivers queued completions on the main thread.
#pragma once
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

}  // namespace steam
