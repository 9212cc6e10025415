// What the open sea asks of the submarine and the seaplane. Until those land,
// each answers "none" (ocean/sea_vehicle_hooks.cpp); the vehicles' own code
// replaces these definitions. Main thread only.
#pragma once

#include <glm/vec3.hpp>

class World;

// A submarine at rest on the surface at the point; heading about +y.
void spawnSubmarine(World& world, const glm::vec3& position, float heading);
// A seaplane of the type afloat at the point; heading about +y.
void spawnPlane(World& world, int type, const glm::vec3& position, float heading);
// A ram from the point along the direction strikes a submarine: true when one was struck.
bool ramSubmarine(World& world, const glm::vec3& point, const glm::vec3& dir);
// Some submarine's lights shine (the underwater fog lightens around them).
bool submarineLightsVisible(const World& world);
// The heading of the hull of the submarine the player is aboard; false when aboard none.
bool boardedSubmarineHeading(const World& world, float& heading);
