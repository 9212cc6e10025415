// STUB: the person's calls into people features that are not built yet.
//
// Each body below stands in for a later feature, named beside it, and is
// replaced (and removed from this file) when that feature lands. Meanwhile
// armed people and squad members think as unarmed people do and never fire,
// and nobody surrenders on a wound.
#include "world/World.h"

void Person::squadBrain(World& world, float dt, glm::vec3& wish) { unarmedBrain(world, dt, wish); }  // squads and police: the squad brain
void Person::armedBrain(World& world, float dt, glm::vec3& wish) { unarmedBrain(world, dt, wish); }  // armed hostiles: the armed brain
void Person::armedFire(World&, float) {}                    // squads and police: armed hostiles' fire
void Person::squadFire(World&, float) {}                    // squads and police: squad fire
void Person::surrender(World&) {}                           // squads and police: giving up
