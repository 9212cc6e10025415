// Box frames: moving and turning a part's frame equals the matrix products the
// part builders used to make.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "render/BoxFrame.h"

namespace {

void expectSame(const glm::mat4& a, const glm::mat4& b) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(a[c][r], b[c][r], 2e-5f) << "column " << c << " row " << r;
}

}  // namespace

TEST(BoxFrame, MovesAndTurnsLikeTheMatrixProducts) {
    // A tilted, moved hull, then a chain through every step, each angle in another quarter.
    const glm::mat4 hull = glm::rotate(glm::translate(glm::mat4(1.0f), glm::vec3(12.0f, 430.0f, -200.0f)), 0.7f,
                                       glm::normalize(glm::vec3(0.3f, 1.0f, -0.2f)));
    const glm::vec3 x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f), z(0.0f, 0.0f, 1.0f);
    const glm::vec3 nose(0.0f, 1.1f, 3.4f), tip(0.66f, 0.0f, 0.0f), size(1.2f, 0.16f, 0.03f);
    const struct {
        float a, b, c;
    } rows[] = {{0.4f, -2.0f, 1.3f}, {-0.87f, 3.0f, -4.0f}, {2.2f, 0.0f, 5.9f}};
    for (const auto& row : rows) {
        const glm::mat4 expected = glm::scale(
            glm::rotate(glm::rotate(glm::translate(glm::rotate(glm::translate(hull, nose), row.a, z), tip), row.b, x), row.c, y),
            size);
        const BoxFrame f = BoxFrame::of(hull).moved(nose).turnedZ(sinCos(row.a)).moved(tip).turnedX(sinCos(row.b)).turnedY(sinCos(row.c));
        expectSame(f.box(size), expected);
    }
}
