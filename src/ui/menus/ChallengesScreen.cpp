/*
 * Draws the challenge list and the choices it unlocks side by side, as two ImGui child windows fed
 * from one StatsStore. draw pushes the font, colours and spacing that both columns share, runs
 * challengeList on the left, then hands the unlock bit masks to mutatorRow and skinRow on the
 * right, which write the player's choice straight into the Settings. The left column has to come
 * first, because its count of complete challenges goes into the right column's heading.
 * challengeBar does the arithmetic of a row and draws nothing.
 */
#include "ui/menus/ChallengesScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/localization.h"
#include "app/settings.h"
#include "app/stats_store.h"
#include "imgui.h"
#include "steam/Challenges.h"
#include "ui/menus/MenuState.h"

namespace ChallengesScreen {

namespace {

const ImVec4 kDim(0.6f, 0.56f, 0.56f, 1.0f);
const ImVec4 kHeading(1.0f, 0.35f, 0.25f, 1.0f);

// The challenge list; returns how many are complete.
int challengeList(const StatsStore& stats, float width, float s) {
    int complete = 0;
    // A challenge's three lines stand close together and a clear gap parts it
    // from the next: with the list's even spacing each reward line sat nearer
    // the next title than its own.
    const ImVec2 spacing = ImGui::GetStyle().ItemSpacing;
    // Only the vertical spacing shrinks. The lines of one challenge sit 3·s apart, while the 14·s
    // Dummy with the spacing above and below it leaves 20·s before the next title.
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(spacing.x, 3.0f * s));
    for (const ChallengeRow& row : challengeRows()) {
        const ChallengeBar bar = challengeBar(challengeProgress(stats, row), row.goal);
        if (bar.complete) ++complete;
        const std::string title = trString(std::string(row.title));
        ImGui::TextColored(bar.complete ? ImVec4(1.0f, 0.82f, 0.3f, 1.0f) : ImVec4(0.95f, 0.92f, 0.92f, 1.0f), "%s%s",
                           bar.complete ? tr("[OK] ") : "", title.c_str());
        ImGui::SameLine();
        ImGui::TextColored(kDim, "- %s", trString(std::string(row.description)).c_str());
        // The empty overlay text suppresses the percentage that ImGui writes when given none; the
        // numbers follow on the line below.
        ImGui::ProgressBar(bar.fraction, ImVec2(width - 30.0f * s, 14.0f * s), "");
        char value[64];
        std::snprintf(value, sizeof value, "%.0f / %.0f", bar.shown, row.goal);
        const char* reward = challengeRewardName(row);
        ImGui::TextColored(kDim, "%s   %s%s", value, reward ? tr("Premio: ") : "", reward ? reward : "");
        ImGui::Dummy(ImVec2(1.0f, 14.0f * s));
    }
    ImGui::PopStyleVar();
    return complete;
}

}  // namespace

// Non-finite progress becomes 0 before any comparison. Progress 30 of goal 20 gives shown 20,
// fraction 1 and complete; 5 of 20 gives 5, 0.25 and not complete. A goal of 0 or less skips the
// division and fills the bar.
ChallengeBar challengeBar(double progress, double goal) {
    ChallengeBar bar;
    if (!std::isfinite(progress)) progress = 0.0;
    bar.complete = progress >= goal;
    bar.shown = std::min(goal, progress);
    bar.fraction = goal > 0.0 ? float(std::clamp(progress / goal, 0.0, 1.0)) : 1.0f;
    return bar;
}

bool mutatorRow(int& mutators, int i, int32_t unlocked) {
    if ((unlocked & (int32_t(1) << i)) == 0) {
        // The translated text is itself the format, so each translation must keep its one %s for
        // the name.
        ImGui::TextColored(kDim, tr("[bloqueado] %s"), mutatorName(i));
        return false;
    }
    ImGui::PushID(i);
    // The name is the label; "##" keeps its id apart from its text.
    const std::string label = std::string(mutatorName(i)) + "##mut";
    // Only bit i flips, so the other modifiers keep their state: with mutators at 5, ticking i = 1
    // gives 7.
    const bool changed = ImGui::CheckboxFlags(label.c_str(), &mutators, 1 << i);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", mutatorDescription(i));
    ImGui::PopID();
    return changed;
}

bool skinRow(int& weaponSkin, int j, uint32_t unlocked) {
    if ((unlocked & (uint32_t(1) << j)) == 0) {
        ImGui::TextColored(kDim, "[?] %s", weaponSkinName(j));
        return false;
    }
    ImGui::PushID(j);
    const std::string label = std::string(weaponSkinName(j)) + "##skin";
    const bool chosen = ImGui::RadioButton(label.c_str(), weaponSkin == j);
    ImGui::PopID();
    if (chosen) weaponSkin = j;
    return chosen;
}

bool draw(MenuState& state, Settings& settings, glm::vec2 pos, float s, float W) {
    static const StatsStore kEmpty;
    const StatsStore& stats = state.stats ? *state.stats : kEmpty;
    bool changed = false;

    if (state.bodyFont) ImGui::PushFont(state.bodyFont);
    // The four colours and two style variables pushed here are popped by count at the end; one
    // more push needs the count there raised too.
    ImGui::PushStyleColor(ImGuiCol_PlotHistogram, ImVec4(0.9f, 0.2f, 0.12f, 1.0f));
    ImGui::PushStyleColor(ImGuiCol_FrameBg, ImVec4(0.1f, 0.08f, 0.08f, 0.85f));
    ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, ImVec4(0.22f, 0.08f, 0.07f, 0.9f));
    ImGui::PushStyleColor(ImGuiCol_CheckMark, ImVec4(1.0f, 0.3f, 0.2f, 1.0f));
    ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(6.0f * s, 3.0f * s));
    ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(8.0f * s, 4.0f * s));

    const float left = std::min(0.42f * W, 560.0f * s);
    int complete = 0;
    ImGui::SetCursorScreenPos(ImVec2(pos.x, pos.y));
    if (ImGui::BeginChild("##chal", ImVec2(left, 440.0f * s), false, ImGuiWindowFlags_NoBackground)) {
        ImGui::SetWindowFontScale(s);  // the body font at the menu's scale
        complete = challengeList(stats, left, s);
    }
    ImGui::EndChild();

    const float rightX = pos.x + left + 30.0f * s;
    const float right = std::min(W - (pos.x + left + 60.0f * s), 470.0f * s);
    ImGui::SetCursorScreenPos(ImVec2(rightX, pos.y));
    // ImGui takes a zero or negative child size as relative to the space left in the window, so
    // the floor of 1 keeps a display too narrow for this column from getting a wide one.
    if (ImGui::BeginChild("##mods", ImVec2(std::max(right, 1.0f), 440.0f * s), false, ImGuiWindowFlags_NoBackground)) {
        ImGui::SetWindowFontScale(s);
        ImGui::TextColored(kHeading, tr("MODIFICADORES  (%d/%d desafios)"), complete, int(challengeRows().size()));
        const int32_t mutators = unlockedMutators(stats);
        // The |= calls the row even after an earlier one changed; a short-circuiting || would
        // leave the remaining rows undrawn for that frame.
        for (int i = 0; i < kMutatorCount; ++i) changed |= mutatorRow(settings.mutators, i, mutators);
        ImGui::Spacing();
        ImGui::TextColored(kHeading, "%s", tr("SKIN DE ARMAS"));
        const uint32_t skins = unlockedWeaponSkins(stats);
        for (int j = 0; j <= kWeaponSkinLast; ++j) {
            // Four skins to a line: j = 0, 4, 8 start a new one.
            if (j % 4 != 0) ImGui::SameLine();
            changed |= skinRow(settings.weaponSkin, j, skins);
        }
    }
    ImGui::EndChild();

    ImGui::PopStyleVar(2);
    ImGui::PopStyleColor(4);
    if (state.bodyFont) ImGui::PopFont();
    return changed;
}

}  // namespace ChallengesScreen
