// Pure geometry of the small visuals the render walk builds itself: boxes along a
// direction, the held item's hip pose, the kicking leg, the harpoon line's
// beads, the flies over a corpse, railgun beams, laser beams, light switches and
// the police light bars. No World state: the World's draws feed these.
#pragma once

#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "render/Mesh.h"

// The unit direction of v, or `fallback` for a vector too short to have one.
glm::vec3 directionOr(const glm::vec3& v, const glm::vec3& fallback);

// The shortest-arc rotation that turns unit vector `from` onto unit vector `to`
// (half a turn about an axis across `from` when they are opposite).
glm::quat rotationBetween(const glm::vec3& from, const glm::vec3& to);

// A box of thickness t and length L along unit direction d, centred at c: axes
// a x t, b x t and d x L with a = normalise(d x +y) (d x +x when |d.y| >= 0.9)
// and b = a x d.
glm::mat4 boxAlong(const glm::vec3& centre, const glm::vec3& d, float thickness, float length);
// translate(c) x rotationBetween(+z, d) x scale(size); d unit.
glm::mat4 boxTurnedTo(const glm::vec3& centre, const glm::vec3& d, const glm::vec3& size);
// A box of that size at a point, axis-aligned.
glm::mat4 boxAt(const glm::vec3& centre, const glm::vec3& size);
// A thin box of that width from one point to another, appended as an instance
// (cords, ropes and lines); nothing when the points meet.
void addLineBox(std::vector<ModelInstance>& out, const glm::vec3& from, const glm::vec3& to, float width,
                const glm::vec4& colour);

// Columns x, y, z with y = -normalise(d), z = the part of `hint` across y
// (normalised; (0, 0, -1) when it is too short), x = y x z.
glm::mat3 basisFromDirection(const glm::vec3& d, const glm::vec3& hint);

// The held item at the hip for a view matrix: the kick's dip (while kickTime >= 0)
// and the shot kick, the item's half size pushing it forward by its half length.
glm::mat4 hipItemTransform(const glm::mat4& view, float kickTime, const glm::vec3& halfExtents, float shotKick);

// The first-person kicking leg at a kick clock k >= 0, in camera space (x right,
// y up, looking along -z): the foot target of the keyframes, the hip, knee and
// reached foot of the two-bone chain (both bones 0.62 m), and the thigh, shin and
// foot mesh matrices before the inverse view is applied.
struct KickLegPose {
    float phase = 0.0f;        // clamp(2k, 0, 1)
    int segment = 0;           // keyframe pair: 0 rise, 1 reach, 2 hold, 3 return
    glm::vec3 target{0.0f};    // the keyframed foot
    glm::vec3 hip{0.0f}, knee{0.0f}, foot{0.0f};
    glm::mat4 thigh{1.0f}, shin{1.0f}, footMesh{1.0f};
};
KickLegPose kickLegPose(float kickTime);
constexpr float kKickBone = 0.62f;

// The harpoon line from `start` to `anchor`: min(200, 1 + int(L / 0.12)) beads
// sagging by min(0.02 L, 0.4) in the middle (a third of that while hooked).
int harpoonBeadCount(float length);
void harpoonBeads(const glm::vec3& start, const glm::vec3& anchor, bool hooked, std::vector<glm::vec3>& out);

// Flies over a corpse dead for `sinceDeath` seconds that lies `distance` metres
// from the player: none before 15 s or beyond 35 m, else 6 growing to 20 over
// the next 20 s.
constexpr float kFlyDelay = 15.0f;
constexpr float kFlyReach = 35.0f;
int corpseFlyCount(float sinceDeath, float distance);
// Fly i over a body at c at World clock `clock`, `phase` being the person's own.
glm::vec3 flyPosition(const glm::vec3& c, int i, float clock, float phase);

// The railgun beam's core and halo (0 boxes when shorter than 0.01 m); returns
// how many were written.
int railgunBeamBoxes(const glm::vec3& from, const glm::vec3& to, float life, ModelInstance out[2]);
// A laser beam of length L from o along unit d, and its dot 0.01 m short of the end.
void laserBeamBoxes(const glm::vec3& origin, const glm::vec3& d, float length, const glm::vec4& color,
                    ModelInstance out[2]);

// A light switch's plate on a wall of normal n: 0.04 deep, 0.12 wide, 0.18 high.
glm::vec3 switchPlateSize(const glm::vec3& n);

// The police light bar's two lamps at World clock t: the first lit red for a
// quarter of a second, then the second lit blue.
void policeBarColors(float clock, glm::vec4& first, glm::vec4& second);
