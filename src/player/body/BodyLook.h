// The player's look from the sixteen customisation values of the settings:
// their hash (a change rebuilds the body's meshes) and the look they give.
#pragma once

#include <array>
#include <cstdint>

#include "voxel/PersonLook.h"

constexpr int kLookValueCount = 16;
using LookValues = std::array<int, kLookValueCount>;

// FNV-1a over the values, each taken as (v + 7).
uint32_t lookValuesHash(const LookValues& values);
// Values below 0 count as 0, values past a table's end as its last entry.
PersonLook lookFromValues(const LookValues& values);
