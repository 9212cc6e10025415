// Arrival at a soldier's post, shared by the march home and the armed brain.
#pragma once

#include <glm/geometric.hpp>

#include "people/Person.h"

// Sets `reachedHome` once the person stands within the arrival radius of its
// post (0.7 m when it holds a heading there, 4 m otherwise) and says whether it
// does. A soldier who fights from his post never marches, yet he has arrived.
inline bool noteHomeArrival(Person& person) {
    const float d = glm::length(person.homePoint - glm::vec2(person.position.x, person.position.z));
    if (d >= (person.hasHomeHeading ? 0.7f : 4.0f)) return false;
    person.reachedHome = true;
    return true;
}
