/*
 * Builds one linked program from a vertex and a fragment source and remembers its uniform
 * locations. Build sends both stages through Compile, links the results, and on failure leaves
 * `program` at 0 with the log in `error`. Uniform asks the driver for a name once and then answers
 * from `locations`, so it belongs after a successful Build.
 */
#include "platform/gl/GLShader.h"

#include <vector>

namespace {
GLuint Compile(GLenum kind, const char* defines, const char* source, std::string& log) {
    const GLuint s = glCreateShader(kind);
    // GL joins the three strings in this order. The null length array below makes each one end at
    // its terminator, so `defines` may be empty but not null.
    const char* parts[] = {kGLSLHeader, defines, source};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
        // The reported length counts the terminator and is 0 without a log; one zeroed char still
        // gives a valid empty string.
        std::vector<char> text(static_cast<size_t>(length > 1 ? length : 1));
        glGetShaderInfoLog(s, static_cast<GLsizei>(text.size()), nullptr, text.data());
        log = text.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}
}  // namespace

GLShader::~GLShader() {
    if (program) glDeleteProgram(program);
}

bool GLShader::Build(const char* name, const char* vertexSource, const char* fragmentSource,
                     std::string& error, const char* defines) {
    std::string log;
    const GLuint vs = Compile(GL_VERTEX_SHADER, defines, vertexSource, log);
    if (!vs) {
        error = std::string(name) + " vertex shader: " + log;
        return false;
    }
    const GLuint fs = Compile(GL_FRAGMENT_SHADER, defines, fragmentSource, log);
    if (!fs) {
        glDeleteShader(vs);
        error = std::string(name) + " fragment shader: " + log;
        return false;
    }
    program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked here and goes away with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char text[2048] = {};
        glGetProgramInfoLog(program, sizeof text, nullptr, text);
        error = std::string(name) + " link: " + text;
        glDeleteProgram(program);
        program = 0;
        return false;
    }
    return true;
}

GLint GLShader::Uniform(const char* uniformName) {
    auto it = locations.find(uniformName);
    if (it != locations.end()) return it->second;
    const GLint loc = glGetUniformLocation(program, uniformName);
    // A -1 is stored too.
    locations.emplace(uniformName, loc);
    return loc;
}
