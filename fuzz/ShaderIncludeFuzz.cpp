// A shader and the files it includes, as an asset folder may hold them: the
// first part of the input is the shader, each further part the file
// "Shaders/Fuzz/<n>.glsl" (n from 1). Resolving never crashes, never reads
// outside the shader folder, and a shader that loads keeps no engine line.
#include <cstdlib>
#include <sstream>
#include <string>

#include "engine/core/Resources.h"
#include "engine/render/Shader.h"
#include "fuzz/FuzzSupport.h"

using namespace vestrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Quiet();
    fuzz::ClearScratch();
    const auto root = fuzz::Scratch() / "assets";
    // A file beside the shader folder that no include may reach.
    fuzz::WriteFile(root / "Secret.glsl", "#pragma vestrel property _Leaked float 1\n");
    auto parts = fuzz::SplitParts(data, size);
    for (std::size_t i = 1; i < parts.size(); ++i)
        fuzz::WriteFile(root / "Shaders" / "Fuzz" / (std::to_string(i) + ".glsl"), parts[i]);
    Resources::SetRoots({root});
    Shader* shader = Shader::FromSource("Fuzz/Shader", parts[0]);
    if (shader) {
        std::istringstream in(shader->source());
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string pragma, engine;
            words >> pragma >> engine;
            fuzz::Check(!(pragma == "#pragma" && engine == "vestrel"), "an engine line was left in the source");
        }
        for (const ShaderProperty& p : shader->properties())
            fuzz::Check(p.name != "_Leaked", "an include read a file outside the shader folder");
        fuzz::Check(shader->source().size() <= 2 * size + 16, "the source grew past what the files hold");
    }
    return 0;
}
