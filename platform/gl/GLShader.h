#pragma once
// A linked GLSL program with its uniform locations looked up once.

#include <string>
#include <unordered_map>

#include "platform/gl/GLApi.h"

class GLShader {
public:
    GLShader() = default;
    ~GLShader();
    GLShader(const GLShader&) = delete;
    GLShader& operator=(const GLShader&) = delete;

    // Compiles and links GLSL 3.30 core or GLSL ES 3.00 sources (without their #version line),
    // each after `defines`; on failure `error` holds the driver's log.
    bool Build(const char* name, const char* vertexSource, const char* fragmentSource,
               std::string& error, const char* defines = "");
    void Use() const { glUseProgram(program); }
    // -1 for a uniform the driver dropped (setting it is then a no-op).
    GLint Uniform(const char* uniformName);

private:
    GLuint program = 0;
    std::unordered_map<std::string, GLint> locations;
};
