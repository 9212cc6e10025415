// The four-legged species: one constant record per kind of animal.
//
// A `QuadSpecies` fixes an animal's proportions, the voxel size of its model,
// its mass, its three speeds, its behaviour flags, its attack numbers, its
// sounds and two callbacks that colour and decorate its voxel parts. Nothing in
// a species changes at run time; every animal of a kind points at the one
// record its accessor returns (`deerSpecies()` ...).
//
// Model axes: x across the body, y up, z along the body from tail to nose.
// Lengths are metres, speeds metres per second, times seconds.
#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

class VoxelModel;
struct QuadSpecies;

// The 17 parts of every animal, shared by the whole animal code. Leg L (0..3)
// is made of 5 + 3L (upper), 6 + 3L (lower) and 7 + 3L (foot); legs 0 and 1
// are the front legs, 2 and 3 the hind legs; legs 0 and 2 stand on the +side.
enum QuadPart : int {
    QuadRear = 0,
    QuadChest = 1,
    QuadNeck = 2,
    QuadHead = 3,
    QuadTail = 4,
    QuadFirstLeg = 5,
};
constexpr int kQuadParts = 17;
constexpr int kQuadLegs = 4;
inline int quadLegOf(int part) { return part >= QuadFirstLeg ? (part - QuadFirstLeg) / 3 : -1; }
inline int quadLegPart(int leg, int segment) { return QuadFirstLeg + 3 * leg + segment; }  // segment 0 upper, 1 lower, 2 foot

// Per-voxel skin colour: (out colour, part, normalised (u, v, w), noise in [-1, 1], seed).
using QuadColorFn = void (*)(glm::vec3& colour, int part, const glm::vec3& uvw, float noise, uint32_t seed);
// Decoration after the skin pass: (model, part, seed, species).
using QuadDecorateFn = void (*)(VoxelModel& model, int part, uint32_t seed, const QuadSpecies& species);

struct QuadSpecies {
    const char* name = "";  // shown in the kill feed
    float voxelSize = 0.05f;
    float rearHeight = 1.0f;   // hips above the ground; the gait's unit of stride and step height
    float frontHeight = 1.0f;  // shoulders above the ground
    float bodyLength = 1.0f;   // between the front and hind leg roots
    float halfTrack = 0.2f;    // sideways distance of each foot from the centre line
    float bodyWidth = 0.5f;    // rear body (the chest takes 0.95 of it)
    float bodyHeight = 0.5f;   // rear body (the chest takes 1.05 of it)
    float rearOverhang = 0.2f;
    float frontOverhang = 0.2f;
    float upperLegLength = 0.4f;
    float lowerLegLength = 0.4f;
    float footLength = 0.2f;
    float legThickness = 0.1f;
    float neckLength = 0.3f;
    float neckThickness = 0.2f;
    float headLength = 0.3f;
    float headWidth = 0.2f;
    float headHeight = 0.2f;
    float tailLength = 0.2f;
    float tailThickness = 0.0f;  // 0: the two-voxel minimum
    int32_t headExtraRows = 0;   // rows on top of the head for ears, horns and antlers
    float mass = 100.0f;         // kg of the whole animal
    float walkSpeed = 1.0f;
    float trotSpeed = 3.0f;
    float runSpeed = 8.0f;  // gallop and flight
    uint8_t timid = 0;         // fears the player and noises; catches fear from others
    uint8_t rideable = 0;
    uint8_t aggressive = 0;    // looks for prey and attacks
    uint8_t charges = 0;       // attacks running through the target
    uint8_t huntsAnimals = 0;  // also hunts other, non-aggressive animals
    float biteDamage = 20.0f;
    float biteReach = 1.5f;
    float biteInterval = 1.5f;
    float sightRange = 20.0f;
    float panicRange = 10.0f;
    QuadColorFn color = nullptr;
    QuadDecorateFn decorate = nullptr;
    int32_t stepSound = -1;  // Sfx ids, -1 for none
    int32_t hurtSound = -1;
    int32_t callSound = -1;
    int32_t attackSound = -1;

    // The mass of one part: the species' mass times the part's share.
    float partMass(int part) const;
};

const QuadSpecies* rabbitSpecies();
const QuadSpecies* ratSpecies();
const QuadSpecies* catSpecies();
const QuadSpecies* cowSpecies();
const QuadSpecies* pigSpecies();
const QuadSpecies* sheepSpecies();
const QuadSpecies* boarSpecies();
const QuadSpecies* bearSpecies();
const QuadSpecies* deerSpecies();
const QuadSpecies* horseSpecies();

// The per-animal draw of the colour callbacks, in [0, 1].
float speciesHash(uint32_t seed, uint32_t salt);
// The draw for patches and spots, from three cell numbers and the seed, in [0, 1].
float cellHash(int a, int b, int c, uint32_t seed);
// The shared eyes and ears of a head model; returns the number of ear rows.
int paintEyesAndEars(VoxelModel& model, const QuadSpecies& species, const glm::vec3& eyeColour,
                     const glm::vec3& earColour, float eyeDepth);
