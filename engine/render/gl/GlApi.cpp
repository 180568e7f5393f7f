/*
 * Picks between desktop and ES behaviour at run time, except in browser builds, where the answers
 * are fixed at compile time.
 */
#include "engine/render/gl/GlApi.h"

namespace engine::gl {

#if defined(__EMSCRIPTEN__)
bool isDesktop() { return false; }
int version() { return 30; }
#else
bool isDesktop() { return epoxy_is_desktop_gl(); }
int version() { return epoxy_gl_version(); }
#endif

// A browser build reports ES 30 and so gets false; an ES context needs at least 32.
bool hasBaseVertex() { return isDesktop() || version() >= 32; }

void drawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* offset, GLint baseVertex) {
#if !defined(__EMSCRIPTEN__)
    if (hasBaseVertex()) {
        glDrawElementsBaseVertex(mode, count, type, offset, baseVertex);
        return;
    }
#endif
    // Callers that see hasBaseVertex() false keep every base at zero.
    if (baseVertex == 0) glDrawElements(mode, count, type, offset);
}

const char* versionLine() { return isDesktop() ? "#version 330 core\n" : "#version 300 es\n"; }

}  // namespace engine::gl
