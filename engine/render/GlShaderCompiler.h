#pragma once
#include <string>

namespace vestrel {

// Builds GLSL ES programs on the current GLES 3 context, for the renderer and
// for other GL drawing on it (the GUI). A stage that does not compile or a
// program that does not link is logged with its name and the driver's words.
class GlShaderCompiler {
public:
    // The linked program's GL name, or 0 on failure; the shader objects are
    // gone either way.
    static unsigned Link(const std::string& vertexSource, const std::string& fragmentSource, const std::string& name);
};

}  // namespace vestrel
