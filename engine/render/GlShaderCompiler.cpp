/*
 * Compiles a vertex and a fragment shader and links them into one program. Each step returns 0 on
 * failure, after logging the driver's message and deleting what it made, so a failed Link leaves
 * no GL objects behind.
 */
#include "engine/render/GlShaderCompiler.h"

#include <epoxy/gl.h>

#include "engine/core/Log.h"

namespace vestrel {

namespace {

GLuint CompileStage(GLenum stage, const std::string& source, const std::string& name) {
    GLuint sh = glCreateShader(stage);
    const char* src = source.c_str();
    glShaderSource(sh, 1, &src, nullptr);
    glCompileShader(sh);
    GLint ok = 0;
    glGetShaderiv(sh, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Longer driver messages are cut to 4095 characters and the closing zero.
        char buf[4096] = {0};
        glGetShaderInfoLog(sh, sizeof buf, nullptr, buf);
        Log::Error("Shader " + name + (stage == GL_VERTEX_SHADER ? " (vertex): " : " (fragment): ") + buf);
        glDeleteShader(sh);
        return 0;
    }
    return sh;
}

}  // namespace

unsigned GlShaderCompiler::Link(const std::string& vertexSource, const std::string& fragmentSource,
                                const std::string& name) {
    GLuint v = CompileStage(GL_VERTEX_SHADER, vertexSource, name);
    // A failed vertex stage skips the fragment stage, so only the first error is logged.
    GLuint f = v ? CompileStage(GL_FRAGMENT_SHADER, fragmentSource, name) : 0;
    if (!v || !f) {
        if (v) glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Attached shaders are only marked here; GL frees them when the program goes.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[4096] = {0};
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        Log::Error("Shader " + name + " does not link: " + buf);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace vestrel
