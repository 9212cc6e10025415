// A headless World on the flat test map for the fire tests: terrain cells painted
// in a chosen material above the floor, objects from the object fixture, fire
// steps of a given length, and a seeded generator.
#pragma once

#include "destruction/FireRules.h"
#include "object_fixture.h"

class FireWorld : public ObjectWorld {
protected:
    void SetUp() override {
        ObjectWorld::SetUp();
        world->scenario.environment.rain = 0.0f;
        world->scenario.wind = glm::vec3(0.0f);
        rng() = 0x2545F4914F6CDD1Dull;
    }

    Terrain& terrain() { return world->terrain; }
    // The grid cell of the floor's top voxel under a world point.
    glm::ivec3 floorCell(float x, float z) {
        const glm::ivec3 c = terrain().worldToCell(glm::vec3(x, terrain().heightAt(x, z) - 0.1f, z));
        return c;
    }
    // Writes a material into a cell (no chunk rebuild: the tests read the grid).
    void paint(const glm::ivec3& c, uint8_t material) {
        terrain().voxels[size_t(terrain().cellIndex(c.x, c.y, c.z))] = material;
    }
    uint8_t cell(const glm::ivec3& c) { return terrain().cellAt(c.x, c.y, c.z); }
    // One fire step of length T (the timer is filled so that this call runs it).
    void fireStep(float T = kFireStepLength) {
        world->fire.fireTimer = 0.0f;
        world->updateFire(T);
    }
    int embers() const { return world->particleCount(); }
};
