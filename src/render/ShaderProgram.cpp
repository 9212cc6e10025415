// Shader compilation, program linking and the uniform cache.
#include "render/ShaderProgram.h"

#include "render/gl.h"

#include <cstdio>
#include <utility>
#include <vector>

#include <glm/gtc/type_ptr.hpp>

namespace {

// Turns GLSL text into a linked program and sets its uniforms by name. build() sends both stages
// through compileShader() and links the results, while defer() only stores the inputs until use()
// or buildNow() passes them to build(). The setters get their locations from uniform(), whose
// cache holds for one link only. The GL entry points must be loaded and a context current before
// anything here compiles, links or sets.
const char* const kVersionLine = "#version 330 core\n";

// Reads an info log into a zero-terminated buffer of its reported length.
std::vector<char> readShaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The extra byte keeps the text terminated even without a log: a length of 0 gives one '\0',
    // which prints as an empty string.
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    if (length > 0) glGetShaderInfoLog(shader, length, nullptr, log.data());
    return log;
}

std::vector<char> readProgramLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    if (length > 0) glGetProgramInfoLog(program, length, nullptr, log.data());
    return log;
}

} // namespace

uint32_t compileShader(uint32_t type, const char* defines, const char* source) {
    GLuint shader = glCreateShader(type);
    // GLSL wants the version directive ahead of other code, so it leads and the defines follow, in
    // time to steer the source. Null defines become an empty string because GL reads all three
    // pointers.
    const char* parts[3] = {kVersionLine, defines ? defines : "", source};
    glShaderSource(shader, 3, parts, nullptr);
    glCompileShader(shader);
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status) return shader;
    std::vector<char> log = readShaderLog(shader);
    std::fprintf(stderr, "Error compilando shader:\n%s\n", log.data());
    glDeleteShader(shader);
    return 0;
}

bool ShaderProgram::build(const char* vertexSource, const char* fragmentSource, const char* defines) {
    linked = false;
    GLuint vs = compileShader(GL_VERTEX_SHADER, defines, vertexSource);
    // Compiled even when the vertex stage failed, so one run prints the errors of both.
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, defines, fragmentSource);
    if (!vs || !fs) {
        // Do not leave the stage that did compile behind.
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glLinkProgram(id);
    // An attached shader is only marked for deletion here; GL frees it once the program lets go of
    // it.
    glDeleteShader(vs);
    glDeleteShader(fs);
    // Locations belong to a single link, so ones cached earlier could point at the wrong uniform.
    uniforms.clear();
    GLint status = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &status);
    linked = status != 0;
    if (linked) return true;
    std::vector<char> log = readProgramLog(id);
    std::fprintf(stderr, "Error linkeando shader:\n%s\n", log.data());
    return false;
}

void ShaderProgram::defer(const char* vertexSource, const char* fragmentSource, std::string defines) {
    deferredVertex = vertexSource;
    deferredFragment = fragmentSource;
    deferredDefines = std::move(defines);
}

bool ShaderProgram::buildNow() {
    if (!deferredVertex) return linked;
    const char* vertexSource = deferredVertex;
    // Cleared before building because a non-null pointer means a build is pending; later calls
    // then just return linked, even after a failure.
    deferredVertex = nullptr;
    return build(vertexSource, deferredFragment, deferredDefines.c_str());
}

void ShaderProgram::use() {
    buildNow();
    glUseProgram(id);
}

int32_t ShaderProgram::uniform(std::string_view name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    // GL needs a terminated name, which a string_view does not promise.
    std::string key(name);
    GLint location = glGetUniformLocation(id, key.c_str());
    uniforms.emplace(std::move(key), location);
    return location;
}

void ShaderProgram::setMat4(std::string_view name, const glm::mat4& value) {
    glUniformMatrix4fv(uniform(name), 1, GL_FALSE, glm::value_ptr(value));
}

void ShaderProgram::setVec2(std::string_view name, const glm::vec2& value) {
    glUniform2fv(uniform(name), 1, glm::value_ptr(value));
}

void ShaderProgram::setVec3(std::string_view name, const glm::vec3& value) {
    glUniform3fv(uniform(name), 1, glm::value_ptr(value));
}

void ShaderProgram::setVec4(std::string_view name, const glm::vec4& value) {
    glUniform4fv(uniform(name), 1, glm::value_ptr(value));
}

void ShaderProgram::setInt(std::string_view name, int value) { glUniform1i(uniform(name), value); }

void ShaderProgram::setFloat(std::string_view name, float value) { glUniform1f(uniform(name), value); }
