// The underwater scooter's frame step (aircraft/world_scooter.cpp): its sound
// loop and the diver's bubbles, run first by the boat ride every frame.
#pragma once

class World;

void updateScooter(World& world, float dt);
