// The submarine's voxel model and collision shape (see SubmarineModel.h).
//
// Later painters overwrite earlier cells: the hull, pods, cabin shell and
// sail first, then the fittings outside, then the cabin's furniture.
#include "ocean/SubmarineModel.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <glm/geometric.hpp>

#include "voxel/Materials.h"
#include "voxel/ShapedPainters.h"
#include "voxel/VoxelModel.h"

namespace {

// Paints the submarine into a voxel grid and builds the simpler solid that stands for it in
// collisions. The cell rules at the top each take a cell centre, return whether the cell belongs
// to their part and set its colour; buildSubmarineModel runs them in order and then adds boxes,
// rods and capsules. The hull, pod and sail rules refuse the cabin sphere, which keeps the cabin
// hollow and its openings clear. makeSubmarineShape does not read the voxels, so a change of
// outline has to be made in both places.
const glm::vec3 kYellow(0.93f, 0.66f, 0.07f), kStripeBlack(0.05f, 0.05f, 0.06f), kDarkGrey(0.1f, 0.11f, 0.12f);
const glm::vec3 kOrange(0.88f, 0.34f, 0.05f), kOffWhite(0.88f, 0.88f, 0.85f), kSlate(0.3f, 0.33f, 0.34f);
const glm::vec3 kGrey(0.46f, 0.48f, 0.51f), kBrown(0.2f, 0.12f, 0.08f), kRed(0.7f, 0.1f, 0.07f);
const glm::vec3 kBlack(0.08f, 0.09f, 0.1f);

const glm::vec3 kModelMin = kSubmarineModelCorner;
const glm::vec3 kModelMax(1.5f, 1.62f, 2.76f);

float cabinDistance(const glm::vec3& c) { return glm::length(c - kSubmarineCabinCentre); }

bool hullCell(const glm::vec3& c, glm::vec3& colour) {
    if (cabinDistance(c) < kSubmarineCabinRadius || c.z < -2.5f || c.z > 0.9f) return false;
    // The stern tapers from 0.78 at z = -1.9 to 0.28 at z = -2.5; halfway, at -2.2, the radius is
    // 0.53. The axis lies at y = -0.05, which the propeller and its shroud share.
    const float radius = c.z > -1.9f ? 0.78f : 0.78f - 0.5f * (-1.9f - c.z) / 0.6f;
    if (std::sqrt(c.x * c.x + (c.y + 0.05f) * (c.y + 0.05f)) > radius) return false;
    if (c.y > 0.3f) colour = kYellow;
    else if (c.y > 0.18f) colour = kStripeBlack;
    else if (c.y >= -0.4f) colour = kYellow;
    else colour = kDarkGrey;
    // Adding 3 keeps the argument positive along the whole hull. With a negative one fmod would
    // return a negative remainder, and every such cell would pass for a ring.
    if (std::fmod(c.z + 3.0f, 0.72f) < 0.06f) colour *= 0.72f;  // frame rings
    if (c.y > 0.3f && c.z > -1.4f && c.z < -0.9f && std::fabs(c.x) < 0.25f) colour = kDarkGrey;  // hatch
    return true;
}

// The absolute value of x lets one rule serve both pods.
bool ballastPodCell(const glm::vec3& c, glm::vec3& colour) {
    if (cabinDistance(c) < kSubmarineCabinRadius || c.z < -1.8f || c.z > 1.5f) return false;
    // b runs from 0 to 1 over the last 0.3 of either end and shrinks the radius along an ellipse:
    // at z = 1.35 it is 0.5, which leaves about 0.268 of 0.31. The max below keeps rounding at the
    // very tip from giving the root a negative number.
    float b = 0.0f;  // rounded ends
    if (c.z > 1.2f) b = (c.z - 1.2f) / 0.3f;
    else if (c.z < -1.5f) b = (-1.5f - c.z) / 0.3f;
    const float across = std::fabs(c.x) - 1.0f, up = c.y + 0.52f;
    if (std::sqrt(across * across + up * up) > 0.31f * std::sqrt(std::max(1.0f - b * b, 0.0f))) return false;
    colour = std::fmod(c.z + 3.0f, 0.9f) < 0.08f ? kDarkGrey : kOrange;
    return true;
}

bool cabinShellCell(const glm::vec3& c, glm::vec3& colour) {
    const float r = cabinDistance(c);
    if (r < 0.92f || r > kSubmarineCabinRadius) return false;
    // The viewport is an ellipse of half axes 0.8 and 0.6, measured as a squared ratio. Its rim
    // therefore compares with 1.14 squared, which puts the rim's edge 14 percent further out.
    const float ex = c.x / 0.8f, ey = (c.y - 0.04f) / 0.6f, ellipse = ex * ex + ey * ey;
    const float port = std::sqrt((c.y - 0.12f) * (c.y - 0.12f) + (c.z - 1.1f) * (c.z - 1.1f));
    if (c.z > 1.15f && ellipse < 1.0f) return false;                       // bow viewport
    if (std::fabs(c.x) > 0.5f && port < 0.2f) return false;                // side ports
    // The height test confines this upright shaft to the roof; without it the same circle would be
    // cut from the bottom of the shell. Its radius matches the hollow of the sail above.
    if (c.y > 0.0f && std::sqrt(c.x * c.x + (c.z - 1.15f) * (c.z - 1.15f)) < 0.3f) return false;  // top hatch
    const bool inner = r < 0.985f;
    // The shell has two skins, a dark lining below 0.985 and the outer paint beyond it, so the
    // cabin looks different from inside.
    if (inner) colour = kSlate;
    else colour = c.y > -0.3f ? kYellow : kOffWhite;
    if (c.z > 1.15f && ellipse < 1.14f * 1.14f) colour = inner ? kBlack : kGrey;  // viewport rim
    else if (!inner && std::fabs(c.x) > 0.5f && port < 0.27f) colour = kGrey;     // port rims
    return true;
}

bool sailCell(const glm::vec3& c, glm::vec3& colour) {
    if (c.y < 0.8f || c.y > 1.5f || cabinDistance(c) < kSubmarineCabinRadius) return false;
    const float d = std::sqrt(c.x * c.x + (c.z - 1.15f) * (c.z - 1.15f));
    if (d > 0.42f) return false;
    if (c.y > 1.4f) {
        colour = (d < 0.1f || (d > 0.2f && d < 0.26f)) ? kGrey : kRed;
        return true;
    }
    // Below the lid the sail is a tube from 0.3 to 0.42, open inside down to the hatch in the
    // cabin roof.
    if (d <= 0.3f) return false;
    colour = kYellow;
    return true;
}

void box(PlacedModel& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& colour, uint8_t material = MatMetal) {
    VoxelModel::paintBox(p, a, b, colour, material);
}

// A box of the cabin's furniture, kept inside the cabin sphere.
void interior(PlacedModel& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& colour,
              uint8_t material = MatMetal) {
    // The limit of 0.91 lies just under the shell's inner radius of 0.92, so furniture boxes may
    // be drawn oversized: their corners are cut off before they can overwrite the shell or block a
    // window.
    paintShaped(p, a, b, material, [&](const glm::vec3& c, glm::vec3& out) {
        out = colour;
        return cabinDistance(c) < 0.91f;
    });
}

}  // namespace

void buildSubmarineModel(VoxelModel& model) {
    // The grid uses cells of 0.06, so details thinner than that depend on where the cell centres
    // fall.
    PlacedModel p = VoxelModel::initBounds(kModelMin, kModelMax, 0.06f);
    // Each rule keeps no cell outside its own box, so it visits only that box.
    paintShaped(p, {-0.8f, -0.85f, -2.5f}, {0.8f, 0.75f, 0.9f}, MatMetal, hullCell);
    paintShaped(p, {-1.35f, -0.85f, -1.8f}, {1.35f, -0.19f, 1.5f}, MatMetal, ballastPodCell);
    paintShaped(p, {-1.08f, -1.08f, 0.07f}, {1.08f, 1.08f, 2.23f}, MatMetal, cabinShellCell);
    paintShaped(p, {-0.45f, 0.78f, 0.7f}, {0.45f, 1.52f, 1.6f}, MatMetal, sailCell);
    VoxelModel::paintCapsule(p, {0.0f, 1.5f, 0.78f}, {0.0f, 1.6f, 0.78f}, 0.035f, kGrey, MatMetal);  // beacon mast

    for (const float s : {-1.0f, 1.0f}) {
        const float u = 0.62f * s;
        box(p, {u - 0.06f, -1.36f, -1.6f}, {u + 0.06f, -1.26f, 1.75f}, kDarkGrey);  // skid
        for (const float z : {-1.2f, 0.2f, 1.4f}) paintRod(p, {u, -1.28f, z}, {0.5f * s, -0.6f, z}, 0.045f, kGrey, MatMetal);
        // The side duct, its bore open at both ends.
        box(p, {std::min(0.74f * s, 1.08f * s), 0.22f, -1.3f}, {std::max(0.74f * s, 1.08f * s), 0.52f, -0.8f}, kDarkGrey);
        // Material 0 empties the cells, so this has to follow the solid duct. The bore runs 0.02
        // past each end to leave no cap, and starts at 0.84, outside the hull's radius of 0.78.
        // The min and max put the corners in ascending order when s is -1.
        box(p, {std::min(0.84f * s, 1.0f * s), 0.28f, -1.32f}, {std::max(0.84f * s, 1.0f * s), 0.46f, -0.78f},
            glm::vec3(0.0f), 0);
    }

    box(p, {-0.04f, -0.8f, -2.5f}, {0.04f, 0.7f, -1.95f}, kYellow);   // rudder
    box(p, {-0.8f, -0.09f, -2.5f}, {0.8f, -0.01f, -1.95f}, kYellow);  // stern planes
    paintShaped(p, {-0.6f, -0.65f, -2.76f}, {0.6f, 0.55f, -2.44f}, MatMetal, [](const glm::vec3& c, glm::vec3& out) {
        const float r = std::sqrt(c.x * c.x + (c.y + 0.05f) * (c.y + 0.05f));
        out = kDarkGrey;
        return r > 0.42f && r < 0.5f;
    });  // propeller shroud

    // Light bar with its struts and four lamps.
    VoxelModel::paintCapsule(p, {-0.86f, 1.0f, 1.72f}, {0.86f, 1.0f, 1.72f}, 0.04f, kGrey, MatMetal);
    for (const float s : {-1.0f, 1.0f}) paintRod(p, {0.6f * s, 1.0f, 1.72f}, {0.5f * s, 0.82f, 1.45f}, 0.04f, kGrey, MatMetal);
    for (const float x : {-0.72f, -0.26f, 0.26f, 0.72f}) box(p, {x - 0.1f, 0.9f, 1.64f}, {x + 0.1f, 1.1f, 1.8f}, kStripeBlack);

    // Harpoon launcher and bow guard.
    paintRod(p, {0.0f, -0.98f, 1.2f}, {0.0f, -0.98f, 2.3f}, 0.075f, kGrey, MatMetal);
    box(p, {-0.14f, -1.1f, 1.2f}, {0.14f, -0.86f, 1.7f}, kDarkGrey);
    box(p, {-0.5f, -1.24f, 1.75f}, {0.5f, -1.18f, 2.45f}, kGrey);
    for (const float s : {-1.0f, 1.0f}) box(p, {0.5f * s - 0.03f, -1.24f, 1.75f}, {0.5f * s + 0.03f, -1.06f, 2.45f}, kGrey);

    // The cabin: floor, seat, consoles, overhead panel and the joystick.
    interior(p, {-0.8f, -0.66f, 0.35f}, {0.8f, -0.58f, 1.95f}, kDarkGrey);
    interior(p, {-0.24f, -0.58f, 0.53f}, {0.24f, -0.36f, 0.95f}, kBrown, MatCloth);
    interior(p, {-0.24f, -0.36f, 0.41f}, {0.24f, 0.3f, 0.55f}, kBrown, MatCloth);
    interior(p, {-0.62f, -0.58f, 1.59f}, {0.62f, -0.36f, 1.89f}, kBlack);
    interior(p, {-0.5f, -0.36f, 1.71f}, {0.5f, -0.28f, 1.89f}, kSlate);
    for (const float s : {-1.0f, 1.0f})
        interior(p, {std::min(0.52f * s, 0.9f * s), -0.58f, 0.85f}, {std::max(0.52f * s, 0.9f * s), -0.2f, 1.65f}, kBlack);
    interior(p, {-0.34f, 0.62f, 1.25f}, {0.34f, 0.72f, 1.65f}, kBlack);
    VoxelModel::paintCapsule(p, {0.0f, -0.58f, 1.35f}, {0.0f, -0.3f, 1.41f}, 0.03f, kStripeBlack, MatMetal);
    model = std::move(p.model);
}

ShapeRef makeSubmarineShape() {
    // Has to stay below 0.05, the keel plate's half height and the thinnest extent in the table.
    constexpr float kSubmarineBoxRounding = 0.03f;  // m, every box alike: the keel plate keeps its edge
    struct Box { glm::vec3 half, centre; };
    // Half extents and centres in hull space. The keel plate spans the full width between the
    // outer edges of both skids, 0.62 + 0.06 = 0.68, so the boat rests on one flat surface and
    // nothing can pass between them.
    static const Box kBoxes[] = {
        {{0.76f, 0.76f, 1.75f}, {0.0f, -0.05f, -0.75f}},  // hull body
        {{0.95f, 0.95f, 0.95f}, {0.0f, 0.0f, 1.15f}},     // cabin
        {{0.4f, 0.28f, 0.4f}, {0.0f, 1.2f, 1.15f}},       // tower
        {{0.68f, 0.05f, 1.68f}, {0.0f, -1.31f, 0.08f}},   // keel plate
        {{0.3f, 0.3f, 1.6f}, {-1.0f, -0.52f, -0.15f}},    // side pods
        {{0.3f, 0.3f, 1.6f}, {1.0f, -0.52f, -0.15f}},
    };
    std::vector<ShapePart> parts;
    for (const Box& b : kBoxes) {
        ShapePart part;
        part.shape = makeBoxShape(b.half, kSubmarineBoxRounding);
        part.position = b.centre;
        parts.push_back(part);
    }
    // The offset is relative to the boxes' own centre of mass.
    const ShapeRef compound = makeStaticCompoundShape(parts);
    // If the boxes balanced at y = -0.1 and the wanted centre were y = -0.4, the offset passed
    // would be -0.3.
    return makeOffsetCenterOfMassShape(compound, kSubmarineCentreOfMass - shapeCentreOfMass(compound));
}
