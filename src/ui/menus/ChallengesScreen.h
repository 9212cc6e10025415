// The challenges screen (screen 5 of the main menu, under "DESAFÍOS"): every
// challenge with its progress and reward on the left; on the right the
// modifiers and weapon skins that completed challenges unlock, chosen into the
// Settings. The main menu draws the heading and a "VOLVER" button 445·s below.
#pragma once
#include <cstdint>

#include <glm/vec2.hpp>

class MenuState;
class StatsStore;
struct Settings;

namespace ChallengesScreen {

// One frame at pos (top-left) on a display W wide; true when a modifier or the
// weapon skin changed in this frame. Without a statistics store every progress is 0.
bool draw(MenuState& state, Settings& settings, glm::vec2 pos, float s, float W);

// Modifier i's check box bound to its bit of `mutators` when unlocked, else its
// "[bloqueado]" line; true when the player toggled it.
bool mutatorRow(int& mutators, int i, int32_t unlocked);
// Skin j's radio button when unlocked, else its "[?]" line; true when the
// player chose it. A locked skin already chosen stays chosen.
bool skinRow(int& weaponSkin, int j, uint32_t unlocked);

// The progress shown for a goal: the bar's fraction (0..1) and the value (never above the goal).
struct ChallengeBar {
    float fraction = 0.0f;
    double shown = 0.0;
    bool complete = false;
};
ChallengeBar challengeBar(double progress, double goal);

}  // namespace ChallengesScreen
