// The floor of a desktop frame: a trivial GL program that draws as many
// triangles in as many draws as a frame of the game, over the whole window
// once, with a one-line shader, and times its frames as the game does (the
// work from the frame's start to the end of the swap). With `uniforms` every
// draw sets a matrix and a colour first, as a renderer with per-draw uniforms
// does; with `none` it sets nothing between draws.
//
//   velmo_bench_gl_floor WIDTHxHEIGHT TRIANGLES DRAWS uniforms|none [FRAMES]

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel;
uniform vec4 uColor;
out vec4 vColor;
void main() {
    vColor = uColor;
    gl_Position = uModel * vec4(aPos, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec4 vColor;
out vec4 oColor;
void main() { oColor = vColor; }
)";

GLuint Compile(GLenum kind, const char* source) {
    const GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        std::fprintf(stderr, "gl floor: shader: %s\n", log);
        std::exit(1);
    }
    return s;
}

double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

int main(int argc, char** argv) {
    int width = 0, height = 0;
    if (argc < 5 || std::sscanf(argv[1], "%dx%d", &width, &height) != 2 || width <= 0 ||
        height <= 0) {
        std::fprintf(stderr, "usage: %s WIDTHxHEIGHT TRIANGLES DRAWS uniforms|none [FRAMES]\n",
                     argv[0]);
        return 2;
    }
    const int triangles = std::max(2, std::atoi(argv[2]));
    const int draws = std::max(1, std::atoi(argv[3]));
    const bool perDraw = std::strcmp(argv[4], "uniforms") == 0;
    const int frames = argc > 5 ? std::max(20, std::atoi(argv[5])) : 600;

    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "gl floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("gl floor", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        std::fprintf(stderr, "gl floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(0);

    const GLuint program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertex));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFragment));
    glLinkProgram(program);
    const GLint model = glGetUniformLocation(program, "uModel");
    const GLint color = glGetUniformLocation(program, "uColor");

    // Each draw a band across the window, cut into as many triangles as its
    // share; the bands tile the window once.
    std::vector<float> vertices;
    std::vector<GLint> first, count;
    for (int d = 0; d < draws; ++d) {
        const int quads = std::max(1, (triangles / draws) / 2);
        const float y0 = -1.0f + 2.0f * static_cast<float>(d) / static_cast<float>(draws);
        const float y1 = -1.0f + 2.0f * static_cast<float>(d + 1) / static_cast<float>(draws);
        first.push_back(static_cast<GLint>(vertices.size() / 3));
        for (int q = 0; q < quads; ++q) {
            const float x0 = -1.0f + 2.0f * static_cast<float>(q) / static_cast<float>(quads);
            const float x1 = -1.0f + 2.0f * static_cast<float>(q + 1) / static_cast<float>(quads);
            const float quad[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}};
            for (const auto& v : quad) vertices.insert(vertices.end(), {v[0], v[1], 0.5f});
        }
        count.push_back(quads * 6);
    }
    GLuint vao = 0, vbo = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)),
                 vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glUseProgram(program);
    float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(model, 1, GL_FALSE, identity);
    glUniform4f(color, 0.6f, 0.7f, 0.8f, 1.0f);

    std::vector<double> ms;
    for (int f = 0; f < frames; ++f) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        const double begin = Now();
        glClearColor(0.1f, 0.1f, 0.1f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int d = 0; d < draws; ++d) {
            if (perDraw) {
                identity[12] = static_cast<float>(d % 2) * 1e-6f;  // a new value every draw
                glUniformMatrix4fv(model, 1, GL_FALSE, identity);
                glUniform4f(color, 0.6f, 0.7f, static_cast<float>(d % 7) / 7.0f, 1.0f);
            }
            glDrawArrays(GL_TRIANGLES, first[static_cast<size_t>(d)],
                         count[static_cast<size_t>(d)]);
        }
        SDL_GL_SwapWindow(window);
        ms.push_back((Now() - begin) * 1000.0);
    }
    std::vector<double> tail(ms.begin() + 10, ms.end());
    std::sort(tail.begin(), tail.end());
    std::printf("gl floor %dx%d, %d triangles in %d draws, %s: frame median %.2f ms\n", width,
                height, triangles, draws,
                perDraw ? "new uniforms every draw" : "no uniform changes", tail[tail.size() / 2]);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
