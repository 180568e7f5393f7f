#pragma once
// The platform's GL, and the few places where desktop OpenGL 3.3 core and OpenGL ES 3.0
// (WebGL 2 in a browser) differ. Every GL source includes this instead of a GL header.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

namespace engine::gl {

bool isDesktop();
// The context's version times ten (33 for 3.3, 30 for ES 3.0).
int version();
// The first line of every shader: GLSL 3.30 core or GLSL ES 3.00.
const char* versionLine();
// ES 3.0 has no base-vertex draws; without them indices must count from the bound buffer's start.
bool hasBaseVertex();
void drawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* offset, GLint baseVertex);

}  // namespace engine::gl
