// The play HUD: the silhouette's bands, marks and drops, which elements are up
// in each situation, the timelines of notes and the hit marker, slot names cut
// on whole characters, the bosses on the radar, and the match report's values
// and buttons.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/game_input.h"
#include "app/input_actions.h"
#include "app/key_names.h"
#include "app/localization.h"
#include "imgui.h"
#include "modes/Race.h"
#include "ocean/Leviathan.h"
#include "ui/UiDraw.h"
#include "ui/headless_ui.h"
#include "ui/hud/HudDraw.h"
#include "ui/hud/MatchReport.h"
#include "ui/hud/PlayHud.h"
#include "ui/hud/PlayerHud.h"
#include "world/World.h"

namespace {

// Walks from lead byte to lead byte and checks that the promised continuation bytes (10xxxxxx)
// follow. An Ñ cut after its first byte needs 2 bytes where 1 is left, so the answer is false. An
// empty string is whole. utf8Length must return at least 1, or the walk would not advance.
bool wholeUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        const int n = utf8Length(static_cast<unsigned char>(s[i]));
        if (i + size_t(n) > s.size()) return false;
        for (int k = 1; k < n; ++k) {
            if ((static_cast<unsigned char>(s[i + size_t(k)]) & 0xC0) != 0x80) return false;
        }
        i += size_t(n);
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Silhouette and bars
// ---------------------------------------------------------------------------
TEST(HudSilhouette, BandsDropsAndFractureMarks) {
    struct Band {
        float fraction;
        uint32_t colour;
    };
    // The pairs sit on both sides of each limit: a zone at exactly 0.7 is already yellow and one
    // at exactly 0.35 already red. Zero has a dark colour of its own, while 0.001 is still red.
    const Band bands[] = {
        {0.701f, hudRgba(215, 222, 228, 205)}, {0.7f, hudRgba(240, 196, 60, 220)},
        {0.351f, hudRgba(240, 196, 60, 220)},  {0.35f, hudRgba(232, 58, 40, 228)},
        {0.001f, hudRgba(232, 58, 40, 228)},   {0.0f, hudRgba(35, 30, 30, 232)},
    };
    for (const Band& b : bands) EXPECT_EQ(silhouetteFillColor(b.fraction), b.colour) << b.fraction;

    struct Drops {
        float venous;
        bool arterial;
        int drops;
    };
    // Venous bleeding adds drops up to three, so 0.04 and 0.5 look the same. An arterial bleed
    // shows all three even with no venous bleeding.
    const Drops drops[] = {{0.0f, false, 0}, {0.01f, false, 1}, {0.02f, false, 2},
                           {0.04f, false, 3}, {0.5f, false, 3},  {0.0f, true, 3}};
    for (const Drops& d : drops) EXPECT_EQ(bleedDropCount(d.venous, d.arterial), d.drops) << d.venous << " " << d.arterial;

    PlayerHealth health;
    // One zone for each mark: a splint replaces the crack of a fracture, a fracture without one
    // shows the crack, and a zone at health 0 gets the destroyed outline. The torso stays at its
    // defaults and must show none of them.
    health.zones[ZoneLeftLeg].fractured = true;
    health.zones[ZoneLeftLeg].splinted = true;
    health.zones[ZoneRightArm].fractured = true;
    health.zones[ZoneHead].health = 0.0f;
    const ZoneMarks splinted = silhouetteZoneMarks(health, ZoneLeftLeg);
    EXPECT_TRUE(splinted.splintBand);
    EXPECT_FALSE(splinted.crack);
    const ZoneMarks open = silhouetteZoneMarks(health, ZoneRightArm);
    EXPECT_FALSE(open.splintBand);
    EXPECT_TRUE(open.crack);
    const ZoneMarks healthy = silhouetteZoneMarks(health, ZoneTorso);
    EXPECT_FALSE(healthy.splintBand || healthy.crack || healthy.destroyedOutline);
    EXPECT_TRUE(silhouetteZoneMarks(health, ZoneHead).destroyedOutline);
}

TEST(HudSilhouette, BarsClampTheirFillAndTheCannonCountsDown) {
    HeadlessUi ui;
    ui.frame(0.016f, [&] {
        ImDrawList* draw = ImGui::GetForegroundDrawList();
        struct Case {
            float fraction, right;
        };
        // The bar starts at x = 10 and is 100 wide, so its fill ends at 10 + 100 * fraction once
        // the fraction is clamped: 1.5 stops at 110, -0.5 at 10 and 0.5 at 60.
        for (const Case c : {Case{1.5f, 110.0f}, Case{-0.5f, 10.0f}, Case{0.5f, 60.0f}}) {
            draw->VtxBuffer.clear();
            drawHudBar(draw, 10, 20, 100, 8, c.fraction, hudRgba(255, 0, 0, 255));
            float right = 0.0f;
            // Vertices 0 to 3 are the bar's background and 4 to 7 its fill. The fill's quad has to
            // be emitted even at width 0, because this loop reads it in the -0.5 case as well.
            for (int i = 4; i < 8; ++i) right = std::max(right, draw->VtxBuffer[i].pos.x);
            EXPECT_FLOAT_EQ(right, c.right) << c.fraction;
        }
    });
    // Readiness is 1 - timer / 2.2, clamped to 0..1, so 1.1 s left is one half and a timer run
    // past zero stays at 1. When the first argument is false it is 0 whatever the timer says.
    EXPECT_FLOAT_EQ(cannonReadinessOf(false, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(cannonReadinessOf(true, 2.2f), 0.0f);
    EXPECT_FLOAT_EQ(cannonReadinessOf(true, 1.1f), 0.5f);
    EXPECT_FLOAT_EQ(cannonReadinessOf(true, 0.0f), 1.0f);
    EXPECT_FLOAT_EQ(cannonReadinessOf(true, -1.0f), 1.0f);
}

TEST(HudSilhouette, TimerLinesSkipTimersAtZero) {
    HeadlessUi ui;
    ui.frame(0.016f, [&] {
        const HudCanvas canvas = HudCanvas::forFrame(nullptr);
        // The lines keep a pointer to the canvas, so the canvas must outlive them. The third value
        // is the height of the next line.
        HudTimerLines lines{&canvas, ImVec2(0, 0), 160.0f};
        lines.add(0.0f, "Adrenalina", 0xFFFFFFFFu);
        EXPECT_FLOAT_EQ(lines.line, 160.0f);
        lines.add(12.0f, "Morfina", 0xFFFFFFFFu);
        lines.add(-3.0f, "Morfina", 0xFFFFFFFFu);
        lines.add(4.0f, "Bajón de adrenalina", 0xFFFFFFFFu);
        // Only the timers of 12 and 4 s took a line, 15 apart: 160 + 2 * 15 = 190. The skipped
        // ones leave no gap.
        EXPECT_FLOAT_EQ(lines.line, 190.0f);
    });
}

// ---------------------------------------------------------------------------
// When each element shows
// ---------------------------------------------------------------------------
TEST(PlayHudShown, EachElementByItsSituation) {
    // Each case changes default facts through set and judges the decision through check. Both are
    // plain function pointers, so the lambdas cannot capture anything.
    struct Case {
        const char* name;
        void (*set)(PlayHudFacts&);
        bool (*check)(const PlayHudShown&);
    };
    const Case cases[] = {
        {"nothing at all under the bullet camera", [](PlayHudFacts& f) {
             f.bulletCamera = true;
             // The ended run and the active wave would otherwise call up the match report and the
             // radar, so their absence is the bullet camera's doing.
             f.gameOver = true;
             f.wave.active = true;
         }, [](const PlayHudShown& v) { return !v.anything && !v.playerHud && !v.matchReport && !v.radar; }},
        {"robot form: only the help line of the player's panels", [](PlayHudFacts& f) { f.robotMode = true; },
         [](const PlayHudShown& v) {
             return v.robotHelpLine && v.bottomLine && !v.healthPanel && !v.slotRow && !v.weaponPanel && !v.weaponPrompts;
         }},
        {"aboard a submarine: only the health panel", [](PlayHudFacts& f) { f.aboardSubmarine = true; },
         [](const PlayHudShown& v) { return v.healthPanel && !v.slotRow && !v.weaponPanel && !v.bottomLine; }},
        {"flying the plane: only the health panel, no radar", [](PlayHudFacts& f) {
             f.flyingPlane = true;
             // A blip would be reason enough for the radar, so this shows that flying alone takes
             // it down.
             f.blips.push_back(RadarBlip{});
         }, [](const PlayHudShown& v) {
             return v.healthPanel && !v.slotRow && !v.weaponPanel && !v.bottomLine && !v.radar && !v.weaponPrompts;
         }},
        {"a tank hides only the weapon panel", [](PlayHudFacts& f) {
             f.tankSlot = true;
             f.drivingTank = true;
         }, [](const PlayHudShown& v) { return v.slotRow && !v.weaponPanel && v.vehiclePanel; }},
        {"god mode and the menu scene hide the player's panels", [](PlayHudFacts& f) { f.godMode = true; },
         [](const PlayHudShown& v) { return !v.playerHud && !v.healthPanel && v.deathText; }},
        {"scope at 0.6 is not up", [](PlayHudFacts& f) { f.scopeBlend = 0.6f; },
         [](const PlayHudShown& v) { return !v.scope && !v.launchUnit; }},
        {"scope at 0.61 is up", [](PlayHudFacts& f) { f.scopeBlend = 0.61f; },
         [](const PlayHudShown& v) { return v.scope && !v.launchUnit; }},
        {"the launcher's unit replaces the scope", [](PlayHudFacts& f) {
             f.scopeBlend = 0.9f;
             // The weapon decides which sight a raised scope becomes: id 24 gets the launch unit,
             // and the plain scope must then stay away.
             f.weapon.weaponId = 24;
         }, [](const PlayHudShown& v) { return !v.scope && v.launchUnit; }},
        {"a finished run hides bosses, mode line, night and raid end; keeps wave, radar and squad",
         [](PlayHudFacts& f) {
             // Everything that a finished run should hide is switched on first. Without that the
             // checks would pass simply because nothing had asked to be shown.
             f.gameOver = true;
             f.juggernaut = f.abomination = f.gunship = true;
             f.modeRunning = true;
             f.mode.title = "x";
             f.night.active = true;
             f.raid.active = true;
             f.raid.result = 1;
             f.evac.active = true;
             f.wave.active = true;
             f.wave.state = 1;
             f.squad.push_back(PlayHudFacts::SquadRow{});
             f.dead = true;
         },
         [](const PlayHudShown& v) {
             return !v.bossBars && !v.modeLine && !v.night && !v.raidEnd && !v.evacuation && !v.deathText &&
                    !v.bodyStatus && v.waveLine && v.radar && v.squad && v.matchReport;
         }},
        {"a wave in state 2 shows no wave line, an empty radar in wave mode", [](PlayHudFacts& f) {
             f.wave.active = true;
             // The wave line depends on the wave's state, the radar only on the wave being active,
             // so the two part ways here.
             f.wave.state = 2;
         }, [](const PlayHudShown& v) { return !v.waveLine && v.radar; }},
        {"no blips and no waves: no radar", [](PlayHudFacts&) {}, [](const PlayHudShown& v) { return !v.radar; }},
        {"dead: no damage arcs, no grenade warning, the death text", [](PlayHudFacts& f) {
             f.dead = true;
             // An indicator and a near grenade are supplied so that being dead is the only reason
             // left for hiding the arcs and the warning.
             f.damage.push_back(DamageIndicator{});
             f.grenadeNear = true;
         }, [](const PlayHudShown& v) { return !v.damageArcs && !v.grenadeWarning && v.deathText && !v.styleRank; }},
        {"the body status needs the health model and a living player", [](PlayHudFacts& f) { f.healthModel = true; },
         [](const PlayHudShown& v) { return v.bodyStatus; }},
    };
    for (const Case& c : cases) {
        // Fresh facts for each case, since set changes only a few fields and the rest must be
        // defaults.
        PlayHudFacts facts;
        c.set(facts);
        EXPECT_TRUE(c.check(playHudShown(facts, false))) << c.name;
    }
    // The second argument says that the touch controls are up. It takes away the line of keys even
    // with default facts.
    PlayHudFacts facts;
    EXPECT_FALSE(playHudShown(facts, true).bottomLine) << "no key line under the touch controls";
}

TEST(PlayHudShown, VehiclePanelBandsAtFifteenPercent) {
    HeadlessUi ui;
    struct Case {
        float health;
        uint32_t fill;
        const char* status;
    };
    // The limit belongs to the upper band: 15.0 is still amber and 14.9 is red.
    const Case cases[] = {{15.0f, hudRgba(240, 170, 40, 230), "Jeep"},
                          {14.9f, hudRgba(240, 50, 30, 230), "MOTOR EN LLAMAS: BAJATE (E)"}};
    for (const Case& c : cases) {
        PlayHudFacts facts;
        facts.drivingCar = true;
        facts.vehicleHealth = c.health;
        facts.vehicleName = "Jeep";
        facts.health = 100.0f;
        ui.frame(0.016f, [&] {
            drawPlayHudFacts(facts, false, nullptr, nullptr);
            const ImDrawList* draw = ImGui::GetForegroundDrawList();
            bool fillFound = false;
            // The panel is recognised by its exact packed fill colour, alpha included, so changing
            // the colour in the HUD means changing it here.
            for (const ImDrawVert& v : draw->VtxBuffer) fillFound = fillFound || v.col == c.fill;
            EXPECT_TRUE(fillFound) << c.health;
        });
    }
}

// Driving a car keeps the weapon panel up and usually the radar too: the
// vehicle panel must clear both, and the slot row, on every screen shape.
TEST(PlayHudShown, VehiclePanelClearsTheRadarWeaponPanelAndSlotRow) {
    struct Box {
        float x0, y0, x1, y1;
        // Strict comparisons: two boxes that only share an edge do not meet.
        bool meets(const Box& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
    };
    // Wide, 4:3 and ultra-wide shapes. Sizes follow the height alone (s = H / 900), so on a narrow
    // screen the panels come closer together.
    const glm::vec2 screens[] = {{1600, 900}, {1920, 1080}, {1024, 768}, {800, 600}, {3840, 2160}, {2560, 1080}};
    for (const glm::vec2 screen : screens) {
        const float W = screen.x, H = screen.y, s = H / 900.0f;
        const glm::vec2 o = vehiclePanelOrigin(W, H, s);
        const Box panel{o.x, o.y, o.x + 200 * s, o.y + 108 * s};
        // The radar, weapon and slot boxes are worked out here from plain numbers rather than
        // asked of the HUD. Moving one of those elements means updating its box, or the test
        // guards the old place.
        const Box radar{W - 178 * s, H - 274 * s, W - 22 * s, H - 118 * s};
        const Box weapon{W - 324 * s, H - 126 * s, W - 24 * s, H - 44 * s};
        // Nine slots of 80 s with eight gaps of 6 s make 768 s, centred on the screen: at 1600x900
        // the row runs from x = 416 to 1184.
        const float row = 9 * 80 * s + 8 * 6 * s;
        const Box slots{W * 0.5f - row * 0.5f, H - 80 * s, W * 0.5f + row * 0.5f, H - 48 * s};
        EXPECT_FALSE(panel.meets(radar)) << W << "x" << H;
        EXPECT_FALSE(panel.meets(weapon)) << W << "x" << H;
        EXPECT_FALSE(panel.meets(slots)) << W << "x" << H;
        EXPECT_TRUE(panel.x0 >= 0 && panel.y0 >= 0 && panel.x1 <= W && panel.y1 <= H) << W << "x" << H;
    }
}

// The support lines, the gadget feed and hint, and the robot's panel and bars.
TEST(PlayHudShown, SupportLinesGadgetsAndTheRobotPanel) {
    struct Case {
        const char* name;
        void (*set)(PlayHudFacts&);
        // The check gets the facts too, because the wording of the air-strike and turret lines is
        // built from them and not from the shown flags.
        bool (*check)(const PlayHudFacts&, const PlayHudShown&);
    };
    const Case cases[] = {
        {"no charges, a cooldown in a wave game: no air-strike or turret line", [](PlayHudFacts& f) {
             f.wave.active = true;
             f.waveOrNight = true;
             f.airStrikeCooldown = 12.5f;
             f.turretCooldown = 3.0f;
         }, [](const PlayHudFacts&, const PlayHudShown& v) { return !v.airStrike && !v.turret; }},
        {"the same in the sandbox: the whole seconds left + 1", [](PlayHudFacts& f) {
             f.airStrikeCooldown = 12.5f;
             f.turretCooldown = 3.0f;
         }, [](const PlayHudFacts& f, const PlayHudShown& v) {
             // The seconds are cut to a whole number and then raised by one: 12.5 gives 13, and an
             // exact 3.0 gives 4, where rounding up would give 3.
             return v.airStrike && airStrikeLine(f) == "Bombardeo en 13 s" && turretLine(f) == "Torreta en 4 s";
         }},
        {"charges show with their count", [](PlayHudFacts& f) {
             f.airStrikes = 2;
             f.turrets = 3;
             f.barricades = 1;
         }, [](const PlayHudFacts& f, const PlayHudShown& v) {
             return v.barricade && airStrikeLine(f).find("x2") != std::string::npos &&
                    turretLine(f).find("x3") != std::string::npos;
         }},
        {"a standing turret keeps the turret line without charges", [](PlayHudFacts& f) { f.turretsStanding = 1; },
         [](const PlayHudFacts& f, const PlayHudShown& v) {
             // Without charges the line has no count. Searching for a small x is enough, since the
             // label itself is in capitals.
             return v.turret && turretLine(f).find("TORRETA") != std::string::npos &&
                    turretLine(f).find('x') == std::string::npos;
         }},
        {"robot form: no air-strike or turret line, the robot panel", [](PlayHudFacts& f) {
             f.robotMode = true;
             f.airStrikes = 2;
             f.turrets = 2;
         }, [](const PlayHudFacts&, const PlayHudShown& v) {
             return !v.airStrike && !v.turret && v.robotPanel && !v.weaponPrompts;
         }},
        {"the robot as a car: no robot panel, no weapon prompts", [](PlayHudFacts& f) {
             f.robotMode = true;
             f.robotCarForm = true;
             // A grab and a fast swing are set on purpose: in car form neither may bring up a bar.
             f.robotGrab = 1;
             f.robotSwing = 9.0f;
         }, [](const PlayHudFacts&, const PlayHudShown& v) {
             return !v.robotPanel && !v.weaponPrompts && v.robotGrabBar == 0;
         }},
        {"a swing at 0.3 rad/s shows no bar", [](PlayHudFacts& f) {
             f.robotMode = true;
             f.robotGrab = 1;
             // The limit itself is excluded: 0.3 shows nothing, 0.31 shows the bar. In
             // robotGrabBar 0 stands for no bar, 1 for tension and 2 for swing.
             f.robotSwing = 0.3f;
         }, [](const PlayHudFacts&, const PlayHudShown& v) { return v.robotGrabBar == 0; }},
        {"a swing above it: the swing bar", [](PlayHudFacts& f) {
             f.robotMode = true;
             f.robotGrab = 1;
             f.robotSwing = 0.31f;
         }, [](const PlayHudFacts&, const PlayHudShown& v) { return v.robotGrabBar == 2; }},
        {"both hands pulling: the tension bar", [](PlayHudFacts& f) {
             f.robotMode = true;
             f.robotGrab = 2;
             f.robotTear = 0.02f;
             // The swing is far above its limit as well, so this also fixes the precedence:
             // tension wins when both hands pull.
             f.robotSwing = 5.0f;
         }, [](const PlayHudFacts&, const PlayHudShown& v) { return v.robotGrabBar == 1; }},
        {"a flying gadget: its feed", [](PlayHudFacts& f) {
             f.gadgets.resize(2);
             // The selection is an index into the list, so the second gadget's flight is what
             // counts here.
             f.selectedGadget = 1;
             f.gadgets[1].flying = true;
         }, [](const PlayHudFacts&, const PlayHudShown& v) { return v.gadgetFeed && !v.gadgetHint && !v.gadgetWheel; }},
        {"an idle gadget that may be launched: the hint", [](PlayHudFacts& f) {
             f.gadgets.resize(1);
             f.gadgetsUsable = true;
         }, [](const PlayHudFacts&, const PlayHudShown& v) { return v.gadgetHint && !v.gadgetFeed; }},
        {"the wheel open hides the feed and the hint", [](PlayHudFacts& f) {
             f.gadgets.resize(3);
             f.gadgetsUsable = true;
             f.gadgetWheel = true;
         }, [](const PlayHudFacts&, const PlayHudShown& v) { return v.gadgetWheel && !v.gadgetHint && !v.gadgetFeed; }},
        {"aboard a submarine or once the run is over: no feed", [](PlayHudFacts& f) {
             f.gadgets.resize(1);
             f.gadgets[0].flying = true;
             // The gadget is flying and selected, which would show its feed on foot.
             f.aboardSubmarine = true;
         }, [](const PlayHudFacts&, const PlayHudShown& v) { return !v.gadgetFeed && !v.gadgetHint; }},
        {"a selection off the list shows nothing", [](PlayHudFacts& f) {
             f.gadgets.resize(1);
             f.gadgetsUsable = true;
             // Index 4 in a list of one. The selection has to be checked against the list's size
             // before the gadget is read.
             f.selectedGadget = 4;
         }, [](const PlayHudFacts&, const PlayHudShown& v) { return !v.gadgetFeed && !v.gadgetHint; }},
        {"a sling charge: the bar", [](PlayHudFacts& f) { f.weaponCharge = 0.5f; },
         [](const PlayHudFacts&, const PlayHudShown& v) { return v.chargeBar; }},
    };
    for (const Case& c : cases) {
        PlayHudFacts facts;
        c.set(facts);
        EXPECT_TRUE(c.check(facts, playHudShown(facts, false))) << c.name;
    }
}

// The support lines (air strike, turret, barricades; 18 s tall, 25 s apart)
// stand clear of what the HUD draws under them at the left: the health panel
// 44 s up from the bottom, 54 s tall or 66 s with the vest's bar, the air line
// 30 s over it while breath is short, and the body status panel with its
// bleeding line, which reach 330 s up. They stood at 110 s, over the panel.
// The break line names the shop key bound now; a key whose name holds a
// format sign is printed as it stands and the figures stay where they belong.
TEST(PlayHudShown, WaveBreakLineNamesTheShopKeyBoundNow) {
    struct Case {
        int first, second;
        KeyNameProvider layout;
        const char* shown;
    };
    // This layout names only code 79, and names it with two percent signs. Had the name gone
    // through a format, the pair would come out as a single sign.
    const KeyNameProvider percentLayout = [](int code) { return code == 79 ? "%%" : nullptr; };
    const Case cases[] = {
        {79, 0, nullptr, "Oleada 3 en 12 s   |   Puntos: 40   |   $250   [O] TIENDA"},
        {37, 0, nullptr, "Oleada 3 en 12 s   |   Puntos: 40   |   $250   [%] TIENDA"},
        {79, 0, percentLayout, "Oleada 3 en 12 s   |   Puntos: 40   |   $250   [%%] TIENDA"},
        {0, 1001, nullptr, "Oleada 3 en 12 s   |   Puntos: 40   |   $250   [CLICK DER.] TIENDA"},
        {0, 0, nullptr, "Oleada 3 en 12 s   |   Puntos: 40   |   $250   [-] TIENDA"},
    };
    // The bindings are shared by the whole program and edited in place below, so a copy is kept
    // and put back after the loop. The key name provider is reset for the same reason; otherwise
    // later tests would see these keys.
    const BindingTable saved = liveBindings();
    PlayHudFacts f;
    f.wave.active = true;
    f.wave.state = 0;
    // During the break (state 0) the line announces the coming wave, so 2 is shown as 3. In state
    // 1 the same 2 is printed as it stands.
    f.wave.wave = 2;
    f.wave.breakTimer = 12.4f;
    f.wave.score = 40;
    f.wave.points = 250;
    for (const Case& c : cases) {
        // The name comes from the first binding, from the second when the first is 0, and is a
        // dash when both are 0. Code 1001 is the right mouse button.
        liveBindings()[Action::Shop] = {c.first, c.second};
        setKeyNameProvider(c.layout);
        EXPECT_EQ(waveLineText(f), c.shown) << c.first << " " << c.second;
    }
    setKeyNameProvider(nullptr);
    liveBindings() = saved;
    f.wave.state = 1;
    f.wave.pending = 5;
    f.wave.kills = 7;
    EXPECT_EQ(waveLineText(f), "OLEADA 2   |   Enemigos por venir: 5   |   Puntos: 40   |   Bajas: 7");
}

TEST(PlayHudShown, TheSupportLinesStandClearOfTheHealthAndBodyPanels) {
    // The heights add up from the bottom: 44 + 54 = 98 for the health panel, 44 + 66 = 110 with
    // the vest, and 30 more, 140, for the air line. The body status panel adds no height because
    // the lines move sideways to clear it.
    const struct Case {
        const char* what;
        float armour, air;
        bool healthModel;
        float below;  // the top of what lies under the lines, in s above the bottom
    } cases[] = {{"the health panel", 0.0f, 1.0f, false, 98.0f},
                 {"with the vest", 50.0f, 1.0f, false, 110.0f},
                 {"with the vest, short of breath", 50.0f, 0.5f, false, 140.0f},
                 {"the body status panel (the lines stand beside it)", 0.0f, 1.0f, true, 98.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayHudFacts f;
        f.airStrikes = 1;
        f.turrets = 1;
        f.barricades = 1;
        f.armour = c.armour;
        f.air = c.air;
        f.healthModel = c.healthModel;
        const PlayHudShown v = playHudShown(f, false);
        // All three lines must be up, as the bounds below are about the air strike's line at the
        // bottom of the stack. The body status flag is checked for the same reason.
        ASSERT_TRUE(v.airStrike && v.turret && v.barricade);
        ASSERT_EQ(v.bodyStatus, c.healthModel);
        const float lowest = supportLinesLowest(f, v);
        // The returned height is the top of the lowest line, so taking off its 18 gives its
        // bottom. Over a panel ending at 98 the value must lie from 116 up to, but not including,
        // 126.
        EXPECT_GE(lowest - 18.0f, c.below) << "the air strike's line reaches down to " << lowest - 18.0f;
        EXPECT_LT(lowest - 18.0f, c.below + 10.0f) << "but not far above";
    }
    // In robot form the panels are down and the barricades' line keeps the
    // Part's place.
    PlayHudFacts robot;
    robot.robotMode = true;
    robot.barricades = 1;
    EXPECT_FLOAT_EQ(supportLinesLowest(robot, playHudShown(robot, false)), 110.0f);
}

// The arguments are the distance, the lock's progress from 0 to 1, and the scale. The size shrinks
// with distance between 90 and 16, and the lock brings the factor from 3 down to 1. The scale
// comes after the limits: 16 * 2 = 32 for a target at 500.
TEST(PlayHudShown, JavelinBracketsCloseInAsTheLockBuilds) {
    EXPECT_FLOAT_EQ(javelinBracketHalfWidth(10.0f, 1.0f, 1.0f), 90.0f) << "locked, the size capped at 90";
    EXPECT_FLOAT_EQ(javelinBracketHalfWidth(10.0f, 0.0f, 1.0f), 270.0f) << "three times at the start";
    EXPECT_FLOAT_EQ(javelinBracketHalfWidth(500.0f, 1.0f, 2.0f), 32.0f) << "far away: at least 16, times s";
    EXPECT_FLOAT_EQ(javelinBracketHalfWidth(0.2f, 1.0f, 1.0f), 90.0f);
}

// The robot panel sits higher over the touch controls, and half a full swing
// fills half the swing bar.
TEST(PlayHudShown, SupportLinesAndTheSquadKeepClearOfTheirNeighbours) {
    HeadlessUi ui(1280, 720);
    const uint32_t barricade = hudRgba(230, 180, 110, 240), strike = hudRgba(255, 170, 60, 240);
    // The squad's order and the raid's title share their red, green and blue; only alpha 230
    // against 240 tells their vertices apart, so neither alpha can be changed carelessly.
    const uint32_t order = hudRgba(170, 210, 255, 230), raidTitle = hudRgba(170, 210, 255, 240),
                   briefing = hudRgba(255, 255, 255, 220);
    // At 720 pixels high s is 0.8, which puts the body panel's edge at x = 104 and the limit for
    // lines at the screen's edge at x = 24.
    const float s = 720.0f / 900.0f;
    // The realistic health model's body panel stands at the lower left, to x = 130 s:
    // the support lines stand beside it, and back at the edge without it.
    for (const bool health : {true, false}) {
        PlayHudFacts facts;
        facts.healthModel = health;
        facts.barricades = 1;
        facts.airStrikes = 1;
        ui.frame(0.016f, [&] {
            drawPlayHudFacts(facts, false, nullptr, nullptr);
            float left = 1e9f;
            for (const ImDrawVert& v : ImGui::GetForegroundDrawList()->VtxBuffer)
                if (v.col == barricade || v.col == strike) left = std::min(left, v.pos.x);
            if (health) {
                EXPECT_GT(left, 130.0f * s) << "beside the body panel";
            } else {
                EXPECT_LT(left, 30.0f * s);
            }
        });
    }
    // In a raid the squad's lines start under the raid's centred lines.
    PlayHudFacts facts;
    facts.raid.active = true;
    facts.raid.missionTime = 2.0f;  // the briefing still shows
    facts.squad.resize(2);
    ui.frame(0.016f, [&] {
        drawPlayHudFacts(facts, false, nullptr, nullptr);
        float squadTop = 1e9f, raidBottom = -1e9f;
        for (const ImDrawVert& v : ImGui::GetForegroundDrawList()->VtxBuffer) {
            if (v.col == order) squadTop = std::min(squadTop, v.pos.y);
            if (v.col == raidTitle || v.col == briefing) raidBottom = std::max(raidBottom, v.pos.y);
        }
        // Both texts must have been found first. With the starting values left in place, 1e9
        // against -1e9, the comparison below would hold without any text.
        ASSERT_LT(squadTop, 1e9f);
        ASSERT_GT(raidBottom, 0.0f);
        EXPECT_GT(squadTop, raidBottom);
    });
}

TEST(PlayHudShown, RobotPanelPlaceAndSwingBar) {
    HeadlessUi ui(1600, 900);
    // The armour's colour locates the panel's height and the swing's colour measures the filled
    // part of its bar.
    const uint32_t armour = hudRgba(200, 205, 215, 235), swing = hudRgba(255, 180, 50, 235);
    for (bool touch : {false, true}) {
        PlayHudFacts facts;
        facts.robotMode = true;
        facts.robotGrab = 1;
        facts.robotSwing = 7.5f;
        ui.frame(0.016f, [&] {
            drawPlayHudFacts(facts, touch, nullptr, nullptr);
            float armourTop = 1e9f, swingLeft = 1e9f, swingRight = -1e9f;
            for (const ImDrawVert& v : ImGui::GetForegroundDrawList()->VtxBuffer) {
                if (v.col == armour) armourTop = std::min(armourTop, v.pos.y);
                if (v.col == swing) swingLeft = std::min(swingLeft, v.pos.x), swingRight = std::max(swingRight, v.pos.x);
            }
            // The armour bar sits 44 below the panel's top. At s = 1 that is y = 824 normally and
            // 656 with touch controls, where the panel starts 288 above the bottom instead of 120.
            EXPECT_FLOAT_EQ(armourTop, 900.0f - (touch ? 288.0f : 120.0f) + 44.0f) << touch;
            // A full bar is 260 wide and centred on x = 800, so it begins at 670. Only the right
            // end moves with the swing: 7.5 / 15 of 260 is 130.
            EXPECT_FLOAT_EQ(swingLeft, 800.0f - 130.0f);
            EXPECT_FLOAT_EQ(swingRight - swingLeft, 130.0f) << "7.5 of 15 rad/s";
        });
    }
}

// ---------------------------------------------------------------------------
// Timelines
// ---------------------------------------------------------------------------
TEST(PlayHudTimelines, HudNoteSizeAndAlphaOverItsLife) {
    struct Case {
        float age, size;
        int alpha;
    };
    // The note lands from 1.8 times its size (46 * 1.8 = 82.8) and settles within 0.12 s while it
    // fades in. It holds until 1.8 s and then fades out over 0.6 s, so 2.1 s is half way, alpha
    // 127.
    const Case cases[] = {
        {0.0f, 82.8f, 0}, {0.06f, 64.4f, 127}, {0.12f, 46.0f, 255}, {1.8f, 46.0f, 255}, {2.1f, 46.0f, 127}, {2.4f, 46.0f, 0},
    };
    for (const Case& c : cases) {
        const HudMessageLook look = hudMessageLook(c.age, 1.0f, 1.0f);
        EXPECT_NEAR(look.size, c.size, 0.01f) << c.age;
        // A tolerance of one step, since 127.5 may be cut or rounded.
        EXPECT_NEAR(look.alpha, c.alpha, 1) << c.age;
    }
    // The second and third arguments both multiply the size: 46 * 0.6 * 2 = 55.2.
    EXPECT_NEAR(hudMessageLook(0.5f, 0.6f, 2.0f).size, 46.0f * 0.6f * 2.0f, 0.01f);
}

TEST(PlayHudTimelines, HitMarkerAfterBodyHeadAndKill) {
    struct Case {
        const char* name;
        float timer;
        bool kill, head, tank;
        bool shown, diamond;
        float outer, thickness;
        uint32_t colour;
    };
    // The timer runs down from 1 to 0. Alpha follows it: 230 * 0.5 = 115 and 230 * 0.7 = 161. The
    // enlargement is over by 0.7, where the outer length is already the plain 13.
    const Case cases[] = {
        {"body hit, fresh: 1.6 times larger", 1.0f, false, false, false, true, false, 13 * 1.6f, 2.2f,
         hudRgba(255, 255, 255, 230)},
        {"body hit, settled", 0.5f, false, false, false, true, false, 13.0f, 2.2f, hudRgba(255, 255, 255, 115)},
        {"head hit: the diamond", 0.7f, false, true, false, true, true, 13.0f, 2.2f, hudRgba(255, 255, 255, 161)},
        {"kill: red, wider, thicker", 1.0f, true, false, false, true, false, 20 * 1.6f, 3.0f, hudRgba(255, 40, 30, 255)},
        {"gone at 0", 0.0f, false, false, false, false, false, 0.0f, 0.0f, 0u},
        {"never from a tank", 1.0f, true, true, true, false, false, 0.0f, 0.0f, 0u},
    };
    for (const Case& c : cases) {
        const HitMarkerLook m = hitMarkerLook(c.timer, c.kill, c.head, c.tank, 1.0f);
        EXPECT_EQ(m.shown, c.shown) << c.name;
        // A hidden marker has no look to compare, so the remaining fields are left out.
        if (!c.shown) continue;
        EXPECT_EQ(m.diamond, c.diamond) << c.name;
        EXPECT_NEAR(m.outer, c.outer, 1e-4f) << c.name;
        EXPECT_FLOAT_EQ(m.thickness, c.thickness) << c.name;
        EXPECT_EQ(m.color, c.colour) << c.name;
    }
    // The diamond has its own orange, apart from the white of the four strokes that the table
    // checks.
    EXPECT_EQ(hitMarkerLook(1.0f, false, true, false, 1.0f).diamondColor, hudRgba(255, 170, 40, 245));
}

// ---------------------------------------------------------------------------
// Slot names and health bands
// ---------------------------------------------------------------------------
TEST(PlayerHud, SlotNamesAreCutOnWholeCharacters) {
    HeadlessUi ui;
    ImFont* font = ui.fonts().small;
    const float size = 14.0f, box = 60.0f;
    // Cyrillic letters and the Ñ take two bytes each, so a cut at an arbitrary byte could split
    // one. The row of Ñ has no space to cut at and the last name is plain ASCII.
    for (const char* name : {"Снайперская винтовка", "Автоматическая", "ÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑÑ", "Escopeta recortada"}) {
        const std::string cut = fitSlotName(name, font, size, box);
        EXPECT_TRUE(wholeUtf8(cut)) << name << " -> " << cut;
        EXPECT_GE(cut.size(), 3u);
        // Measured with the same font and size as the fit. The huge maximum width and the wrap
        // width of 0 keep the measurement from stopping early or breaking the line.
        EXPECT_LE(font->CalcTextSizeA(size, 1e9f, 0.0f, cut.c_str()).x, box) << name;
        // rfind with position 0 looks only at the start, so it returns 0 exactly when the name
        // begins with the cut text.
        EXPECT_EQ(std::string(name).rfind(cut, 0), 0u) << "a head of the name";
    }
    EXPECT_EQ(fitSlotName("Escopeta recortada", font, size, 1000.0f), "Escopeta recortada") << "fits whole";
    // At 70 wide the full name does not fit, and what is left must end before the space instead of
    // running into the second word.
    EXPECT_EQ(fitSlotName("Escopeta recortada", font, size, 70.0f).find(' '), std::string::npos) << "first word";
}

TEST(PlayerHud, HealthNumberBands) {
    struct Case {
        float health;
        bool dead;
        int band;
        bool pulse;
    };
    // Each limit belongs to the worse band: 55 is already band 1 and 30 already band 2. The pulse
    // starts only below 30, and death stops it while the band stays at 2.
    const Case cases[] = {{56, false, 0, false}, {55, false, 1, false}, {31, false, 1, false},
                          {30, false, 2, false}, {29, false, 2, true},  {10, true, 2, false}};
    for (const Case& c : cases) {
        const HealthLook look = healthLook(c.health, c.dead);
        EXPECT_EQ(look.band, c.band) << c.health;
        EXPECT_EQ(look.pulse, c.pulse) << c.health;
    }
}

// ---------------------------------------------------------------------------
// Radar
// ---------------------------------------------------------------------------
TEST(PlayHudRadar, BossesShowAsTheirKindsUntilTheyFall) {
    World world;
    std::vector<RadarPoint> points;
    world.radarLatePoints(points);
    EXPECT_TRUE(points.empty());

    world.abomination.active = true;
    world.abomination.position = glm::vec3(5, 0, 5);
    world.disasters.gunship.active = true;
    // State 1 is the gunship in the air. The active flag is not enough for the radar, as the
    // second half shows with state 2.
    world.disasters.gunship.state = 1;
    world.disasters.gunship.position = glm::vec3(-10, 30, 0);
    world.radarLatePoints(points);
    ASSERT_EQ(points.size(), 2u);
    // The order is part of the check: the abomination comes before the gunship, and each carries
    // its own kind.
    EXPECT_EQ(points[0].kind, RadarBoss);
    EXPECT_EQ(points[0].position, glm::vec3(5, 0, 5));
    EXPECT_EQ(points[1].kind, RadarGunship);

    // Emptied so that the two points from the previous call cannot be mistaken for new ones. Both
    // active flags stay true below; only dying and the state have changed.
    points.clear();
    world.abomination.dying = true;
    world.disasters.gunship.state = 2;
    world.radarLatePoints(points);
    EXPECT_TRUE(points.empty()) << "dead and shot down";
}

TEST(PlayHudRadar, TheRaceMarksItsNextCheckpointUntilNoneIsLeft) {
    World world;
    // A reference into the race state kept for this world, so the changes below are what the radar
    // reads. It is not used again once dropRaceState has run.
    Race& race = raceState(world).race;
    race.active = true;
    race.checkpoints = {glm::vec3(1, 0, 2), glm::vec3(3, 0, 4)};
    // The index counts from 0, so 1 selects the second checkpoint, (3, 0, 4).
    race.next = 1;
    std::vector<RadarPoint> points;
    world.radarLatePoints(points);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].kind, RadarCheckpoint);
    EXPECT_EQ(points[0].position, glm::vec3(3, 0, 4));
    PlayHudFacts facts;
    facts.raceRunning = isRaceActive(world);
    EXPECT_TRUE(playHudShown(facts, false).race);

    points.clear();
    // An index equal to the number of checkpoints means that the course is done. It must give no
    // point rather than a read past the end of the list.
    race.next = 2;
    world.radarLatePoints(points);
    EXPECT_TRUE(points.empty());
    dropRaceState(world);
    EXPECT_FALSE(isRaceActive(world));
}

// ---------------------------------------------------------------------------
// Wanted stars and the game mode's line
// ---------------------------------------------------------------------------
TEST(PlayHudWanted, TheStarsFlashWhileThePoliceSeeThePlayer) {
    // The police's own sight flag (officers, or the gunship they call in) makes
    // the stars flash; a gunship that is up but not counted by the police does not.
    struct Sight {
        const char* what;
        bool officersSee, gunshipUp;
        bool flashes;
    };
    const Sight sights[] = {
        {"officers see the player", true, false, true},
        {"nobody sees the player", false, false, false},
        {"a gunship the police have not counted", false, true, false},
    };
    HeadlessUi ui(1600, 900);  // the facts read the UI clock too
    for (const Sight& c : sights) {
        World world;
        world.police.policeSeesPlayer = c.officersSee;
        world.disasters.gunship.active = c.gunshipUp;
        // State 1 is the same airborne state that puts the gunship on the radar, so the third case
        // has a gunship really up and still no flashing.
        world.disasters.gunship.state = 1;
        PlayHudFacts facts;
        readPlayHudFacts(world, facts);
        EXPECT_EQ(facts.policeSees, c.flashes) << c.what;
    }

    // Two of five stars filled: white in the first quarter of each half second
    // while seen, gold otherwise.
    const uint32_t white = hudRgba(255, 255, 255, 255), gold = hudRgba(255, 205, 60, 240);
    struct Frame {
        bool seen;
        float clock;
        uint32_t fill;
    };
    // At 10.1 the clock is 0.1 s into its half second, which is the white part; at 10.3 it is 0.3
    // s in, and gold. The third frame repeats 10.1 unseen, so only the sight flag can explain its
    // gold.
    const Frame frames[] = {{true, 10.1f, white}, {true, 10.3f, gold}, {false, 10.1f, gold}};
    for (const Frame& c : frames) {
        PlayHudFacts facts;
        facts.godMode = true;  // no player panels under the stars
        facts.wantedStars = 2;
        facts.policeSees = c.seen;
        facts.clock = c.clock;
        ui.frame(0.016f, [&] {
            drawPlayHudFacts(facts, false, nullptr, nullptr);
            int filled = 0, other = 0;
            for (const ImDrawVert& v : ImGui::GetForegroundDrawList()->VtxBuffer) {
                // Only the strip at the upper right where the stars stand is counted, because
                // other HUD parts may use the same white.
                if (v.pos.y < 40.0f || v.pos.y > 80.0f || v.pos.x < 1400.0f) continue;
                if (v.col == c.fill) ++filled;
                else if (v.col == white || v.col == gold) ++other;
            }
            // Two filled stars of ten triangles with three vertices each make 60. The three empty
            // stars are in neither colour, so they add to neither count.
            EXPECT_EQ(filled, 2 * 10 * 3) << c.seen << " " << c.clock << ": ten triangles per star";
            EXPECT_EQ(other, 0) << c.seen << " " << c.clock;
        });
    }
}

TEST(PlayHudFacts, TheDeathTextKnowsWhenTheMonsterSwallowedThePlayer) {
    struct Case {
        const char* what;
        bool monster, caught;
        bool swallowed;
    };
    const Case cases[] = {
        {"in the jaws", true, true, true},
        {"the monster missed", true, false, false},
        {"no monster on the map", false, true, false},
    };
    HeadlessUi ui;
    for (const Case& c : cases) {
        World world;
        // A reference to the monster's state for this world, so readPlayHudFacts sees both flags.
        Leviathan& monster = leviathanState(world);
        monster.active = c.monster;
        monster.playerCaught = c.caught;
        PlayHudFacts facts;
        readPlayHudFacts(world, facts);
        // Both flags are needed: a caught flag left on an inactive monster does not count as being
        // swallowed.
        EXPECT_EQ(facts.swallowed, c.swallowed) << c.what;
    }
}

TEST(PlayHudModeLine, TeamRowsShowStrengthAndLosses) {
    struct Case {
        int language;
        const char* row;
    };
    // Only the word for losses follows the language. The name is the mode's own text and stays as
    // it was given.
    const Case cases[] = {{kLanguageSpanish, "ALIADOS  30   bajas 5"}, {kLanguageEnglish, "ALIADOS  30   losses 5"}};
    ModeHud::Team team;
    team.name = "ALIADOS";
    team.strength = 30;
    team.losses = 5;
    for (const Case& c : cases) {
        setLanguage(c.language);
        EXPECT_EQ(modeTeamRow(team), c.row) << c.language;
    }
    // The language is a global setting, so Spanish is put back; the last check here and other
    // tests expect Spanish texts.
    setLanguage(kLanguageSpanish);
    // A name is printed as it stands, never read as a format.
    team.name = "%s%n";
    EXPECT_EQ(modeTeamRow(team), "%s%n  30   bajas 5");
}

TEST(PlayHudModeLine, TwoTeamRowsAndTheProgressOverItsShadow) {
    // At 900 pixels high s = 1: the bar runs from 72 to 78 and the count's
    // text, centred on 81, reaches below it.
    const uint32_t count = hudRgba(220, 220, 220, 210), shadow = hudRgba(0, 0, 0, 170);
    // Each team has its own colour at alpha 245, which lets the vertices be counted by team. The
    // third colour exists to prove that a third team is not drawn.
    const uint32_t teams[3] = {packColor(0.45f, 0.75f, 1, 245.0f / 255.0f), packColor(1, 0.35f, 0.25f, 245.0f / 255.0f),
                               packColor(0.2f, 1, 0.2f, 245.0f / 255.0f)};
    struct Case {
        int total;
        bool bar;
    };
    HeadlessUi ui(1600, 900);
    // With a total of 0 there is no fraction to show, so the bar's count and its shadow must both
    // go, even though the progress is 2.
    for (const Case c : {Case{5, true}, Case{0, false}}) {
        PlayHudFacts facts;
        facts.godMode = true;
        facts.modeRunning = true;
        facts.mode.title = "GUERRA";
        // The fields are name, strength, losses, then red, green and blue. The colours must match
        // the packed ones above or nothing is counted.
        facts.mode.teams = {{"ALIADOS", 30, 5, 0.45f, 0.75f, 1}, {"ENEMIGOS", 28, 7, 1, 0.35f, 0.25f},
                            {"OTROS", 3, 0, 0.2f, 1, 0.2f}};
        facts.mode.progress = 2;
        facts.mode.progressMax = c.total;
        ui.frame(0.016f, [&] {
            drawPlayHudFacts(facts, false, nullptr, nullptr);
            int counted[3] = {0, 0, 0}, text = 0, shadowBelowBar = 0;
            for (const ImDrawVert& v : ImGui::GetForegroundDrawList()->VtxBuffer) {
                for (int t = 0; t < 3; ++t) counted[t] += v.col == teams[t];
                text += v.col == count;
                // The bar ends at y = 78, so a shadow vertex between 80 and 95 can come from the
                // count's text but not from the bar.
                shadowBelowBar += v.col == shadow && v.pos.y > 80.0f && v.pos.y < 95.0f;
            }
            EXPECT_GT(counted[0], 0) << c.total;
            EXPECT_GT(counted[1], 0) << c.total;
            EXPECT_EQ(counted[2], 0) << "only the first two rows";
            EXPECT_EQ(text > 0, c.bar) << c.total;
            EXPECT_EQ(shadowBelowBar > 0, c.bar) << "the count has its shadow: " << c.total;
        });
    }
}

// ---------------------------------------------------------------------------
// Match report
// ---------------------------------------------------------------------------
TEST(MatchReport, ValueFormats) {
    struct Case {
        double value;
        ResultFormat format;
        double total;
        const char* text;
    };
    // Time is cut to whole seconds (59.9 stays 0:59), while counts and totals round halves away
    // from zero: 2.5 gives 3, -2.5 gives -3 and 6.5 of 9.5 gives 7 / 10. Litres and hours keep one
    // decimal.
    const Case cases[] = {
        {125.0, ResultFormat::Time, 0, "2:05"},       {59.9, ResultFormat::Time, 0, "0:59"},
        {7.0, ResultFormat::OfTotal, 10, "7 / 10"},   {6.5, ResultFormat::OfTotal, 9.5, "7 / 10"},
        {42.4, ResultFormat::Percent, 0, "42%"},      {3.25, ResultFormat::Litres, 0, "3.2 L"},
        {7.96, ResultFormat::Hours, 0, "8.0 h"},      {2.5, ResultFormat::Count, 0, "3"},
        {-2.5, ResultFormat::Count, 0, "-3"},         {0.0, ResultFormat::Count, 0, "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatResultValue(c.value, c.format, c.total), c.text) << c.value;
}

TEST(MatchReport, LayoutSplitsLongReportsAndKeepsTheButtonsLow) {
    const MatchReportLayout few = matchReportLayout(1600, 900, 3, false);
    EXPECT_EQ(few.columns, 1);
    // The buttons do not rise above this line for short reports: 0.8 * 900 + 14 = 734. The last
    // argument, for touch, makes them 66 high instead of 56.
    EXPECT_FLOAT_EQ(few.buttonTop, 0.8f * 900 + 14);
    EXPECT_FLOAT_EQ(few.buttonHeight, 56.0f);
    EXPECT_FLOAT_EQ(matchReportLayout(1600, 900, 3, true).buttonHeight, 66.0f);
    const MatchReportLayout many = matchReportLayout(1600, 900, 15, false);
    // Fifteen rows are split in two with the odd one in the first column: (15 + 1) / 2 = 8.
    EXPECT_EQ(many.columns, 2);
    EXPECT_EQ(many.rowsPerColumn, 8);
    // The rows scale with the height, so the split comes at the same count on any display.
    EXPECT_EQ(matchReportLayout(1600, 400, 13, false).columns, 1);
    // The limit lies between 13 and 14 rows, checked here at a height of 400 to show that a low
    // screen does not split sooner.
    EXPECT_EQ(matchReportLayout(1600, 400, 14, false).columns, 2);
    EXPECT_EQ(matchReportLayout(1600, 400, 15, false).rowsPerColumn, 8) << "fifteen rows: eight and seven";
    const MatchReportLayout crowded = matchReportLayout(1600, 900, 40, false);
    // Forty rows would push the buttons down, so their top is held back. With a height of 56 it
    // may be at most 900 - 56 - 30 = 814.
    EXPECT_LE(crowded.buttonTop, 900 - crowded.buttonHeight - 30) << "never off the bottom edge";
}

TEST(MatchReport, NothingBeforeItsTimeAndEachButtonSetsItsRequest) {
    HeadlessUi ui(1600, 900);
    Results results;
    results.won = true;
    results.title = "VICTORIA";
    results.addRow("Bajas", 12);
    results.addRow("Tiempo", 125, ResultFormat::Time);

    results.sinceEnd = 0.5f;
    ui.frame(0.016f, [&] {
        EXPECT_EQ(drawMatchReportResults(results, false, nullptr), 0);
        EXPECT_EQ(ImGui::GetForegroundDrawList()->VtxBuffer.Size, 0) << "nothing before 0.6 s";
    });

    results.sinceEnd = 5.0f;
    // The row count must equal the two rows added above, since the layout depends on it and the
    // mouse is aimed with these positions.
    const MatchReportLayout layout = matchReportLayout(1600, 900, 2, false);
    for (int button = 0; button < 2; ++button) {
        const float left = button == 0 ? layout.firstButtonLeft : layout.secondButtonLeft;
        ui.moveMouse(left + layout.buttonWidth * 0.5f, layout.buttonTop + layout.buttonHeight * 0.5f);
        int request = 0;
        for (int frame = 0; frame < 4; ++frame) {
            // Frame 0 only hovers, 1 and 2 hold the button down and 3 releases it. That covers a
            // whole click whichever edge the report reacts to.
            ui.setButton(frame == 1 || frame == 2);
            ui.frame(0.016f, [&] {
                const int r = drawMatchReportResults(results, false, nullptr);
                // The request may last a single frame, so a later 0 must not wipe it out.
                if (r != 0) request = r;
            });
        }
        // The report returns 1 for the first button and 2 for the second; 0 is kept for no
        // request.
        EXPECT_EQ(request, button + 1) << "button " << button;
    }
    // Hovering alone requests nothing.
    ui.setButton(false);
    int request = 0;
    // The mouse still rests on the second button from the loop above. Requests are positive, so a
    // sum of 0 over three frames means that none was made.
    for (int frame = 0; frame < 3; ++frame) ui.frame(0.016f, [&] { request += drawMatchReportResults(results, false, nullptr); });
    EXPECT_EQ(request, 0);
}
