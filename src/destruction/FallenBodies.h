// Bodies fallen off the map: a dead person's ragdoll or a loose piece that went
// over the map's edge (or down a hole through it) has nothing left to land on
// and would fall for ever, its bodies swept for contacts every step. Once it
// lies `kFallenBodyDepth` below the bottom of the terrain's grid it is taken
// away as the corpse limit and clear-gore take such things: the person by
// `World::removePerson`, the piece by `World::destroyObject`. Both removals are
// two-phase, so every `Ref` to them reads null after the frame's sweep.
//
// What stays: the living (the player and the vehicles have a fall-out reset of
// their own, and a person is not taken from the world while alive), props,
// vehicle bodies and the pieces a person still owns or holds. A body between the
// grid's bottom and the removal depth is left alone. The particle system's loose
// chunks go at the grid's bottom already (particle_update.cpp).
#pragma once

class World;
struct VoxelObject;

// Metres below the bottom of the terrain's grid (well under the lowest ground
// of any map) where a falling body counts as gone.
inline constexpr float kFallenBodyDepth = 50.0f;

// The height under which a dead person or a loose piece has fallen off the map.
float fallenBodyFloor(const World& world);

// A loose thing the world may sweep away: a fragment, a crushing piece or a
// dropped weapon on its own (no person's part, held by nobody, not static), not
// already destroyed.
bool isSweepableLoosePiece(const VoxelObject& object);

// Removes every dead person whose parts all lie below `fallenBodyFloor` and every
// sweepable loose piece whose centre does; returns how many records went.
int removeFallenBodies(World& world);
