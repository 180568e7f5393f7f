#pragma once
// A linked vertex + fragment shader pair. Sources are written once for both GLSL 3.30 core
// and GLSL ES 3.00: the version line (and ES precision) is put in front here.
#include <string>
#include <string_view>

namespace engine {

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // False with `error` holding the compiler's or linker's words.
    bool build(std::string_view vertexSource, std::string_view fragmentSource, std::string& error);
    unsigned id() const { return program_; }
    void use() const;
    int uniform(const char* name) const;  // -1 when the shader does not use it

private:
    unsigned program_ = 0;
};

} // namespace engine
