// The cockpit instruments built headless (the UI library with the game's fonts,
// no GL) at 1600 x 900, each at its busiest: the drone HUD with sensor static,
// the missile banner and shots in flight; the seaplane in flight with every
// panel, the start checklist and three warnings; the submarine with 64 sonar
// contacts and every warning. Target: 0.3 ms a frame each on one core.
#include <benchmark/benchmark.h>

#include "imgui.h"
#include "modes/DroneMission.h"
#include "support/headless_ui.h"
#include "ui/hud/DroneHud.h"
#include "ui/hud/InstrumentRecords.h"
#include "ui/hud/PlaneInstruments.h"
#include "ui/hud/SubmarineHud.h"

namespace {

void BM_DroneHudBusyFrame(benchmark::State& state) {
    HeadlessUi ui{1600.0f, 900.0f};
    DroneMission m;
    m.active = true;
    m.missionTime = 3.05f;
    m.ammo = {200, 3, 0};
    m.cooldown = {0.0f, 1.0f, 3.0f};
    m.hitMarkerTime = 1.0f;
    m.lastKillCount = 2;
    m.civilianHitTime = 1.0f;
    m.civiliansDead = 1;
    m.missileActive = true;
    m.damageFlash = 1.5f;
    m.projectiles.resize(3);
    for (DroneProjectile& p : m.projectiles) p.duration = 4.0f;
    DroneTargetMarker marker;
    marker.screen = {0.45f, 0.55f};
    marker.size = 0.05f;
    marker.identified = marker.armed = true;
    for (auto _ : state) ui.frame([&] { drawDroneHudFrom(m, false, &marker, uiFonts().title, uiFonts().body); });
}
BENCHMARK(BM_DroneHudBusyFrame)->Unit(benchmark::kMillisecond);

void BM_PlaneInstrumentsBusyFrame(benchmark::State& state) {
    HeadlessUi ui{1600.0f, 900.0f};
    PlaneInstrumentRecord p;
    p.batteryMaster = p.fuelSelector = true;
    p.engineState = 3;  // flooded: the checklist's tallest form
    p.checklistStep = 2;
    p.mixtureRich = true;
    p.flaps = 3;
    p.flapsJammed = true;
    p.fuel = 0.0f;
    p.airspeed = 80.0f;  // overspeed, shown with the flight display
    p.waterContact = 0.0f;
    p.airTime = 10.0f;
    p.altitude = 900.0f;
    p.verticalSpeed = -8.0f;
    p.heading = 123.0f;
    p.pitch = 0.1f;
    p.bank = 0.4f;
    p.rpm = 2400.0f;
    p.flightView = true;
    p.pathMarkerOnScreen = true;
    p.pathMarkerX = 0.52f;
    p.pathMarkerY = 0.47f;
    for (auto _ : state) ui.frame([&] { drawPlaneInstrumentsFrom(&p, uiFonts().title, uiFonts().body, false); });
}
BENCHMARK(BM_PlaneInstrumentsBusyFrame)->Unit(benchmark::kMillisecond);

void BM_SubmarineHudBusyFrame(benchmark::State& state) {
    HeadlessUi ui{1600.0f, 900.0f};
    SubmarineHudRecord sub;
    sub.depth = 255.0f;
    sub.depthRatio = 1.02f;
    sub.verticalSpeed = -3.0f;
    sub.hull = 0.3f;
    sub.battery = 0.1f;
    sub.air = 0.1f;
    sub.cabinWater = 0.2f;
    sub.warnings = 31;
    sub.heading = 200.0f;
    sub.sonarSweep = 1.0f;
    for (int i = 0; i < 64; ++i) {
        SonarScreenContact c;
        c.bearing = 0.1f * float(i);
        c.distance = 2.0f * float(i + 5);
        c.verticalOffset = -5.0f;
        c.size = 3.0f;
        c.age = 0.03f * float(i);
        c.kind = i % 3;
        sub.contacts.push_back(c);
    }
    for (auto _ : state) ui.frame([&] { drawSubmarineHudFrom(sub, uiFonts().title, uiFonts().body, 0.1); });
}
BENCHMARK(BM_SubmarineHudBusyFrame)->Unit(benchmark::kMillisecond);

}  // namespace
