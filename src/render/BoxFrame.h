// The frame of a part while a model is put together from unit boxes (the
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

#include <bit>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "render/FastTrig.h"

struct BoxFrame {
    // A column held as the compiler's vector of four floats, so each step on it
    // is one vector instruction (glm's vec4 is four floats the compiler only
    // sometimes merges).
    typedef float Column __attribute__((vector_size(16)));
    Column x, y, z, p;

    static Column column(const glm::vec4& v) { return std::bit_cast<Column>(v); }
    static glm::vec4 vec4(Column c) { return std::bit_cast<glm::vec4>(c); }

    static BoxFrame of(const glm::mat4& m) { return {column(m[0]), column(m[1]), column(m[2]), column(m[3])}; }
    glm::vec3 origin() const { return glm::vec3(p[0], p[1], p[2]); }
    // The origin moved by d along the frame's own axes.
    BoxFrame moved(const glm::vec3& d) const { return {x, y, z, p + x * d.x + y * d.y + z * d.z}; }
    // Turned about its own x, y or z axis by the angle of t.
    BoxFrame turnedX(SinCos t) const { return {x, y * t.c + z * t.s, z * t.c - y * t.s, p}; }
    BoxFrame turnedY(SinCos t) const { return {x * t.c - z * t.s, y, x * t.s + z * t.c, p}; }
    BoxFrame turnedZ(SinCos t) const { return {x * t.c + y * t.s, y * t.c - x * t.s, z, p}; }
    // The matrix of the unit box scaled by `size` about the origin.
    glm::mat4 box(const glm::vec3& size) const {
        return glm::mat4(vec4(x * size.x), vec4(y * size.y), vec4(z * size.z), vec4(p));
    }
    // A box matrix built in a frame of this one's axes (from the identity frame)
    // placed in this frame: the product of this frame's matrix and it, the box's
    // axes taken as directions and its origin as a point.
    glm::mat4 placed(const glm::mat4& local) const {
        const auto along = [this](const glm::vec4& v) { return x * v.x + y * v.y + z * v.z; };
        return glm::mat4(vec4(along(local[0])), vec4(along(local[1])), vec4(along(local[2])),
                         vec4(along(local[3]) + p));
    }
    // The same for a box square to this frame's axes (only scaled and moved):
    // its axes scaled, its centre placed as a point; half the work.
    glm::mat4 placedSquare(const glm::mat4& local) const {
        return glm::mat4(vec4(x * local[0].x), vec4(y * local[1].y), vec4(z * local[2].z),
                         vec4(x * local[3].x + y * local[3].y + z * local[3].z + p));
    }
};
