// The pure rules of the player's close combat, apart from the World so that
// tests can read them: the swing clock's figures per weapon, the combo steps,
// the blade's directions, the katana's blade volume, the blunt sweep's axis,
// the door a kick tears off, and the geometry of the silent takedown and the
// head stomp.
#pragma once

#include <glm/glm.hpp>

namespace melee {

constexpr int kKatana = 6, kChainsaw = 7, kBat = 8, kHammer = 9, kCrossbow = 12, kKnives = 15, kMachete = 29;
constexpr int kKickSource = 101, kKnifeSource = 104;

// A swing's length (s), the fraction of it at which the hit lands (negative:
// the blade sweeps all along) and the trail's colour and intensity.
struct SwingFigures {
    float length = 0.3f;
    float hitFraction = 0.12f;
    glm::vec4 trail{0.75f, 0.70f, 0.65f, 1.0f};
};
SwingFigures swingFigures(int weaponId);

// The combo step that follows `step` once a swing of the weapon ends: the bat
// alternates 0 and 2, every other weapon cycles 0, 1, 2.
int nextComboStep(int weaponId, int step);

// The blade's direction of a combo step in camera space (x right, y up, z back);
// steps 3 apart match, and a negative step (-1, -2, -4 ...) points almost straight up.
glm::vec3 swingBladeDirection(int step);

// Where a point stands to the katana's blade: q is the point minus the origin,
// f the view direction, d the blade direction and n the plane normal.
struct BladeCoordinates {
    float planeDistance = 0.0f;  // |q.n|
    float radius2 = 0.0f;        // squared in-plane radius
    float angle = 0.0f;          // sweep angle atan2(q.f, q.d)
};
BladeCoordinates bladeCoordinates(const glm::vec3& q, const glm::vec3& f, const glm::vec3& d, const glm::vec3& n);
// A voxel of an object (edge `voxelSize`) lies in the blade of reach `reach`.
bool objectVoxelInBlade(const BladeCoordinates& c, float voxelSize, float reach);
// A terrain cell (edge `voxelSize`) lies in the blade.
bool terrainCellInBlade(const BladeCoordinates& c, float voxelSize, float reach);
// The blade's frame for a swing step from the view direction f: d and n.
void katanaBlade(const glm::vec3& f, int step, glm::vec3& d, glm::vec3& n);

// The unit axis of a blunt sweep for the weapon and combo step, from the
// view's right R and up Up.
glm::vec3 strikeAxis(int weaponId, int step, const glm::vec3& R, const glm::vec3& Up);
// The ray k (0..20) of the blunt sweep: its angle and direction.
float sweepAngle(int k);

// A kicked door tears off its hinges when the draw u in [0, 1) falls under the
// chance: 0.6 once it has lost 15 % of its voxels, else 0.22.
bool doorBreaksOff(int solidNow, int solidWhenBuilt, float u);

// The silent takedown's test of one person: d the horizontal offset from the
// player to the person, `heading` the person's yaw, v the player's horizontal
// view (unit), `best` the best distance so far (starts at 1.6 m).
bool takedownQualifies(const glm::vec2& d, float heading, const glm::vec2& v, float best);
// The head stomp: the horizontal miss w of the view ray at the head's height, or
// a negative value when the head is out of reach (eye E, view f, feet P, head H).
float stompMiss(const glm::vec3& E, const glm::vec3& f, const glm::vec3& P, const glm::vec3& H);

}  // namespace melee
