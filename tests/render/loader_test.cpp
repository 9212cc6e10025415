// The GL loader: order of the lookups, one line per missing entry point, and the
// result, with a fake lookup instead of a driver.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/gl.h"

namespace {

const char* const kExpectedOrder[] = {
    "glClear", "glClearColor", "glEnable", "glDisable", "glViewport", "glCullFace", "glDepthFunc", "glDepthMask",
    "glBlendFunc", "glPolygonOffset", "glGetString", "glDrawElements", "glDrawArrays", "glPixelStorei", "glGetError",
    "glGenTextures", "glDeleteTextures", "glBindTexture", "glTexImage2D", "glTexParameteri", "glActiveTexture",
    "glCreateShader", "glShaderSource", "glCompileShader", "glGetShaderiv", "glGetShaderInfoLog", "glDeleteShader",
    "glCreateProgram", "glAttachShader", "glLinkProgram", "glGetProgramiv", "glGetProgramInfoLog", "glUseProgram",
    "glGetUniformLocation", "glUniform1i", "glUniform1f", "glUniform2fv", "glUniform3fv", "glUniform4fv",
    "glUniformMatrix4fv", "glGenVertexArrays", "glBindVertexArray", "glDeleteVertexArrays", "glGenBuffers",
    "glBindBuffer", "glBufferData", "glBufferSubData", "glDeleteBuffers", "glEnableVertexAttribArray",
    "glVertexAttribPointer", "glVertexAttribDivisor", "glDrawElementsInstanced", "glGenFramebuffers",
    "glBindFramebuffer", "glFramebufferTexture2D", "glCheckFramebufferStatus", "glDrawBuffers", "glReadBuffer",
    "glDeleteFramebuffers", "glTexSubImage2D", "glReadPixels", "glMapBufferRange", "glUnmapBuffer"};

std::vector<std::string> asked;
const char* missing = nullptr;
char fakeFunction;  // any distinct non-null address stands for a found function

void* fakeLookup(const char* name) {
    asked.emplace_back(name);
    if (missing && std::strcmp(name, missing) == 0) return nullptr;
    return &fakeFunction;
}

} // namespace

TEST(GlLoader, AsksForAll63InTheSpecifiedOrder) {
    asked.clear();
    missing = nullptr;
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(loadGlFunctions(fakeLookup));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(asked.size(), std::size(kExpectedOrder));
    for (size_t i = 0; i < asked.size(); ++i) EXPECT_EQ(asked[i], kExpectedOrder[i]) << "position " << i;
}

TEST(GlLoader, OneMissingNamePrintsOneLineLoadsTheRestAndFails) {
    for (const char* name : {"glClear", "glDrawArrays", "glUnmapBuffer"}) {
        asked.clear();
        missing = name;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(loadGlFunctions(fakeLookup)) << name;
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), std::string("GL: falta ") + name + "\n");
        EXPECT_EQ(asked.size(), 63u) << "the loader goes on after a miss";
        // The others are filled, the missing one is null.
        EXPECT_EQ(reinterpret_cast<void*>(tsgl::glViewport), &fakeFunction);
        EXPECT_EQ(reinterpret_cast<void*>(tsgl::glReadPixels), &fakeFunction);
        if (std::strcmp(name, "glDrawArrays") == 0) {
            EXPECT_EQ(tsgl::glDrawArrays, nullptr);
        }
    }
    missing = nullptr;
}
