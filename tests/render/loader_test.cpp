// The GL loader: order of the lookups, one line per missing entry point, and the
// result, with a fake lookup instead of a driver.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/GlCensus.h"
#include "render/gl.h"

namespace {

// The order test compares this list with the loader's requests position by position. An entry
// point added, removed or moved in the loader needs the same change here, and the literal 63 in
// the missing-name test follows the length of this list.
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

// Shared state of the fake lookup, which gets only a name and so can't be handed a test's own
// variables. The list grows over every load, so a test empties it before loading.
std::vector<std::string> asked;
const char* missing = nullptr;
char fakeFunction;  // any distinct non-null address stands for a found function

// The name is noted before the check for a miss, so a refused lookup still counts among those
// asked.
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
    // A fatal check, because the loop below indexes the expected list by the size of the other one
    // and could run past its end.
    ASSERT_EQ(asked.size(), std::size(kExpectedOrder));
    for (size_t i = 0; i < asked.size(); ++i) EXPECT_EQ(asked[i], kExpectedOrder[i]) << "position " << i;
}

TEST(GlLoader, OneMissingNamePrintsOneLineLoadsTheRestAndFails) {
    // The first name, one from the middle and the last: a loader that stopped at a miss would ask
    // for only 1 or 13 names in the first two cases.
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
    // The lookup reads this global in whichever test runs next, so the miss must not outlive this
    // one.
    missing = nullptr;
}

// ---------------------------------------------------------------------------
// The census of live objects
// ---------------------------------------------------------------------------
namespace {

// Starts at 1 because GL reserves 0 for no object. It is never reset, so names stay distinct
// across kinds and loads.
GLuint nextName = 1;
int driverGens = 0, driverDeletes = 0;

void APIENTRY fakeGen(GLsizei n, GLuint* names) {
    ++driverGens;
    for (GLsizei i = 0; i < n; ++i) names[i] = nextName++;
}
// Counts calls, not names: deleting three names at once adds 1.
void APIENTRY fakeDelete(GLsizei, const GLuint*) { ++driverDeletes; }

const char* missingPair = nullptr;

// The prefixes pick out the calls that make and delete names. "glDeleteShader" matches too
// although its signature differs, and the other names get the address of a plain char, so a test
// using this lookup may call only the array-style gen and delete functions.
void* censusLookup(const char* name) {
    if (missingPair && std::strcmp(name, missingPair) == 0) return nullptr;
    if (std::strncmp(name, "glGen", 5) == 0) return reinterpret_cast<void*>(&fakeGen);
    if (std::strncmp(name, "glDelete", 8) == 0) return reinterpret_cast<void*>(&fakeDelete);
    return &fakeFunction;
}

}  // namespace

TEST(GlCensus, CountsEachKindsLiveNamesThroughTheDriversOwnCalls) {
    missingPair = nullptr;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(loadGlFunctions(censusLookup));
    ::testing::internal::GetCapturedStderr();
    driverGens = driverDeletes = 0;
    GLuint textures[3], buffers[2], arrays[1], framebuffers[1];
    glGenTextures(3, textures);
    glGenBuffers(2, buffers);
    glGenVertexArrays(1, arrays);
    glGenFramebuffers(1, framebuffers);
    // Four calls made seven names; the driver's tally follows the calls, the census the names.
    EXPECT_EQ(driverGens, 4) << "every call reaches the driver";
    GlObjectCounts live = liveGlObjects();
    EXPECT_EQ(live.textures, 3);
    EXPECT_EQ(live.buffers, 2);
    EXPECT_EQ(live.vertexArrays, 1);
    EXPECT_EQ(live.framebuffers, 1);

    // Deleting 0 (the name of nothing), a name twice or a name never made counts nothing more.
    const GLuint gone[3] = {textures[0], 0, textures[0]};
    // Of these three entries only the first lowers the count, from 3 to 2; the next call repeats
    // the same name and leaves it at 2.
    glDeleteTextures(3, gone);
    glDeleteTextures(1, &textures[0]);
    const GLuint stranger = 9999;
    glDeleteBuffers(1, &stranger);
    glDeleteVertexArrays(1, arrays);
    // Two texture calls, one for buffers and one for vertex arrays: a call reaches the driver even
    // when the census has nothing to subtract.
    EXPECT_EQ(driverDeletes, 4);
    live = liveGlObjects();
    EXPECT_EQ(live.textures, 2);
    EXPECT_EQ(live.buffers, 2);
    EXPECT_EQ(live.vertexArrays, 0);

    // Loading again starts the census over.
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(loadGlFunctions(censusLookup));
    ::testing::internal::GetCapturedStderr();
    // Two textures were still counted before this load, so 0 shows a real reset.
    EXPECT_EQ(liveGlObjects().textures, 0);
}

TEST(GlCensus, AKindWithoutItsDeleteKeepsTheDriversMissingEntryAndIsNotCounted) {
    missingPair = "glDeleteBuffers";
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(loadGlFunctions(censusLookup));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(tsgl::glDeleteBuffers, nullptr);
    // The gen entry is the driver's own function, with no counting in between: without a delete to
    // pair with, the count could only rise.
    EXPECT_EQ(reinterpret_cast<void*>(tsgl::glGenBuffers), reinterpret_cast<void*>(&fakeGen));
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    EXPECT_EQ(liveGlObjects().buffers, 0);
    missingPair = nullptr;
}
