#pragma once
// The OpenGL entry points of the drawing shared by the windowed back ends:
// desktop OpenGL 3.3 core through epoxy, or OpenGL ES 3.0 (WebGL2) in the
// browser. The drawing code keeps to what both have, so only the first line
// of every shader differs.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

// Put before every shader's source: the GLSL version of the platform, and on
// GLSL ES the float precision that desktop GLSL fixes by itself.
#ifdef __EMSCRIPTEN__
inline constexpr const char* kGLSLHeader = "#version 300 es\nprecision highp float;\n";
#else
inline constexpr const char* kGLSLHeader = "#version 330 core\n";
#endif
