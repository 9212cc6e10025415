// The dog's and the wolf's species: shared proportions, their coats, and the
// head with eyes, ears and two fangs.
#include <algorithm>

#include "animals/Dog.h"
#include "voxel/Materials.h"
#include "voxel/VoxelModel.h"

namespace {

using glm::vec3;

// One offset goes to all three channels, so noise shifts the brightness. The clamp matters at the
// ends: the nose at 0.03 with a noise of -1 and amplitude 0.035 gives -0.005, which becomes 0.
void finish(vec3& out, const vec3& base, float noise, float amplitude) {
    out = glm::clamp(base + vec3(noise * amplitude), vec3(0.0f), vec3(1.0f));
}

// Leg parts run in threes from QuadFirstLeg: upper leg, lower leg, foot. Offset 4 gives 4 % 3 = 1,
// the second leg's lower part.
bool isLowerLegOrFoot(int part) { return part >= QuadFirstLeg && (part - QuadFirstLeg) % 3 != 0; }
bool isUpperLeg(int part) { return part >= QuadFirstLeg && (part - QuadFirstLeg) % 3 == 0; }

void dogColor(vec3& out, int part, const vec3& p, float n, uint32_t seed) {
    const vec3 tan(0.58f, 0.33f, 0.13f), black(0.07f, 0.06f, 0.06f), nose(0.03f);
    vec3 c = tan;
    // The draw depends on the seed alone, not on the part or point, so all parts built from one
    // seed wear the same coat.
    if (speciesHash(seed, 0x83c4fb4cu) < 0.5f) {  // saddle-back
        if (part == QuadTail || ((part == QuadRear || part == QuadChest) && p.y > 0.55f)) c = black;
    } else {  // dark dog
        c = black;
        if (part == QuadHead && p.z > 0.6f && p.y < 0.6f) c = tan;
        if (part == QuadChest && p.y < 0.25f && p.z > 0.5f) c = tan;
        if (isLowerLegOrFoot(part)) c = tan;
    }
    // Tested last so that the nose overrides the tan muzzle and either coat.
    if (part == QuadHead && p.z > 0.9f) c = nose;
    finish(out, c, n, 0.035f);
}

void wolfColor(vec3& out, int part, const vec3& p, float n, uint32_t) {
    const vec3 grey(0.42f, 0.42f, 0.44f), light(0.7f, 0.68f, 0.64f), dark(0.25f, 0.25f, 0.27f), nose(0.03f);
    vec3 c = grey;
    // Light belly below a quarter of the height, dark back above 0.85, grey flanks between.
    if (part == QuadRear || part == QuadChest) c = p.y < 0.25f ? light : p.y > 0.85f ? dark : grey;
    else if (part == QuadNeck) c = p.y < 0.3f ? light : grey;
    else if (part == QuadHead) c = p.z > 0.9f ? nose : (p.z > 0.6f && p.y < 0.5f) ? light : grey;
    else if (part == QuadTail) c = p.z > 0.7f ? dark : grey;
    else if (isUpperLeg(part)) c = grey;
    else if (isLowerLegOrFoot(part)) c = light;
    finish(out, c, n, 0.04f);
}

void dogDecorate(VoxelModel& m, int part, uint32_t, const QuadSpecies& s) {
    if (part != QuadHead) return;
    // Both species share this decorator, so the colour function tells them apart. A wolf given
    // another colour function would get the dog's brown eyes.
    const bool wolf = s.color == wolfColor;
    // The top headExtraRows rows are kept for the ears. With ny = 7 and 2 extra rows, top is 5 and
    // the ear colour is sampled in row 4.
    const int top = m.ny - s.headExtraRows;
    vec3 ear(0.1f);
    const int ex = m.nx / 2, ey = top - 1, ez = 1;
    // The solid test comes before the direct array read; if the cell is empty, the ears stay dark
    // grey.
    if (m.solidAt(ex, ey, ez)) {
        const Voxel& v = m.voxels[size_t(m.index(ex, ey, ez))];
        ear = vec3(v.r, v.g, v.b) / 255.0f;
    }
    paintEyesAndEars(m, s, wolf ? vec3(0.9f, 0.7f, 0.1f) : vec3(0.25f, 0.12f, 0.05f), ear, 0.5f);
    m.setVoxel(1, 0, m.nz - 2, MatBone, vec3(0.85f, 0.85f, 0.8f));  // the grid skips outside writes
    m.setVoxel(m.nx - 2, 0, m.nz - 2, MatBone, vec3(0.85f, 0.85f, 0.8f));
}

QuadSpecies build(bool wolf) {
    QuadSpecies s;
    s.name = wolf ? "Lobo" : "Perro";
    s.voxelSize = 0.03f;
    s.rearHeight = 0.5f;
    s.frontHeight = 0.52f;
    s.bodyLength = 0.5f;
    s.halfTrack = 0.085f;
    s.bodyWidth = 0.24f;
    s.bodyHeight = 0.27f;
    s.rearOverhang = 0.1f;
    s.frontOverhang = 0.12f;
    s.upperLegLength = 0.22f;
    s.lowerLegLength = 0.22f;
    s.footLength = 0.1f;
    s.legThickness = 0.055f;
    s.neckLength = 0.2f;
    s.neckThickness = 0.14f;
    s.headLength = 0.27f;
    s.headWidth = 0.15f;
    s.headHeight = 0.15f;
    s.tailLength = wolf ? 0.3f : 0.2f;
    s.tailThickness = wolf ? 0.07f : 0.045f;
    // Quadruped::build also derives headDrop from this: 2 rows * 0.03 * 0.5 = 0.03 m.
    s.headExtraRows = 2;
    s.mass = wolf ? 40.0f : 35.0f;
    s.walkSpeed = 1.3f;
    s.trotSpeed = 3.5f;
    s.runSpeed = wolf ? 6.8f : 7.6f;
    // With timid at 0, fleeFrom returns at once; only scatterFrom can put this species to flight.
    s.timid = 0;
    s.rideable = 0;
    s.aggressive = 1;
    s.charges = 0;
    s.huntsAnimals = 0;
    s.biteDamage = 20.0f;
    s.biteReach = 1.5f;
    s.biteInterval = 1.5f;
    s.sightRange = 24.0f;
    s.panicRange = 13.0f;
    s.color = wolf ? wolfColor : dogColor;
    s.decorate = dogDecorate;
    return s;
}

}  // namespace

const QuadSpecies* makeDogSpecies(bool wolf) {
    // Built on the first call and kept until the program ends, so animals can hold the pointer
    // without owning it.
    static const QuadSpecies dog = build(false);
    static const QuadSpecies wolfKind = build(true);
    return wolf ? &wolfKind : &dog;
}
