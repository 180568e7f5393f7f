/*
 * Compiles two sources behind a common header, links them and keeps the program. build() swaps the
 * new program in only after a successful link, so a failed rebuild leaves the old one usable.
 * Uniform locations belong to one linked program and must be asked for again after a rebuild.
 */
#include "engine/render/gl/GlProgram.h"

#include "engine/render/gl/GlApi.h"

namespace engine {

namespace {

// ES gives fragment shaders no default precision for floats, nor any for shadow samplers, so both
// are declared here for every stage.
std::string header() {
    if (gl::isDesktop()) return gl::versionLine();
    return std::string(gl::versionLine()) + "precision highp float;\nprecision highp sampler2DShadow;\n";
}

// Returns 0 with the stage's name and log in `error`, or a shader that build() must delete.
GLuint compile(GLenum stage, std::string_view source, std::string& error) {
    const std::string text = header() + std::string(source);
    const char* chars = text.c_str();
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &chars, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

GlProgram::~GlProgram() {
    if (program_) glDeleteProgram(program_);
}

bool GlProgram::build(std::string_view vertexSource, std::string_view fragmentSource, std::string& error) {
    const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs) return false;
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Attached shaders are only marked for deletion; GL frees them along with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("shader link: ") + log;
        glDeleteProgram(program);
        return false;
    }
    if (program_) glDeleteProgram(program_);
    program_ = program;
    return true;
}

void GlProgram::use() const { glUseProgram(program_); }

int GlProgram::uniform(const char* name) const { return glGetUniformLocation(program_, name); }

} // namespace engine
