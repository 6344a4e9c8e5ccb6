// Include lines in shader files, and every shader of the game reading (and,
// with a GL context, compiling) through them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/render/GlShaderCompiler.h"
#include "engine/render/HeadlessGlContext.h"
#include "engine/render/Shader.h"

using namespace vestrel;
namespace fs = std::filesystem;

namespace {

class ShaderInclude : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps two test runs on one machine from writing into, and removing, each
        // other's folder.
        root = fs::temp_directory_path() / ("vestrel-shaderinc-" + std::to_string(::getpid()));
        fs::create_directories(root / "Shaders");
        Resources::SetRoots({root.string()});
        // The listener holds this fixture's pointer, so TearDown has to remove it before the
        // fixture goes away.
        listener = Log::AddListener([this](LogLevel level, const std::string& m) {
            if (level == LogLevel::Warning) warnings.push_back(m);
        });
    }
    void TearDown() override {
        Log::RemoveListener(listener);
        Resources::SetRoots({});
        fs::remove_all(root);
    }
    // The name has no extension and may hold folders: "Inc/Light" becomes Shaders/Inc/Light.glsl,
    // with Inc made on the way.
    void Write(const std::string& name, const std::string& text) {
        fs::path file = root / "Shaders" / (name + ".glsl");
        fs::create_directories(file.parent_path());
        // The unnamed stream closes at the end of this statement, so the text is on disk before a
        // shader reads it.
        std::ofstream(file) << text;
    }
    static std::string Include(const std::string& path) { return "#pragma vestrel include \"" + path + "\"\n"; }

    fs::path root;
    std::vector<std::string> warnings;
    int listener = 0;
};

TEST_F(ShaderInclude, ExpandsInPlaceOnceAndNested) {
    Write("Inc/Light", "#pragma vestrel property _Gain float 2\nfloat Light() { return _Gain; }\n");
    // Lit names Light too, so a shader taking both gets Light's text once.
    Write("Inc/Lit", Include("Inc/Light") + "vec3 Lit() { return vec3(Light()); }\n");
    Shader* s = Shader::FromSource("Test/IncludeOnce",
                                   "// head\n" + Include("Inc/Lit") + "void a() {}\n" + Include("Inc/Light") + "void b() {}\n");
    ASSERT_NE(s, nullptr);
    // Each blank line stands where an engine line was: first the property line of Inc/Light, then
    // the second include of Inc/Light, whose text was already taken through Inc/Lit.
    EXPECT_EQ(s->source(), "// head\n\nfloat Light() { return _Gain; }\nvec3 Lit() { return vec3(Light()); }\n"
                           "void a() {}\n\nvoid b() {}\n");
    // Engine lines of an included file belong to the shader that includes it.
    const ShaderProperty* gain = s->FindProperty(Shader::PropertyToID("_Gain"));
    ASSERT_NE(gain, nullptr);
    EXPECT_FLOAT_EQ(gain->defaultValue.x, 2);
    EXPECT_EQ(s->properties().size(), 1u);
    // A ".glsl" on the path names the same file.
    Shader* t = Shader::FromSource("Test/IncludeSuffix", Include("Inc/Light.glsl"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->source(), "\nfloat Light() { return _Gain; }\n");
    EXPECT_TRUE(warnings.empty());
}

TEST_F(ShaderInclude, BadIncludesLeaveTheShaderUnloadedWithAWarning) {
    Write("Inc/Ping", Include("Inc/Pong"));
    Write("Inc/Pong", Include("Inc/Ping"));
    Write("Inc/Self", Include("Inc/Self"));
    Write("Loop", "float x;\n" + Include("Loop"));
    // Files 0 to 11 each include the next, and Deep/12 is never written. The depth limit therefore
    // has to stop the chain before its end, or the warning would say "not found" instead of
    // "deeper".
    for (int i = 0; i < 12; ++i) Write("Deep/" + std::to_string(i), Include("Deep/" + std::to_string(i + 1)));
    Write("Inside", "float inside;\n");
    struct Case {
        const char* line;
        const char* why;
    } cases[] = {
        {"#pragma vestrel include \"Inc/Nowhere\"", "not found"},
        {"#pragma vestrel include \"Inc/Ping\"", "cycle"},
        {"#pragma vestrel include \"Inc/Self\"", "cycle"},
        {"#pragma vestrel include \"Deep/0\"", "deeper"},
        {"#pragma vestrel include \"../Shaders/Inside\"", "inside the shader folder"},
        {"#pragma vestrel include \"Inc/../Inside\"", "inside the shader folder"},
        {"#pragma vestrel include \"/etc/passwd\"", "inside the shader folder"},
        {"#pragma vestrel include \"Inc\\\\Ping\"", "inside the shader folder"},
        {"#pragma vestrel include \"./Inside\"", "inside the shader folder"},
        {"#pragma vestrel include \"\"", "inside the shader folder"},
        {"#pragma vestrel include Inside", "quoted path"},
        {"#pragma vestrel include \"Inside\" extra", "quoted path"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        warnings.clear();
        EXPECT_EQ(Shader::FromSource("Test/BadInclude", std::string("float a;\n") + c.line + "\n"), nullptr);
        // An assertion that stops the test, because the lines below read warnings[0].
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("Test/BadInclude"), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(c.why), std::string::npos) << warnings[0];
    }
    // The same through Find, where the file includes itself by its own name.
    warnings.clear();
    EXPECT_EQ(Shader::Find("Loop"), nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("cycle \"Loop\" -> \"Loop\""), std::string::npos) << warnings[0];
    // A fault inside an included file names that file.
    Write("Inc/Broken", "float b;\n#pragma vestrel queue many\n");
    warnings.clear();
    EXPECT_EQ(Shader::FromSource("Test/BadInclude", Include("Inc/Broken")), nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    // The line is counted inside the included file: the bad queue line is second there, while the
    // including source has a single line.
    EXPECT_NE(warnings[0].find("'Inc/Broken' line 2"), std::string::npos) << warnings[0];
}

// The game's own shaders, found as the game finds them. Internal ones are the
// engine's passes and Include ones are only read into others.
std::vector<std::string> GameShaders() {
    const char* assets = std::getenv("VESTREL_ASSETS");
    fs::path dir = fs::path(assets ? assets : VESTREL_SOURCE_DIR "/assets") / "Shaders";
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        if (!e.is_regular_file() || e.path().extension() != ".glsl") continue;
        // The name is the path below Shaders with forward slashes and no extension, so
        // Shaders/A/B.glsl gives "A/B", the form Shader::Find is given.
        std::string name = fs::relative(e.path(), dir).replace_extension().generic_string();
        if (name.rfind("Internal/", 0) == 0 || name.rfind("Include/", 0) == 0) continue;
        names.push_back(name);
    }
    // Directory iteration has no fixed order; sorting makes runs comparable.
    std::sort(names.begin(), names.end());
    return names;
}

void UseGameAssets() {
    const char* assets = std::getenv("VESTREL_ASSETS");
    Resources::SetRoots({assets ? assets : VESTREL_SOURCE_DIR "/assets"});
}

TEST(GameShaders, EveryOneCompilesWithTheCommonChunk) {
    UseGameAssets();
    std::vector<std::string> names = GameShaders();
    // With an empty list the loops below would pass without checking a single shader.
    ASSERT_FALSE(names.empty());
    std::vector<Shader*> shaders;
    for (const auto& name : names) {
        SCOPED_TRACE(name);
        Shader* s = Shader::Find(name);
        // A failure here does not end the test, so one bad shader cannot hide the rest; its null
        // entry is skipped when linking.
        EXPECT_NE(s, nullptr);
        if (s) {
            EXPECT_EQ(s->source().find("#pragma vestrel"), std::string::npos);
        }
        shaders.push_back(s);
    }
    // Made after the loading loop, so the includes are checked even on a machine with no GL
    // context.
    HeadlessGlContext context(64, 64);
    auto common = Resources::LoadText("Shaders/Internal/Common.glsl");
    if (!context.ok() || !common) {
        // GTEST_SKIP returns from the test at once, so the roots are cleared before it.
        Resources::SetRoots({});
        GTEST_SKIP() << "no GLES 3 context (" << context.error() << ") to compile on";
    }
    // As the renderer builds a program: plain, and skinned with every keyword the shader lists.
    auto preamble = [](const char* stage, const Shader& s, bool full) {
        // GLSL ES wants #version ahead of everything else. Both stages get the same common chunk
        // and source, and the VERTEX or FRAGMENT define is what tells them apart.
        std::string p = std::string("#version 300 es\n#define ") + stage + " 1\n";
        if (full) {
            p += "#define VESTREL_SKINNING 1\n";
            for (const auto& k : s.keywords()) p += "#define " + k + " 1\n";
        }
        return p + "precision highp float;\nprecision highp int;\n";
    };
    for (Shader* s : shaders) {
        if (!s) continue;
        SCOPED_TRACE(s->name());
        for (bool full : {false, true}) {
            unsigned program = GlShaderCompiler::Link(preamble("VERTEX", *s, full) + *common + s->source(),
                                                      preamble("FRAGMENT", *s, full) + *common + s->source(), s->name());
            EXPECT_NE(program, 0u) << (full ? "skinned, all keywords" : "plain");
        }
    }
    Resources::SetRoots({});
}

}  // namespace
