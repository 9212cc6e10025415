// Mesh bookkeeping that needs no GL: instance-buffer growth, instance version
// stamps, the unit cube's geometry and the 20-byte vertex layout.
#include <gtest/gtest.h>

#include <set>

#include "render/Mesh.h"

// When n exceeds the capacity the result is n + n/2 + 64 with the half rounded down: 1 gives 1 + 0
// + 64 = 65, and 300 gives 300 + 150 + 64 = 514. Otherwise the capacity stays, as with 150 or
// exactly 214 in a buffer of 214.
TEST(InstanceCapacity, GrowsByHalfPlus64AndNeverShrinks) {
    struct Case {
        int32_t capacity, n, expected;
    };
    const Case cases[] = {
        {0, 0, 0}, {0, 1, 65}, {0, 100, 214}, {214, 150, 214}, {214, 214, 214}, {214, 300, 514}, {514, 10, 514},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grownInstanceCapacity(c.capacity, c.n), c.expected) << c.capacity << " for " << c.n;
}

TEST(InstanceVersions, EveryUploadOfAnyMeshGetsANewStamp) {
    // An empty upload touches no GL, which lets this run without a context.
    InstancedMesh a;
    InstancedMesh b;
    std::set<int32_t> seen;
    // Uploads alternate between the meshes and share one set, so separate counters per mesh would
    // collide at once.
    for (int i = 0; i < 10; ++i) {
        a.setInstances(nullptr, 0);
        EXPECT_TRUE(seen.insert(a.version).second);
        b.setInstances(nullptr, 0);
        EXPECT_TRUE(seen.insert(b.version).second);
    }
    EXPECT_EQ(a.count, 0);
    EXPECT_EQ(a.capacity, 0) << "an empty upload leaves the buffer alone";
}

TEST(InstanceCopies, KeptOnlyWhileTheSwitchIsOn) {
    InstancedMesh mesh;
    keepInstanceCopies = true;
    mesh.setInstances(nullptr, 0);
    EXPECT_TRUE(mesh.copyValid);
    EXPECT_TRUE(mesh.copy.empty());
    // Turning the global switch off serves the second half of the test and also leaves it off for
    // later tests. The next upload must drop the earlier copy's validity.
    keepInstanceCopies = false;
    mesh.setInstances(nullptr, 0);
    EXPECT_FALSE(mesh.copyValid);
}

TEST(UnitCube, TwentyFourVerticesSixOutwardCounterClockwiseFaces) {
    const UnitCube cube = buildUnitCube();
    const glm::vec3 expectedNormals[6] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
    for (int face = 0; face < 6; ++face) {
        for (int v = face * 4; v < face * 4 + 4; ++v) {
            // Six floats per vertex: position, then normal.
            const float* p = &cube.vertices[v * 6];
            const glm::vec3 pos(p[0], p[1], p[2]);
            const glm::vec3 normal(p[3], p[4], p[5]);
            EXPECT_EQ(normal, expectedNormals[face]) << "vertex " << v;
            // The cube has side 1 and is centred on the origin, so each face lies 0.5 along its
            // normal.
            EXPECT_FLOAT_EQ(glm::dot(pos, normal), 0.5f) << "vertex " << v << " lies on its face";
            for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(std::abs(pos[k]), 0.5f);
        }
        for (int t = 0; t < 2; ++t) {
            const uint16_t* tri = &cube.indices[face * 6 + t * 3];
            for (int k = 0; k < 3; ++k) {
                // A face uses only its own four vertices, 8 to 11 for face 2, since corners shared
                // with a neighbour would have the wrong normal.
                EXPECT_GE(tri[k], face * 4);
                EXPECT_LT(tri[k], face * 4 + 4);
            }
            auto at = [&](int k) {
                const float* p = &cube.vertices[tri[k] * 6];
                return glm::vec3(p[0], p[1], p[2]);
            };
            // Corners running counter-clockwise seen from outside give a cross product along the
            // outward normal; a flipped triangle makes the dot product negative.
            const glm::vec3 n = glm::cross(at(1) - at(0), at(2) - at(0));
            EXPECT_GT(glm::dot(n, expectedNormals[face]), 0.0f) << "face " << face << " triangle " << t;
        }
    }
    // The first face's indices follow b, b+1, b+2, b, b+2, b+3.
    const uint16_t first[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(cube.indices[i], first[i]);
}
