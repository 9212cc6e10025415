// The structure analysis log switched on by "TS_STRUCT_DEBUG". The switch is
// read once per process, so this test has a process of its own and sets it first.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "terrain/SupportAnalysis.h"
#include "voxel/Materials.h"

namespace {

// A brick column of `height` voxels with a cross-section of w x d on dirt.
void buildColumn(Terrain& t, int w, int d, int height) {
    t.uploadMeshes = false;
    t.origin = glm::vec3(0.0f);
    t.resize(24, height + 8, 24);
    t.resetChunks();
    t.fillBox(0, 23, 0, 3, 0, 23, MatDirt);
    t.fillBox(8, 8 + w - 1, 4, 4 + height - 1, 8, 8 + d - 1, MatBrick);
}

int countLines(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); }

} // namespace

TEST(StructDebug, WeakNarrowSectionsArePrintedOnePerLine) {
    setenv("TS_STRUCT_DEBUG", "1", 1);

    // 100 voxels: the voxel above the seed carries 99 of 260 (38 %); sections
    // above 30 % are those carrying more than 78.
    Terrain t;
    buildColumn(t, 1, 1, 100);
    glm::ivec3 lo(0), hi(t.nx - 1, t.ny - 1, t.nz - 1);
    VoxelList list;
    testing::internal::CaptureStdout();
    t.findUnsupported(lo, hi, list, nullptr);
    const std::string live = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(live.rfind("  seccion  1 voxels en la celda 8 5 8:  38%\n", 0), 0u) << live;
    EXPECT_EQ(countLines(live), 99 - 78);

    // The copy variant logs the same lines.
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(t.copyBox(lo, hi, bytes));
    testing::internal::CaptureStdout();
    solveSupportInCopy(bytes, lo, hi, true, 1.0f, list, nullptr, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), live);

    // A section of 40 voxels is never printed, however loaded.
    Terrain wide;
    buildColumn(wide, 8, 5, 100);
    glm::ivec3 wlo(0), whi(wide.nx - 1, wide.ny - 1, wide.nz - 1);
    testing::internal::CaptureStdout();
    wide.findUnsupported(wlo, whi, list, nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}
