// The ten constant species, their skin colours and their head decorations.
//
// The table at the bottom is the data; above it, one colour rule and one
// decoration per species. A colour rule computes a base colour from the part
// and the voxel's normalised position (v = 0 at the bottom of a body part and
// the lower end of a leg part; w = 1 at the nose, the front or the tail tip)
// and writes base + noise × amplitude per channel.
#include "animals/AnimalKinds.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "audio/Sfx.h"
#include "voxel/Materials.h"
#include "voxel/VoxelModel.h"

namespace {

using glm::vec3;

// Literal part indices: from part 5 on, each leg takes three consecutive numbers, upper, lower,
// foot. These three tests must change together with the part numbering, or the colours land on the
// wrong leg section.
bool isFoot(int part) { return part == 7 || part == 10 || part == 13 || part == 16; }
bool isLowerLeg(int part) { return part == 6 || part == 9 || part == 12 || part == 15; }
bool isUpperLeg(int part) { return part == 5 || part == 8 || part == 11 || part == 14; }

// Adds the same offset to all three channels, so noise shifts brightness and hardly touches hue.
// The clamp keeps a bright base in range: 0.9 with noise 1 and amplitude 0.2 would reach 1.1 and
// is cut to 1.
void finish(vec3& out, const vec3& base, float noise, float amplitude) {
    out = glm::clamp(base + vec3(noise * amplitude), vec3(0.0f), vec3(1.0f));
}

// A head voxel's colour, or the fallback when the voxel is empty or outside.
vec3 headColourAt(const VoxelModel& m, int x, int y, int z, const vec3& fallback) {
    if (!m.solidAt(x, y, z)) return fallback;
    const Voxel& v = m.voxels[size_t(m.index(x, y, z))];
    return vec3(v.r, v.g, v.b) / 255.0f;
}

// Paints a mirrored pair of voxels in one row and slice. The inset moves both columns toward the
// middle: with nx = 5, inset 0 gives x = 0 and 4, inset 1 gives x = 1 and 3.
void paintBothSides(VoxelModel& m, int y, int z, uint8_t material, const vec3& colour, int inset = 0) {
    m.setVoxel(inset, y, z, material, colour);
    m.setVoxel(m.nx - 1 - inset, y, z, material, colour);
}

// ---- colours ----------------------------------------------------------------
void rabbitColor(vec3& out, int part, const vec3& p, float n, uint32_t seed) {
    // The coat draw depends on the seed alone, not on part or position, so every voxel coloured
    // with one seed agrees on it. About one rabbit in five is pale.
    vec3 c = speciesHash(seed, 722735042u) < 0.2f ? vec3(0.9f, 0.88f, 0.85f) : vec3(0.5f, 0.4f, 0.3f);
    // Later rules overwrite earlier ones, here and in the other colour rules built from plain ifs.
    // The light belly therefore covers either coat.
    if ((part == 0 || part == 1) && p.y < 0.25f) c = vec3(0.88f, 0.85f, 0.8f);
    if (part == 4) c = vec3(0.88f, 0.85f, 0.8f);
    if (part == 3 && p.z > 0.9f) c = vec3(0.75f, 0.5f, 0.5f);
    finish(out, c, n, 0.04f);
}

// Position is unused: tail and feet are bare pink over their whole length, and the rest has one of
// two coats at even odds.
void ratColor(vec3& out, int part, const vec3&, float n, uint32_t seed) {
    vec3 c = speciesHash(seed, 3613759068u) < 0.5f ? vec3(0.28f, 0.25f, 0.23f) : vec3(0.4f, 0.33f, 0.27f);
    if (part == 4 || isFoot(part)) c = vec3(0.75f, 0.55f, 0.52f);
    finish(out, c, n, 0.04f);
}

void catColor(vec3& out, int part, const vec3& p, float n, uint32_t seed) {
    static const std::array<vec3, 4> coats = {vec3(0.8f, 0.45f, 0.15f), vec3(0.07f, 0.07f, 0.08f),
                                              vec3(0.45f, 0.45f, 0.47f), vec3(0.9f, 0.89f, 0.86f)};
    // The draw can be exactly 1.0, so the factor stays just below the number of coats: 1.0 × 3.999
    // truncates to 3, the last index, where a factor of 4 would read past the array. Adding a coat
    // means raising the factor too.
    const int coat = int(speciesHash(seed, 3203507318u) * 3.999f);
    vec3 c = coats[size_t(coat)];
    // Stripes for the orange coat only. Six bands run along the part and the odd ones are
    // darkened: p.z = 0.25 gives int(1.5) = 1, dark, while p.z = 0.4 gives int(2.4) = 2, plain.
    if (coat == 0 && (part == 0 || part == 1 || part == 4) && (int(6.0f * p.z) % 2) == 1) c *= 0.7f;
    if (part == 3 && p.z > 0.92f) c = vec3(0.8f, 0.5f, 0.5f);
    finish(out, c, n, 0.03f);
}

void cowColor(vec3& out, int part, const vec3& p, float n, uint32_t seed) {
    const bool brown = speciesHash(seed, 1566349890u) < 0.3f;
    const vec3 coat = brown ? vec3(0.45f, 0.22f, 0.1f) : vec3(0.9f, 0.88f, 0.84f);
    vec3 c = coat;
    // Patches come from a coarse grid of 2 × 2 × 3 cells per part, each cell dark with a chance of
    // 45%. The 7 × part offset gives each part its own cells: in part 1, p = (0.7, 0.2, 0.5) falls
    // in cell (8, 0, 1), which part 0 cannot reach. Brown cows skip this.
    if (!brown && part <= 3 &&
        cellHash(int(std::floor(2.0f * p.x)) + 7 * part, int(std::floor(2.0f * p.y)), int(std::floor(3.0f * p.z)), seed) < 0.45f)
        c = vec3(0.08f, 0.07f, 0.07f);
    // The pink underside, muzzle, tail tuft and hooves follow the patches so that no patch can
    // cover them.
    if (part == 0 && p.y < 0.18f && p.z < 0.45f) c = vec3(0.85f, 0.6f, 0.6f);
    if (part == 3 && p.z > 0.8f) c = vec3(0.85f, 0.6f, 0.6f);
    if (part == 4 && p.z > 0.8f) c = vec3(0.08f, 0.07f, 0.07f);
    if (isFoot(part) && p.y < 0.45f) c = vec3(0.1f, 0.09f, 0.08f);
    finish(out, c, n, 0.03f);
}

void pigColor(vec3& out, int part, const vec3& p, float n, uint32_t seed) {
    vec3 c(0.86f, 0.62f, 0.6f);
    if ((part == 3 && p.z > 0.85f) || (isFoot(part) && p.y < 0.5f)) c = vec3(0.7f, 0.45f, 0.45f);
    // Two separate draws: the first decides whether this pig is spotted at all, the second picks
    // the spotted cells of its two body parts. Both need to fall below 0.3, so about 70% of pigs
    // stay plain.
    if (speciesHash(seed, 2231829569u) < 0.3f && (part == 0 || part == 1) &&
        cellHash(part + int(std::floor(2.0f * p.x)), int(std::floor(2.0f * p.y)), int(std::floor(2.0f * p.z)), seed) < 0.3f)
        c = vec3(0.25f, 0.2f, 0.2f);
    finish(out, c, n, 0.03f);
}

void sheepColor(vec3& out, int part, const vec3& p, float n, uint32_t) {
    vec3 c(0.88f, 0.86f, 0.8f);
    // Wool gets a coarse grain. The dark face and legs take a third of it, because the same offset
    // would show far more on a base near 0.1 than on one near 0.88.
    float amplitude = 0.06f;
    if ((part == 3 && p.z > 0.3f) || isLowerLeg(part) || isFoot(part)) {
        c = vec3(0.1f, 0.09f, 0.09f);
        amplitude = 0.02f;
    }
    finish(out, c, n, amplitude);
}

void boarColor(vec3& out, int part, const vec3& p, float n, uint32_t) {
    vec3 c(0.24f, 0.18f, 0.13f);
    // The dark ridge runs along the top fifth of both body parts and the neck and stops before the
    // head.
    if (part <= 2 && p.y > 0.8f) c = vec3(0.1f, 0.08f, 0.07f);
    if (part == 3 && p.z > 0.85f) c = vec3(0.35f, 0.24f, 0.2f);
    if (isLowerLeg(part) || isFoot(part)) c = vec3(0.1f, 0.08f, 0.07f);
    finish(out, c, n, 0.045f);
}

void bearColor(vec3& out, int part, const vec3& p, float n, uint32_t seed) {
    vec3 c = speciesHash(seed, 1095036308u) < 0.3f ? vec3(0.07f, 0.06f, 0.06f) : vec3(0.3f, 0.19f, 0.1f);
    // The muzzle covers the lower 60% of the head's front, and the near-black nose is nested
    // inside it. A voxel at p.z = 0.95 and p.y = 0.7 therefore keeps the coat colour.
    if (part == 3 && p.z > 0.6f && p.y < 0.6f) c = p.z > 0.92f ? vec3(0.04f) : vec3(0.55f, 0.42f, 0.28f);
    if (isFoot(part) && p.y < 0.3f) c = vec3(0.05f);
    finish(out, c, n, 0.04f);
}

void deerColor(vec3& out, int part, const vec3& p, float n, uint32_t) {
    const vec3 brown(0.52f, 0.36f, 0.2f), white(0.9f, 0.88f, 0.82f), dark(0.33f, 0.22f, 0.13f);
    const float v = p.y, w = p.z;
    vec3 c = brown;
    // The first matching test wins. At the rear end (w = 0.05), v = 0.7 is part of the white rump,
    // but v = 0.9 fails the v < 0.8 limit and falls through to the dark back stripe.
    if (part == 0) c = (v < 0.22f || (w < 0.14f && v < 0.8f)) ? white : v > 0.85f ? dark : brown;
    else if (part == 1) c = v < 0.2f ? white : v > 0.85f ? dark : brown;
    else if (part == 2) c = (v < 0.25f && w > 0.5f) ? white : brown;
    else if (part == 3) c = w > 0.86f ? vec3(0.06f) : (w > 0.68f && v < 0.45f) ? white : brown;
    else if (part == 4) c = v < 0.5f ? white : dark;
    else if (isUpperLeg(part)) c = brown;
    else if (isLowerLeg(part)) c = vec3(0.425f, 0.29f, 0.165f);
    else if (isFoot(part)) c = v < 0.45f ? vec3(0.1f, 0.09f, 0.08f) : dark;
    finish(out, c, n, 0.035f);
}

// One matched set of colours. A single draw picks the whole set, so mane and legs cannot come from
// a different coat than the body.
struct HorseCoat {
    vec3 body, mane, legs;
};
// The number of entries is tied to the 4.999 factor in `horseColor`.
const std::array<HorseCoat, 5> kHorseCoats = {
    HorseCoat{{0.36f, 0.2f, 0.1f}, {0.05f, 0.04f, 0.04f}, {0.07f, 0.05f, 0.05f}},
    HorseCoat{{0.09f, 0.08f, 0.08f}, {0.04f, 0.04f, 0.04f}, {0.07f, 0.06f, 0.06f}},
    HorseCoat{{0.5f, 0.24f, 0.1f}, {0.55f, 0.3f, 0.14f}, {0.46f, 0.22f, 0.1f}},
    HorseCoat{{0.72f, 0.72f, 0.7f}, {0.5f, 0.5f, 0.5f}, {0.4f, 0.4f, 0.4f}},
    HorseCoat{{0.7f, 0.56f, 0.32f}, {0.08f, 0.06f, 0.05f}, {0.1f, 0.08f, 0.06f}},
};

void horseColor(vec3& out, int part, const vec3& p, float n, uint32_t seed) {
    // The factor sits just under the array size because the draw may reach 1.0: 4.999 truncates to
    // 4, the last coat.
    const HorseCoat& coat = kHorseCoats[size_t(int(speciesHash(seed, 278486559u) * 4.999f))];
    // Drawn with its own salt, so markings are independent of the coat. The one result drives both
    // the face blaze and the white feet, which therefore appear together.
    const bool marked = speciesHash(seed, 344447628u) < 0.35f;
    const vec3 saddle(0.2f, 0.11f, 0.06f), blanket(0.55f, 0.08f, 0.07f), white(0.88f, 0.86f, 0.82f);
    const float u = p.x, v = p.y, w = p.z;
    vec3 c = coat.body;
    if (part == 0) {
        // The tack is coloured voxels, not a separate model. It straddles the seam between the two
        // body parts: the front fifth here meets the rear 42% of the chest part below, so the
        // limits on both sides need to be changed together.
        if (w > 0.8f && v > 0.5f) c = v > 0.82f ? saddle : blanket;
    } else if (part == 1) {
        // On the chest part the saddle also reaches down the flank: at v = 0.7 a voxel with w =
        // 0.3 is saddle, while one with w = 0.4 is blanket.
        if (w < 0.42f && v > 0.5f) c = (v > 0.82f || (w <= 0.34f && v >= 0.6f)) ? saddle : blanket;
    } else if (part == 2) {
        if (v > 0.8f) c = coat.mane;
    } else if (part == 3) {
        // Nose first, then forelock, then blaze, so the white never covers the other two. The
        // blaze spans the middle 40% of the head's width.
        if (w > 0.88f) c = vec3(0.12f, 0.1f, 0.1f);
        else if (v > 0.85f && w < 0.3f) c = coat.mane;
        else if (marked && w > 0.45f && std::abs(u - 0.5f) < 0.2f && v > 0.6f) c = white;
    } else if (part == 4) {
        c = coat.mane;
    } else if (isLowerLeg(part)) {
        // A linear blend from leg colour at the lower end to body colour at the upper end: v =
        // 0.25 gives 75% leg and 25% body, which avoids a hard edge at the knee.
        c = (1.0f - v) * coat.legs + v * coat.body;
    } else if (isFoot(part)) {
        c = v < 0.4f ? vec3(0.08f, 0.07f, 0.06f) : marked ? white : coat.legs;
    }
    finish(out, c, n, 0.03f);
}

// ---- decorations (head only) --------------------------------------------------
void rabbitDecorate(VoxelModel& m, int part, uint32_t, const QuadSpecies& s) {
    if (part != QuadHead) return;
    // The grid's top `headExtraRows` rows are reserved for ears and horns, so `top` is both the
    // height of the head proper and the first free row. With ny = 8 and 4 extra rows, top = 4 and
    // the eyes sit in row int(2.4) = 2.
    const int top = m.ny - s.headExtraRows;
    paintBothSides(m, int(0.6f * float(top)), m.nz / 2, MatEye, vec3(0.05f, 0.03f, 0.03f));
    // Samples the head's roof just below the ear rows so that the ears match this animal's coat.
    // That works only if the head is already coloured when the decoration runs; an empty voxel
    // gives the fallback.
    const vec3 ear = headColourAt(m, m.nx / 2, top - 1, 1, vec3(0.5f, 0.4f, 0.3f));
    for (int k = 0; k < s.headExtraRows; ++k) paintBothSides(m, top + k, 1, MatSkin, ear, 1);
}

void ratDecorate(VoxelModel& m, int part, uint32_t, const QuadSpecies& s) {
    if (part == QuadHead) paintEyesAndEars(m, s, vec3(0.02f), vec3(0.7f, 0.5f, 0.5f), 0.5f);
}

// The ear colour is sampled because the coat varies by seed; a fixed colour would suit only one of
// the four coats.
void catDecorate(VoxelModel& m, int part, uint32_t, const QuadSpecies& s) {
    if (part != QuadHead) return;
    const int top = m.ny - s.headExtraRows;
    const vec3 ear = headColourAt(m, m.nx / 2, top - 1, 1, vec3(0.3f));
    paintEyesAndEars(m, s, vec3(0.5f, 0.75f, 0.2f), ear, 0.55f);
}

void cowDecorate(VoxelModel& m, int part, uint32_t, const QuadSpecies& s) {
    if (part != QuadHead) return;
    paintEyesAndEars(m, s, vec3(0.05f, 0.03f, 0.02f), vec3(0.75f, 0.6f, 0.58f), 0.45f);
    // The horns stand in slice 2, one in front of the ears, so the head needs at least three
    // slices.
    if (m.nz <= 2) return;
    const int top = m.ny - s.headExtraRows;
    const vec3 horn(0.85f, 0.8f, 0.68f);
    // The lowest horn row is set in by one column and the rows above sit on the outer columns, so
    // the horns flare outward.
    for (int k = 0; k < s.headExtraRows; ++k) paintBothSides(m, top + k, 2, MatBone, horn, k == 0 ? 1 : 0);
}

void pigDecorate(VoxelModel& m, int part, uint32_t, const QuadSpecies& s) {
    if (part == QuadHead) paintEyesAndEars(m, s, vec3(0.05f, 0.03f, 0.03f), vec3(0.8f, 0.55f, 0.55f), 0.5f);
}

void sheepDecorate(VoxelModel& m, int part, uint32_t, const QuadSpecies& s) {
    if (part == QuadHead) paintEyesAndEars(m, s, vec3(0.75f, 0.65f, 0.2f), vec3(0.12f, 0.1f, 0.1f), 0.45f);
}

void boarDecorate(VoxelModel& m, int part, uint32_t, const QuadSpecies& s) {
    if (part != QuadHead) return;
    paintEyesAndEars(m, s, vec3(0.6f, 0.1f, 0.05f), vec3(0.12f, 0.09f, 0.08f), 0.4f);
    const int top = m.ny - s.headExtraRows;
    const vec3 tusk(0.9f, 0.86f, 0.75f);
    // Two stacked voxels on each side form a tusk, two slices behind the foremost one. With top =
    // 7 they fill rows 2 and 3.
    paintBothSides(m, top / 3, m.nz - 3, MatBone, tusk);
    paintBothSides(m, top / 3 + 1, m.nz - 3, MatBone, tusk);
}

void bearDecorate(VoxelModel& m, int part, uint32_t, const QuadSpecies& s) {
    if (part == QuadHead) paintEyesAndEars(m, s, vec3(0.04f, 0.03f, 0.02f), vec3(0.2f, 0.13f, 0.08f), 0.5f);
}

void deerDecorate(VoxelModel& m, int part, uint32_t seed, const QuadSpecies& s) {
    if (part != QuadHead) return;
    const int top = m.ny - s.headExtraRows;
    paintBothSides(m, int(0.6f * float(top)), int(0.5f * float(m.nz)), MatEye, vec3(0.05f, 0.03f, 0.02f));
    const vec3 ear(0.45f, 0.3f, 0.18f);
    paintBothSides(m, top, 1, MatSkin, ear);
    paintBothSides(m, top + 1, 1, MatSkin, ear);
    // Half the seeds stop here, with eyes and ears but no antlers.
    if (speciesHash(seed, 3399287271u) < 0.5f) return;
    const vec3 antler(0.82f, 0.76f, 0.62f);
    // Integer division shapes the beam: it moves one column outward every three rows and one slice
    // forward every four. At k = 2 the left beam is at x = 1, at k = 3 it is at x = 0.
    for (int k = 0; k < s.headExtraRows; ++k) {
        const int y = top + k;
        m.setVoxel(1 - k / 3, y, 2 + k / 4, MatBone, antler);
        m.setVoxel(m.nx - 2 + k / 3, y, 2 + k / 4, MatBone, antler);
        // Tines branch forward and up from the beam. At k = 3 the beam is in slice 2, and the tine
        // adds slice 3 in the same row and slice 4 one row higher.
        if (k == 3 || k == 5) {
            for (const int x : {1 - k / 3, m.nx - 2 + k / 3}) {
                m.setVoxel(x, y, 3 + k / 4, MatBone, antler);
                m.setVoxel(x, y + 1, 4 + k / 4, MatBone, antler);
            }
        }
    }
}

void horseDecorate(VoxelModel& m, int part, uint32_t, const QuadSpecies& s) {
    if (part != QuadHead) return;
    const int top = m.ny - s.headExtraRows;
    paintBothSides(m, int(0.62f * float(top)), int(0.42f * float(m.nz)), MatEye, vec3(0.04f, 0.03f, 0.02f));
    const vec3 ear = headColourAt(m, m.nx / 2, top - 1, 1, vec3(0.3f, 0.2f, 0.1f));
    for (int k = 0; k < s.headExtraRows; ++k) paintBothSides(m, top + k, 1, MatSkin, ear);
}

// ---- the table -------------------------------------------------------------------
constexpr int32_t sfx(Sfx id) { return int32_t(id); }

// Fills in size, mass and speeds. Nearly all arguments are floats, so two swapped values still
// compile: keep the order equal to the column list above the table.
QuadSpecies make(const char* name, float voxel, float rearH, float frontH, float bodyL, float track, float bodyW,
                 float bodyH, float rearO, float frontO, float upper, float lower, float foot, float leg, float neckL,
                 float neckT, float headL, float headW, float headH, float tailL, float tailT, int extra, float mass,
                 float walk, float trot, float run) {
    QuadSpecies s;
    s.name = name;
    s.voxelSize = voxel;
    s.rearHeight = rearH;
    s.frontHeight = frontH;
    s.bodyLength = bodyL;
    s.halfTrack = track;
    s.bodyWidth = bodyW;
    s.bodyHeight = bodyH;
    s.rearOverhang = rearO;
    s.frontOverhang = frontO;
    s.upperLegLength = upper;
    s.lowerLegLength = lower;
    s.footLength = foot;
    s.legThickness = leg;
    s.neckLength = neckL;
    s.neckThickness = neckT;
    s.headLength = headL;
    s.headWidth = headW;
    s.headHeight = headH;
    s.tailLength = tailL;
    s.tailThickness = tailT;
    s.headExtraRows = extra;
    s.mass = mass;
    s.walkSpeed = walk;
    s.trotSpeed = trot;
    s.runSpeed = run;
    return s;
}

// Takes the result of `make` by value and adds temperament, bite, senses, the two paint functions
// and the sounds. The five flags in a row are timid, rideable, aggressive, charges, hunts; the
// numbers after them are bite damage, reach, interval, sight and panic range.
QuadSpecies behave(QuadSpecies s, bool timid, bool rideable, bool aggressive, bool charges, bool hunts, float bite,
                   float reach, float interval, float sight, float panic, QuadColorFn color, QuadDecorateFn decorate,
                   int32_t step, int32_t hurt, int32_t call, int32_t attack) {
    s.timid = timid;
    s.rideable = rideable;
    s.aggressive = aggressive;
    s.charges = charges;
    s.huntsAnimals = hunts;
    s.biteDamage = bite;
    s.biteReach = reach;
    s.biteInterval = interval;
    s.sightRange = sight;
    s.panicRange = panic;
    s.color = color;
    s.decorate = decorate;
    s.stepSound = step;
    s.hurtSound = hurt;
    s.callSound = call;
    s.attackSound = attack;
    return s;
}

// name, voxel, rearH, frontH, bodyL, track, bodyW, bodyH, rearO, frontO, upper, lower, foot, leg,
// neckL, neckT, headL, headW, headH, tailL, tailT, extra rows, mass, walk, trot, run
const QuadSpecies kRabbit = behave(
    make("Conejo", 0.02f, 0.17f, 0.15f, 0.2f, 0.045f, 0.12f, 0.13f, 0.05f, 0.05f, 0.07f, 0.07f, 0.04f, 0.03f, 0.05f,
         0.07f, 0.1f, 0.08f, 0.08f, 0.04f, 0.04f, 4, 2.0f, 0.8f, 2.5f, 9.0f),
    true, false, false, false, false, 20, 1.5f, 1.5f, 14, 7, rabbitColor, rabbitDecorate, -1, -1, -1, -1);
const QuadSpecies kRat = behave(
    make("Rata", 0.015f, 0.075f, 0.07f, 0.13f, 0.03f, 0.075f, 0.075f, 0.03f, 0.03f, 0.03f, 0.03f, 0.03f, 0.02f, 0.03f,
         0.05f, 0.075f, 0.05f, 0.05f, 0.15f, 0.0f, 1, 0.4f, 0.6f, 1.8f, 5.0f),
    true, false, false, false, false, 20, 1.5f, 1.5f, 9, 5, ratColor, ratDecorate, -1, -1, -1, -1);
// The shortest sight and panic ranges in the table, 7 and 2.5. In every row the panic range lies
// inside the sight range.
const QuadSpecies kCat = behave(
    make("Gato", 0.02f, 0.24f, 0.23f, 0.3f, 0.05f, 0.13f, 0.14f, 0.05f, 0.06f, 0.1f, 0.1f, 0.05f, 0.035f, 0.06f,
         0.08f, 0.11f, 0.1f, 0.09f, 0.26f, 0.0f, 2, 4.0f, 0.9f, 2.6f, 8.0f),
    true, false, false, false, false, 20, 1.5f, 1.5f, 7, 2.5f, catColor, catDecorate, -1, -1, -1, -1);
const QuadSpecies kCow = behave(
    make("Vaca", 0.05f, 1.25f, 1.25f, 1.35f, 0.22f, 0.62f, 0.7f, 0.3f, 0.32f, 0.5f, 0.52f, 0.28f, 0.13f, 0.5f,
         0.34f, 0.5f, 0.26f, 0.3f, 0.7f, 0.06f, 3, 600.0f, 1.0f, 2.8f, 6.5f),
    false, false, false, false, false, 20, 1.5f, 1.5f, 24, 13, cowColor, cowDecorate, -1, sfx(Sfx::cow_pain),
    sfx(Sfx::cow_moo), -1);
const QuadSpecies kPig = behave(
    make("Cerdo", 0.035f, 0.5f, 0.5f, 0.7f, 0.13f, 0.4f, 0.42f, 0.15f, 0.15f, 0.2f, 0.2f, 0.13f, 0.08f, 0.15f,
         0.3f, 0.34f, 0.26f, 0.26f, 0.12f, 0.0f, 2, 110.0f, 1.0f, 2.6f, 6.0f),
    false, false, false, false, false, 20, 1.5f, 1.5f, 24, 13, pigColor, pigDecorate, -1, sfx(Sfx::pig_squeal),
    sfx(Sfx::pig_grunt), -1);
const QuadSpecies kSheep = behave(
    make("Oveja", 0.035f, 0.62f, 0.62f, 0.7f, 0.12f, 0.42f, 0.46f, 0.14f, 0.15f, 0.25f, 0.26f, 0.14f, 0.065f, 0.22f,
         0.2f, 0.26f, 0.15f, 0.17f, 0.1f, 0.0f, 2, 60.0f, 1.0f, 3.0f, 7.0f),
    true, false, false, false, false, 20, 1.5f, 1.5f, 16, 8, sheepColor, sheepDecorate, -1, sfx(Sfx::sheep_baa),
    sfx(Sfx::sheep_baa), -1);
// One of the two aggressive species. The boar charges but does not hunt animals; the bear hunts
// but does not charge. The other rows share the same bite numbers, 20, 1.5 and 1.5.
const QuadSpecies kBoar = behave(
    make("Jabali", 0.035f, 0.62f, 0.7f, 0.85f, 0.13f, 0.4f, 0.5f, 0.15f, 0.2f, 0.26f, 0.27f, 0.14f, 0.08f, 0.16f,
         0.32f, 0.42f, 0.24f, 0.26f, 0.14f, 0.0f, 2, 120.0f, 1.2f, 3.4f, 9.0f),
    false, false, true, true, false, 22, 1.25f, 2.0f, 18, 13, boarColor, boarDecorate, -1, sfx(Sfx::boar_squeal), -1,
    sfx(Sfx::boar_squeal));
const QuadSpecies kBear = behave(
    make("Oso", 0.05f, 0.95f, 1.05f, 1.25f, 0.24f, 0.7f, 0.75f, 0.28f, 0.3f, 0.42f, 0.4f, 0.22f, 0.2f, 0.3f,
         0.45f, 0.5f, 0.4f, 0.38f, 0.1f, 0.1f, 2, 350.0f, 1.3f, 3.6f, 9.5f),
    false, false, true, false, true, 34, 2.0f, 1.3f, 22, 13, bearColor, bearDecorate, -1, sfx(Sfx::bear_roar),
    sfx(Sfx::bear_growl), sfx(Sfx::bear_roar));
const QuadSpecies kDeer = behave(
    make("Ciervo", 0.035f, 0.86f, 0.84f, 0.82f, 0.115f, 0.32f, 0.4f, 0.2f, 0.2f, 0.35f, 0.42f, 0.14f, 0.075f, 0.42f,
         0.16f, 0.32f, 0.15f, 0.17f, 0.14f, 0.0f, 8, 70.0f, 1.1f, 3.4f, 10.5f),
    true, false, false, false, false, 20, 1.5f, 1.5f, 26, 14, deerColor, deerDecorate, -1, sfx(Sfx::deer_cry), -1, -1);
// The only rideable row and the only one with a step sound.
const QuadSpecies kHorse = behave(
    make("Caballo", 0.05f, 1.38f, 1.4f, 1.3f, 0.19f, 0.52f, 0.6f, 0.32f, 0.3f, 0.55f, 0.62f, 0.28f, 0.12f, 0.78f,
         0.3f, 0.6f, 0.22f, 0.28f, 0.65f, 0.12f, 2, 450.0f, 1.6f, 4.6f, 13.0f),
    false, true, false, false, false, 20, 1.5f, 1.5f, 24, 13, horseColor, horseDecorate, sfx(Sfx::hoof_step),
    sfx(Sfx::horse_neigh), sfx(Sfx::horse_snort), -1);

// The share of the species' mass in each part (they add up to 0.998).
float partShare(int part) {
    switch (part) {
        case QuadRear: return 0.3f;
        case QuadChest: return 0.34f;
        case QuadNeck: return 0.06f;
        case QuadHead: return 0.05f;
        case QuadTail: return 0.004f;
        default: break;
    }
    // Leg parts repeat in threes from `QuadFirstLeg`: upper, lower, foot. An offset of 4 gives 4 %
    // 3 = 1, the second leg's lower part. One leg holds 0.061 of the mass and four hold 0.244,
    // beside 0.754 in the other five parts.
    switch ((part - QuadFirstLeg) % 3) {
        case 0: return 0.034f;
        case 1: return 0.018f;
        default: return 0.009f;
    }
}

// Scrambles the bits and maps the low 16 to 0..1 with both ends included, in steps of 1/65535.
// Callers that scale the result to an index must allow for exactly 1.0. Unsigned arithmetic makes
// the overflow wrap in a defined way.
float hashDraw(uint32_t h) {
    h ^= h >> 13;
    h *= 1540483477u;
    return float((h ^ (h >> 15)) & 0xFFFFu) / 65535.0f;
}

}  // namespace

// For the cow, mass 600, the chest gets 600 × 0.34 = 204.
float QuadSpecies::partMass(int part) const { return mass * partShare(part); }

// These accessors hand out addresses of constants that live as long as the program: never null,
// not to be freed, and comparable by pointer. The table is filled by function calls during static
// initialisation, so other files' static initialisers must not rely on its contents.
const QuadSpecies* rabbitSpecies() { return &kRabbit; }
const QuadSpecies* ratSpecies() { return &kRat; }
const QuadSpecies* catSpecies() { return &kCat; }
const QuadSpecies* cowSpecies() { return &kCow; }
const QuadSpecies* pigSpecies() { return &kPig; }
const QuadSpecies* sheepSpecies() { return &kSheep; }
const QuadSpecies* boarSpecies() { return &kBoar; }
const QuadSpecies* bearSpecies() { return &kBear; }
const QuadSpecies* deerSpecies() { return &kDeer; }
const QuadSpecies* horseSpecies() { return &kHorse; }

// A repeatable draw for one trait of one animal. Each trait uses its own salt, so traits vary
// separately; changing a salt or the hash gives existing seeds a different look.
float speciesHash(uint32_t seed, uint32_t salt) { return hashDraw((seed * 73856093u) ^ salt); }

// The same kind of draw for a grid cell. Each coordinate has its own multiplier, so swapping two
// of them normally changes the result, and negative cells are fine because the cast to unsigned
// wraps.
float cellHash(int a, int b, int c, uint32_t seed) {
    const uint32_t h = (uint32_t(a) * 73856093u) ^ (uint32_t(c) * 83492791u) ^ (uint32_t(b) * 19349663u) ^
                       (seed * 2654435761u);
    return hashDraw(h);
}

int paintEyesAndEars(VoxelModel& m, const QuadSpecies& s, const vec3& eyeColour, const vec3& earColour, float eyeDepth) {
    const int top = m.ny - s.headExtraRows;
    // Both positions truncate: top = 6 puts the eyes in row int(3.9) = 3, and nz = 10 with depth
    // 0.45 in slice 4. Keep `eyeDepth` from 0 to below 1 so that the slice stays inside the grid.
    paintBothSides(m, int(0.65f * float(top)), int(float(m.nz) * eyeDepth), MatEye, eyeColour);
    // Ears take at most two of the extra rows: the cow has 3 and gets 2, the rat has 1 and gets 1.
    const int rows = std::min(s.headExtraRows, 2);
    // Ears stand in slice 1, which a head one slice deep does not have.
    if (m.nz < 2) return rows;
    for (int k = 0; k < rows; ++k) paintBothSides(m, top + k, 1, MatSkin, earColour);
    return rows;
}
