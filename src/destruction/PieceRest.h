// How a piece of a building that fell comes to rest: the speeds below which it
// counts as resting (Structures.h) and how long it rests before it may sleep.
#pragma once

#include "world/Physics.h"

// Seconds a fallen piece stays below its resting speeds before it may sleep: a
// heap that has stopped costs the step nothing soon after it stopped.
inline constexpr float kPieceSleepTime = 0.5f;
// It also rests while it stays within this of where its rest began, whatever
// its speeds (world/RestByDrift.h): a slab settling on a heap, pressed and
// let go by the pieces around it, jitters in place faster than its resting
// speeds for seconds on end while nothing visibly moves.
inline constexpr float kPieceRestDrift = 0.02f;  // m

// The rest settings of a fallen piece or fragment, on its body.
void restLikeAFallenPiece(Physics& physics, BodyId id);
