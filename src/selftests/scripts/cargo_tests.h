// The cargo vehicle tests on the empty test map (rows in scenario_list.cpp):
// dead bodies loaded into a VAN's back and a pickup's box, driven, braked hard
// and crashed into a wall ("--vantest"; with "VAN_EMPTY" set the VAN drives
// empty); three bodies thrown into the garbage truck's hopper, the press cycle
// and a short drive from the cab ("--garbagetest"). Both print readings with
// the expected value beside them for a reader to judge.
#pragma once

#include <span>

#include "selftests/scenario_registry.h"
#include "world/RecordRef.h"

class Person;
class World;

bool vanTest(ScenarioContext& ctx);
bool garbageTest(ScenarioContext& ctx);

// How many of the listed bodies the World still holds with at least one part.
int countWholeBodies(const World& world, std::span<const Ref<Person>> bodies);
