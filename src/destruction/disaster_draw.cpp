// What the disasters draw in the render walk: the gunship's rotors, and one
// instance list of unit cubes for the tornado's funnel, the meteors in flight,
// the black holes and the singularity shots still flying. The three cube sets
// share one list, so a frame makes one upload and one instanced draw for them
// instead of three (each draw call is a state change on the software
// rasteriser), and nothing when none is there. Reads the World only.
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "destruction/Disasters.h"
#include "render/Renderer.h"
#include "voxel/Random.h"
#include "world/World.h"

namespace {

// The cube is scaled first, then rotated, then moved, so it spins about its own centre and `scale`
// runs along its own edges. `axis` may have any length but zero, which cannot be normalised.
glm::mat4 turned(const glm::vec3& at, float angle, const glm::vec3& axis, const glm::vec3& scale) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), at);
    m = glm::rotate(m, angle, glm::normalize(axis));
    return glm::scale(m, scale);
}

// Both boxes of a meteor share one transform, so the glowing one turns with the dark rock. At size
// 1 it measures 0.75 x 0.35 x 0.5 against a 0.7 cube, so it is the longer one on its local x
// alone.
void appendMeteors(const MeteorShower& shower, std::vector<ModelInstance>& out) {
    for (const Meteor& meteor : shower.meteors) {
        glm::mat4 t = glm::translate(glm::mat4(1.0f), meteor.position);
        t = glm::rotate(t, meteor.spin, glm::normalize(glm::vec3(1.0f, 0.6f, 0.3f)));
        const float s = meteor.size;
        out.push_back({glm::scale(t, glm::vec3(0.7f * s)), glm::vec4(0.12f, 0.1f, 0.09f, 1.0f)});
        out.push_back({glm::scale(t, glm::vec3(0.75f * s, 0.35f * s, 0.5f * s)), glm::vec4(1.0f, 0.5f, 0.1f, 3.0f)});
    }
}

// Every size and radius is multiplied by the strength, so core and rings swell and shrink
// together. The hole appends 53 instances (1 + 22 + 30) whatever its strength.
void appendBlackHole(const BlackHole& hole, std::vector<ModelInstance>& out) {
    const float s = blackHoleStrength(hole.age);
    // Pulses between 0.39 and 0.51 times the strength, about once every 0.35 units of age.
    const float core = (0.45f + 0.06f * std::sin(18.0f * hole.age)) * s;
    out.push_back({turned(hole.position, 3.0f * hole.age, glm::vec3(0.3f, 1.0f, 0.2f), glm::vec3(core)),
                   glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)});
    struct Ring {
        int pieces;
        float radius, tilt, rate;
        glm::vec4 colour;
    };
    // Opposite signs of tilt and rate make the two rings lean and turn against each other.
    const Ring rings[2] = {{22, 0.9f * s, -0.3f, 3.3f, glm::vec4(0.9f, 0.6f, 1.0f, 3.0f)},
                           {30, 1.35f * s, 0.5f, -2.4f, glm::vec4(0.55f, 0.2f, 1.0f, 3.0f)}};
    for (const Ring& ring : rings) {
        for (int j = 0; j < ring.pieces; ++j) {
            const float a = float(j) * 6.2831f / float(ring.pieces) + ring.rate * hole.age;
            // A flat circle tipped about the x axis: the sine and cosine of the tilt share out the
            // z part, so each piece stays exactly `radius` from the centre.
            const glm::vec3 at = hole.position + glm::vec3(std::cos(a) * ring.radius,
                                                           std::sin(ring.tilt) * std::sin(a) * ring.radius,
                                                           std::cos(ring.tilt) * std::sin(a) * ring.radius);
            out.push_back({glm::scale(glm::translate(glm::mat4(1.0f), at), glm::vec3(0.07f * s)), ring.colour});
        }
    }
}

}  // namespace

// Stacks rings of cubes 0.65 apart, computed afresh from position, spin and strength, so no state
// is kept between frames. It appends without clearing the list.
void appendTornadoFunnel(const Tornado& t, std::vector<ModelInstance>& out) {
    if (!t.active) return;
    const float k = t.strength;
    const float c = 0.3f + 0.7f * k;
    for (int i = 0; i < kTornadoLayers; ++i) {
        const float f = 0.65f * float(i);
        // The ring's radius widens with height and ripples by 0.4 either way. At full strength
        // layer 10 (f = 6.5) runs from 2.02 to 2.82, and layer 0 from 0.2 to 1.0, so it never
        // reaches zero.
        const float g = (0.4f * std::sin(0.7f * t.spin + 0.5f * float(i)) + 0.6f + 0.28f * f) * c;
        const float sway = std::sin(0.12f * f + 0.3f * t.spin) * f * 0.08f;
        const float v = std::min(f / 25.0f, 1.0f);
        // Higher layers turn more slowly (2.2 at the ground, 2.005 at layer 10), which twists the
        // funnel as the spin grows.
        const float w = 2.2f - 0.03f * f;
        // Integer division adds one cube every three layers: 7 in layers 0 to 2, 8 in layers 3 to
        // 5.
        const int n = i / 3 + 7;
        for (int j = 0; j < n; ++j) {
            const float a = float(j) * 6.2831f / float(n) + w * t.spin + 0.37f * float(i);
            // Hashed from layer and cube index instead of drawn from a generator, so a cube keeps
            // its height offset, size and shade from frame to frame and does not flicker.
            const float b = hashUnit(hashMix((uint32_t(i) * 73856093u) ^ (uint32_t(j) * 19349663u) ^ 4019142450u));
            const glm::vec3 at(t.position.x + std::cos(a) * g + sway, t.position.y + f + 0.5f * b,
                               t.position.z + std::sin(a) * g);
            const float scale = (0.3f * b + 0.25f + 0.02f * f) * (0.5f + 0.5f * k);
            const float V = 0.8f + 0.3f * b;
            const glm::vec4 colour((0.36f * (1.0f - v) + 0.55f * v) * V, (0.33f * (1.0f - v) + 0.55f * v) * V,
                                   (0.29f * (1.0f - v) + 0.56f * v) * V, 1.0f);
            out.push_back({turned(at, a, glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(scale)), colour});
        }
    }
}

void World::drawDisasterFeatures(Renderer& renderer) {
    const Gunship& g = disasters.gunship;
    const HelicopterMeshes& heli = renderWalk.helicopter;
    if (g.active && g.body != nullptr && !g.body->destroyed && heli.mainRotor.vao != 0) {
        const glm::mat4 body = g.body->transform;
        // The hub offset is in the body's own axes, and the rotation comes after it, so the rotor
        // follows the gunship and spins about its hub.
        glm::mat4 main = glm::translate(body, glm::vec3(0.0f, 0.85f, 1.2f));
        main = glm::rotate(main, g.rotorAngle, glm::vec3(0.0f, 1.0f, 0.0f));
        renderer.drawMesh(heli.mainRotor, main);
        glm::mat4 tail = glm::translate(body, glm::vec3(0.25f, 0.4f, -3.1f));
        tail = glm::rotate(tail, 1.7f * g.rotorAngle, glm::vec3(1.0f, 0.0f, 0.0f));
        renderer.drawMesh(heli.tailRotor, tail);
    }

    std::vector<ModelInstance>& list = renderWalk.visualScratch;
    // The append functions only add, so last use's instances must go first; clearing keeps the
    // storage for reuse.
    list.clear();
    appendTornadoFunnel(disasters.tornado, list);
    appendMeteors(disasters.meteors, list);
    for (const Projectile& shot : weaponSide.projectiles) {
        if (shot.kind != ProjectileKind::Singularity) continue;
        list.push_back({turned(shot.position, shot.spin, glm::vec3(0.3f, 1.0f, 0.5f), glm::vec3(0.16f)),
                        glm::vec4(0.75f, 0.45f, 1.0f, 3.0f)});
        list.push_back({turned(shot.position, 0.0f, glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(0.08f)),
                        glm::vec4(0.0f, 0.0f, 0.0f, 1.0f)});
    }
    for (const BlackHole& hole : disasters.blackHoles) appendBlackHole(hole, list);
    // Leaving here keeps the set's previous instances, but they are not drawn because the draw
    // call is skipped too.
    if (list.empty() || renderWalk.disasterSet.vao == 0) return;
    renderWalk.disasterSet.setInstances(list.data(), int32_t(list.size()));
    renderer.drawInstanced(renderWalk.disasterSet);
}
