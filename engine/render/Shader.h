#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Vector4.h"

namespace vestrel {

class PropertySheet;
class Texture;

enum class ShaderPropertyKind { Float, Int, Color, Vector, Texture, VectorArray };

struct ShaderProperty {
    int id = 0;
    std::string name;
    ShaderPropertyKind kind = ShaderPropertyKind::Float;
    Vector4 defaultValue;
    std::string defaultTexture;  // "white", "black", "grey", "bump" or "" for textures
};

// A GLSL ES 3.00 program found by name: "lit" reads assets/Shaders/lit.glsl,
// "Coast/SunsetSky" assets/Shaders/Coast/SunsetSky.glsl (or, for world
// assets, Coast/SunsetSky.glsl). One file holds both stages, split by the
// VERTEX and FRAGMENT macros, and a header of engine lines:
//   #pragma vestrel queue 2000
//   #pragma vestrel keywords _EMISSION _NORMALMAP
//   #pragma vestrel property _BaseColor color 1 1 1 1
//   #pragma vestrel property _BaseMap texture white
//   #pragma vestrel pass ShadowCaster
//   #pragma vestrel tag RenderType Opaque
//   #pragma vestrel include "Include/Surface"
// Engine lines are blanked before compiling; an include line is replaced by
// the text of Shaders/<path>.glsl (engine lines and all), once per shader
// however often it is named, and only from inside the shader folder. Every
// material shader is compiled after Shaders/Internal/Common.glsl, which
// declares the engine's uniforms (vestrel_*), the vertex inputs (a_Position
// ...) and the lighting, shadow, ambient and fog helpers; keywords the
// material enables and the shader lists become #defines. Uniforms named like
// properties take the material's (or the renderer's property block's)
// values; colours arrive as linear light, textures as declared.
class Shader {
public:
    // Null, with one warning per name, when no such shader exists, its
    // header is malformed or an include is missing, cyclic or outside the
    // shader folder. Shaders live for the whole process.
    static Shader* Find(std::string_view name);
    // Registers a shader from text (tests, generated shaders); replaces one of
    // the same name; includes are read from the asset roots. Null with a
    // warning when the header or an include is bad.
    static Shader* FromSource(std::string_view name, std::string_view source);

    // Textures every material sees under that name unless it (or the
    // renderer's property block) sets its own: shared lookups such as a skin
    // ramp. A null texture removes the name.
    static void SetGlobalTexture(std::string_view name, std::shared_ptr<Texture> texture);
    static std::shared_ptr<Texture> GetGlobalTexture(std::string_view name);
    static const PropertySheet& GlobalProperties();

    // Process-wide ids for property names, so per-draw lookups are integer ones.
    static int PropertyToID(std::string_view name);
    static const std::string& IDToProperty(int id);

    const std::string& name() const { return name_; }
    const std::string& source() const { return source_; }
    int renderQueue() const { return queue_; }
    int id() const { return id_; }
    const std::vector<ShaderProperty>& properties() const { return properties_; }
    const ShaderProperty* FindProperty(int id) const;
    bool HasKeyword(const std::string& keyword) const { return keywords_.count(keyword) > 0; }
    const std::set<std::string>& keywords() const { return keywords_; }
    bool HasPass(const std::string& pass) const { return passes_.count(pass) > 0; }
    std::string GetTag(const std::string& tag) const;

private:
    struct IncludeState;
    static std::unique_ptr<Shader> Parse(std::string_view name, std::string_view text, std::string* error);
    bool ParseText(std::string_view file, std::string_view text, IncludeState& inc, std::string* error);

    int id_ = 0;
    std::string name_;
    std::string source_;
    int queue_ = 2000;
    std::vector<ShaderProperty> properties_;
    std::set<std::string> keywords_;
    std::set<std::string> passes_;
    std::map<std::string, std::string> tags_;
};

}  // namespace vestrel
