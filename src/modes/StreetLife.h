// What the city's street life does to a person (modes/world_street_life.cpp),
// shared by the population pass that places chat groups.
#pragma once

#include <glm/vec2.hpp>

class Person;

// Puts the person at an activity: it stops where it is, stays, and turns to
// face `face` at once (the unarmed brain keeps it there).
void standAtActivity(Person& person, const glm::vec2& face);
