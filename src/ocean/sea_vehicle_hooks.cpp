// The submarine and the seaplane as the open sea sees them, before they exist:
// no vessel is made, struck or lit (ocean/SeaVehicleHooks.h).
#include "ocean/SeaVehicleHooks.h"

void spawnSubmarine(World&, const glm::vec3&, float) {}
void spawnPlane(World&, int, const glm::vec3&, float) {}
bool ramSubmarine(World&, const glm::vec3&, const glm::vec3&) { return false; }
bool submarineLightsVisible(const World&) { return false; }
bool boardedSubmarineHeading(const World&, float&) { return false; }
