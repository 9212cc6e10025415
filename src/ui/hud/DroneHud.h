// The drone mission's HUD over its thermal picture: scan lines and brackets,
// the sight with range and grid, the box on the person under the aim, the
// mission, zoom, altitude, heading, fuel and clock read-outs, the head counts,
// the event banners, the sensor static after a hit, the three weapon boxes and
// the control line; once the mission is over only the frame, the top
// read-outs and the static stay, and the match report takes over. Drawn by the
// game screen's overlay pass while a mission runs; it keeps no state.
#pragma once
#include <array>
#include <cstdint>

struct DroneMission;
struct DroneTargetMarker;
struct ImFont;
class World;
struct UiFonts;

void drawDroneHud(World& world, const UiFonts& fonts);

// Everything but the match report, from the mission record; `marker` is null
// when no person is under the aim.
void drawDroneHudFrom(const DroneMission& mission, bool ended, const DroneTargetMarker* marker, ImFont* titleFont,
                      ImFont* bodyFont);

// One band of the sensor static: top, height and grey. The bands come from
// their own generator seeded by the mission time in sixtieths of a second, so
// they hold still within one.
struct DroneStaticBand {
    float y = 0.0f, height = 0.0f;
    int grey = 0;
};
std::array<DroneStaticBand, 26> droneStaticBands(float missionTime, float displayHeight, float h);
