// The cockpit instruments drawn headless from fixture records: the drone HUD's
// ended state and its static, the seaplane's vertical speed, compass, unpowered
// rows, engine panel and take-off banner, and the submarine's power states,
// test-depth marks and large-contact alert.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "imgui.h"
#include "modes/DroneMission.h"
#include "ocean/SubmarineSystems.h"
#include "ui/headless_ui.h"
#include "ui/UiDraw.h"
#include "ui/hud/DroneHud.h"
#include "ui/hud/HudDraw.h"
#include "ui/hud/InstrumentRecords.h"
#include "ui/hud/InstrumentText.h"
#include "ui/hud/PlaneInstruments.h"
#include "ui/hud/SubmarineHud.h"

namespace {

// The count also grows for shapes that carry no text, so a test can tell whether a draw call put
// anything on screen. Two readings are comparable only within one frame, because ImGui starts the
// foreground list afresh in each new frame.
int foregroundVertices() { return ImGui::GetForegroundDrawList()->VtxBuffer.Size; }

// Takes the top byte, where ImGui's default packing keeps alpha: 0x7FFFFFFF gives 127.
uint32_t alphaOf(uint32_t colour) { return colour >> 24; }

// Starts a mission with the optional readouts switched on together, so that a missing text can be
// blamed on the one field a test changes afterwards. Tests that depend on the projectile list, the
// fuel, the time or the vision mode overwrite those fields in their own copy.
DroneMission busyMission() {
    DroneMission m;
    m.active = true;
    m.missionTime = 3.05f;  // the intro, the missile's and the static's blinks all on
    // The zero in the third slot matters: ReadoutColours expects the GBU name in grey, which is
    // the look of an empty weapon.
    m.ammo = {320, 8, 0};
    m.hitMarkerTime = 1.0f;
    m.civilianHitTime = 1.0f;
    m.missileActive = true;
    m.damageFlash = 1.5f;
    // A projectile in flight with a duration gives the TOF line something to report.
    m.projectiles.push_back(DroneProjectile{});
    m.projectiles.back().duration = 2.0f;
    return m;
}

// A running seaplane sitting on the water with every gauge normal.
PlaneInstrumentRecord runningPlane() {
    // Leaves checklistStep at its default, which the take-off test relies on to mean that no step
    // is pending. Engine state 2 is the running state here; the tests below use 0 for off, 3 for
    // flooded and 4 for broken.
    PlaneInstrumentRecord p;
    p.batteryMaster = p.fuelSelector = p.mixtureRich = true;
    p.magnetos = 3;
    p.flaps = 2;
    p.engineState = 2;
    p.rpm = 1200.0f;
    p.fuel = 300.0f;
    p.fuelPressure = 5.0f;
    p.oilPressure = 60.0f;
    p.oilTemperature = 70.0f;
    p.battery = 0.9f;
    p.waterContact = 0.4f;
    return p;
}

}  // namespace

// ---------------------------------------------------------------------------
// Drone
// ---------------------------------------------------------------------------
TEST(DroneHud, NothingWithoutAMissionAndOnlyFrameTopAndStaticOnceEnded) {
    HeadlessUi ui;
    ui.frame(1.0f / 60.0f, [&] {
        // A fully busy mission with just the active flag cleared, so the flag alone has to
        // suppress the drawing. The check counts vertices instead of texts, which also catches
        // lines and filled boxes.
        DroneMission idle = busyMission();
        idle.active = false;
        const int before = foregroundVertices();
        drawDroneHudFrom(idle, false, nullptr, ui.fonts().title, ui.fonts().body);
        EXPECT_EQ(foregroundVertices(), before);
    });

    // The same mission and marker serve both passes below, so the ended argument is the sole
    // difference between them.
    const DroneMission m = busyMission();
    DroneTargetMarker marker;
    marker.screen = {0.5f, 0.5f};
    marker.identified = marker.armed = true;
    // Shown while the mission runs, and still shown once it has ended.
    const char* const always[] = {"UAV-07", "FUEL", "T+ ", "HOSTILES", "BAJAS CIVILES", "SEÑAL DÉBIL"};
    const char* const playOnly[] = {"RNG", "GRID", "ARMADO", "TOF", "MISIÓN 1", "BUEN IMPACTO", "BAJA CIVIL",
                                    "MISIL EN CAMINO", "FLR", "SYS", "30 MM", "MOUSE  mira"};
    // The running pass comes first and acts as the control: it proves that each text in playOnly
    // really can be drawn, so its absence after the end means something.
    for (bool ended : {false, true}) {
        // The log is not handed to the draw call, so it has to be alive while the frame runs to
        // catch the texts. A new one for each pass keeps the previous pass's texts out of the
        // checks.
        InstrumentTextLog log;
        ui.frame(1.0f / 60.0f, [&] { drawDroneHudFrom(m, ended, &marker, ui.fonts().title, ui.fonts().body); });
        for (const char* t : always) EXPECT_TRUE(log.has(t)) << t << " ended=" << ended;
        for (const char* t : playOnly) EXPECT_EQ(log.has(t), !ended) << t << " ended=" << ended;
    }
}

// The laser line asks to hold the sight on the target only while a missile,
// the one weapon that follows the sight, is in the air; the time of flight
// shows for every shell, missile and bomb.
TEST(DroneHud, TheLaserLineShowsOnlyWhileAMissileFlies) {
    HeadlessUi ui;
    // In the "both" case the shell is pushed before the missile, so the laser line has to be found
    // by looking past the first projectile in the list.
    const struct Case {
        const char* what;
        bool cannonShell, missile;
        bool laser;
    } cases[] = {{"a cannon burst", true, false, false}, {"a missile", false, true, true}, {"both", true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DroneMission m = busyMission();
        // Drops the projectile that busyMission adds, otherwise each case would hold one more
        // round than it names.
        m.projectiles.clear();
        if (c.cannonShell) {
            DroneProjectile shell;
            shell.weapon = 0;
            shell.duration = 0.4f;
            m.projectiles.push_back(shell);
        }
        if (c.missile) {
            DroneProjectile missile;
            missile.weapon = 1;
            missile.guided = true;
            missile.duration = 2.0f;
            m.projectiles.push_back(missile);
        }
        InstrumentTextLog log;
        ui.frame(1.0f / 60.0f, [&] { drawDroneHudFrom(m, false, nullptr, ui.fonts().title, ui.fonts().body); });
        EXPECT_TRUE(log.has("TOF"));
        EXPECT_EQ(log.has("LÁSER"), c.laser);
    }
}

// Each row changes four readouts at once, which works because each colour is looked up by its own
// label. Fuel is compared with a strict limit: 60 s is still steady, while 59 s blinks between red
// and amber depending on the mission time.
TEST(DroneHud, ReadoutColours) {
    HeadlessUi ui;
    struct Case {
        float fuel, time;
        int civilians, flares;
        uint32_t fuelColour, civilianColour;
        bool flareGrey;
    };
    // Both tints share the neutral HUD colour and differ in alpha alone, so the comparison also
    // tells the fuel line (240) from the civilian line (190).
    const uint32_t red = hudRgba(255, 70, 50, 255), amber = hudRgba(255, 200, 80, 255);
    const uint32_t tint240 = hudRgba(235, 238, 240, 240), tint190 = hudRgba(235, 238, 240, 190);
    const Case cases[] = {
        {60.0f, 10.1f, 0, 2, tint240, tint190, false},  // 60 s of fuel: steady
        {59.0f, 10.3f, 1, 0, red, red, true},           // below a minute: red in the blink's first part
        {59.0f, 10.7f, 4, 1, amber, red, false},        // ... and amber in its second
    };
    for (const Case& c : cases) {
        DroneMission m = busyMission();
        m.fuel = c.fuel;
        m.missionTime = c.time;
        m.civiliansDead = c.civilians;
        m.flares = c.flares;
        InstrumentTextLog log;
        ui.frame(1.0f / 60.0f, [&] { drawDroneHudFrom(m, false, nullptr, ui.fonts().title, ui.fonts().body); });
        // The log's find returns null when nothing matches, so its presence is asserted first:
        // ASSERT ends the test there, where EXPECT would go on and dereference the null.
        ASSERT_TRUE(log.has("FUEL"));
        EXPECT_EQ(log.find("FUEL")->colour, c.fuelColour) << c.fuel << " " << c.time;
        // Rebuilds the whole line, for example "BAJAS CIVILES  1 / 4", so the count is checked
        // along with the colour. One casualty is enough to turn it red.
        const std::string civilians = "BAJAS CIVILES  " + std::to_string(c.civilians) + " / 4";
        ASSERT_TRUE(log.has(civilians.c_str()));
        EXPECT_EQ(log.find(civilians.c_str())->colour, c.civilianColour);
        ASSERT_TRUE(log.has("["));
        // Compares two booleans: with no flares left the bracket must be this grey, and with one
        // or two it may be any other colour.
        EXPECT_EQ(log.find("[")->colour == hudRgba(160, 160, 160, 255), c.flareGrey);
        // The empty third weapon: a red count.
        ASSERT_TRUE(log.has("GBU"));
        EXPECT_EQ(log.find("GBU")->colour, hudRgba(150, 150, 150, 200));
    }
}

// The marker sits at the screen's centre and the box is measured through its label. The rows cover
// both clamps of the box size, the three label texts, and the green that vision mode 2 gives to an
// unidentified target.
TEST(DroneHud, TargetBoxByIdentificationAndVisionTint) {
    HeadlessUi ui;  // 1600 x 900: the layout unit is 1
    struct Case {
        bool identified, armed;
        int vision;
        float size;
        const char* label;
        uint32_t colour;
        float halfSize;  // the box's, read from the label's place above it
    };
    const Case cases[] = {
        {false, false, 0, 0.05f, "ACERCÁ PARA IDENTIFICAR", hudRgba(235, 238, 240, 200), 45.0f},
        {false, true, 2, 0.05f, "ACERCÁ PARA IDENTIFICAR", hudRgba(190, 255, 200, 200), 45.0f},  // day TV: green
        {true, true, 1, 0.0f, "ARMADO", hudRgba(255, 90, 60, 255), 14.0f},                        // never below 14
        {true, false, 0, 1.0f, "SIN ARMA", hudRgba(120, 230, 255, 255), 150.0f},                  // nor above 150
    };
    for (const Case& c : cases) {
        DroneMission m = busyMission();
        m.thermalMode = c.vision;
        DroneTargetMarker marker;
        marker.screen = {0.5f, 0.5f};
        marker.size = c.size;
        marker.identified = c.identified;
        marker.armed = c.armed;
        InstrumentTextLog log;
        ui.frame(1.0f / 60.0f, [&] { drawDroneHudFrom(m, false, &marker, ui.fonts().title, ui.fonts().body); });
        const auto* label = log.find(c.label);
        ASSERT_NE(label, nullptr) << c.label;
        EXPECT_EQ(label->colour, c.colour) << c.label;
        // The marker's centre is at 0.5 × 900 = 450, and the label sits 24 px above the box's top
        // edge. A size of 0.05 gives a half size of 0.05 × 900 = 45, so the label's y is 450 - 45
        // - 24 = 381 and the expression returns 45.
        EXPECT_NEAR(450.0f - label->y - 24.0f, c.halfSize, 0.01f) << c.label;
        ASSERT_TRUE(log.has("RNG"));
        // Vision modes 0 and 1 share the neutral tint; mode 2 alone turns the range readout green.
        EXPECT_EQ(log.find("RNG")->colour, c.vision == 2 ? hudRgba(190, 255, 200, 220) : hudRgba(235, 238, 240, 220));
    }
}

TEST(DroneHud, StaticHoldsStillWithinASixtiethOfASecond) {
    // In sixtieths of a second, 10.0 is step 600 and 10.012 is 600.72, still the same step, so a
    // and b must match. The third time is about 601.06, one step later, and has to give a new
    // pattern. The extra 0.001 keeps it clear of rounding at the boundary.
    const auto a = droneStaticBands(10.0f, 900.0f, 1.0f);
    const auto b = droneStaticBands(10.012f, 900.0f, 1.0f);
    const auto c = droneStaticBands(10.0f + 1.0f / 60.0f + 0.001f, 900.0f, 1.0f);
    // One band that moved is enough, since a random position may repeat by chance. It also guards
    // against an empty result: the loop would then check nothing, the flag would stay false and
    // the test would fail.
    bool differs = false;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].y, b[i].y);
        EXPECT_EQ(a[i].height, b[i].height);
        EXPECT_EQ(a[i].grey, b[i].grey);
        differs = differs || a[i].y != c[i].y;
        EXPECT_GE(a[i].y, 0.0f);
        EXPECT_LE(a[i].y, 900.0f);
        EXPECT_GE(a[i].height, 2.0f);
        EXPECT_LE(a[i].height, 28.0f);
    }
    EXPECT_TRUE(differs);
}

// ---------------------------------------------------------------------------
// Seaplane
// ---------------------------------------------------------------------------
TEST(PlaneInstruments, VerticalSpeedRoundsToFiftyFeet) {
    struct Case {
        float feetPerMinute;
        int shown;
    };
    // 196.85 is the number of feet per minute in one metre per second, so the function takes m/s.
    // -1030 is 20.6 steps of fifty, which rounds to 21 steps, or -1050. The inputs stay off the
    // exact halfway points such as 25, where float error could tip the result either way.
    const Case cases[] = {{0.0f, 0}, {24.0f, 0}, {-24.0f, 0}, {26.0f, 50}, {-26.0f, -50}, {1010.0f, 1000}, {-1030.0f, -1050}};
    for (const Case& c : cases) EXPECT_EQ(verticalSpeedFpm(c.feetPerMinute / 196.85f), c.shown) << c.feetPerMinute;

    HeadlessUi ui;
    PlaneInstrumentRecord p = runningPlane();
    // 20 ft/min rounds to zero, and the readout is expected to keep a plus sign on that zero.
    p.verticalSpeed = 20.0f / 196.85f;
    InstrumentTextLog log;
    ui.frame(1.0f / 60.0f, [&] { drawPlaneInstrumentsFrom(&p, ui.fonts().title, ui.fonts().body, false); });
    EXPECT_TRUE(log.has("+0 ft/min"));
}

TEST(PlaneInstruments, CompassLabelsWrapPastNorth) {
    HeadlessUi ui;
    PlaneInstrumentRecord p = runningPlane();
    // Near north the tape needs labels from both sides of the wrap: 330 on one side, then 360
    // shown as N and 390 shown as 030. The unwrapped numbers must not appear.
    p.heading = 355.0f;
    InstrumentTextLog log;
    ui.frame(1.0f / 60.0f, [&] { drawPlaneInstrumentsFrom(&p, ui.fonts().title, ui.fonts().body, false); });
    for (const char* t : {"N", "030", "330", "RUMBO 355"}) EXPECT_TRUE(log.has(t)) << t;
    for (const char* t : {"360", "390", "-30"}) EXPECT_FALSE(log.has(t)) << t;
}

// Parked on the water with the engine off only the instrument row shows; the
// tapes and the heading come up with the engine or with any speed.
TEST(PlaneInstruments, FlightDisplayShowsOnceTheEngineRunsOrThePlaneMoves) {
    HeadlessUi ui;
    // The speed limit is strict: at exactly 2 m/s the display stays hidden, and at 2.5 m/s it
    // shows even with the engine off. A flooded engine does not count as running.
    struct Case {
        const char* what;
        int engineState;
        float airspeed;
        bool display;
    } const cases[] = {
        {"parked, engine off", 0, 0.0f, false},
        {"drifting at 2 m/s", 0, 2.0f, false},
        {"drifting faster", 0, 2.5f, true},
        {"engine running", 2, 0.0f, true},
        {"engine flooded", 3, 0.0f, false},
    };
    for (const Case& c : cases) {
        // Starts from the running plane, so switches, fuel and battery are normal and the display
        // depends on nothing but the engine state and the airspeed set here.
        PlaneInstrumentRecord p = runningPlane();
        p.engineState = c.engineState;
        p.airspeed = c.airspeed;
        InstrumentTextLog log;
        ui.frame(1.0f / 60.0f, [&] { drawPlaneInstrumentsFrom(&p, ui.fonts().title, ui.fonts().body, false); });
        for (const char* t : {"VELOCIDAD  kt", "ALTITUD  ft", "RUMBO", "PÉRDIDA"}) EXPECT_EQ(log.has(t), c.display) << c.what << ": " << t;
        for (const char* t : {"RPM", "HORIZONTE", "ADMISIÓN  inHg"}) EXPECT_TRUE(log.has(t)) << c.what << ": " << t;
    }
}

TEST(PlaneInstruments, AltitudeReadsWithinItsBoundsInFeet) {
    HeadlessUi ui;
    // The outer rows show the clamp: -656 ft is about -200 m although -500 m went in, and 65620 ft
    // is 20000 m × 3.281 although 30000 m went in. The first row lies inside the bounds and is
    // simply converted.
    struct Case {
        float metres;
        const char* shown;  // the value box, in feet
    } const cases[] = {{100.0f, "328"}, {-500.0f, "-656"}, {30000.0f, "65620"}};
    for (const Case& c : cases) {
        PlaneInstrumentRecord p = runningPlane();
        p.altitude = c.metres;
        InstrumentTextLog log;
        ui.frame(1.0f / 60.0f, [&] { drawPlaneInstrumentsFrom(&p, ui.fonts().title, ui.fonts().body, false); });
        bool found = false;
        // Whole texts are compared because the log's own lookup also accepts longer texts that
        // begin with the label, and a short number such as 328 could match one of those.
        for (const auto& e : log.entries) found = found || e.text == c.shown;
        EXPECT_TRUE(found) << c.metres << " m should read " << c.shown << " ft";
    }
}

TEST(PlaneInstruments, WithoutPowerElectricRowsReadDashesAndNoWarningShows) {
    HeadlessUi ui;
    // The faults stay the same in both passes and just the master switch changes. The second pass
    // shows the warnings, which proves that their silence in the first comes from the missing
    // power and not from a missing fault.
    PlaneInstrumentRecord p;  // engine off, tank empty, flaps jammed
    p.fuel = 0.0f;
    p.flapsJammed = true;
    p.oilPressure = 12.0f;
    for (bool master : {false, true}) {
        p.batteryMaster = master;
        InstrumentTextLog log;
        ui.frame(1.0f / 60.0f, [&] { drawPlaneInstrumentsFrom(&p, ui.fonts().title, ui.fonts().body, false); });
        int dashes = 0;
        // Counting exact dashes catches both a row that failed to go blank and an extra one that
        // did.
        for (const auto& e : log.entries) dashes += e.text == "--" ? 1 : 0;
        EXPECT_EQ(dashes, master ? 0 : 3);  // fuel, fuel pressure, battery
        EXPECT_TRUE(log.has("12 psi"));      // oil pressure reads either way
        EXPECT_EQ(log.has("SIN COMBUSTIBLE"), master);
        EXPECT_EQ(log.has("FLAPS TRABADOS"), master);
    }
}

TEST(PlaneInstruments, EnginePanelTopDropsWhenTheNormalRowsHide) {
    // Screen y grows downwards, so a larger top means a shorter panel. With the engine off the
    // normal rows are shown again, which makes that panel the tallest and the reference for the
    // differences below.
    const float H = 900.0f;
    PlaneInstrumentRecord p = runningPlane();
    const float running = enginePanelTop(p, H);
    p.engineState = 0;
    const float off = enginePanelTop(p, H);
    EXPECT_FLOAT_EQ(running - off, 136.0f);
    p.engineState = 2;
    // The difference falls from 136 to 102, so the returning oil row takes 34 px; 136 is four such
    // rows.
    p.oilTemperature = 30.0f;  // cold oil stays on show
    EXPECT_FLOAT_EQ(enginePanelTop(p, H) - off, 102.0f);
    // The oil is still cold here, so the comparison is with the 102 above: dropping the water
    // rudders shortens the panel by another 24 px.
    p.hasWaterRudders = false;
    EXPECT_FLOAT_EQ(enginePanelTop(p, H) - off, 126.0f);
}

TEST(PlaneInstruments, TakeoffBannerTimelineAndResetWhenThePlaneIsLeft) {
    HeadlessUi ui;
    const PlaneInstrumentRecord p = runningPlane();
    // Draws one frame lasting dt and returns the banner's alpha, or -1 when the banner is not
    // drawn. A null plane stands for having left it.
    const auto frame = [&](const PlaneInstrumentRecord* plane, float dt) {
        InstrumentTextLog log;
        ui.frame(dt, [&] { drawPlaneInstrumentsFrom(plane, ui.fonts().title, ui.fonts().body, false); });
        const auto* banner = log.find("LISTO PARA DESPEGAR");
        return banner == nullptr ? -1 : int(alphaOf(banner->colour));
    };
    // The timer outlives a single draw call and is shared by the tests, so an earlier seaplane
    // test may have left it running. Without this reset the timeline below would start partway
    // through.
    takeoffReadyTime() = 0.0f;
    struct Step {
        float dt;
        int alpha;  // -1: gone
    };
    // The times add up to 0.5, 3.5, 3.75, 4 and 5 s, so the order of the rows matters. The banner
    // is solid up to 3.5 s and fades out by 4 s: at 3.75 s half the fade is left, 0.5 × 255 = 127.
    // The timer advances before the banner is drawn, so each row sees its own dt already counted.
    const Step steps[] = {{0.5f, 255}, {3.0f, 255}, {0.25f, 127}, {0.25f, -1}, {1.0f, -1}};
    // A tolerance of one absorbs the rounding of the half-faded alpha.
    for (const Step& s : steps) EXPECT_NEAR(frame(&p, s.dt), s.alpha, 1) << takeoffReadyTime();
    frame(nullptr, 0.5f);  // left the plane
    EXPECT_EQ(takeoffReadyTime(), 0.0f);
    // Coming back to the plane starts the timeline again at full alpha, although the banner had
    // already run out before.
    EXPECT_EQ(frame(&p, 0.5f), 255);
    PlaneInstrumentRecord pending = p;
    pending.checklistStep = 8;  // a pending step stops and resets the timer
    frame(&pending, 0.5f);
    EXPECT_EQ(takeoffReadyTime(), 0.0f);
}

namespace {

// The first logged text containing `part`, or null.
const InstrumentTextLog::Entry* containing(const InstrumentTextLog& log, const std::string& part) {
    // The pointer leads into the log's own entries, so it is good only while that log lives and
    // gains no more texts.
    for (const auto& e : log.entries)
        if (e.text.find(part) != std::string::npos) return &e;
    return nullptr;
}

// The first logged text that reads exactly `text`, or null.
const InstrumentTextLog::Entry* exactly(const InstrumentTextLog& log, const std::string& text) {
    // Needed where a longer text begins with the same word, as the airspeed tape's stall line
    // does; the log's find would accept that one too. The pointer has the same lifetime as the one
    // from containing.
    for (const auto& e : log.entries)
        if (e.text == text) return &e;
    return nullptr;
}

}  // namespace

// The checklist marks the step to take next, says where its control is and
// how to reach it; a flooded engine renames the mixture row and adds its note.
TEST(PlaneInstruments, StartChecklistRowsPlacesAndHints) {
    HeadlessUi ui;
    // The three looks of a checklist row. They must match the drawing code's packed colours
    // exactly, because the rows are compared for equality.
    const uint32_t current = packColor(1.0f, 0.18f, 0.12f, 1.0f), done = packColor(0.62f, 0.58f, 0.58f, 0.55f),
                   pending = packColor(0.92f, 0.88f, 0.86f, 0.9f);
    struct Case {
        const char* what;
        int engineState, step;
        bool master, mixture, flightView, touch;
        const char* currentRow;
        const char* place;
        float placeY;  // 190 + 9 rows of 23 + 6, and 32 more below the flooded note
        // Matched as the start of the drawn line. In the rows without touch the text stops just
        // before the name of the control, which is therefore left unchecked. With flightView set,
        // the hint asks to hold a control and look at the panel first; otherwise it asks to touch
        // the blinking control.
        const char* hint;
    } const cases[] = {
        {"cold, master first", 0, 0, false, false, false, false, "MASTER / BATERÍA", "Está en el tablero, a la izquierda",
         403.0f, "Mirá el mando que titila y tocá "},
        {"mixture next", 0, 2, true, false, false, true, "MEZCLA RICA", "Está en el cuadrante, arriba al centro", 403.0f,
         "Mirá el mando que titila y tocá TOCAR"},
        {"flooded, lean it", 3, 2, true, true, false, false, "MEZCLA EN CORTE", "Está en el cuadrante, arriba al centro",
         435.0f, "Mirá el mando que titila y tocá "},
        {"primer from the flight view", 0, 4, true, true, true, false, "CEBADOR", "Está abajo a la izquierda del tablero",
         403.0f, "Mantené "},
        {"flaps, by touch", 2, 7, true, true, true, true, "FLAPS DESPEGUE",
         "Está en la consola entre los asientos (abajo a la derecha)", 403.0f, "Mantené MIRAR para mirar el tablero"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlaneInstrumentRecord p;
        p.engineState = c.engineState;
        p.checklistStep = c.step;
        p.batteryMaster = c.master;
        p.mixtureRich = c.mixture;
        p.flightView = c.flightView;
        // Gives the "x2" check below a count to find.
        p.primerStrokes = 2;
        InstrumentTextLog log;
        ui.frame(1.0f / 60.0f, [&] { drawPlaneInstrumentsFrom(&p, ui.fonts().title, ui.fonts().body, c.touch); });
        ASSERT_TRUE(log.has("LISTA DE ARRANQUE"));
        const auto* row = log.find(c.currentRow);
        ASSERT_NE(row, nullptr) << c.currentRow;
        EXPECT_EQ(row->colour, current);
        // The mixture row has a single place in the list: its usual name and the flooded one
        // replace each other and never show together.
        EXPECT_EQ(log.has("MEZCLA RICA"), c.engineState != 3);
        // Being the current step wins over the switch's own state; after that, the colour follows
        // whether the master is on.
        EXPECT_EQ(log.find("MASTER / BATERÍA")->colour, c.step == 0 ? current : c.master ? done : pending);
        // None of the cases has the starter as its current step, so this row is either done, with
        // the engine running, or pending.
        EXPECT_EQ(log.find("ARRANQUE (mantener)")->colour, c.engineState == 2 ? done : pending);
        EXPECT_EQ(log.has("Motor ahogado: mezcla en corte"), c.engineState == 3);
        const auto* place = log.find(c.place);
        ASSERT_NE(place, nullptr) << c.place;
        EXPECT_FLOAT_EQ(place->y, c.placeY);
        const auto* hint = log.find(c.hint);
        ASSERT_NE(hint, nullptr) << c.hint;
        // The hint follows the place line by 18 px, so it moves down with it when the flooded note
        // is shown.
        EXPECT_FLOAT_EQ(hint->y, c.placeY + 18.0f);
        // The primer's strokes show while the engine is not running.
        EXPECT_EQ(log.has("x2"), c.engineState != 2);
        // Touch screens have their own buttons: no control line.
        EXPECT_EQ(containing(log, "mirar el tablero      ") != nullptr, !c.touch);
    }

    // A broken engine or a wrecked plane shows neither the list nor the banner.
    for (const bool broken : {false, true}) {
        PlaneInstrumentRecord p = runningPlane();
        // A pending step would normally bring up the list, so its absence has to come from the
        // wreck or the broken engine.
        p.checklistStep = 3;
        p.engineState = broken ? 4 : 2;
        p.wrecked = !broken;
        InstrumentTextLog log;
        ui.frame(1.0f / 60.0f, [&] { drawPlaneInstrumentsFrom(&p, ui.fonts().title, ui.fonts().body, false); });
        EXPECT_FALSE(log.has("LISTA DE ARRANQUE")) << broken;
        // With no step pending the banner would be due instead, and clearing the timer makes sure
        // it is not missing merely because its four seconds had already passed.
        p.checklistStep = -1;
        takeoffReadyTime() = 0.0f;
        InstrumentTextLog ready;
        ui.frame(1.0f / 60.0f, [&] { drawPlaneInstrumentsFrom(&p, ui.fonts().title, ui.fonts().body, false); });
        EXPECT_FALSE(ready.has("LISTO PARA DESPEGAR")) << broken;
    }
}

// The stall and overspeed warnings flash but keep their lines, so the steady
// ones below never jump.
TEST(PlaneInstruments, FlashingWarningsKeepTheirPlaces) {
    HeadlessUi ui;  // 1600 x 900: the list starts at 153 in steps of 31
    PlaneInstrumentRecord p = runningPlane();
    p.engineState = 3;  // flooded
    // Off the water and several seconds into the flight, so that the stall warning can apply.
    p.waterContact = 0.0f;
    p.airTime = 5.0f;
    p.airspeed = 20.0f;  // flying, below the stall speed and above the never-exceed speed
    // 25 m/s is about 49 knots, the figure in the airspeed tape's own stall line. Putting the
    // never-exceed speed below the stall speed lets a single airspeed of 20 m/s raise both
    // warnings at once.
    p.stallSpeed = 25.0f;
    p.neverExceedSpeed = 15.0f;
    p.fuel = 0.0f;
    bool seen[2] = {false, false};
    // The blink is on for 0.36 s and off for 0.24 s. Steps of 0.13 s are shorter than either part
    // and cannot jump over one, and twelve of them cover 1.56 s, more than two full periods. The
    // loop stops as soon as both halves have been seen.
    for (int frame = 0; frame < 12 && !(seen[0] && seen[1]); ++frame) {
        bool blink = false;
        InstrumentTextLog log;
        ui.frame(0.13f, [&] {
            // Read inside the frame, after ImGui has advanced its clock, so the test and the
            // drawing code work from the same time.
            blink = std::fmod(ImGui::GetTime(), 0.6) < 0.36;
            drawPlaneInstrumentsFrom(&p, ui.fonts().title, ui.fonts().body, false);
        });
        seen[blink ? 1 : 0] = true;
        // (The airspeed tape's own "PÉRDIDA 49" line is not the warning.)
        EXPECT_EQ(exactly(log, "PÉRDIDA") != nullptr, blink);
        EXPECT_EQ(log.has("SOBREVELOCIDAD"), blink);
        if (blink) {
            // The places are 153, 153 + 31 = 184, then 215 and 246. The two steady warnings below
            // are checked in both halves of the blink, so they would fail if a hidden line gave up
            // its slot.
            EXPECT_FLOAT_EQ(exactly(log, "PÉRDIDA")->y, 153.0f);
            EXPECT_FLOAT_EQ(log.find("SOBREVELOCIDAD")->y, 184.0f);
        }
        ASSERT_TRUE(log.has("MOTOR AHOGADO"));
        EXPECT_FLOAT_EQ(log.find("MOTOR AHOGADO")->y, 215.0f);
        EXPECT_EQ(log.find("MOTOR AHOGADO")->colour, hudRgba(255, 190, 70, 255));
        ASSERT_TRUE(log.has("SIN COMBUSTIBLE"));
        EXPECT_FLOAT_EQ(log.find("SIN COMBUSTIBLE")->y, 246.0f);
        EXPECT_FALSE(log.has("FLAPS TRABADOS"));
        EXPECT_FALSE(log.has("MOTOR ROTO"));
    }
    EXPECT_TRUE(seen[0] && seen[1]) << "both halves of the blink";
}

// ---------------------------------------------------------------------------
// Submarine
// ---------------------------------------------------------------------------
TEST(SubmarineHud, PowerStatesFromRebootBatteryAndHull) {
    // The alpha does not follow the reboot timer evenly: it is 0.25 at 3.35 and at 0.7, 0.9 at
    // 0.5, and zero at 2 and 3. A notice belongs to a zero alpha; with any light left, the HUD
    // itself is drawn. An empty battery or a failed hull blacks it out without a reboot.
    struct Case {
        float reboot, battery;
        bool hullFailed;
        float alpha;
        const char* notice;  // null: the full HUD
    };
    const Case cases[] = {
        {0.0f, 1.0f, false, 1.0f, nullptr},    {2.0f, 1.0f, false, 0.0f, "SISTEMAS REINICIANDO"},
        {3.0f, 1.0f, false, 0.0f, "SISTEMAS REINICIANDO"}, {3.35f, 1.0f, false, 0.25f, nullptr},
        {0.5f, 1.0f, false, 0.9f, nullptr},    {0.7f, 1.0f, false, 0.25f, nullptr},
        {0.0f, 0.0f, false, 0.0f, "SIN ENERGÍA"}, {0.0f, 1.0f, true, 0.0f, "SIN ENERGÍA"},
    };
    HeadlessUi ui;
    for (const Case& c : cases) {
        SubmarineHudRecord sub;
        sub.rebootTimer = c.reboot;
        sub.battery = c.battery;
        sub.hullFailed = c.hullFailed;
        EXPECT_FLOAT_EQ(submarinePowerAlpha(sub), c.alpha) << c.reboot;
        // The time is passed in instead of being read from ImGui's clock, so each half of the
        // blink can be picked directly.
        for (double t : {0.1, 0.6}) {  // the notice blinks: on for 0.5 s of every 0.8 s
            InstrumentTextLog log;
            ui.frame(1.0f / 60.0f, [&] { drawSubmarineHudFrom(sub, ui.fonts().title, ui.fonts().body, t); });
            EXPECT_EQ(log.has("PROFUNDIDAD"), c.notice == nullptr) << c.reboot;
            if (c.notice != nullptr) {
                // Counting the entries proves that the notice stands alone, with no gauge text
                // left behind it, and that the dark half of the blink is completely blank.
                EXPECT_EQ(log.entries.size(), t < 0.5 ? 1u : 0u) << c.notice << " " << t;
                EXPECT_EQ(log.has(c.notice), t < 0.5) << c.notice;
            }
        }
    }
}

TEST(SubmarineHud, TicksTurnRedExactlyAtTheTestDepth) {
    HeadlessUi ui;
    SubmarineHudRecord sub;
    sub.testDepth = 240.0f;
    // Ten metres above the test depth, so the tape shows ticks on both sides of it. The submarine
    // itself is not too deep, which means the red has to come from each tick's own value.
    sub.depth = 230.0f;
    // The record carries the ratio as a field of its own, so it has to be kept in step with the
    // depth by hand.
    sub.depthRatio = sub.depth / sub.testDepth;
    InstrumentTextLog log;
    ui.frame(1.0f / 60.0f, [&] { drawSubmarineHudFrom(sub, ui.fonts().title, ui.fonts().body, 0.1); });
    const uint32_t alarm = hudRgba(255, 60, 45, 255);
    for (const char* label : {"200", "220"}) {
        ASSERT_TRUE(log.has(label)) << label;
        EXPECT_NE(log.find(label)->colour, alarm) << label;
    }
    for (const char* label : {"240", "260"}) {
        ASSERT_TRUE(log.has(label)) << label;
        EXPECT_EQ(log.find(label)->colour, alarm) << label;
    }
}

TEST(SubmarineHud, LargeContactBlinksRedInsideSeventyFiveMetres) {
    HeadlessUi ui;
    struct Case {
        float distance;
        double t;
        uint32_t colour;  // 0: not drawn
        bool frame;
    };
    const uint32_t alarm = hudRgba(255, 60, 45, 255), amber = hudRgba(255, 190, 70, 255);
    // The limit is strict: at 74 m the alert is red and blinks, at 75 m it is amber and steady.
    // The blink is on at 0.1 s and off at 0.4 s.
    const Case cases[] = {{74.0f, 0.1, alarm, true}, {74.0f, 0.4, 0, true}, {75.0f, 0.1, amber, false}, {75.0f, 0.4, amber, false}};
    for (const Case& c : cases) {
        SubmarineHudRecord sub;
        // An older contact that is closer, at 40 m. If it were picked by distance, or for being
        // first in the list, the text would read 40 m and the 75 m rows would turn red.
        SonarScreenContact far;
        far.kind = 2;
        far.distance = 40.0f;
        far.age = 2.0f;
        SonarScreenContact near = far;  // the freshest large contact is the one reported
        near.distance = c.distance;
        near.age = 0.5f;
        sub.contacts = {far, near};
        InstrumentTextLog log;
        int withContact = 0, without = 0;
        ui.frame(1.0f / 60.0f, [&] {
            // Measured from a baseline taken in the same frame, so anything already in the list
            // does not count.
            const int start = foregroundVertices();
            drawSubmarineHudFrom(sub, ui.fonts().title, ui.fonts().body, c.t);
            withContact = foregroundVertices() - start;
        });
        const auto* alert = log.find("CONTACTO GRANDE");
        EXPECT_EQ(alert != nullptr, c.colour != 0) << c.distance << " " << c.t;
        if (alert != nullptr) {
            EXPECT_EQ(alert->colour, c.colour);
            // The distance must follow the label and its three spaces directly, as in "CONTACTO
            // GRANDE   74 m".
            EXPECT_EQ(alert->text.find(std::to_string(int(c.distance)) + " m"), std::string("CONTACTO GRANDE   ").size());
        }
        // The screen frame: one more rectangle outline than the same screen with the text alone.
        sub.contacts[1].distance = 75.0f;
        ui.frame(1.0f / 60.0f, [&] {
            const int start = foregroundVertices();
            drawSubmarineHudFrom(sub, ui.fonts().title, ui.fonts().body, 0.1);
            without = foregroundVertices() - start;
        });
        // Compared only while the red text is lit: in the dark half of the blink the text's own
        // vertices would be missing and the two counts would not differ by the frame alone.
        if (c.t < 0.36 && c.distance < 75.0f) {
            EXPECT_GT(withContact, without);  // same texts plus the frame
        }
    }
}

// The status panel's gauges go amber under their warning level and blink red
// under their critical one; the ballast's limits lie above its whole range.
TEST(SubmarineHud, StatusGaugesWarnAndBlinkAndTheBallastNeverDoes) {
    HeadlessUi ui;
    const uint32_t alarm = hudRgba(255, 60, 45, 255), amber = hudRgba(255, 190, 70, 255);
    const uint32_t steady = hudRgba(110, 255, 205, 230);
    SubmarineHudRecord sub;
    sub.hull = 0.5f;      // below 0.7: warning
    sub.battery = 0.13f;  // below 0.15: critical
    sub.air = 0.2f;       // below 0.25: warning
    sub.ballast = 1.0f;   // full tanks
    struct Case {
        double t;
        uint32_t hull, battery, air, ballast;
    } const cases[] = {{0.1, amber, alarm, amber, steady}, {0.4, amber, amber, amber, steady}};
    // In the dark half of the blink the critical battery falls back to amber instead of vanishing,
    // while the two gauges at warning level keep the same amber in both passes.
    for (const Case& c : cases) {
        InstrumentTextLog log;
        ui.frame(1.0f / 60.0f, [&] { drawSubmarineHudFrom(sub, ui.fonts().title, ui.fonts().body, c.t); });
        // The four levels were given different values, so the percentage text is enough to tell
        // which gauge is which.
        const struct {
            const char* value;
            uint32_t colour;
        } rows[] = {{"50%", c.hull}, {"13%", c.battery}, {"20%", c.air}, {"100%", c.ballast}};
        for (const auto& r : rows) {
            const auto* e = log.find(r.value);
            ASSERT_NE(e, nullptr) << r.value;
            EXPECT_EQ(e->colour, r.colour) << r.value << " at t=" << c.t;
        }
    }

    // The lights read ON only while switched on with power in the battery.
    for (bool on : {false, true}) {
        // The battery is still at 13%, low but not empty, so the switch alone decides between ON
        // and OFF.
        sub.lightsSwitch = on;
        InstrumentTextLog log;
        ui.frame(1.0f / 60.0f, [&] { drawSubmarineHudFrom(sub, ui.fonts().title, ui.fonts().body, 0.1); });
        const char* shown = on ? "ON" : "OFF";
        bool found = false;
        // Looks for the whole text, since ON and OFF are short enough to begin or sit inside other
        // words.
        for (const auto& e : log.entries)
            if (e.text == shown) {
                found = true;
                EXPECT_EQ(e.colour, on ? hudRgba(110, 255, 205, 240) : amber) << shown;
            }
        EXPECT_TRUE(found) << shown;
    }
}

// The warnings stack 30 pixels apart under the alert line and blink together;
// a leak hides the plain hull-damage line.
TEST(SubmarineHud, WarningsStackInTheirOrderAndBlink) {
    HeadlessUi ui;  // 1600 x 900: the layout unit is 1
    SubmarineHudRecord sub;
    // Just short of the test depth, which selects the amber "near" wording; the ratio of 1.05
    // further down selects the red one for the same warning bit.
    sub.depthRatio = 0.95f;
    // The hull bit is set together with flooding on purpose: the leak has to replace the hull
    // line, leaving four lines for five bits.
    sub.warnings = kSubWarnDepth | kSubWarnHull | kSubWarnFlooding | kSubWarnBattery | kSubWarnAir;
    const uint32_t alarm = hudRgba(255, 60, 45, 255), amber = hudRgba(255, 190, 70, 255);
    const struct {
        const char* text;
        float y;
        uint32_t colour;
    } lines[] = {{"CERCA DE LA PROFUNDIDAD MÁXIMA", 220.0f, amber},
                 {"VÍA DE AGUA", 250.0f, alarm},
                 {"BATERÍA BAJA", 280.0f, amber},
                 {"AIRE BAJO", 310.0f, alarm}};
    for (double t : {0.1, 0.4}) {
        InstrumentTextLog log;
        ui.frame(1.0f / 60.0f, [&] { drawSubmarineHudFrom(sub, ui.fonts().title, ui.fonts().body, t); });
        for (const auto& l : lines) {
            const auto* e = log.find(l.text);
            ASSERT_EQ(e != nullptr, t < 0.36) << l.text << " at t=" << t;
            // In the dark half of the blink a null is the expected result, so there is no place or
            // colour to check.
            if (e == nullptr) continue;
            EXPECT_FLOAT_EQ(e->y, l.y) << l.text;
            EXPECT_EQ(e->colour, l.colour) << l.text;
        }
        EXPECT_FALSE(log.has("CASCO DAÑADO"));
        EXPECT_FALSE(log.has("PROFUNDIDAD DE PRUEBA"));
    }
    sub.depthRatio = 1.05f;
    // Without the flooding bit the hull line is allowed again, and it moves up into the second
    // slot at 220 + 30 = 250 instead of leaving a gap for the missing leak.
    sub.warnings = kSubWarnDepth | kSubWarnHull;
    InstrumentTextLog log;
    ui.frame(1.0f / 60.0f, [&] { drawSubmarineHudFrom(sub, ui.fonts().title, ui.fonts().body, 0.1); });
    ASSERT_TRUE(log.has("PROFUNDIDAD DE PRUEBA SUPERADA: SUBÍ"));
    EXPECT_FLOAT_EQ(log.find("PROFUNDIDAD DE PRUEBA")->y, 220.0f);
    EXPECT_FALSE(log.has("CERCA DE LA PROFUNDIDAD"));
    ASSERT_TRUE(log.has("CASCO DAÑADO"));
    EXPECT_FLOAT_EQ(log.find("CASCO DAÑADO")->y, 250.0f);
}
