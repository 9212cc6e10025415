/*
 * Plays interface sounds at a fixed pitch when audio exists, and replaces null fonts with ImGui's
 * current one.
 */
#include "ui/kit/KitCommon.h"

#include <optional>

#include "audio/Audio.h"
#include "imgui.h"

void playUiSound(Audio* audio, Sfx id, float volume, float jitter) {
    if (audio != nullptr) audio->play(id, std::nullopt, volume, jitter, 1.0f);
}

ImFont* fontOrCurrent(ImFont* font) { return font != nullptr ? font : ImGui::GetFont(); }
