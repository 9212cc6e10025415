// World rows the game screen and its scripts use that the World's own interface
// does not carry: each is a field read or written, or one forwarded call.
#pragma once

#include <vector>

class World;
struct Accessory;
struct VehicleRecord;

// The results' restart request: 1 play again (the World's next update takes
// it), 2 back to the menu (the game screen takes it through takeMenuRequest).
void setRestartRequest(World& world, int value);
// True once per request to go back to the menu, which it clears; a request to
// play again stays for the update.
bool takeMenuRequest(World& world);
// The wave game's money; nothing when no wave game runs.
void setWaveMoney(World& world, int amount);
// A script's pictures of the world alone: no play HUD, no body-damage overlay.
bool hudHidden(const World& world);
// How far one arm of the player's body was stretched in the last drawn pose
// (0 left, 1 right).
float armReach(const World& world, int side);
// Turrets the player can still place, bought or earned.
int turretStock(const World& world);
// Limbs torn off people: by god hands, ropes, saws and slams, and the robot.
int limbsTornCount(const World& world);
// Adds to the police wanted level, kept in 0 .. 5; nothing off the police maps.
void addWantedLevel(World& world, float amount);
// The camera-shake trauma, 0 .. 1.
float cameraTrauma(const World& world);
// The scope's zoom blend, 0 (free view) .. 1 (through the scope).
float scopeZoom(const World& world);
// People's laser beams the last rendered frame drew (the walk counts them as it draws).
int laserCount(const World& world);
// The accessory definitions loaded at start.
const std::vector<Accessory>& accessoryDefs(const World& world);
// The vehicle list by index: vehicle n, null for a negative n or one past the
// list's end; boarding vehicle n does nothing for none or a wreck.
int vehicleCount(const World& world);
VehicleRecord* vehicleAt(const World& world, int index);
void enterVehicleAt(World& world, int index);
// The player drives a car or a motorbike (a tank body is not one).
bool isDrivingCar(const World& world);
