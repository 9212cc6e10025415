// Shader programs on the real driver: every renderer program compiles and links,
// failures are reported with the driver's log, and the uniform cache.
#include <gtest/gtest.h>

#include "gl_context.h"
#include "render/Renderer.h"

class GlPrograms : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(testgl::ensureContext()) << "no OpenGL 3.3 core context"; }
};

TEST_F(GlPrograms, RendererBuildsAllEightPrograms) {
    Renderer renderer;
    ::testing::internal::CaptureStderr();
    // The programs init leaves for their first draw, built at once here.
    const bool ok = renderer.init() && renderer.buildAllPrograms();
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(ok) << log;
    EXPECT_EQ(log, "") << "no shader or framebuffer complaint";
    for (const ShaderProgram* p : {&renderer.lit, &renderer.litInstanced, &renderer.shadow, &renderer.shadowInstanced,
                                   &renderer.screen, &renderer.water, &renderer.sightGlass, &renderer.sky})
        EXPECT_NE(p->id, 0u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    renderer.destroy();
}

TEST_F(GlPrograms, CompileAndLinkFailuresPrintTheDriversLog) {
    const char* vertexOk = "void main() { gl_Position = vec4(0.0); }\n";
    const char* broken = "void main() { this is not glsl; }\n";
    const char* noMain = "out vec4 o; void notMain() { o = vec4(1.0); }\n";  // compiles, cannot link

    ShaderProgram compileFails;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(compileFails.build(vertexOk, broken, ""));
    std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.rfind("Error compilando shader:\n", 0), 0u) << log;
    EXPECT_GT(log.size(), std::string("Error compilando shader:\n\n").size()) << "carries the driver's words";
    EXPECT_EQ(compileFails.id, 0u);

    ShaderProgram linkFails;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(linkFails.build(vertexOk, noMain, ""));
    log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.rfind("Error linkeando shader:\n", 0), 0u) << log;
    EXPECT_NE(linkFails.id, 0u) << "a failed link keeps its id";

    ShaderProgram withDefines;
    const char* needsDefine = "#ifndef WANTED\n#error missing define\n#endif\nout vec4 o; void main() { o = vec4(1.0); }\n";
    EXPECT_TRUE(withDefines.build(vertexOk, needsDefine, "#define WANTED\n"));
}

TEST_F(GlPrograms, UniformLookupsAreCachedIncludingAbsentNames) {
    Renderer renderer;
    ASSERT_TRUE(renderer.init());
    ShaderProgram& lit = renderer.lit;
    glUseProgram(lit.id);
    const int32_t model = lit.uniform("uModel");
    EXPECT_GE(model, 0);
    EXPECT_EQ(lit.uniform("uNoSuchThing"), -1);
    ASSERT_EQ(lit.uniforms.count("uNoSuchThing"), 1u) << "an absent name is remembered";
    // Poison the cache: a served-from-cache lookup returns what the cache holds.
    lit.uniforms["uModel"] = 12345;
    EXPECT_EQ(lit.uniform("uModel"), 12345);
    lit.uniforms["uModel"] = model;
    // Setting an undeclared uniform is harmless.
    lit.setFloat("uNoSuchThing", 1.0f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The instanced variant has no tint and no model matrix.
    EXPECT_EQ(renderer.litInstanced.uniform("uTint"), -1);
    EXPECT_EQ(renderer.litInstanced.uniform("uModel"), -1);
    renderer.destroy();
}
