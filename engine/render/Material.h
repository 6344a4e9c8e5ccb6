#pragma once
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector4.h"
#include "engine/render/PropertySheet.h"
#include "engine/render/Shader.h"

namespace vestrel {

// Blend factors as the "_SrcBlend" / "_DstBlend" numbers name them.
enum class BlendFactor {
    Zero = 0, One = 1, DstColor = 2, SrcColor = 3, OneMinusDstColor = 4, SrcAlpha = 5,
    OneMinusSrcColor = 6, DstAlpha = 7, OneMinusDstAlpha = 8, SrcAlphaSaturate = 9, OneMinusSrcAlpha = 10
};
enum class CullMode { Off = 0, Front = 1, Back = 2 };

// The fixed-function state a material asks for, read from "_Surface",
// "_Blend", "_SrcBlend", "_DstBlend", "_ZWrite" and "_Cull".
struct RenderState {
    bool blend = false;
    BlendFactor src = BlendFactor::One;
    BlendFactor dst = BlendFactor::Zero;
    bool zWrite = true;
    CullMode cull = CullMode::Back;
    bool operator==(const RenderState&) const = default;
};

namespace RenderQueue {
constexpr int Background = 1000;
constexpr int Geometry = 2000;
constexpr int AlphaTest = 2450;
constexpr int GeometryLast = 2500;  // queues above this are drawn back to front after the sky
constexpr int Transparent = 3000;
constexpr int Overlay = 4000;
}  // namespace RenderQueue

// A shader with its property values, keywords, render queue and pass
// switches. Copying a material (the copy constructor) gives an independent
// material with the same shader and settings; textures are shared.
class Material {
public:
    explicit Material(Shader* shader);
    Material(const Material& other);
    // A copy of `base` under its own name: the way every named variant of a
    // shared material is made.
    Material(const Material& base, std::string name);
    Material& operator=(const Material&) = delete;

    std::string name;
    int id() const { return id_; }

    Shader* shader() const { return shader_; }
    void SetShader(Shader* shader);

    void SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyToID(name), v); }
    void SetInt(std::string_view name, int v) { SetInt(Shader::PropertyToID(name), v); }
    void SetColor(std::string_view name, Color c) { SetColor(Shader::PropertyToID(name), c); }
    void SetVector(std::string_view name, Vector4 v) { SetVector(Shader::PropertyToID(name), v); }
    void SetTexture(std::string_view name, std::shared_ptr<Texture> t) { SetTexture(Shader::PropertyToID(name), std::move(t)); }
    void SetVectorArray(std::string_view name, std::vector<Vector4> values) {
        SetVectorArray(Shader::PropertyToID(name), std::move(values));
    }
    void SetVectorArray(int id, std::vector<Vector4> values) { sheet_.SetVectorArray(id, std::move(values)); Changed(); }
    void SetFloat(int id, float v) { sheet_.SetFloat(id, v); Changed(); }
    void SetInt(int id, int v) { sheet_.SetInt(id, v); Changed(); }
    void SetColor(int id, Color c) { sheet_.SetColor(id, c); Changed(); }
    void SetVector(int id, Vector4 v) { sheet_.SetVector(id, v); Changed(); }
    void SetTexture(int id, std::shared_ptr<Texture> t) { sheet_.SetTexture(id, std::move(t)); Changed(); }

    // Values set on the material, else the shader's defaults, else zero / null.
    float GetFloat(std::string_view name) const;
    int GetInt(std::string_view name) const;
    Color GetColor(std::string_view name) const;
    Vector4 GetVector(std::string_view name) const;
    std::shared_ptr<Texture> GetTexture(std::string_view name) const;
    // Empty unless a vector array was set under that name.
    std::vector<Vector4> GetVectorArray(std::string_view name) const;
    bool HasProperty(std::string_view name) const;

    // The main colour is "_BaseColor", the main texture "_BaseMap"; scale and
    // offset live in the "<name>_ST" vector (scale xy, offset zw).
    Color color() const { return GetColor("_BaseColor"); }
    void SetColor(Color c) { SetColor("_BaseColor", c); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_BaseMap"); }
    void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture("_BaseMap", std::move(t)); }
    Vector2 mainTextureScale() const { return GetTextureScale("_BaseMap"); }
    void SetMainTextureScale(Vector2 s) { SetTextureScale("_BaseMap", s); }
    Vector2 mainTextureOffset() const { return GetTextureOffset("_BaseMap"); }
    void SetMainTextureOffset(Vector2 o) { SetTextureOffset("_BaseMap", o); }
    Vector2 GetTextureScale(std::string_view name) const;
    Vector2 GetTextureOffset(std::string_view name) const;
    void SetTextureScale(std::string_view name, Vector2 s);
    void SetTextureOffset(std::string_view name, Vector2 o);

    void EnableKeyword(const std::string& keyword);
    void DisableKeyword(const std::string& keyword);
    bool IsKeywordEnabled(const std::string& keyword) const { return keywords_.count(keyword) > 0; }
    std::vector<std::string> shaderKeywords() const { return {keywords_.begin(), keywords_.end()}; }
    // Whether the shader discards the surface where its alpha falls under
    // "_Cutoff" (the keyword on, and a shader that knows it).
    bool IsAlphaTested() const;

    // -1 means the shader's queue (3000 for a transparent "_Surface").
    int renderQueue() const;
    void SetRenderQueue(int queue) { renderQueue_ = queue; Changed(); }
    int rawRenderQueue() const { return renderQueue_; }

    void SetShaderPassEnabled(const std::string& pass, bool enabled);
    // A pass the shader lacks is never enabled.
    bool GetShaderPassEnabled(const std::string& pass) const;
    void SetOverrideTag(const std::string& tag, const std::string& value) { tags_[tag] = value; }
    std::string GetTag(const std::string& tag, const std::string& defaultValue = "") const;

    void CopyPropertiesFromMaterial(const Material& other);

    RenderState renderState() const;
    // The keywords the shader knows that are enabled, joined: picks the program variant.
    const std::string& variantKey() const;
    const PropertySheet& sheet() const { return sheet_; }
    int version() const { return version_; }

private:
    void Changed() { ++version_; }
    const PropertyValue* Lookup(std::string_view name) const;

    int id_;
    Shader* shader_;
    PropertySheet sheet_;
    std::set<std::string> keywords_;
    std::set<std::string> disabledPasses_;
    std::map<std::string, std::string> tags_;
    int renderQueue_ = -1;
    int version_ = 0;
    mutable int variantVersion_ = -1;
    mutable std::string variantKey_;
    // Read per draw and per sort comparison, so kept until the material changes.
    mutable int cachedVersion_ = -1;
    mutable int cachedQueue_ = 0;
    mutable RenderState cachedState_;
    void Refresh() const;
    int ComputeQueue() const;
    RenderState ComputeState() const;
};

}  // namespace vestrel
