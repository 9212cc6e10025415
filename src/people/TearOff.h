// Tearing one part off a person at a world point: the way hands, ropes, saws,
// slams and the robot pull a limb, the head or the upper body away
// (people/world_tear_off.cpp), and the list check those callers share.
#pragma once

#include <glm/vec3.hpp>

class World;
class Person;

// The person is one of the World's people and not removed. The pointer is only
// compared, never followed, so a stale one (a loose part's former owner) is safe.
bool listedPerson(const World& w, const Person* person);

// The pelvis (or a negative index) tears at the waist, taking the abdomen.
// Nothing for a null person, one who is not among the World's people, or a
// part that no longer hangs on the body.
void tearOffPart(World& w, Person* person, int part, const glm::vec3& point);
