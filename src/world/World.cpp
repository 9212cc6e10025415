// STUB (replaced by the World work): an empty world.
#include "world/World.h"

void World::init(Renderer&) {}
void World::shutdown() {}
void World::saveStats() {}
