// The apply step: pushes the Settings record into the live key bindings, the
// World, the sound engine, vertical sync and the window mode.
//
// Start-up builds one ApplyUserSettings over the run's Settings and the
// targets below and calls it after loading, once more after the statistics
// are set up, and after every change a screen reports (then saves). It is a
// plain callable, so it can be handed on as std::function<void()>.
#pragma once
#include <functional>

struct GLFWwindow;
struct Settings;

// Where the apply step pushes the options. Empty hooks and a null window are
// skipped, so a test can wire only what it checks.
struct SettingsTargets {
    // Receives the whole record: wire it to World::applySettings(settings),
    // which also sets the UI language with setLanguage(resolveLanguage(language)).
    std::function<void(const Settings&)> applyToWorld;
    // Receives (master, effects, voices, music) as stored, except master 0
    // while "TS_MUTE" is set: wire it to Audio::setVolumes.
    std::function<void(float master, float effects, float voices, float music)> setVolumes;
    // Vertical sync (glfwSwapInterval on the current context) and, outside
    // test runs, the window mode of "display", "resW", "resH".
    GLFWwindow* window = nullptr;
    bool testRun = false;
};

class ApplyUserSettings {
public:
    ApplyUserSettings(const Settings& settings, SettingsTargets targets);
    void operator()();

    // Whether the sound is muted by "TS_MUTE"; known after the first apply.
    bool muted() const { return muted_ == 1; }

private:
    const Settings* settings_ = nullptr;
    SettingsTargets targets_;
    int muted_ = -1;  // -1 until the first apply looks at the environment
};
