// The voxel models of the four boats and the underwater scooter.
//
// Each builder lays a grid over its box in model coordinates and paints boxes,
// rods and the curved parts by shape rules (`paintShaped`); every shade comes
// from fixed hashes of indices and coordinates, never from the game's random
// generator, so a builder always gives the same model.
#include "aircraft/BoatModels.h"

#include <cmath>
#include <utility>

#include "voxel/Materials.h"
#include "voxel/Random.h"
#include "voxel/ShapedPainters.h"
#include "voxel/VoxelModel.h"

namespace {

// The builders' fixed hash of one 32-bit key, 0..1.
float fixedHash(uint32_t n) { return hashUnit(hashMix(n)); }

void box(PlacedModel& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& colour, uint8_t material) {
    VoxelModel::paintBox(p, a, b, colour, material);
}

void capsule(PlacedModel& p, const glm::vec3& a, const glm::vec3& b, float radius, const glm::vec3& colour,
             uint8_t material) {
    VoxelModel::paintCapsule(p, a, b, radius, colour, material);
}

}  // namespace

// ---------------------------------------------------------------------------
// Raft
// ---------------------------------------------------------------------------
void buildRaftModel(VoxelModel& model) {
    // The bounds hold whole cells: 42 x 12 x 58 at 0.06 m. Other sizes should keep to multiples of
    // the voxel edge, or the grid no longer matches the box.
    PlacedModel p = VoxelModel::initBounds({-1.26f, -0.36f, -1.74f}, {1.26f, 0.36f, 1.74f}, 0.06f);
    const glm::vec3 wood(0.58f, 0.44f, 0.27f);
    // Six logs 0.4 m apart with a 0.19 m radius, which leaves 2 cm between neighbours. The index
    // is unsigned so that the hash multiplication wraps instead of overflowing.
    for (uint32_t i = 0; i < 6; ++i) {
        const float x = -1.0f + 0.4f * float(i);
        // Half length 1.55 to 1.65 m, inside the grid's 1.74. The two keys differ in their
        // constant, so a log's length and its shade vary separately.
        const float e = 1.55f + 0.1f * fixedHash((i * 73856093u) ^ 917856169u);
        const float b = 0.85f + 0.3f * fixedHash((i * 73856093u) ^ 2267543752u);
        paintRod(p, {x, -0.1f, -e}, {x, -0.1f, e}, 0.19f, b * glm::vec3(0.42f, 0.29f, 0.17f), MatWood);
    }
    for (const float z : {-1.1f, 0.0f, 1.1f}) {
        box(p, {-1.15f, 0.07f, z - 0.09f}, {1.15f, 0.13f, z + 0.09f}, wood, MatWood);
        for (int i = 0; i < 6; ++i) {
            const float x = -1.0f + 0.4f * float(i);
            // A lashing over each log, reaching up to the beam's underside at 0.07. They are 0.4 m
            // wide, the same as the log spacing, so they meet edge to edge.
            box(p, {x - 0.2f, -0.02f, z - 0.03f}, {x + 0.2f, 0.07f, z + 0.03f}, {0.72f, 0.64f, 0.45f}, MatCloth);
        }
    }
    box(p, {0.5f, 0.09f, 0.9f}, {0.94f, 0.34f, 1.3f}, {0.2f, 0.14f, 0.09f}, MatWood);
    // The lid takes up the top 4 cm of the crate's own box, so it has to be painted after it.
    box(p, {0.5f, 0.3f, 0.9f}, {0.94f, 0.34f, 1.3f}, 0.8f * wood, MatWood);
    paintRod(p, {-0.86f, 0.14f, -1.3f}, {-0.66f, 0.14f, 0.6f}, 0.033f, wood, MatWood);
    // The blade starts at z 0.6, where the shaft ends; move the two together.
    box(p, {-0.76f, 0.1f, 0.6f}, {-0.5f, 0.16f, 1.1f}, 0.9f * wood, MatWood);
    model = std::move(p.model);
}

// ---------------------------------------------------------------------------
// Skiff
// ---------------------------------------------------------------------------
void buildSkiffModel(VoxelModel& model) {
    PlacedModel p = VoxelModel::initBounds({-1.05f, -0.77f, -3.01f}, {1.05f, 0.77f, 3.01f}, 0.07f);
    const glm::vec3 white(0.9f, 0.9f, 0.88f), red(0.5f, 0.09f, 0.07f), blue(0.1f, 0.28f, 0.6f);
    const glm::vec3 floorGrey(0.62f, 0.64f, 0.66f), dark(0.1f, 0.1f, 0.11f), metal(0.6f, 0.62f, 0.66f);
    const glm::vec3 cushion(0.82f, 0.8f, 0.74f);

    // A hollow open hull: shell, floor, bow deck and stem.
    paintShaped(p, {-1.05f, -0.5f, -2.55f}, {1.05f, 0.45f, 2.95f}, MatMetal, [&](const glm::vec3& c, glm::vec3& colour) {
        const float t = std::fabs(c.x), y = c.y, z = c.z;
        // Half width: 0.95 m back to the stern, narrowing from z = 1 to 0.1 at z = 2.9. The
        // straight part has its own branch because `pow` with a negative base and a fractional
        // exponent gives NaN.
        const float w = z < 1.0f ? 0.95f : std::max(0.95f - 0.85f * std::pow((z - 1.0f) / 1.9f, 1.6f), 0.1f);
        if (t > w) return false;
        const float u = t / w;
        // The bottom is a shallow V, -0.45 at the keel and -0.35 at the sides, and rises 0.2 m per
        // metre past z = 1.6 toward the bow.
        if (y < 0.1f * u * u - 0.45f + (z > 1.6f ? (z - 1.6f) * 0.2f : 0.0f)) return false;
        if (y > 0.3f + (z > 1.0f ? (z - 1.0f) * 0.06f : 0.0f)) return false;
        // The wall is 0.09 m thick, more than one 0.07 m cell, so it stays closed. The second test
        // adds the transom.
        const bool shell = t > w - 0.09f || z < -2.45f;
        const bool bowDeck = z > 1.75f && y > 0.16f;
        // What survives the hollowing is the shell, everything under the floor at -0.16, the bow
        // deck and a solid stem.
        if (!(shell || y < -0.16f || bowDeck || z >= 2.6f)) return false;
        colour = y < -0.24f ? red : (y > 0.1f && y < 0.2f) ? blue : white;
        // These two lines recolour inner cells after the hull's colours are chosen, so their order
        // matters: the floor's top layer turns grey and the bow deck slightly darker.
        if (!shell && y > -0.24f && y < -0.16f) colour = floorGrey;
        if (!shell && bowDeck) colour = 0.94f * white;
        return true;
    });
    box(p, {-0.32f, -0.16f, 0.6f}, {0.32f, 0.5f, 0.95f}, white, MatMetal);
    box(p, {-0.32f, 0.5f, 0.6f}, {0.32f, 0.56f, 0.95f}, dark, MatMetal);
    box(p, {-0.14f, 0.3f, 0.53f}, {0.14f, 0.56f, 0.6f}, dark, MatMetal);
    box(p, {-0.04f, 0.4f, 0.5f}, {0.04f, 0.46f, 0.53f}, metal, MatMetal);
    // The uprights start on the console's top at 0.56 and end where the crossbar below has its
    // ends.
    for (const float x : {-0.3f, 0.3f}) paintRod(p, {x, 0.56f, 0.93f}, {x, 0.75f, 0.84f}, 0.0385f, metal, MatMetal);
    paintRod(p, {-0.3f, 0.75f, 0.84f}, {0.3f, 0.75f, 0.84f}, 0.0385f, metal, MatMetal);
    box(p, {-0.8f, -0.16f, -2.3f}, {0.8f, 0.08f, -1.85f}, cushion, MatCloth);
    box(p, {0.45f, -0.16f, -1.7f}, {0.7f, 0.12f, -1.45f}, {0.8f, 0.1f, 0.08f}, MatMetal);
    box(p, {-0.18f, 0.0f, -2.95f}, {0.18f, 0.5f, -2.5f}, dark, MatMetal);
    // A white band inside the motor's box, so it must follow the dark cowl.
    box(p, {-0.18f, 0.32f, -2.95f}, {0.18f, 0.38f, -2.5f}, white, MatMetal);
    // The leg runs from inside the cowl down to -0.74, below the hull's bottom, and joins the dark
    // foot there.
    box(p, {-0.06f, -0.74f, -2.86f}, {0.06f, 0.38f, -2.7f}, metal, MatMetal);
    box(p, {-0.14f, -0.74f, -2.96f}, {0.14f, -0.6f, -2.7f}, dark, MatMetal);
    model = std::move(p.model);
}

// ---------------------------------------------------------------------------
// Jet ski
// ---------------------------------------------------------------------------
void buildJetskiModel(VoxelModel& model) {
    PlacedModel p = VoxelModel::initBounds({-0.6f, -0.6f, -1.55f}, {0.6f, 0.6f, 1.55f}, 0.05f);
    const glm::vec3 yellow(0.95f, 0.72f, 0.05f), dark(0.07f, 0.07f, 0.08f), grey(0.5f, 0.52f, 0.55f);
    const glm::vec3 seat(0.12f, 0.12f, 0.13f);

    // Unlike the skiff this hull is solid: a cell is filled wherever it lies between bottom and
    // deck and within the width.
    paintShaped(p, {-0.6f, -0.45f, -1.5f}, {0.6f, 0.3f, 1.5f}, MatMetal, [&](const glm::vec3& c, glm::vec3& colour) {
        const float t = std::fabs(c.x), y = c.y, z = c.z;
        // Half width 0.52 m, narrowing from z = 0.5 to 0.1 at z = 1.5, the front end of the
        // painted box.
        const float w = z < 0.5f ? 0.52f : std::max(0.52f - 0.42f * std::pow(z - 0.5f, 1.5f), 0.1f);
        if (t > w) return false;
        const float u = t / w;
        if (y < 0.14f * u * u - 0.42f + (z > 0.8f ? (z - 0.8f) * 0.25f : 0.0f)) return false;
        // The deck lies at -0.05 except for the raised hood ahead of z = 0.15, which covers the
        // inner 82 % of the width. It is 0.24 high and drops 0.2 m per metre past z = 0.4, to 0.04
        // at z = 1.4.
        const float deck = (z > 0.15f && t < 0.82f * w) ? std::max(0.24f - std::max(z - 0.4f, 0.0f) * 0.2f, -0.05f) : -0.05f;
        if (y > deck) return false;
        // Dark below -0.2 and along the outer 7 cm near the deck edge, yellow between.
        colour = (y < -0.2f || (t > w - 0.07f && y > -0.14f)) ? dark : yellow;
        // The centre stripe shows on the hood, as no other part of this hull rises above -0.05.
        if (y > -0.05f && t < 0.05f) colour = dark;
        return true;
    });
    box(p, {-0.2f, -0.05f, -1.1f}, {0.2f, 0.2f, 0.2f}, seat, MatCloth);
    box(p, {-0.2f, -0.05f, -1.3f}, {0.2f, 0.12f, -1.1f}, yellow, MatMetal);
    // The column starts inside the hood and leans back to the middle of the handlebar.
    paintRod(p, {0.0f, 0.2f, 0.36f}, {0.0f, 0.5f, 0.26f}, 0.05f, dark, MatMetal);
    paintRod(p, {-0.32f, 0.5f, 0.26f}, {0.32f, 0.5f, 0.26f}, 0.03f, grey, MatMetal);
    for (const float x : {-0.3f, 0.3f}) box(p, {x - 0.06f, 0.46f, 0.22f}, {x + 0.06f, 0.54f, 0.3f}, dark, MatMetal);
    box(p, {-0.1f, -0.32f, -1.54f}, {0.1f, -0.16f, -1.4f}, grey, MatMetal);
    model = std::move(p.model);
}

// ---------------------------------------------------------------------------
// Trawler (model coordinates: the deck at y = 0)
// ---------------------------------------------------------------------------
namespace {

const glm::vec3 kTrawlerBlue(0.09f, 0.2f, 0.34f), kTrawlerRed(0.42f, 0.08f, 0.06f), kTrawlerWhite(0.88f, 0.88f, 0.85f);
const glm::vec3 kTrawlerBrown(0.5f, 0.36f, 0.22f), kTrawlerGrey(0.42f, 0.44f, 0.46f), kTrawlerBlack(0.1f, 0.1f, 0.11f);
const glm::vec3 kTrawlerRust(0.45f, 0.24f, 0.12f), kTrawlerOrange(0.95f, 0.42f, 0.06f), kNetGreen(0.2f, 0.36f, 0.3f);

// Shape rule of the hull with the deck at y = 0: solid below the deck, and above it just the
// bulwark. Returns false for an empty cell; `colour` is set for a filled one.
bool trawlerHullColour(const glm::vec3& c, glm::vec3& colour) {
    const float x = c.x, y = c.y, z = c.z;
    float b = 2.15f;
    // The bow closes along a curve from z = 3.5 to 7.5: at 5.5 the half width is (1 - 0.5^1.8) *
    // 2.15 = 1.53 m. The floor of 0.1 also keeps `d / b` below from dividing by zero.
    if (z > 3.5f) b = std::max((1.0f - std::pow((z - 3.5f) * 0.25f, 1.8f)) * 2.15f, 0.1f);
    else if (z < -6.5f) b = 2.15f - (-6.5f - z) * 0.3f;
    const float d = std::fabs(x);
    if (d > b) return false;
    // Bottom height: -1.6 at the keel, curving up to -0.7 at the sides; the next two lines lift it
    // toward the bow and the stern.
    float bottom = 0.9f * std::pow(d / b, 2.2f) - 1.6f;
    if (z > 4.0f) bottom += (z - 4.0f) * 0.16f;
    if (z < -5.0f) bottom += (-5.0f - z) * 0.25f;
    if (bottom > y) return false;
    // Top of the bulwark, 0.7 m and rising 0.12 m per metre past z = 3.5. It reaches 1.18 at the
    // bow, so the painted box must stay higher than that.
    const float g = 0.7f + (z > 3.5f ? (z - 3.5f) * 0.12f : 0.0f);
    if (y > g) return false;
    const bool shell = d > b - 0.13f || z < -7.28f || z > 7.2f;
    if (y > 0.0f && !shell) return false;
    // The deck's top 0.1 m, one cell, becomes planks 0.3 m wide along the hull, every second one
    // darker.
    if (!shell && y > -0.1f && y <= 0.0f) {
        const bool odd = (int(std::floor((x + 3.0f) / 0.3f)) & 1) != 0;
        colour = kTrawlerBrown * (odd ? 1.0f : 0.86f);
        return true;
    }
    colour = y < -0.8f ? kTrawlerRed : (y > g - 0.11f || (y > -0.2f && y < -0.02f)) ? kTrawlerWhite : kTrawlerBlue;
    if (y > -0.8f && y < 0.4f) {
        // Rust comes in columns a third of a metre long; about 14 % of them are chosen. `d` has no
        // sign, so both sides of the boat rust alike.
        const int column = int(3.0f * z);
        const uint32_t side = d > 1.0f ? 743326680u : 683129967u;
        if (fixedHash(uint32_t(column) * 73856093u ^ side) > 0.86f) {
            // Within a chosen column about 60 % of the cells rust, decided per 0.1 m cell of
            // height and length. The cast goes through `int` because turning a negative float
            // straight into an unsigned value is undefined.
            const uint32_t key = (uint32_t(int(10.0f * y)) * 19349663u) ^ (uint32_t(int(10.0f * z)) * 73856093u) ^ 518430491u;
            if (fixedHash(key) > 0.4f) colour = kTrawlerRust;
        }
    }
    return true;
}

// Shape rule of the wheelhouse: four walls 0.1 m thick around an empty room, with the door and
// window openings cut out. The roof is a separate box.
bool trawlerCabin(const glm::vec3& c, glm::vec3& colour) {
    const float w = std::fabs(c.x), y = c.y, z = c.z;
    const bool side = w > 1.3f, front = z > 4.4f, back = z < 1.1f;
    if (!side && !front && !back) return false;
    if (back && !side && w < 0.5f && y < 2.0f) return false;  // the door
    if (y > 1.15f && y < 1.8f) {
        // Window openings in the front wall. The 0.05 shift centres a 0.1 m post on w = 0, and the
        // next ones stand at 0.7 to 0.8 on either side.
        if (front && w < 1.15f && std::fmod(w + 0.05f, 0.75f) > 0.1f) return false;
        // Side windows repeat every 0.9 m: a 0.1 m post at z = 1.5, 2.4 and 3.3, each followed by
        // an opening.
        if (side && z > 1.5f && z < 4.1f && std::fmod(z - 1.5f, 0.9f) > 0.1f) return false;
        colour = kTrawlerGrey;
        return true;
    }
    colour = y < 0.5f ? kTrawlerBlue : kTrawlerWhite;
    return true;
}

}  // namespace

void buildTrawlerModel(VoxelModel& model) {
    PlacedModel p = VoxelModel::initBounds({-2.3f, -1.7f, -7.6f}, {2.3f, 4.3f, 7.6f}, 0.1f);
    paintShaped(p, {-2.3f, -1.7f, -7.4f}, {2.3f, 1.3f, 7.5f}, MatMetal, trawlerHullColour);
    for (const float z : {-5.0f, -2.0f, 1.0f})
        for (const float s : {-1.0f, 1.0f})
            box(p, {std::min(2.15f * s, 2.29f * s), -0.35f, z - 0.3f}, {std::max(2.15f * s, 2.29f * s), 0.25f, z + 0.3f},
                kTrawlerBlack, MatMetal);
    paintShaped(p, {-1.4f, 0.0f, 1.0f}, {1.4f, 2.3f, 4.5f}, MatMetal, trawlerCabin);
    // The roof starts at the walls' top and hangs 0.2 m over them all round.
    box(p, {-1.6f, 2.3f, 0.8f}, {1.6f, 2.42f, 4.7f}, {0.8f, 0.8f, 0.78f}, MatMetal);
    box(p, {-0.6f, 0.0f, 3.9f}, {0.6f, 1.0f, 4.4f}, 0.7f * kTrawlerBrown, MatWood);
    box(p, {-0.6f, 1.0f, 3.9f}, {0.6f, 1.06f, 4.4f}, kTrawlerBlack, MatMetal);
    // The steering wheel, one cell thick against the console: a rim from 0.2 to 0.28, a hub and
    // two crossed spokes. The spokes run to the box's edge at 0.3 and so stick out past the rim as
    // handles.
    paintShaped(p, {-0.3f, 0.95f, 3.8f}, {0.3f, 1.55f, 3.9f}, MatWood, [&](const glm::vec3& c, glm::vec3& colour) {
        const float dy = c.y - 1.25f, r = std::sqrt(c.x * c.x + dy * dy);
        colour = kTrawlerBrown;
        return (r > 0.2f && r < 0.28f) || r < 0.06f || std::fabs(c.x) < 0.03f || std::fabs(dy) < 0.03f;
    });
    box(p, {0.75f, 0.0f, 1.3f}, {1.3f, 0.45f, 2.6f}, 0.8f * kTrawlerBrown, MatWood);
    capsule(p, {0.0f, 2.42f, 2.2f}, {0.0f, 4.25f, 2.2f}, 0.06f, kTrawlerGrey, MatMetal);
    capsule(p, {-0.8f, 3.6f, 2.2f}, {0.8f, 3.6f, 2.2f}, 0.04f, kTrawlerGrey, MatMetal);
    box(p, {-0.5f, 3.9f, 2.1f}, {0.5f, 4.0f, 2.3f}, kTrawlerWhite, MatMetal);
    box(p, {0.72f, 3.5f, 2.12f}, {0.88f, 3.66f, 2.28f}, {0.1f, 0.9f, 0.2f}, MatMetal);
    box(p, {-0.88f, 3.5f, 2.12f}, {-0.72f, 3.66f, 2.28f}, {0.95f, 0.1f, 0.08f}, MatMetal);
    box(p, {0.7f, 2.42f, 1.2f}, {1.1f, 3.3f, 1.6f}, kTrawlerBlack, MatMetal);
    // The brighter band lies within the funnel's box and has to be painted after it.
    box(p, {0.7f, 2.9f, 1.2f}, {1.1f, 3.05f, 1.6f}, 1.6f * kTrawlerRed, MatMetal);
    box(p, {-0.2f, 2.42f, 4.2f}, {0.2f, 2.7f, 4.5f}, {1.0f, 0.96f, 0.8f}, MatMetal);
    // A lifebuoy on the outside of the cabin's -x wall: a ring from 0.16 to 0.33 around (0.95,
    // 2.05) in y and z, white where it crosses the two axes.
    paintShaped(p, {-1.5f, 0.6f, 1.7f}, {-1.4f, 1.3f, 2.4f}, MatMetal, [&](const glm::vec3& c, glm::vec3& colour) {
        const float dy = c.y - 0.95f, dz = c.z - 2.05f, r = std::sqrt(dy * dy + dz * dz);
        if (r <= 0.16f || r >= 0.33f) return false;
        colour = (std::fabs(dz) < 0.08f || std::fabs(dy) < 0.08f) ? kTrawlerWhite : kTrawlerOrange;
        return true;
    });
    box(p, {-1.35f, 0.0f, 0.42f}, {-0.95f, 0.14f, 0.7f}, kTrawlerGrey, MatMetal);
    box(p, {-0.7f, 0.0f, -1.3f}, {0.7f, 0.25f, -0.5f}, kTrawlerGrey, MatMetal);
    // The drum's underside at 0.2 sinks into the base, whose top is at 0.25, so the two join
    // without a gap.
    capsule(p, {-0.55f, 0.5f, -0.9f}, {0.55f, 0.5f, -0.9f}, 0.3f, kTrawlerRust, MatMetal);
    for (const float x : {-0.62f, 0.62f}) box(p, {x - 0.06f, 0.25f, -1.2f}, {x + 0.06f, 0.85f, -0.6f}, kTrawlerGrey, MatMetal);
    box(p, {1.3f, 0.0f, -4.0f}, {1.9f, 0.5f, -3.3f}, kTrawlerBrown, MatWood);
    box(p, {1.3f, 0.5f, -3.9f}, {1.85f, 0.9f, -3.4f}, {0.12f, 0.4f, 0.7f}, MatMetal);
    box(p, {1.25f, 0.0f, -3.1f}, {1.9f, 0.4f, -2.5f}, {0.12f, 0.4f, 0.7f}, MatMetal);
    paintShaped(p, {-1.95f, 0.0f, -5.6f}, {-0.8f, 0.5f, -4.2f}, MatCloth, [&](const glm::vec3& c, glm::vec3& colour) {
        const glm::vec2 q((c.z + 4.9f) / 0.7f, (c.x + 1.38f) / 0.58f);
        // The net is a mound over an ellipse of 0.7 by 0.58 m, 0.45 high in the middle and 0.34
        // halfway out. Outside the ellipse the height is negative, so nothing is filled.
        if (c.y >= 0.45f * (1.0f - glm::dot(q, q))) return false;
        const uint32_t key = (uint32_t(int(10.0f * c.y)) * 19349663u) ^ (uint32_t(int(10.0f * c.z)) * 83492791u) ^
                             (uint32_t(int(10.0f * c.x)) * 73856093u) ^ 3668339987u;
        // Each 0.1 m cell gets its own brightness from 0.8 to 1.2, which breaks the heap up into a
        // mesh-like speckle.
        colour = kNetGreen * (0.8f + 0.4f * fixedHash(key));
        return true;
    });
    for (const float s : {-1.0f, 1.0f}) {
        // The gantry's legs lean inward and aft; their upper ends are the ends of the crossbar
        // painted after the loop.
        paintRod(p, {1.75f * s, 0.0f, -6.5f}, {1.2f * s, 3.0f, -6.9f}, 0.08f, kTrawlerGrey, MatMetal);
        box(p, {1.9f * s - 0.1f, 0.0f, -6.0f}, {1.9f * s + 0.1f, 0.3f, -5.7f}, kTrawlerBlack, MatMetal);
    }
    paintRod(p, {-1.2f, 3.0f, -6.9f}, {1.2f, 3.0f, -6.9f}, 0.08f, kTrawlerGrey, MatMetal);
    // The block hangs from the crossbar: its top at 2.92 is the bar's axis at 3.0 less its 0.08
    // radius.
    box(p, {-0.12f, 2.5f, -7.0f}, {0.12f, 2.92f, -6.8f}, kTrawlerBlack, MatMetal);
    box(p, {-0.4f, 0.0f, 5.6f}, {0.4f, 0.45f, 6.2f}, kTrawlerGrey, MatMetal);
    paintRod(p, {-0.5f, 0.3f, 5.9f}, {0.5f, 0.3f, 5.9f}, 0.16f, kTrawlerRust, MatMetal);
    box(p, {-0.7f, 0.0f, -2.6f}, {0.7f, 0.12f, -1.6f}, 0.75f * kTrawlerBrown, MatWood);
    model = std::move(p.model);
}

// The kind passes through `clampBoatKind` first; whatever is then not 0, 1 or 2 becomes the
// trawler.
void buildBoatModel(int kind, VoxelModel& model) {
    switch (clampBoatKind(kind)) {
    case 0: buildRaftModel(model); break;
    case 1: buildSkiffModel(model); break;
    case 2: buildJetskiModel(model); break;
    default: buildTrawlerModel(model); break;
    }
}

// ---------------------------------------------------------------------------
// Underwater scooter (nose along +z)
// ---------------------------------------------------------------------------
glm::vec3 buildScooterModel(VoxelModel& model) {
    const glm::vec3 lo(-0.27f, -0.2f, -0.42f), hi(0.27f, 0.2f, 0.42f);
    PlacedModel p = VoxelModel::initBounds(lo, hi, 0.03f);
    const glm::vec3 cream(1.0f, 0.97f, 0.85f), dark(0.07f, 0.07f, 0.08f), yellow(0.95f, 0.6f, 0.05f);
    const glm::vec3 grey(0.55f, 0.57f, 0.6f);
    paintShaped(p, lo, hi, MatMetal, [&](const glm::vec3& c, glm::vec3& colour) {
        const float r = std::sqrt(c.x * c.x + c.y * c.y), z = c.z;
        if (z > -0.18f) {
            // The body's radius is 0.13 and shrinks from z = 0.2 toward the nose; at z = 0.4 a
            // third of it is left.
            const float taper = z > 0.2f ? 1.0f - (z - 0.2f) / 0.3f : 1.0f;
            if (r >= 0.13f * taper) return false;
            colour = z > 0.3f ? cream : (z > 0.02f && z < 0.08f) ? dark : yellow;
            return true;
        }
        // The duct around the propeller, an open ring behind z = -0.2. It is tested before the
        // blades, so it keeps its colour where their 0.15 radius reaches into it.
        if (r > 0.14f && r < 0.18f && z < -0.2f) {
            colour = dark;
            return true;
        }
        // Two crossed bars 5 cm wide form the four blades; the thin shaft in the next test runs
        // from the body to the stern.
        const bool blade = z > -0.36f && z < -0.3f && r < 0.15f && (std::fabs(c.x) < 0.025f || std::fabs(c.y) < 0.025f);
        if (r < 0.04f || blade) {
            colour = grey;
            return true;
        }
        return false;
    });
    for (const float s : {-1.0f, 1.0f}) {
        // The arm starts at 0.12, inside the body's 0.13 radius, so it is attached. Its corners
        // need sorting for s = -1; the grip below is symmetric about its own centre and does not.
        box(p, {std::min(0.12f * s, 0.25f * s), -0.02f, -0.06f}, {std::max(0.12f * s, 0.25f * s), 0.02f, -0.02f}, dark,
            MatMetal);
        box(p, {0.23f * s - 0.02f, -0.02f, -0.14f}, {0.23f * s + 0.02f, 0.02f, -0.02f}, dark, MatMetal);
    }
    const VoxelModel& m = p.model;
    // Taken from the grid's real size, not from `lo` and `hi`: 0.4 m of height is 13.3 cells of
    // 0.03 m, so the grid cannot match the box exactly. It must be read before the model is moved
    // out.
    const glm::vec3 centre = glm::vec3(float(m.nx), float(m.ny), float(m.nz)) * m.voxelSize * 0.5f + lo;
    model = std::move(p.model);
    return centre;
}
