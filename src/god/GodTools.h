// God mode's tool table and the cinema path's arithmetic: data and pure functions,
// shared by the frame update (god/world_god_mode.cpp), the HUD and the tests.
#pragma once

#include <span>
#include <vector>

#include "god/GodModeState.h"

// One row of the tool table: Spanish name and description, shown through `tr`.
struct GodTool {
    const char* name;
    const char* description;
};

// Tools per category: 6, 6, 8, 5, 3, 7 for categories 0..5; 0 for anything else.
int godToolCount(int category);
// The category's rows of the table (empty outside 0..5).
std::span<const GodTool> godTools(int category);
// "MANOS", "GENTE", "PODERES", "TRAMPAS", "MENTE", "ANIMALES"; "" outside 0..5.
const char* godCategoryName(int category);

// The cinema path's eased fraction of a playback position u in 0..1. The three
// pieces do not meet: the camera steps a little at 15 % and at 85 % of the path.
float cinemaEase(float u);
// The yaw to store after `previous` so the camera turns the short way round.
float unwrapYawToward(float yaw, float previous);
// The pose at eased fraction s (0..1) along the key-frames (two at least):
// uniform Catmull-Rom through each channel, the pitch kept in -1.5..1.5 and the
// field of view in 15..110 degrees.
CinemaKeyframe cinemaPose(const std::vector<CinemaKeyframe>& keys, float s);
