// What makes a piece torn out of the terrain a loose, crushing fragment, shared
// by the fracture and by everything else that cuts terrain into a body.
#pragma once

struct VoxelObject;

// Marks a piece torn out of the terrain as a loose, crushing fragment: the
// old-piece sweep may clear it, and it hurts what it falls on once its first
// short cooldown has run out (credited to the player when he broke it loose).
void markTerrainFragment(VoxelObject& object, bool playerCaused);
