// Feedback the World gives for nearly every feature: the statistics counters
// (kept for the player's whole career, recorded only in a normal run outside
// the menu scene), the short centred HUD notes (at most four; the statistics
// step ages them), and the style meter, a carnage score of 0..1600 with seven
// ranks, fed by kills and stunts and drained by idleness. The decay runs once a
// frame from the view-feel step; the HUD draws the notes and the meter.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "app/key_names.h"
#include "app/localization.h"
#include "audio/Audio.h"
#include "world/World.h"

namespace {

// Where each rank starts, ranks 0..6.
constexpr std::array<float, 7> kRankStart = {0.0f, 100.0f, 250.0f, 450.0f, 700.0f, 1000.0f, 1350.0f};
constexpr std::array<const char*, 7> kRankLetters = {"D", "C", "B", "A", "S", "SS", "SSS"};
constexpr std::array<const char*, 7> kRankNames = {"Dudoso", "Carnicero", "Bestial", "Atroz",
                                                    "Sanguinario", "Sadico", "SANGRIENTO"};
constexpr int kMaxHudMessages = 4;
const glm::vec3 kStatPopupColour(0.55f, 0.85f, 1.0f);

}  // namespace

// ---------------------------------------------------------------------------
// Style ranks
// ---------------------------------------------------------------------------
int styleRankOf(float meter) {
    if (!(meter > 1.0f)) return -1;
    int rank = 0;
    for (int r = 1; r < int(kRankStart.size()); ++r)
        if (meter >= kRankStart[size_t(r)]) rank = r;
    return rank;
}

float styleProgressOf(float meter) {
    const int r = std::max(styleRankOf(meter), 0);
    if (r >= int(kRankStart.size()) - 1) return 1.0f;
    const float low = kRankStart[size_t(r)];
    const float high = kRankStart[size_t(r + 1)];
    return std::clamp((meter - low) / (high - low), 0.0f, 1.0f);
}

const char* styleRankLetter(int rank) {
    if (rank < 0 || rank >= int(kRankLetters.size())) return "";
    return kRankLetters[size_t(rank)];
}

const char* styleRankName(int rank) {
    if (rank < 0 || rank >= int(kRankNames.size())) return "";
    return tr(kRankNames[size_t(rank)]);
}

int World::styleRank() const { return styleRankOf(feedback.styleMeter); }
float World::styleProgress() const { return styleProgressOf(feedback.styleMeter); }

// A rank-up to "C" or better flashes the meter, plays the rank's sound once
// (however many ranks the points cross) and keeps the best rank reached.
void World::addStylePoints(float points) {
    if (!std::isfinite(points)) return;
    const int before = styleRank();
    feedback.styleMeter = std::clamp(feedback.styleMeter + points, 0.0f, kStyleMeterMax);
    feedback.styleIdle = 0.0f;
    const int after = styleRank();
    if (after <= before || after < 1) return;
    feedback.styleFlash = 1.0f;
    if (audio) audio->play(Sfx::challenge, std::nullopt, 0.35f + 0.08f * float(after), 0.02f, 1.0f);
    if (feedback.recordStats && !scenario.menuScene) feedback.stats.keepMax("estilo_rango_max", after);
}

// After 3 s without a gain the meter drains by 6 % of itself plus 35 a second.
void World::updateStyleMeterDecay(float h) {
    feedback.styleIdle += h;
    feedback.styleFlash = std::max(feedback.styleFlash - 1.5f * h, 0.0f);
    if (feedback.styleIdle > 3.0f)
        feedback.styleMeter = std::max(feedback.styleMeter - (0.06f * feedback.styleMeter + 35.0f) * h, 0.0f);
}

// ---------------------------------------------------------------------------
// Statistics and notes
// ---------------------------------------------------------------------------
void World::addStat(std::string_view name, const char* popup) {
    if (!feedback.recordStats || scenario.menuScene) return;
    feedback.stats.add(name, 1.0);
    if (popup != nullptr && options.announcerOn) showMessage(popup, kStatPopupColour, 1.0f);
}

void World::showMessage(std::string_view text, const glm::vec3& colour, float scale) {
    std::vector<HudMessage>& notes = feedback.hudMessages;
    while (int(notes.size()) >= kMaxHudMessages) notes.erase(notes.begin());
    HudMessage note;
    note.text = rebindKeyHints(trString(std::string(text)));
    note.colour = colour;
    note.scale = scale;
    notes.push_back(std::move(note));
}
