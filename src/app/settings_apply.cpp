// The apply step of the user's options.
#include "app/settings_apply.h"

#include <GLFW/glfw3.h>

#include <cstdlib>

#include "app/display_modes.h"
#include "app/input_actions.h"
#include "app/settings.h"

ApplyUserSettings::ApplyUserSettings(const Settings& settings, SettingsTargets targets)
    : settings_(&settings), targets_(std::move(targets)) {}

void ApplyUserSettings::operator()() {
    const Settings& s = *settings_;

    // Bindings: the live table is only ever replaced as a whole.
    liveBindings() = s.bindings;

    if (targets_.applyToWorld) targets_.applyToWorld(s);

    // The environment is looked at once per run; the saved volume stays as the
    // player set it.
    if (muted_ < 0) muted_ = std::getenv("TS_MUTE") != nullptr ? 1 : 0;
    if (targets_.setVolumes) targets_.setVolumes(muted_ == 1 ? 0.0f : s.master, s.sfx, s.voices, s.music);

    if (targets_.window == nullptr) return;
    glfwSwapInterval(s.vsync ? 1 : 0);
    if (!targets_.testRun) setDisplayMode(targets_.window, s.display, s.resW, s.resH);
}
