// One linked GLSL program and its cache of uniform locations.
//
// Sources are text constants without a version line: build() prepends
// "#version 330 core" and a defines text to both stages. Setters look the name up
// through the cache and do not bind the program; make it current with glUseProgram
// first. Setting a uniform the program does not declare is harmless (location -1).
// A program that a session may never draw with can be deferred instead: it keeps
// its sources and is built by the first use().
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/glm.hpp>

// Lets the uniform cache be searched with a string_view, so a lookup by a literal
// name never allocates.
struct UniformNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Compiles one stage; prints "Error compilando shader:" with the driver's log and
// returns 0 on failure.
uint32_t compileShader(uint32_t type, const char* defines, const char* source);

struct ShaderProgram {
    uint32_t id = 0; // GL program name, 0 = not built
    std::unordered_map<std::string, int32_t, UniformNameHash, std::equal_to<>> uniforms;

    // Compiles both stages with the same defines and links them. A failed link keeps
    // the id and prints "Error linkeando shader:" with the log.
    bool build(const char* vertexSource, const char* fragmentSource, const char* defines);

    // Keeps the sources for a build at the first use() or buildNow(). The sources
    // are string constants that outlive the program; the defines are copied.
    void defer(const char* vertexSource, const char* fragmentSource, std::string defines);
    // Builds a deferred program (once: a failed build is reported once and not
    // tried again); true when the program is built and linked. Without a deferred
    // build, whether build() gave a program.
    bool buildNow();
    // buildNow(), then makes the program current (program 0 when it has none).
    void use();

    // The deferred build, empty once it has run.
    const char* deferredVertex = nullptr;
    const char* deferredFragment = nullptr;
    std::string deferredDefines;
    bool linked = false;  // the last build compiled and linked

    // Location of a uniform, asked of the driver once per name (also when absent).
    int32_t uniform(std::string_view name);

    void setMat4(std::string_view name, const glm::mat4& value);
    void setVec2(std::string_view name, const glm::vec2& value);
    void setVec3(std::string_view name, const glm::vec3& value);
    void setVec4(std::string_view name, const glm::vec4& value);
    void setInt(std::string_view name, int value);
    void setFloat(std::string_view name, float value);
};
