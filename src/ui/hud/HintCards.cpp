// The hint cards' rules, their process-wide state and the card's drawing.
#include "ui/hud/HintCards.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/game_input.h"
#include "app/key_names.h"
#include "app/localization.h"
#include "app/settings.h"
#include "app/ui_setup.h"
#include "imgui.h"
#include "ui/UiDraw.h"
#include "world/World.h"

namespace {

// The text is a translation key, passed through tr only when the card is drawn; limit is in
// seconds.
struct CardRow {
    int action;  // -1: the mouse wheel
    const char* text;
    float limit;
};

// The row number is the card's identity: the switches below, the literal 5, 6 and 7 in update and
// the bits of the saved mask all use it. Reordering rows would make old settings mark the wrong
// cards as learnt. Lower rows also win when several apply at once.
constexpr CardRow kCards[kHintCardCount] = {
    {Action::Bandage, "Estás sangrando: abrí SALUD y ponete una venda", 16},
    {Action::Bandage, "Sangrado arterial, no para solo: abrí SALUD y usá un torniquete o el botiquín", 16},
    {Action::Bandage, "Tenés una fractura: abrí SALUD y ponete una férula", 16},
    {Action::NightVision, "Está oscuro: prendé la visión nocturna", 12},
    {Action::Laser, "Esta arma tiene láser: prendelo y apuntá sin levantar la mira", 12},
    {Action::SpawnMenu, "Menú de spawn: creá gente, vehículos, desastres y cambiá de mapa", 14},
    {Action::WeaponMenu, "Menú de armas: todas las armas y sus accesorios", 12},
    {Action::Environment, "Ambiente: cambiá la hora del día y el clima", 12},
    {-1, "Girala para abajo: tercera persona. Para arriba: primera persona", 14},
};

bool darkMap(int kind) { return kind == 1 || kind == 6 || kind == 9 || kind == 12 || kind == 17; }

bool valid(int card) { return card >= 0 && card < kHintCardCount; }

}  // namespace

HintCardFacts readHintCardFacts(const World& world) {
    HintCardFacts f;
    const PlayerHealth& h = world.injuries.health;
    f.healthModel = world.healthModelActive();
    f.bleedRate = h.bleedRate();
    f.arterialBleed = h.hasArterialBleed();
    // One fractured zone without a splint is enough; splinting every fractured zone clears the
    // flag.
    for (const ZoneHealth& z : h.zones) f.openFracture = f.openFracture || (z.fractured && !z.splinted);
    f.mapKind = world.mapKind();
    f.nightVision = world.player.nightVision;
    // True for any vehicle in drivenTank, without asking whether it is a tank as
    // tankCannonReadiness does through isTank.
    f.tankSlot = world.drivenTank.get() != nullptr;
    f.weaponHeld = world.weapons.weaponId >= 0;
    // The weaponHeld test comes first so that a negative weapon id never reaches attachmentIndex.
    f.weaponHasLaser = f.weaponHeld && world.attachmentIndex(world.weapons.weaponId, 3) >= 0;
    f.laserOn = world.laserSightOn();
    f.modeRunning = world.gameMode() != nullptr;
    f.flyingPlane = world.flyingPlane();
    f.atSubmarineHelm = world.aboardSubmarine();
    f.droneMission = world.isDroneMissionActive();
    f.thirdPerson = world.player.thirdPerson;
    f.dead = world.player.dead;
    f.godMode = world.isGodMode();
    f.gameOver = world.isGameOver();
    f.robotMode = world.isRobotMode();
    f.menuScene = world.scenario.menuScene;
    return f;
}

bool hintCardApplies(int card, const HintCardFacts& f) {
    switch (card) {
    // Excluding an arterial bleed keeps cards 0 and 1 from applying together, so the bandage
    // advice gives way to the tourniquet one.
    case 0: return f.healthModel && f.bleedRate > 0.0005f && !f.arterialBleed;
    case 1: return f.healthModel && f.arterialBleed;
    case 2: return f.healthModel && f.openFracture;
    case 3: return darkMap(f.mapKind) && !f.nightVision;
    case 4:
        return !f.tankSlot && !f.flyingPlane && !f.atSubmarineHelm && f.weaponHeld && f.weaponHasLaser && !f.laserOn;
    case 5:
    case 6:
    case 7: return !f.modeRunning && !f.tankSlot;
    case 8: return !f.tankSlot && !f.flyingPlane && !f.atSubmarineHelm && !f.droneMission && !f.thirdPerson;
    default: return false;
    }
}

// For cards 3, 4 and 8 the done state is the reverse of a condition in hintCardApplies, so both
// change in the same frame. That is why update tests done before it tests whether the card still
// applies.
bool hintCardDone(int card, const HintCardFacts& f, const HintCardFlags& flags) {
    switch (card) {
    case 0:
    case 1:
    case 2: return flags.healthPanelOpen;
    case 3: return f.nightVision;
    case 4: return f.laserOn;
    case 5: return flags.spawnMenuOpen;
    case 6: return flags.weaponMenuOpen;
    case 7: return flags.environmentOpen;
    case 8: return f.thirdPerson;
    default: return false;
    }
}

float hintCardLimit(int card) { return valid(card) ? kCards[card].limit : 0.0f; }

// ---------------------------------------------------------------------------
// The cards' frame
// ---------------------------------------------------------------------------
bool HintCards::update(const HintCardFacts& f, int& settingsMask, const HintCardFlags& flags, float dt, bool draw) {
    // A test's forced card bypasses every rule and the mask.
    if (valid(forced_)) {
        // The forced path leaves before the fade, the pause and the masks are touched; only the
        // shown time moves, which drives the key's pulse.
        shown_ += dt;
        if (draw) drawHintCard(forced_, 1.0f, shown_);
        return false;
    }
    if (flags.testRun && !testEnabled_) return false;
    // A reference, so learn writes straight into the caller's settings or into testMask_.
    int& mask = flags.testRun ? testMask_ : settingsMask;
    const int before = mask;
    const auto seen = [&](int c) { return (mask >> c) & 1; };
    const auto learn = [&](int c) { mask |= 1 << c; };

    // While blocked, neither the pause nor the card's shown time advances, so a card's limit
    // counts only time in which play was not blocked.
    const bool blocked = flags.suppressed || f.dead || f.godMode || f.gameOver || f.robotMode || f.menuScene;
    if (current_ < 0) {
        if (!blocked) pause_ -= dt;
        if (pause_ <= 0.0f) {
            for (int c = 0; c < kHintCardCount; ++c) {
                // The scan runs from card 0 up and stops at the first match, which gives the
                // health cards priority.
                if (seen(c) || !hintCardApplies(c, f)) continue;
                // A situation the player already handles is learnt without a card.
                if (hintCardDone(c, f, flags)) {
                    learn(c);
                    continue;
                }
                // last_ keeps the card's number after current_ returns to -1, so the card can
                // still be drawn while it fades out.
                current_ = last_ = c;
                shown_ = 0.0f;
                break;
            }
        }
    } else {
        const int c = current_;
        const bool done = hintCardDone(c, f, flags);
        if (!blocked) shown_ += dt;
        bool healthCardWaits = false;
        // Only cards above 2 give way; one health card never interrupts another.
        if (c > 2) {
            for (int k = 0; k <= 2; ++k) healthCardWaits = healthCardWaits || (!seen(k) && hintCardApplies(k, f));
        }
        if (done) {
            learn(c);
            current_ = -1;
            pause_ = 5.0f;
        } else if (healthCardWaits) {
            // The interrupted card is not learnt and may return later. The fade-out takes at most
            // 1 / 5 = 0.2 s, so with short frames the old card is gone before the 0.35 s pause
            // ends and last_ changes.
            current_ = -1;
            pause_ = 0.35f;
        } else if (shown_ > hintCardLimit(c)) {
            learn(c);
            current_ = -1;
            pause_ = 8.0f;
        } else if (hintCardApplies(c, f) && !blocked) {
            // keep showing it
        } else {
            // The situation passed or play became blocked. After more than 6 s the card counts as
            // read; one dropped at 4 s stays unlearnt and can come back after the 2 s pause with
            // its time restarted.
            if (shown_ > 6.0f) learn(c);
            current_ = -1;
            pause_ = 2.0f;
        }
    }
    if (!flags.testRun) {
        // Opening a menu teaches its card even if that card was never shown. Test runs skip this,
        // so their mask changes only through the rules above.
        if (flags.spawnMenuOpen) learn(5);
        if (flags.weaponMenuOpen) learn(6);
        if (flags.environmentOpen) learn(7);
    }
    // An open panel fades the card out without dropping it; its shown time keeps running
    // meanwhile.
    const bool panelOpen = flags.spawnMenuOpen || flags.weaponMenuOpen || flags.healthPanelOpen || flags.environmentOpen;
    fade_ += (current_ >= 0 && !blocked && !panelOpen) ? 4.0f * dt : -5.0f * dt;
    fade_ = std::clamp(fade_, 0.0f, 1.0f);
    if (draw && fade_ > 0.01f && last_ >= 0 && !flags.suppressed) {
        // Smoothstep eases the linear fade: 0.25 gives 2.5 * 0.0625, about 0.16, while 0.5 stays
        // 0.5.
        drawHintCard(last_, (3.0f - 2.0f * fade_) * fade_ * fade_, shown_);
    }
    // Comparing whole masks means that learning a bit already set does not ask for another save.
    return mask != before && !flags.testRun;
}

// A card number outside the table, such as -1, ends the forcing. The fade is set to 1 here because
// the forced path in update never changes it.
void HintCards::setTest(int forcedCard, bool enabled) {
    forced_ = forcedCard;
    testEnabled_ = enabled;
    if (valid(forcedCard)) {
        current_ = -1;
        fade_ = 1.0f;
    }
}

int HintCards::current() const { return valid(forced_) ? forced_ : current_; }

namespace {
HintCards& cardsStorage() {
    static HintCards cards;
    return cards;
}
}  // namespace

HintCards& hintCards() { return cardsStorage(); }
// Assigns over the same object, so references from hintCards() stay valid and the first pause
// starts again at 3 s.
void resetHintCards() { cardsStorage() = HintCards{}; }

bool updateHintCards(World& world, Settings& settings, const HintCardFlags& flags, float dt) {
    return hintCards().update(readHintCardFacts(world), settings.tips, flags, dt, true);
}

void setHintCardTest(int forcedCard, bool enabled) { hintCards().setTest(forcedCard, enabled); }
int currentHintCard() { return hintCards().current(); }

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------
void drawHintCard(int card, float alpha, float pulseTime) {
    if (!valid(card)) return;
    const ImGuiIO& io = ImGui::GetIO();
    const float W = io.DisplaySize.x, H = io.DisplaySize.y, h = H / 900.0f;
    const UiFonts& fonts = uiFonts();
    ImFont* title = fonts.title ? fonts.title : ImGui::GetFont();
    ImFont* body = fonts.body ? fonts.body : ImGui::GetFont();
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    // The wheel has no entry among the key bindings, so its -1 must be caught before bindingName.
    const std::string keyLabel = kCards[card].action < 0 ? std::string(tr("RUEDA"))
                                                         : bindingName(liveBindings(), kCards[card].action);
    const char* text = tr(kCards[card].text);
    // A short key name still gets a box 46 units wide; a longer one widens it, with 18 units of
    // padding in total.
    const float k = std::max(46 * h, 18 * h + textWidth(title, 26 * h, keyLabel.c_str()));
    // Left margin, key box, gap, sentence and right margin. The sentence below starts at 24 * h +
    // k, the sum of the first three, so these numbers must change together.
    const float width = 12 * h + k + 12 * h + textWidth(body, 21 * h, text) + 16.8f * h;
    const float height = 49.6f * h;
    const float x = W * 0.5f - width * 0.5f;
    // The card rises 14 units as it fades in: at a height of 900 it goes from y 657.5 to 643.5.
    const float y = 0.715f * H + 14 * h * (1.0f - alpha);
    drawPanel(draw, ImVec2(x, y), ImVec2(x + width, y + height), h, alpha, -1.0f, 0.0f);
    // The key box pulses for the first 3 s, about once every 0.9 s, its red moving between 0.47
    // and 0.67; then it rests at 0.47.
    const float p = pulseTime < 3.0f ? 0.5f + 0.5f * std::sin(7 * pulseTime) : 0.0f;
    const ImVec2 a(x + 12 * h, y + 9.3f * h), b(x + 12 * h + k, y + 43.3f * h);
    draw->AddRectFilled(a, b, packColor(0.47f + 0.2f * p, 0.07f, 0.05f, 0.95f * alpha), 3.0f);
    const float kw = textWidth(title, 26 * h, keyLabel.c_str());
    draw->AddText(title, 26 * h, ImVec2((a.x + b.x) * 0.5f - kw * 0.5f, (a.y + b.y) * 0.5f - 13 * h),
                  packColor(0.98f, 0.94f, 0.9f, alpha), keyLabel.c_str());
    const ImVec2 tp(x + 24 * h + k, y + 14.3f * h + h);
    draw->AddText(body, 21 * h, ImVec2(tp.x + 2, tp.y + 2), packColor(0, 0, 0, 0.7f * alpha), text);
    draw->AddText(body, 21 * h, tp, packColor(0.92f, 0.88f, 0.86f, alpha), text);
}
