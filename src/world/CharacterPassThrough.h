// The bodies a character walks through (the robot's held bodies and what it
// carries): its sweeps and its push-out ignore them. The owner refills the
// list before an update; it keeps its room, and goes with the character.
#pragma once

#include <vector>

#include "world/CharacterController.h"

std::vector<BodyId>& characterPassThrough(const CharacterController& character);
