// The frame of a part while a model is put together from unit boxes (fish, the
// seaplane's moving parts): the columns of its matrix, unit or scaled axes
// (w = 0) and its origin (w = 1). Moving or turning it about one of its own
// axes costs a few vector operations where a matrix product costs 64
// multiplications, and a box is its axes scaled by the box's size.
//
//     BoxFrame hub = BoxFrame::of(hull).moved(nose).turnedZ(sinCos(angle));
//     out.push_back({hub.moved({0.66f, 0, 0}).box({1.2f, 0.16f, 0.03f}), colour});
//
// Each step equals the matrix product it replaces (glm::translate, glm::rotate
// about the x, y or z axis) up to float rounding.
#pragma once

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "render/FastTrig.h"

struct BoxFrame {
    glm::vec4 x, y, z, p;

    static BoxFrame of(const glm::mat4& m) { return {m[0], m[1], m[2], m[3]}; }
    // The origin moved by d along the frame's own axes.
    BoxFrame moved(const glm::vec3& d) const { return {x, y, z, p + x * d.x + y * d.y + z * d.z}; }
    // Turned about its own x, y or z axis by the angle of t.
    BoxFrame turnedX(SinCos t) const { return {x, y * t.c + z * t.s, z * t.c - y * t.s, p}; }
    BoxFrame turnedY(SinCos t) const { return {x * t.c - z * t.s, y, x * t.s + z * t.c, p}; }
    BoxFrame turnedZ(SinCos t) const { return {x * t.c + y * t.s, y * t.c - x * t.s, z, p}; }
    // The matrix of the unit box scaled by `size` about the origin.
    glm::mat4 box(const glm::vec3& size) const { return glm::mat4(x * size.x, y * size.y, z * size.z, p); }
};
