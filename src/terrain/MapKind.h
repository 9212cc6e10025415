// MapKind: the number that picks a scenario's map. `World::generateMap`
// (terrain/world_maps.cpp) turns it into a built map. The menus, the game modes
// and the scenario tests pass these numbers around as plain integers, so they
// never change. Any value outside the table builds the hills.
#pragma once
#include <cstdint>

namespace MapKind {
constexpr int32_t Hills = 0;           // the sandbox's default hills
constexpr int32_t Cqb = 1;             // the close-quarters training building
constexpr int32_t Flat = 2;            // the empty test map
constexpr int32_t Forest = 3;          // the procedural forest
constexpr int32_t PoliceRaid = 4;      // the CQB building, raided
constexpr int32_t Demolition = 5;      // the demolition yard
constexpr int32_t NightForest = 6;     // the forest at night
constexpr int32_t Arena = 7;           // the gore arena
constexpr int32_t Bank = 8;            // the CQB building with the bank hall and vault
constexpr int32_t DrugLab = 9;         // the CQB building as a drug lab
constexpr int32_t UrbanBlock = 10;     // the town square of nine blocks
constexpr int32_t CityEvacuation = 11; // the streamed city, evacuated
constexpr int32_t Hospital = 12;       // the CQB building, furnished as a hospital
constexpr int32_t DesertVillage = 13;  // the desert village
constexpr int32_t Custom = 14;         // a map made with the map editor
constexpr int32_t War = 15;            // the war mode's battlefield
constexpr int32_t Trench = 16;         // the trench mode's field
constexpr int32_t NightTrench = 17;    // the trench field at night
constexpr int32_t Hunt = 18;           // the forest, for the hunt
constexpr int32_t StreamedCity = 19;   // the streamed city
constexpr int32_t OpenDesert = 20;     // the streamed open desert
constexpr int32_t OpenSea = 21;        // the open sea
constexpr int32_t Count = 22;
}  // namespace MapKind
