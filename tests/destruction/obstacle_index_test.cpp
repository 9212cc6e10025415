// The bucketed index of solid obstacle boxes answers exactly what a scan of the
// whole list in order answers: the first solid box that holds the point.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "destruction/ObstacleBox.h"
#include "voxel/Random.h"

namespace {

// Compares ObstacleIndex with a plain scan of the same list. scanFirst walks from the front and
// returns the position of the first solid box that holds the point, or -1, and firstContaining has
// to give the same number. The index answers for the list as of the last refresh, so each test
// refreshes after changing the boxes and before asking again.
int scanFirst(const std::vector<ObstacleBox>& boxes, const glm::vec3& p) {
    for (size_t i = 0; i < boxes.size(); ++i)
        if (boxes[i].solid && boxContains(boxes[i], p)) return int(i);
    return -1;
}

}  // namespace

TEST(ObstacleIndex, AnswersLikeAScanInListOrder) {
    uint64_t state = 0xB0C5u;
    std::vector<ObstacleBox> boxes;
    for (int i = 0; i < 400; ++i) {
        const glm::vec3 centre(rngRange(state, -150.0f, 150.0f), rngRange(state, 0.0f, 5.0f), rngRange(state, -150.0f, 150.0f));
        // Mostly small props, some long walls, some overlapping others.
        const glm::vec3 half = i % 17 == 0 ? glm::vec3(rngRange(state, 10.0f, 60.0f), 2.0f, 0.5f)
                                           : glm::vec3(rngRange(state, 0.2f, 3.0f), rngRange(state, 0.2f, 2.0f),
                                                       rngRange(state, 0.2f, 3.0f));
        // One box in five is not solid; the index has to pass over it even where it is the first
        // to hold the point.
        boxes.push_back(ObstacleBox{centre - half, centre + half, i % 5 != 0});
    }
    ObstacleIndex index;
    index.refresh(boxes);
    int hits = 0;
    for (int i = 0; i < 20000; ++i) {
        // Points reach beyond the range of the box centres, so misses at the edges and above the
        // boxes are compared as well.
        const glm::vec3 p(rngRange(state, -160.0f, 160.0f), rngRange(state, -1.0f, 7.0f), rngRange(state, -160.0f, 160.0f));
        const int expected = scanFirst(boxes, p);
        ASSERT_EQ(index.firstContaining(p), expected) << p.x << " " << p.y << " " << p.z;
        hits += expected >= 0 ? 1 : 0;
    }
    // Keeps the comparison from passing on misses alone, with both sides answering -1.
    EXPECT_GT(hits, 100);
    // Corners and faces count as inside.
    for (const ObstacleBox& b : boxes) {
        // The expected answer is not simply this box's own position: an earlier solid box may
        // overlap the corner, or this box may not be solid.
        EXPECT_EQ(index.firstContaining(b.max), scanFirst(boxes, b.max));
        EXPECT_EQ(index.firstContaining(b.min), scanFirst(boxes, b.min));
    }
}

TEST(ObstacleIndex, FollowsTheListWhenItChanges) {
    std::vector<ObstacleBox> boxes = {{{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, true}};
    ObstacleIndex index;
    index.refresh(boxes);
    const glm::vec3 inside(0.5f, 0.5f, 0.5f);
    EXPECT_EQ(index.firstContaining(inside), 0);

    boxes.insert(boxes.begin(), ObstacleBox{{-1.0f, 0.0f, -1.0f}, {2.0f, 2.0f, 2.0f}, true});
    index.refresh(boxes);
    EXPECT_EQ(index.firstContaining(inside), 0);  // the new first box
    EXPECT_EQ(index.firstContaining({1.5f, 1.5f, 1.5f}), 0);

    // With the outer box no longer solid, the inner one, moved to position 1 by the insert,
    // answers. The point at 1.5 lies outside it and finds nothing.
    boxes[0].solid = false;
    index.refresh(boxes);
    EXPECT_EQ(index.firstContaining(inside), 1);
    EXPECT_EQ(index.firstContaining({1.5f, 1.5f, 1.5f}), -1);

    boxes.clear();
    index.refresh(boxes);
    EXPECT_TRUE(index.empty());
    EXPECT_EQ(index.firstContaining(inside), -1);
}

TEST(ObstacleIndex, APointThatIsNotFiniteIsInNoBox) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<ObstacleBox> boxes = {{{-1e6f, -1e6f, -1e6f}, {1e6f, 1e6f, 1e6f}, true}};
    ObstacleIndex index;
    index.refresh(boxes);
    EXPECT_EQ(index.firstContaining({nan, 0.0f, 0.0f}), -1);
    EXPECT_EQ(index.firstContaining({0.0f, 0.0f, std::numeric_limits<float>::infinity()}), -1);
    // The same box does hold a finite point, so the two misses above come from the broken
    // coordinates.
    EXPECT_EQ(index.firstContaining({0.0f, 0.0f, 0.0f}), 0);
}
